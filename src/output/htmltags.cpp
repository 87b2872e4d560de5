/*
 * Builds the markup the section writers share: a paragraph's font tag and style tags, and three
 * encodings that keep a supplied text whole inside a tag. fontTag puts the font name through
 * quotedValue and takes the size from HtmlFontSizeText. urlFileName and unquotedValue hand back
 * their input unchanged when it needs nothing.
 */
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
    tag.append("<font face=\"").append(quotedValue(p.fontName)).append("\" size=").append(size);
    tag.append(" color=").append(color).append('>');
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
    // Closing in the reverse order of openStyles keeps the tags nested, so bold and italic give
    // <b><i>…</i></b>.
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

QByteArray urlFileName(const QByteArray &name)
{
    static constexpr char Hex[] = "0123456789ABCDEF";
    auto encoded = [&](qsizetype i) {
        const auto c = static_cast<unsigned char>(name[i]);
        // A blank is encoded only as the name's last byte: "a b " gives "a b%20".
        return c < 0x20 || c == '"' || c == '#' || c == '%' || c == '&' || c == '?'
            || (c == ' ' && i == name.size() - 1);
    };
    // Counting first sizes the output exactly, since each encoded byte grows by two: '#' is 0x23
    // and becomes "%23".
    qsizetype count = 0;
    for (qsizetype i = 0; i < name.size(); ++i)
        count += encoded(i) ? 1 : 0;
    if (count == 0)
        return name;
    QByteArray out;
    out.reserve(name.size() + 2 * count);
    for (qsizetype i = 0; i < name.size(); ++i) {
        const auto c = static_cast<unsigned char>(name[i]);
        if (encoded(i))
            out.append('%').append(Hex[c >> 4]).append(Hex[c & 0xF]);
        else
            out.append(char(c));
    }
    return out;
}

QByteArray unquotedValue(const QByteArray &value, ValuePlace place)
{
    if (value.isEmpty())
        return place == ValuePlace::LastInTag ? value : QByteArrayLiteral("\"\"");
    // A leading quote marks the value as not whole at once, so the loop is skipped. An apostrophe
    // further in is kept, so It's stays bare, while a b becomes "a b".
    bool whole = value[0] != '"' && value[0] != '\'';
    for (qsizetype i = 0; whole && i < value.size(); ++i) {
        const char c = value[i];
        whole = c != ' ' && c != '\t' && c != '\r' && c != '\n' && c != '\f' && c != '>';
    }
    return whole ? value : '"' + quotedValue(value) + '"';
}

} // namespace HtmlTags
