#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

class WorkFolder;

// The file a section image's double click may hand to the desktop: the path
// of the image named imageFile in the images folder, when the name is a
// plain file name, has the extension .gif, .jpg or .jpeg, and the picture,
// read through the working folder (a regular file of the images folder's
// own: no link in its place or in the images folder's), starts like a GIF
// or JPEG picture. nullopt otherwise, and for an empty name.
std::optional<QString> ImageToOpen(const WorkFolder &work, const QByteArray &imageFile);
