#include "model/files.h"

#include "model/filestesting.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <utility>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Files {

namespace Testing {
SystemCall syncData = ::fdatasync;
SystemCall closeFile = ::close;
OpenUnnamed openUnnamed = [](int at, const char *folder, mode_t mode) {
#ifdef O_TMPFILE
    return ::openat(at, folder, O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
#else
    Q_UNUSED(at);
    Q_UNUSED(folder);
    Q_UNUSED(mode);
    errno = EOPNOTSUPP;
    return -1;
#endif
};
ReadCall readData = [](int fd, void *buffer, unsigned long size) -> long { return ::read(fd, buffer, size); };
OpenListing openListing = ::fdopendir;
OpenAt openFileAt = [](int folder, const char *name, int flags) { return ::openat(folder, name, flags); };
ChangeMode changeMode = ::fchmod;
RenameCall renameExclusive = [](int fromFolder, const char *from, int toFolder, const char *to) {
    return ::renameat2(fromFolder, from, toFolder, to, RENAME_NOREPLACE);
};
RenameCall linkName = [](int fromFolder, const char *from, int toFolder, const char *to) {
    return ::linkat(fromFolder, from, toFolder, to, 0);
};
ReadEntry listEntry = ::readdir;
LookAt lookUpEntry = [](int folder, const char *name, struct stat *info) {
    return ::fstatat(folder, name, info, AT_SYMLINK_NOFOLLOW);
};
} // namespace Testing

bool readAll(const QString &path, QByteArray *bytes, QString *error)
{
    if (!path.startsWith(QLatin1Char(':')))
        return readAll(QFile::encodeName(path), bytes, error);
    // The program's own data (":/data/...") is compiled in, not on disk.
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        bytes->clear();
        if (error)
            *error = f.errorString();
        return false;
    }
    *bytes = f.readAll();
    return true;
}

Version versionOf(const struct stat &info)
{
    Version v;
    v.device = quint64(info.st_dev);
    v.inode = quint64(info.st_ino);
    v.size = qint64(info.st_size);
    v.modified = qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    v.changed = qint64(info.st_ctim.tv_sec) * 1000000000 + info.st_ctim.tv_nsec;
    return v;
}

namespace {

// Reads the regular file open as `fd` whole and closes it; `info` is what it
// is. On failure errno holds the reason.
bool readOpen(int fd, const struct stat &info, QByteArray *bytes, QString *error, Version *version)
{
    const auto failed = [error](int code) {
        if (error)
            *error = qt_error_string(code);
        return false;
    };
    // The file is read in one call into a buffer of its size and one byte
    // more, which shows that it has not grown; the buffer grows when it has.
    const qint64 expected = qint64(info.st_size);
    if (version)
        *version = versionOf(info);
    QByteArray data;
    data.resize(qsizetype(qBound<qint64>(0, expected, qint64(1) << 30)) + 1);
    qsizetype filled = 0;
    for (;;) {
        if (filled == data.size())
            data.resize(data.size() * 2 + 4096);
        const ssize_t n = Testing::readData(fd, data.data() + filled, size_t(data.size() - filled));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            const int code = errno;
            ::close(fd);
            failed(code);
            errno = code;
            return false;
        }
        if (n == 0)
            break;
        filled += n;
    }
    ::close(fd);
    data.truncate(filled);
    *bytes = std::move(data);
    return true;
}

// Why an open failed (errno `code`) where `entry` is what stands at the
// name (looked at after the failure): EINVAL for what is no regular file,
// which some cannot even be opened (a socket, a device with no driver, a
// device on a file system that allows none).
int openFailureCode(int code, bool looked, const struct stat &entry)
{
    return looked && !S_ISREG(entry.st_mode) && !S_ISDIR(entry.st_mode) && !S_ISLNK(entry.st_mode) ? EINVAL : code;
}

// Takes the file just opened as `fd` with O_NONBLOCK (a pipe's open does not
// wait for a writer that way) for reading when it is a regular file: 0, with
// `info` what it is, or the error number (EISDIR for a folder, EINVAL for
// anything else that is no regular file), the file closed.
int takeRegular(int fd, struct stat *info)
{
    const int code = ::fstat(fd, info) != 0 ? errno
        : S_ISREG(info->st_mode)            ? 0
        : S_ISDIR(info->st_mode)            ? EISDIR
                                            : EINVAL;
    if (code)
        ::close(fd);
    return code;
}

