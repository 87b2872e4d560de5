#pragma once

// Real file-system failures for tests, as root: mount points of the test
// process's own, on which a folder can be made read-only (renames, deletes
// and writes fail there) or a small file system filled to the last byte.

#include <QFile>
#include <QString>
#include <QStringList>

#include <cerrno>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

namespace PrivateMounts {

// Gives this process mount points of its own, seen by no one else and gone
// with the process. Call it in main() before any thread starts. False where
// it cannot be done (not root, no mount namespaces): tests that need mounts
// skip then.
inline bool enter()
{
    return ::geteuid() == 0 && ::unshare(CLONE_NEWNS) == 0
        && ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}

// The mounts a test made, undone last first when it ends or at unmountAll().
class Mounts
{
public:
    Mounts() = default;
    Mounts(const Mounts &) = delete;
    Mounts &operator=(const Mounts &) = delete;
    ~Mounts() { unmountAll(); }

    bool mount(const char *source, const QString &target, const char *type, unsigned long flags, const char *data)
    {
        if (::mount(source, QFile::encodeName(target).constData(), type, flags, data) != 0)
            return false;
        m_targets.prepend(target);
        return true;
    }
    // `path` (a folder or a file) mounted on itself: it can no longer be
    // renamed or deleted, and with `readOnly` nothing in it can change.
    bool bind(const QString &path, bool readOnly = true)
    {
        const QByteArray local = QFile::encodeName(path);
        if (!mount(local.constData(), path, nullptr, MS_BIND, nullptr))
            return false;
        return !readOnly
            || ::mount(nullptr, local.constData(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    }
    // A small tmpfs of `size` ("4m") over `folder`.
    bool smallDisk(const QString &folder, const char *size)
    {
        const QByteArray options = QByteArray("size=") + size;
        return mount("none", folder, "tmpfs", 0, options.constData());
    }
    void unmountAll()
    {
        for (const QString &target : std::as_const(m_targets))
            ::umount2(QFile::encodeName(target).constData(), MNT_DETACH);
        m_targets.clear();
    }

private:
    QStringList m_targets;
};

// Fills the file system of `folder` to the last byte, with a file "filler"
// in it. True when the file system is full.
inline bool fillUp(const QString &folder)
{
    const QByteArray path = QFile::encodeName(folder + QStringLiteral("/filler"));
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0)
        return false;
    const QByteArray block(64 * 1024, 'x');
    size_t size = size_t(block.size());
    for (;;) {
        const ssize_t n = ::write(fd, block.constData(), size);
        if (n > 0 || (n < 0 && errno == EINTR))
            continue;
        if (n < 0 && errno == ENOSPC && size > 1) {
            size = 1; // the last bytes one by one
            continue;
        }
        break;
    }
    const bool full = errno == ENOSPC;
    ::close(fd);
    return full;
}

} // namespace PrivateMounts
