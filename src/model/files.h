#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QFlags>
#include <QHashFunctions>
#include <QList>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QFile;
struct stat;

// How the program reads and writes files: whole, in as few system calls as it
// takes, and every rewrite atomic (see Replacement).
namespace Files {
// Why a file named by a path is not read when it is no regular file (a pipe,
// a device, a folder): messages say "<path> could not be opened: " and this.
inline const QString NotRegularFile = QStringLiteral("it is not a regular file");
// The reason a message gives for an open by openRegular or openRegularAt
// that failed with errno `code`: NotRegularFile for anything that is no
// regular file (EINVAL: a pipe, a socket, a device), else the system's.
QString openFailure(int code);
// Opens the file at a path for reading, as every read of a file named by a
// path does (a project, a template, a shop items file, a picture picked in a
// dialog): only a regular file is opened, and anything else (a pipe, a
// device, a socket, a folder) is refused at once, without waiting on it, with
// the reason NotRegularFile. A symbolic link is followed. The open descriptor
// (reads on it wait as on any other), or -1 with the reason in `error` and
// errno set (ENOENT: nothing of that name; EINVAL or EISDIR: no regular
// file). `info`, when given, receives what the file is.
int openRegular(const QByteArray &localPath, QString *error = nullptr, struct stat *info = nullptr);
// The same into `file`, which reads it (and closes it when it is done).
bool openRegular(QFile &file, const QString &path, QString *error = nullptr);
// The whole content of a file, read with as few system calls as it takes (the
// page writer reads thousands of small section files). Empty and false, with
// the system's reason, when the file cannot be opened or read; only a regular
// file is read (see openRegular). A path that starts with ":" names the
// program's compiled-in data.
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
// readAll for the file `name` of the open folder `folder` (a descriptor): a
// symbolic link of that name is not followed (ELOOP) and only a regular file is
// read; a pipe, a socket or a device is refused without waiting on it (the
// reason openFailure gives). On failure errno
// holds the reason (ENOENT: no entry of that name), so a caller can tell a
// missing file from the open that failed, without looking again.
bool readAt(int folder, const QByteArray &name, QByteArray *bytes, QString *error = nullptr);
// The open that readAt reads through: the file `name` of the open folder
// `folder` opened for reading when it is a regular file of that name (no
// link followed, no pipe waited on); -1 with errno otherwise (ELOOP for a
// link, EISDIR for a folder, EINVAL for anything else: a pipe, a socket, a
// device). `info`, when
// given, receives what the file is.
int openRegularAt(int folder, const QByteArray &name, struct stat *info = nullptr);
// readAll for a file on disk, with the version of the file the bytes were read from.
bool readAll(const QString &path, QByteArray *bytes, Version *version);
// The version of a file on disk now; size -1 when it cannot be looked at.
Version versionOf(const QString &path);
// The version of the file that fstat or fstatat described.
Version versionOf(const struct stat &info);
// A folder by what it is on disk, not by a path: its device and inode.
struct FolderKey
{
    quint64 device = 0, inode = 0;
    bool operator==(const FolderKey &) const = default;
};
inline size_t qHash(const FolderKey &key, size_t seed = 0) { return qHashMulti(seed, key.device, key.inode); }
// The key of the open folder `folder`; nullopt when it cannot be looked at.
std::optional<FolderKey> folderKey(int folder);
// Reads the entries of the open folder `folder` (a descriptor, left open
// and where it was) whole, from the start, with a plain directory read (a
// QDir listing would look at every file's details), and calls
// `take(name, type)` for each entry but "." and ".." that `wanted(name)`
// keeps (every one when `wanted` is empty). With LookUpTypes the type is
// the entry's own (DT_REG, DT_DIR, DT_LNK, ...), looked up (fstatat, no
// link followed) where the file system gives none: an entry removed since
// it was listed is left out, and one that cannot be looked at comes as
// DT_UNKNOWN. Without, the type is what the listing gives. 0, or the error
// number that ended the read (what `take` does between entries never ends
// it); the entries taken before it are taken.
enum class EntryTypes { AsListed, LookUpTypes };
using WantedEntry = std::function<bool(const QByteArray &name)>;
using TakeEntry = std::function<void(const QByteArray &name, unsigned char type)>;
int readEntries(int folder, EntryTypes types, const WantedEntry &wanted, const TakeEntry &take);
// Deletes the regular files and the links of any kind (never what they
// point to) of the open folder `folder`, hidden ones too, whose names end
// in `suffix` (letter case ignored; "" for every file), except those named
// in `keep`. Returns the names of the entries of that form it left: those
// spared, those whose delete failed, and those it could not look at (no
// type given, a look-up that failed), which may be files still; nullopt
// when the folder could not be read (what it found was dealt with all the
// same).
std::optional<QSet<QByteArray>> removeFilesReturningThoseLeft(int folder, const QByteArray &suffix,
                                                              const QSet<QString> &keep);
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
    // The leftovers of killed writers in the target's folder were removed
    // already (removeLeftoversIn), by a caller that knows none has come
    // since: the Replacement does not read the folder for them.
    LeftoversRemoved = 0x10,
};
Q_DECLARE_FLAGS(WriteOptions, WriteOption)

