#include "arrangement/sectionclipboard.h"

#include "arrangement/errortext.h"
#include "arrangement/sectionfilemoves.h"
#include "design/layoutengine.h"
#include "model/files.h"
#include "model/numbers.h"
#include "model/page.h"
#include "model/programstate.h"
#include "model/sectionfiles.h"
#include "model/win1252.h"
#include "storage/pagestorefields.h"
#include "storage/pagestorereader.h"
#include "storage/pagestorewriter.h"
#include "storage/shopitempreset.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <limits>
#include <optional>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace SectionClipboard {

namespace {

using ArrangementErrors::addError;
using namespace PageStoreFields;

// Applies the fields of one clipboard record to a section.
struct Paster
{
    Page &page;
    ProgramState &state;
    const TextMeasurer &measurer;
    const ArrangementHooks &hooks;
    const int slotIndex;

    SectionSlot &slot() { return page.slot(slotIndex); }

    // The first file that could not take its part: the user hears of it once.
    QString firstFailure;

    void fail(const QString &text)
    {
        if (firstFailure.isEmpty())
            firstFailure = text;
    }

    // Replaces a section file (the files the paste deletes are gone already).
    void writeSectionFile(const QString &name, QByteArrayView text)
    {
        const WorkFolder &work = state.work;
        if (!work.isValid())
            return;
        // The section shows what was pasted: the working folder keeps what
        // its file cannot take.
        QString why;
        if (!work.writeFile(name, text.toByteArray(), WorkFolder::OnFailure::Keep, &why))
            fail(QStringLiteral("%1 could not be written: %2").arg(name, why));
    }

    void image(QByteArrayView bytes)
    {
        const QByteArray &name = slot().bar.caption;
        if (name.isEmpty() || !state.work.isValid())
            return;
        if (bytes.isEmpty()) {
            // The copy carried no picture (it was missing then): a picture of
            // that name here stays as it is, and is the one shown. It is
            // looked at through the working folder: a link in its place or in
            // the images folder's is no picture of its own.
            if (state.work.fileSize(WorkFolder::imageInFolder(name)) >= 0)
                slot().image.loadPicture(state.work, name);
            return;
        }
        state.work.createImagesFolder();
        QString why;
        if (!state.work.writeFile(WorkFolder::imageInFolder(name), bytes.toByteArray(), WorkFolder::OnFailure::Refuse,
                                  &why)) {
            fail(QStringLiteral("%1 could not be written: %2")
                .arg(Win1252::shownInMessage(WorkFolder::imageInFolder(name)), why));
            return;
        }
        slot().image.loadPicture(state.work, name, bytes); // an unreadable picture keeps the one shown
    }

    void alignment(QByteArrayView letter)
    {
        SectionSlot &s = slot();
        ImageAlignment a = SectionArrangement::readImageAlignment(s);
        if (letter == "l")
            a = ImageAlignment::Left;
        else if (letter == "c")
            a = ImageAlignment::Center;
        else if (letter == "r")
            a = ImageAlignment::Right;
        SectionArrangement::placeSection(page, state, hooks, slotIndex, a);
        state.activeControlHeight = ForceReflow;
        state.currentSection = qint16(slotIndex);
        LayoutSections(page, state, measurer, hooks.layout);
        state.currentSection = qint16(slotIndex);
    }

    void paragraphText(int n, QByteArrayView text)
    {
        writeSectionFile(SectionFiles::paragraphFile(slotIndex, n), text);
        page.setCaption(slotIndex, n, text.toByteArray());
        // The change handling runs also when the caption did not change.
        ParagraphCaptionChanged(page, state, measurer, slotIndex, n, hooks.layout);
        state.currentSection = qint16(slotIndex);
        if (hooks.hideEditor)
            hooks.hideEditor();
    }

