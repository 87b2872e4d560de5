#include "sectionoptions/sectionoptionsapply.h"

#include "design/layoutengine.h"
#include "model/files.h"
#include "model/page.h"
#include "model/programstate.h"
#include "model/sectionfiles.h"
#include "model/sectionkind.h"
#include "model/win1252.h"
#include "model/workimages.h"

#include <QDir>

namespace {

// Whether the options' picture is in the working folder's own images folder
// already, so that nothing is to be taken in: its folder is that folder
// itself (WorkImages::isImagesFolder: never a path that resolves there, as
// a link in the folder's place would), or the options name the picture the
// section (or the page background) shows already, from the images folder
// they were opened on.
bool inImagesFolderAlready(const Page &page, const ProgramState &state, const SectionOptionsState &o,
                           const QString &folder)
{
    if (WorkImages::isImagesFolder(state.work, folder))
        return true;
    const int i = state.currentSection;
    const QByteArray shown = i == Slots::PageBackground ? page.settings.backgroundImage
                             : Page::isSlot(i)          ? page.slot(i).bar.caption
                                                        : QByteArray();
    return folder == state.work.imagesPath() && o.imageName == shown;
}

// Keeps the first failure of a run of writes: the user hears of it once.
void keepFirstError(QString *first, const QString &why)
{
    if (first && first->isEmpty())
        *first = why.isEmpty() ? QStringLiteral("the file could not be written") : why;
}

// Copies a picture into the images folder. The picture of that name there is
// replaced only once the source has been read whole. False, with the reason
// in error, when it was not.
bool copyIntoImagesFolder(const ProgramState &state, const QString &source, const QByteArray &name,
                          QString *error)
{
    QByteArray bytes;
    QString why;
    if (!Files::readAll(source, &bytes, &why)) {
        keepFirstError(error, QStringLiteral("%1 could not be read: %2")
                                  .arg(Win1252::shownInMessage(QDir::toNativeSeparators(source)), why));
        return false;
    }
    // Nothing goes into an images folder that is not the working folder's
    // own, nor over a picture of that name that cannot be read.
    const QString inFolder = WorkFolder::imageInFolder(name);
    if (!state.work.allGiveText({inFolder}, error))
        return false;
    if (!state.work.createImagesFolder()) {
        keepFirstError(error, QStringLiteral("Cannot create the folder %1")
                                  .arg(Win1252::shownInMessage(QDir::toNativeSeparators(state.work.imagesPath()))));
        return false;
    }
    if (!state.work.writeFile(inFolder, bytes, WorkFolder::OnFailure::Refuse, &why)) {
        keepFirstError(error, QStringLiteral("%1 could not be copied into %2: %3")
                                  .arg(Win1252::shownInMessage(QDir::toNativeSeparators(source)),
                                       Win1252::shownInMessage(QDir::toNativeSeparators(state.work.imagesPath())),
                                       why.isEmpty() ? QStringLiteral("the file could not be written") : why));
        return false;
    }
    return true;
}

void setWidth(Paragraph &p, float width)
{
    if (width > 0) // a width that leaves no room is not applied
        p.width = width;
}

// The section's picture: the one of the images folder, so that it is drawn
// from the working folder whatever name that takes later; from where it was
// chosen only when there is no working folder to take it in.
void loadPicture(SectionPicture &image, const ProgramState &state, const QByteArray &name, bool inImagesFolder,
                 const QString &source)
{
    if (!(inImagesFolder ? image.loadPicture(state.work, name) : image.loadPicture(source)))
        image.clearPicture();
}

} // namespace

void WriteParagraphFile(const ProgramState &state, int slot, int paragraph, const QByteArray &bytes,
                        QString *writeError)
{
    if (!state.work.isValid())
        return;
    QString why;
    // The label shows the text: the working folder keeps what its file cannot take.
    if (!state.work.writeFile(SectionFiles::paragraphFile(slot, paragraph), bytes, WorkFolder::OnFailure::Keep, &why))
        keepFirstError(writeError, why);
}

