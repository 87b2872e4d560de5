/*
 * Writes and reads page stores, which are runs of text fields, each ended by FieldTerminator. The
 * header fields come first (indices -16 to -1), then one record of fields 1 to 59 per stored
 * section. ComposePageStore writes them in that order, taking section texts and pictures from the
 * working folder or from an in-memory WorkFiles. LoadPageFromBytes resets the page and clears the
 * old section files and pictures, except those the store will write again. It then passes each
 * field from PageStoreReader to ApplyPageField, whose FieldApplier sets page and slot members,
 * writes files and collects warnings. SavePageStore composes the store and writes it only when the
 * bytes differ.
 */
#include "storage/pagestore.h"

#include "model/numbers.h"
#include "model/sectionfiles.h"
#include "model/win1252.h"
#include "storage/pagestorereader.h"

#include <QFile>
#include <QFileInfo>
#include <optional>

namespace PageStoreMessages {

// Warning texts that the load collects and returns. Section numbers are shown 1-based.
QString fontNotFound(int section, int paragraph, const QByteArray &fontName)
{
    return QStringLiteral("Font not found in section %1 paragraph %2 - %3")
        .arg(section)
        .arg(paragraph)
        .arg(Win1252::toUnicode(fontName));
}

QString imageProblem(int section)
{
    return QStringLiteral("There seems to be a problem with the image in section %1. Please re-save & re-import the image.")
        .arg(section);
}

QString backgroundImageProblem()
{
    return QStringLiteral("There seems to be a problem with the background image on this page. Please re-save & re-import the image.");
}

// field is the store's field index. For a negative (header) field, the caller passes the header's
// section number rather than a slot's.
QString problemInSection(const QString &description, int section, int field)
{
    return QStringLiteral("%1 - There seems to be a problem in section %2. (%3)").arg(description).arg(section).arg(field);
}

} // namespace PageStoreMessages

