#pragma once

#include <QByteArray>
#include <QString>

// What ReadImageSize found out about a picture.
struct ImageSize
{
    // " width=W height=H", or empty when no size was read.
    QByteArray attribute;
    bool known = false; // width and height were read
    int width = 0;
    int height = 0;
    // A message for the program to show (title "Image File Error") when the
    // file could not be read or is a broken JFIF file; empty otherwise.
    QString error;
};

// The title of the messages ReadImageSize hands back.
inline const QString ImageFileErrorTitle = QStringLiteral("Image File Error");

// The pixel size of a GIF (logical screen) or JFIF picture (the frame of the
// main image, found after the last quantisation table so a thumbnail is passed
// over). The format is told from the content. Any other file has no size and
// no message. A JFIF file without a baseline or progressive 8-bit frame after
// its last quantisation table gives "Not a valid JPG file"; a file that cannot
// be read, or a JFIF file without a quantisation table, gives a read message.
ImageSize ReadImageSize(const QString &path);
// The same, handing back the bytes read (empty when the file could not be read).
ImageSize ReadImageSize(const QString &path, QByteArray *bytes);
// The same for bytes already read; name is used in messages.
ImageSize ImageSizeOfBytes(const QByteArray &bytes, const QString &name);
