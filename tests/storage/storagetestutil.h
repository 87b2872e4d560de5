#pragma once

// Shared helpers of the storage tests: a scratch work root, a program state on
// it, and BEL-joined field lists.

#include "model/constants.h"
#include "model/page.h"
#include "model/programstate.h"
#include "model/sectionfiles.h"
#include "model/workfolder.h"
#include "support/filesizelimit.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

#include <initializer_list>

namespace StorageTest {

// Fields, each followed by a BEL.
inline QByteArray fields(std::initializer_list<QByteArray> list)
{
    QByteArray out;
    for (const QByteArray &f : list) {
        out += f;
        out += char(FieldTerminator);
    }
    return out;
}

inline QByteArray readFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray("<missing>");
    return f.readAll();
}

inline void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY2(f.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
    QCOMPARE(f.write(bytes), bytes.size());
}

// A small picture file of the given pixel size (PNG data; readers find the
// format from the content, whatever the name says).
inline QByteArray pictureBytes(int width, int height, QRgb color = 0xff3366aa)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Bytes of a given size with BELs inside (never at the start).
inline QByteArray blockWithBells(int size)
{
    QByteArray b;
    for (int i = 0; i < size; ++i)
        b.append(char('a' + i % 26));
    if (size > 1)
        b[1] = char(7);
    if (size > 2)
        b[size - 1] = char(7);
    if (size > 600)
        b[size / 2] = char(7);
    return b;
}

// A program state on a fresh working folder in its own work root.
struct Site
{
    QTemporaryDir root;
    ProgramState state;

    explicit Site(const QString &workName = QStringLiteral("untitled.1234"))
    {
        state.work = WorkFolder(root.path(), workName);
        state.work.create();
    }
    QString file(const QString &name) const { return state.work.filePath(name); }
};

// The fixed geometry the layout gives a shop item (what a program-written store holds).
inline void layOutShopItem(Page &page, ProgramState &, int slotIndex)
{
    SectionSlot &s = page.slot(slotIndex);
    const bool full = s.boxWidth == Geometry::FullBoxWidth;
    const float lefts[3] = {75, full ? 1215.f : 915.f, full ? 7770.f : 3520.f};
    const float widths[3] = {full ? 1155.f : 860.f, full ? 6575.f : 2620.f, full ? 1320.f : 1035.f};
    for (int n = 0; n < 3; ++n) {
        s.paragraphs[n].left = lefts[n];
        s.paragraphs[n].width = widths[n];
        s.paragraphs[n].top = 590;
        s.paragraphs[n].height = 390;
        s.paragraphs[n].visible = true;
        s.paragraphs[n].alignment = 0;
    }
    s.boxHeight = Geometry::FixedBoxHeight;
}

// A page as the program leaves it, with its section files and pictures in the
// working folder of `site`: a design section with image, links and a hidden
// paragraph that still has its file, a shop item, and a row of two halves.
inline Page richPage(Site &site)
{
    Page page;
    PageSettings &s = page.settings;
    s.pageTitle = "Caf\xe9 shop";
    s.pageDescription = "Line one\r\nLine two";
    s.metaNames = "coffee, tea";
    s.mailSubject = "Order";
    s.showQtyBox = 1;
    s.backgroundImage = "bg.png";
    page.spreadBackgroundColor(0x00EEDDCC);
    s.linkColor = 255;
    s.visitedLinkColor = -2147483643; // a system colour
    s.currency = "\x80 : Euro : EUR";
    s.pageWidth = "95%";
    s.responseEmail = "orders@example.com";
    s.scriptPath = "/cgi-bin/form.pl";
    writeFile(site.state.work.imagePath("bg.png"), pictureBytes(8, 8));

    SectionSlot &d = page.slot(0);
    d.boxVisible = true;
    d.boxTop = 0;
    d.boxHeight = 2345.5f;
    d.bar.caption = "pic one.png";
    d.bar.visible = true;
    d.bar.top = 2275.5f;
    d.image.left = 75;
    d.paragraph(1).visible = true;
    d.paragraph(1).left = 1200;
    d.paragraph(1).width = 7920;
    d.paragraph(1).fontName = "Times New Roman";
    d.paragraph(1).fontSize = 13.5f;
    d.paragraph(1).bold = true;
    d.paragraph(1).alignment = AlignCentre;
    d.paragraph(1).caption = "Hello\r\nworld";
    d.paragraph(2).visible = false;
    d.paragraph(2).caption = "kept while hidden";
    writeFile(site.state.work.imagePath("pic one.png"), pictureBytes(20, 10));
    writeFile(site.file("01.tmp"), "Hello\r\nworld");
    writeFile(site.file("02.tmp"), "kept while hidden");
    writeFile(site.file("alt0.tmp"), "A cup");
    writeFile(site.file("sid0.tmp"), "top");
    writeFile(site.file("img0.tmp"), "http://example.com/\" target=\"_blank");
    writeFile(site.file("url0.tmp"), QByteArray("world\x01http://example.com\x02", 25));

    SectionSlot &shop = page.slot(1);
    shop.boxVisible = true;
    shop.boxTop = 2395.5f;
    shop.button.caption = Marks::ShopItemCaption;
    layOutShopItem(page, site.state, 1);
    for (int n = 1; n <= 3; ++n)
        shop.paragraph(n).caption = QByteArray("item") + QByteArray::number(n);
    writeFile(site.file("11.tmp"), "item1");
    writeFile(site.file("12.tmp"), "item2");
    writeFile(site.file("13.tmp"), "item3");

    for (int i = 2; i <= 3; ++i) {
        SectionSlot &half = page.slot(i);
        half.boxVisible = true;
        half.boxTop = 3565.5f;
        half.boxWidth = Geometry::HalfBoxWidth;
        half.boxLeft = i == 2 ? 0 : Geometry::HalfBoxWidth;
        half.paragraph(1).width = 4420;
        half.paragraph(1).foreColor = 0x000000FF;
        half.paragraph(1).fontSize = 7.5f;
        half.paragraph(1).italic = true;
        half.paragraph(1).underline = true;
        half.paragraph(1).caption = i == 2 ? "TEXTBOX" : "Right half";
        writeFile(site.file(SectionFiles::paragraphFile(i, 1)), half.paragraph(1).caption);
    }
    return page;
}

} // namespace StorageTest
