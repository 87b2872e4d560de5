#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// The rules for the names of pages: every name ends in ".html", names are
// unique in the page list ignoring letter case, and a name must be usable as a
// file name. Names are Windows-1252 bytes.
namespace PageNaming {

// The name with ".html" appended unless its last five characters are ".html"
// in any letter case.
QByteArray withHtmlSuffix(const QByteArray &name);

// Letter case ignored.
bool sameName(const QByteArray &a, const QByteArray &b);

// The index of the first entry equal to `name` (letter case ignored), leaving
// out the entry at `skipIndex`; -1 when there is none.
int duplicateIndex(const QList<QByteArray> &entries, const QByteArray &name, int skipIndex = -1);

// "You already have a page called NAME." and the advice on a second line.
QString duplicateMessage(const QByteArray &name);

// A new or changed page name must be safe as a file name (no "/", "\", ":",
// NUL or other control characters) and must not begin with "." (its page store
// would be a hidden file). The message that refuses one.
bool isSafe(const QByteArray &name);
QString unsafeMessage(const QByteArray &name);

} // namespace PageNaming