    void paragraphGroupField(int n, ParagraphField offset, QByteArrayView text)
    {
        Paragraph &p = slot().paragraph(n);
        const QByteArray t = text.toByteArray();
        switch (offset) {
        case ParagraphVisible:
            if (const auto v = Numbers::textToFlag(t))
                p.visible = *v;
            break;
        case ParagraphBackColor:
            if (const auto v = Numbers::textToColor(t))
                p.backColor = *v;
            break;
        case ParagraphForeColor:
            if (const auto v = Numbers::textToColor(t))
                p.foreColor = *v;
            break;
        case ParagraphFontName:
            if (!t.isEmpty())
                p.fontName = t;
            break;
        case ParagraphFontSize:
            if (const auto v = Numbers::textToSingle(t); v && *v > 0 && *v <= 2160)
                p.fontSize = *v;
            break;
        case ParagraphBold:
            if (const auto v = Numbers::textToFlag(t))
                p.bold = *v;
            break;
        case ParagraphItalic:
            if (const auto v = Numbers::textToFlag(t))
                p.italic = *v;
            break;
        case ParagraphUnderline:
            if (const auto v = Numbers::textToFlag(t))
                p.underline = *v;
            break;
        case ParagraphAlignment:
            if (const auto v = Numbers::textToInteger(t); v && *v >= 0 && *v <= 2)
                p.alignment = *v;
            break;
        case ParagraphText: paragraphText(n, text); break;
        case ParagraphTop:
        case ParagraphLeft:
        case ParagraphWidth: break; // the target keeps its own place and width
        case ParagraphTextLength: break; // the reader takes the block length from it
        }
    }

    void shopItem()
    {
        SectionSlot &s = slot();
        const QString stock = ApplyShopItemPreset(s);
        const QString folder = hooks.stockPictureFolder.isEmpty() ? state.work.workRoot() : hooks.stockPictureFolder;
        s.image.loadPicture(QDir(folder).filePath(stock));
        state.currentSection = qint16(slotIndex);
        LayoutSections(page, state, measurer, hooks.layout);
        state.currentSection = qint16(slotIndex);
    }

    void apply(int field, QByteArrayView text)
    {
        SectionSlot &s = slot();
        s.boxVisible = true;
        if (const auto at = paragraphFieldAt(field)) {
            paragraphGroupField(at->paragraph, at->field, text);
            return;
        }
        switch (RecordField(field)) {
        case AltText:
            s.paragraph(1).left = 75;
            if (!text.isEmpty())
                writeSectionFile(SectionFiles::altTextFile(slotIndex), text);
            break;
        case ImageLink: // an empty one was deleted before the paste began
            if (!text.isEmpty())
                writeSectionFile(SectionFiles::imageLinkFile(slotIndex), text);
            break;
        case ImageFile:
            if (!text.isEmpty() && !FileNames::isSafeName(text.toByteArray())) {
                s.bar.caption.clear();
                fail(QStringLiteral("The image name on the clipboard cannot be used as a file name."));
            } else {
                s.bar.caption = text.toByteArray();
            }
            break;
        case ImageBytes: image(text); break;
        case ImageLeft: alignment(text); break; // the alignment letter
        case LinkList:
            if (!text.isEmpty())
                writeSectionFile(SectionFiles::linkFile(slotIndex), text);
            break;
        case UnderlineBarTop:
            if (const auto v = Numbers::textToSingle(text.toByteArray()))
                s.bar.top = *v;
            break;
        case UnderlineBarLeft:
            if (const auto v = Numbers::textToSingle(text.toByteArray()))
                s.bar.left = *v;
            break;
        case SectionUnderlined:
            if (const auto v = Numbers::textToFlag(text.toByteArray()))
                s.bar.visible = *v;
            break;
        case ShopItemFlag:
            if (text == "True")
                shopItem();
            else
                s.button.caption = Marks::NormalCaption;
            break;
        case AnchorName:
        case BoxTop:
        case BoxLeft:
        case BoxWidth:
        case BoxHeight:
        case BoxColor: break; // the target keeps its own anchor name, place, size and colour
        case ImageLength: break; // the reader takes the block length from it
        }
    }
};

} // namespace

