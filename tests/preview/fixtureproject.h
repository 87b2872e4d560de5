#pragma once

// A small site of three pages, written as a project file for the preview and
// output tests:
//  - "home.html": a plain page with a design section showing "logo.jpg" and
//    the background picture "paper.jpg";
//  - "order.html": an input field and a shop item with a blank code, on the
//    background picture "dots.jpg" ("Both");
//  - "shop.html": two shop items whose codes differ only in letter case, and
//    the cart display ("Shopping Page").

#include "model/page.h"
#include "model/programstate.h"
#include "model/sectionfiles.h"
#include "storage/pagestorewriter.h"
#include "storage/projectfile.h"
#include "output/outputrun.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

namespace FixtureProject {

inline const QStringList PageNames{"home.html", "order.html", "shop.html"};

inline QByteArray jpeg(int width, int height, QRgb color)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG");
    return bytes;
}

inline bool put(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// A section in slot i of the page, full width, one below the other.
inline SectionSlot &section(Page &page, int i)
{
    SectionSlot &s = page.slot(i);
    s.boxVisible = true;
    s.boxTop = float(i) * 1610;
    s.boxHeight = Geometry::FixedBoxHeight;
    return s;
}

inline void text(const WorkFolder &work, SectionSlot &s, int slot, int paragraph, const QByteArray &caption)
{
    s.paragraph(paragraph).visible = true;
    s.paragraph(paragraph).caption = caption;
    if (!caption.isEmpty())
        put(work.filePath(SectionFiles::paragraphFile(slot, paragraph)), caption);
}

inline void shopItem(const WorkFolder &work, Page &page, int slot, const QByteArray &code,
                     const QByteArray &description, const QByteArray &price)
{
    SectionSlot &s = section(page, slot);
    s.button.caption = Marks::ShopItemCaption;
    text(work, s, slot, 1, code);
    text(work, s, slot, 2, description);
    text(work, s, slot, 3, price);
}

// Writes the page store of `page` and empties the working folder for the next one.
inline bool store(const WorkFolder &work, const Page &page, const QByteArray &name)
{
    const bool ok = put(work.pageStorePath(name), ComposePageStore(page, name, work));
    work.clearSectionFiles();
    work.clearImages();
    return ok;
}

// Writes the project file; false when any step failed.
inline bool write(const QString &projectPath)
{
    QTemporaryDir scratch;
    const WorkFolder work(scratch.path(), QStringLiteral("fixture.1000"));
    if (!scratch.isValid() || !work.create() || !work.createImagesFolder())
        return false;
    bool ok = true;

    Page home;
    home.settings.pageTitle = "Home";
    home.settings.backgroundImage = "paper.jpg";
    home.settings.pageWidth = "600";
    ok &= put(work.imagePath("paper.jpg"), jpeg(16, 16, 0xffeeeecc));
    {
        SectionSlot &s = section(home, 0);
        text(work, s, 0, 1, "Welcome to the shop");
        s.bar.caption = "logo.jpg";
        ok &= put(work.imagePath("logo.jpg"), jpeg(40, 20, 0xff3366aa));
    }
    ok &= store(work, home, "home.html");

    Page order;
    order.settings.pageTitle = "Order";
    order.settings.backgroundImage = "dots.jpg";
    order.settings.pageWidth = "95%";
    order.settings.responseEmail = "orders@example.com";
    order.settings.scriptPath = "https://forms.example.com/cgi-bin/form.pl";
    order.settings.mailSubject = "New order";
    ok &= put(work.imagePath("dots.jpg"), jpeg(8, 8, 0xffccddee));
    {
        SectionSlot &field = section(order, 0);
        text(work, field, 0, 1, "TEXTBOX");
        text(work, field, 0, 2, "Your name");
        text(work, field, 0, 3, "Yes");
        shopItem(work, order, 1, "", "Gift card", "5.00");
    }
    ok &= store(work, order, "order.html");

    Page shop;
    shop.settings.pageTitle = "Shop";
    shop.settings.pageWidth = "600";
    shopItem(work, shop, 0, "T1", "Green tea", "2.50");
    shopItem(work, shop, 1, "t1", "Black tea", "2.75");
    {
        SectionSlot &cart = section(shop, 2);
        text(work, cart, 2, 1, "Your cart");
        cart.bar.caption = Marks::CartImageName;
        ok &= put(work.imagePath(Marks::CartImageName), jpeg(30, 30, 0xff884400));
    }
    ok &= store(work, shop, "shop.html");

    return ok && WriteProjectFile(work, projectPath);
}

// Whether the status line of Output Website may tell `told` when the run
// takes page `taken` (0 for the first) of PageNames: it names the first page
// not yet accounted for, which may lag behind the page taken while writers
// are busy: one of the pages before, or nothing at the first.
inline bool statusFitsPage(const QString &told, int taken)
{
    if (taken == 0)
        return told.isEmpty();
    for (int k = 0; k < taken && k < PageNames.size(); ++k)
        if (told == OutputRun::statusText(PageNames.at(k).toLatin1()))
            return true;
    return false;
}

} // namespace FixtureProject