namespace {

// Reported when a field's text does not parse as its type, or parses but falls outside the allowed
// range.
const char *const TypeMismatch = "Type mismatch";
const char *const InvalidValue = "Invalid property value";

// ---------------------------------------------------------------- writing

void putField(QByteArray &out, const QByteArray &text)
{
    // The format has no escape, so a terminator byte inside the text is dropped rather than kept.
    // A copy is made only when the text holds one.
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
    // Only leading terminator bytes are trimmed; later ones stay. Callers take the length field
    // from the trimmed block, so the length always counts the bytes actually written.
    qsizetype skip = 0;
    while (skip < bytes.size() && bytes.at(skip) == FieldTerminator)
        ++skip;
    return skip ? bytes.mid(skip) : bytes;
}

void putBlock(QByteArray &out, const QByteArray &block)
{
    // Unlike putField, nothing is removed here. Callers pass blocks through blockBytes first.
    out.append(block);
    out.append(FieldTerminator);
}

// Numbers are written as text through Numbers, which the loader parses back with textToSingle,
// textToInteger and textToFlag.
void putSingle(QByteArray &out, float value) { putField(out, Numbers::singleToText(value)); }
void putInteger(QByteArray &out, qint64 value) { putField(out, Numbers::integerText(value)); }
void putFlag(QByteArray &out, bool value) { putField(out, Numbers::flagText(value)); }

std::optional<QByteArray> readWorkFile(const WorkFolder &files, const QString &name, const WorkFiles *inMemory)
{
    // With in-memory files, the working folder is never consulted, and a name missing from the map
    // gives nothing. Otherwise, an invalid folder or an unreadable file gives nothing. Callers
    // turn nothing into an empty field.
    if (inMemory) {
        const auto found = inMemory->files.constFind(name);
        return found == inMemory->files.constEnd() ? std::nullopt : std::optional<QByteArray>(*found);
    }
    if (!files.isValid())
        return std::nullopt;
    QByteArray bytes;
    if (!Files::readAll(files.filePath(name), &bytes))
        return std::nullopt;
    return bytes;
}

// A picture of the images folder; none for an empty or unsafe name.
std::optional<QByteArray> readPicture(const WorkFolder &files, const QByteArray &name, const WorkFiles *inMemory)
{
    // An unsafe name skips the in-memory lookup and is then rejected by the check below, so it
    // never reaches either store.
    if (inMemory && FileNames::isSafeName(name)) {
        const auto found = inMemory->images.constFind(FileNames::fromBytes(name));
        return found == inMemory->images.constEnd() ? std::nullopt : std::optional<QByteArray>(*found);
    }
    if (!files.isValid() || !FileNames::isSafeName(name))
        return std::nullopt;
    QByteArray bytes;
    if (!Files::readAll(files.imagePath(name), &bytes))
        return std::nullopt;
    return bytes;
}

// Length field, name field and block field of a picture.
void putPicture(QByteArray &out, const WorkFolder &files, const QByteArray &name, const WorkFiles *inMemory)
{
    // An empty name writes length 0, an empty name field and an empty block. A picture that cannot
    // be read is written the same way but keeps its name.
    const std::optional<QByteArray> bytes = name.isEmpty() ? std::nullopt : readPicture(files, name, inMemory);
    const QByteArray block = bytes ? blockBytes(*bytes) : QByteArray();
    putInteger(out, block.size());
    putField(out, name);
    putBlock(out, block);
}

// ---------------------------------------------------------------- loading

bool writeNewFile(const WorkFolder &work, const QString &path, QByteArrayView bytes, QString *error)
{
    // Without a working folder, the failure text is fixed here; Files::overwrite supplies it in
    // every other case.
    if (!work.isValid()) {
        *error = QStringLiteral("Path not found");
        return false;
    }
    // The load keeps the files of the page left that it writes again (see
    // filesOfStore): they are written over in place.
    return Files::overwrite(path, bytes, error);
}

// The names of the section files and pictures a load of `store` writes (the
// fields FieldApplier writes to a file), so the files of the page left that
// bear them can be written over rather than deleted and made anew.
struct StoreFiles
{
    QSet<QString> sectionFiles;
    QSet<QString> images;
};

// Scans the store once with its own reader, before the load. It notes a section file only for
// non-empty text fields 1, 2, 8 and 13 and paragraph blocks 27, 41 and 55. These are the same
// fields for which sectionFile writes a file.
StoreFiles filesOfStore(const QByteArray &store)
{
    StoreFiles names;
    PageStoreReader reader(store);
    PageStoreReader::Field field;
    QByteArray picture;
    while (reader.next(field)) {
        const int slot = field.record;
        // Header fields have negative indices and skip this check. The first record beyond the
        // page's slots ends the scan, just as the load stops there.
        if (field.index >= 0 && !Page::isSlot(slot))
            break;
        const bool empty = field.bytes.isEmpty();
        switch (field.index) {
        case -9:
        // The last picture name seen, from the header (-9) or from a record (10). It applies to
        // the block field that follows it.
        case 10: picture = field.text(); break;
        case -8:
        case 11:
            // Like the applier, only a non-empty, safe name counts, even when its block is empty.
            if (!picture.isEmpty() && FileNames::isSafeName(picture))
                names.images.insert(FileNames::fromBytes(picture));
            break;
        case 1: if (!empty) names.sectionFiles.insert(SectionFiles::altTextFile(slot)); break;
        case 2: if (!empty) names.sectionFiles.insert(SectionFiles::anchorFile(slot)); break;
        case 8: if (!empty) names.sectionFiles.insert(SectionFiles::imageLinkFile(slot)); break;
        case 13: if (!empty) names.sectionFiles.insert(SectionFiles::linkFile(slot)); break;
        case 27:
        case 41:
        case 55:
            if (!empty)
                names.sectionFiles.insert(SectionFiles::paragraphFile(slot, (field.index - 14) / 14 + 1));
            break;
        default: break;
        }
    }
    return names;
}

struct FieldApplier
{
    // ApplyPageField makes a fresh applier for each field. All load state lives in the context it
    // refers to.
    PageLoadContext &c;

    int sectionNumber() const { return c.state.currentSection + 1; }
    void imagesFolder()
    {
        // The images folder is created at the first picture. While creation fails, it is tried
        // again at the next picture. In-memory loads never create it.
        if (!c.imagesFolderReady && !c.hooks.inMemory)
            c.imagesFolderReady = c.state.work.createImagesFolder();
    }
    void problem(const char *description, int field) { problem(QString::fromLatin1(description), field); }
    void problem(const QString &description, int field)
    {
        // Negative fields are header fields, so they carry the section number captured when the
        // load began.
        const int n = field < 0 ? c.headerSectionNumber : sectionNumber();
        c.warnings << PageStoreMessages::problemInSection(description, n, field);
    }

