#include "output/texttransforms.h"

#include "model/win1252.h"

#include <array>
#include <vector>

namespace TextTransforms {

namespace {
std::array<char, 256> buildFoldTable()
{
    std::array<char, 256> t{};
    for (int i = 0; i < 256; ++i) {
        t[std::size_t(i)] = char(i);
        const QChar lower = Win1252::toChar(static_cast<unsigned char>(i)).toLower();
        const QByteArray back = Win1252::fromUnicode(QString(lower));
        if (back.size() == 1 && back != "?")
            t[std::size_t(i)] = back.at(0);
    }
    return t;
}
const std::array<char, 256> kFold = buildFoldTable();

inline char fold(char c)
{
    return kFold[static_cast<unsigned char>(c)];
}
} // namespace

bool isWordByte(char c)
{
    const auto b = static_cast<unsigned char>(c);
    return b >= 65 && b <= 122;
}

char foldCase(char c)
{
    return fold(c);
}

QByteArray foldCase(const QByteArray &text)
{
    QByteArray out(text.size(), Qt::Uninitialized);
    const char *src = text.constData();
    char *dst = out.data();
    for (qsizetype i = 0; i < text.size(); ++i)
        dst[i] = fold(src[i]);
    return out;
}

} // namespace TextTransforms

using namespace TextTransforms;

namespace {
// The first position at or after `from` where `needle` (already folded)
// stands in `text`, letter case ignored; -1 when there is none.
qsizetype findFolded(const QByteArray &text, const QByteArray &needle, qsizetype from)
{
    const qsizetype n = needle.size();
    const qsizetype last = text.size() - n;
    if (n == 0 || from > last)
        return -1;
    const char *t = text.constData();
    const char *w = needle.constData();
    const char first = w[0];
    for (qsizetype i = from; i <= last; ++i) {
        if (TextTransforms::fold(t[i]) != first)
            continue;
        qsizetype k = 1;
        while (k < n && TextTransforms::fold(t[i + k]) == w[k])
            ++k;
        if (k == n)
            return i;
    }
    return -1;
}
} // namespace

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
    const QByteArray needle = plain ? find : foldCase(find);
    auto next = [&](qsizetype from) { return plain ? text.indexOf(needle, from) : findFolded(text, needle, from); };
    qsizetype pos = next(0);
    if (pos < 0)
        return text;
    QByteArray out;
    out.reserve(text.size() + (replacement.size() > find.size() ? text.size() / 4 : 0));
    qsizetype from = 0;
    while (pos >= 0) {
        out.append(text.constData() + from, pos - from);
        out.append(replacement);
        from = pos + find.size();
        pos = next(from);
    }
    out.append(text.constData() + from, text.size() - from);
    return out;
}

namespace {
// What the link functions of this thread have gone through and built.
thread_local qsizetype t_linkBytesWorked = 0;
} // namespace

qsizetype LinkBytesWorked()
{
    return t_linkBytesWorked;
}

QByteArray LinkOpenTag(const QByteArray &address)
{
    QByteArray openTag = QByteArrayLiteral("<a href=");
    openTag.append(QuotePlaceholder).append(address).append(QuotePlaceholder).append('>');
    return openTag;
}

qsizetype LinkTagsSize(const QByteArray &address)
{
    // "<a href=", two placeholders, ">" and "</a>".
    return address.size() + 15;
}

QList<qsizetype> WordLinkPositions(const QByteArray &text, const QByteArray &words, qsizetype most)
{
    QList<qsizetype> positions;
    const qsizetype m = words.size();
    const qsizetype n = text.size();
    if (m == 0 || m > n)
        return positions;
    // The words folded, and for each length k of a match the length of the
    // longest proper border of its first k bytes: a scan that never steps
    // back (Knuth-Morris-Pratt), so a text costs one pass whatever words
    // look like.
    const QByteArray needle = foldCase(words);
    const char *w = needle.constData();
    std::vector<qsizetype> border(std::size_t(m), 0);
    for (qsizetype k = 1, b = 0; k < m; ++k) {
        while (b > 0 && w[k] != w[b])
            b = border[std::size_t(b - 1)];
        if (w[k] == w[b])
            ++b;
        border[std::size_t(k)] = b;
    }
    const char *t = text.constData();
    qsizetype from = 0; // end of the previous occurrence
    qsizetype matched = 0;
    qsizetype i = 0;
    for (; i < n; ++i) {
        const char c = fold(t[i]);
        if (matched == 0) {
            if (c != w[0])
                continue;
        } else {
            while (matched > 0 && c != w[matched])
                matched = border[std::size_t(matched - 1)];
            if (c != w[matched])
                continue;
        }
        if (++matched < m)
            continue;
        // An occurrence from pos to i; the next one is looked for after it.
        const qsizetype pos = i + 1 - m;
        const qsizetype end = i + 1;
        matched = 0;
        const bool beforeOk = pos == from || !isWordByte(t[pos - 1]);
        const bool afterOk = end >= n || !isWordByte(t[end]);
        from = end;
        if (beforeOk && afterOk) {
            positions.append(pos);
            if (positions.size() > most) {
                ++i;
                break;
            }
        }
    }
    t_linkBytesWorked += i + m;
    return positions;
}

