/*
 * Reads a price as an optional sign, digits, and an optional "." with more digits, then writes it
 * with exactly two decimals. The rounding works on the digit string itself, so no floating point
 * is involved.
 */
#include "model/shopitemprice.h"

namespace ShopItemPrice {

std::optional<QByteArray> format(const QByteArray &value)
{
    const QByteArray t = value.trimmed();
    qsizetype i = 0;
    bool negative = false;
    if (i < t.size() && (t.at(i) == '+' || t.at(i) == '-'))
        negative = t.at(i++) == '-';
    QByteArray whole;
    QByteArray fraction;
    while (i < t.size() && t.at(i) >= '0' && t.at(i) <= '9')
        whole.append(t.at(i++));
    if (i < t.size() && t.at(i) == '.') {
        ++i;
        while (i < t.size() && t.at(i) >= '0' && t.at(i) <= '9')
            fraction.append(t.at(i++));
    }
    // Trailing characters are refused, and so is a text with no digits (such as "" or "-"), while
    // "5." and ".5" pass.
    if (i != t.size() || (whole.isEmpty() && fraction.isEmpty()))
        return std::nullopt;

    // Exact decimal rounding to two places, half away from zero.
    while (whole.size() > 1 && whole.at(0) == '0')
        whole.remove(0, 1);
    if (whole.isEmpty())
        whole = "0";
    // Only the third decimal decides: "1.005" rounds up, "1.0049" does not.
    const bool roundUp = fraction.size() > 2 && fraction.at(2) >= '5';
    fraction = fraction.left(2);
    while (fraction.size() < 2)
        fraction.append('0');
    QByteArray digits = whole + fraction;
    if (roundUp) {
        qsizetype k = digits.size() - 1;
        // The carry runs left over nines: "9.995" gives digits "999", then "1000", then "10.00".
        while (k >= 0 && digits.at(k) == '9')
            digits[k--] = '0';
        if (k >= 0)
            digits[k] = char(digits.at(k) + 1);
        else
            digits.prepend('1');
    }
    QByteArray out = digits.left(digits.size() - 2) + '.' + digits.right(2);
    // "-0.001" rounds to digits "000", so the result is "0.00" without a minus sign.
    const bool zero = digits.count('0') == digits.size();
    if (negative && !zero)
        out.prepend('-');
    return out;
}

} // namespace ShopItemPrice
