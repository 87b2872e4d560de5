#pragma once

#include <QString>
#include <QStringList>

class WorkFolder;

// The working folder's own images folder as the Section Options image
// browser and its OK see it: opened through the working folder by the name
// "images", never through a link in its place.
namespace WorkImages {
// Whether `folder` (a path of the user's, reached through any links of
// theirs) is the working folder's own images folder: the same folder, by
// device and inode, as the one the working folder opens as "images" without
// following a link. False when it opens no such folder (missing, a link or
// a file in its place, no working folder).
bool isImagesFolder(const WorkFolder &work, const QString &folder);
// The entries of the images folder, none followed, in the folder's own
// order: the names of its regular files in *files and of its folders in
// *folders (hidden ones left out). A missing images folder holds none.
// False with both empty when it, or the working folder, cannot be opened
// or read (a link or a file in its place too): `error` says why, naming
// that folder as a read from it would.
bool list(const WorkFolder &work, QStringList *files, QStringList *folders, QString *error = nullptr);
} // namespace WorkImages
