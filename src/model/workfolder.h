#pragma once

#include <QByteArray>
#include <QFlags>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

// The open site's working folder: WorkRoot + "/" + WorkName, with its "images"
// folder. It holds the page stores, the section files of the page shown and its
// pictures.
class WorkFolder
{
public:
    WorkFolder() = default;
    WorkFolder(const QString &workRoot, const QString &workName);

    const QString &workRoot() const { return m_root; }
    const QString &workName() const { return m_name; }
    void setWorkName(const QString &name) { m_name = name; }
    bool isValid() const { return !m_root.isEmpty() && !m_name.isEmpty(); }

    QString path() const;                                // WorkFolder
    QString imagesPath() const;                          // ImagesFolder
    QString filePath(const QString &fileName) const;     // a file in the working folder
    QString imagePath(const QByteArray &imageName) const; // a picture in the images folder
    // The same picture named inside the working folder ("images/" + name),
    // which stays right when the working folder takes another name.
    static QString imageInFolder(const QByteArray &imageName);
    QString pageStorePath(const QByteArray &pageName) const;
    // WorkName without its last five characters (the full stop and four digits).
    QString siteName() const;

    bool create(QString *error = nullptr) const;
    bool createImagesFolder() const;
    // Removes the working folder and everything in it; refuses unless the
    // folder lies inside the work root and the work name is not empty.
    bool removeAll() const;
    // Deletes the section files ("*.tmp") and the pictures of the images folder.
    void clearSectionFiles() const;
    void clearImages() const;
    // The same, sparing the files named in `keep` (a load about to write them
    // anew overwrites them in place, which costs the file system far less
    // than deleting and creating them).
    void clearSectionFiles(const QSet<QString> &keep) const;
    void clearImages(const QSet<QString> &keep) const;

    // The whole content of a working file; empty when it does not exist.
    QByteArray readFile(const QString &fileName) const;

    // "base." + a number 1000..9999 whose folder does not exist in the work root.
    static QString freshWorkName(const QString &workRoot, const QString &baseName);

private:
    QString m_root;
    QString m_name;
};

// The section files and pictures of the page shown, held in memory instead
// of the working folder, for work that needs no working folder on disk (the
// developer tool's site output). Named as in the working folder.
struct WorkFiles
{
    QHash<QString, QByteArray> files;  // section files by file name
    QHash<QString, QByteArray> images; // pictures by file-system name
    // The page store they were loaded from: the entries a load makes point
    // into its bytes rather than copy them, so a copy of an entry is only
    // good until the next clear(). A caller that keeps the bytes of a raw
    // store (QByteArray::fromRawData) alive itself puts it here before the
    // load, which then needs no copy of it.
    QByteArray source;
    void clear()
    {
        files.clear();
        images.clear();
        source.clear();
    }
};

namespace Files {
// The whole content of a file, read with as few system calls as it takes (the
// page writer reads thousands of small section files). Empty and false, with
// the system's reason, when the file cannot be opened or read. A path that
// starts with ":" names the program's compiled-in data.
bool readAll(const QString &path, QByteArray *bytes, QString *error = nullptr);
// The same for a path already in the file system's encoding (QFile::encodeName).
bool readAll(const QByteArray &localPath, QByteArray *bytes, QString *error = nullptr);
// What tells one version of a file on disk from another: a file replaced or
// written to has another (its identity, size and change times).
struct Version
{
    quint64 device = 0, inode = 0;
    qint64 size = -1;
    qint64 modified = 0, changed = 0; // nanoseconds
    bool operator==(const Version &) const = default;
};
// readAll for a file on disk, with the version of the file the bytes were read from.
bool readAll(const QString &path, QByteArray *bytes, Version *version);
// The version of a file on disk now; size -1 when it cannot be looked at.
Version versionOf(const QString &path);
// How a file is written whole (see Replacement).
enum WriteOption {
    // Waits until the disk holds the new bytes before the file is renamed
    // and the write counts as done (a full disk or a failing device can
    // show only then).
    SyncToDisk = 0x1,
    // A file that does not exist yet is written under its own name (and
    // removed again when the write fails) instead of beside it and renamed.
    NewFileInPlace = 0x2,
    // A symbolic link at the path is written through: the file it points to
    // is the one replaced. Without it the link itself is replaced by the
    // file, and nothing outside the path's folder is touched.
    FollowLink = 0x4,
    // With SyncToDisk: waits until the folder holds the new name too, so the
    // new file outlives a crash. The working folder does without (every
    // keystroke rewrites a file there, and a working folder is never taken up
    // again after a crash).
    SyncFolder = 0x8,
    // A file of the user's (a project, a template, an export) or a choice
    // kept in the work root: it must outlive a crash, and a link of the
    // user's to it is written through.
    KeptFile = SyncToDisk | SyncFolder | FollowLink,
};
Q_DECLARE_FLAGS(WriteOptions, WriteOption)

// A file written anew beside the one it replaces: the bytes go into a new
// file in the same folder ("<name>.qm<random>.part", made with O_EXCL and
// O_NOFOLLOW), which is renamed over the old one only when every
// byte reached it, so a failure at any point leaves the old file as it was
// and no new one behind. The new file keeps the permissions of the file it
// replaces (a new one gets 0666 less the umask). Every failure is kept: write()
// after one does nothing, and commit() returns false with the system's
// reason in errorString(). Dropped without commit(), nothing changes.
class Replacement
{
public:
    explicit Replacement(const QString &path, WriteOptions options = SyncToDisk);
    ~Replacement();
    Replacement(const Replacement &) = delete;
    Replacement &operator=(const Replacement &) = delete;

    bool write(QByteArrayView bytes);
    // Syncs (with SyncToDisk), closes and renames the new file over the old.
    bool commit();
    QString errorString() const;

private:
    bool fail(int code);
    void discard();

    QByteArray m_target;    // in the file system's encoding
    QByteArray m_temporary; // the new file's name; m_target when written in place
    int m_fd = -1;
    int m_error = 0;
    WriteOptions m_options;
};

// Writes a file whole and atomically through a Replacement: true only when
// every byte reached the file (and, with SyncToDisk, the disk); a failure
// leaves the old file as it was and gives the system's reason.
bool writeAtomic(const QString &path, QByteArrayView bytes, QString *error = nullptr,
                 WriteOptions options = SyncToDisk);
// Size of a file, or -1 when it does not exist or cannot be read.
qint64 sizeOf(const QString &path);
// Whether a file holds exactly these bytes (read in large pieces and compared).
bool holds(const QString &path, QByteArrayView bytes);
// The same for bytes given in pieces, as if they were joined in order.
bool holds(const QString &path, const QList<QByteArrayView> &pieces);
// Writes the whole of `bytes` to the open file `fd`, going on after a short
// or interrupted write. Returns 0, or the error number of the write that failed.
int writeAll(int fd, QByteArrayView bytes);
// Writes a working file whole, over the file of that name when there is one
// (not atomically: for files whose old content is being thrown away). Only a
// regular file of its own is written over: a symbolic link, a file with other
// names (hard links), a pipe or a device of that name is replaced by a new
// file, never written through. True only when every write and the close
// worked (no sync to disk: a page load writes hundreds of these); a failure
// leaves no file of that name.
bool overwrite(const QString &path, QByteArrayView bytes, QString *error = nullptr);
} // namespace Files
Q_DECLARE_OPERATORS_FOR_FLAGS(Files::WriteOptions)
