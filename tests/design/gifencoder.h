#pragma once

#include <QByteArray>
#include <QImage>

// A small GIF89a writer for the pictures the build installs (Qt reads GIF
// but has no writer): one frame, a global colour table, LZW-compressed.
// The image is converted to at most 256 colours first.
QByteArray encodeGif(const QImage &image);
