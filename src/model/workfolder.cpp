#include "model/workfolder.h"

#include "model/sectionfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <utility>
#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

WorkFolder::WorkFolder(const QString &workRoot, const QString &workName)
    : m_root(workRoot), m_name(workName)
{
}

QString WorkFolder::path() const { return m_root + QLatin1Char('/') + m_name; }
QString WorkFolder::imagesPath() const { return path() + QStringLiteral("/images"); }
QString WorkFolder::filePath(const QString &fileName) const { return path() + QLatin1Char('/') + fileName; }
QString WorkFolder::imagePath(const QByteArray &imageName) const { return filePath(imageInFolder(imageName)); }
QString WorkFolder::imageInFolder(const QByteArray &imageName)
{
    return QStringLiteral("images/") + FileNames::fromBytes(imageName);
}
QString WorkFolder::pageStorePath(const QByteArray &pageName) const
{
    return filePath(FileNames::pageStoreFile(pageName));
}

QString WorkFolder::siteName() const
{
    return m_name.size() >= 5 ? m_name.left(m_name.size() - 5) : QString();
}

bool WorkFolder::create(QString *error) const
{
    if (!isValid() || !QDir().mkpath(path())) {
        if (error)
            *error = QStringLiteral("Cannot create the folder %1").arg(QDir::toNativeSeparators(path()));
        return false;
    }
    return true;
}

bool WorkFolder::createImagesFolder() const
{
    return isValid() && QDir().mkpath(imagesPath());
}

bool WorkFolder::removeAll() const
{
    if (!isValid() || m_name == QLatin1String(".") || m_name == QLatin1String("..") || m_name.contains(QLatin1Char('/')))
        return false;
    const QString root = QFileInfo(m_root).canonicalFilePath();
    const QString folder = QFileInfo(path()).canonicalFilePath();
    if (root.isEmpty() || folder.isEmpty() || !folder.startsWith(root + QLatin1Char('/')))
        return false;
    return QDir(folder).removeRecursively();
}

void WorkFolder::clearSectionFiles() const
{
    clearSectionFiles({});
}

void WorkFolder::clearImages() const
{
    clearImages({});
}

// Deletes the files of a folder (hidden ones too, and links to files) whose
// names end in `suffix` (letter case ignored; "" for every file), except
// those named in `keep`. A plain directory read: a QDir listing would look at
// every file's details.
static void removeFiles(const QString &folder, const QByteArray &suffix, const QSet<QString> &keep)
{
    const QByteArray path = QFile::encodeName(folder) + '/';
    DIR *dir = ::opendir(path.constData());
    if (!dir)
        return;
    QList<QByteArray> doomed;
    while (const dirent *entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name == "." || name == ".." || name.size() < suffix.size()
            || qstrnicmp(name.constData() + name.size() - suffix.size(), suffix.constData(), suffix.size()) != 0)
            continue;
        bool file = entry->d_type == DT_REG;
        if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
            struct stat info;
            file = ::stat((path + name).constData(), &info) == 0 && S_ISREG(info.st_mode);
        }
        if (file && !keep.contains(QFile::decodeName(name)))
            doomed << path + name;
    }
    ::closedir(dir);
    for (const QByteArray &name : std::as_const(doomed))
        ::unlink(name.constData());
}

void WorkFolder::clearSectionFiles(const QSet<QString> &keep) const
{
    removeFiles(path(), QByteArrayLiteral(".tmp"), keep);
}

void WorkFolder::clearImages(const QSet<QString> &keep) const
{
    removeFiles(imagesPath(), QByteArray(), keep);
}

QByteArray WorkFolder::readFile(const QString &fileName) const
{
    QByteArray bytes;
    Files::readAll(filePath(fileName), &bytes);
    return bytes;
}

QString WorkFolder::freshWorkName(const QString &workRoot, const QString &baseName)
{
    for (int attempt = 0; attempt < 20000; ++attempt) {
        const int n = 1000 + int(QRandomGenerator::global()->bounded(9000));
        const QString name = baseName + QLatin1Char('.') + QString::number(n);
        if (!QFileInfo::exists(workRoot + QLatin1Char('/') + name))
            return name;
    }
    return QString();
}