bool readFile(const QByteArray &localPath, QByteArray *bytes, QString *error, Version *version)
{
    bytes->clear();
    struct stat info;
    const int fd = openRegular(localPath, error, &info);
    return fd >= 0 && readOpen(fd, info, bytes, error, version);
}

} // namespace

QString openFailure(int code)
{
    return code == EINVAL ? NotRegularFile : qt_error_string(code);
}

int openRegular(const QByteArray &localPath, QString *error, struct stat *info)
{
    struct stat own;
    if (!info)
        info = &own;
    const int fd = ::open(localPath.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    int code = fd < 0 ? errno : takeRegular(fd, info);
    if (fd < 0 && code != ENOENT) {
        struct stat entry;
        code = openFailureCode(code, ::stat(localPath.constData(), &entry) == 0, entry);
    }
    const bool regular = fd >= 0 && !code;
    // A regular file is read as any other: a read waits for what it asks.
    if (regular) {
        const int flags = ::fcntl(fd, F_GETFL);
        if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
            code = errno;
            ::close(fd);
        }
    }
    if (!code)
        return fd;
    if (error)
        *error = code == EISDIR ? NotRegularFile : openFailure(code);
    errno = code;
    return -1;
}

bool openRegular(QFile &file, const QString &path, QString *error)
{
    const int fd = openRegular(QFile::encodeName(path), error);
    if (fd < 0)
        return false;
    if (file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        return true;
    ::close(fd);
    if (error)
        *error = file.errorString();
    return false;
}

bool readAll(const QByteArray &localPath, QByteArray *bytes, QString *error)
{
    return readFile(localPath, bytes, error, nullptr);
}

int openRegularAt(int folder, const QByteArray &name, struct stat *info)
{
    struct stat own;
    if (!info)
        info = &own;
    // O_NONBLOCK: a pipe of that name does not hold the open up.
    const int fd = Testing::openFileAt(folder, name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    int code = fd < 0 ? errno : takeRegular(fd, info);
    if (fd < 0 && code != ENOENT && code != ELOOP) {
        struct stat entry;
        code = openFailureCode(code, ::fstatat(folder, name.constData(), &entry, AT_SYMLINK_NOFOLLOW) == 0, entry);
    }
    if (!code)
        return fd;
    errno = code;
    return -1;
}

bool readAt(int folder, const QByteArray &name, QByteArray *bytes, QString *error)
{
    bytes->clear();
    struct stat info;
    const int fd = openRegularAt(folder, name, &info);
    if (fd < 0) {
        const int code = errno;
        if (error)
            *error = openFailure(code);
        errno = code;
        return false;
    }
    return readOpen(fd, info, bytes, error, nullptr);
}

bool readAll(const QString &path, QByteArray *bytes, Version *version)
{
    *version = Version();
    return readFile(QFile::encodeName(path), bytes, nullptr, version);
}

Version versionOf(const QString &path)
{
    struct stat info;
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return Version();
    return versionOf(info);
}

namespace {

QString systemError(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

// The file a chain of symbolic links at `path` ends in (the path itself when
// it is no link); a chain that does not end names the path itself.
QString linkTarget(const QString &path)
{
    QFileInfo info(path);
    for (int hops = 0; hops < 40 && info.isSymLink(); ++hops)
        info.setFile(info.symLinkTarget());
    return info.isSymLink() ? path : info.filePath();
}

} // namespace

namespace {

// The folder a path lies in, in the file system's encoding.
QByteArray folderOf(const QByteArray &path)
{
    const qsizetype slash = path.lastIndexOf('/');
    return slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : path.left(slash);
}

// What a Replacement of `target` names its new file: "<name>.qm~", a token
// of exactly TokenLength digits and lower-case letters (a 64-bit number in
// base 36 with leading zeros), ".part".
constexpr char TemporaryInfix[] = ".qm~";
constexpr char TemporarySuffix[] = ".part";
constexpr qsizetype TokenLength = 13; // the digits of the largest 64-bit number in base 36

// The name of the file that a file named `name` would be the new file of
// ("page.html" for "page.html.qm~00000002t5x1k.part"); empty when it is named
// like no Replacement's new file.
QByteArrayView temporaryTarget(QByteArrayView name)
{
    const qsizetype infix = sizeof TemporaryInfix - 1, suffix = sizeof TemporarySuffix - 1;
    const qsizetype tail = infix + TokenLength + suffix;
    if (name.size() <= tail || !name.endsWith(TemporarySuffix))
        return {};
    const QByteArrayView stem = name.chopped(tail);
    const QByteArrayView token = name.sliced(stem.size() + infix, TokenLength);
    if (!name.sliced(stem.size()).startsWith(TemporaryInfix)
        || !std::all_of(token.begin(), token.end(),
                        [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z'); }))
        return {};
    return stem;
}

// Removes the file `name` of the open folder `folder` when it is what a
// killed writer left: a regular file, this user's, of one name only, and
// locked by no writer (a writer holds its lock until its file has the final
// name; a killed one holds none). Anything else is left alone, and so is
// everything where locks cannot be taken.
void removeLeftover(int folder, const char *name)
{
    const int fd = ::openat(folder, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return;
    struct stat info, now;
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_nlink == 1 && info.st_uid == ::geteuid()
        && ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstatat(folder, name, &now, AT_SYMLINK_NOFOLLOW) == 0
        && now.st_dev == info.st_dev && now.st_ino == info.st_ino)
        ::unlinkat(folder, name, 0);
    ::close(fd);
}

// Whether a name ends in `suffix`, letter case ignored.
bool endsWith(const QByteArray &name, const QByteArray &suffix)
{
    return name.size() >= suffix.size()
        && qstrnicmp(name.constData() + name.size() - suffix.size(), suffix.constData(), suffix.size()) == 0;
}

// readEntries with the listing of the folder opened by `open` (fdopendir
// for every read but those for leftovers, which tests count).
int readEntriesThrough(DIR *(*open)(int), int folder, EntryTypes types, const WantedEntry &wanted,
                       const TakeEntry &take)
{
    // A copy shares its place in the listing with `folder`: read from the
    // start whatever an earlier read of it left, and `folder` stays open.
    const int listed = ::dup(folder);
    DIR *dir = listed < 0 ? nullptr : open(listed);
    if (!dir) {
        const int code = errno;
        if (listed >= 0)
            ::close(listed);
        return code;
    }
    ::rewinddir(dir);
    int code = 0;
    for (;;) {
        // Cleared before each readdir, so that only the read ends the read.
        errno = 0;
        const dirent *entry = Testing::listEntry(dir);
        if (!entry) {
            code = errno;
            break;
        }
        const QByteArray name(entry->d_name);
        if (name == "." || name == ".." || (wanted && !wanted(name)))
            continue;
        unsigned char type = entry->d_type;
        if (type == DT_UNKNOWN && types == EntryTypes::LookUpTypes) {
            struct stat info;
            if (Testing::lookUpEntry(folder, name.constData(), &info) == 0)
                type = IFTODT(info.st_mode);
            else if (errno == ENOENT)
                continue;
        }
        take(name, type);
    }
    ::closedir(dir);
    return code;
}

// The files of a folder named like new files of Replacements, by the name of
// the file each would replace; only those of `onlyFor` when it is not empty.
// The folder is read once.
using Leftovers = QHash<QByteArray, QList<QByteArray>>;
Leftovers readLeftovers(int at, const QByteArray &folderName, const QByteArray &onlyFor)
{
    Leftovers found;
    const int folder = ::openat(at, folderName.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return found;
    readEntriesThrough(Testing::openListing, folder, EntryTypes::AsListed, {},
                       [&](const QByteArray &name, unsigned char) {
                           const QByteArrayView target = temporaryTarget(name);
                           if (!target.isEmpty() && (onlyFor.isEmpty() || target == onlyFor))
                               found[target.toByteArray()].append(name);
                       });
    ::close(folder);
    return found;
}

// Removes those of `names` that are leftovers (see removeLeftover) from the
// folder `folderName` of the open folder `at` ("." for `at` itself).
void removeEachLeftover(int at, const QByteArray &folderName, const QList<QByteArray> &names)
{
    if (names.isEmpty())
        return;
    // `at` may be the current folder (AT_FDCWD), which is no descriptor.
    const bool itself = folderName == ".";
    const int folder = itself ? at : ::openat(at, folderName.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (!itself && folder < 0)
        return;
    for (const QByteArray &name : names)
        removeLeftover(folder, name.constData());
    if (!itself)
        ::close(folder);
}

// The folders read while a ScanEachFolderOnce is alive.
struct FolderScans
{
    std::mutex lock;
    int scopes = 0;
    LeftoversByFolder folders;
};
FolderScans &folderScans()
{
    static FolderScans scans;
    return scans;
}

// Removes what writers of the file `target` of the open folder `at` that
// were killed left beside it (see removeLeftover). The folder is read for
// them, or, while a ScanEachFolderOnce is alive, what its one read found
// is taken.
void removeLeftovers(int at, const QByteArray &target)
{
    FolderScans &scans = folderScans();
    bool scanning = false;
    {
        const std::lock_guard guard(scans.lock);
        scanning = scans.scopes > 0;
    }
    if (scanning) {
        scans.folders.removeFor(at, target);
        return;
    }
    const QByteArray folderName = folderOf(target);
    const QByteArray targetName = target.mid(target.lastIndexOf('/') + 1);
    removeEachLeftover(at, folderName, readLeftovers(at, folderName, targetName).value(targetName));
}

} // namespace

std::optional<FolderKey> folderKey(int folder)
{
    struct stat info;
    if (::fstat(folder, &info) != 0)
        return std::nullopt;
    return FolderKey{quint64(info.st_dev), quint64(info.st_ino)};
}

int readEntries(int folder, EntryTypes types, const WantedEntry &wanted, const TakeEntry &take)
{
    return readEntriesThrough(::fdopendir, folder, types, wanted, take);
}

std::optional<QSet<QByteArray>> removeFilesReturningThoseLeft(int folder, const QByteArray &suffix,
                                                              const QSet<QString> &keep)
{
    QList<QByteArray> doomed;
    QSet<QByteArray> left;
    const int code = readEntries(
        folder, EntryTypes::LookUpTypes, [&](const QByteArray &name) { return endsWith(name, suffix); },
        [&](const QByteArray &name, unsigned char type) {
            // Not looked at: perhaps a file, to be tried again.
            if (type == DT_UNKNOWN)
                left.insert(name);
            if (type != DT_REG && type != DT_LNK)
                return;
            if (keep.contains(QFile::decodeName(name)))
                left.insert(name);
            else
                doomed << name;
        });
    for (const QByteArray &name : std::as_const(doomed)) {
        if (::unlinkat(folder, name.constData(), 0) != 0 && errno != ENOENT)
            left.insert(name);
    }
    if (code)
        return std::nullopt;
    return left;
}

// Removes every leftover of a killed writer from the open folder `folder`,
// whatever its target, from one read of the folder.
void removeLeftoversIn(int folder)
{
    const Leftovers found = readLeftovers(folder, ".", QByteArray());
    for (const QList<QByteArray> &names : found)
        removeEachLeftover(folder, ".", names);
}

// One folder's read: read once, on its first use, and what it found that
// is still to be removed, by target.
struct LeftoversByFolder::Folder
{
    std::once_flag read;
    std::mutex lock;
    Leftovers byTarget;
};

struct LeftoversByFolder::State
{
    std::mutex lock;
    QHash<FolderKey, std::shared_ptr<Folder>> folders;
    // The folders of the paths used (the path forms): a path's folder is
    // looked at once, at its first use.
    QHash<QByteArray, std::shared_ptr<Folder>> byPath;
};

LeftoversByFolder::LeftoversByFolder() : m_state(std::make_unique<State>()) {}
LeftoversByFolder::~LeftoversByFolder() = default;

void LeftoversByFolder::clear()
{
    const std::lock_guard guard(m_state->lock);
    m_state->folders.clear();
    m_state->byPath.clear();
}

// The record of the folder `key`, also kept under `path` when that is not
// empty; none for a folder that cannot be looked at.
std::shared_ptr<LeftoversByFolder::Folder> LeftoversByFolder::folderFor(const std::optional<FolderKey> &key,
                                                                         const QByteArray &path)
{
    if (!key)
        return nullptr;
    const std::lock_guard guard(m_state->lock);
    std::shared_ptr<Folder> &known = m_state->folders[*key];
    if (!known)
        known = std::make_shared<Folder>();
    if (!path.isEmpty())
        m_state->byPath.insert(path, known);
    return known;
}

void LeftoversByFolder::removeAllOnce(int folder)
{
    const std::shared_ptr<Folder> known = folderFor(folderKey(folder), QByteArray());
    if (!known) {
        removeLeftoversIn(folder);
        return;
    }
    std::call_once(known->read, [&] { known->byTarget = readLeftovers(folder, ".", QByteArray()); });
    Leftovers found;
    {
        const std::lock_guard guard(known->lock);
        found.swap(known->byTarget);
    }
    for (const QList<QByteArray> &names : std::as_const(found))
        removeEachLeftover(folder, ".", names);
}

void LeftoversByFolder::removeFor(int at, const QByteArray &target)
{
    const QByteArray folderName = folderOf(target);
    const QByteArray targetName = target.mid(target.lastIndexOf('/') + 1);
    const bool byPath = at == AT_FDCWD;
    std::shared_ptr<Folder> known;
    if (byPath) {
        const std::lock_guard guard(m_state->lock);
        known = m_state->byPath.value(folderName);
    }
    // The folder is looked at outside the lock: writers on other threads
    // need not wait for it.
    struct stat info;
    if (!known && ::fstatat(at, folderName.constData(), &info, 0) == 0)
        known = folderFor(FolderKey{quint64(info.st_dev), quint64(info.st_ino)},
                          byPath ? folderName : QByteArray());
    if (!known) {
        removeEachLeftover(at, folderName, readLeftovers(at, folderName, targetName).value(targetName));
        return;
    }
    std::call_once(known->read, [&] { known->byTarget = readLeftovers(at, folderName, QByteArray()); });
    QList<QByteArray> names;
    {
        const std::lock_guard guard(known->lock);
        names = known->byTarget.take(targetName);
    }
    removeEachLeftover(at, folderName, names);
}

namespace {

// Whether an unnamed file can be given a name: through /proc/self/fd.
bool canLinkUnnamed()
{
    static const bool can = ::access("/proc/self/fd", X_OK) == 0;
    return can;
}

} // namespace

ScanEachFolderOnce::ScanEachFolderOnce()
{
    FolderScans &scans = folderScans();
    const std::lock_guard guard(scans.lock);
    // What a write on another thread took up as the last one ended is not
    // taken for this one's.
    if (scans.scopes++ == 0)
        scans.folders.clear();
}

ScanEachFolderOnce::~ScanEachFolderOnce()
{
    FolderScans &scans = folderScans();
    const std::lock_guard guard(scans.lock);
    if (--scans.scopes == 0)
        scans.folders.clear();
}

Replacement::Replacement(const QString &path, WriteOptions options)
    : Replacement(AT_FDCWD, QFile::encodeName(options & FollowLink ? linkTarget(path) : path), options)
{
}

Replacement::Replacement(int folder, const QByteArray &name, WriteOptions options)
    : m_folder(folder), m_target(name), m_options(options)
{
    struct stat old;
    const bool exists = ::fstatat(m_folder, m_target.constData(), &old, AT_SYMLINK_NOFOLLOW) == 0;
    m_new = !exists && errno == ENOENT;
    if (m_new && (options & NewFileInPlace)) {
        m_fd = ::openat(m_folder, m_target.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (m_fd >= 0) {
            m_temporary = m_target;
            return;
        }
        if (errno != EEXIST) {
            m_error = errno;
            return;
        }
        // Made meanwhile: replaced as below.
    }
    if (!(options & LeftoversRemoved))
        removeLeftovers(m_folder, m_target);
    m_fd = canLinkUnnamed() ? Testing::openUnnamed(m_folder, folderOf(m_target).constData(), 0666) : -1;
    if (m_fd < 0)
        openNamed();
    if (m_fd < 0)
        return;
    // The old file's permissions, where the new file's differ; a file
    // system that keeps none gives every file the same and is no failure.
    struct stat made;
    if (exists && S_ISREG(old.st_mode) && ::fstat(m_fd, &made) == 0 && (made.st_mode & 07777) != (old.st_mode & 07777)
        && Testing::changeMode(m_fd, old.st_mode & 07777) != 0 && errno != ENOSYS && errno != EOPNOTSUPP
        && errno != EPERM)
        fail(errno);
}

QByteArray Replacement::temporaryName() const
{
    const QByteArray token = QByteArray::number(QRandomGenerator::global()->generate64(), 36);
    return m_target + TemporaryInfix + QByteArray(TokenLength - token.size(), '0') + token + TemporarySuffix;
}

// The new file under a name of its own from the start, locked; where locks
// cannot be taken, unlocked (no Replacement removes a file it cannot lock).
void Replacement::openNamed()
{
    for (int attempt = 0; attempt < 100 && m_fd < 0; ++attempt) {
        m_temporary = temporaryName();
        m_fd = ::openat(m_folder, m_temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (m_fd < 0 && errno != EEXIST)
            break;
        if (m_fd < 0)
            continue;
        // Another Replacement of the target may have taken the file for a
        // leftover between the open and the lock: then it is gone or going,
        // and another name is taken.
        struct stat info;
        const bool locked = ::flock(m_fd, LOCK_EX | LOCK_NB) == 0;
        if ((!locked && errno == EWOULDBLOCK) || (::fstat(m_fd, &info) == 0 && info.st_nlink == 0)) {
            ::close(m_fd);
            m_fd = -1;
        }
    }
    if (m_fd < 0) {
        m_error = errno;
        m_temporary.clear();
    }
}

namespace {
// Gives the unnamed file open as `fd` the name `name` in the open folder
// `folder`, which must be free: 0, or the error number (EEXIST when the
// name is taken).
int linkAs(int fd, int folder, const QByteArray &name)
{
    char self[40];
    std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd);
    return ::linkat(AT_FDCWD, self, folder, name.constData(), AT_SYMLINK_FOLLOW) == 0 ? 0 : errno;
}
} // namespace

// Gives the unnamed file open as `fd` its temporary name: 0, or the error number.
int Replacement::linkIn(int fd)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray name = temporaryName();
        const int code = linkAs(fd, m_folder, name);
        if (code == 0) {
            m_temporary = name;
            return 0;
        }
        if (code != EEXIST)
            return code;
    }
    return EEXIST;
}

Replacement::~Replacement()
{
    discard();
}

void Replacement::discard()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    if (!m_temporary.isEmpty())
        ::unlinkat(m_folder, m_temporary.constData(), 0);
    m_temporary.clear();
}

bool Replacement::fail(int code)
{
    if (!m_error)
        m_error = code;
    discard();
    return false;
}

bool Replacement::write(QByteArrayView bytes)
{
    if (m_error || m_fd < 0)
        return false;
    if (const int code = writeAll(m_fd, bytes))
        return fail(code);
    return true;
}

bool Replacement::commit()
{
    if (m_error || m_fd < 0)
        return fail(m_error ? m_error : EBADF);
    // A file system that cannot sync (EINVAL and the like) has nothing to wait for.
    if ((m_options & SyncToDisk) && Testing::syncData(m_fd) != 0 && errno != EINVAL && errno != ENOTSUP
        && errno != ENOSYS)
        return fail(errno);
    // The new file is reached through a second descriptor until it has its
    // final name (a named one's lock is held through it).
    const bool unnamed = m_temporary.isEmpty();
    const int holder = m_temporary != m_target ? ::fcntl(m_fd, F_DUPFD_CLOEXEC, 0) : -1;
    if (unnamed && holder < 0)
        return fail(errno);
    struct Release
    {
        int fd;
        ~Release()
        {
            if (fd >= 0)
                ::close(fd);
        }
    } release{holder};
    // A close can report a write the file system took on trust and could not
    // carry out (a quota, a network file system): the file is not whole.
    const int fd = std::exchange(m_fd, -1);
    if (Testing::closeFile(fd) != 0)
        return fail(errno);
    bool named = false;
    if (unnamed && m_new) {
        // No file of that name: the whole file takes it at once. One made
        // meanwhile is replaced as any other.
        const int code = linkAs(holder, m_folder, m_target);
        if (code != 0 && code != EEXIST)
            return fail(code);
        named = code == 0;
    }
    if (unnamed && !named) {
        ::flock(holder, LOCK_EX | LOCK_NB); // held until it has its final name
        if (const int code = linkIn(holder))
            return fail(code);
    }
    if (!named && m_temporary != m_target
        && ::renameat(m_folder, m_temporary.constData(), m_folder, m_target.constData()) != 0)
        return fail(errno);
    m_temporary.clear();
    if ((m_options & SyncToDisk) && (m_options & SyncFolder)) {
        // The new name on disk too. The file is in place by now whatever
        // this gives: a failure here is not one of the write.
        const int dir = ::openat(m_folder, folderOf(m_target).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dir >= 0) {
            ::fsync(dir);
            ::close(dir);
        }
    }
    return true;
}

QString Replacement::errorString() const
{
    return m_error ? systemError(m_error) : QString();
}

namespace {
bool writeWhole(Replacement &file, QByteArrayView bytes, QString *error)
{
    if (file.write(bytes) && file.commit())
        return true;
    if (error)
        *error = file.errorString();
    return false;
}
} // namespace

bool writeAtomic(const QString &path, QByteArrayView bytes, QString *error, WriteOptions options)
{
    Replacement file(path, options);
    return writeWhole(file, bytes, error);
}

bool writeAtomic(int folder, const QByteArray &name, QByteArrayView bytes, QString *error, WriteOptions options)
{
    Replacement file(folder, name, options);
    return writeWhole(file, bytes, error);
}

namespace {
// Whether two entries are one file (a file system that ignores letter case
// finds one file by two names).
bool sameEntry(int folder, const QByteArray &name, int otherFolder, const QByteArray &otherName)
{
    struct stat one, other;
    return ::fstatat(folder, name.constData(), &one, AT_SYMLINK_NOFOLLOW) == 0
        && ::fstatat(otherFolder, otherName.constData(), &other, AT_SYMLINK_NOFOLLOW) == 0
        && one.st_dev == other.st_dev && one.st_ino == other.st_ino;
}

// Whether a failure says the file system cannot do what was asked that way.
bool cannotDo(int code)
{
    return code == EINVAL || code == ENOSYS || code == EOPNOTSUPP;
}

// renameNoReplace where the file system renames only over what is there:
// the new name is taken by an empty file of this call's own (O_EXCL), which
// the rename replaces while it is still that file.
int renameOverPlaceholder(int fromFolder, const QByteArray &from, int toFolder, const QByteArray &to)
{
    const int fd = ::openat(toFolder, to.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return errno;
    struct stat own, now;
    const auto stillOwn = [&] {
        return ::fstat(fd, &own) == 0 && ::fstatat(toFolder, to.constData(), &now, AT_SYMLINK_NOFOLLOW) == 0
            && own.st_dev == now.st_dev && own.st_ino == now.st_ino && now.st_size == 0;
    };
    int code = !stillOwn() ? EEXIST
        : ::renameat(fromFolder, from.constData(), toFolder, to.constData()) == 0 ? 0
                                                                                  : errno;
    if (code && stillOwn())
        ::unlinkat(toFolder, to.constData(), 0);
    ::close(fd);
    return code;
}
} // namespace

int renameNoReplace(int fromFolder, const QByteArray &from, int toFolder, const QByteArray &to)
{
    int code = Testing::renameExclusive(fromFolder, from.constData(), toFolder, to.constData()) == 0 ? 0 : errno;
    if (cannotDo(code)) {
        // A link under the new name never replaces anything either; the old
        // name goes once the file has the new one. The file is held open
        // meanwhile, so that no other file can take its identity (device and
        // inode) while its names are compared with it.
        const int held = ::openat(fromFolder, from.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
        struct stat file;
        const bool known = held >= 0 && ::fstat(held, &file) == 0;
        // Whether a name is still the file's own.
        const auto isFile = [&](int folder, const QByteArray &name) {
            struct stat now;
            return known && ::fstatat(folder, name.constData(), &now, AT_SYMLINK_NOFOLLOW) == 0
                && now.st_dev == file.st_dev && now.st_ino == file.st_ino;
        };
        code = Testing::linkName(fromFolder, from.constData(), toFolder, to.constData()) == 0 ? 0 : errno;
        if (code == 0 && ::unlinkat(fromFolder, from.constData(), 0) != 0) {
            code = errno;
            // The new name is taken back only while both names are still the
            // file's: never a name someone gave another file meanwhile, nor
            // the one name the file has left when the old one went meanwhile
            // (the file then has the new name, which is the rename done).
            if (code == ENOENT)
                code = isFile(toFolder, to) ? 0 : ENOENT;
            else if (isFile(fromFolder, from) && isFile(toFolder, to))
                ::unlinkat(toFolder, to.constData(), 0);
        } else if (code == EPERM || code == EMLINK || cannotDo(code)) {
            code = renameOverPlaceholder(fromFolder, from, toFolder, to);
        }
        if (held >= 0)
            ::close(held);
    }
    // The new name is the file itself: it takes that name, replacing nothing else.
    if (code == EEXIST && sameEntry(fromFolder, from, toFolder, to))
        code = ::renameat(fromFolder, from.constData(), toFolder, to.constData()) == 0 ? 0 : errno;
    return code;
}

int writeAll(int fd, QByteArrayView bytes)
{
    const char *data = bytes.data();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, data, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return n < 0 ? errno : ENOSPC;
        data += n;
        left -= n;
    }
    return 0;
}

bool overwrite(const QString &path, QByteArrayView bytes, QString *error)
{
    return overwrite(AT_FDCWD, QFile::encodeName(path), bytes, error);
}

bool overwrite(int folder, const QByteArray &name, QByteArrayView bytes, QString *error)
{
    auto failed = [&](int code) {
        ::unlinkat(folder, name.constData(), 0); // a link is removed, never what it points to
        if (error)
            *error = systemError(code);
        return false;
    };
    // No O_TRUNC: an existing file is written over and cut to its new length
    // only when it was longer, so its blocks are reused rather than freed.
    // Only a regular file of this name alone is written over: a symbolic link
    // (O_NOFOLLOW), a file with other names (links made from outside the
    // folder), a pipe or a device is not written into but replaced by a new
    // file (O_NONBLOCK keeps a pipe from blocking the open).
    int fd = ::openat(folder, name.constData(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
    struct stat info;
    bool own = fd >= 0 && ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_nlink == 1;
    if (!own && (fd >= 0 || errno == ELOOP || errno == ENXIO)) {
        if (fd >= 0)
            ::close(fd);
        if (::unlinkat(folder, name.constData(), 0) != 0 && errno != ENOENT)
            return failed(errno);
        fd = ::openat(folder, name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        own = fd >= 0 && ::fstat(fd, &info) == 0;
    }
    if (fd < 0)
        return failed(errno);
    const qint64 oldSize = own ? qint64(info.st_size) : -1;
    if (const int code = writeAll(fd, bytes)) {
        ::close(fd);
        return failed(code);
    }
    if ((oldSize < 0 || oldSize > bytes.size()) && ::ftruncate(fd, bytes.size()) != 0) {
        const int code = errno;
        ::close(fd);
        return failed(code);
    }
    if (Testing::closeFile(fd) != 0)
        return failed(errno);
    return true;
}

bool holds(const QString &path, const QList<QByteArrayView> &pieces)
{
    return holds(AT_FDCWD, QFile::encodeName(path), pieces);
}

bool holds(int folder, const QByteArray &name, const QList<QByteArrayView> &pieces)
{
    qint64 total = 0;
    for (const QByteArrayView piece : pieces)
        total += piece.size();
    const int fd = ::openat(folder, name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat info;
    bool same = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && qint64(info.st_size) == total;
    // Read in large pieces and compared, stopping at the first difference:
    // for a file read once, this costs less than mapping it.
    constexpr qsizetype Piece = 256 * 1024;
    QByteArray buffer(qsizetype(std::min<qint64>(Piece, total)), Qt::Uninitialized);
    qsizetype piece = 0; // the piece compared next
    qsizetype within = 0; // and how much of it was
    qint64 left = same ? total : 0;
    while (left > 0) {
        const ssize_t n = Testing::readData(fd, buffer.data(), size_t(std::min<qint64>(Piece, left)));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            same = false;
            break;
        }
        left -= n;
        for (qsizetype at = 0; same && at < n;) {
            const QByteArrayView expected = pieces[piece];
            const qsizetype take = std::min(expected.size() - within, qsizetype(n) - at);
            same = take == 0 || std::memcmp(buffer.constData() + at, expected.data() + within, size_t(take)) == 0;
            at += take;
            within += take;
            if (within == expected.size()) {
                ++piece;
                within = 0;
            }
        }
        if (!same)
            break;
    }
    // Nothing more than those bytes.
    char extra;
    same = same && Testing::readData(fd, &extra, 1) == 0;
    ::close(fd);
    return same;
}

} // namespace Files