bool ApplyParagraphFonts(Page &page, ProgramState &state, const SectionOptionsState &o,
                         const TextMeasurer &measurer, const LayoutHooks &hooks)
{
    const int slot = state.currentSection;
    if (!Page::isSlot(slot))
        return false;
    SectionSlot &s = page.slot(slot);
    for (int p = 1; p <= 3; ++p) {
        const ParagraphOptions &row = o.row(p);
        Paragraph &para = s.paragraph(p);
        para.fontName = row.fontName;
        QByteArray text = row.sizeText.trimmed();
        text.replace(',', '.');
        bool ok = false;
        const double size = text.toDouble(&ok);
        if (!ok)
            return false;
        for (int n = 1; n <= 7; ++n) {
            if (size == n)
                para.fontSize = HtmlSizes::points(n);
        }
        para.bold = row.bold;
        para.italic = row.italic;
        para.underline = row.underline;
    }
    LayoutSections(page, state, measurer, hooks);
    return true;
}

bool TakeSectionPicture(const Page &page, ProgramState &state, SectionOptionsState &o, QString *error)
{
    const bool hasImage = !o.imageName.isEmpty() && FileNames::isSafeName(o.imageName);
    const QString imagesFolder = state.work.imagesPath();
    const QString folder = o.imageFolder.isEmpty() ? imagesFolder : o.imageFolder;
    if (!hasImage || inImagesFolderAlready(page, state, o, folder))
        return true;
    if (state.work.isValid()) {
        const QString source = QDir(folder).filePath(FileNames::fromBytes(o.imageName));
        if (!copyIntoImagesFolder(state, source, o.imageName, error))
            return false;
        o.imageFolder = imagesFolder;
    }
    state.lastFolder = folder;
    return true;
}

