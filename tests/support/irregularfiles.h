#pragma once

// Files that are no regular files, made where a test needs one: a socket
// bound to a path (the socket itself is closed again; its file stays), and a
// device (the null device, which only root can make).

#include <QFile>
#include <QString>

#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

namespace IrregularFiles {

inline bool makeSocket(const QString &path)
{
    const QByteArray local = QFile::encodeName(path);
    sockaddr_un address{};
    if (local.size() >= qsizetype(sizeof address.sun_path))
        return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, local.constData(), size_t(local.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const bool bound = ::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0;
    ::close(fd);
    return bound;
}

// False where the process may not make devices (not root).
inline bool makeDevice(const QString &path)
{
    return ::mknod(QFile::encodeName(path).constData(), S_IFCHR | 0644, ::makedev(1, 3)) == 0;
}

} // namespace IrregularFiles
