#include "model/numbers.h"

#include <QLocale>
#include <QString>
#include <cmath>
#include <cstdlib>

namespace Numbers {

QChar systemDecimalSeparator()
{
    return QLocale::system().decimalPoint() == QLatin1String(",") ? QChar(',') : QChar('.');
}

// A whole number: its digits, as the general rule below writes it (no
// separator, no exponent, every digit of the integer part).
static bool wholeNumberText(double v, QByteArray *text)
{
    if (!(std::fabs(v) < 1e15) || v != std::trunc(v))
        return false;
    char digits[24];
    qint64 n = static_cast<qint64>(v);
    const bool negative = n < 0;
    if (negative)
        n = -n;
    int at = int(sizeof digits);
    do {
        digits[--at] = char('0' + n % 10);
        n /= 10;
    } while (n != 0);
    if (negative)
        digits[--at] = '-';
    *text = QByteArray(digits + at, int(sizeof digits) - at);
    return true;
}

QByteArray singleToText(float value, QChar decimalSeparator)
{
    if (!std::isfinite(value))
        return QByteArrayLiteral("0");
    const double v = static_cast<double>(value);
    if (v == 0.0)
        return QByteArrayLiteral("0");
    if (QByteArray whole; wholeNumberText(v, &whole))
        return whole;
    // Seven significant digits, then drop trailing zeros; no exponent.
    const int magnitude = static_cast<int>(std::floor(std::log10(std::fabs(v))));
    int decimals = 6 - magnitude;
    if (decimals < 0)
        decimals = 0;
    QByteArray text = QByteArray::number(v, 'f', decimals);
    if (decimals > 0) {
        while (text.endsWith('0'))
            text.chop(1);
        if (text.endsWith('.'))
            text.chop(1);
    }
    if (text == "-0")
        text = "0";
    if (decimalSeparator == QChar(','))
        text.replace('.', ',');
    return text;
}

QByteArray singleToText(float value)
{
    // Most stored singles are whole twips: no need to ask the locale then.
    if (QByteArray whole; std::isfinite(value) && value != 0 && wholeNumberText(double(value), &whole))
        return whole;
    return singleToText(value, systemDecimalSeparator());
}

QByteArray singleToHtmlText(float value)
{
    return singleToText(value, QChar('.'));
}

bool isDecimalText(const QByteArray &text)
{
    const QByteArray t = text.trimmed();
    // Only sign, digits and one separator.
    int points = 0;
    int digits = 0;
    for (qsizetype i = 0; i < t.size(); ++i) {
        const char c = t[i];
        if ((c == '-' || c == '+') && i == 0)
            continue;
        if (c == '.' || c == ',') {
            if (++points > 1)
                return false;
            continue;
        }
        if (c < '0' || c > '9')
            return false;
        ++digits;
    }
    return digits > 0;
}

static std::optional<double> parseDecimal(const QByteArray &text)
{
    // The common case first: a short run of digits, perhaps with a minus sign
    // and one separator. Fifteen digits at most make a whole number a double
    // holds exactly, and one such number divided by a power of ten up to 1e15
    // is the nearest double to the decimal, as the full conversion gives it.
    if (const qsizetype n = text.size(); n > 0 && n <= 16) {
        const char *c = text.constData();
        const bool negative = c[0] == '-';
        qsizetype i = negative ? 1 : 0;
        qint64 value = 0;
        int digits = 0;
        int decimals = -1; // digits after the separator; -1: none met
        for (; i < n; ++i) {
            if (c[i] >= '0' && c[i] <= '9') {
                value = value * 10 + (c[i] - '0');
                ++digits;
                if (decimals >= 0)
                    ++decimals;
            } else if ((c[i] == '.' || c[i] == ',') && decimals < 0) {
                decimals = 0;
            } else {
                break;
            }
        }
        if (i == n && digits > 0 && digits <= 15) {
            static constexpr double Tens[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7,
                                              1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
            const double v = decimals > 0 ? double(value) / Tens[decimals] : double(value);
            return negative ? -v : v;
        }
    }
    if (!isDecimalText(text))
        return std::nullopt;
    QByteArray t = text.trimmed();
    t.replace(',', '.');
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

std::optional<float> textToSingle(const QByteArray &text)
{
    const auto v = parseDecimal(text);
    if (!v || std::fabs(*v) > 3.4e38)
        return std::nullopt;
    return static_cast<float>(*v);
}

std::optional<qint16> textToInteger(const QByteArray &text)
{
    const auto v = parseDecimal(text);
    if (!v)
        return std::nullopt;
    const double r = std::nearbyint(*v); // half to even under the default rounding mode
    if (r < -32768.0 || r > 32767.0)
        return std::nullopt;
    return static_cast<qint16>(r);
}

std::optional<qint32> textToColor(const QByteArray &text)
{
    const auto v = parseDecimal(text);
    if (!v)
        return std::nullopt;
    const double r = std::nearbyint(*v);
    if (r < -2147483648.0 || r > 2147483647.0)
        return std::nullopt;
    return static_cast<qint32>(r);
}

std::optional<bool> textToFlag(const QByteArray &text)
{
    if (text == "True")
        return true;
    if (text == "False")
        return false;
    const QByteArray t = text.trimmed().toLower();
    if (t == "true")
        return true;
    if (t == "false")
        return false;
    const auto v = parseDecimal(text);
    if (!v)
        return std::nullopt;
    return *v != 0.0;
}

std::optional<qint64> textToLength(const QByteArray &text)
{
    const QByteArray t = text.trimmed();
    if (t.isEmpty() || t.size() > 18)
        return std::nullopt;
    qint64 v = 0;
    for (char c : t) {
        if (c < '0' || c > '9')
            return std::nullopt;
        v = v * 10 + (c - '0');
    }
    return v;
}

QByteArray integerText(qint64 value)
{
    return QByteArray::number(value);
}

} // namespace Numbers