QString folderPath(const WorkFolder &work) { return QDir(work.workRoot()).filePath(QStringLiteral("clip")); }

QString filePath(const WorkFolder &work) { return QDir(folderPath(work)).filePath(QStringLiteral("clip.qmc")); }

QByteArray compose(const Page &page, int slot, const WorkFolder &files, QString *unreadable)
{
    QByteArray out;
    if (!Page::isSlot(slot))
        return out;
    const char letter = SectionArrangement::alignmentLetter(SectionArrangement::readImageAlignment(page.slot(slot)));
    AppendSectionRecord(out, page, slot, files, QByteArray(1, letter), nullptr, unreadable);
    return out;
}

bool readRecord(const WorkFolder &work, QByteArray *record, QString *error)
{
    record->clear();
    if (work.workRoot().isEmpty())
        return true;
    const QString path = filePath(work);
    const QString shown = Win1252::shownInMessage(QDir::toNativeSeparators(path));
    auto notAFile = [&] {
        addError(error, QStringLiteral("The section clipboard %1 is not a regular file.").arg(shown));
        return false;
    };
    auto unreadable = [&](const QString &why) {
        record->clear();
        addError(error, QStringLiteral("The section clipboard %1 could not be read: %2").arg(shown, why));
        return false;
    };
    const QFileInfo seen(path);
    if (!seen.exists() && !seen.isSymLink())
        return true; // nothing copied yet
    if (!seen.isFile())
        return notAFile();
    // Opened without waiting (a FIFO would wait for a writer) and checked once
    // more on the open file itself, in case it was swapped in the meantime.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT ? true : unreadable(qt_error_string(errno));
    struct stat info;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return notAFile();
    }
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return unreadable(file.errorString());
    }
    *record = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return unreadable(file.errorString());
    return true;
}

namespace {

// What a record field holds, for the check before a paste.
enum class FieldType { Text, Flag, Single, Color, Integer, Length, Block };

FieldType fieldType(int index)
{
    if (const auto at = paragraphFieldAt(index)) {
        switch (at->field) {
        case ParagraphVisible:
        case ParagraphBold:
        case ParagraphItalic:
        case ParagraphUnderline: return FieldType::Flag;
        case ParagraphTop:
        case ParagraphLeft:
        case ParagraphWidth:
        case ParagraphFontSize: return FieldType::Single;
        case ParagraphBackColor:
        case ParagraphForeColor: return FieldType::Color;
        case ParagraphAlignment: return FieldType::Integer;
        case ParagraphTextLength: return FieldType::Length;
        case ParagraphText: return FieldType::Block;
        case ParagraphFontName: return FieldType::Text;
        }
        return FieldType::Text;
    }
    switch (RecordField(index)) {
    case BoxTop:
    case BoxLeft:
    case BoxWidth:
    case BoxHeight:
    case UnderlineBarTop:
    case UnderlineBarLeft: return FieldType::Single;
    case BoxColor: return FieldType::Color;
    case ImageLength: return FieldType::Length;
    case ImageBytes: return FieldType::Block;
    case SectionUnderlined:
    case ShopItemFlag: return FieldType::Flag;
    case AltText:
    case AnchorName:
    case ImageLink:
    case ImageFile:
    case ImageLeft: // the alignment letter: any other text keeps the alignment
    case LinkList: return FieldType::Text;
    }
    return FieldType::Text;
}

// A byte count as Copy writes it: decimal digits only, within 32 bits.
std::optional<qint64> byteCount(QByteArrayView text)
{
    if (text.isEmpty() || text.size() > 10)
        return std::nullopt;
    qint64 value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    if (value > std::numeric_limits<qint32>::max())
        return std::nullopt;
    return value;
}

bool fieldIsWellFormed(FieldType type, QByteArrayView bytes, std::optional<qint64> statedLength)
{
    switch (type) {
    case FieldType::Text: return true;
    case FieldType::Flag: return bytes == "True" || bytes == "False";
    case FieldType::Single: return Numbers::textToSingle(bytes.toByteArray()).has_value();
    case FieldType::Color: return Numbers::textToColor(bytes.toByteArray()).has_value();
    case FieldType::Integer: return Numbers::textToInteger(bytes.toByteArray()).has_value();
    // Empty when Copy could not take the size (no image, a missing file).
    case FieldType::Length: return bytes.isEmpty() || byteCount(bytes).has_value();
    // An empty block says nothing of its length field (a hidden paragraph
    // keeps its file's size there); any other holds exactly that many bytes.
    case FieldType::Block: return bytes.isEmpty() || (statedLength && *statedLength == bytes.size());
    }
    return false;
}

} // namespace

