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

} // namespace Win1252
