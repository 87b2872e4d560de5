// Draws the design view's stock pictures and cover picture and writes them
// into a folder (resources/data when run by a developer):
//   make_design_pictures <folder>
// The stock pictures are strips with the column headings of the paragraph
// row below them, drawn at the positions of the paragraphs.

#include "model/stockpictures.h"
#include "gifencoder.h"

#include <QDir>
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <cstdio>

namespace {

// x is the left edge in pixels of the divider line; the label starts 3 pixels to its right.
struct Heading
{
    int x;
    const char *text;
};

// Draws a strip at the picture's pixel size: a background fill, a bottom line in a darker shade,
// then a divider and a bold unantialiased label for each heading. The conversion maps pixels onto
// the three drawing colours, so encodeGif later pads this three-entry table to four.
QImage strip(const StockPicture &picture, QColor background, std::initializer_list<Heading> headings)
{
    const QSize size = picture.pixelSize();
    QImage img(size, QImage::Format_RGB32);
    img.fill(background);
    QPainter p(&img);
    p.setPen(background.darker(135));
    p.drawLine(0, size.height() - 1, size.width() - 1, size.height() - 1);
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(10);
    font.setBold(true);
    font.setStyleStrategy(QFont::NoAntialias);
    p.setFont(font);
    p.setPen(QColor(0x20, 0x30, 0x50));
    for (const Heading &h : headings) {
        // Dividers run from row 2 to height-2, stopping short of the bottom border line.
        p.drawLine(h.x, 2, h.x, size.height() - 2);
        // The text box leaves out the bottom row, so vertical centring ignores the border line.
        p.drawText(QRect(h.x + 3, 0, size.width() - h.x - 3, size.height() - 1), Qt::AlignLeft | Qt::AlignVCenter,
                   QString::fromLatin1(h.text));
    }
    p.end();
    const QList<QRgb> palette = {background.rgb(), background.darker(135).rgb(), qRgb(0x20, 0x30, 0x50)};
    return img.convertToFormat(QImage::Format_Indexed8, palette, Qt::ThresholdDither);
}

// Draws the 514 x 264 cover antialiased over a vertical sky gradient; main saves it as PNG, not
// through the GIF encoder.
QImage cover()
{
    QImage img(514, 264, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, 264);
    sky.setColorAt(0, QColor(0x2B, 0x4C, 0x7E));
    sky.setColorAt(1, QColor(0x9F, 0xC3, 0xE7));
    p.fillRect(img.rect(), sky);

    // A quill across the left part.
    QPainterPath feather;
    feather.moveTo(40, 230);
    feather.cubicTo(60, 150, 120, 60, 190, 25);
    feather.cubicTo(170, 90, 130, 160, 40, 230);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xF4, 0xF1, 0xE8));
    p.drawPath(feather);
    p.setPen(QPen(QColor(0x6B, 0x5B, 0x3E), 2));
    p.drawLine(QPointF(40, 230), QPointF(170, 45));

    // A shop basket on the right.
    p.setPen(QPen(QColor(0xF4, 0xF1, 0xE8), 4));
    p.setBrush(Qt::NoBrush);
    // Qt arc angles are in sixteenths of a degree, so 0 to 180*16 draws the upper half circle used
    // as the basket handle.
    p.drawArc(QRectF(452, 42, 36, 36), 0, 180 * 16);
    p.setBrush(QColor(0xE8, 0xA3, 0x3D));
    p.setPen(Qt::NoPen);
    QPolygonF basket;
    basket << QPointF(440, 60) << QPointF(500, 60) << QPointF(490, 95) << QPointF(450, 95);
    p.drawPolygon(basket);

    QFont title(QStringLiteral("Liberation Serif"));
    title.setPixelSize(44);
    title.setBold(true);
    title.setItalic(true);
    p.setFont(title);
    p.setPen(Qt::white);
    p.drawText(QRect(190, 100, 260, 60), Qt::AlignCenter, QStringLiteral("Quillmarket"));
    QFont sub(QStringLiteral("Liberation Sans"));
    sub.setPixelSize(15);
    p.setFont(sub);
    p.drawText(QRect(190, 160, 260, 24), Qt::AlignCenter, QStringLiteral("Design your own web shop"));
    p.setPen(QColor(0xDC, 0xE8, 0xF5));
    p.drawText(QRect(190, 190, 260, 20), Qt::AlignCenter, QStringLiteral("Add a page to begin."));

    // The link area over the banner (350, 246), 161 x 17 pixels.
    QFont link(QStringLiteral("Liberation Sans"));
    link.setPixelSize(12);
    link.setUnderline(true);
    p.setFont(link);
    p.setPen(Qt::white);
    p.drawText(QRect(350, 246, 161, 17), Qt::AlignCenter, QStringLiteral("Visit our web site"));
    p.end();
    return img;
}

// Succeeds only when the file opens and every byte is written; opening truncates any existing
// file.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

} // namespace

int main(int argc, char **argv)
{
    // Created before any QFont or QPainter use, since font handling needs a GUI application.
    QGuiApplication app(argc, argv);
    // Exit status is 2 for a usage error, 1 for a write failure and 0 on success.
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_design_pictures <folder>\n");
        return 2;
    }
    const QDir dir(QString::fromLocal8Bit(argv[1]));
    // Shop-item strips get a blue tint; input, check and radio strips share a green one.
    const QColor shop(0xE3, 0xEC, 0xF8);
    const QColor input(0xE6, 0xF2, 0xE1);
    using namespace StockPictures;
    // Heading positions differ between full-width and half-width strips, for example Price at 513
    // full width and 230 half width.
    const std::pair<StockPicture, QImage> pictures[] = {
        {ShopItemFull, strip(ShopItemFull, shop, {{0, "Item Code"}, {76, "Description"}, {513, "Price"}})},
        {ShopItemHalf, strip(ShopItemHalf, shop, {{0, "Code"}, {56, "Description"}, {230, "Price"}})},
        {InputFull, strip(InputFull, input, {{0, "Field Type"}, {89, "Prompt"}, {500, "Required"}})},
        {InputHalf, strip(InputHalf, input, {{0, "Field"}, {83, "Prompt"}, {230, "Required"}})},
        {CheckFull, strip(CheckFull, input, {{0, "Field Type"}, {89, "Prompt"}})},
        {CheckHalf, strip(CheckHalf, input, {{0, "Field"}, {83, "Prompt"}})},
        {RadioFull, strip(RadioFull, input, {{0, "Field Type"}, {89, "Prompt"}, {500, "Group"}})},
        {RadioHalf, strip(RadioHalf, input, {{0, "Field"}, {83, "Prompt"}, {230, "Group"}})},
    };
    // Stops at the first failed write; pictures already written stay in the folder.
    for (const auto &[picture, image] : pictures) {
        if (!writeFile(dir.filePath(QString::fromLatin1(picture.fileName)), encodeGif(image))) {
            std::fprintf(stderr, "cannot write %s\n", picture.fileName);
            return 1;
        }
    }
    // The cover goes through Qt's own PNG writer, so it keeps full colour instead of the indexed
    // GIF path.
    if (!cover().save(dir.filePath(QStringLiteral("cover.png")), "PNG")) {
        std::fprintf(stderr, "cannot write cover.png\n");
        return 1;
    }
    return 0;
}
