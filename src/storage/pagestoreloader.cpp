/*
 * Loads a page store into a Page and ProgramState. It either writes the store's section texts and
 * pictures into the work folder or keeps them in the in-memory hook tables. LoadPage reads the
 * store file and hands its bytes to LoadPageFromBytes, or resets the page when there is nothing to
 * read. LoadPageFromBytes resets the page and prepares the target, then walks the reader's fields.
 * Each field goes through ApplyPageField to a FieldApplier, which converts it, warns on bad values
 * and records the first failed write in the context. Once a write has failed, later file writes
 * are skipped.
 */
#include "storage/pagestoreloader.h"

#include "model/files.h"
#include "model/numbers.h"
#include "model/sectionfiles.h"
#include "model/win1252.h"
#include "storage/pagestorefields.h"
#include "storage/pagestorereader.h"
#include "storage/shopitempreset.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <optional>

namespace PageStoreMessages {

// The font name is passed through Win1252::shownInMessage before it goes into the message text.
QString fontNotFound(int section, int paragraph, const QByteArray &fontName)
{
    return QStringLiteral("Font not found in section %1 paragraph %2 - %3")
        .arg(QString::number(section), QString::number(paragraph), Win1252::shownInMessage(fontName));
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

// The section number arrives already 1-based, and field is the reader's field number, negative for
// header fields; for example ("Overflow", 3, 5) gives "Overflow - There seems to be a problem in
// section 3. (5)".
QString problemInSection(const QString &description, int section, int field)
{
    // One pass: a description naming a path keeps a "%2" of it as it is.
    return QStringLiteral("%1 - There seems to be a problem in section %2. (%3)")
        .arg(description, QString::number(section), QString::number(field));
}

} // namespace PageStoreMessages

namespace {

using namespace PageStoreFields;

// Descriptions handed to problem(). conversionFailure chooses between the first two; InvalidValue
// marks a number that converted but lies outside the range its field allows.
const char *const TypeMismatch = "Type mismatch";
const char *const Overflow = "Overflow";
const char *const InvalidValue = "Invalid property value";

// Why a number field's text did not convert: a number too large for the
// field, or no number at all.
const char *conversionFailure(QByteArrayView text)
{
    // Text that Numbers::isDecimalText accepts but that did not convert is reported as Overflow;
    // any other text is reported as TypeMismatch.
    return Numbers::isDecimalText(text.toByteArray()) ? Overflow : TypeMismatch;
}

// Fails with "Path not found" when the work folder is not valid. The writer is created on first
// use and kept in the context, so one writer serves every later write of the same load.
bool writeNewFile(PageLoadContext &c, const QString &fileName, QByteArrayView bytes, QString *error)
{
    if (!c.state.work.isValid()) {
        *error = QStringLiteral("Path not found");
        return false;
    }
    if (!c.writer)
        c.writer = std::make_shared<WorkFolder::Writer>(c.state.work);
    // The load keeps the files of the page left that it writes again (see
    // filesOfStore): they are written over in place.
    return c.writer->overwrite(fileName, bytes, error);
}

// The names of the section files and pictures a load of `store` writes (the
// fields FieldApplier writes to a file), so the files of the page left that
// bear them can be written over rather than deleted and made anew.
struct StoreFiles
{
    QSet<QString> sectionFiles;
    QSet<QString> images;
};

// Walks the store with its own reader, applying the same rules as the load so the two agree on
// which files get written. It stops at the first record field with no slot, skips empty section
// fields and only lists a picture name that is non-empty and safe. The name is taken from the name
// field and only listed when its data block follows. BackgroundImage and ImageFile share the one
// name variable, because each is followed by its own block.
StoreFiles filesOfStore(const QByteArray &store)
{
    StoreFiles names;
    PageStoreReader reader(store);
    PageStoreReader::Field field;
    QByteArray picture;
    while (reader.next(field)) {
        const int slot = field.record;
        // Only record fields (index 0 and up) are checked against the slots; header fields never
        // stop the walk.
        if (field.index >= 0 && !Page::isSlot(slot))
            break;
        const bool empty = field.bytes.isEmpty();
        switch (field.index) {
        case BackgroundImage:
        case ImageFile: picture = field.text(); break;
        case BackgroundImageData:
        case ImageBytes:
            if (!picture.isEmpty() && FileNames::isSafeName(picture))
                names.images.insert(FileNames::fromBytes(picture));
            break;
        case AltText: if (!empty) names.sectionFiles.insert(SectionFiles::altTextFile(slot)); break;
        case AnchorName: if (!empty) names.sectionFiles.insert(SectionFiles::anchorFile(slot)); break;
        case ImageLink: if (!empty) names.sectionFiles.insert(SectionFiles::imageLinkFile(slot)); break;
        case LinkList: if (!empty) names.sectionFiles.insert(SectionFiles::linkFile(slot)); break;
        default:
            // Paragraph text fields fall here. For example, field 27 is offset 13 from field 14,
            // which is paragraph 1 ParagraphText; fields 41 and 55 are the same field in
            // paragraphs 2 and 3.
            if (const auto place = paragraphFieldAt(field.index); place && place->field == ParagraphText && !empty)
                names.sectionFiles.insert(SectionFiles::paragraphFile(slot, place->paragraph));
            break;
        }
    }
    return names;
}

// Built afresh for each field and holding only a reference to the context. All state that must
// last across fields lives in the context: warnings, writer, unwritten and imagesFolderReady.
struct FieldApplier
{
    PageLoadContext &c;

