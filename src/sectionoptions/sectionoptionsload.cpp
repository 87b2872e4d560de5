/*
 * Reads one slot of the page into the Section Options dialog state, and works out which
 * arrangement buttons a slot allows. OpenSectionOptions starts from a fresh state for
 * state.currentSection, takes the kind from the slot's marks and the cart box from its bar
 * caption, then hands over to LoadSectionOptions. LoadSectionOptions copies colours, alignments,
 * fonts, sizes, the image name and the paragraph count, and asks imageAlignmentOf for the
 * picture's alignment. addSectionButtons does not use the dialog state; it reads only the boxes'
 * left edges and visibility.
 */
#include "sectionoptions/sectionoptionsload.h"

#include "model/page.h"
#include "model/programstate.h"
#include "model/sectionkind.h"

AddSectionButtons addSectionButtons(const Page &page, int slot)
{
    AddSectionButtons b;
    if (!Page::isSlot(slot))
        return b;
    // A box whose left edge is past 0 sits beside another, so nothing can be added above it or
    // beside it.
    if (page.slot(slot).boxLeft > 0)
        b.up = b.left = b.right = false;
    // When the next slot's box starts past 0, this slot has a neighbour to its right, so nothing
    // can be added beside it or below it.
    if (Page::isSlot(slot + 1) && page.slot(slot + 1).boxLeft > 0)
        b.left = b.right = b.down = false;
    // Once the last stored slot is visible, every slot is in use and no insert is allowed.
    if (page.slot(Slots::MaxStored - 1).boxVisible)
        b.left = b.right = b.down = b.up = false;
    // A hidden slot 1 means the page shows only one section.
    if (!page.slot(1).boxVisible)
        b.deleteSection = false;
    return b;
}

ImageAlignOption imageAlignmentOf(const Page &page, int slot)
{
    const SectionSlot &s = page.slot(slot);
    ImageAlignOption a = ImageAlignOption::Right;
    // The checks run in order and a later one overrides an earlier one. With image.left 3000, a
    // paragraph 1 width of 4000 gives 4200 > 3000, so Center; a width of 2000 gives 2200, so
    // Right. A hidden picture always reads as Left.
    if (s.image.left == 75)
        a = ImageAlignOption::Left;
    if (s.image.left > 75 && s.paragraph(1).width + 200 > s.image.left)
        a = ImageAlignOption::Center;
    if (!s.image.visible)
        a = ImageAlignOption::Left;
    return a;
}

bool LoadSectionOptions(const Page &page, int slot, SectionOptionsState &o)
{
    if (!Page::isSlot(slot))
        return false;
    const SectionSlot &s = page.slot(slot);

    // The marks decide ShopItem and UserInput. A kind the slot no longer carries falls back to
    // NoKind, while Design and PlainHtml are left alone. When a slot has both marks, UserInput
    // wins because it is checked second.
    if (SectionKinds::hasShopItemMark(s))
        o.kind = KindOption::ShopItem;
    else if (o.kind == KindOption::ShopItem)
        o.kind = KindOption::NoKind;
    if (SectionKinds::hasInputFieldMark(s))
        o.kind = KindOption::UserInput;
    else if (o.kind == KindOption::UserInput)
        o.kind = KindOption::NoKind;

    // Ends as the highest visible paragraph number, or 0 when none is visible. For example,
    // visible paragraphs 1 and 3 give 3.
    o.paragraphCount = 0;
    for (int p = 1; p <= 3; ++p) {
        o.row(p).foreColor = s.paragraph(p).foreColor;
        o.row(p).backColor = s.paragraph(p).backColor;
    }
    o.underline = s.bar.visible;
    for (int p = 1; p <= 3; ++p) {
        const qint16 a = s.paragraph(p).alignment;
        // Any other alignment value keeps the row's previous alignment.
        if (a == AlignLeft || a == AlignCentre || a == AlignRight)
            o.row(p).alignment = a;
    }
    o.imageName = s.bar.caption;
    // This only turns Remove on; a slot without an image leaves the flag as it was.
    if (!o.imageName.isEmpty())
        o.removeEnabled = true;
    for (int p = 1; p <= 3; ++p) {
        const Paragraph &para = s.paragraph(p);
        ParagraphOptions &row = o.row(p);
        // Above 36 points there is no size text, so the row keeps its old one.
        if (const auto size = HtmlSizes::sizeText(para.fontSize))
            row.sizeText = *size;
        row.bold = para.bold;
        row.italic = para.italic;
        row.underline = para.underline;
        row.fontName = para.fontName;
        if (para.visible)
            o.paragraphCount = p;
    }
    o.imageAlignment = imageAlignmentOf(page, slot);
    o.okEnabled = false;
    return true;
}

SectionOptionsState OpenSectionOptions(const Page &page, const ProgramState &state)
{
    SectionOptionsState o;
    const int slot = state.currentSection;
    // The images folder is set even for the page background.
    o.imageFolder = state.work.imagesPath();
    if (slot == Slots::PageBackground) {
        o.imageName = page.settings.backgroundImage;
        o.okEnabled = !o.imageName.isEmpty();
        o.removeEnabled = !o.imageName.isEmpty();
        return o;
    }
    if (!Page::isSlot(slot))
        return o;
    const SectionSlot &s = page.slot(slot);
    // The marks are checked in order, so a later match overrides an earlier one.
    // LoadSectionOptions then applies its own shop-item and input checks on top of the result.
    if (SectionKinds::hasShopItemMark(s))
        o.kind = KindOption::ShopItem;
    if (SectionKinds::hasInputFieldMark(s))
        o.kind = KindOption::UserInput;
    if (SectionKinds::hasPlainHtmlMark(s))
        o.kind = KindOption::PlainHtml;
    o.cartShow = s.bar.caption == Marks::CartImageName;
    LoadSectionOptions(page, slot, o);
    return o;
}