QByteArray InsertLinksAt(const QByteArray &text, const QList<qsizetype> &positions, qsizetype wordsSize,
                         const QByteArray &openTag)
{
    if (positions.isEmpty())
        return text;
    static const QByteArray closeTag = QByteArrayLiteral("</a>");
    QByteArray out;
    out.reserve(text.size() + positions.size() * (openTag.size() + closeTag.size()));
    const char *t = text.constData();
    qsizetype from = 0;
    for (const qsizetype pos : positions) {
        out.append(t + from, pos - from);
        out.append(openTag);
        out.append(t + pos, wordsSize);
        out.append(closeTag);
        from = pos + wordsSize;
    }
    out.append(t + from, text.size() - from);
    t_linkBytesWorked += out.size();
    return out;
}

QByteArray InsertWordLinks(const QByteArray &text, const QByteArray &address, const QByteArray &words)
{
    const QList<qsizetype> positions = WordLinkPositions(text, words, text.size());
    return InsertLinksAt(text, positions, words.size(), LinkOpenTag(address));
}

QByteArray EscapeHtmlText(const QByteArray &text)
{
    // The seven replacements, in the order "  ", CR LF, double quote, quote
    // placeholder, pound sign, "%", "$", done in one sweep: no replacement
    // holds what a later one looks for, so the result is the same as seven
    // passes over the text.
    QByteArray out;
    out.reserve(text.size() + text.size() / 8 + 16);
    const char *t = text.constData();
    const qsizetype n = text.size();
    qsizetype plainFrom = 0;
    auto flush = [&](qsizetype upTo) {
        if (upTo > plainFrom)
            out.append(t + plainFrom, upTo - plainFrom);
    };
    for (qsizetype i = 0; i < n; ++i) {
        const char c = t[i];
        const char *replacement = nullptr;
        qsizetype length = 1;
        switch (c) {
        case ' ':
            if (i + 1 < n && t[i + 1] == ' ') {
                replacement = "&nbsp;&nbsp;";
                length = 2;
            }
            break;
        case '\r':
            if (i + 1 < n && t[i + 1] == '\n') {
                replacement = "&nbsp;<br>";
                length = 2;
            }
            break;
        case '"':
            replacement = "&quot;";
            break;
        case QuotePlaceholder:
            replacement = "\"";
            break;
        case '%':
            replacement = "&#037;";
            break;
        case '$':
            replacement = "&#036;";
            break;
        default:
            if (static_cast<unsigned char>(c) == 0xA3)
                replacement = "&#163;";
            break;
        }
        if (!replacement)
            continue;
        flush(i);
        out.append(replacement);
        i += length - 1;
        plainFrom = i + 1;
    }
    if (plainFrom == 0)
        return text;
    flush(n);
    return out;
}

qsizetype EscapedSize(const QByteArray &text)
{
    qsizetype size = text.size();
    const char *t = text.constData();
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        switch (t[i]) {
        case ' ':
            if (i + 1 < n && t[i + 1] == ' ') {
                size += 10; // "&nbsp;&nbsp;" for two bytes
                ++i;
            }
            break;
        case '\r':
            if (i + 1 < n && t[i + 1] == '\n') {
                size += 8; // "&nbsp;<br>"
                ++i;
            }
            break;
        case '"':
        case '%':
        case '$':
            size += 5;
            break;
        default:
            if (static_cast<unsigned char>(t[i]) == 0xA3)
                size += 5;
            break;
        }
    }
    return size;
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
