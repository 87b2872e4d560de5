#pragma once

#include "model/page.h"
#include "model/programstate.h"

#include <QFile>
#include <QIODevice>
#include <QMap>
#include <QString>
#include <QStringList>

// The project file (".qmp"): the signature "Ember-Fen Quill Market V1.24" and a
// BEL, then for every page store of the working folder its decimal length, a
// BEL and its bytes. An empty site is the 29 bytes of signature and BEL.

namespace ProjectMessages {
inline const QString NotValid = QStringLiteral("Not A Valid Quill Market File");
} // namespace ProjectMessages

// True when the first 26 bytes are "Ember-Fen Quill Market V1." (letter case counts).
bool IsProjectSignature(const QByteArray &head);

// The page stores of a folder, sorted by name: every file, hidden or not,
// whose name is a page name followed by ".qmt" in any letter case. Folders
// are not page stores, and neither is ".qmt" alone (a store without a page
// name). The page list and the project packer both list pages by this rule, so
// every page the list shows is saved. A folder that cannot be listed (missing,
// a link, unreadable) has none, and `error` (when given) says why.
QStringList PageStoreFiles(const QString &folder, QString *error = nullptr);

// Packs every page store of `folder` into the project file at `path`, written
// atomically: a failure leaves an existing file whole and returns false.
// `storesInMemory` holds page stores by file name ("<name>.qmt") that are
// packed in place of the folder's files of that name (or beside them).
// `storesRequired` names stores the site has whatever the folder listing
// shows (a folder may stand in a store's place): each is packed as the disk
// holds it, or the project is not written. Only pages are packed: a store
// that does not begin with a page name fit to name a file, followed by the
// terminator (an empty store, one cut short), is refused as one that cannot
// be read is, naming it, and the project is not written.
bool WriteProjectFile(const QString &folder, const QString &path, QString *error = nullptr,
                      const QMap<QString, QByteArray> &storesInMemory = {}, const QStringList &storesRequired = {});
inline bool WriteProjectFile(const WorkFolder &work, const QString &path, QString *error = nullptr)
{
    return WriteProjectFile(work.path(), path, error);
}

// Where a project file that is cut short ends: inside a page's record
// (its length, its name or its bytes), or with a stray byte after the last
// whole page. The pages before the cut are read as they are either way.
struct ProjectCut
{
    // What a warning says of the cut; empty when the file is whole.
    QString message;
    // The page the data ends inside, when its name is whole there.
    QByteArray pageName;

    bool isCut() const { return !message.isEmpty(); }
};

// How UnpackProject writes the pages into its folder.
enum class UnpackFolder {
    // A fresh folder that the caller throws away when the unpacking fails or
    // the program ends (a scratch working folder): new pages are written in
    // place, under their own names.
    ThrownAway,
    // A folder that is kept whatever becomes of the run (one named on qmtool's
    // command line): each page takes its name only once every byte of it is
    // written, so a process killed meanwhile leaves no page store cut short
    // under its name, at most a new file of the writer's own temporary form
    // (see Files::Replacement), which the next unpacking of that page there
    // removes.
    Kept,
};

// Unpacks a project from `in` (read from its start) into the existing folder
// `folder` (written as `kind` says; nothing is synced to disk; one already
// there is replaced whole or not at all; a page counts as
// written only when every byte of it was): each page store becomes "<name>.qmt", the name taken from the
// store's first field. Refuses a wrong signature with ProjectMessages::NotValid
// and a damaged entry (a length that is not a number, a page that cannot be
// written) with a message; the pages unpacked before it stay, each whole, and
// a folder to be thrown away is the caller's to throw away. Reads in
// part, with a warning, a file that is cut short wherever the cut: inside a
// page's length (one digit of it left included), its name or its bytes (that
// page is unpacked with the bytes there are). With `cut`, the cut is told
// there in place of the warning. A page whose name
// cannot be a file name, or whose record is too short to hold its name and
// the terminator (the name is never read past its record), is skipped with
// a warning, and the pages after it are read whole; of two pages of one name
// (letter case ignored) the later replaces the earlier, with a warning. A stated
// length is never trusted: copying stops at the end of the data.
bool UnpackProject(QIODevice &in, const QString &folder, QStringList *warnings, QString *error,
                   UnpackFolder kind = UnpackFolder::ThrownAway, ProjectCut *cut = nullptr);
bool UnpackProjectFile(const QString &projectPath, const QString &folder, QStringList *warnings, QString *error,
                       UnpackFolder kind = UnpackFolder::ThrownAway, ProjectCut *cut = nullptr);
// Opens the project file at `path` for reading into `file`: only a regular
// file, at once; a pipe, a device or a folder is refused without waiting on
// it, with "<path> could not be opened: <reason>".
bool OpenProjectFile(QFile &file, const QString &path, QString *error);
// The same with the page stores kept in memory: the bytes each file would
// hold, by file name ("<name>.qmt"). Read from a QBuffer over raw bytes
// (QByteArray::fromRawData, a mapped file), the pages point into those bytes,
// which must then outlive them. With `cut`, the cut is told there in place
// of the warning, and a page the data ends inside is not kept.
bool UnpackProjectPages(QIODevice &in, QMap<QString, QByteArray> *pages, QStringList *warnings, QString *error,
                        ProjectCut *cut = nullptr);

// The working-folder base name of a project file: its file name less its
// last four characters ("shop.qmp" and "shop.bak" both give "shop"), never
// hidden (leading dots dropped) or empty ("untitled" then).
QString ProjectBaseName(const QString &projectPath);

// The Save command's work once the caller has chosen state.savePath: saves the
// page shown (`pageShown`, the page list's text; empty when no page is shown)
// to its page store as the screen shows it (the texts the working folder
// keeps for files that could not take them written again first, or taken
// from there), packs
// the site into state.savePath, and then renames the working folder to the
// project's base name and a fresh number 1000..9999. A store the working
// folder cannot take is packed from memory, and a folder that cannot be
// renamed keeps its name: the project is still written. A file of the page
// shown that is there and cannot be read, or a working folder that does not
// open as a folder of its own (a link), fails the save with nothing written
// or renamed. On success
// state.modified becomes NotModified. On failure returns false with a message
// naming the files where they are, and leaves state.modified and the working
// folder's name as they were (state.work names the folder on disk in every
// case). state.saveAsFlag is 0 afterwards either way.
// `storesRequired` are stores ("<name>.qmt") that a page switch found and
// could not read: they are packed as the disk holds them, and when one still
// cannot be read the save fails and names it (see WriteProjectFile).
// `warning` receives, when the project was written but the page shown's
// store in the working folder could not be, the message that says so.
bool SaveSite(const Page &page, ProgramState &state, const QByteArray &pageShown, QString *error = nullptr,
              const QStringList &storesRequired = {}, QString *warning = nullptr);

// Opens a project file: checks the signature, unpacks into a fresh working
// folder named after the project, and only when all of it worked throws the old
// working folder away and points state.work to the new one; state.savePath
// becomes `path`, state.modified JustOpened, and no page is shown
// (state.loadedPageName and state.pageToSave empty). On failure (the message is
// ProjectMessages::NotValid for a wrong signature) the open site, its folder and
// state stay exactly as they were. Warnings of a successful open are appended.
bool OpenSite(ProgramState &state, const QString &path, QStringList *warnings, QString *error = nullptr);