    int sectionNumber() const { return c.state.currentSection + 1; }
    void imagesFolder()
    {
        // The flag takes the result of createImagesFolder, so a failed creation is tried again at
        // the next picture. In-memory loads never create the folder.
        if (!c.imagesFolderReady && !c.hooks.inMemory)
            c.imagesFolderReady = c.state.work.createImagesFolder();
    }
    void problem(const char *description, int field) { problem(QString::fromLatin1(description), field); }
    void problem(const QString &description, int field)
    {
        // Header fields report the context's headerSectionNumber, which the load fixes at its
        // start. Record fields report the current section counted from 1.
        const int n = field < 0 ? c.headerSectionNumber : sectionNumber();
        c.warnings << PageStoreMessages::problemInSection(description, n, field);
    }

    // Returns nothing after a warning when the text does not convert. With notNegative set, a
    // negative value is also dropped; for example "-5" in BoxWidth warns "Invalid property value"
    // and leaves boxWidth as it was.
    std::optional<float> single(QByteArrayView text, int field, bool notNegative = false)
    {
        const auto v = Numbers::textToSingle(text.toByteArray());
        if (!v)
            problem(conversionFailure(text), field);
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
            problem(conversionFailure(text), field);
        return v;
    }
    std::optional<bool> flag(QByteArrayView text, int field)
    {
        const auto v = Numbers::textToFlag(text.toByteArray());
        if (!v)
            problem(conversionFailure(text), field);
        return v;
    }
    // Accepts 0..highest only. With highest 2, "3" is warned as an invalid value and "x" as a
    // conversion failure; either way nothing is stored.
    std::optional<qint16> smallInteger(QByteArrayView text, int field, int highest)
    {
        const auto v = Numbers::textToInteger(text.toByteArray());
        if (!v) {
            problem(conversionFailure(text), field);
            return std::nullopt;
        }
        if (*v < 0 || *v > highest) {
            problem(InvalidValue, field);
            return std::nullopt;
        }
        return v;
    }

    // Empty text writes nothing, matching filesOfStore, which lists no file for an empty field. In
    // memory, the bytes go through inMemoryBytes so they can share the store's buffer. A failed
    // write both sets unwritten and adds a warning for the field.
    void sectionFile(const QString &name, QByteArrayView text, int field)
    {
        if (text.isEmpty())
            return;
        if (c.hooks.inMemory) {
            c.hooks.inMemory->files.insert(name, c.inMemoryBytes(text));
            return;
        }
        if (!c.unwritten.isEmpty())
            return; // the page is not whole anyway
        QString error;
        if (!writeNewFile(c, name, text, &error)) {
            noteUnwritten(c.state.work.filePath(name), error);
            problem(error, field);
        }
    }
    void noteUnwritten(const QString &path, const QString &error)
    {
        // Falls back to "Cannot write <path>" when the writer gave no error text. Every caller
        // writes only while unwritten is empty, so this keeps the first failure.
        c.unwritten = error.isEmpty() ? QStringLiteral("Cannot write %1").arg(Win1252::shownInMessage(path)) : error;
    }
    // Writes a picture into the images folder; false (and the failure noted)
    // when it could not be written whole.
    bool picture(const QByteArray &name, QByteArrayView bytes)
    {
        // The folder is made ready before the write. A failed creation is not reported here; it
        // shows up as the write's own failure.
        imagesFolder();
        QString error;
        if (writeNewFile(c, WorkFolder::imageInFolder(name), bytes, &error))
            return true;
        noteUnwritten(c.state.work.imagePath(name), error);
        return false;
    }

