#include "scratchfolder.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr char Prefix[] = "Quillmarket-";
constexpr qsizetype RandomPart = 6; // the XXXXXX
constexpr char LockName[] = "qmtool.lock";
constexpr char NewLockName[] = "qmtool.lock.new";

bool isScratchName(QByteArrayView name)
{
    const qsizetype prefix = sizeof Prefix - 1;
    if (name.size() != prefix + RandomPart || !name.startsWith(Prefix))
        return false;
    for (const char c : name.sliced(prefix))
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')))
            return false;
    return true;
}

// The names in the open folder `folder` other than "." and "..".
QList<QByteArray> entriesOf(int folder)
{
    QList<QByteArray> names;
    const int copy = ::dup(folder);
    DIR *listing = copy < 0 ? nullptr : ::fdopendir(copy);
    if (!listing) {
        if (copy >= 0)
            ::close(copy);
        return names;
    }
    while (const dirent *entry = ::readdir(listing))
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            names << QByteArray(entry->d_name);
    ::closedir(listing);
    return names;
}

// Removes everything in the open folder `folder`, links as links.
void removeContents(int folder)
{
    for (const QByteArray &name : entriesOf(folder)) {
        if (::unlinkat(folder, name.constData(), 0) == 0 || (errno != EISDIR && errno != EPERM))
            continue;
        const int inner = ::openat(folder, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (inner < 0)
            continue;
        removeContents(inner);
        ::close(inner);
        ::unlinkat(folder, name.constData(), AT_REMOVEDIR);
    }
}

bool sameFile(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Removes the folder `name` of the open folder `temporary` when it is a
// scratch folder of this user whose lock file nobody holds.
void removeIfStale(int temporary, const char *name)
{
    const int folder = ::openat(temporary, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder < 0)
        return;
    struct stat folderInfo, lockInfo, now;
    const int lock = ::openat(folder, LockName, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    // Still of that name, and still holding that lock file, once locked: a
    // run that removed it meanwhile has not left another in its place.
    if (lock >= 0 && ::fstat(folder, &folderInfo) == 0 && folderInfo.st_uid == ::geteuid()
        && ::fstat(lock, &lockInfo) == 0 && S_ISREG(lockInfo.st_mode) && lockInfo.st_uid == ::geteuid()
        && ::flock(lock, LOCK_EX | LOCK_NB) == 0 && ::fstatat(temporary, name, &now, AT_SYMLINK_NOFOLLOW) == 0
        && sameFile(now, folderInfo) && ::fstatat(folder, LockName, &now, AT_SYMLINK_NOFOLLOW) == 0
        && sameFile(now, lockInfo)) {
        removeContents(folder);
        ::unlinkat(temporary, name, AT_REMOVEDIR);
    }
    if (lock >= 0)
        ::close(lock);
    ::close(folder);
}

} // namespace

ScratchFolder::ScratchFolder()
    : m_folder(QDir::tempPath() + QLatin1Char('/') + QLatin1String(Prefix) + QString(RandomPart, QLatin1Char('X')))
{
    removeStale(QDir::tempPath());
    if (!m_folder.isValid()) {
        m_error = m_folder.errorString();
        return;
    }
    // Locked before it has the name that others look for. Where no lock can
    // be taken the folder goes without one: nobody removes it then.
    const int folder = ::open(QFile::encodeName(m_folder.path()).constData(),
                              O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder < 0)
        return;
    const int lock = ::openat(folder, NewLockName, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (lock >= 0 && ::flock(lock, LOCK_EX | LOCK_NB) == 0
        && ::renameat(folder, NewLockName, folder, LockName) == 0) {
        m_lock = lock;
    } else if (lock >= 0) {
        ::close(lock);
        ::unlinkat(folder, NewLockName, 0);
    }
    ::close(folder);
}

ScratchFolder::~ScratchFolder()
{
    // Removed while still locked: no other run takes it for a leftover.
    m_folder.remove();
    if (m_lock >= 0)
        ::close(m_lock);
}

bool ScratchFolder::isValid() const
{
    return m_folder.isValid();
}

QString ScratchFolder::path() const
{
    return m_folder.path();
}

QString ScratchFolder::errorString() const
{
    return m_error;
}

void ScratchFolder::removeStale(const QString &temporaryFolder)
{
    const int temporary = ::open(QFile::encodeName(temporaryFolder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (temporary < 0)
        return;
    for (const QByteArray &name : entriesOf(temporary))
        if (isScratchName(name))
            removeIfStale(temporary, name.constData());
    ::close(temporary);
}
