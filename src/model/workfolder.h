#pragma once

#include "model/files.h"
#include "model/sectionfileclear.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QFlags>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

// What one read of a working file found (WorkFolder::read, Reader::read).
struct WorkFileRead
{
    enum class Status {
        Read,    // bytes hold what the folder keeps for the file, else the file
        Missing, // neither kept nor on disk (nor its folder): bytes empty, no error
        // Nothing of the working folder's own is there: a symbolic link in
        // the file's place, or a link or a file where a folder inside the
        // working folder is on its way (nothing is read through it). Bytes
        // empty; error says what is in the way.
        LinkInPlace,
        // There and unreadable, or the working folder itself (or a folder in
        // it) cannot be opened: bytes empty, error says why.
        Failed
    };
    Status status = Status::Missing;
    QByteArray bytes;
    QString error;
    // Whether this read failed at a folder (the working folder, or a folder
    // in it such as the images folder) rather than at its file.
    bool folderFailed = false;

    // Whether bytes are the file's text (an empty one for a missing file).
    bool ok() const { return status == Status::Read || status == Status::Missing; }
    // Whether a command that reads the file before it writes it may take
    // bytes for its text: read, missing (an empty text), or a symbolic link
    // in the file's own place, which holds no text of the working folder's
    // (it is written over, never followed). A file that is there and cannot
    // be read, or a folder on its way that is not the working folder's own
    // (a link, one that cannot be opened), gives none: nothing read in
    // failure is written back.
    bool givesText() const
    {
        return ok() || (status == Status::LinkInPlace && !folderFailed);
    }
};

// The open site's working folder: WorkRoot + "/" + WorkName, with its "images"
// folder. It holds the page stores, the section files of the page shown and its
// pictures.
class WorkFolder
{
public:
    WorkFolder();
    WorkFolder(const QString &workRoot, const QString &workName);
    // The folder at `folder` taken as a working folder: the folder it is in
    // as the work root (reached through any links of the user's), its own
    // name as the work name (never followed when it is a link).
    static WorkFolder atPath(const QString &folder);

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
    // Makes the images folder when it is missing; something else of its name
    // (a link to a folder elsewhere, a file) is removed and a folder of the
    // working folder's own made in its place. False when there is none after.
    bool createImagesFolder() const;
    // Removes the working folder and everything in it; refuses unless the
    // folder lies inside the work root and the work name is not empty.
    bool removeAll() const;
    // Deletes the section files ("*.tmp") and the pictures of the images folder,
    // and links of those names (never what they point to). A working folder
    // that is a link is left alone; an images folder that is a link is
    // replaced by an empty folder of its own. The section files go through
    // SectionFileClear, which reads the working folder whole only where it
    // cannot watch it.
    void clearSectionFiles() const;
    void clearImages() const;
    // The same, sparing the files named in `keep` (a load about to write them
    // anew overwrites them in place, which costs the file system far less
    // than deleting and creating them).
    void clearSectionFiles(const QSet<QString> &keep) const;
    void clearImages(const QSet<QString> &keep) const;

    // The whole content of a working file ("alt0.tmp", "images/pic.png"),
    // or what the folder keeps for it (see below). Nothing is read through a
    // link: a file or a folder on the way that is a symbolic link fails the
    // read with a message saying so, as does anything but a regular file. A
    // missing file is an empty text, no failure. See Reader for many reads.
    WorkFileRead read(const QString &fileName) const;
    // The same, with the version of the file the bytes were read from
    // (looked at just before the read; size -1 when the bytes are no
    // file's, kept text or a failure).
    WorkFileRead read(const QString &fileName, Files::Version *version) const;
    // What to tell of a read of `fileName` that gave no text (LinkInPlace,
    // Failed): "<path> could not be read: <reason>", or the reason alone
    // where it names what is in the way (a folder that failed, a link in
    // the file's place).
    QString readFailure(const QString &fileName, const WorkFileRead &read) const;
    // Reads the working files `fileNames` in turn: true when each gives its
    // text (WorkFileRead::givesText); else false with the first failure
    // (readFailure) in *error, when that was empty.
    bool allGiveText(const QStringList &fileNames, QString *error) const;
    // The size of a working file, or -1 when it is missing or no regular
    // file of its own (a link is not followed).
    qint64 fileSize(const QString &fileName) const;
    // The version of a working file on disk now (Files::versionOf), looked at
    // through the working folder: size -1 when it is missing or no regular
    // file of its own (a link is not followed).
    Files::Version version(const QString &fileName) const;
    // What stands in a working file's place, looked at through the working
    // folder (a link is not followed). FolderFailed: the working folder, or
    // a folder in it on the way, cannot be opened (a link in its place).
    enum class EntryKind { Missing, File, Folder, Link, Other, FolderFailed };
    EntryKind entryKind(const QString &fileName) const;
    // Whether a working file is there to be read: a regular file of its own
    // that opens for reading (a link is not followed, a pipe not waited on),
    // or one the folder keeps text for. False with what readFailure says
    // (a missing file: "No such file or directory") in `error`.
    bool canRead(const QString &fileName, QString *error = nullptr) const;

