#include "scratchfolder.h"

#include "command.h"

#include "model/files.h"
#include "model/win1252.h"

#include <QDir>
#include <QFile>
#include <QList>
#include <QPair>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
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

QByteArray randomScratchName()
{
    static const char Letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QByteArray name(Prefix);
    for (qsizetype i = 0; i < RandomPart; ++i)
        name += Letters[QRandomGenerator::global()->bounded(int(sizeof Letters - 1))];
    return name;
}

// The names in the open folder `folder` other than "." and ".."; false with
// errno when it cannot be listed.
bool listEntries(int folder, QList<QByteArray> *names)
{
    const int code = Files::readEntries(folder, Files::EntryTypes::AsListed, {},
                                        [&](const QByteArray &name, unsigned char) { *names << name; });
    errno = code;
    return code == 0;
}

QList<QByteArray> entriesOf(int folder)
{
    QList<QByteArray> names;
    listEntries(folder, &names);
    return names;
}

// Removes everything in the open folder `folder`, links as links (nothing
// is followed), but the entry `spare` when it is not null. False when
// something stays, with the first reason in *code.
bool removeContents(int folder, const char *spare, int *code)
{
    bool all = true;
    const auto failed = [&](int reason) {
        if (all)
            *code = reason;
        all = false;
    };
    QList<QByteArray> names;
    if (!listEntries(folder, &names))
        failed(errno);
    for (const QByteArray &name : std::as_const(names)) {
        if (spare && name == spare)
            continue;
        if (::unlinkat(folder, name.constData(), 0) == 0 || errno == ENOENT)
            continue;
        if (errno != EISDIR && errno != EPERM) {
            failed(errno);
            continue;
        }
        const int inner = ::openat(folder, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (inner < 0) {
            failed(errno);
            continue;
        }
        int innerCode = 0;
        if (!removeContents(inner, nullptr, &innerCode))
            failed(innerCode);
        ::close(inner);
        if (::unlinkat(folder, name.constData(), AT_REMOVEDIR) != 0 && errno != ENOENT)
            failed(errno);
    }
    return all;
}

bool sameFile(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Removes the folder `name` of the open folder `temporary` when it is a
// scratch folder of this user whose lock file nobody holds: its lock file
// last, as a run's own clean-up does, and closed as soon as its name is gone
// (a file system in user space keeps an open file whose name is removed as
// a hidden file of the folder, which then cannot be removed).
void removeIfStale(int temporary, const char *name)
{
    const int folder = ::openat(temporary, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder < 0)
        return;
    struct stat folderInfo, lockInfo, now;
    int lock = ::openat(folder, LockName, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    // Still of that name, and still holding that lock file, once locked: a
    // run that removed it meanwhile has not left another in its place.
    if (lock >= 0 && ::fstat(folder, &folderInfo) == 0 && folderInfo.st_uid == ::geteuid()
        && ::fstat(lock, &lockInfo) == 0 && S_ISREG(lockInfo.st_mode) && lockInfo.st_uid == ::geteuid()
        && ::flock(lock, LOCK_EX | LOCK_NB) == 0 && ::fstatat(temporary, name, &now, AT_SYMLINK_NOFOLLOW) == 0
        && sameFile(now, folderInfo) && ::fstatat(folder, LockName, &now, AT_SYMLINK_NOFOLLOW) == 0
        && sameFile(now, lockInfo)) {
        int code = 0;
        if (removeContents(folder, LockName, &code) && ::unlinkat(folder, LockName, 0) == 0) {
            ::close(lock);
            lock = -1;
            ::unlinkat(temporary, name, AT_REMOVEDIR);
        }
    }
    if (lock >= 0)
        ::close(lock);
    ::close(folder);
}

// Removes the folder `name` of the open folder `temporary` when it is a
// scratch folder of this user that a run was killed in before it named its
// lock file: one that holds nothing but the lock file not yet named, and
// whose own lock (on the folder) nobody holds. A run holds its folder's
// lock from the moment the folder is made until it goes, and makes another
// folder when it finds the lock taken, so the lock taken here says that no
// run will use the folder. An empty folder is left alone: nothing tells it
// from one of another program's (a temporary folder of an application
// called Quillmarket has that name too).
void removeIfUnnamedLock(int temporary, const char *name)
{
    const int folder = ::openat(temporary, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder < 0)
        return;
    struct stat folderInfo, now;
    QList<QByteArray> inside;
    if (::fstat(folder, &folderInfo) == 0 && folderInfo.st_uid == ::geteuid()
        && ::flock(folder, LOCK_EX | LOCK_NB) == 0 && ::fstatat(temporary, name, &now, AT_SYMLINK_NOFOLLOW) == 0
        && sameFile(now, folderInfo) && listEntries(folder, &inside)
        && inside == QList<QByteArray>{NewLockName} && ::unlinkat(folder, NewLockName, 0) == 0)
        ::unlinkat(temporary, name, AT_REMOVEDIR);
    ::close(folder);
}

// Removes the scratch folders of the open folder `temporary` that runs
// which were killed left (see the header).
void removeStale(int temporary)
{
    for (const QByteArray &name : entriesOf(temporary)) {
        if (!isScratchName(name))
            continue;
        struct stat lock;
        const QByteArray lockPath = name + '/' + LockName;
        if (::fstatat(temporary, lockPath.constData(), &lock, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT)
            removeIfUnnamedLock(temporary, name.constData());
        else
            removeIfStale(temporary, name.constData());
    }
}

// The live scratch folders of the process: path() and madeAt() as a
// message shows it.
std::mutex liveLock;
QList<QPair<QString, QString>> live;

} // namespace

ScratchFolder::ScratchFolder()
{
    QString temporary = qEnvironmentVariable("TMPDIR");
    if (temporary.isEmpty())
        temporary = QStringLiteral("/tmp");
    // The temporary folder itself is the user's choice and may be reached
    // through links of theirs; it is opened once, and the folder made in it
    // through what was opened.
    m_temporary = ::open(QFile::encodeName(temporary).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (m_temporary < 0) {
        const int code = errno;
        m_error = QStringLiteral("no scratch folder: the temporary folder %1 could not be opened: %2")
                      .arg(shownPath(temporary), qt_error_string(code));
        return;
    }
    removeStale(m_temporary);

    QByteArray name;
    for (int tries = 0;; ++tries) {
        name = randomScratchName();
        if (::mkdirat(m_temporary, name.constData(), 0700) == 0) {
            // The folder's own lock, held until the run ends: a run killed
            // before it names its lock file leaves a folder that the next
            // run can tell from one being made. Taken already, another run
            // is looking at the folder for such a leftover: the folder,
            // still empty, goes again, and another is made.
            m_folder = ::openat(m_temporary, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (m_folder < 0 || ::flock(m_folder, LOCK_EX | LOCK_NB) == 0 || errno != EWOULDBLOCK)
                break;
            struct stat made, now;
            if (::fstat(m_folder, &made) == 0 && made.st_uid == ::geteuid()
                && ::fstatat(m_temporary, name.constData(), &now, AT_SYMLINK_NOFOLLOW) == 0 && sameFile(made, now))
                ::unlinkat(m_temporary, name.constData(), AT_REMOVEDIR);
            ::close(m_folder);
            m_folder = -1;
            if (tries == 100) {
                m_error = QStringLiteral("no scratch folder could be made in the temporary folder %1: %2")
                              .arg(shownPath(temporary), qt_error_string(EWOULDBLOCK));
                return;
            }
            continue;
        }
        const int code = errno;
        if (code != EEXIST || tries == 100) {
            m_error = QStringLiteral("no scratch folder could be made in the temporary folder %1: %2")
                          .arg(shownPath(temporary), qt_error_string(code));
            return;
        }
    }
    m_madeAt = QDir::cleanPath(temporary + QLatin1Char('/') + QString::fromLatin1(name));
    // What is opened by the name is the folder just made only when it is a
    // folder, still empty and still of that name once locked; something put
    // in its place the moment it was made is left as it is.
    struct stat info, named;
    QList<QByteArray> inside;
    if (m_folder < 0 || ::fstat(m_folder, &info) != 0 || !listEntries(m_folder, &inside) || !inside.isEmpty()
        || ::fstatat(m_temporary, name.constData(), &named, AT_SYMLINK_NOFOLLOW) != 0 || !sameFile(named, info)) {
        m_error = QStringLiteral("no scratch folder: the folder %1 was replaced as it was made")
                      .arg(shownPath(m_madeAt));
        if (m_folder >= 0)
            ::close(m_folder);
        m_folder = -1;
        return;
    }
    // And it is this user's alone only when the file system shows it as it
    // was asked for: one that shows every folder with modes or an owner of
    // its own (a file system in user space mounted so) cannot keep the run's
    // files private. The empty folder the run made goes again.
    const bool otherOwner = info.st_uid != ::geteuid();
    if (otherOwner || (info.st_mode & 0077) != 0) {
        const QString shown = otherOwner
            ? QStringLiteral("the owner %1, not this user (%2)").arg(info.st_uid).arg(::geteuid())
            : QStringLiteral("the mode %1, not 0700").arg(uint(info.st_mode & 07777), 4, 8, QLatin1Char('0'));
        m_error = QStringLiteral("no scratch folder: the file system shows the folder %1 with %2 as it was made: "
                                 "the run's files would not be this user's alone")
                      .arg(shownPath(m_madeAt), shown);
        struct stat now;
        if (::fstatat(m_temporary, name.constData(), &now, AT_SYMLINK_NOFOLLOW) == 0 && sameFile(now, info))
            ::unlinkat(m_temporary, name.constData(), AT_REMOVEDIR);
        ::close(m_folder);
        m_folder = -1;
        return;
    }
    m_name = name;
    m_path = QStringLiteral("/proc/self/fd/%1").arg(m_folder);
    struct stat reached;
    if (::stat(QFile::encodeName(m_path).constData(), &reached) != 0 || !sameFile(reached, info)) {
        QString ignored;
        removeAll(&ignored);
        ::close(m_folder);
        m_folder = -1;
        m_error = QStringLiteral("no scratch folder: the folder %1 cannot be reached as %2 (the process file "
                                 "system, /proc, is needed)")
                      .arg(shownPath(m_madeAt), m_path);
        return;
    }

    // Locked before it has the name that others look for. Where no lock can
    // be taken the folder goes without one: nobody removes it then.
    const int lock = ::openat(m_folder, NewLockName, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (lock >= 0 && ::flock(lock, LOCK_EX | LOCK_NB) == 0
        && ::renameat(m_folder, NewLockName, m_folder, LockName) == 0) {
        m_lock = lock;
    } else if (lock >= 0) {
        ::close(lock);
        ::unlinkat(m_folder, NewLockName, 0);
    }
    const std::lock_guard<std::mutex> guard(liveLock);
    live.append({m_path, shownPath(m_madeAt)});
}

ScratchFolder::~ScratchFolder()
{
    if (m_folder >= 0) {
        {
            const std::lock_guard<std::mutex> guard(liveLock);
            live.removeAll(QPair<QString, QString>(m_path, shownPath(m_madeAt)));
        }
        // Removed while still locked: no other run takes it for a leftover.
        QString error;
        if (!removeAll(&error)) {
            const QByteArray line = "qmtool: warning: " + messageLine(error) + '\n';
            std::fwrite(line.constData(), 1, std::size_t(line.size()), stderr);
        }
        ::close(m_folder);
    }
    if (m_lock >= 0)
        ::close(m_lock);
    if (m_temporary >= 0)
        ::close(m_temporary);
}

bool ScratchFolder::removeAll(QString *error)
{
    // Everything the run put in the folder goes first, from the open folder;
    // the lock file stays until nothing else is left, so a clean-up cut
    // short leaves a folder that the next run removes.
    int code = 0;
    if (!removeContents(m_folder, m_lock >= 0 ? LockName : nullptr, &code)) {
        *error = QStringLiteral("the scratch folder %1 could not be emptied: %2")
                     .arg(shownPath(m_madeAt), qt_error_string(code));
        return false;
    }
    if (m_lock >= 0) {
        if (::unlinkat(m_folder, LockName, 0) != 0 && errno != ENOENT) {
            code = errno;
            *error = QStringLiteral("the scratch folder %1 could not be emptied: %2")
                         .arg(shownPath(m_madeAt), qt_error_string(code));
            return false;
        }
        // Closed once its name is gone, before the folder goes: a file system
        // in user space keeps an open file whose name is removed as a hidden
        // file of the folder, which then cannot be removed.
        ::close(m_lock);
        m_lock = -1;
    }
    // The name goes only while it still leads to this folder (an empty
    // folder is all a removal of a folder can take, and it follows no link).
    struct stat held, now;
    if (::fstat(m_folder, &held) != 0 || ::fstatat(m_temporary, m_name.constData(), &now, AT_SYMLINK_NOFOLLOW) != 0
        || !sameFile(held, now)) {
        *error = QStringLiteral("the scratch folder %1 was moved or replaced during the run: it was emptied "
                                "and left where it went")
                     .arg(shownPath(m_madeAt));
        return false;
    }
    if (::unlinkat(m_temporary, m_name.constData(), AT_REMOVEDIR) != 0) {
        const int code = errno;
        *error = QStringLiteral("the scratch folder %1 could not be removed: %2")
                     .arg(shownPath(m_madeAt), qt_error_string(code));
        return false;
    }
    return true;
}

bool ScratchFolder::isValid() const
{
    return m_folder >= 0;
}

QString ScratchFolder::path() const
{
    return m_path;
}

QString ScratchFolder::madeAt() const
{
    return m_madeAt;
}

QString ScratchFolder::errorString() const
{
    return m_error;
}

QString ScratchFolder::namedAsMade(const QString &message)
{
    const std::lock_guard<std::mutex> guard(liveLock);
    QString out = message;
    for (const auto &[path, shown] : std::as_const(live)) {
        // The path whole: "/proc/self/fd/3" is no part of "/proc/self/fd/35".
        for (qsizetype at = out.indexOf(path); at >= 0; at = out.indexOf(path, at)) {
            const qsizetype end = at + path.size();
            if (end == out.size() || out.at(end) == QLatin1Char('/')) {
                out.replace(at, path.size(), shown);
                at += shown.size();
            } else {
                at = end;
            }
        }
    }
    return out;
}