// A file written anew beside the one it replaces: the bytes go into a new
// file in the same folder, which is renamed over the old one only when every
// byte reached it, so a failure at any point leaves the old file as it was
// and no new one behind. The new file has no name while it is written (an
// unnamed file, O_TMPFILE): a process killed meanwhile leaves nothing in the
// folder. At commit() a file that did not exist is given the target's name
// directly, in one step that fails if a file of that name was made
// meanwhile (which is then replaced as any other); any other is linked in as
// "<name>.qm~<token>.part" and at once renamed over the target. Where the
// file system makes no unnamed files it is written under that name (made
// with O_EXCL and O_NOFOLLOW) from the start. The token is exactly 13
// characters, digits and lower-case letters: a random 64-bit number in base
// 36, padded with leading zeros. The "~" and the fixed length keep the names
// apart from those a person gives files ("page.html.qmold.part" is none).
// A writer holds a lock (flock) on its new file while it has that name,
// so a file of exactly that form nobody holds is a leftover of a writer that
// was killed: each Replacement removes those of its own target (regular
// files of this user with no other name, nothing else) before it writes;
// a file of any other name is never removed. To find them it reads the
// target's folder (the current folder for a name without a folder), or,
// while a ScanEachFolderOnce is alive, takes them from that folder's one read
// (with LeftoversRemoved it does neither).
// The new file has the permissions of the regular file that had the target's
// name when the Replacement was made, or 0666 less the umask where there was
// none (nothing of that name, a link, anything else): a file someone else
// makes under that name during the write is replaced by one with these
// permissions, not its own. On a file system that keeps no permissions
// (fchmod fails with ENOSYS, EOPNOTSUPP or EPERM) the new file has those the
// file system gives it, and the write goes on. Every failure is kept:
// write() after one does nothing, and commit() returns false with the
// system's reason in errorString(). Dropped without commit(), nothing changes.
// A Replacement works inside the folder it was given as an open descriptor
// (the folder form): every file it makes, links, renames or removes is
// reached from that folder, so a link that takes the place of the folder's
// path meanwhile leads it nowhere else. The path form is the folder form
// from the current folder (AT_FDCWD).
class Replacement
{
public:
    explicit Replacement(const QString &path, WriteOptions options = SyncToDisk);
    // The file `name` (in the file system's encoding) of the open folder
    // `folder`, which stays open until the Replacement is gone. FollowLink
    // has no effect here: a link of that name is replaced, not followed.
    Replacement(int folder, const QByteArray &name, WriteOptions options = SyncToDisk);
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
    QByteArray temporaryName() const;
    void openNamed();
    int linkIn(int fd);

    int m_folder;           // what m_target and m_temporary are reached from
    QByteArray m_target;    // in the file system's encoding
    QByteArray m_temporary; // the new file's name; m_target when written in place; empty while unnamed
    int m_fd = -1;
    int m_error = 0;
    bool m_new = false; // no file had the target's name when the write began
    WriteOptions m_options;
};

