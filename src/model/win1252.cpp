#include "model/win1252.h"

#include <array>
#include <unordered_map>

namespace {

// 0x80..0x9F; the undefined positions keep their own code point.
constexpr std::array<char16_t, 32> kHighTable = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

const std::unordered_map<char16_t, unsigned char> &reverseTable()
{
    static const std::unordered_map<char16_t, unsigned char> table = [] {
        std::unordered_map<char16_t, unsigned char> t;
        for (int i = 0; i < 32; ++i)
            t.emplace(kHighTable[i], static_cast<unsigned char>(0x80 + i));
        return t;
    }();
    return table;
}

// Whether a character that Windows-1252 cannot hold is one that no message
// shows as it is: a bidirectional control (the marks U+200E and U+200F, the
// embeddings and overrides U+202A..U+202E, the isolates U+2066..U+2069, and
// the Arabic letter mark U+061C), a zero-width character (U+200B..U+200D),
// or the byte order mark U+FEFF.
bool unseen(char16_t c)
{
    return c == 0x061C || (c >= 0x200B && c <= 0x200F) || (c >= 0x202A && c <= 0x202E)
        || (c >= 0x2066 && c <= 0x2069) || c == 0xFEFF;
}

} // namespace

namespace Win1252 {

QChar toChar(unsigned char byte)
{
    if (byte >= 0x80 && byte <= 0x9F)
        return QChar(kHighTable[byte - 0x80]);
    return QChar(static_cast<char16_t>(byte));
}

QString toUnicode(const QByteArray &bytes)
{
    QString out;
    out.resize(bytes.size());
    QChar *dst = out.data();
    for (qsizetype i = 0; i < bytes.size(); ++i)
        dst[i] = toChar(static_cast<unsigned char>(bytes[i]));
    return out;
}

QByteArray fromUnicode(const QString &text)
{
    QByteArray out;
    out.reserve(text.size());
    const auto &rev = reverseTable();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
            out.append(static_cast<char>(c));
            continue;
        }
        const auto it = rev.find(c);
        if (it != rev.end()) {
            out.append(static_cast<char>(it->second));
            continue;
        }
        // A surrogate pair is one character: one "?" for both halves.
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        out.append('?');
    }
    return out;
}

QString shownInMessage(const QByteArray &text, qsizetype longest)
{
    static constexpr char Hex[] = "0123456789abcdef";
    QString shown;
    shown.reserve(text.size());
    qsizetype count = 0; // characters of the text shown, an escape counting as one
    for (const char c : text) {
        if (longest >= 0 && count == longest) {
            shown += QStringLiteral("...");
            break;
        }
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x20 || b == 0x7F || b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D) {
            const QChar escape[] = {u'\\', u'x', QLatin1Char(Hex[b >> 4]), QLatin1Char(Hex[b & 0xF])};
            shown.append(escape, 4);
        } else {
            shown += toChar(b);
        }
        ++count;
    }
    return shown;
}

QString shownInMessage(QStringView text)
{
    QString shown;
    QByteArray run; // the characters the code page holds, as its bytes
    const auto &rev = reverseTable();
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
            run.append(static_cast<char>(c));
            continue;
        }
        if (const auto it = rev.find(c); it != rev.end()) {
            run.append(static_cast<char>(it->second));
            continue;
        }
        shown += shownInMessage(run);
        run.clear();
        // The C1 controls (U+0085 breaks a line) and the line and paragraph
        // separators are written out as the control bytes are, and so are
        // the characters that change the order or the look of the rest of
        // the line without showing themselves: the bidirectional controls
        // (U+202E shows what follows it reversed), the zero-width characters
        // and the byte order mark.
        if (c < 0xA0)
            shown += QStringLiteral("\\x%1").arg(int(c), 2, 16, QLatin1Char('0'));
        else if (c == 0x2028 || c == 0x2029 || unseen(c))
            shown += QStringLiteral("\\u%1").arg(int(c), 4, 16, QLatin1Char('0'));
        else
            shown += ch;
    }
    return shown + shownInMessage(run);
}

} // namespace Win1252
