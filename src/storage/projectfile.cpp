#include "storage/projectfile.h"

#include "model/constants.h"
#include "model/files.h"
#include "model/numbers.h"
#include "model/sectionfiles.h"
#include "model/win1252.h"
#include "model/workfolder.h"
#include "storage/pagestorewriter.h"
#include "storage/workfolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QBuffer>
#include <QHash>
#include <QMap>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr qint64 CopyChunk = 1 << 20;
// The rest of an unpacked page up to which it is written with its name.
constexpr qint64 OneWritePage = 64 << 10;
constexpr int MaxLengthDigits = 20;
constexpr int MaxNameBytes = 4096;
constexpr int MaxFileNameBytes = 255;

// A page name as the user reads it (control bytes as "\x0d").
QString displayName(const QByteArray &name)
{
    return Win1252::shownInMessage(name, 200);
}

// Whether a page store's first field can name the file its page is
// unpacked into: the packer packs no store whose name the unpacker skips.
bool isUsablePageName(const QByteArray &name)
{
    return name.size() <= MaxNameBytes && FileNames::isSafeName(name)
        && FileNames::pageStoreFile(name).toUtf8().size() <= MaxFileNameBytes;
}

enum class ReadEnd { Terminator, EndOfData, TooLong };

ReadEnd readUpToTerminator(QIODevice &in, QByteArray &out, int limit)
{
    char c;
    while (in.getChar(&c)) {
        if (c == FieldTerminator)
            return ReadEnd::Terminator;
        if (out.size() >= limit)
            return ReadEnd::TooLong;
        out.append(c);
    }
    return ReadEnd::EndOfData;
}

} // namespace

bool IsProjectSignature(const QByteArray &head)
{
    return head.startsWith(Signatures::ProjectPrefix);
}

