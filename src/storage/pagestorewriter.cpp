#include "storage/pagestorewriter.h"

#include "model/files.h"
#include "model/numbers.h"
#include "model/sectionfiles.h"
#include "model/win1252.h"

#include <QDir>

namespace {

// Page store bytes in pieces: short fields are gathered in a buffer, long
// blocks (pictures, long texts) are kept as the arrays that already hold them,
// shared rather than copied. A save that finds the store on disk unchanged
// then compares the pieces and never joins them.
class StorePieces
{
public:
    void append(char c)
    {
        m_tail.append(c);
        ++m_size;
    }
    void append(const QByteArray &bytes)
    {
        m_size += bytes.size();
        if (bytes.size() < LongBlock) {
            m_tail.append(bytes);
            return;
        }
        takeTail();
        m_pieces.append(bytes);
    }

    QList<QByteArrayView> views()
    {
        takeTail();
        QList<QByteArrayView> all;
        all.reserve(m_pieces.size());
        for (const QByteArray &piece : m_pieces)
            all.append(QByteArrayView(piece));
        return all;
    }

    QByteArray joined()
    {
        takeTail();
        QByteArray all;
        all.reserve(m_size);
        for (const QByteArray &piece : m_pieces)
            all.append(piece);
        return all;
    }

private:
    static constexpr qsizetype LongBlock = 4096;

    void takeTail()
    {
        if (m_tail.isEmpty())
            return;
        m_pieces.append(m_tail);
        m_tail = QByteArray();
        m_tail.reserve(TailReserve);
    }
    static constexpr qsizetype TailReserve = 16 * 1024;

