/*
 * Formatting commands for the page model. Each change goes to the label chosen by CurrentSection
 * and CurrentParagraph, which currentLabel finds and apply guards. setBackColor also keeps the
 * shared background of a shop item. setParagraphCount works on a slot number given by the caller
 * rather than on the program state.
 */
#include "editing/formatcommands.h"

#include "editing/editrules.h"
#include "model/page.h"
#include "model/programstate.h"
#include "model/sectionkind.h"

namespace FormatCommands {

Paragraph *currentLabel(Page &page, const ProgramState &state)
{
    // A label exists only for a slot section and a paragraph 1 to 3, so any other state, such as
    // no section at all, gives nullptr.
    if (!Page::isSlot(state.currentSection) || state.currentParagraph < 1 || state.currentParagraph > 3)
        return nullptr;
    return &page.slot(state.currentSection).paragraph(state.currentParagraph);
}

namespace {
template<typename Apply>
bool apply(Page &page, const ProgramState &state, Apply &&f)
{
    // Every setter goes through here, so each one changes nothing and returns false in the same
    // cases.
    Paragraph *p = currentLabel(page, state);
    if (!p)
        return false;
    f(*p);
    return true;
}
} // namespace

bool setFontName(Page &page, const ProgramState &state, const QByteArray &fontName)
{
    return apply(page, state, [&](Paragraph &p) { p.fontName = fontName; });
}

bool setFontSize(Page &page, const ProgramState &state, float points)
{
    return apply(page, state, [&](Paragraph &p) { p.fontSize = points; });
}

bool setBold(Page &page, const ProgramState &state, bool on)
{
    return apply(page, state, [&](Paragraph &p) { p.bold = on; });
}

bool setItalic(Page &page, const ProgramState &state, bool on)
{
    return apply(page, state, [&](Paragraph &p) { p.italic = on; });
}

bool setUnderline(Page &page, const ProgramState &state, bool on)
{
    return apply(page, state, [&](Paragraph &p) { p.underline = on; });
}

bool setAlignment(Page &page, const ProgramState &state, qint16 alignment)
{
    return apply(page, state, [&](Paragraph &p) { p.alignment = alignment; });
}

bool setTextColor(Page &page, const ProgramState &state, qint32 color)
{
    return apply(page, state, [&](Paragraph &p) { p.foreColor = color; });
}

bool setBackColor(Page &page, const ProgramState &state, qint32 color)
{
    if (!apply(page, state, [&](Paragraph &p) { p.backColor = color; }))
        return false;
    // apply has already checked that the section is a slot, so this lookup is always valid here.
    SectionSlot &slot = page.slot(state.currentSection);
    // Paragraph 1 also colours 2, and 2 also colours 1; paragraph 3, or a slot without the shop
    // item mark, changes only the current label.
    if (SectionKinds::hasShopItemMark(slot) && state.currentParagraph != 3)
        slot.paragraph(state.currentParagraph == 1 ? 2 : 1).backColor = color;
    return true;
}

bool setParagraphCount(Page &page, int slot, int count)
{
    if (!Page::isSlot(slot) || count < 0 || count > 3)
        return false;
    // Element n-1 tells whether paragraph n is shown; for example, count 2 should give shown,
    // shown, hidden.
    const std::array<bool, 3> shown = EditRules::paragraphVisibility(count);
    for (int n = 1; n <= 3; ++n)
        page.slot(slot).paragraph(n).visible = shown[std::size_t(n - 1)];
    return true;
}

} // namespace FormatCommands
