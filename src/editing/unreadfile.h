#pragma once

#include "model/workfolder.h"

#include <QString>

// What the commands that read a working file before they write make of a
// read that failed. Nothing read in failure is written back: a command that
// needs a file it could not read changes nothing and says so once.
namespace UnreadFile {

// Whether a read gives the file's text: read, missing (an empty text), or a
// symbolic link in the file's own place, which holds no text of the working
// folder's (it is written over, never followed). A file that is there and
// cannot be read, or a folder on its way that is not the working folder's
// own (a link, one that cannot be opened), gives none.
bool givesText(const WorkFileRead &read);

// What to tell of a read that gives no text: "<path> could not be read:
// <reason>", or, when a folder on the file's way failed (the working
// folder, its images folder), the reason alone, which names that folder.
QString failure(const WorkFolder &work, const QString &fileName, const WorkFileRead &read);

// Reads the working files `fileNames` in turn: true when each gives its
// text; else false with the first failure in *error (when it was empty).
bool allGiveText(const WorkFolder &work, const QStringList &fileNames, QString *error);

} // namespace UnreadFile