bool ApplySectionOptions(Page &page, ProgramState &state, SectionOptionsState &o,
                         const TextMeasurer &measurer, const LayoutHooks &hooks, QString *writeError,
                         QString *pictureError)
{
    const int i = state.currentSection;

    // The image file first, taken into the images folder from elsewhere:
    // one that cannot be taken in changes nothing.
    if (!TakeSectionPicture(page, state, o, pictureError))
        return false;
    const bool hasImage = !o.imageName.isEmpty() && FileNames::isSafeName(o.imageName);
    const QString imagesFolder = state.work.imagesPath();
    const QString folder = o.imageFolder.isEmpty() ? imagesFolder : o.imageFolder;
    const QString source = QDir(folder).filePath(FileNames::fromBytes(o.imageName));
    // Taken in, the picture is drawn from the images folder, through the
    // working folder; from where it was chosen only without one.
    const bool inImagesFolder = state.work.isValid();

    // 1, 2. The page background.
    if (i == Slots::PageBackground)
        page.settings.backgroundImage = o.imageName;

    // 3. Nothing more for the page background.
    if (!Page::isSlot(i))
        return true;
    SectionSlot &s = page.slot(i);

    // 4, 5. Underline and colours.
    s.bar.visible = o.underline;
    for (int p = 1; p <= 3; ++p)
        s.paragraph(p).foreColor = o.row(p).foreColor;
    for (int p = 1; p <= 3; ++p)
        s.paragraph(p).backColor = o.row(p).backColor;

    // 6. The kind.
    const auto field = SectionKinds::inputFieldKind(s.paragraph(1).caption);
    if (o.kind == KindOption::UserInput) {
        if (!field && state.busyState == Idle) {
            SetParagraphCaption(page, state, measurer, i, 1, QByteArrayLiteral("TEXTBOX"), hooks);
            WriteParagraphFile(state, i, 1, QByteArrayLiteral("TEXTBOX"), writeError);
            SetParagraphCaption(page, state, measurer, i, 3, QByteArrayLiteral("YES"), hooks);
            WriteParagraphFile(state, i, 3, QByteArrayLiteral("YES"), writeError);
            state.activeControlHeight = ForceReflow;
            state.currentSection = qint16(i);
            LayoutSections(page, state, measurer, hooks);
            return true;
        }
    } else if (field && (*field != InputFieldKind::InputSubmitButton || state.busyState == Idle)) {
        SetParagraphCaption(page, state, measurer, i, 1, QByteArray(), hooks);
        WriteParagraphFile(state, i, 1, QByteArray(), writeError);
        SetParagraphCaption(page, state, measurer, i, 3, QByteArray(), hooks);
        WriteParagraphFile(state, i, 3, QByteArray(), writeError);
        s.image.width = 0;
        s.image.height = 0;
        s.paragraph(1).top = 390;
        s.paragraph(1).width = s.boxWidth - 200;
        s.boxHeight = 880;
        const qint32 pageColor = page.settings.backgroundColor;
        for (int p = 1; p <= 3; ++p) {
            s.paragraph(p).backColor = pageColor;
            ParagraphOptions &row = o.row(p);
            row.fontName = QByteArrayLiteral("Arial");
            row.sizeText = QByteArrayLiteral("3");
            row.bold = false;
            row.backColor = pageColor;
            row.foreColor = Colors::Black;
        }
        o.row(1).alignment = AlignLeft;
        o.paragraphCount = 1;
        state.currentSection = qint16(i);
        LayoutSections(page, state, measurer, hooks);
        return true;
    }
    if (o.kind == KindOption::ShopItem) {
        s.paragraph(2).backColor = o.row(1).backColor;
        s.paragraph(3).backColor = o.row(1).backColor;
        s.button.caption = Marks::ShopItemCaption;
        s.image.left = 75;
        state.currentSection = qint16(i);
        ApplyParagraphFonts(page, state, o, measurer, hooks);
        return true;
    }
    s.button.caption = Marks::NormalCaption;
    s.image.width = 0;
    s.image.height = 0;
    s.paragraph(1).top = 390;
    s.paragraph(1).width = s.boxWidth - 200;

    // 7. Text alignment.
    for (int p = 1; p <= 3; ++p)
        s.paragraph(p).alignment = o.row(p).alignment;

    // 8. The image, placed by its alignment.
    state.activeControlHeight = ForceReflow;
    state.currentSection = qint16(i);
    if (hasImage) {
        SectionPicture &img = s.image;
        const float box = s.boxWidth;
        auto tooWide = [&] { return img.width >= box - 250; };
        auto noRoom = [&] {
            o.paragraphCount = 0;
            img.left = 75;
            img.visible = true;
        };
        switch (o.imageAlignment) {
        case ImageAlignOption::Left:
            img.left = 75;
            s.bar.caption = o.imageName;
            loadPicture(img, state, o.imageName, inImagesFolder, source);
            if (tooWide())
                noRoom();
            img.visible = true;
            s.paragraph(1).top = img.top;
            for (int p = 1; p <= 3; ++p) {
                s.paragraph(p).left = img.width + 200;
                setWidth(s.paragraph(p), box - img.width - 320);
            }
            FitSectionToImage(page, state);
            break;
        case ImageAlignOption::Center:
            s.bar.caption = o.imageName;
            loadPicture(img, state, o.imageName, inImagesFolder, source);
            if (tooWide()) {
                noRoom();
            } else {
                img.left = (box - img.width) / 2;
                img.visible = true;
                s.paragraph(1).left = 75;
                s.paragraph(1).top = img.height + 400;
                for (int p = 1; p <= 3; ++p)
                    setWidth(s.paragraph(p), box - 200);
            }
            break;
        case ImageAlignOption::Right:
            s.bar.caption = o.imageName;
            loadPicture(img, state, o.imageName, inImagesFolder, source);
            if (tooWide()) {
                noRoom();
            } else {
                img.visible = true;
                s.paragraph(1).top = img.top;
                s.paragraph(1).left = 75;
                setWidth(s.paragraph(1), box - img.width - 320);
                img.left = s.paragraph(1).width + 200;
                FitSectionToImage(page, state);
            }
            break;
        }
    }

    // 9. The paragraph count.
    if (o.paragraphCount >= 0) {
        for (int p = 1; p <= 3; ++p)
            s.paragraph(p).visible = p <= o.paragraphCount;
    }

    // 10. Fonts and the re-layout.
    ApplyParagraphFonts(page, state, o, measurer, hooks);
    return true;
}
