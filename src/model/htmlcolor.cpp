/*
 * Converts colours between the packed Windows value and QColor, and writes one as HTML text.
 */
#include "model/htmlcolor.h"

namespace Colors {
QColor toQColor(qint32 c) { return QColor(red(c), green(c), blue(c)); }
qint32 fromQColor(const QColor &c) { return fromRgb(c.red(), c.green(), c.blue()); }
} // namespace Colors

QByteArray HtmlColor(qint32 color)
{
    static const char hex[] = "0123456789ABCDEF";
    QByteArray out("#");
    for (int part : {Colors::red(color), Colors::green(color), Colors::blue(color)}) {
        // High digit first: red 200 (0xC8) gives "C8", so white gives "#FFFFFF".
        out.append(hex[(part >> 4) & 0xF]);
        out.append(hex[part & 0xF]);
    }
    return out;
}
