#pragma once

#include <QByteArray>
#include <QString>

// Writes a file of the written site (Files::Replacement). An existing file is
// replaced atomically: the bytes go into a new file beside it, which is then
// renamed over the old one, so a failure leaves the old file whole. A new file
// is written in place and removed again when the write fails.
// Unlike the working files it does not wait for the disk to confirm each file
// (a site of thousands of pictures would wait minutes); an output can always
// be written again. A new file gets the usual permissions (0666 less the
// process's umask); a replaced file keeps those of the old one.
bool WriteOutputFile(const QString &path, const QByteArray &bytes, QString *error = nullptr);