    // Whether the working folder opens as a folder of its own (not a link,
    // not missing). False with a message naming the folder and the reason:
    // nothing is to be written into a folder that fails this.
    bool isOwnFolder(QString *error = nullptr) const;

    // Reads many working files in a row (see below).
    class Reader;
    // Writes working files through the folder the program opened (see below).
    class Writer;

    // Writing, renaming and deleting section files.
    //
    // When a section file cannot take what the user typed, the screen runs
    // ahead of the folder. The folder then keeps what the file is to hold:
    // reads (read, fileSize) give the kept text as the file's, so
    // every save, page writer and copy takes what the screen shows; a rename
    // carries it to the file's new name, so it moves with its section; each
    // of these operations first tries to write what is kept; and it is given
    // up only when its file is written, deleted or cleared with the section
    // files. Copies of a WorkFolder share what is kept; a folder made anew
    // (another site) starts with nothing kept.
    enum class OnFailure {
        Keep,  // text typed: a failed write is kept until the file takes it
        Refuse // a command's change: a failed write changes nothing
    };
    // Every write, rename and delete below goes through the working folder
    // opened as a folder of its own (never through a link in its place) and
    // the folder in it that holds the file, opened the same way (see
    // Writer). A working folder or images folder that is not the program's
    // own (a link, gone, cannot be opened) has nothing written, renamed or
    // deleted in it, and the message names that folder.
    //
    // Rewrites a working file whole (atomically): any file of the working
    // folder, a picture ("images/<name>") too, whose missing images folder is
    // made first. One that holds these bytes already is left as it is.
    // False, with a message, when the file could not take them; with
    // OnFailure::Keep the bytes are kept. Bytes the folder keeps for the
    // file already are no failure: reads give them either way.
    bool writeFile(const QString &fileName, const QByteArray &bytes, OnFailure onFailure,
                   QString *error = nullptr) const;
    // Deletes a working file (a link itself, never what it points to) and,
    // once it is gone, what is kept for it. True when it is gone (a file
    // that was not there is gone, and so is one of a working folder that is
    // not there); a file that could not be deleted keeps what is kept for
    // it, and `error` says why.
    bool removeFile(const QString &fileName, QString *error = nullptr) const;
    // Gives a working file another name, with what is kept for it; never
    // replaces a file (or kept text) of the new name, not even one made while
    // it renames (the rename is one step that fails when the name is taken).
    // A file neither on disk nor kept is nothing to rename (true). False with
    // a message in `error`: "<from> was not renamed: <to> is in the way." or,
    // when the file system refused the rename, "<from> could not be renamed
    // to <to>: <reason>", whose reason alone goes into `reason` (emptied in
    // the first case); or, when a folder is not the program's own or could
    // not be opened, the reason naming the folder.
    bool renameFile(const QString &from, const QString &to, QString *error = nullptr,
                    QString *reason = nullptr) const;
    // Writes what is kept to its files; true when nothing is kept afterwards.
    // `error` receives the first failure.
    bool catchUp(QString *error = nullptr) const;
    // The names of the files whose text is kept, sorted.
    QStringList unwrittenFiles() const;

