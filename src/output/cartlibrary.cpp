/*
 * Turns a page's Currency text into the symbol and the code its pages show.
 */
#include "output/cartlibrary.h"

QByteArray CurrencySymbol(const QByteArray &currency)
{
    const qsizetype sep = currency.indexOf(" : ");
    const QByteArray symbol = sep < 0 ? currency : currency.left(sep);
    if (symbol == "$")
        return QByteArrayLiteral("&#036;");
    if (symbol == QByteArray(1, char(0xA3)))
        return QByteArrayLiteral("&#163;");
    return symbol;
}

QByteArray CurrencyCode(const QByteArray &currency)
{
    // A text shorter than three characters is returned whole.
    return currency.right(3);
}