    // Text that does not parse is reported and gives nothing. With notNegative set, a negative
    // value is reported as invalid and also gives nothing. Either way, the member keeps what it
    // held.
    std::optional<float> single(QByteArrayView text, int field, bool notNegative = false)
    {
        const auto v = Numbers::textToSingle(text.toByteArray());
        if (!v)
            problem(TypeMismatch, field);
        else if (notNegative && *v < 0) {
            problem(InvalidValue, field);
            return std::nullopt;
        }
        return v;
    }
    std::optional<qint32> color(QByteArrayView text, int field)
    {
        const auto v = Numbers::textToColor(text.toByteArray());
        if (!v)
            problem(TypeMismatch, field);
        return v;
    }
    std::optional<bool> flag(QByteArrayView text, int field)
    {
        const auto v = Numbers::textToFlag(text.toByteArray());
        if (!v)
            problem(TypeMismatch, field);
        return v;
    }
    // The accepted range is 0 to highest inclusive. For example, with highest 2, the values 0, 1
    // and 2 pass and 3 is reported as invalid.
    std::optional<qint16> smallInteger(QByteArrayView text, int field, int highest)
    {
        const auto v = Numbers::textToInteger(text.toByteArray());
        if (!v) {
            problem(TypeMismatch, field);
            return std::nullopt;
        }
        if (*v < 0 || *v > highest) {
            problem(InvalidValue, field);
            return std::nullopt;
        }
        return v;
    }

    // Empty text writes no file. In memory, the bytes share the store's buffer through
    // inMemoryBytes. On disk, a write failure becomes a warning for this field.
    void sectionFile(const QString &name, QByteArrayView text, int field)
    {
        if (text.isEmpty())
            return;
        if (c.hooks.inMemory) {
            c.hooks.inMemory->files.insert(name, c.inMemoryBytes(text));
            return;
        }
        QString error;
        if (!writeNewFile(c.state.work, c.state.work.filePath(name), text, &error))
            problem(error, field);
    }

