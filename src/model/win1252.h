#pragma once

#include <QByteArray>
#include <QChar>
#include <QString>

// Windows-1252 text: every byte the files hold maps to one character and back.
// The five bytes the code page leaves undefined map to the C1 control characters
// of the same value, so no byte is ever lost on a round trip.
namespace Win1252 {

QChar toChar(unsigned char byte);
QString toUnicode(const QByteArray &bytes);
// A character that Windows-1252 cannot hold becomes "?".
QByteArray fromUnicode(const QString &text);

// A user's text as a message names it: control bytes, DEL and the five bytes
// the code page leaves undefined are written as "\x0d", so a message never
// carries a byte that ends or garbles its line; every other byte as its
// character. With `longest` at zero or more, at most that many characters of
// the text are shown, never half an escape, and "..." marks the cut.
QString shownInMessage(const QByteArray &text, qsizetype longest = -1);
// The same for a text that may hold characters Windows-1252 cannot (a path
// of the system): the characters it can hold are shown as above; of the
// others the C1 controls are written "\x85"; the line and paragraph
// separators, the bidirectional controls (U+202E would show the rest of the
// line reversed), the zero-width characters and the byte order mark are
// written "\u2028", "\u202e", "\ufeff"; and the rest are shown as they are.
// No byte of the code page stands for any of these, so the bytes of a
// Windows-1252 text (above) never show one.
QString shownInMessage(QStringView text);

} // namespace Win1252
