#include "output/htmltags.h"

#include "model/htmlcolor.h"
#include "model/paragraph.h"
#include "output/htmlfontsize.h"

namespace HtmlTags {

QByteArray fontTag(const Paragraph &p)
{
    return "<font face=\"" + p.fontName + "\" size=" + HtmlFontSizeText(p.fontSize) + " color=" + HtmlColor(p.foreColor)
        + ">";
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

} // namespace HtmlTags
