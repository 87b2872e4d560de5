#pragma once

#include <QByteArray>
#include <QString>

// Writes a file of the written site (Files::Replacement): the bytes go into a
// new file beside the target, which is renamed to the target's name only when
// every byte reached it. So the name holds the old file whole or the new one
// whole, never a cut one, whether the write fails or the program is killed
// halfway (an upload would publish a cut picture as it stands).
// Unlike the working files it does not wait for the disk to confirm each file
// (a site of thousands of pictures would wait minutes); an output can always
// be written again. A new file gets the usual permissions (0666 less the
// process's umask); a replaced file keeps those of the old one.
bool WriteOutputFile(const QString &path, const QByteArray &bytes, QString *error = nullptr);