bool checkRecord(const QByteArray &record, QString *error)
{
    auto noSection = [error] {
        addError(error, noSectionMessage());
        return false;
    };
    PageStoreReader reader(record, PageStoreReader::Start::Records);
    PageStoreReader::Field field;
    std::optional<qint64> statedLength; // of the next block
    QByteArray imageName;
    int fields = 0;
    while (fields < FieldsPerRecord && reader.next(field)) {
        ++fields;
        const FieldType type = fieldType(field.index);
        if (!fieldIsWellFormed(type, field.bytes, statedLength))
            return noSection();
        if (type == FieldType::Length)
            statedLength = byteCount(field.bytes);
        if (field.index == ImageFile)
            imageName = field.text();
    }
    // The record ends with the terminator of its last field: nothing is
    // missing, nothing follows.
    if (fields != FieldsPerRecord || reader.position() != record.size())
        return noSection();
    if (!imageName.isEmpty() && !FileNames::isSafeName(imageName)) {
        addError(error, QStringLiteral("The image name on the clipboard cannot be used as a file name."));
        return false;
    }
    return true;
}

QString noSectionMessage() { return QStringLiteral("There is no section on the clipboard. Copy a section first."); }

bool CopySection(const Page &page, const ProgramState &state, QString *error)
{
    const int i = state.currentSection;
    if (!Page::isSlot(i) || i >= Slots::MaxStored || !page.slot(i).boxVisible) {
        addError(error, QStringLiteral("There is no section to copy."));
        return false;
    }
    if (state.work.workRoot().isEmpty() || !QDir().mkpath(folderPath(state.work))) {
        addError(error, QStringLiteral("The clipboard folder %1 could not be created.")
                           .arg(Win1252::shownInMessage(QDir::toNativeSeparators(folderPath(state.work)))));
        return false;
    }
    // A file of the section that is there and could not be read would be
    // copied as empty: the clipboard keeps what it held.
    QString unreadable;
    const QByteArray record = compose(page, i, state.work, &unreadable);
    if (!unreadable.isEmpty()) {
        addError(error, QStringLiteral("The section could not be copied: %1").arg(unreadable));
        return false;
    }
    QString why;
    if (!Files::writeAtomic(filePath(state.work), record, &why)) {
        addError(error, QStringLiteral("The section could not be copied: %1").arg(why));
        return false;
    }
    return true;
}

namespace {
// The bytes of one field of a whole record.
QByteArray recordField(const QByteArray &record, int index)
{
    PageStoreReader reader(record, PageStoreReader::Start::Records);
    PageStoreReader::Field field;
    while (reader.next(field) && field.record == 0) {
        if (field.index == index)
            return field.text();
    }
    return QByteArray();
}

// The working files a paste of `record` into slot `i` writes or deletes.
QStringList filesPasteReplaces(const QByteArray &record, int i)
{
    QStringList files;
    for (int p = 1; p <= 3; ++p)
        files << SectionFiles::paragraphFile(i, p);
    files << SectionFiles::altTextFile(i) << SectionFiles::imageLinkFile(i) << SectionFiles::linkFile(i);
    const QByteArray image = recordField(record, ImageFile);
    if (!image.isEmpty() && !recordField(record, ImageBytes).isEmpty())
        files << WorkFolder::imageInFolder(image);
    return files;
}
} // namespace

