#pragma once

#include <QByteArray>
#include <QChar>
#include <optional>

// Number texts of the stored files.
namespace Numbers {

// The decimal separator of the user's regional settings as the stored files
// write it: "." or ","; any other separator (U+066B of Arabic locales, say)
// gives ".", since a file holds single bytes and readers take only those two.
QChar systemDecimalSeparator();

// A single-precision value as its shortest text with at most seven significant
// digits, no grouping, no exponent, a leading zero before the separator of a value
// below 1; whole values have no separator. A separator other than "," writes ".".
QByteArray singleToText(float value, QChar decimalSeparator);
QByteArray singleToText(float value); // with the system separator
// The same with "." whatever the locale (HTML output).
QByteArray singleToHtmlText(float value);

// Readers accept both "." and "," as the decimal separator.
// Whether the text is a decimal number as the readers below take it (blanks
// around it, a sign, digits and one separator), whatever its size: a text
// that is one and is still refused is too large for its field.
bool isDecimalText(const QByteArray &text);
std::optional<float> textToSingle(const QByteArray &text);
// 16-bit signed integer; a fraction rounds half to even.
std::optional<qint16> textToInteger(const QByteArray &text);
// 32-bit signed colour value.
std::optional<qint32> textToColor(const QByteArray &text);
// "True"/"False" in any letter case, or a number (not zero is true).
std::optional<bool> textToFlag(const QByteArray &text);
// Decimal byte count of a length field (digits only, no sign).
std::optional<qint64> textToLength(const QByteArray &text);

QByteArray integerText(qint64 value);
inline QByteArray flagText(bool value) { return value ? QByteArrayLiteral("True") : QByteArrayLiteral("False"); }

} // namespace Numbers
