#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

class WorkFolder;

// The file a section image's double click may hand to the desktop: the image
// named imageFile in the images folder, when the name is a plain file name,
// the file exists there (not through a link leading elsewhere), has the
// extension .gif, .jpg or .jpeg and starts like a GIF or JPEG picture.
// nullopt otherwise, and for an empty name.
std::optional<QString> ImageToOpen(const WorkFolder &work, const QByteArray &imageFile);