    void header(int field, QByteArrayView text);
    void record(int field, QByteArrayView text);
    void paragraphGroupField(SectionSlot &slot, int paragraph, ParagraphField offset, int field, QByteArrayView text);
    void shopItemPreset(SectionSlot &slot, QByteArrayView text);
};

// Applies one page-settings field. Text fields are stored as raw bytes and number fields are
// stored only when they convert.
void FieldApplier::header(int field, QByteArrayView text)
{
    PageSettings &s = c.page.settings;
    switch (HeaderField(field)) {
    case PageName: break; // a load ignores it
    case PageTitle: s.pageTitle = text.toByteArray(); break;
    case PageDescription: s.pageDescription = text.toByteArray(); break;
    case MetaNames: s.metaNames = text.toByteArray(); break;
    case MailSubject: s.mailSubject = text.toByteArray(); break;
    case ShowQtyBox:
        // ShowQtyBox must be 0, 1 or 2; any other value keeps its old setting.
        if (const auto v = smallInteger(text, field, 2))
            s.showQtyBox = *v;
        break;
    case BackgroundImageLength: break; // the reader takes the block length from it
    case BackgroundImage: s.backgroundImage = text.toByteArray(); break;
    // Depends on BackgroundImage arriving before its data block, as the field order puts it. An
    // empty name drops the block, and an unsafe name only warns. After an earlier failed write,
    // the picture is neither written nor warned about.
    case BackgroundImageData: {
        const QByteArray &name = s.backgroundImage;
        if (name.isEmpty())
            break;
        if (!FileNames::isSafeName(name)) {
            c.warnings << PageStoreMessages::backgroundImageProblem();
            break;
        }
        if (c.hooks.inMemory)
            c.hooks.inMemory->images.insert(FileNames::fromBytes(name), c.inMemoryBytes(text));
        else if (c.unwritten.isEmpty() && !picture(name, text))
            c.warnings << PageStoreMessages::backgroundImageProblem();
        break;
    }
    case BackgroundColor:
        if (const auto v = color(text, field))
            c.page.spreadBackgroundColor(*v);
        break;
    case LinkColor:
        if (const auto v = color(text, field))
            s.linkColor = *v;
        break;
    case VisitedLinkColor:
        if (const auto v = color(text, field))
            s.visitedLinkColor = *v;
        break;
    case Currency: s.currency = text.toByteArray(); break;
    case PageWidth: s.pageWidth = text.toByteArray(); break;
    case ResponseEmail: s.responseEmail = text.toByteArray(); break;
    case ScriptPath: s.scriptPath = text.toByteArray(); break;
    }
}

// Applies one section field to the slot at state.currentSection, which the caller sets before each
// record field.
void FieldApplier::record(int field, QByteArrayView text)
{
    const int slotIndex = c.state.currentSection;
    if (!Page::isSlot(slotIndex)) {
        problem("Subscript out of range", field);
        return;
    }
    SectionSlot &slot = c.page.slot(slotIndex);
    // Any record field makes the section's box visible, even one whose value then fails to
    // convert.
    slot.boxVisible = true;

    // Fields 14..55 belong to the paragraph groups and are handled before the switch, which has no
    // cases for them.
    if (const auto at = paragraphFieldAt(field)) {
        paragraphGroupField(slot, at->paragraph, at->field, field, text);
        return;
    }
    switch (RecordField(field)) {
    case AltText: sectionFile(SectionFiles::altTextFile(slotIndex), text, field); break;
    case AnchorName: sectionFile(SectionFiles::anchorFile(slotIndex), text, field); break;
    case BoxTop:
        if (const auto v = single(text, field))
            slot.boxTop = *v;
        break;
    case BoxLeft:
        if (const auto v = single(text, field))
            slot.boxLeft = *v;
        break;
    case BoxWidth:
        if (const auto v = single(text, field, true))
            slot.boxWidth = *v;
        break;
    case BoxHeight:
        if (const auto v = single(text, field, true))
            slot.boxHeight = *v;
        break;
    case BoxColor:
        if (const auto v = color(text, field))
            slot.boxColor = *v;
        break;
    case ImageLink: sectionFile(SectionFiles::imageLinkFile(slotIndex), text, field); break;
    case ImageLength: break; // the reader takes the block length from it
    // The picture name is held in bar.caption until its ImageBytes block, which follows it, is
    // applied.
    case ImageFile: slot.bar.caption = text.toByteArray(); break;
    case ImageBytes: {
        const QByteArray &name = slot.bar.caption;
        if (name.isEmpty())
            break;
        if (!FileNames::isSafeName(name)) {
            c.warnings << PageStoreMessages::imageProblem(sectionNumber());
            break;
        }
        const QString path = c.state.work.imagePath(name);
        // ok stays true in memory and after an earlier failed write, so in those cases the picture
        // is read from the store's bytes. A failed write or a failed picture load both end in the
        // same image warning.
        bool ok = true;
        if (c.hooks.inMemory)
            c.hooks.inMemory->images.insert(FileNames::fromBytes(name), c.inMemoryBytes(text));
        else if (c.unwritten.isEmpty())
            ok = picture(name, text);
        // (after a failed write the pictures are not written; their sizes come from their bytes)
        // The picture is read from the bytes just written, or from the file
        // when writing it failed.
        if (!(ok ? slot.image.loadPicture(c.state.work, name, text) : slot.image.loadPicture(c.state.work, name)))
            ok = false;
        if (!ok)
            c.warnings << PageStoreMessages::imageProblem(sectionNumber());
        break;
    }
    case ImageLeft:
        if (const auto v = single(text, field))
            slot.image.left = *v;
        break;
    case LinkList: sectionFile(SectionFiles::linkFile(slotIndex), text, field); break;
    case UnderlineBarTop:
        if (const auto v = single(text, field))
            slot.bar.top = *v;
        break;
    case UnderlineBarLeft:
        if (const auto v = single(text, field))
            slot.bar.left = *v;
        break;
    case SectionUnderlined:
        if (const auto v = flag(text, field))
            slot.bar.visible = *v;
        break;
    case ShopItemFlag: shopItemPreset(slot, text); break;
    }
}

// paragraph is 1..3, as worked out by paragraphFieldAt; offset chooses the field within that
// group.
void FieldApplier::paragraphGroupField(SectionSlot &slot, int paragraph, ParagraphField offset, int field, QByteArrayView text)
{
    Paragraph &p = slot.paragraph(paragraph);
    switch (offset) {
    case ParagraphVisible:
        if (const auto v = flag(text, field))
            p.visible = *v;
        break;
    case ParagraphTop:
        if (const auto v = single(text, field))
            p.top = *v;
        break;
    case ParagraphLeft:
        if (const auto v = single(text, field))
            p.left = *v;
        break;
    case ParagraphWidth:
        if (const auto v = single(text, field, true))
            p.width = *v;
        break;
    case ParagraphTextLength: break; // the reader takes the block length from it
    case ParagraphBackColor:
        if (const auto v = color(text, field))
            p.backColor = *v;
        break;
    case ParagraphForeColor:
        if (const auto v = color(text, field))
            p.foreColor = *v;
        break;
    case ParagraphFontName:
        // The font name is stored even when the font is missing. The check runs only when a
        // fontExists hook is set.
        p.fontName = text.toByteArray();
        if (c.hooks.fontExists && !c.hooks.fontExists(p.fontName))
            c.warnings << PageStoreMessages::fontNotFound(sectionNumber(), paragraph, p.fontName);
        break;
    case ParagraphFontSize:
        if (const auto v = single(text, field)) {
            // Sizes must lie above 0 and at most 2160; for example 0 or 3000 is warned as invalid
            // and leaves fontSize unchanged.
            if (*v <= 0 || *v > 2160)
                problem(InvalidValue, field);
            else
                p.fontSize = *v;
        }
        break;
    case ParagraphBold:
        if (const auto v = flag(text, field))
            p.bold = *v;
        break;
    case ParagraphItalic:
        if (const auto v = flag(text, field))
            p.italic = *v;
        break;
    case ParagraphUnderline:
        if (const auto v = flag(text, field))
            p.underline = *v;
        break;
    case ParagraphAlignment:
        if (const auto v = smallInteger(text, field, 2))
            p.alignment = *v;
        break;
    case ParagraphText: {
        // Empty text leaves both the caption and the paragraph file untouched.
        if (text.isEmpty())
            break;
        const int slotIndex = c.state.currentSection;
        sectionFile(SectionFiles::paragraphFile(slotIndex, paragraph), text, field);
        // The hook runs only when setCaption reports a change. currentParagraph is set first so
        // the hook sees which paragraph changed, and currentSection is put back afterwards so code
        // after the hook sees this section again.
        if (c.page.setCaption(slotIndex, paragraph, text.toByteArray()) && c.hooks.captionChanged) {
            c.state.currentParagraph = qint16(paragraph);
            c.hooks.captionChanged(c.page, c.state, slotIndex, paragraph);
            c.state.currentSection = qint16(slotIndex);
        }
        break;
    }
    }
}

// Only the exact bytes "True" apply the preset; any other text gives the button its normal
// caption. The stock picture comes from the hook's folder or, if none is set, from the work root,
// joined with the name ApplyShopItemPreset returns.
void FieldApplier::shopItemPreset(SectionSlot &slot, QByteArrayView text)
{
    if (text.toByteArray() != "True") {
        slot.button.caption = Marks::NormalCaption;
        return;
    }
    const QString folder = c.hooks.stockPictureFolder.isEmpty() ? c.state.work.workRoot() : c.hooks.stockPictureFolder;
    const QString stock = folder + QLatin1Char('/') + ApplyShopItemPreset(slot);
    // A failed load is reported as "Invalid picture" when the file exists and as "File not found"
    // otherwise.
    if (!slot.image.loadPicture(stock))
        problem(QFileInfo::exists(stock) ? "Invalid picture" : "File not found", ShopItemFlag);

    if (c.hooks.layoutSection) {
        const int slotIndex = c.state.currentSection;
        c.hooks.layoutSection(c.page, c.state, slotIndex);
        // currentSection is restored after the layout hook, as it is after captionChanged.
        c.state.currentSection = qint16(slotIndex);
    }
}

} // namespace

// A negative index is a header field. Any other index is a record field for the section held in
// state.currentSection.
void ApplyPageField(PageLoadContext &context, int fieldIndex, QByteArrayView text)
{
    FieldApplier applier{context};
    if (fieldIndex < 0)
        applier.header(fieldIndex, text);
    else
        applier.record(fieldIndex, text);
}

QStringList LoadPageFromBytes(Page &page, ProgramState &state, const QByteArray &store, const PageLoadHooks &hooks,
                              QString *unwritten)
{
    // unwritten is cleared first, so a caller never sees a failure left over from an earlier load.
    if (unwritten)
        unwritten->clear();
    page = Page();
    if (hooks.inMemory) {
        // The bytes of the store stay alive with the files, which point into them.
        const bool kept = const_cast<QByteArray &>(store).data_ptr().isMutable()
            || (hooks.inMemory->source.constData() == store.constData() && hooks.inMemory->source.size() == store.size());
        // Unless the store's data is mutable or is already the current source, a deep copy is
        // kept. The views that inMemoryBytes makes then point into bytes that the source holds.
        const QByteArray source = kept ? store : QByteArray(store.constData(), store.size());
        // Room for as many files as the page before had, so the table is not
        // grown step by step.
        const qsizetype files = hooks.inMemory->files.size();
        const qsizetype images = hooks.inMemory->images.size();
        // The old sizes are read before clear() empties the tables.
        hooks.inMemory->clear();
        hooks.inMemory->files.reserve(files);
        hooks.inMemory->images.reserve(images);
        hooks.inMemory->source = source;
    } else if (state.work.isValid()) {
        // The names are worked out before any field is applied. The clear calls then get the full
        // set the load is about to write.
        const StoreFiles written = filesOfStore(store);
        state.work.clearSectionFiles(written.sectionFiles);
        state.work.clearImages(written.images);
    }
    // headerSectionNumber is fixed here from the section that was current before the load, so
    // header warnings name that section even after record fields move currentSection.
    PageLoadContext context{page, state, hooks, {}, state.currentSection + 1, false, {}, {}};
    PageStoreReader reader(store);
    PageStoreReader::Field field;
    int records = 0;
    while (reader.next(field)) {
        if (field.index < 0) {
            ApplyPageField(context, field.index, field.bytes);
            continue;
        }
        // Stopping at the first record with no slot matches filesOfStore and ReadPicturesAhead, so
        // all three see the same fields.
        if (!Page::isSlot(field.record)) {
            // The window has no slot for it; nothing after it can be placed either.
            context.warnings << PageStoreMessages::problemInSection(QStringLiteral("Subscript out of range"),
                                                                    field.record + 1, field.index);
            break;
        }
        state.currentSection = qint16(field.record);
        ApplyPageField(context, field.index, field.bytes);
        // Updated only after record fields. Header fields that trail the records do not change the
        // count.
        records = reader.completeRecords();
    }
    records = std::min(records, int(Slots::Count));

    // currentSection ends at the number of complete records, at most the slot count; for example,
    // 3 complete records leave it at 3.
    state.currentSection = qint16(records);
    state.pageToSave.clear();

    // Grow the window from the last section loaded.
    if (records > 0) {
        const int s = records - 1;
        const SectionSlot &box = page.slot(s);
        if (box.boxBottom() > page.windowHeight - 200) {
            float height = box.boxBottom() + 20000;
            if (box.boxLeft > 0 && s > 0 && page.slot(s - 1).boxBottom() > box.boxBottom())
                height = page.slot(s - 1).boxBottom() + 20000;
            page.windowHeight = height;
        }
    }
    // Only the first failed write is reported; an empty string means every write succeeded.
    if (unwritten)
        *unwritten = context.unwritten;
    return context.warnings;
}

// Walks the store the way the load does and asks SectionPicture::readAhead for each section
// picture block with a safe, non-empty name. Header fields are skipped, so the background image is
// never read ahead.
void ReadPicturesAhead(const WorkFolder &work, const QByteArray &store)
{
    if (!work.isValid())
        return;
    PageStoreReader reader(store);
    PageStoreReader::Field field;
    int record = -1;
    QByteArray name; // the section's picture name, as the load keeps it
    while (reader.next(field)) {
        if (field.index < 0)
            continue;
        if (!Page::isSlot(field.record))
            break;
        // The name is cleared at each new record, so one section's picture name is never paired
        // with another section's block.
        if (field.record != record) {
            record = field.record;
            name.clear();
        }
        if (field.index == ImageFile)
            name = field.text();
        else if (field.index == ImageBytes && !name.isEmpty() && FileNames::isSafeName(name))
            SectionPicture::readAhead(work.imagePath(name), store, field.bytes);
    }
}

// Reads the page's store file from the work folder and loads it. An unsafe page name or an invalid
// folder leaves the store unread.
QStringList LoadPage(Page &page, ProgramState &state, const QByteArray &pageName, const PageLoadHooks &hooks,
                     QString *unwritten, QString *unread)
{
    if (unwritten)
        unwritten->clear();
    if (unread)
        unread->clear();
    WorkFileRead store;
    if (FileNames::isSafeName(pageName) && state.work.isValid())
        store = state.work.read(FileNames::pageStoreFile(pageName));
    if (store.status != WorkFileRead::Status::Read) {
        // A missing file is described with the text for ENOENT; any other failure uses the
        // reader's own error text.
        const QString why = store.status == WorkFileRead::Status::Missing ? qt_error_string(ENOENT) : store.error;
        // A store that is there and could not be read is told; a missing one
        // loads as an empty page.
        // (The read tells them apart: nothing more is looked at by path.)
        if (unread && FileNames::isSafeName(pageName) && state.work.isValid()
            && store.status != WorkFileRead::Status::Missing)
            *unread = why.isEmpty() ? qt_error_string(EIO) : why;
        // Resets the page with no warnings. All section files and images are cleared, with none
        // kept for writing over, and currentSection goes back to 0.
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
    return LoadPageFromBytes(page, state, store.bytes, hooks, unwritten);
}

// A non-empty field lying wholly inside source comes back as a raw-data array that shares source's
// bytes without copying. Any other field is copied. The shared arrays stay valid only while source
// keeps those bytes, which is why LoadPageFromBytes stores source in the in-memory hook.
QByteArray PageLoadContext::inMemoryBytes(QByteArrayView field) const
{
    const QByteArray &source = hooks.inMemory->source;
    const char *begin = source.constData();
    if (!field.isEmpty() && field.data() >= begin && field.data() + field.size() <= begin + source.size())
        return QByteArray::fromRawData(field.data(), field.size());
    return field.toByteArray();
}
