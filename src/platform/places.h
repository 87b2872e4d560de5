#pragma once

#include <QString>
#include <QStringList>

// The places the folder dialogs offer where other systems list drives: the home
// folder, the root of the file system and the media the user has mounted.
namespace Places {

// The home folder, "/" and every mount point under /media, /mnt and
// /run/media, read from the process's mount table. A mount is never asked
// anything here: one whose file system does not answer (a stopped FUSE
// server, a hung network mount) would hold up whoever asked until it
// answered, which may be never.
QStringList list();
// The mount points under /media, /mnt and /run/media of a mount table in the
// form of /proc/self/mountinfo, in its order, each once.
QStringList mediaMounts(const QByteArray &mountTable);
// Whether a place holds a folder (the place itself or a folder below it).
bool holds(const QString &place, const QString &folder);
// The nearest folder that exists, going up from an absolute path; empty when none.
QString existingFolder(const QString &path);
// The folder a file dialog opens in when it would use `folder`: the nearest
// folder that exists going up from it, else the home folder, else the nearest
// folder that exists above home, else the root. Never the process's current
// folder: a relative or empty `folder` counts as missing.
QString dialogFolder(const QString &folder);

} // namespace Places