namespace Files {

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

namespace {

Version versionFrom(const struct stat &info)
{
    Version v;
    v.device = quint64(info.st_dev);
    v.inode = quint64(info.st_ino);
    v.size = qint64(info.st_size);
    v.modified = qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    v.changed = qint64(info.st_ctim.tv_sec) * 1000000000 + info.st_ctim.tv_nsec;
    return v;
}

bool readFile(const QByteArray &localPath, QByteArray *bytes, QString *error, Version *version);

} // namespace

bool readAll(const QByteArray &localPath, QByteArray *bytes, QString *error)
{
    return readFile(localPath, bytes, error, nullptr);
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
    return versionFrom(info);
}

namespace {

bool readFile(const QByteArray &localPath, QByteArray *bytes, QString *error, Version *version)
{
    bytes->clear();
    const auto failed = [error](int code) {
        if (error)
            *error = qt_error_string(code);
        return false;
    };
    const int fd = ::open(localPath.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return failed(errno);
    // A regular file is read in one call into a buffer of its size and one
    // byte more, which shows that it has not grown; anything else grows the
    // buffer as it reads.
    struct stat info;
    const bool known = ::fstat(fd, &info) == 0;
    const qint64 expected = known && S_ISREG(info.st_mode) ? qint64(info.st_size) : 0;
    if (version && known)
        *version = versionFrom(info);
    QByteArray data;
    data.resize(qsizetype(qBound<qint64>(0, expected, qint64(1) << 30)) + 1);
    qsizetype filled = 0;
    for (;;) {
        if (filled == data.size())
            data.resize(data.size() * 2 + 4096);
        const ssize_t n = ::read(fd, data.data() + filled, size_t(data.size() - filled));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            const int code = errno;
            ::close(fd);
            return failed(code);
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

} // namespace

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

Replacement::Replacement(const QString &path, WriteOptions options)
    : m_target(QFile::encodeName(options & FollowLink ? linkTarget(path) : path)), m_options(options)
{
    struct stat old;
    const bool exists = ::lstat(m_target.constData(), &old) == 0;
    if (!exists && errno == ENOENT && (options & NewFileInPlace)) {
        m_fd = ::open(m_target.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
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
    for (int attempt = 0; attempt < 100 && m_fd < 0; ++attempt) {
        m_temporary = m_target + ".qm" + QByteArray::number(QRandomGenerator::global()->generate(), 36) + ".part";
        m_fd = ::open(m_temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (m_fd < 0 && errno != EEXIST)
            break;
    }
    if (m_fd < 0) {
        m_error = errno;
        m_temporary.clear();
        return;
    }
    if (exists && S_ISREG(old.st_mode) && ::fchmod(m_fd, old.st_mode & 07777) != 0)
        fail(errno);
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
        ::unlink(m_temporary.constData());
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
    if ((m_options & SyncToDisk) && ::fdatasync(m_fd) != 0 && errno != EINVAL && errno != ENOTSUP && errno != ENOSYS)
        return fail(errno);
    const int fd = std::exchange(m_fd, -1);
    if (::close(fd) != 0)
        return fail(errno);
    if (m_temporary != m_target && ::rename(m_temporary.constData(), m_target.constData()) != 0)
        return fail(errno);
    m_temporary.clear();
    if ((m_options & SyncToDisk) && (m_options & SyncFolder)) {
        // The new name on disk too. The file is in place by now whatever
        // this gives: a failure here is not one of the write.
        const qsizetype slash = m_target.lastIndexOf('/');
        const QByteArray folder = slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : m_target.left(slash);
        const int dir = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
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

bool writeAtomic(const QString &path, QByteArrayView bytes, QString *error, WriteOptions options)
{
    Replacement file(path, options);
    if (file.write(bytes) && file.commit())
        return true;
    if (error)
        *error = file.errorString();
    return false;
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
    const QByteArray name = QFile::encodeName(path);
    auto failed = [&](int code) {
        ::unlink(name.constData()); // a link is removed, never what it points to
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
    int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
    struct stat info;
    bool own = fd >= 0 && ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_nlink == 1;
    if (!own && (fd >= 0 || errno == ELOOP || errno == ENXIO)) {
        if (fd >= 0)
            ::close(fd);
        if (::unlink(name.constData()) != 0 && errno != ENOENT)
            return failed(errno);
        fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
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
    if (::close(fd) != 0)
        return failed(errno);
    return true;
}

bool holds(const QString &path, QByteArrayView bytes)
{
    // Read in large pieces and compared, stopping at the first difference: for
    // a file read once, this costs less than mapping it.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat info;
    bool same = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && qint64(info.st_size) == bytes.size();
    constexpr qsizetype Piece = 256 * 1024;
    QByteArray buffer(std::min(Piece, bytes.size()), Qt::Uninitialized);
    qsizetype at = 0;
    while (same && at < bytes.size()) {
        const ssize_t n = ::read(fd, buffer.data(), size_t(std::min(Piece, bytes.size() - at)));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            same = false;
        } else {
            same = std::memcmp(buffer.constData(), bytes.data() + at, size_t(n)) == 0;
            at += n;
        }
    }
    // Nothing more than those bytes.
    char extra;
    same = same && ::read(fd, &extra, 1) == 0;
    ::close(fd);
    return same;
}

bool holds(const QString &path, const QList<QByteArrayView> &pieces)
{
    qint64 total = 0;
    for (const QByteArrayView piece : pieces)
        total += piece.size();
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat info;
    bool same = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && qint64(info.st_size) == total;
    if (same && total > 0) {
        void *map = ::mmap(nullptr, size_t(total), PROT_READ, MAP_PRIVATE, fd, 0);
        if (map != MAP_FAILED) {
            const char *at = static_cast<const char *>(map);
            for (const QByteArrayView piece : pieces) {
                if (!piece.isEmpty() && std::memcmp(at, piece.data(), size_t(piece.size())) != 0) {
                    same = false;
                    break;
                }
                at += piece.size();
            }
            ::munmap(map, size_t(total));
        } else {
            QByteArray stored;
            same = readAll(path, &stored) && stored.size() == total;
            qsizetype at = 0;
            for (const QByteArrayView piece : pieces) {
                if (!same)
                    break;
                same = QByteArrayView(stored).sliced(at, piece.size()) == piece;
                at += piece.size();
            }
        }
    }
    ::close(fd);
    return same;
}

qint64 sizeOf(const QString &path)
{
    QFileInfo info(path);
    if (!info.exists() || !info.isFile() || !info.isReadable())
        return -1;
    return info.size();
}

} // namespace Files