    // The images folder opened through the working folder as a folder of
    // its own (nothing followed, nothing made); -1 with errno, and the
    // reason naming the folder in `error` unless it is merely missing.
    int openOwnImagesFolder(QString *error = nullptr) const;

private:
    struct Unwritten;
    std::optional<QByteArray> unwrittenText(const QString &fileName) const;
    void forgetUnwritten(const QString &suffix) const;

    QString m_root;
    QString m_name;
    std::shared_ptr<Unwritten> m_unwritten;
    // What is known of the folder on disk, shared by the copies as what is
    // kept is: its section files (see clearSectionFiles) and the folders
    // whose leftovers of killed writers are gone (see Writer).
    std::shared_ptr<SectionFileClear> m_sectionFileClear;
    std::shared_ptr<Files::LeftoversByFolder> m_leftovers;
};

// Reads many working files in a row, as read() does (a page writer reads
// hundreds, most of them missing): the working folder, and a folder in it
// such as the images folder, is opened once, at the first read from it,
// and held until the reader goes. A folder that is missing is looked for
// again at the next read; one that is there and cannot be opened is not:
// every read from it fails with the same message, which names the folder,
// and is a folder failure. A missing file is told apart from one that
// cannot be read, by the open that failed: one look at it, no more. Each
// read's answer is its own: nothing of one read carries over to the next.
// For one thread at a time.
class WorkFolder::Reader
{
public:
    explicit Reader(const WorkFolder &work);
    ~Reader();
    Reader(const Reader &) = delete;
    Reader &operator=(const Reader &) = delete;

    WorkFileRead read(const QString &fileName, Files::Version *version = nullptr);
    // The names of the working folder's entries that are no folders (files,
    // links, pipes and the like, none followed), in the folder's own order,
    // read through the folder the reader holds open, as its reads are.
    // False with an empty list when the working folder is missing (then
    // *missing is set) or cannot be opened or read (a link in its place):
    // `error` says why, naming the folder.
    bool list(QStringList *names, QString *error = nullptr, bool *missing = nullptr);

private:
    int openFolderOf(const QByteArray &path);

    WorkFolder m_work;
    int m_folder = -1;
    int m_folderCode = 0; // why the working folder could not be opened (never ENOENT)
    // Open folders by their path inside the working folder; a negative
    // entry is the error number of one that could not be opened.
    QHash<QByteArray, int> m_subfolders;
};

// Writes working files through the working folder opened once, at the first
// write, as a folder of its own (O_DIRECTORY | O_NOFOLLOW, never through a
// link), and through the folders in it (the images folder, made when it is
// missing) opened from it the same way; all are held until the writer goes.
// Files are reached from these open folders only (openat, renameat,
// unlinkat), so a link put in a folder's place meanwhile leads nowhere
// else. A folder that is not the program's own fails every write into it,
// with a message naming that folder. Writes only: what the working folder
// keeps for a file is WorkFolder's. For one thread at a time.
// The leftovers of killed writers (see Files::Replacement) are looked for
// once in each folder, by the first replace into it through the working
// folder or any copy of it, which removes those of every file; later
// writes do not read the folder again (only a killed writer leaves one,
// and this program's own writers die only with the program).
class WorkFolder::Writer
{
public:
    explicit Writer(const WorkFolder &work);
    ~Writer();
    Writer(const Writer &) = delete;
    Writer &operator=(const Writer &) = delete;

    // The open folder the working file `fileName` is in, and the file's own
    // name there; -1 with errno and a message naming the folder when it
    // cannot be reached.
    int folderOf(const QString &fileName, QByteArray *name, QString *error = nullptr);
    // Whether the file holds exactly these bytes (Files::holds).
    bool holds(const QString &fileName, const QList<QByteArrayView> &pieces);
    // The file rewritten whole, atomically (Files::writeAtomic).
    bool replace(const QString &fileName, QByteArrayView bytes, QString *error = nullptr);
    // The file written over in place (Files::overwrite).
    bool overwrite(const QString &fileName, QByteArrayView bytes, QString *error = nullptr);

private:
    WorkFolder m_work;
    int m_folder = -1;
    QHash<QByteArray, int> m_subfolders; // open folders by their path inside the working folder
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