namespace {

// The page stores among the entries of a working folder (WorkFolder::Reader::list), sorted by name.
QStringList pageStoresAmong(QStringList names)
{
    names.removeIf([](const QString &name) {
        return name.size() <= 4 || name.right(4).compare(QLatin1String(".qmt"), Qt::CaseInsensitive) != 0;
    });
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

QStringList PageStoreFiles(const QString &folder, QString *error)
{
    // Listed through the folder opened as one of its own, as the packer
    // lists it: a page named ".x.html" lives in a hidden file, so hidden
    // files are listed too, and an entry that is no file of the folder's own
    // (a link, a pipe) stands in a store's place all the same.
    WorkFolder::Reader reader(WorkFolder::atPath(folder));
    QStringList names;
    if (!reader.list(&names, error))
        return {};
    return pageStoresAmong(names);
}

bool WriteProjectFile(const QString &folder, const QString &path, QString *error,
                      const QMap<QString, QByteArray> &storesInMemory, const QStringList &storesRequired)
{
    auto failed = [&](const QString &why) {
        if (error)
            *error = QStringLiteral("The site could not be saved to %1: %2")
                .arg(Win1252::shownInMessage(QDir::toNativeSeparators(path)), why);
        return false;
    };
    // The folder is listed and its stores read through the one descriptor
    // it was opened by, as a folder of its own: nothing is read through a
    // link, in a store's place or in the folder's, and a pipe is not waited on.
    const WorkFolder work = WorkFolder::atPath(folder);
    WorkFolder::Reader reader(work);
    QStringList names;
    QString unlisted;
    bool missing = false;
    if (!reader.list(&names, &unlisted, &missing))
        return failed(missing ? QStringLiteral("the working folder is missing.") : unlisted);
    QStringList stores = pageStoresAmong(names);
    for (auto it = storesInMemory.constBegin(); it != storesInMemory.constEnd(); ++it)
        if (!stores.contains(it.key()))
            stores << it.key(); // no file of its own on disk
    for (const QString &name : storesRequired)
        if (!stores.contains(name))
            stores << name; // not listed as a file: reading it says why
    Files::Replacement out(path, Files::KeptFile);
    QByteArray head = Signatures::Project;
    head.append(FieldTerminator);
    out.write(head);
    for (const QString &name : stores) {
        QByteArray bytes;
        QString why;
        if (const auto kept = storesInMemory.constFind(name); kept != storesInMemory.constEnd())
            bytes = *kept;
        else if (WorkFileRead read = reader.read(name); read.status == WorkFileRead::Status::Read)
            bytes = std::move(read.bytes);
        else {
            // A link in its place, a store that cannot be read, one listed
            // and gone since, or the working folder gone since it was listed.
            if (read.status == WorkFileRead::Status::Missing)
                read.error = qt_error_string(ENOENT);
            return failed(work.readFailure(name, read));
        }
        // Only a page is packed: it begins with its name and the terminator.
        // Anything else (an empty store, one cut short) would be unpacked
        // under a name read from the pages after it.
        const qsizetype nameEnd = QByteArrayView(bytes).first(std::min<qsizetype>(bytes.size(), MaxNameBytes + 1))
                                      .indexOf(FieldTerminator);
        if (nameEnd < 0 || !isUsablePageName(bytes.left(nameEnd)))
            return failed(QStringLiteral("%1 is not a page store: it does not begin with a page name.")
                              .arg(Win1252::shownInMessage(QDir::toNativeSeparators(work.filePath(name)))));
        QByteArray length = Numbers::integerText(bytes.size());
        length.append(FieldTerminator);
        if (!out.write(length) || !out.write(bytes))
            break;
    }
    if (!out.commit())
        return failed(out.errorString());
    return true;
}

namespace {

// Where unpacked page stores go: files of a folder, or memory.
class PageSink
{
public:
    virtual ~PageSink() = default;
    virtual void remove(const QString &fileName) = 0;
    // Stores the page `name`: its name and BEL, then `remainder` bytes of
    // `in` (fewer when the data ends first: *cutShort). False with the
    // system's reason when it cannot be stored.
    virtual bool store(const QString &fileName, const QByteArray &name, QIODevice &in, qint64 remainder, bool *cutShort,
                       QString *why) = 0;
};

// The pages go into the open folder `folder` (a descriptor the caller holds
// open): every page is reached from it, never by a path. Each is written as
// `kind` says (see UnpackFolder).
class FolderSink : public PageSink
{
public:
    FolderSink(int folder, UnpackFolder kind)
        : m_folder(folder), m_options(kind == UnpackFolder::Kept ? Files::WriteOptions() : Files::NewFileInPlace)
    {
    }
    void remove(const QString &fileName) override { ::unlinkat(m_folder, QFile::encodeName(fileName).constData(), 0); }
    bool store(const QString &fileName, const QByteArray &name, QIODevice &in, qint64 remainder, bool *cutShort,
               QString *why) override
    {
        // A folder that is thrown away takes its new pages in place; in one
        // that is kept, a page gets its name only whole. No sync to disk per
        // page either way; a file of that name already there is replaced
        // whole or not at all.
        Files::Replacement out(m_folder, QFile::encodeName(fileName), m_options);
        // A small page is one write, its name and the rest together; a
        // larger one's rest is not copied behind its name.
        QByteArray piece = name;
        piece.append(FieldTerminator);
        bool ok = true;
        if (remainder > OneWritePage) {
            ok = out.write(piece);
            piece.clear();
        }
        while (ok && remainder > 0) {
            const QByteArray chunk = in.read(std::min(remainder, CopyChunk));
            if (chunk.isEmpty()) {
                *cutShort = true;
                break;
            }
            piece += chunk; // the chunk itself when nothing is before it
            remainder -= chunk.size();
            ok = out.write(piece);
            piece.clear();
        }
        if (ok && !piece.isEmpty())
            out.write(piece); // the name alone: no rest, or the data ended first
        if (!out.commit()) {
            *why = out.errorString();
            return false;
        }
        return true;
    }

private:
    int m_folder;
    Files::WriteOptions m_options;
};

class MemorySink : public PageSink
{
public:
    explicit MemorySink(QMap<QString, QByteArray> *pages) : m_pages(pages) {}
    void remove(const QString &fileName) override { m_pages->remove(fileName); }
    bool store(const QString &fileName, const QByteArray &name, QIODevice &in, qint64 remainder, bool *cutShort,
               QString *) override
    {
        // Read from raw bytes in memory (a mapped file), the page is the run of
        // those bytes from its name on.
        if (auto *buffer = qobject_cast<QBuffer *>(&in); buffer && !buffer->buffer().data_ptr().isMutable()) {
            const qint64 there = std::min(remainder, std::max<qint64>(0, in.size() - in.pos()));
            const qint64 from = in.pos() - name.size() - 1;
            m_pages->insert(fileName, QByteArray::fromRawData(buffer->buffer().constData() + from,
                                                              qsizetype(in.pos() - from + there)));
            in.seek(in.pos() + there);
            *cutShort = there < remainder;
            return true;
        }
        QByteArray bytes = name;
        bytes.append(FieldTerminator);
        if (!in.isSequential()) { // one read into room for what is there at most
            const qint64 there = std::min(remainder, std::max<qint64>(0, in.size() - in.pos()));
            const qsizetype start = bytes.size();
            bytes.resize(start + qsizetype(there));
            const qint64 got = std::max<qint64>(0, in.read(bytes.data() + start, there));
            bytes.truncate(start + qsizetype(got));
            remainder -= got;
            *cutShort = remainder > 0;
            m_pages->insert(fileName, bytes);
            return true;
        }
        while (remainder > 0) {
            const QByteArray chunk = in.read(std::min(remainder, CopyChunk));
            if (chunk.isEmpty()) {
                *cutShort = true;
                break;
            }
            bytes += chunk;
            remainder -= chunk.size();
        }
        m_pages->insert(fileName, bytes);
        return true;
    }

private:
    QMap<QString, QByteArray> *m_pages;
};

// Unpacks into `sink`. With `cut`, a cut is told there in place of the
// warning, and with `dropCutPage` the page the data ends inside is not kept.
bool unpackInto(QIODevice &in, PageSink &sink, QStringList *warnings, QString *error, ProjectCut *cut = nullptr,
                bool dropCutPage = false)
{
    auto fail = [&](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    auto warn = [&](const QString &text) {
        if (warnings)
            *warnings << text;
    };
    const QString damaged = QStringLiteral("The project file is damaged: %1");
    // The file ends inside a page's record: inside its page when the page's
    // name is whole (`page`), else before it could be read.
    auto cutShort = [&](const QByteArray *page) {
        const QString text = page
            ? QStringLiteral("The project file ends early: the page \"%1\" is incomplete.").arg(displayName(*page))
            : QStringLiteral("The project file ends early: its last page could not be read.");
        if (!cut) {
            warn(text);
            return;
        }
        cut->message = text;
        cut->pageName = page ? *page : QByteArray();
    };

    const QByteArray head = in.read(29);
    if (head.size() < Signatures::ProjectPrefix.size() || !IsProjectSignature(head))
        return fail(ProjectMessages::NotValid);

    QHash<QString, QString> unpacked; // lower-case file name -> file name written
    while (!in.atEnd()) {
        // Pages are read while two bytes are left at least: one byte alone
        // is all a cut left of a page's length (a file cut one digit into
        // the next record).
        if (in.size() - in.pos() < 2) {
            cutShort(nullptr);
            break;
        }
        QByteArray digits;
        const ReadEnd lengthEnd = readUpToTerminator(in, digits, MaxLengthDigits);
        if (lengthEnd == ReadEnd::EndOfData) {
            cutShort(nullptr);
            break;
        }
        const std::optional<qint64> length = lengthEnd == ReadEnd::Terminator ? Numbers::textToLength(digits) : std::nullopt;
        if (!length)
            return fail(damaged.arg(QStringLiteral("a page length is not a number.")));

        // The page's name is the first field of its store, read inside the
        // page's record only: a record too short to hold its name and the
        // terminator is skipped whole, and the pages after it are read as
        // they are.
        QByteArray name;
        const bool shortRecord = *length <= MaxNameBytes + 1;
        const ReadEnd nameEnd = *length == 0 ? ReadEnd::TooLong
                                             : readUpToTerminator(in, name, int(std::min<qint64>(*length - 1, MaxNameBytes)));
        if (nameEnd == ReadEnd::EndOfData) {
            cutShort(nullptr);
            break;
        }
        // Read so far: the name and the byte after it (its terminator, or
        // the one that did not fit).
        const qint64 remainder = std::max<qint64>(0, *length - (*length == 0 ? 0 : name.size() + 1));

        const QString fileName = FileNames::pageStoreFile(name);
        if (nameEnd == ReadEnd::TooLong || !isUsablePageName(name)) {
            if (nameEnd == ReadEnd::TooLong && shortRecord)
                warn(QStringLiteral("A page was not opened: its record in the project file is too short to hold its name."));
            else
                warn(QStringLiteral("The page \"%1\" was not opened: its name cannot be used as a file name.").arg(displayName(name)));
            if (in.skip(remainder) < remainder) {
                cutShort(nullptr);
                break;
            }
            continue;
        }

        const QString key = fileName.toLower();
        const auto earlier = unpacked.constFind(key);
        if (earlier != unpacked.constEnd()) {
            warn(QStringLiteral("The project holds two pages called \"%1\": the later one replaced the earlier.").arg(displayName(name)));
            if (*earlier != fileName)
                sink.remove(*earlier);
        }

        const QString cannotWrite = QStringLiteral("The page \"%1\" could not be unpacked: %2");
        bool pageCut = false;
        QString why;
        if (!sink.store(fileName, name, in, remainder, &pageCut, &why))
            return fail(cannotWrite.arg(displayName(name), why));
        unpacked.insert(key, fileName);
        if (pageCut) {
            if (dropCutPage)
                sink.remove(fileName);
            cutShort(&name);
            break;
        }
    }
    return true;
}

} // namespace

bool UnpackProject(QIODevice &in, const QString &folder, QStringList *warnings, QString *error, UnpackFolder kind,
                   ProjectCut *cut)
{
    // Unpacked through the folder opened as one of its own (never through a
    // link in its place), as Open unpacks into its working folder.
    WorkFolder::Writer writer(WorkFolder::atPath(folder));
    QByteArray none;
    QString why;
    const int open = writer.folderOf(QString(), &none, &why);
    if (open < 0) {
        if (error)
            *error = why;
        return false;
    }
    FolderSink sink(open, kind);
    // In a kept folder the leftovers of writers killed there (an unpacking
    // killed before) are looked for in one read of it, not one per page.
    std::optional<Files::ScanEachFolderOnce> scan;
    if (kind == UnpackFolder::Kept)
        scan.emplace();
    return unpackInto(in, sink, warnings, error, cut);
}

bool OpenProjectFile(QFile &file, const QString &path, QString *error)
{
    // A pipe, a device or a folder is refused at once, as by every read of
    // a file named by a path.
    QString why;
    if (Files::openRegular(file, path, &why))
        return true;
    if (error)
        *error = QStringLiteral("%1 could not be opened: %2")
                     .arg(Win1252::shownInMessage(QDir::toNativeSeparators(path)), why);
    return false;
}

bool UnpackProjectPages(QIODevice &in, QMap<QString, QByteArray> *pages, QStringList *warnings, QString *error,
                        ProjectCut *cut)
{
    pages->clear();
    MemorySink sink(pages);
    return unpackInto(in, sink, warnings, error, cut, cut != nullptr);
}

bool UnpackProjectFile(const QString &projectPath, const QString &folder, QStringList *warnings, QString *error,
                       UnpackFolder kind, ProjectCut *cut)
{
    QFile in;
    if (!OpenProjectFile(in, projectPath, error))
        return false;
    return UnpackProject(in, folder, warnings, error, kind, cut);
}

QString ProjectBaseName(const QString &projectPath)
{
    // The file name less its last four characters, whatever they are (the
    // extension of "shop.qmp", "shop.bak" or "shop.txt"); a name of four
    // characters or fewer leaves nothing.
    QString name = QFileInfo(projectPath).fileName();
    const QList<uint> characters = name.toUcs4();
    name = characters.size() > 4 ? QString::fromUcs4(reinterpret_cast<const char32_t *>(characters.constData()),
                                                     characters.size() - 4)
                                 : QString();
    while (name.startsWith(QLatin1Char('.')))
        name.remove(0, 1);
    while (name.toUtf8().size() > 200)
        name.chop(1);
    if (name.isEmpty())
        name = QStringLiteral("untitled");
    return name;
}

bool SaveSite(const Page &page, ProgramState &state, const QByteArray &pageShown, QString *error,
              const QStringList &storesRequired, QString *warning)
{
    struct ClearSaveAs
    {
        ProgramState &s;
        ~ClearSaveAs() { s.saveAsFlag = 0; }
    } clearSaveAs{state};
    auto failed = [&](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    if (state.savePath.isEmpty())
        return failed(QStringLiteral("No file name was chosen for the site."));
    if (!state.work.isValid())
        return failed(QStringLiteral("The site has no working folder."));
    // Its page stores are packed from the working folder: one that is not a
    // folder of its own (a link to a folder elsewhere) is neither read nor
    // renamed.
    QString unusable;
    if (!state.work.isOwnFolder(&unusable))
        return failed(QStringLiteral("The site could not be saved: %1").arg(unusable));

    // The page shown goes into its store as the screen shows it: section
    // files whose writes failed are written again first, and the store is
    // composed from what the working folder keeps where they still lag behind. When the
    // working folder cannot take the store, the project is packed with the
    // store composed in memory: the file chosen may lie on a disk with room.
    QMap<QString, QByteArray> storesInMemory;
    QString storeNotWritten;
    if (!pageShown.isEmpty()) {
        state.work.catchUp();
        state.pageToSave = pageShown;
        QString why;
        QByteArray composed;
        const bool saved = SavePageStore(page, state, &why, &composed);
        state.pageToSave.clear();
        if (!saved) {
            // Nothing composed: a file of the page could not be read, and
            // the project is not written without it.
            if (composed.isEmpty())
                return failed(why + QStringLiteral("\r\n\r\nThe site was not saved."));
            storesInMemory.insert(QFileInfo(state.work.pageStorePath(pageShown)).fileName(), composed);
            storeNotWritten = why;
        }
    }

    // The site is packed from the working folder under the name it has, so
    // that a failure names the files where they are; nothing saved, the
    // folder keeps that name (it goes with the captions and the project kept).
    QString why;
    if (!WriteProjectFile(state.work.path(), state.savePath, &why, storesInMemory, storesRequired))
        return failed(why);
    // Saved, the working folder is named after the project; one that cannot
    // be renamed keeps its name (the captions follow the folder).
    const QString root = state.work.workRoot();
    const QString newName = FreeWorkName(root, ProjectBaseName(state.savePath));
    if (!newName.isEmpty() && QDir(root).rename(state.work.workName(), newName))
        state.work.setWorkName(newName);
    state.modified = NotModified;
    if (warning && !storeNotWritten.isEmpty())
        *warning = storeNotWritten + QStringLiteral("\r\n\r\nThe site was saved with the page as the screen shows it.");
    return true;
}

bool OpenSite(ProgramState &state, const QString &path, QStringList *warnings, QString *error)
{
    auto failed = [&](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    QFile in;
    QString unopened;
    if (!OpenProjectFile(in, path, &unopened))
        return failed(unopened);
    if (!IsProjectSignature(in.peek(29)))
        return failed(ProjectMessages::NotValid);

    const QString root = state.work.workRoot();
    if (root.isEmpty())
        return failed(QStringLiteral("There is no folder for the working files."));
    const QString name = FreeWorkName(root, ProjectBaseName(path));
    const WorkFolder fresh(root, name);
    QString why;
    if (name.isEmpty() || !fresh.create(&why))
        return failed(why.isEmpty() ? QStringLiteral("No working folder could be created.") : why);

    // Unpacked through the working folder opened as one of its own.
    QStringList found;
    WorkFolder::Writer writer(fresh);
    QByteArray none;
    const int folder = writer.folderOf(QString(), &none, &why);
    FolderSink sink(folder, UnpackFolder::ThrownAway);
    if (folder < 0 || !unpackInto(in, sink, &found, &why)) {
        fresh.removeAll();
        return failed(why);
    }

    if (state.work.isValid())
        state.work.removeAll();
    state.work.setWorkName(name);
    state.savePath = path;
    state.modified = JustOpened;
    state.loadedPageName.clear();
    state.pageToSave.clear();
    if (warnings)
        *warnings += found;
    return true;
}
