#pragma once

// Files that are no regular files, made where a test needs one: a socket
// bound to a path (the socket itself is closed again; its file stays), and a
// device (the null device, which only root can make).

#include <QFile>
#include <QString>

#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

namespace IrregularFiles {

inline bool makeSocket(const QString &path)
{
    // A socket's address holds at most 107 bytes: a longer path is reached
    // through its folder, opened, as /proc/self/fd/N/name.
    QByteArray local = QFile::encodeName(path);
    int folder = -1;
    sockaddr_un address{};
    if (local.size() >= qsizetype(sizeof address.sun_path)) {
        const qsizetype slash = local.lastIndexOf('/');
        if (slash < 0)
            return false;
        folder = ::open(slash == 0 ? "/" : local.left(slash).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (folder < 0)
            return false;
        local = "/proc/self/fd/" + QByteArray::number(folder) + local.mid(slash);
    }
    bool bound = false;
    if (local.size() < qsizetype(sizeof address.sun_path)) {
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, local.constData(), size_t(local.size()));
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd >= 0) {
            bound = ::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0;
            ::close(fd);
        }
    }
    if (folder >= 0)
        ::close(folder);
    return bound;
}

// False where the process may not make devices (not root).
inline bool makeDevice(const QString &path)
{
    return ::mknod(QFile::encodeName(path).constData(), S_IFCHR | 0644, ::makedev(1, 3)) == 0;
}

} // namespace IrregularFiles
