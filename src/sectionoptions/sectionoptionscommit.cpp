#include "sectionoptions/sectionoptionscommit.h"

#include "design/layoutengine.h"
#include "model/page.h"
#include "model/programstate.h"
#include "model/sectionfiles.h"
#include "model/sectionkind.h"
#include "model/shopitemfilters.h"
#include "sectionoptions/sectionoptionsapply.h"

#include <optional>

namespace {

const QByteArray CrLf = QByteArrayLiteral("\r\n");

// The picture leaves the options: no image name, and no cart box on the
// cart picture.
void dropImageFromOptions(const SectionSlot &s, SectionOptionsState &o)
{
    o.imageName.clear();
    if (s.bar.caption == Marks::CartImageName)
        o.cartShow = false;
}

// The picture leaves the slot and the paragraphs take the box's width; the
// options are left as they are.
void removePictureFromSlot(Page &page, SectionSlot &s, int i)
{
    s.image.clearPicture();
    s.bar.caption.clear();
    s.image.width = 0;
    s.image.height = 0;
    s.image.left = 75;
    s.paragraph(1).left = 75;
    s.paragraph(1).top = 390;
    const bool fullWidth = s.boxLeft == 0 && Page::isSlot(i + 1) && s.boxTop < page.slot(i + 1).boxTop;
    for (int p = 1; p <= 3; ++p)
        s.paragraph(p).width = fullWidth ? 9045 : s.boxWidth - 200;
}

// The picture leaves the options and the slot.
void removePictureFromOptionsAndSlot(Page &page, SectionSlot &s, int i, SectionOptionsState &o)
{
    dropImageFromOptions(s, o);
    removePictureFromSlot(page, s, i);
}

// The paragraph text of a file the OK has read already (and found readable):
// empty for a missing file or a link in its place; nothing when it cannot be
// read after all.
std::optional<QByteArray> paragraphText(const ProgramState &state, int slot, int paragraph)
{
    const WorkFileRead read = state.work.read(SectionFiles::paragraphFile(slot, paragraph));
    if (!read.givesText())
        return std::nullopt;
    return read.bytes;
}

// The paragraph files OK reads before it writes them: paragraph 1 when the
// plain HTML marker comes or goes, all three when the section becomes a
// shop item (their texts are filtered).
QStringList filesOkReads(const Page &page, const SectionOptionsState &o, int i)
{
    QStringList files;
    if (!Page::isSlot(i))
        return files;
    const SectionSlot &s = page.slot(i);
    const bool marked = s.paragraph(1).caption.startsWith(Marks::HtmlMarker);
    if (marked != (o.kind == KindOption::PlainHtml))
        files << SectionFiles::paragraphFile(i, 1);
    if (o.kind == KindOption::ShopItem && !SectionKinds::hasShopItemMark(s))
        for (int p = 1; p <= 3; ++p)
            if (!files.contains(SectionFiles::paragraphFile(i, p)))
                files << SectionFiles::paragraphFile(i, p);
    return files;
}

// What OK makes of a section's options before it applies them, on the
// options alone: the "Shopping Cart" box becomes the cart picture from the
// work root, and a section made plain HTML takes one paragraph in Courier
// and no picture. True when the box was cleared on the cart picture, which
// then leaves the section.
bool settleOptions(const ProgramState &state, SectionOptionsState &o)
{
    bool removeCart = false;
    if (o.cartShow) {
        o.imageFolder = state.work.workRoot();
        o.imageName = Marks::CartImageName;
        o.paragraphCount = 0;
    } else if (o.imageName == Marks::CartImageName) {
        o.imageName.clear();
        removeCart = true;
    }
    if (o.kind == KindOption::PlainHtml) {
        o.paragraphCount = 1;
        o.imageName.clear();
        ParagraphOptions &row = o.row(1);
        row.fontName = QByteArrayLiteral("Courier");
        row.backColor = Colors::White;
        row.foreColor = Colors::Black;
        row.sizeText = QByteArrayLiteral("3");
    }
    return removeCart;
}

// Everything of OK that can fail, before anything changes: the files it
// reads and the picture it takes into the images folder. On success `o`
// holds the options OK applies and removeCart says whether the cart picture
// leaves the section.
bool prepare(const Page &page, ProgramState &state, SectionOptionsState &o, int i, bool *removeCart,
             QString *readError, QString *pictureError)
{
    if (state.work.isValid() && !state.work.allGiveText(filesOkReads(page, o, i), readError))
        return false;
    SectionOptionsState settled = o;
    *removeCart = Page::isSlot(i) && settleOptions(state, settled);
    if (!TakeSectionPicture(page, state, settled, pictureError))
        return false;
    o = settled;
    return true;
}

// Adds or removes the plain HTML marker line of paragraph 1 (the options
// are settled already).
void markPlainHtml(Page &page, ProgramState &state, const SectionOptionsState &o, int i,
                   const TextMeasurer &measurer, const LayoutHooks &hooks, QString *writeError)
{
    SectionSlot &s = page.slot(i);
    const QByteArray caption = s.paragraph(1).caption;
    const bool marked = caption.startsWith(Marks::HtmlMarker);
    if (o.kind == KindOption::PlainHtml) {
        s.paragraph(1).left = 75;
        s.bar.caption.clear();
        if (!marked) {
            SetParagraphCaption(page, state, measurer, i, 1, Marks::HtmlMarker + CrLf + caption, hooks);
            if (state.work.isValid())
                if (const std::optional<QByteArray> bytes = paragraphText(state, i, 1))
                    WriteParagraphFile(state, i, 1, Marks::HtmlMarker + CrLf + *bytes, writeError);
        }
        return;
    }
    if (!marked)
        return;
    // Leaving plain HTML: the marker goes, and the line break behind it.
    QByteArray rest = caption.mid(Marks::HtmlMarker.size());
    qsizetype cut = Marks::HtmlMarker.size();
    if (rest.startsWith(CrLf)) {
        rest = rest.mid(2);
        cut += 2;
    }
    SetParagraphCaption(page, state, measurer, i, 1, rest, hooks);
    if (state.work.isValid())
        if (const std::optional<QByteArray> bytes = paragraphText(state, i, 1); bytes && !bytes->isEmpty())
            WriteParagraphFile(state, i, 1, bytes->mid(cut), writeError);
}

// A section made a shop item brings the texts it had: they keep only what the
// shop-item editor lets through, in the labels and in the paragraph files
// alike, so that the design window shows what the page will hold.
void keepShopItemCharacters(Page &page, ProgramState &state, int i, const TextMeasurer &measurer,
                            const LayoutHooks &hooks, QString *writeError)
{
    const auto kept = [](int paragraph, const QByteArray &text) {
        switch (paragraph) {
        case 1: return ShopItemFilters::code(text);
        case 2: return ShopItemFilters::description(text);
        default: return ShopItemFilters::price(text);
        }
    };
    for (int p = 1; p <= 3; ++p) {
        const QByteArray caption = page.slot(i).paragraph(p).caption;
        const QByteArray shown = kept(p, caption);
        if (shown != caption)
            SetParagraphCaption(page, state, measurer, i, p, shown, hooks);
        if (!state.work.isValid())
            continue;
        const std::optional<QByteArray> bytes = paragraphText(state, i, p); // a missing file is an empty text
        if (!bytes)
            continue;
        const QByteArray filed = kept(p, *bytes);
        if (filed != *bytes)
            WriteParagraphFile(state, i, p, filed, writeError);
    }
}

// The OK itself, once prepare() has settled the options.
void commit(Page &page, ProgramState &state, SectionOptionsState &o, bool removeCart, const TextMeasurer &measurer,
            const LayoutHooks &hooks, QString *writeError)
{
    state.modified = UnsavedChanges;
    const qint16 saved = state.currentSection;
    const int i = saved;
    const bool wasShopItem = Page::isSlot(i) && SectionKinds::hasShopItemMark(page.slot(i));
    if (Page::isSlot(i)) {
        if (removeCart)
            removePictureFromOptionsAndSlot(page, page.slot(i), i, o);
        markPlainHtml(page, state, o, i, measurer, hooks, writeError);
        state.currentSection = saved;
    }
    // The picture is in the images folder already: the runs take nothing.
    ApplySectionOptions(page, state, o, measurer, hooks, writeError);
    state.currentSection = saved;
    ApplySectionOptions(page, state, o, measurer, hooks, writeError);
    if (Page::isSlot(i) && !wasShopItem && SectionKinds::hasShopItemMark(page.slot(i)))
        keepShopItemCharacters(page, state, i, measurer, hooks, writeError);
    state.busyState = Idle;
    if (removeCart) {
        state.currentSection = 0;
        LayoutSections(page, state, measurer, hooks);
    }
    state.currentSection = saved;
}

} // namespace