    void header(int field, QByteArrayView text);
    void record(int field, QByteArrayView text);
    void paragraphField(SectionSlot &slot, int paragraph, int offset, int field, QByteArrayView text);
    void shopItemPreset(SectionSlot &slot, QByteArrayView text);
};

void FieldApplier::header(int field, QByteArrayView text)
{
    // Each case sets one PageSettings member. A value that fails to parse leaves the member at its
    // value from the fresh Page.
    PageSettings &s = c.page.settings;
    switch (field) {
    case -15: s.pageTitle = text.toByteArray(); break;
    case -14: s.pageDescription = text.toByteArray(); break;
    case -13: s.metaNames = text.toByteArray(); break;
    case -12: s.mailSubject = text.toByteArray(); break;
    case -11:
        if (const auto v = smallInteger(text, field, 2))
            s.showQtyBox = *v;
        break;
    case -9: s.backgroundImage = text.toByteArray(); break;
    // This depends on the name field (-9) coming before the block in store order. An empty name
    // means no picture, so its block is ignored.
    case -8: {
        const QByteArray &name = s.backgroundImage;
        if (name.isEmpty())
            break;
        QString error;
        // An unsafe name is reported and nothing is written under it.
        if (!FileNames::isSafeName(name)) {
            c.warnings << PageStoreMessages::backgroundImageProblem();
            break;
        }
        imagesFolder();
        if (c.hooks.inMemory)
            c.hooks.inMemory->images.insert(FileNames::fromBytes(name), c.inMemoryBytes(text));
        else if (!writeNewFile(c.state.work, c.state.work.imagePath(name), text, &error))
            c.warnings << PageStoreMessages::backgroundImageProblem();
        break;
    }
    case -7:
        if (const auto v = color(text, field))
            c.page.spreadBackgroundColor(*v);
        break;
    case -6:
        if (const auto v = color(text, field))
            s.linkColor = *v;
        break;
    case -5:
        if (const auto v = color(text, field))
            s.visitedLinkColor = *v;
        break;
    case -4: s.currency = text.toByteArray(); break;
    case -3: s.pageWidth = text.toByteArray(); break;
    case -2: s.responseEmail = text.toByteArray(); break;
    case -1: s.scriptPath = text.toByteArray(); break;
    default: break; // -16 PageName and -10 the block length: nothing to apply
    }
}

void FieldApplier::record(int field, QByteArrayView text)
{
    const int slotIndex = c.state.currentSection;
    // LoadPageFromBytes sets currentSection from the field's record before each call and stops at
    // records beyond the slots. This guard covers other callers of ApplyPageField.
    if (!Page::isSlot(slotIndex)) {
        problem("Subscript out of range", field);
        return;
    }
    SectionSlot &slot = c.page.slot(slotIndex);
    // Any record field marks the box visible, so every section present in the store shows.
    slot.boxVisible = true;

    if (field >= 14 && field <= 55) {
        // Fields 14 to 55 are three paragraphs of 14 fields each. For example, field 30 gives
        // paragraph 16/14+1 = 2 and offset 16%14 = 2, which is the left of paragraph 2.
        paragraphField(slot, (field - 14) / 14 + 1, (field - 14) % 14, field, text);
        return;
    }
    switch (field) {
    case 1: sectionFile(SectionFiles::altTextFile(slotIndex), text, field); break;
    case 2: sectionFile(SectionFiles::anchorFile(slotIndex), text, field); break;
    case 3:
        if (const auto v = single(text, field))
            slot.boxTop = *v;
        break;
    case 4:
        if (const auto v = single(text, field))
            slot.boxLeft = *v;
        break;
    case 5:
        if (const auto v = single(text, field, true))
            slot.boxWidth = *v;
        break;
    case 6:
        if (const auto v = single(text, field, true))
            slot.boxHeight = *v;
        break;
    case 7:
        if (const auto v = color(text, field))
            slot.boxColor = *v;
        break;
    case 8: sectionFile(SectionFiles::imageLinkFile(slotIndex), text, field); break;
    case 10: slot.bar.caption = text.toByteArray(); break;
    // As with header field -8, this relies on the name (field 10) coming before the block.
    case 11: {
        const QByteArray &name = slot.bar.caption;
        if (name.isEmpty())
            break;
        if (!FileNames::isSafeName(name)) {
            c.warnings << PageStoreMessages::imageProblem(sectionNumber());
            break;
        }
        imagesFolder();
        const QString path = c.state.work.imagePath(name);
        QString error;
        bool ok = true;
        if (c.hooks.inMemory)
            c.hooks.inMemory->images.insert(FileNames::fromBytes(name), c.inMemoryBytes(text));
        else
            ok = writeNewFile(c.state.work, path, text, &error);
        // The picture is read from the bytes just written, or from the file
        // when writing it failed.
        if (!(ok ? slot.image.loadPicture(path, text) : slot.image.loadPicture(path)))
            ok = false;
        if (!ok)
            c.warnings << PageStoreMessages::imageProblem(sectionNumber());
        break;
    }
    case 12:
        if (const auto v = single(text, field))
            slot.image.left = *v;
        break;
    case 13: sectionFile(SectionFiles::linkFile(slotIndex), text, field); break;
    case 56:
        if (const auto v = single(text, field))
            slot.bar.top = *v;
        break;
    case 57:
        if (const auto v = single(text, field))
            slot.bar.left = *v;
        break;
    case 58:
        if (const auto v = flag(text, field))
            slot.bar.visible = *v;
        break;
    case 59: shopItemPreset(slot, text); break;
    default: break; // 9: the block length only
    }
}

void FieldApplier::paragraphField(SectionSlot &slot, int paragraph, int offset, int field, QByteArrayView text)
{
    Paragraph &p = slot.paragraph(paragraph);
    // The offsets follow the order in which AppendSectionRecord writes a paragraph's fields.
    switch (offset) {
    case 0:
        if (const auto v = flag(text, field))
            p.visible = *v;
        break;
    case 1:
        if (const auto v = single(text, field))
            p.top = *v;
        break;
    case 2:
        if (const auto v = single(text, field))
            p.left = *v;
        break;
    case 3:
        if (const auto v = single(text, field, true))
            p.width = *v;
        break;
    case 4:
        // An unparsable length is dropped without a warning. The stored length is used only to
        // write back the length of a hidden paragraph whose file is missing.
        if (const auto v = Numbers::textToLength(text.toByteArray()))
            p.storedTextLength = *v;
        break;
    case 5:
        if (const auto v = color(text, field))
            p.backColor = *v;
        break;
    case 6:
        if (const auto v = color(text, field))
            p.foreColor = *v;
        break;
    case 7:
        p.fontName = text.toByteArray();
        if (c.hooks.fontExists && !c.hooks.fontExists(p.fontName))
            c.warnings << PageStoreMessages::fontNotFound(sectionNumber(), paragraph, p.fontName);
        break;
    case 8:
        if (const auto v = single(text, field)) {
            // Sizes outside the range above 0 up to 2160 are reported and leave the size as it
            // was.
            if (*v <= 0 || *v > 2160)
                problem(InvalidValue, field);
            else
                p.fontSize = *v;
        }
        break;
    case 9:
        if (const auto v = flag(text, field))
            p.bold = *v;
        break;
    case 10:
        if (const auto v = flag(text, field))
            p.italic = *v;
        break;
    case 11:
        if (const auto v = flag(text, field))
            p.underline = *v;
        break;
    case 12:
        if (const auto v = smallInteger(text, field, 2))
            p.alignment = *v;
        break;
    case 13: {
        // The text is written to the paragraph's file and becomes its caption. When setCaption
        // reports a change, the hook receives the state with currentParagraph set. currentSection
        // is put back afterwards, because the hook may move it.
        if (text.isEmpty())
            break;
        const int slotIndex = c.state.currentSection;
        sectionFile(SectionFiles::paragraphFile(slotIndex, paragraph), text, field);
        if (c.page.setCaption(slotIndex, paragraph, text.toByteArray()) && c.hooks.captionChanged) {
            c.state.currentParagraph = qint16(paragraph);
            c.hooks.captionChanged(c.page, c.state, slotIndex, paragraph);
            c.state.currentSection = qint16(slotIndex);
        }
        break;
    }
    default: break;
    }
}

void FieldApplier::shopItemPreset(SectionSlot &slot, QByteArrayView text)
{
    // Any text except exactly "True" leaves the section a normal one.
    if (text.toByteArray() != "True") {
        slot.button.caption = Marks::NormalCaption;
        return;
    }
    // The stock picture comes from the hooks' folder when one is set, otherwise from the working
    // folder's root.
    const QString folder = c.hooks.stockPictureFolder.isEmpty() ? c.state.work.workRoot() : c.hooks.stockPictureFolder;
    const QString stock = folder + QLatin1Char('/') + ApplyShopItemPreset(slot);
    if (!slot.image.loadPicture(stock))
        problem(QFileInfo::exists(stock) ? "Invalid picture" : "File not found", 59);

    // The layout hook may move currentSection, so it is put back afterwards for the fields that
    // follow.
    if (c.hooks.layoutSection) {
        const int slotIndex = c.state.currentSection;
        c.hooks.layoutSection(c.page, c.state, slotIndex);
        c.state.currentSection = qint16(slotIndex);
    }
}

} // namespace