bool PasteRecord(Page &page, ProgramState &state, const TextMeasurer &measurer, const QByteArray &record,
                 const ArrangementHooks &hooks, QString *error, TargetLinkFile linkFile)
{
    const int i = state.currentSection;
    // Only a section in use: making a later free box visible would leave a
    // gap in the page's sections.
    if (!Page::isSlot(i) || i >= Slots::MaxStored || !page.slot(i).boxVisible) {
        addError(error, QStringLiteral("There is no section to paste into."));
        return false;
    }
    // Nothing of the section changes unless the whole record is a section.
    if (!checkRecord(record, error))
        return false;
    // Nothing is written into a working folder that is not the program's
    // own, nor over a file of the section that cannot be read (nor into an
    // images folder that is not its own).
    if (state.work.isValid()) {
        QString why;
        if (!state.work.isOwnFolder(&why)
            || !state.work.allGiveText(filesPasteReplaces(record, i), &why)) {
            addError(error, QStringLiteral("The section was not pasted: %1").arg(why));
            return false;
        }
    }
    // The files the paste deletes go first, and nothing changes unless every
    // one of them could go: a file left behind would pass for the pasted
    // section's.
    if (state.work.isValid()) {
        SectionFileMoves moves(state.work);
        if (linkFile == TargetLinkFile::Deleted)
            moves.remove(SectionFiles::linkFile(i));
        if (recordField(record, ImageLink).isEmpty())
            moves.remove(SectionFiles::imageLinkFile(i));
        if (moves.failed()) {
            moves.undo();
            addError(error, QStringLiteral("The section was not pasted: %1").arg(moves.error()));
            return false;
        }
        moves.finish();
    }
    if (hooks.hideEditor)
        hooks.hideEditor();
    page.slot(i).button.caption = Marks::NormalCaption;

    Paster paster{page, state, measurer, hooks, i, {}};
    PageStoreReader reader(record, PageStoreReader::Start::Records);
    PageStoreReader::Field field;
    while (reader.next(field) && field.record == 0)
        paster.apply(field.index, field.bytes);

    // The section placed again by the options it now has, and laid out.
    state.currentSection = qint16(i);
    SectionArrangement::placeSection(page, state, hooks, i, SectionArrangement::readImageAlignment(page.slot(i)));
    state.activeControlHeight = ForceReflow;
    LayoutSections(page, state, measurer, hooks.layout);
    state.currentSection = qint16(i);

    // Grow the design window under the row.
    const SectionSlot &box = page.slot(i);
    float bottom = box.boxBottom();
    if (box.boxLeft > 0 && i > 0 && page.slot(i - 1).boxBottom() > bottom)
        bottom = page.slot(i - 1).boxBottom();
    if (page.windowHeight - 200 < bottom)
        page.windowHeight = bottom + 20000;

    state.timerRequest = RedrawAll;
    if (!paster.firstFailure.isEmpty())
        addError(error, QStringLiteral("The pasted section could not be saved in the working folder: %1")
                            .arg(paster.firstFailure));
    return true;
}

bool PasteSection(Page &page, ProgramState &state, const TextMeasurer &measurer, const ArrangementHooks &hooks,
                  QString *error)
{
    QByteArray record;
    if (!readRecord(state.work, &record, error))
        return false;
    return PasteRecord(page, state, measurer, record, hooks, error);
}

bool PastePendingSection(Page &page, ProgramState &state, const TextMeasurer &measurer,
                         const ArrangementHooks &hooks, QString *error)
{
    if (state.pastePending != PasteRequested)
        return false;
    state.pastePending = NoPaste;
    const int target = state.newSectionIndex;
    if (!Page::isSlot(target) || target >= Slots::MaxStored || !page.slot(target).boxVisible)
        return false;
    state.currentSection = qint16(target);
    PasteSection(page, state, measurer, hooks, error);
    return true;
}

} // namespace SectionClipboard