bool CommitSectionOptions(Page &page, ProgramState &state, SectionOptionsState &o,
                          const TextMeasurer &measurer, const LayoutHooks &hooks, QString *writeError,
                          QString *readError, QString *pictureError)
{
    bool removeCart = false;
    if (!prepare(page, state, o, state.currentSection, &removeCart, readError, pictureError))
        return false;
    commit(page, state, o, removeCart, measurer, hooks, writeError);
    return true;
}

bool RemoveSectionImage(Page &page, ProgramState &state, SectionOptionsState &o,
                        const TextMeasurer &measurer, const LayoutHooks &hooks, QString *writeError,
                        QString *readError, QString *pictureError)
{
    const int i = state.currentSection;
    if (i == Slots::PageBackground) {
        page.settings.backgroundImage.clear();
        o.imageName.clear();
        return true;
    }
    if (!Page::isSlot(i))
        return true;
    // The picture leaves only with an OK that can run whole.
    SectionOptionsState without = o;
    dropImageFromOptions(page.slot(i), without);
    bool removeCart = false;
    if (!prepare(page, state, without, i, &removeCart, readError, pictureError))
        return false;
    // The options are settled: a ticked cart box has become the cart
    // picture, which the section shows once the OK has run.
    o = without;
    removePictureFromSlot(page, page.slot(i), i);
    commit(page, state, o, removeCart, measurer, hooks, writeError);
    state.currentSection = 0;
    LayoutSections(page, state, measurer, hooks);
    return true;
}
