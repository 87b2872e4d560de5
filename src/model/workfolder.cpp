#include "model/workfolder.h"

#include "model/files.h"
#include "model/filestesting.h"
#include "model/sectionfileclear.h"
#include "model/sectionfiles.h"
#include "model/win1252.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>

#include <cerrno>
#include <cstring>
#include <utility>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// What the section files lack, by file name. Shared by the copies of one
// working folder; a read-ahead thread may read through a copy.
struct WorkFolder::Unwritten
{
    QMutex mutex;
    QHash<QString, QByteArray> files;
};

WorkFolder::WorkFolder()
    : m_unwritten(std::make_shared<Unwritten>()), m_sectionFileClear(std::make_shared<SectionFileClear>()),
      m_leftovers(std::make_shared<Files::LeftoversByFolder>())
{
}

WorkFolder::WorkFolder(const QString &workRoot, const QString &workName)
    : m_root(workRoot), m_name(workName), m_unwritten(std::make_shared<Unwritten>()),
      m_sectionFileClear(std::make_shared<SectionFileClear>()), m_leftovers(std::make_shared<Files::LeftoversByFolder>())
{
}

WorkFolder WorkFolder::atPath(const QString &folder)
{
    // "a/b/" is the folder "b" of "a", never what a link "b" leads to.
    const QFileInfo info(QDir::cleanPath(folder));
    return WorkFolder(info.path(), info.fileName());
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
            *error = QStringLiteral("Cannot create the folder %1")
                         .arg(Win1252::shownInMessage(QDir::toNativeSeparators(path())));
        return false;
    }
    return true;
}