// A box of FullBoxWidth gets the wide layout, any other width the narrow one. For a full box,
// paragraph 2 sits at 1215 with width 6600, the box is 1120 high, and litem.gif is returned. Only
// the file name is returned; the caller adds the folder.
QString ApplyShopItemPreset(SectionSlot &slot)
{
    slot.button.caption = Marks::ShopItemCaption;
    const bool full = slot.boxWidth == Geometry::FullBoxWidth;
    Paragraph &p1 = slot.paragraph(1);
    Paragraph &p2 = slot.paragraph(2);
    Paragraph &p3 = slot.paragraph(3);
    p2.left = full ? 1215 : 915;
    p3.left = full ? 7770 : 3520;
    p1.width = full ? 1155 : 860;
    p2.width = full ? 6600 : 2620;
    p3.width = full ? 1320 : 1035;
    p1.top = p2.top = p3.top = 390;
    p1.height = p2.height = p3.height = full ? 390 : 690;
    slot.boxHeight = full ? 1120 : 1420;
    return full ? QStringLiteral("litem.gif") : QStringLiteral("sitem.gif");
}

// Writes fields 1 to 59 in the order FieldApplier::record reads them. When imageField is given,
// its text replaces field 12, the image's left.
void AppendSectionRecord(QByteArray &out, const Page &page, int i, const WorkFolder &files,
                         const std::optional<QByteArray> &imageField, const WorkFiles *inMemory)
{
    const SectionSlot &slot = page.slot(i);
    putField(out, readWorkFile(files, SectionFiles::altTextFile(i), inMemory).value_or(QByteArray()));
    putField(out, readWorkFile(files, SectionFiles::anchorFile(i), inMemory).value_or(QByteArray()));
    putSingle(out, slot.boxTop);
    putSingle(out, slot.boxLeft);
    putSingle(out, slot.boxWidth);
    putSingle(out, slot.boxHeight);
    putInteger(out, slot.boxColor);
    putField(out, readWorkFile(files, SectionFiles::imageLinkFile(i), inMemory).value_or(QByteArray()));
    putPicture(out, files, slot.bar.caption, inMemory);
    if (imageField)
        putField(out, *imageField);
    else
        putSingle(out, slot.image.left);
    putField(out, readWorkFile(files, SectionFiles::linkFile(i), inMemory).value_or(QByteArray()));
    for (int n = 1; n <= 3; ++n) {
        const Paragraph &p = slot.paragraph(n);
        const QString file = SectionFiles::paragraphFile(i, n);
        QByteArray block;
        qint64 length = 0;
        // A visible paragraph writes its file as the block, and the length is the trimmed size; an
        // unreadable file gives an empty block and length 0. A hidden paragraph writes an empty
        // block, and its length is its file's size, or storedTextLength when there is no file.
        // That way the length survives a load and save even when the text is not kept.
        if (p.visible) {
            if (const auto text = readWorkFile(files, file, inMemory)) {
                block = blockBytes(*text);
                length = block.size();
            }
        } else {
            qint64 size = -1;
            if (inMemory)
                size = inMemory->files.contains(file) ? inMemory->files.value(file).size() : -1;
            else if (files.isValid())
                size = Files::sizeOf(files.filePath(file));
            length = size >= 0 ? size : p.storedTextLength;
        }
        putFlag(out, p.visible);
        putSingle(out, p.top);
        putSingle(out, p.left);
        putSingle(out, p.width);
        putInteger(out, length);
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
    putSingle(out, slot.bar.top);
    putSingle(out, slot.bar.left);
    putFlag(out, slot.bar.visible);
    // The shop-item mark is written as a flag and read back at field 59 by shopItemPreset.
    putFlag(out, slot.button.caption == Marks::ShopItemCaption);
}

QByteArray ComposePageStore(const Page &page, const QByteArray &pageName, const WorkFolder &files,
                            const WorkFiles *inMemory)
{
    const PageSettings &s = page.settings;
    QByteArray out;
    putField(out, pageName);
    putField(out, s.pageTitle);
    putField(out, s.pageDescription);
    putField(out, s.metaNames);
    putField(out, s.mailSubject);
    putInteger(out, s.showQtyBox);
    putPicture(out, files, s.backgroundImage, inMemory);
    putInteger(out, s.backgroundColor);
    putInteger(out, s.linkColor);
    putInteger(out, s.visitedLinkColor);
    putField(out, s.currency);
    putField(out, s.pageWidth);
    putField(out, s.responseEmail);
    putField(out, s.scriptPath);

    // Only the first storedSectionCount slots are written, each as one record.
    const int count = page.storedSectionCount();
    for (int i = 0; i < count; ++i)
        AppendSectionRecord(out, page, i, files, std::nullopt, inMemory);
    return out;
}

bool SavePageStore(const Page &page, const ProgramState &state, QString *error)
{
    const QByteArray &name = state.pageToSave;
    // An empty pageToSave means there is nothing to save, which counts as success. error may be
    // null.
    if (name.isEmpty())
        return true;
    auto failed = [&](const QString &why) {
        if (error)
            *error = QStringLiteral("The page %1 could not be saved: %2").arg(Win1252::toUnicode(name), why);
        return false;
    };
    // Both checks come before anything is composed, so a failing save writes nothing.
    if (!FileNames::isSafeName(name))
        return failed(QStringLiteral("its name cannot be used as a file name."));
    if (!state.work.isValid())
        return failed(QStringLiteral("there is no working folder."));
    QString why;
    const QString path = state.work.pageStorePath(name);
    const QByteArray bytes = ComposePageStore(page, state.loadedPageName, state.work, state.filesInMemory);
    // A store that already holds these bytes is left as it is: a page saved
    // right after it was loaded (each page of an output run) changes nothing.
    if (Files::holds(path, bytes))
        return true;
    // The write is atomic, so a failure leaves the earlier store in place.
    if (!Files::writeAtomic(path, bytes, &why))
        return failed(why);
    return true;
}

void ApplyPageField(PageLoadContext &context, int fieldIndex, QByteArrayView text)
{
    FieldApplier applier{context};
    // The sign of the index chooses header or record, matching the numbering the composer writes.
    if (fieldIndex < 0)
        applier.header(fieldIndex, text);
    else
        applier.record(fieldIndex, text);
}

QStringList LoadPageFromBytes(Page &page, ProgramState &state, const QByteArray &store, const PageLoadHooks &hooks)
{
    page = Page();
    if (hooks.inMemory) {
        // The bytes of the store stay alive with the files, which point into them.
        const bool kept = const_cast<QByteArray &>(store).data_ptr().isMutable()
            || (hooks.inMemory->source.constData() == store.constData() && hooks.inMemory->source.size() == store.size());
        const QByteArray source = kept ? store : QByteArray(store.constData(), store.size());
        hooks.inMemory->clear();
        hooks.inMemory->source = source;
    } else if (state.work.isValid()) {
        // Files that this store writes again are kept and overwritten in place; every other
        // section file and picture is removed.
        const StoreFiles written = filesOfStore(store);
        state.work.clearSectionFiles(written.sectionFiles);
        state.work.clearImages(written.images);
    }
    // Header warnings use the section number from before the load, because currentSection changes
    // for each record.
    PageLoadContext context{page, state, hooks, {}, state.currentSection + 1};
    PageStoreReader reader(store);
    PageStoreReader::Field field;
    int records = 0;
    while (reader.next(field)) {
        if (field.index < 0) {
            ApplyPageField(context, field.index, field.bytes);
            continue;
        }
        // The record number is reported 1-based, with the field at which loading stopped.
        if (!Page::isSlot(field.record)) {
            // The window has no slot for it; nothing after it can be placed either.
            context.warnings << PageStoreMessages::problemInSection(QStringLiteral("Subscript out of range"),
                                                                    field.record + 1, field.index);
            break;
        }
        state.currentSection = qint16(field.record);
        ApplyPageField(context, field.index, field.bytes);
        // Only complete records count, and the count is capped at the number of slots.
        records = reader.completeRecords();
    }
    records = std::min(records, int(Slots::Count));

    // Afterwards currentSection is the number of sections loaded. pageToSave is cleared, so
    // SavePageStore does nothing until a name is set again.
    state.currentSection = qint16(records);
    state.pageToSave.clear();

    // Grow the window from the last section loaded.
    if (records > 0) {
        const int s = records - 1;
        const SectionSlot &box = page.slot(s);
        // The window grows once the last box's bottom comes within 200 of its height. For example,
        // at height 10000 with a bottom of 9900 (above 9800), it becomes 29900. When the last box
        // is indented and the one before it reaches lower, that earlier box sets the height.
        if (box.boxBottom() > page.windowHeight - 200) {
            float height = box.boxBottom() + 20000;
            if (box.boxLeft > 0 && s > 0 && page.slot(s - 1).boxBottom() > box.boxBottom())
                height = page.slot(s - 1).boxBottom() + 20000;
            page.windowHeight = height;
        }
    }
    return context.warnings;
}

QStringList LoadPage(Page &page, ProgramState &state, const QByteArray &pageName, const PageLoadHooks &hooks)
{
    QByteArray store;
    // An unsafe name, a missing folder or an unreadable store gives an empty page. All files are
    // cleared, either in memory or on disk, currentSection is 0 and no warnings are returned.
    if (!FileNames::isSafeName(pageName) || !state.work.isValid()
        || !Files::readAll(state.work.pageStorePath(pageName), &store)) {
        page = Page();
        if (hooks.inMemory) {
            hooks.inMemory->clear();
        } else if (state.work.isValid()) {
            state.work.clearSectionFiles();
            state.work.clearImages();
        }
        state.currentSection = 0;
        state.pageToSave.clear();
        return {};
    }
    return LoadPageFromBytes(page, state, store, hooks);
}

// hooks.inMemory must be set. A field lying wholly within the source becomes a raw-data view
// without copying. An empty field, or one outside the source, is copied.
QByteArray PageLoadContext::inMemoryBytes(QByteArrayView field) const
{
    const QByteArray &source = hooks.inMemory->source;
    const char *begin = source.constData();
    if (!field.isEmpty() && field.data() >= begin && field.data() + field.size() <= begin + source.size())
        return QByteArray::fromRawData(field.data(), field.size());
    return field.toByteArray();
}
