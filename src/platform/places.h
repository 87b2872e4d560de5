#pragma once

#include <QString>
#include <QStringList>

// The places the folder dialogs offer where other systems list drives: the home
// folder, the root of the file system and the media the user has mounted.
namespace Places {

QStringList list();
// Whether a place holds a folder (the place itself or a folder below it).
bool holds(const QString &place, const QString &folder);
// The nearest folder that exists, going up from an absolute path; empty when none.
QString existingFolder(const QString &path);

} // namespace Places
