/*
 * Appends to ctx.out the HTML for one section of the page. An optional picture is placed to the
 * left, centred or to the right according to its left position. It is followed by up to three
 * paragraph tables whose text comes from the section's paragraph files, with the section's links
 * put in. Section files are read through OutputContext. Picture problems are reported there, and
 * during an output run the picture is also copied into the output images folder.
 */
#include "output/designcontent.h"

#include "model/constants.h"
#include "model/htmlcolor.h"
#include "model/page.h"
#include "model/sectionfiles.h"
#include "model/win1252.h"
#include "model/workfolder.h"
#include "output/htmltags.h"
#include "output/imagesize.h"
#include "output/linkrecords.h"
#include "output/outputcontext.h"
#include "output/outputimages.h"
#include "output/texttransforms.h"

#include <QFile>

namespace {

using HtmlTags::CRLF;

enum class ImagePlace { None, Left, Centre, Right };

// The image link file holds the address and, when a frame target was chosen,
// '"' " target=" '"' and the target (split at its first such join, as the link
// manager reads it back). Each side is a plain text inside its own quotes.
QByteArray imageLinkAttributes(const QByteArray &link)
{
    // Only the first join splits the text. For example, 'page.htm" target="_top' gives
    // quotedValue("page.htm"), then the join, then quotedValue("_top").
    static const QByteArray join = QByteArrayLiteral("\" target=\"");
    const qsizetype at = link.indexOf(join);
    if (at < 0)
        return HtmlTags::quotedValue(link);
    return HtmlTags::quotedValue(link.left(at)) + join + HtmlTags::quotedValue(link.mid(at + join.size()));
}

QByteArray paragraphText(OutputContext &ctx, int slot, int n, const QList<LinkRecord> &links)
{
    QByteArray text;
    // When the read fails, the text comes back without links put in or escaping done.
    if (!ctx.readWorkFile(SectionFiles::paragraphFile(slot, n), &text))
        return text;
    // Links are put into the raw text first, and the whole result is escaped after that.
    return EscapeHtmlText(InsertAllLinks(text, links, ctx.linkBudget, slot));
}

void writeParagraphTable(OutputContext &ctx, int slot, int n, const QList<LinkRecord> &links)
{
    const Paragraph &p = ctx.page.slot(slot).paragraph(n);
    QByteArray &out = ctx.out;
    // Paragraph 1 starts flush with the line, while later ones are indented by three spaces.
    out.append(n == 1 ? "<table border=0" : "   <table border=0");
    // A colour is given only when it differs from the page's background. A hidden first paragraph
    // never gets one.
    if (p.backColor != ctx.page.settings.backgroundColor && (n != 1 || p.visible))
        out.append(" bgcolor=").append(HtmlColor(p.backColor));
    out.append(" cellpadding=3 cellspacing=0 align=top width=100%><tr><td>\r\n   ")
        .append(HtmlTags::fontTag(p))
        .append("\r\n    ");
    switch (p.alignment) {
    case AlignLeft:
        out.append("<p align=left>");
        break;
    case AlignRight:
        out.append("<p align=right>");
        break;
    case AlignCentre:
        // Only paragraph 1 is centred with a center tag and a leading non-breaking space; later
        // paragraphs use a centred p tag.
        out.append(n == 1 ? "<center>&nbsp;" : "<p align=center>");
        break;
    default:
        break;
    }
    out.append(HtmlTags::openStyles(p)).append(paragraphText(ctx, slot, n, links)).append(HtmlTags::closeStyles(p));
    // A hidden first paragraph closes its table with no trailing non-breaking space.
    out.append(n == 1 && !p.visible ? "\r\n    </td></tr></table>" : "\r\n    &nbsp;</td></tr></table>");
}

} // namespace