    QList<QByteArray> m_pieces;
    QByteArray m_tail = [] {
        QByteArray tail;
        tail.reserve(TailReserve);
        return tail;
    }();
    qsizetype m_size = 0;
};

template <typename Out>
void putField(Out &out, const QByteArray &text)
{
    if (!text.contains(FieldTerminator)) {
        out.append(text);
    } else {
        QByteArray clean = text;
        clean.replace(QByteArray(1, FieldTerminator), QByteArray());
        out.append(clean);
    }
    out.append(FieldTerminator);
}

// A block must not begin with a BEL (a reader would take it as empty).
QByteArray blockBytes(const QByteArray &bytes)
{
    qsizetype skip = 0;
    while (skip < bytes.size() && bytes.at(skip) == FieldTerminator)
        ++skip;
    return skip ? bytes.mid(skip) : bytes;
}

template <typename Out>
void putBlock(Out &out, const QByteArray &block)
{
    out.append(block);
    out.append(FieldTerminator);
}

template <typename Out>
void putSingle(Out &out, float value) { putField(out, Numbers::singleToText(value)); }
template <typename Out>
void putInteger(Out &out, qint64 value) { putField(out, Numbers::integerText(value)); }
template <typename Out>
void putFlag(Out &out, bool value) { putField(out, Numbers::flagText(value)); }

// Where the texts and pictures of a store come from: the working folder,
// read through one reader (its folders opened once for the whole store), or
// the files held in memory; and the first file that is there and could not
// be read, which a save must not store as empty.
struct StoreSources
{
    StoreSources(const WorkFolder &work, const WorkFiles *memory) : files(work), inMemory(memory) {}
    const WorkFolder &files;
    const WorkFiles *inMemory;
    std::optional<WorkFolder::Reader> reader;
    QString failure;
};

std::optional<QByteArray> readWorkFile(StoreSources &from, const QString &name)
{
    if (from.inMemory) {
        const auto found = from.inMemory->files.constFind(name);
        return found == from.inMemory->files.constEnd() ? std::nullopt : std::optional<QByteArray>(*found);
    }
    if (!from.files.isValid())
        return std::nullopt;
    if (!from.reader)
        from.reader.emplace(from.files);
    WorkFileRead read = from.reader->read(name);
    switch (read.status) {
    case WorkFileRead::Status::Read:
        return std::move(read.bytes);
    case WorkFileRead::Status::Missing:
        return std::nullopt;
    case WorkFileRead::Status::LinkInPlace: // nothing is read through it, and it is not taken for no file
    case WorkFileRead::Status::Failed:
        break;
    }
    // There and unreadable, or a link in the place of the file or of its
    // folder: the first such file is what the save tells.
    if (from.failure.isEmpty())
        from.failure = from.files.readFailure(name, read);
    return std::nullopt;
}

// A picture of the images folder; none for an empty or unsafe name.
std::optional<QByteArray> readPicture(StoreSources &from, const QByteArray &name)
{
    if (!FileNames::isSafeName(name))
        return std::nullopt;
    if (from.inMemory) {
        const auto found = from.inMemory->images.constFind(FileNames::fromBytes(name));
        return found == from.inMemory->images.constEnd() ? std::nullopt : std::optional<QByteArray>(*found);
    }
    return readWorkFile(from, WorkFolder::imageInFolder(name));
}

// A length field: the byte count, or for a size that cannot be taken "0" in a
// page store and an empty field in a clipboard record.
template <typename Out>
void putLength(Out &out, std::optional<qint64> length, bool emptyWhenUnknown)
{
    if (length)
        putInteger(out, *length);
    else
        putField(out, emptyWhenUnknown ? QByteArray() : QByteArrayLiteral("0"));
}

// Length field, name field and block field of a picture.
template <typename Out>
void putPicture(Out &out, StoreSources &from, const QByteArray &name, bool emptyWhenUnknown = false)
{
    const std::optional<QByteArray> bytes = name.isEmpty() ? std::nullopt : readPicture(from, name);
    const QByteArray block = bytes ? blockBytes(*bytes) : QByteArray();
    putLength(out, bytes ? std::optional<qint64>(block.size()) : std::nullopt, emptyWhenUnknown);
    putField(out, name);
    putBlock(out, block);
}

// The size of a hidden paragraph's file; -1 when it has none.
qint64 hiddenFileSize(const WorkFolder &files, const QString &file, const WorkFiles *inMemory)
{
    if (inMemory) {
        const auto found = inMemory->files.constFind(file);
        return found == inMemory->files.constEnd() ? -1 : found->size();
    }
    return files.isValid() ? files.fileSize(file) : -1;
}

template <typename Out>
void appendSectionRecord(Out &out, const Page &page, int i, StoreSources &from,
                         const std::optional<QByteArray> &imageField)
{
    const WorkFolder &files = from.files;
    const WorkFiles *inMemory = from.inMemory;
    const SectionSlot &slot = page.slot(i);
    const bool clipboard = imageField.has_value();
    // AltText .. LinkList
    putField(out, readWorkFile(from, SectionFiles::altTextFile(i)).value_or(QByteArray()));
    putField(out, readWorkFile(from, SectionFiles::anchorFile(i)).value_or(QByteArray()));
    putSingle(out, slot.boxTop);
    putSingle(out, slot.boxLeft);
    putSingle(out, slot.boxWidth);
    putSingle(out, slot.boxHeight);
    putInteger(out, slot.boxColor);
    putField(out, readWorkFile(from, SectionFiles::imageLinkFile(i)).value_or(QByteArray()));
    putPicture(out, from, slot.bar.caption, clipboard);
    if (imageField)
        putField(out, *imageField);
    else
        putSingle(out, slot.image.left);
    putField(out, readWorkFile(from, SectionFiles::linkFile(i)).value_or(QByteArray()));
    // The three paragraph groups, ParagraphVisible .. ParagraphText
    for (int n = 1; n <= 3; ++n) {
        const Paragraph &p = slot.paragraph(n);
        const QString file = SectionFiles::paragraphFile(i, n);
        QByteArray block;
        std::optional<qint64> length;
        if (p.visible) {
            if (const auto text = readWorkFile(from, file)) {
                block = blockBytes(*text);
                length = block.size();
            }
        } else if (const qint64 size = hiddenFileSize(files, file, inMemory); size >= 0) {
            length = size;
        }
        putFlag(out, p.visible);
        putSingle(out, p.top);
        putSingle(out, p.left);
        putSingle(out, p.width);
        putLength(out, length, clipboard);
        putInteger(out, p.backColor);
        putInteger(out, p.foreColor);
        putField(out, p.fontName);
        putSingle(out, p.fontSize);
        putFlag(out, p.bold);
        putFlag(out, p.italic);
        putFlag(out, p.underline);
        putInteger(out, p.alignment);
        putBlock(out, block);
    }
    // UnderlineBarTop .. ShopItemFlag
    putSingle(out, slot.bar.top);
    putSingle(out, slot.bar.left);
    putFlag(out, slot.bar.visible);
    putFlag(out, slot.button.caption == Marks::ShopItemCaption);
}

template <typename Out>
void composePageStore(Out &out, const Page &page, const QByteArray &pageName, StoreSources &from)
{
    const PageSettings &s = page.settings;
    putField(out, pageName);
    putField(out, s.pageTitle);
    putField(out, s.pageDescription);
    putField(out, s.metaNames);
    putField(out, s.mailSubject);
    putInteger(out, s.showQtyBox);
    putPicture(out, from, s.backgroundImage);
    putInteger(out, s.backgroundColor);
    putInteger(out, s.linkColor);
    putInteger(out, s.visitedLinkColor);
    putField(out, s.currency);
    putField(out, s.pageWidth);
    putField(out, s.responseEmail);
    putField(out, s.scriptPath);

    const int count = page.storedSectionCount();
    for (int i = 0; i < count; ++i)
        appendSectionRecord(out, page, i, from, std::nullopt);
}

} // namespace

