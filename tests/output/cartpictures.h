#pragma once

// Draws the three cart pictures of the installed data and encodes them as GIF
// files: "cart.gif" (the cart display's heading), "del.gif" (the remove
// button of a cart line) and "Display_Shopping_Cart.gif" (the design view's
// stand-in for a cart display). Shapes only, no text and no smoothing, so the
// bytes are the same on every machine; the test compares them with the
// installed files.

#include <QByteArray>
#include <QColor>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPolygon>
#include <QVector>

namespace CartPictures {

// A GIF89a file of an image with at most 256 colours; the colour `transparent`
// (when valid) is marked transparent.
inline QByteArray encodeGif(const QImage &source, const QColor &transparent = QColor())
{
    // The palette, in order of first use.
    QVector<QRgb> palette;
    QVector<uchar> pixels;
    const QImage image = source.convertToFormat(QImage::Format_RGB32);
    pixels.reserve(image.width() * image.height());
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = image.pixel(x, y) | 0xFF000000u;
            int index = int(palette.indexOf(c));
            if (index < 0) {
                index = int(palette.size());
                palette.append(c);
            }
            pixels.append(uchar(index));
        }
    }
    Q_ASSERT(palette.size() <= 256);
    int bits = 1;
    while ((1 << bits) < palette.size())
        ++bits;
    const int tableSize = 1 << bits;

    QByteArray gif("GIF89a");
    auto word = [&gif](int v) { gif.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF)); };
    word(image.width());
    word(image.height());
    gif.append(char(0x80 | ((bits - 1) << 4) | (bits - 1))); // global table, colour resolution, size
    gif.append('\0').append('\0');
    for (int i = 0; i < tableSize; ++i) {
        const QRgb c = i < palette.size() ? palette[i] : 0;
        gif.append(char(qRed(c))).append(char(qGreen(c))).append(char(qBlue(c)));
    }
    const int transparentIndex = transparent.isValid() ? int(palette.indexOf(transparent.rgb() | 0xFF000000u)) : -1;
    if (transparentIndex >= 0) {
        gif.append("\x21\xF9\x04", 3);
        gif.append('\x01');
        word(0);
        gif.append(char(transparentIndex)).append('\0');
    }
    gif.append(',');
    word(0);
    word(0);
    word(image.width());
    word(image.height());
    gif.append('\0');

    // LZW with variable code width, a clear code whenever the table is full.
    const int minCodeSize = qMax(2, bits);
    const int clearCode = 1 << minCodeSize;
    const int endCode = clearCode + 1;
    QByteArray data;
    quint32 buffer = 0;
    int buffered = 0;
    int width = minCodeSize + 1;
    auto put = [&](int code) {
        buffer |= quint32(code) << buffered;
        buffered += width;
        while (buffered >= 8) {
            data.append(char(buffer & 0xFF));
            buffer >>= 8;
            buffered -= 8;
        }
    };
    QHash<quint32, int> table;
    int next = endCode + 1;
    put(clearCode);
    int prefix = -1;
    for (uchar p : pixels) {
        if (prefix < 0) {
            prefix = p;
            continue;
        }
        const quint32 key = (quint32(prefix) << 8) | p;
        const auto it = table.constFind(key);
        if (it != table.constEnd()) {
            prefix = *it;
            continue;
        }
        put(prefix);
        if (next < 4096) {
            table.insert(key, next++);
            if (next > (1 << width) && width < 12)
                ++width;
        } else {
            put(clearCode);
            table.clear();
            next = endCode + 1;
            width = minCodeSize + 1;
        }
        prefix = p;
    }
    if (prefix >= 0)
        put(prefix);
    put(endCode);
    if (buffered > 0)
        data.append(char(buffer & 0xFF));

    gif.append(char(minCodeSize));
    for (qsizetype i = 0; i < data.size(); i += 255) {
        const QByteArray block = data.mid(i, 255);
        gif.append(char(block.size())).append(block);
    }
    gif.append('\0');
    gif.append(';');
    return gif;
}

inline const QColor Background = QColor(255, 255, 255);

inline QImage canvas(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Background);
    return image;
}

// A small shopping cart: a basket of bars on two wheels, with a handle.
inline void drawCart(QPainter &p, int x, int y, const QColor &body)
{
    p.setPen(QPen(body, 1));
    p.setBrush(Qt::NoBrush);
    p.drawLine(x, y + 1, x + 3, y + 1);               // handle
    p.drawLine(x + 3, y + 1, x + 6, y + 12);          // back of the frame
    p.setBrush(body);
    p.drawPolygon(QPolygon({QPoint(x + 5, y + 4), QPoint(x + 21, y + 4), QPoint(x + 19, y + 11), QPoint(x + 7, y + 11)}));
    p.setPen(QPen(Background, 1));
    for (int bx = x + 9; bx <= x + 17; bx += 4)
        p.drawLine(bx, y + 5, bx, y + 10);            // the basket's bars
    p.drawLine(x + 6, y + 7, x + 20, y + 7);
    p.setPen(QPen(body, 1));
    p.drawLine(x + 6, y + 12, x + 19, y + 12);        // bottom rail
    p.setBrush(QColor(40, 40, 40));
    p.setPen(Qt::NoPen);
    p.drawRect(x + 7, y + 14, 3, 3);                  // wheels
    p.drawRect(x + 16, y + 14, 3, 3);
}

inline QImage cartImage()
{
    QImage image = canvas(24, 18);
    QPainter p(&image);
    drawCart(p, 1, 0, QColor(0, 70, 160));
    return image;
}

// A red cross in a grey box: remove the line.
inline QImage deleteImage()
{
    QImage image = canvas(15, 15);
    QPainter p(&image);
    p.setPen(QPen(QColor(128, 128, 128), 1));
    p.setBrush(QColor(236, 236, 236));
    p.drawRect(0, 0, 14, 14);
    p.setPen(QPen(QColor(200, 0, 0), 2));
    p.drawLine(4, 4, 10, 10);
    p.drawLine(10, 4, 4, 10);
    return image;
}

// The stand-in of a cart display in the design view: a cart heading and a
// table of three lines with a total, drawn as bars.
inline QImage displayImage()
{
    QImage image = canvas(280, 96);
    QPainter p(&image);
    const QColor frame(128, 128, 128);
    const QColor heading(0, 70, 160);
    const QColor text(96, 96, 96);
    p.setPen(QPen(frame, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(0, 0, 279, 95);
    drawCart(p, 6, 4, heading);
    p.setPen(Qt::NoPen);
    p.setBrush(heading);
    p.drawRect(34, 9, 90, 6); // the heading
    for (int row = 0; row < 3; ++row) {
        const int y = 28 + row * 16;
        p.setPen(QPen(frame, 1));
        p.drawLine(6, y - 3, 273, y - 3);
        p.setPen(Qt::NoPen);
        p.setBrush(text);
        p.drawRect(8, y + 2, 110 - row * 20, 5);       // item
        p.drawRect(140, y + 2, 14, 5);                 // quantity
        p.drawRect(180, y + 2, 30, 5);                 // price
        p.drawRect(222, y + 2, 30, 5);                 // line price
        p.setBrush(QColor(200, 0, 0));
        p.drawRect(262, y + 1, 7, 7);                  // remove
    }
    p.setPen(QPen(frame, 1));
    p.drawLine(6, 77, 273, 77);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0));
    p.drawRect(180, 82, 30, 6);                        // total
    p.drawRect(222, 82, 30, 6);
    return image;
}

} // namespace CartPictures
