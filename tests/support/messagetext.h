#pragma once

// What a message may hold of a name or path it shows: no character that ends
// or garbles its line (a control character but the message's own line
// breaks, the code page's C1 range, U+2028 and U+2029) and none that turns or
// hides the rest of it (bidirectional controls, zero-width characters,
// U+FEFF). The message writer shows each of them escaped.

#include <QString>

namespace MessageText {

// Characters that change how the rest of the line reads without showing
// themselves: U+202E shows it reversed.
inline bool unseen(char16_t c)
{
    return c == 0x061C || (c >= 0x200B && c <= 0x200F) || (c >= 0x202A && c <= 0x202E)
        || (c >= 0x2066 && c <= 0x2069) || c == 0xFEFF;
}

// A piece of a path in the characters of a line break the code page has no
// byte for (U+2028, U+0085) and one that turns the line (U+202E), and how a
// message shows it.
inline const QString OddName = QStringLiteral("odd\u202e\u2028\u0085name");
inline const QString OddNameShown = QStringLiteral("odd\\u202e\\u2028\\x85name");

// The first character of `text` that no message shows as it is, described
// ("U+202e in ..."), or an empty string when there is none. "\r" and "\n"
// are the message's own line breaks.
inline QString firstRawCharacter(const QString &text)
{
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        const bool lineBreak = u == u'\r' || u == u'\n';
        const bool separator = u == 0x2028 || u == 0x2029;
        if (!lineBreak && (u < 0x20 || (u >= 0x7F && u <= 0x9F) || separator || unseen(u)))
            return QStringLiteral("U+%1 in %2").arg(int(u), 4, 16, QLatin1Char('0')).arg(text);
    }
    return QString();
}

} // namespace MessageText
