#include "output/shopitemhtml.h"

#include "model/htmlcolor.h"
#include "model/page.h"
#include "model/sectionfiles.h"
#include "model/shopitemfilters.h"
#include "output/htmltags.h"
#include "output/linkrecords.h"
#include "output/outputcontext.h"
#include "output/texttransforms.h"

namespace {

using HtmlTags::CRLF;
using HtmlTags::closeStyles;
using HtmlTags::fontTag;
using HtmlTags::openStyles;

} // namespace

bool IsPercentagePrice(const QByteArray &price)
{
    return price.size() >= 2 && price.endsWith('%');
}

void WriteShopItemHtml(OutputContext &ctx, int slot, SectionVariant variant)
{
    const SectionSlot &s = ctx.page.slot(slot);
    const Paragraph &p1 = s.paragraph(1);
    const Paragraph &p2 = s.paragraph(2);
    const Paragraph &p3 = s.paragraph(3);
    // A section made a shop item keeps its texts, and a project file may hold
    // anything: the fields are held to the editor's character sets here, so
    // that the names and the cart call below stay well formed.
    const QByteArray code = ShopItemFilters::code(p1.caption);
    const QByteArray price = ShopItemFilters::price(p3.caption);
    const QByteArray &W = ctx.pageWidth();
    const qint32 pageColor = ctx.page.settings.backgroundColor;
    const bool full = variant == SectionVariant::Full;
    QByteArray &out = ctx.out;

    auto background = [&](const Paragraph &p) {
        return p.backColor != pageColor ? "bgcolor=" + HtmlColor(p.backColor) + " " : QByteArray();
    };

    // 1 row opener
    switch (variant) {
    case SectionVariant::Full:
        out += "<table border=0 width=" + W + " cellpadding=3 cellspacing=0>" + CRLF;
        break;
    case SectionVariant::Left:
        out += "<table border=0 cellpadding=0 cellspacing=0 width=" + W + "><td width=50% valign=top>" + CRLF;
        out += "<table border=0 cellpadding=2 cellspacing=0 width=100%>" + CRLF;
        break;
    case SectionVariant::Right:
        out += "</td><td valign=top width=50% align=right>" + CRLF;
        out += "<table border=0 cellpadding=2 cellspacing=0 width=100%>" + CRLF;
        break;
    }
    // 2, 3 the item cell with the code
    out += "<td " + background(p1) + (full ? "align=left valign=top width=88%>" : "align=left valign=top width=70%>")
        + CRLF + fontTag(p1) + CRLF;
    out += openStyles(p1) + "Item " + code + ": " + closeStyles(p1);
    // 4 the description as its file holds it, with its links
    out += fontTag(p2) + openStyles(p2);
    QByteArray description;
    ctx.readWorkFile(SectionFiles::paragraphFile(slot, 2), &description);
    description = ShopItemFilters::description(description);
    const QByteArray linkFile = ctx.workFile(SectionFiles::linkFile(slot));
    if (!linkFile.isEmpty()) {
        // The description is written as it is, so a double quote of an address
        // or a target is made "&quot;" here, before the links are counted.
        QList<LinkRecord> links = ParseLinkRecords(linkFile);
        for (LinkRecord &link : links)
            link = LinkRecord(link.words, HtmlTags::quotedValue(link.address));
        description = ReplaceInFile(InsertAllLinks(description, links, ctx.linkBudget, slot, LinkedText::Raw),
                                    QByteArray(1, TextTransforms::QuotePlaceholder), QByteArrayLiteral("\""));
    }
    out += description + closeStyles(p2);
    // 5, 6 the price cell
    const bool percentage = IsPercentagePrice(price);
    out += "</td>" + CRLF + "<td " + background(p3) + (full ? "align=left valign=top width=12%>" : "align=left valign=top>")
        + CRLF + fontTag(p3) + openStyles(p3);
    if (!percentage)
        out += ctx.currencySymbol;
    out += price;
    if (percentage)
        out += "<br>of&nbsp;total";
    out += closeStyles(p3);
    // 7 the order cell
    out += "</td>" + CRLF + "<td " + background(p3)
        + (full ? "align=right valign=top width=200>" : "align=right valign=bottom width=30%>") + CRLF + fontTag(p2);
    if (full)
        out += CRLF;
    // 8 the quantity input
    if (ctx.page.settings.showQtyBox == 1)
        out += "Qty:<INPUT TYPE=\"value\" NAME=\"Codeamount" + code + "\"";
    else
        out += "<INPUT TYPE=\"hidden\" NAME=\"Codeamount" + code + "\"";
    out += " VALUE=\"1\" SIZE=\"3\"";
    out += full ? ">" : "> ";
    // 9 the add button; its arguments can never end the script's strings
    const QByteArray callCode = CartCallText(code);
    out += full ? "<INPUT TYPE=" : " <INPUT TYPE=";
    out += "\"button\" NAME=\"Codeadd" + code + "\" VALUE=\"Add To Cart\" onclick=\"addToCart('Item " + callCode + ": "
        + CartCallText(ShopItemFilters::description(p2.caption)) + "','" + CartCallText(price) + "', document.qmorder.Codeamount" + callCode
        + ".value)\">";
    // 10 end of the item table, 11 rule, 12 row end
    out += variant == SectionVariant::Right ? QByteArrayLiteral("</td></table>") : "</td></table>" + CRLF;
    if (s.bar.visible)
        out += full ? "<hr width=" + W + ">" + CRLF : "<hr>" + CRLF;
    if (variant == SectionVariant::Right)
        out += CRLF + "</td></tr></table>" + CRLF;
}
