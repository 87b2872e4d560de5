/*
 * Turns one page section into table-based HTML appended to ctx.out. WriteSectionHtml writes the
 * section's anchor and picks a variant from the box geometry; WriteSectionVariant then picks a
 * writer by the section's kind, with plain HTML, cart display and design frames written here and
 * input fields and shop items written by their own writers. The Left and Right variants work as a
 * pair: Left leaves the outer two-column table and its first cell open, and Right begins with
 * "</td><td" and closes that table, so a Left section has to come just before its Right partner in
 * the output.
 */
#include "output/sectionwriter.h"

#include "model/constants.h"
#include "model/page.h"
#include "model/sectionfiles.h"
#include "model/sectionkind.h"
#include "model/workfolder.h"
#include "output/designcontent.h"
#include "output/htmltags.h"
#include "output/inputfieldhtml.h"
#include "output/outputcontext.h"
#include "output/outputimages.h"
#include "output/shopitemhtml.h"

namespace {

using HtmlTags::CRLF;
using HtmlTags::ValuePlace;

// Only the inner table is closed below. For Left, the outer table and its 300-wide cell stay open
// for the Right section that follows, and Right closes the outer table at the end.
void writePlainHtml(OutputContext &ctx, int slot, SectionVariant variant)
{
    const SectionSlot &s = ctx.page.slot(slot);
    const QByteArray W = ctx.pageWidth();
    QByteArray &out = ctx.out;
    switch (variant) {
    case SectionVariant::Full:
        out += "<table border=0 width=" + W + " cellpadding=0 cellspacing=0><tr><td valign=top>" + CRLF;
        break;
    case SectionVariant::Left:
        out += "<table border=0 width=" + W + " cellpadding=0 cellspacing=0><tr><td width=300 valign=top>" + CRLF;
        out += "<table border=0 width=50% cellpadding=0 cellspacing=0><tr><td>" + CRLF;
        break;
    case SectionVariant::Right:
        out += "</td><td width=50% valign=top>" + CRLF;
        out += "<table border=0 width=100% cellpadding=0 cellspacing=0><tr><td>" + CRLF;
        break;
    }
    QByteArray text;
    // After a failed read, Full still goes on with whatever text holds, so its table is closed. A
    // half that fails returns with its tables still open.
    if (!ctx.readWorkFile(SectionFiles::paragraphFile(slot, 1), &text) && variant != SectionVariant::Full)
        return; // a half ends at its first failure
    out += CRLF + text + CRLF;
    out += "</td></tr></table>" + CRLF;
    if (s.bar.visible) {
        // Halves draw the rule at half the page width from the settings, not at the full width W.
        const QByteArray width =
            variant == SectionVariant::Full
            ? W
            : HtmlTags::unquotedValue(HalfPageWidth(ctx.page.settings.pageWidth), ValuePlace::BeforeAttribute);
        out += "<hr width=" + width + ">" + CRLF;
    }
    if (variant == SectionVariant::Right)
        out += "</td></tr></table>" + CRLF;
}

// Sets the cart's alignment in the Full variant from the picture's left edge. Exactly 75 gives
// left, and anything above 75 but below paragraph 1's width plus 200 gives center. Everything else
// gives right, including values below 75. Example: with a width of 4000, left 1000 gives center
// and left 4300 gives right.
QByteArray cartAlignment(const SectionSlot &s)
{
    const float left = s.image.left;
    if (left == 75)
        return QByteArrayLiteral("left");
    if (left > 75 && left < s.paragraph(1).width + 200)
        return QByteArrayLiteral("center");
    return QByteArrayLiteral("right");
}

void writeCartDisplay(OutputContext &ctx, int slot, SectionVariant variant)
{
    const SectionSlot &s = ctx.page.slot(slot);
    const QByteArray W = ctx.pageWidth();
    QByteArray &out = ctx.out;

    ctx.finishPictureCopies(); // a section picture may bear a cart picture's name: the cart's comes last
    // A cart picture that could not be copied is reported, and the section is still written.
    for (const UnwrittenFile &picture : OutputImages::copyCartPictures(ctx.work.workRoot(), ctx.outputFolder))
        ctx.reportUnwritten(picture);

    // Built once and shared by all three variants.
    static const QByteArray script = "<script language=JavaScript>displayCart();" + CRLF + "</script>";
    switch (variant) {
    case SectionVariant::Full:
        out += "<table border=0 width=" + W + " cellpadding=0 cellspacing=0><tr><td valign=top>" + CRLF;
        out += "<table border=0 cellpadding=3 cellspacing=0 align=top width=100%><tr><td align=" + cartAlignment(s)
            + ">";
        out += script + "</td></tr></table>" + CRLF;
        out += "</td></tr></table>" + CRLF;
        if (s.bar.visible)
            out += "<hr width=" + W + ">" + CRLF;
        break;
    case SectionVariant::Left:
        // The halves do not use cartAlignment: the left half is always aligned left and the right
        // half always aligned right.
        out += "<table border=0 width=" + W + " cellpadding=0 cellspacing=0><tr><td width=50% valign=top>" + CRLF;
        out += "<table border=0 width=100% cellpadding=0 cellspacing=0><tr><td>" + CRLF;
        out += "<table border=0 cellpadding=3 cellspacing=0 align=top><tr><td align=left>";
        out += script + "</td></tr></table>" + CRLF;
        if (s.bar.visible)
            out += "<hr>" + CRLF;
        // This closes the inner 100% table only; the outer row stays open for the Right section.
        out += "</td></tr></table>" + CRLF;
        break;
    case SectionVariant::Right:
        out += "</td><td width=50% valign=top align=right>" + CRLF;
        out += "<table border=0 cellpadding=3 cellspacing=0 align=top><tr><td align=right>";
        out += script + "</td></tr></table>" + CRLF;
        if (s.bar.visible)
            out += "<hr>" + CRLF;
        out += "</td></tr></table>" + CRLF;
        break;
    }
}

void writeDesignFrame(OutputContext &ctx, int slot, SectionVariant variant)
{
    const SectionSlot &s = ctx.page.slot(slot);
    const QByteArray W = ctx.pageWidth();
    QByteArray &out = ctx.out;
    switch (variant) {
    case SectionVariant::Full:
        out += "<table border=0 width=" + W + " cellpadding=0 cellspacing=0><tr>" + CRLF;
        WriteDesignContent(ctx, slot);
        out += CRLF + "</td></tr></table>";
        if (s.bar.visible)
            out += "<hr width=" + W + ">" + CRLF;
        break;
    case SectionVariant::Left:
        out += "<table border=0 width=" + W + " cellpadding=0 cellspacing=0><tr><td width=50% valign=top>" + CRLF;
        out += "<table border=0 width=100% cellpadding=0 cellspacing=0><tr>" + CRLF;
        WriteDesignContent(ctx, slot);
        out += "</td></tr></table>";
        if (s.bar.visible)
            out += "<hr>" + CRLF;
        break;
    case SectionVariant::Right:
        out += "</td><td width=50% valign=top>" + CRLF;
        // The right half aligns its row to the right, as the cart and shop item halves do.
        out += "<table border=0 width=100% cellpadding=0 cellspacing=0><tr align=right>" + CRLF;
        WriteDesignContent(ctx, slot);
        out += "</td></tr></table>";
        if (s.bar.visible)
            out += "<hr>" + CRLF;
        out += CRLF + "</td></tr></table>";
        break;
    }
}

} // namespace