// The folders that were read for the leftovers of killed writers (see
// Replacement), each once, by what the folder is on disk (a folder reached
// by another path, or one put in its place, is another), and what each read
// found that is still to be removed. Thread-safe.
class LeftoversByFolder
{
public:
    LeftoversByFolder();
    ~LeftoversByFolder();
    LeftoversByFolder(const LeftoversByFolder &) = delete;
    LeftoversByFolder &operator=(const LeftoversByFolder &) = delete;

    // Removes the leftovers of every target from the open folder `folder`
    // the first time, reading it; later calls for the same folder remove
    // what is left of that read (nothing) without reading it again.
    void removeAllOnce(int folder);
    // Removes the leftovers of the file `target` (a path from the open folder
    // `at`, which may be AT_FDCWD) from the one read of its folder, reading
    // it the first time. A path's folder is looked at once, at its first use.
    void removeFor(int at, const QByteArray &target);
    // Forgets every folder: each is read again at its next use.
    void clear();

private:
    struct Folder;
    std::shared_ptr<Folder> folderFor(const std::optional<FolderKey> &key, const QByteArray &path);
    struct State;
    std::unique_ptr<State> m_state;
};

// Many files written into a few folders (an output run writes thousands of
// pictures into one): while one of these is alive, on any thread, the first
// Replacement into a folder reads it for the leftovers of killed writers of
// every name, and each Replacement into that folder then removes those of its
// own target from what that read found, instead of reading the whole folder
// again (a LeftoversByFolder shared by all of them; a working folder keeps
// one of its own, see WorkFolder::Writer). A leftover made after the read
// (by another process killed meanwhile) waits for a later write. They may
// nest and overlap; what was read is forgotten when the last one ends.
class ScanEachFolderOnce
{
public:
    ScanEachFolderOnce();
    ~ScanEachFolderOnce();
    ScanEachFolderOnce(const ScanEachFolderOnce &) = delete;
    ScanEachFolderOnce &operator=(const ScanEachFolderOnce &) = delete;
};

// Removes every leftover of a killed writer (see Replacement), whatever file
// it was the new file of, from the open folder `folder`, reading the folder
// once. Files of any other name stay, and so does anything of that form that
// is no leftover.
void removeLeftoversIn(int folder);

// Writes a file whole and atomically through a Replacement: true only when
// every byte reached the file (and, with SyncToDisk, the disk); a failure
// leaves the old file as it was and gives the system's reason.
bool writeAtomic(const QString &path, QByteArrayView bytes, QString *error = nullptr,
                 WriteOptions options = SyncToDisk);
// The same for the file `name` of the open folder `folder`.
bool writeAtomic(int folder, const QByteArray &name, QByteArrayView bytes, QString *error = nullptr,
                 WriteOptions options = SyncToDisk);
// Whether a file holds exactly these bytes, given in pieces as if they were
// joined in order (read in large pieces and compared, stopping at the first
// difference). A symbolic link at the path holds nothing: it is not followed.
// A read that fails holds nothing either.
bool holds(const QString &path, const QList<QByteArrayView> &pieces);
inline bool holds(const QString &path, QByteArrayView bytes) { return holds(path, QList<QByteArrayView>{bytes}); }
// The same for the file `name` of the open folder `folder`.
bool holds(int folder, const QByteArray &name, const QList<QByteArrayView> &pieces);
// Gives the entry `from` of the open folder `fromFolder` the name `to` in the
// open folder `toFolder`, in one step that never replaces anything of the
// new name: 0, or the error number (EEXIST when the name is taken, also by a
// file made just before). Where the file system cannot rename that way
// (renameat2 with RENAME_NOREPLACE), the file is linked under the new name
// and the old name removed, and where it makes no links either, the new
// name is taken first by an empty file of its own (O_EXCL) which the rename
// then replaces. A new name that is already the same file (a file system
// that ignores letter case finds "a.html" by "A.html") is given to it.
int renameNoReplace(int fromFolder, const QByteArray &from, int toFolder, const QByteArray &to);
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
// The same for the file `name` of the open folder `folder`.
bool overwrite(int folder, const QByteArray &name, QByteArrayView bytes, QString *error = nullptr);
} // namespace Files
Q_DECLARE_OPERATORS_FOR_FLAGS(Files::WriteOptions)
