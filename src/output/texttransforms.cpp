#include "output/texttransforms.h"

#include "model/win1252.h"

#include <array>

namespace TextTransforms {

namespace {
const std::array<char, 256> &foldTable()
{
    static const std::array<char, 256> table = [] {
        std::array<char, 256> t{};
        for (int i = 0; i < 256; ++i) {
            t[std::size_t(i)] = char(i);
            const QChar lower = Win1252::toChar(static_cast<unsigned char>(i)).toLower();
            const QByteArray back = Win1252::fromUnicode(QString(lower));
            if (back.size() == 1 && back != "?")
                t[std::size_t(i)] = back.at(0);
        }
        return t;
    }();
    return table;
}
} // namespace

bool isWordByte(char c)
{
    const auto b = static_cast<unsigned char>(c);
    return b >= 65 && b <= 122;
}

char foldCase(char c)
{
    return foldTable()[static_cast<unsigned char>(c)];
}

QByteArray foldCase(const QByteArray &text)
{
    const auto &table = foldTable();
    QByteArray out(text.size(), Qt::Uninitialized);
    const char *src = text.constData();
    char *dst = out.data();
    for (qsizetype i = 0; i < text.size(); ++i)
        dst[i] = table[static_cast<unsigned char>(src[i])];
    return out;
}

} // namespace TextTransforms

using namespace TextTransforms;

namespace {
// A find text that holds no letter matches itself only: no folding needed.
bool caseless(const QByteArray &find)
{
    for (char c : find)
        if (foldCase(c) != c || Win1252::toChar(static_cast<unsigned char>(c)).toUpper() != Win1252::toChar(static_cast<unsigned char>(c)))
            return false;
    return true;
}
} // namespace

QByteArray ReplaceInFile(const QByteArray &text, const QByteArray &find, const QByteArray &replacement)
{
    if (find.isEmpty() || text.isEmpty())
        return text;
    const bool plain = caseless(find);
    const QByteArray haystack = plain ? text : foldCase(text);
    const QByteArray needle = plain ? find : foldCase(find);
    qsizetype pos = haystack.indexOf(needle);
    if (pos < 0)
        return text;
    QByteArray out;
    out.reserve(text.size() + (replacement.size() > find.size() ? text.size() / 4 : 0));
    qsizetype from = 0;
    while (pos >= 0) {
        out.append(text.constData() + from, pos - from);
        out.append(replacement);
        from = pos + find.size();
        pos = haystack.indexOf(needle, from);
    }
    out.append(text.constData() + from, text.size() - from);
    return out;
}

QByteArray InsertWordLinks(const QByteArray &text, const QByteArray &address, const QByteArray &words)
{
    if (words.isEmpty() || text.isEmpty())
        return text;
    const QByteArray haystack = foldCase(text);
    const QByteArray needle = foldCase(words);
    qsizetype pos = haystack.indexOf(needle);
    if (pos < 0)
        return text;
    QByteArray openTag = QByteArrayLiteral("<a href=");
    openTag.append(QuotePlaceholder).append(address).append(QuotePlaceholder).append('>');
    static const QByteArray closeTag = QByteArrayLiteral("</a>");

    QByteArray out;
    out.reserve(text.size() + 64);
    qsizetype from = 0; // end of the previous occurrence
    while (pos >= 0) {
        const qsizetype end = pos + words.size();
        // The byte before counts only when it lies between the previous
        // occurrence and this one.
        const bool beforeOk = pos == from || !isWordByte(text.at(pos - 1));
        const bool afterOk = end >= text.size() || !isWordByte(text.at(end));
        out.append(text.constData() + from, pos - from);
        if (beforeOk && afterOk) {
            out.append(openTag);
            out.append(text.constData() + pos, words.size());
            out.append(closeTag);
        } else {
            out.append(text.constData() + pos, words.size());
        }
        from = end;
        pos = haystack.indexOf(needle, from);
    }
    out.append(text.constData() + from, text.size() - from);
    return out;
}

QByteArray EscapeHtmlText(const QByteArray &text)
{
    QByteArray t = ReplaceInFile(text, QByteArrayLiteral("  "), QByteArrayLiteral("&nbsp;&nbsp;"));
    t = ReplaceInFile(t, QByteArrayLiteral("\r\n"), QByteArrayLiteral("&nbsp;<br>"));
    t = ReplaceInFile(t, QByteArrayLiteral("\""), QByteArrayLiteral("&quot;"));
    t = ReplaceInFile(t, QByteArray(1, QuotePlaceholder), QByteArrayLiteral("\""));
    t = ReplaceInFile(t, QByteArray(1, char(0xA3)), QByteArrayLiteral("&#163;"));
    t = ReplaceInFile(t, QByteArrayLiteral("%"), QByteArrayLiteral("&#037;"));
    t = ReplaceInFile(t, QByteArrayLiteral("$"), QByteArrayLiteral("&#036;"));
    return t;
}

QByteArray MaskNameText(const QByteArray &text)
{
    // Each pass of the original replaced one byte; done in one sweep here,
    // which gives the same result since no replacement feeds a later pass
    // except the blanks and line feeds, which become "_" (never replaced again).
    QByteArray out = text;
    for (char &c : out) {
        switch (c) {
        case ' ':
        case '\n':
            c = '_';
            break;
        case '\r':
        case ':':
        case '"':
        case '%':
        case '$':
        case ',':
        case '.':
        case ';':
        case '(':
        case ')':
            c = DropMark;
            break;
        default:
            if (static_cast<unsigned char>(c) == 0xA3)
                c = DropMark;
            break;
        }
    }
    return out;
}

QByteArray RemoveDropMarks(const QByteArray &text)
{
    QByteArray out = text;
    out.removeIf([](char c) { return c == DropMark; });
    return out;
}

QByteArray FieldNameText(const QByteArray &text)
{
    return RemoveDropMarks(MaskNameText(text));
}

QByteArray EscapeJavaScriptText(const QByteArray &text)
{
    QByteArray out;
    out.reserve(text.size() + 8);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text.at(i);
        switch (c) {
        case '\\':
            out.append("\\\\");
            break;
        case '\'':
            out.append("\\'");
            break;
        case '"':
            out.append("\\\"");
            break;
        case '\r':
            out.append("\\r");
            break;
        case '\n':
            out.append("\\n");
            break;
        case '<':
            out.append('<');
            if (i + 1 < text.size() && text.at(i + 1) == '/') {
                out.append("\\/");
                ++i;
            }
            break;
        default:
            out.append(c);
        }
    }
    return out;
}

QByteArray CartCallText(const QByteArray &text)
{
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text.at(i);
        if (c == '\r') {
            out.append(' ');
            if (i + 1 < text.size() && text.at(i + 1) == '\n')
                ++i;
        } else if (c == '\n') {
            out.append(' ');
        } else if (c != '"' && c != '\'' && c != '\\') {
            out.append(c);
        }
    }
    return out;
}