void AppendSectionRecord(QByteArray &out, const Page &page, int i, const WorkFolder &files,
                         const std::optional<QByteArray> &imageField, const WorkFiles *inMemory, QString *unreadable)
{
    StoreSources from(files, inMemory);
    appendSectionRecord(out, page, i, from, imageField);
    if (unreadable)
        *unreadable = from.failure;
}

QByteArray ComposePageStore(const Page &page, const QByteArray &pageName, const WorkFolder &files,
                            const WorkFiles *inMemory)
{
    QByteArray out;
    StoreSources from(files, inMemory);
    composePageStore(out, page, pageName, from);
    return out;
}

bool SavePageStore(const Page &page, const ProgramState &state, QString *error, QByteArray *composed)
{
    const QByteArray &name = state.pageToSave;
    if (name.isEmpty())
        return true;
    auto failed = [&](const QString &why) {
        if (error)
            *error = QStringLiteral("The page %1 could not be saved: %2").arg(Win1252::shownInMessage(name), why);
        return false;
    };
    if (!FileNames::isSafeName(name))
        return failed(QStringLiteral("its name cannot be used as a file name."));
    if (!state.work.isValid())
        return failed(QStringLiteral("there is no working folder."));
    QString why;
    // Nothing is written into a working folder that is not one of its own
    // (a link to a folder elsewhere): the store is written through the
    // working folder opened as one of its own, here.
    WorkFolder::Writer writer(state.work);
    const QString fileName = FileNames::pageStoreFile(name);
    QByteArray inFolder;
    if (writer.folderOf(fileName, &inFolder, &why) < 0)
        return failed(why);
    StorePieces pieces;
    // Texts whose files could not be written come from the working folder,
    // which keeps them for the page shown.
    StoreSources from(state.work, state.filesInMemory);
    composePageStore(pieces, page, state.loadedPageName, from);
    // A file of the page that is there and could not be read is not left
    // out of its store: the store keeps what it holds.
    if (!from.failure.isEmpty())
        return failed(from.failure + QStringLiteral("\r\n\r\nIts page store is kept as it was."));
    // A store that already holds these bytes is left as it is: a page saved
    // right after it was loaded (each page of an output run) changes nothing.
    if (writer.holds(fileName, pieces.views()))
        return true;
    QByteArray bytes = pieces.joined();
    if (!writer.replace(fileName, bytes, &why)) {
        if (composed)
            *composed = std::move(bytes);
        return failed(why);
    }
    return true;
}
