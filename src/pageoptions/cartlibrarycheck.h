#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include "pageoptions/formaction.h"

// The version check of the installed cart script library. The library's first file
// carries a marker line: the current form ends with a full stop, an old library
// has the same text without it. Old libraries cannot serve the merchant account
// or other form scripts.
namespace CartLibraryCheck {

// The first file of the library in the work root.
QString fileName(); // "qmdat1.qmj"
QByteArray currentMarker();
QByteArray oldMarker(); // currentMarker() without its final full stop

// The items of a comma-separated text, as a line-by-line item reader sees them:
// an item ends at a comma or at the end of a line, leading blanks are skipped,
// trailing blanks dropped, and a double-quoted item may hold commas.
QList<QByteArray> items(const QByteArray &text);

// The verdict on a library's bytes: the first marker item found (letter case
// ignored) decides; without either form the library passes.
LibraryCheck check(const QByteArray &library);
// The verdict on the installed library in `workRoot`. A library that is missing
// or cannot be read is no old library: it passes.
LibraryCheck checkInstalled(const QString &workRoot);

} // namespace CartLibraryCheck