// Any slot that Page::isSlot rejects writes nothing. Otherwise the writer is chosen from the kind
// SectionKinds::writerKind gives for the slot, not from the slot's own fields.
void WriteSectionVariant(OutputContext &ctx, int slot, SectionVariant variant)
{
    if (!Page::isSlot(slot))
        return;
    switch (SectionKinds::writerKind(ctx.page.slot(slot))) {
    case SectionKind::PlainHtmlSection:
        writePlainHtml(ctx, slot, variant);
        break;
    case SectionKind::CartSection:
        writeCartDisplay(ctx, slot, variant);
        break;
    case SectionKind::UserInputSection:
        WriteInputFieldHtml(ctx, slot, variant);
        break;
    case SectionKind::ShopItemSection:
        WriteShopItemHtml(ctx, slot, variant);
        break;
    case SectionKind::DesignSection:
        writeDesignFrame(ctx, slot, variant);
        break;
    }
}

void WriteFullSection(OutputContext &ctx, int slot) { WriteSectionVariant(ctx, slot, SectionVariant::Full); }
void WriteLeftSection(OutputContext &ctx, int slot) { WriteSectionVariant(ctx, slot, SectionVariant::Left); }
void WriteRightSection(OutputContext &ctx, int slot) { WriteSectionVariant(ctx, slot, SectionVariant::Right); }

void WriteSectionHtml(OutputContext &ctx, int slot)
{
    if (!Page::isSlot(slot))
        return;
    // The anchor is written before the width check, so a section whose box matches no variant
    // still leaves its anchor in the output.
    const QByteArray anchor = ctx.workFile(SectionFiles::anchorFile(slot));
    if (!anchor.isEmpty())
        ctx.out += "<a name=" + HtmlTags::unquotedValue(anchor, ValuePlace::LastInTag) + "></a>";
    const SectionSlot &s = ctx.page.slot(slot);
    // Example: a HalfBoxWidth box at boxLeft 0 is written as Left, and at any positive boxLeft as
    // Right. A half box with a negative boxLeft, or any width other than the two constants, gets
    // no section HTML.
    if (s.boxWidth == Geometry::FullBoxWidth)
        WriteFullSection(ctx, slot);
    else if (s.boxWidth == Geometry::HalfBoxWidth && s.boxLeft == 0)
        WriteLeftSection(ctx, slot);
    else if (s.boxWidth == Geometry::HalfBoxWidth && s.boxLeft > 0)
        WriteRightSection(ctx, slot);
}
