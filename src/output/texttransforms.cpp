#include "output/texttransforms.h"

#include "model/win1252.h"

#include <QVarLengthArray>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>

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

// "A" to "z": inlined where the search needs it.
inline bool wordByte(unsigned char b)
{
    return unsigned(b) - 65u <= 57u;
}

// For each folded byte, the bytes that fold to it (at most two are kept;
// `count` says how many there are).
struct Unfolded
{
    unsigned char bytes[2] = {0, 0};
    int count = 0;
};
std::array<Unfolded, 256> buildUnfoldTable()
{
    std::array<Unfolded, 256> t{};
    for (int b = 0; b < 256; ++b) {
        Unfolded &u = t[static_cast<unsigned char>(kFold[std::size_t(b)])];
        if (u.count < 2)
            u.bytes[u.count] = static_cast<unsigned char>(b);
        ++u.count;
    }
    return t;
}
const std::array<Unfolded, 256> kUnfold = buildUnfoldTable();
} // namespace

bool isWordByte(char c)
{
    return wordByte(static_cast<unsigned char>(c));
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
// The work, in units of time, the link functions of this thread have done.
thread_local qsizetype t_linkWorkDone = 0;
} // namespace

qsizetype LinkWorkDone()
{
    return t_linkWorkDone;
}

namespace {
// The fixed bytes of a link's tags: the opening tag's start, the address
// between two placeholders, its end, and the closing tag.
constexpr char OpenTagStart[] = "<a href=";
constexpr char OpenTagEnd = '>';
constexpr char CloseTag[] = "</a>";
constexpr qsizetype TagsFixedSize = qsizetype(sizeof OpenTagStart - 1) + 2 + 1 + qsizetype(sizeof CloseTag - 1);
} // namespace

QByteArray LinkOpenTag(const QByteArray &address)
{
    QByteArray openTag;
    openTag.reserve(TagsFixedSize + address.size());
    openTag.append(OpenTagStart).append(QuotePlaceholder).append(address).append(QuotePlaceholder).append(OpenTagEnd);
    return openTag;
}

qsizetype LinkTagsSize(const QByteArray &address)
{
    return address.size() + TagsFixedSize;
}

namespace {
// The starts s of a text where the byte at s folds to the first byte of the
// words and the byte at s + m - 1 to the last, in order: sixteen starts at a
// time where the processor allows, each block's hits kept for the next call.
class Candidates
{
public:
    // `firstFolded` and `lastFolded`: the words' first and last bytes,
    // folded; `first` and `last`: the bytes that fold to them.
    Candidates(const unsigned char *text, qsizetype m, char firstFolded, char lastFolded, const Unfolded &first,
               const Unfolded &last)
        : m_t(text), m_m(m), m_first(firstFolded), m_last(lastFolded)
    {
#if defined(__SSE2__)
        // Blocks compare against the (at most two) bytes that fold to each;
        // a byte more bytes fold to is looked at one start at a time.
        m_blocks = first.count >= 1 && first.count <= 2 && last.count >= 1 && last.count <= 2;
        m_f0 = _mm_set1_epi8(char(first.bytes[0]));
        m_f1 = _mm_set1_epi8(char(first.bytes[keptLast(first)]));
        m_l0 = _mm_set1_epi8(char(last.bytes[0]));
        m_l1 = _mm_set1_epi8(char(last.bytes[keptLast(last)]));
#endif
    }

    // The first in [from, to) (to + m - 1 no more than the text's size);
    // `to` when there is none. `to` never grows from one call to the next.
    qsizetype next(qsizetype from, qsizetype to)
    {
        qsizetype s = from;
#if defined(__SSE2__)
        if (m_blocks) {
            if (m_block >= 0 && s >= m_block && s < m_block + 16) {
                const unsigned left = m_hits & (~0u << unsigned(s - m_block));
                if (left != 0)
                    return std::min(to, m_block + __builtin_ctz(left));
                s = m_block + 16;
            }
            m_block = -1;
            for (; s + 16 <= to; s += 16) {
                const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(m_t + s));
                const __m128i z = _mm_loadu_si128(reinterpret_cast<const __m128i *>(m_t + s + m_m - 1));
                const __m128i hit = _mm_and_si128(_mm_or_si128(_mm_cmpeq_epi8(a, m_f0), _mm_cmpeq_epi8(a, m_f1)),
                                                  _mm_or_si128(_mm_cmpeq_epi8(z, m_l0), _mm_cmpeq_epi8(z, m_l1)));
                const unsigned hits = unsigned(_mm_movemask_epi8(hit));
                if (hits != 0) {
                    m_block = s;
                    m_hits = hits;
                    return s + __builtin_ctz(hits);
                }
            }
        }
#endif
        for (; s < to; ++s)
            if (fold(char(m_t[s])) == m_first && fold(char(m_t[s + m_m - 1])) == m_last)
                return s;
        return to;
    }

private:
    // The last of the bytes kept for a folded byte.
    static int keptLast(const Unfolded &u) { return std::clamp(u.count, 1, 2) - 1; }

    const unsigned char *m_t;
    qsizetype m_m;
    char m_first, m_last;
#if defined(__SSE2__)
    bool m_blocks = false;
    __m128i m_f0, m_f1, m_l0, m_l1;
    qsizetype m_block = -1; // the block whose hits are kept
    unsigned m_hits = 0;
#endif
};
} // namespace