void WriteDesignContent(OutputContext &ctx, int slot)
{
    const SectionSlot &s = ctx.page.slot(slot);
    const Paragraph &p1 = s.paragraph(1);
    QByteArray &out = ctx.out;

    const QByteArray &imageName = s.imageFile();
    ImagePlace place = ImagePlace::None;
    QByteArray imageCell;
    QByteArray centredBlock;
    if (!imageName.isEmpty()) {
        QByteArray size;
        // A name that fails this check is neither measured nor copied; it is only reported.
        if (FileNames::isSafeName(imageName)) {
            // One read serves the size and, during an output run, the copy.
            const QString source = ctx.work.imagePath(imageName);
            QByteArray bytes;
            const ImageSize measured = ctx.workImageSize(imageName, &bytes);
            if (!measured.error.isEmpty())
                ctx.report(measured.error, ImageFileErrorTitle);
            size = measured.attribute;
            // The picture is copied when measuring it succeeded, or when it failed but bytes were
            // still read.
            if (ctx.outputRun && !ctx.outputFolder.isEmpty() && (measured.error.isEmpty() || !bytes.isEmpty()))
                ctx.copyPicture(source, bytes, ctx.outputImagesFolder() + QLatin1Char('/') + FileNames::fromBytes(imageName));
        } else {
            // One pass, so that a "%2" in the name stays as it is; sections
            // are numbered from 1, as the page's load warnings number them.
            ctx.report(QStringLiteral("The picture name \"%1\" of section %2 cannot be used as a file name.")
                           .arg(Win1252::shownInMessage(imageName), QString::number(slot + 1)));
        }

        const float left = s.image.left;
        // Exactly 75 means left. Otherwise the first paragraph's width sets the limit: with a
        // width of 300, a left of 100 is centred (100 < 500) and a left of 500 is right.
        if (left == 75)
            place = ImagePlace::Left;
        else if (left > 75 && left < p1.width + 200)
            place = ImagePlace::Centre;
        else
            place = ImagePlace::Right;

        const QByteArray link = ctx.workFile(SectionFiles::imageLinkFile(slot));
        const QByteArray alt = ctx.workFile(SectionFiles::altTextFile(slot));
        // An empty image link file gives the picture no anchor, and the same goes for alt text.
        const QByteArray linkOpen = link.isEmpty() ? QByteArray() : "<a href=\"" + imageLinkAttributes(link) + "\">";
        const QByteArray linkClose = link.isEmpty() ? QByteArray() : QByteArrayLiteral("</a>");
        const QByteArray altAttribute = alt.isEmpty() ? QByteArray() : " alt=\"" + HtmlTags::quotedValue(alt) + "\"";
        const QByteArray img = "<img src=\"images/" + HtmlTags::urlFileName(imageName) + "\"";
        // A centred picture becomes a block of its own above the paragraphs. A right-hand cell
        // first closes the text cell and leaves its own cell open.
        if (place == ImagePlace::Centre) {
            centredBlock = "<center>" + CRLF + linkOpen + img + altAttribute + size + " border=0>" + linkClose + CRLF
                + "</center>" + CRLF;
        } else {
            const bool isLeft = place == ImagePlace::Left;
            imageCell = CRLF + (isLeft ? "<td width=1% valign=top>" : "</td><td width=1% valign=top>") + linkOpen + img
                + (isLeft ? " border=0 align=left hspace=5 vspace=3" : " border=0 align=right hspace=5 vspace=3")
                + altAttribute + size + ">" + linkClose + (isLeft ? "</td>" : "") + CRLF;
        }
    }

    const QList<LinkRecord> links = ParseLinkRecords(ctx.workFile(SectionFiles::linkFile(slot)));
    // A half-width box whose left edge is past zero counts as the right half, and its spanning
    // rows are aligned right.
    const bool rightHalf = s.boxWidth == Geometry::HalfBoxWidth && s.boxLeft > 0;
    const QByteArray spanRow = rightHalf ? QByteArrayLiteral("</td></tr><tr><td valign=top colspan=2 align=right width=100%>")
                                         : QByteArrayLiteral("</td></tr><tr><td valign=top colspan=2 width=100%>");
    // The right-hand cell waits until the loop finds its place, and then it is written once.
    bool rightPending = place == ImagePlace::Right;

    if (place == ImagePlace::Left)
        out += imageCell;
    out += "   <td valign=top>" + CRLF;
    if (place == ImagePlace::Centre)
        out += centredBlock;
    // Paragraph 1 always, 2 and 3 when shown. A picture on the right goes in
    // after the first paragraph written whose next one is hidden or wider (or
    // after paragraph 3), and a wider paragraph starts a row across both
    // columns.
    for (int n = 1; n <= 3; ++n) {
        const Paragraph &p = s.paragraph(n);
        if (n > 1 && !p.visible)
            continue;
        writeParagraphTable(ctx, slot, n, links);
        // For example, if paragraph 1 has width 200 and paragraph 2 is visible with width 300, the
        // right-hand picture goes in after paragraph 1, followed by a row spanning both columns.
        // If paragraph 2 were hidden instead, the picture would still follow paragraph 1.
        const Paragraph *next = n < 3 ? &s.paragraph(n + 1) : nullptr;
        const bool nextWider = next && next->visible && next->width > p.width;
        if (rightPending && (!next || !next->visible || nextWider)) {
            out += imageCell;
            rightPending = false;
        }
        if (nextWider)
            out += CRLF + spanRow;
        // A line break follows paragraphs 1 and 2 whenever they are written, even when the next
        // one is hidden.
        if (next)
            out += CRLF;
    }
}
