#include "output/htmltags.h"

#include "model/htmlcolor.h"
#include "model/paragraph.h"
#include "output/htmlfontsize.h"

namespace HtmlTags {

QByteArray fontTag(const Paragraph &p)
{
    // Built in one buffer: a page writes one of these per paragraph.
    const QByteArray size = HtmlFontSizeText(p.fontSize);
    const QByteArray color = HtmlColor(p.foreColor);
    QByteArray tag;
    tag.reserve(28 + p.fontName.size() + size.size() + color.size());
    tag.append("<font face=\"").append(p.fontName).append("\" size=").append(size).append(" color=").append(color).append('>');
    return tag;
}

QByteArray openStyles(const Paragraph &p)
{
    QByteArray tags;
    if (p.bold)
        tags += "<b>";
    if (p.italic)
        tags += "<i>";
    if (p.underline)
        tags += "<u>";
    return tags;
}

QByteArray closeStyles(const Paragraph &p)
{
    QByteArray tags;
    if (p.underline)
        tags += "</u>";
    if (p.italic)
        tags += "</i>";
    if (p.bold)
        tags += "</b>";
    return tags;
}

QByteArray quotedValue(const QByteArray &text)
{
    if (!text.contains('"'))
        return text;
    QByteArray out = text;
    return out.replace('"', "&quot;");
}

} // namespace HtmlTags