bool WordLinkPositions(const QByteArray &text, const QByteArray &words, qsizetype most, qsizetype allowed,
                       QList<qsizetype> *positions)
{
    positions->resize(0);
    const qsizetype m = words.size();
    const qsizetype n = text.size();
    if (m == 0)
        return true;
    if (m > n) {
        // Words longer than the text: found nowhere, the search alone.
        if (LinkSearchCost > allowed)
            return false;
        t_linkWorkDone += LinkSearchCost;
        return true;
    }
    // Each search costs LinkSearchCost and a unit for each byte of the
    // words, each byte of the text looked at LinkLookedCost; a start where
    // the first and the last byte of the words stand is taken one by one,
    // and costs more (LinkCandidateCost), as does each byte between them
    // compared there and each position noted. Nothing is done that the
    // allowance does not cover.
    constexpr qsizetype Looked = LinkLookedCost;
    constexpr qsizetype Candidate = LinkCandidateCost;
    constexpr qsizetype Compared = LinkComparedCost;
    constexpr qsizetype Noted = LinkNotedCost;
    qsizetype spent = LinkSearchCost + m; // the search, the words folded
    if (spent > allowed)
        return false;
    QVarLengthArray<char, 64> needle(m);
    for (qsizetype k = 0; k < m; ++k)
        needle[k] = fold(words[k]);
    const char *w = needle.constData();
    const auto *t = reinterpret_cast<const unsigned char *>(text.constData());
    const qsizetype lastStart = n - m + 1; // the starts are 0 .. lastStart - 1
    Candidates candidates(t, m, w[0], w[m - 1], kUnfold[static_cast<unsigned char>(w[0])],
                          kUnfold[static_cast<unsigned char>(w[m - 1])]);
    qsizetype from = 0;   // end of the previous occurrence
    qsizetype i = 0;      // the next start to look at
    qsizetype looked = 0; // the bytes of the text looked at: up to the last start looked at and m - 1 after it
    bool outOfWork = false;
    for (;;) {
        // Starts below `to` touch bytes below to + m - 1: what the work
        // allowed leaves.
        const qsizetype to = std::min(lastStart, (allowed - spent) / Looked - (m - 1));
        if (i >= to) {
            // No start left to look at: the bytes looked at stay as they are.
            outOfWork = i < lastStart;
            break;
        }
        const qsizetype c = candidates.next(i, to);
        if (c >= to) {
            outOfWork = to < lastStart;
            looked = to + m - 1;
            break;
        }
        looked = c + m;
        qsizetype k = 1;
        while (k < m - 1 && fold(char(t[c + k])) == w[k])
            ++k;
        const bool found = k >= m - 1;
        const qsizetype compared = m <= 2 ? 0 : found ? m - 2 : k;
        const qsizetype end = c + m;
        const bool whole = found && (c == from || !wordByte(t[c - 1])) && (end >= n || !wordByte(t[end]));
        const qsizetype cost = Candidate + Compared * compared + (whole ? Noted : 0);
        if (looked * Looked + spent + cost > allowed) {
            outOfWork = true;
            break;
        }
        spent += cost;
        if (!found) {
            i = c + 1;
            continue;
        }
        // An occurrence; the next one is looked for after it.
        i = end;
        from = end;
        if (whole) {
            positions->append(c);
            if (positions->size() > most)
                break;
        }
    }
    t_linkWorkDone += looked * Looked + spent;
    return !outOfWork;
}

QList<qsizetype> WordLinkPositions(const QByteArray &text, const QByteArray &words, qsizetype most)
{
    QList<qsizetype> positions;
    WordLinkPositions(text, words, most, std::numeric_limits<qsizetype>::max(), &positions);
    return positions;
}

void InsertLinksAt(const QByteArray &text, const QList<qsizetype> &positions, qsizetype wordsSize,
                   const QByteArray &openTag, QByteArray *into)
{
    constexpr qsizetype closeSize = qsizetype(sizeof CloseTag - 1);
    const qsizetype openSize = openTag.size();
    const qsizetype size = text.size() + positions.size() * (openSize + closeSize);
    into->resize(0);
    if (into->capacity() < size)
        into->reserve(size + size / 4);
    into->resize(size);
    // Each stretch of the text and each tag copied into the room made for
    // all of them.
    char *out = into->data();
    const char *t = text.constData();
    const char *open = openTag.constData();
    qsizetype from = 0;
    for (const qsizetype pos : positions) {
        std::memcpy(out, t + from, std::size_t(pos - from));
        out += pos - from;
        std::memcpy(out, open, std::size_t(openSize));
        out += openSize;
        std::memcpy(out, t + pos, std::size_t(wordsSize));
        out += wordsSize;
        std::memcpy(out, CloseTag, std::size_t(closeSize));
        out += closeSize;
        from = pos + wordsSize;
    }
    std::memcpy(out, t + from, std::size_t(text.size() - from));
    t_linkWorkDone += size * LinkBuiltCost + positions.size() * LinkInsertedCost;
}

QByteArray InsertLinksAt(const QByteArray &text, const QList<qsizetype> &positions, qsizetype wordsSize,
                         const QByteArray &openTag)
{
    if (positions.isEmpty())
        return text;
    QByteArray out;
    InsertLinksAt(text, positions, wordsSize, openTag, &out);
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
    for (const char c : text) {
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
            // No "<" of the text reaches the script element: there "<!--",
            // "<script" and "</script" would move where the element ends.
            out.append("\\x3C");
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