// No operation on the working folder follows a symbolic link, the folders
// themselves included: the working folder is opened inside the work root
// (which is the user's and may be reached through links of theirs) without
// following a link, and everything else is done inside the folders so
// opened. A link in the working folder is the folder's own entry and may be
// removed or replaced by a file of the folder's own; what it points to is
// never read, written or deleted.
namespace {

int openSubfolder(int folder, const char *name)
{
    return ::openat(folder, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

// The working folder itself; -1 with errno when it is missing, a link or
// no folder. The work root above it is the user's and may be reached
// through links of theirs.
int openWorkFolder(const WorkFolder &work)
{
    if (!work.isValid() || work.workName().contains(QLatin1Char('/'))) {
        errno = EINVAL;
        return -1;
    }
    return ::open(QFile::encodeName(work.path()).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

// The images folder of the open working folder `work`. Something else of
// that name (a link to a folder elsewhere, a file) is removed and a folder
// of its own made in its place; a missing folder is made when `create`.
int openImagesFolder(int work, bool create)
{
    static const char Images[] = "images";
    int fd = openSubfolder(work, Images);
    if (fd >= 0 || (errno == ENOENT && !create))
        return fd;
    if (errno == ELOOP || errno == ENOTDIR) {
        if (::unlinkat(work, Images, 0) != 0)
            return -1;
    } else if (errno != ENOENT) {
        return -1;
    }
    if (::mkdirat(work, Images, 0777) != 0 && errno != EEXIST)
        return -1;
    return openSubfolder(work, Images);
}

// A working file's name ("alt0.tmp", "images/pic.png") as the folders it is
// in ("", "images") and its own name.
QByteArray splitFileName(const QString &fileName, QByteArray *name)
{
    const QByteArray local = QFile::encodeName(fileName);
    const qsizetype slash = local.lastIndexOf('/');
    *name = local.mid(slash + 1);
    return slash < 0 ? QByteArray() : local.left(slash);
}

// The folder `path` ("images") inside the open folder `from`, opened; the
// folders on the way are closed again and `from` is left open. -1 with errno
// when a folder on the way is missing or a link.
int openPathIn(int from, const QByteArray &path)
{
    int folder = from;
    for (const QByteArray &part : path.split('/')) {
        const int next = openSubfolder(folder, part.constData());
        const int code = errno;
        if (folder != from)
            ::close(folder);
        errno = code;
        if (next < 0)
            return -1;
        folder = next;
    }
    return folder;
}

// The folder a working file named `fileName` is in, opened, and the file's
// own name; -1 with errno when a folder on the way is missing or a link.
int openFolderOf(const WorkFolder &work, const QString &fileName, QByteArray *name)
{
    const QByteArray path = splitFileName(fileName, name);
    const int root = openWorkFolder(work);
    if (root < 0 || path.isEmpty())
        return root;
    const int folder = openPathIn(root, path);
    const int code = errno;
    ::close(root);
    errno = code;
    return folder;
}

QString notFollowed(const QString &path)
{
    return QStringLiteral("%1 is a symbolic link or leads through one; the working folder follows no link")
        .arg(Win1252::shownInMessage(QDir::toNativeSeparators(path)));
}

// Why the working folder could not be opened (errno `code`): a link is
// called a link only when it is one.
QString workFolderFailure(const WorkFolder &work, int code)
{
    const QString path = Win1252::shownInMessage(QDir::toNativeSeparators(work.path()));
    struct stat info;
    if (::lstat(QFile::encodeName(work.path()).constData(), &info) == 0 && S_ISLNK(info.st_mode))
        return QStringLiteral("The working folder %1 is a symbolic link; the working folder follows no link.").arg(path);
    return QStringLiteral("The working folder %1 cannot be opened: %2").arg(path, qt_error_string(code));
}

// Why the folder `path` ("images") of the open working folder `work` could
// not be opened (errno `code`), and whether a link is in its place.
QString subfolderFailure(const WorkFolder &work, int folder, const QByteArray &path, int code, bool *isLink)
{
    const QString shown = Win1252::shownInMessage(QDir::toNativeSeparators(work.filePath(QFile::decodeName(path))));
    struct stat info;
    *isLink = ::fstatat(folder, path.constData(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(info.st_mode);
    return *isLink ? QStringLiteral("The folder %1 is a symbolic link; the working folder follows no link.").arg(shown)
                   : QStringLiteral("The folder %1 cannot be opened: %2").arg(shown, qt_error_string(code));
}

} // namespace

bool WorkFolder::createImagesFolder() const
{
    if (!isValid() || !QDir().mkpath(path()))
        return false;
    const int work = openWorkFolder(*this);
    if (work < 0)
        return false;
    const int images = openImagesFolder(work, true);
    ::close(work);
    if (images < 0)
        return false;
    ::close(images);
    return true;
}

bool WorkFolder::removeAll() const
{
    if (!isValid() || m_name == QLatin1String(".") || m_name == QLatin1String("..") || m_name.contains(QLatin1Char('/')))
        return false;
    // A link in place of the working folder is removed, not what it points to.
    const QByteArray local = QFile::encodeName(path());
    struct stat info;
    if (::lstat(local.constData(), &info) == 0 && S_ISLNK(info.st_mode))
        return ::unlink(local.constData()) == 0;
    forgetUnwritten(QString());
    m_sectionFileClear->forget();
    m_leftovers->clear();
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

void WorkFolder::clearSectionFiles(const QSet<QString> &keep) const
{
    // Whatever the section files lacked goes with them (a load writes its own).
    forgetUnwritten(QStringLiteral(".tmp"));
    const int work = openWorkFolder(*this);
    if (work < 0)
        return;
    m_sectionFileClear->removeSectionFiles(work, keep);
    ::close(work);
}

void WorkFolder::clearImages(const QSet<QString> &keep) const
{
    const int work = openWorkFolder(*this);
    if (work < 0)
        return;
    const int images = openImagesFolder(work, false);
    ::close(work);
    if (images < 0)
        return;
    Files::removeFilesReturningThoseLeft(images, QByteArray(), keep);
    ::close(images);
}

QString WorkFolder::readFailure(const QString &fileName, const WorkFileRead &read) const
{
    if (read.folderFailed || read.status == WorkFileRead::Status::LinkInPlace)
        return read.error;
    return QStringLiteral("%1 could not be read: %2")
        .arg(Win1252::shownInMessage(QDir::toNativeSeparators(filePath(fileName))), read.error);
}

bool WorkFolder::allGiveText(const QStringList &fileNames, QString *error) const
{
    for (const QString &name : fileNames) {
        const WorkFileRead read = this->read(name);
        if (!read.givesText()) {
            if (error && error->isEmpty())
                *error = readFailure(name, read);
            return false;
        }
    }
    return true;
}

bool WorkFolder::isOwnFolder(QString *error) const
{
    const int folder = openWorkFolder(*this);
    if (folder < 0) {
        const int code = errno;
        if (error)
            *error = isValid() ? workFolderFailure(*this, code) : QStringLiteral("There is no working folder.");
        return false;
    }
    ::close(folder);
    return true;
}

WorkFolder::Reader::Reader(const WorkFolder &work) : m_work(work) {}

WorkFolder::Reader::~Reader()
{
    if (m_folder >= 0)
        ::close(m_folder);
    for (const int folder : std::as_const(m_subfolders))
        if (folder >= 0)
            ::close(folder);
}

// The open folder `path` ("" the working folder itself, "images"); -1 with
// errno when a folder on the way could not be opened. What was opened stays
// open for the reader's later reads, and so does a failure other than a
// missing folder.
int WorkFolder::Reader::openFolderOf(const QByteArray &path)
{
    if (m_folder < 0) {
        if (m_folderCode) {
            errno = m_folderCode;
            return -1;
        }
        m_folder = openWorkFolder(m_work);
        if (m_folder < 0) {
            if (errno != ENOENT)
                m_folderCode = errno;
            return -1;
        }
    }
    if (path.isEmpty())
        return m_folder;
    if (const auto found = m_subfolders.constFind(path); found != m_subfolders.constEnd()) {
        if (*found < 0)
            errno = -*found;
        return *found < 0 ? -1 : *found;
    }
    const int folder = openPathIn(m_folder, path);
    const int code = errno;
    if (folder >= 0 || code != ENOENT)
        m_subfolders.insert(path, folder >= 0 ? folder : -code);
    errno = code;
    return folder;
}

WorkFileRead WorkFolder::Reader::read(const QString &fileName, Files::Version *version)
{
    using Status = WorkFileRead::Status;
    WorkFileRead result;
    if (version)
        *version = Files::Version();
    if (std::optional<QByteArray> kept = m_work.unwrittenText(fileName)) {
        result.status = Status::Read;
        result.bytes = std::move(*kept);
        return result;
    }
    auto failed = [&](Status status, QString error, bool atFolder) {
        result.status = status;
        result.error = std::move(error);
        result.folderFailed = atFolder;
        return result;
    };
    QByteArray name;
    const QByteArray path = splitFileName(fileName, &name);
    const int folder = openFolderOf(path);
    if (folder < 0) {
        const int code = errno;
        if (code == ENOENT)
            return result; // Missing
        if (m_folder < 0) // the working folder itself: nothing in it can be read
            return failed(Status::Failed, workFolderFailure(m_work, code), true);
        // A folder in it: a link or a file in its place holds nothing of
        // the working folder's.
        bool link = false;
        QString why = subfolderFailure(m_work, m_folder, path, code, &link);
        return failed(link || code == ENOTDIR ? Status::LinkInPlace : Status::Failed, std::move(why), true);
    }
    // The version is looked at before the read: a file changed in between
    // has bytes newer than their version, never the other way round.
    struct stat before;
    const bool looked = version && ::fstatat(folder, name.constData(), &before, AT_SYMLINK_NOFOLLOW) == 0
        && S_ISREG(before.st_mode);
    if (Files::readAt(folder, name, &result.bytes)) {
        result.status = Status::Read;
        if (looked)
            *version = Files::versionOf(before);
        return result;
    }
    const int code = errno;
    if (code == ENOENT)
        return result; // Missing
    // Only a file that is there and could not be read is looked at again,
    // for a link in its place.
    struct stat info;
    const bool there = ::fstatat(folder, name.constData(), &info, AT_SYMLINK_NOFOLLOW) == 0;
    if (there && S_ISLNK(info.st_mode))
        return failed(Status::LinkInPlace, notFollowed(m_work.filePath(fileName)), false);
    return failed(Status::Failed,
                  there && S_ISDIR(info.st_mode) ? qt_error_string(EISDIR) // a folder in the file's place
                                                 : Files::openFailure(code),
                  false);
}

bool WorkFolder::Reader::list(QStringList *names, QString *error, bool *missing)
{
    names->clear();
    if (missing)
        *missing = false;
    const int folder = openFolderOf(QByteArray());
    if (folder < 0) {
        const int code = errno;
        if (missing)
            *missing = code == ENOENT;
        if (error)
            *error = m_work.isValid() ? workFolderFailure(m_work, code) : QStringLiteral("There is no working folder.");
        return false;
    }
    const int code = Files::readEntries(
        folder, Files::EntryTypes::LookUpTypes, {},
        [&](const QByteArray &name, unsigned char type) {
            if (type != DT_DIR)
                *names << QFile::decodeName(name);
        });
    if (code) {
        names->clear();
        if (error)
            *error = QStringLiteral("The working folder %1 cannot be read: %2")
                         .arg(Win1252::shownInMessage(QDir::toNativeSeparators(m_work.path())), qt_error_string(code));
        return false;
    }
    return true;
}

WorkFileRead WorkFolder::read(const QString &fileName) const
{
    Reader reader(*this);
    return reader.read(fileName);
}

WorkFileRead WorkFolder::read(const QString &fileName, Files::Version *version) const
{
    Reader reader(*this);
    return reader.read(fileName, version);
}

Files::Version WorkFolder::version(const QString &fileName) const
{
    QByteArray name;
    const int folder = openFolderOf(*this, fileName, &name);
    if (folder < 0)
        return Files::Version();
    struct stat info;
    const bool file = ::fstatat(folder, name.constData(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode);
    ::close(folder);
    return file ? Files::versionOf(info) : Files::Version();
}

WorkFolder::EntryKind WorkFolder::entryKind(const QString &fileName) const
{
    if (unwrittenText(fileName))
        return EntryKind::File;
    QByteArray name;
    const int folder = openFolderOf(*this, fileName, &name);
    if (folder < 0)
        return errno == ENOENT ? EntryKind::Missing : EntryKind::FolderFailed;
    struct stat info;
    const bool there = ::fstatat(folder, name.constData(), &info, AT_SYMLINK_NOFOLLOW) == 0;
    const int code = errno;
    ::close(folder);
    if (!there)
        return code == ENOENT ? EntryKind::Missing : EntryKind::Other;
    return S_ISREG(info.st_mode) ? EntryKind::File
        : S_ISDIR(info.st_mode)  ? EntryKind::Folder
        : S_ISLNK(info.st_mode)  ? EntryKind::Link
                                 : EntryKind::Other;
}

bool WorkFolder::canRead(const QString &fileName, QString *error) const
{
    if (unwrittenText(fileName))
        return true;
    WorkFileRead look;
    QByteArray name;
    const int folder = openFolderOf(*this, fileName, &name);
    if (folder < 0) {
        // Where the folder failed a read tells why, as a read would.
        look = read(fileName);
        if (look.status == WorkFileRead::Status::Missing)
            look.error = qt_error_string(ENOENT);
    } else {
        // Opened as a read opens it.
        const int fd = Files::openRegularAt(folder, name);
        const int code = fd < 0 ? errno : 0;
        if (fd >= 0)
            ::close(fd);
        struct stat entry;
        const bool link = code == ELOOP && ::fstatat(folder, name.constData(), &entry, AT_SYMLINK_NOFOLLOW) == 0
            && S_ISLNK(entry.st_mode);
        ::close(folder);
        if (!code)
            return true;
        look.status = link ? WorkFileRead::Status::LinkInPlace : WorkFileRead::Status::Failed;
        look.error = link ? notFollowed(filePath(fileName)) : Files::openFailure(code);
    }
    if (error)
        *error = readFailure(fileName, look);
    return false;
}

qint64 WorkFolder::fileSize(const QString &fileName) const
{
    if (const std::optional<QByteArray> kept = unwrittenText(fileName))
        return kept->size();
    QByteArray name;
    const int folder = openFolderOf(*this, fileName, &name);
    if (folder < 0)
        return -1;
    struct stat info;
    const bool file = ::fstatat(folder, name.constData(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode);
    ::close(folder);
    return file ? qint64(info.st_size) : -1;
}

std::optional<QByteArray> WorkFolder::unwrittenText(const QString &fileName) const
{
    const QMutexLocker lock(&m_unwritten->mutex);
    const auto found = m_unwritten->files.constFind(fileName);
    if (found == m_unwritten->files.constEnd())
        return std::nullopt;
    return *found;
}

void WorkFolder::forgetUnwritten(const QString &suffix) const
{
    const QMutexLocker lock(&m_unwritten->mutex);
    m_unwritten->files.removeIf([&](const auto &entry) { return entry.key().endsWith(suffix); });
}

bool WorkFolder::writeFile(const QString &fileName, const QByteArray &bytes, OnFailure onFailure,
                           QString *error) const
{
    QString why;
    // A file that holds these bytes already is not written again: an editor
    // that rewrites the text it was opened with changes nothing, and a full
    // disk has nothing to refuse.
    Writer writer(*this);
    const bool written = writer.holds(fileName, {bytes}) || writer.replace(fileName, bytes, &why);
    // Nor is a failure news when the folder keeps these bytes for the file
    // already: reads give them either way (an editor that takes the focus
    // over a kept text files what it shows, and loses nothing).
    bool keptAlready = false;
    {
        const QMutexLocker lock(&m_unwritten->mutex);
        if (written) {
            m_unwritten->files.remove(fileName);
        } else {
            const auto found = m_unwritten->files.constFind(fileName);
            keptAlready = found != m_unwritten->files.constEnd() && *found == bytes;
            if (onFailure == OnFailure::Keep)
                m_unwritten->files.insert(fileName, bytes);
        }
    }
    if (written)
        catchUp(); // a write that fits may make room for what waits
    else if (error && !keptAlready)
        *error = why;
    return written || keptAlready;
}

bool WorkFolder::removeFile(const QString &fileName, QString *error) const
{
    Writer writer(*this);
    QByteArray name;
    QString why;
    const int folder = writer.folderOf(fileName, &name, &why);
    bool gone = folder < 0 && errno == ENOENT && isValid();
    if (folder >= 0) {
        const int code = ::unlinkat(folder, name.constData(), 0) == 0 ? 0 : errno;
        gone = code == 0 || code == ENOENT;
        if (!gone)
            why = QStringLiteral("%1 could not be deleted: %2").arg(Win1252::shownInMessage(fileName), qt_error_string(code));
    }
    if (!gone && error)
        *error = why;
    // What is kept for the file goes with the file, never before it: a file
    // that stays keeps what it lacks.
    if (gone) {
        const QMutexLocker lock(&m_unwritten->mutex);
        m_unwritten->files.remove(fileName);
    }
    return gone;
}

namespace {
// Whether the open folder has an entry of that name (a link counts).
bool hasEntry(int folder, const QByteArray &name)
{
    struct stat info;
    return ::fstatat(folder, name.constData(), &info, AT_SYMLINK_NOFOLLOW) == 0;
}
} // namespace

bool WorkFolder::renameFile(const QString &from, const QString &to, QString *error, QString *reason) const
{
    catchUp();
    const std::optional<QByteArray> kept = unwrittenText(from);
    QByteArray source;
    QByteArray target;
    Writer writer(*this);
    QString folderFailure;
    const int folder = writer.folderOf(from, &source, &folderFailure);
    const int targetFolder = folder < 0 ? -1 : writer.folderOf(to, &target, &folderFailure);
    auto done = [&](bool ok, const QString &why, const QString &systemReason = QString()) {
        if (!ok && error)
            *error = why;
        if (!ok && reason)
            *reason = systemReason;
        return ok;
    };
    // Nothing is renamed in a folder that is not the program's own.
    if (!folderFailure.isEmpty() && (folder >= 0 || errno != ENOENT))
        return done(false, folderFailure);
    const bool onDisk = folder >= 0 && hasEntry(folder, source);
    if (!onDisk && !kept)
        return done(true, QString());
    // Kept text has nowhere to go without the folder.
    if (targetFolder < 0)
        return done(false, folderFailure);
    const QString inTheWay = QStringLiteral("%1 was not renamed: %2 is in the way.")
                                 .arg(Win1252::shownInMessage(from), Win1252::shownInMessage(to));
    if (unwrittenText(to) || (!onDisk && hasEntry(targetFolder, target)))
        return done(false, inTheWay);
    // One step that fails when anything has the new name, a file made just
    // now included.
    if (onDisk) {
        if (const int code = Files::renameNoReplace(folder, source, targetFolder, target)) {
            if (code == EEXIST)
                return done(false, inTheWay);
            const QString why = qt_error_string(code);
            return done(false,
                        QStringLiteral("%1 could not be renamed to %2: %3")
                            .arg(Win1252::shownInMessage(from), Win1252::shownInMessage(to), why),
                        why);
        }
    }
    if (kept) {
        const QMutexLocker lock(&m_unwritten->mutex);
        m_unwritten->files.remove(from);
        m_unwritten->files.insert(to, *kept);
    }
    return done(true, QString());
}

bool WorkFolder::catchUp(QString *error) const
{
    const QMutexLocker lock(&m_unwritten->mutex);
    if (m_unwritten->files.isEmpty())
        return true;
    Writer writer(*this);
    for (auto it = m_unwritten->files.begin(); it != m_unwritten->files.end();) {
        QString why;
        if (writer.replace(it.key(), it.value(), &why)) {
            it = m_unwritten->files.erase(it);
            continue;
        }
        if (error && error->isEmpty())
            *error = QStringLiteral("%1 could not be written: %2").arg(Win1252::shownInMessage(it.key()), why);
        ++it;
    }
    return m_unwritten->files.isEmpty();
}

QStringList WorkFolder::unwrittenFiles() const
{
    const QMutexLocker lock(&m_unwritten->mutex);
    QStringList names = m_unwritten->files.keys();
    names.sort();
    return names;
}

WorkFolder::Writer::Writer(const WorkFolder &work) : m_work(work) {}

WorkFolder::Writer::~Writer()
{
    if (m_folder >= 0)
        ::close(m_folder);
    for (const int folder : std::as_const(m_subfolders))
        ::close(folder);
}

int WorkFolder::Writer::folderOf(const QString &fileName, QByteArray *name, QString *error)
{
    const QByteArray path = splitFileName(fileName, name);
    const auto failed = [&](int code, const QString &why) {
        if (error)
            *error = why;
        errno = code;
        return -1;
    };
    if (m_folder < 0) {
        if (!m_work.isValid())
            return failed(EINVAL, QStringLiteral("there is no working folder."));
        m_folder = openWorkFolder(m_work);
        if (m_folder < 0) {
            const int code = errno;
            return failed(code, workFolderFailure(m_work, code));
        }
    }
    if (path.isEmpty())
        return m_folder;
    if (const auto found = m_subfolders.constFind(path); found != m_subfolders.constEnd())
        return *found;
    int folder = openPathIn(m_folder, path);
    if (folder < 0 && errno == ENOENT && path == "images"
        && (::mkdirat(m_folder, path.constData(), 0777) == 0 || errno == EEXIST))
        folder = openPathIn(m_folder, path);
    if (folder < 0) {
        const int code = errno;
        bool link = false;
        return failed(code, subfolderFailure(m_work, m_folder, path, code, &link));
    }
    m_subfolders.insert(path, folder);
    return folder;
}

bool WorkFolder::Writer::holds(const QString &fileName, const QList<QByteArrayView> &pieces)
{
    QByteArray name;
    const int folder = folderOf(fileName, &name);
    return folder >= 0 && Files::holds(folder, name, pieces);
}

bool WorkFolder::Writer::replace(const QString &fileName, QByteArrayView bytes, QString *error)
{
    QByteArray name;
    const int folder = folderOf(fileName, &name, error);
    if (folder < 0)
        return false;
    m_work.m_leftovers->removeAllOnce(folder);
    return Files::writeAtomic(folder, name, bytes, error, Files::SyncToDisk | Files::LeftoversRemoved);
}

bool WorkFolder::Writer::overwrite(const QString &fileName, QByteArrayView bytes, QString *error)
{
    QByteArray name;
    const int folder = folderOf(fileName, &name, error);
    return folder >= 0 && Files::overwrite(folder, name, bytes, error);
}

int WorkFolder::openOwnImagesFolder(QString *error) const
{
    static const QByteArray Images = QByteArrayLiteral("images");
    const int root = openWorkFolder(*this);
    if (root < 0) {
        const int code = errno;
        if (error && code != ENOENT)
            *error = isValid() ? workFolderFailure(*this, code) : QStringLiteral("There is no working folder.");
        errno = code;
        return -1;
    }
    const int images = openSubfolder(root, Images.constData());
    const int code = errno;
    if (images < 0 && error && code != ENOENT) {
        bool link = false;
        *error = subfolderFailure(*this, root, Images, code, &link);
    }
    ::close(root);
    errno = code;
    return images;
}
