// Page type, selection rules, background tiling, window placement and the
// image a double click may open.

#include "design/backgroundtiles.h"
#include "design/imagetoopen.h"
#include "design/pageplacement.h"
#include "design/pagetype.h"
#include "design/parame.h"
#include "model/page.h"
#include "model/workfolder.h"
#include "support/pipeletgo.h"
#include "support/unreadablefile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <optional>
#include <sys/stat.h>

// Qt Test case class: each slot paired with a _data slot runs once for every row that slot adds,
// fetching the row's columns by name; the other slots run once.
class TestLayoutRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void pageType_data();
    void pageType();
    void paragraphCount_data();
    void paragraphCount();
    void selectionFrame();
    void tileGrid_data();
    void tileGrid();
    void placement();
    void imageToOpen_data();
    void imageToOpen();
};

namespace {
// "S" shop item ("s" hidden), "I" input field, "C" cart, "H" plain HTML, "D" design
// section, "-" a hidden slot; "x" in lower case: the keyword in another case.
Page pageOf(const QByteArray &kinds)
{
    Page page;
    // Slot 0 is hidden before the loop so that an empty kinds string still gives a page whose
    // first slot is hidden; a letter in position 0 then overrides it.
    page.slot(0).boxVisible = false;
    // Letters beyond Slots::Count are dropped, so a string longer than the page only describes the
    // slots that exist.
    for (int i = 0; i < kinds.size() && i < Slots::Count; ++i) {
        SectionSlot &s = page.slot(i);
        const char k = kinds[i];
        // Every letter except '-' and 's' shows the box; 'D' and 'h' set no caption, which leaves
        // a visible design section.
        s.boxVisible = k != '-' && k != 's';
        if (k == 'S' || k == 's')
            s.button.caption = Marks::ShopItemCaption;
        else if (k == 'I')
            s.paragraph(1).caption = "TEXT AREA";
        else if (k == 'x')
            s.paragraph(1).caption = "Text Area";
        else if (k == 'B') {
            // 'B' puts the shop item caption and the CHECKBOX field caption on the same slot, so
            // one slot carries both marks.
            s.button.caption = Marks::ShopItemCaption;
            s.paragraph(1).caption = "CHECKBOX";
        } else if (k == 'C')
            s.bar.caption = Marks::CartImageName;
        else if (k == 'H')
            s.paragraph(1).caption = "<!--html-->\r\n<hr>";
    }
    return page;
}
} // namespace

void TestLayoutRules::pageType_data()
{
    QTest::addColumn<QByteArray>("kinds");
    QTest::addColumn<QByteArray>("type");

    // Each row gives a kinds string for pageOf and the name SetPageType must return. The rows
    // require that slot 0 is tested even when hidden, that a later hidden slot ends the search
    // ("DD-S" gives a plain page), and that the field keyword counts only in capitals ("Text Area"
    // does not).
    QTest::newRow("fresh page") << QByteArray("D") << QByteArray("Plain Page");
    QTest::newRow("slot 0 hidden") << QByteArray("-") << QByteArray("Plain Page");
    QTest::newRow("hidden slot 0 is tested") << QByteArray("s") << QByteArray("Shopping Page");
    QTest::newRow("hidden slot 0, slot 1 in use") << QByteArray("-S") << QByteArray("Shopping Page");
    QTest::newRow("shop items") << QByteArray("DSDS") << QByteArray("Shopping Page");
    QTest::newRow("input field") << QByteArray("DDI") << QByteArray("Order Page");
    QTest::newRow("both") << QByteArray("SDDSDDDI") << QByteArray("Both");
    QTest::newRow("input then shop") << QByteArray("IS") << QByteArray("Both");
    QTest::newRow("one slot with both marks") << QByteArray("B") << QByteArray("Both");
    QTest::newRow("cart only") << QByteArray("C") << QByteArray("Plain Page");
    QTest::newRow("cart and html") << QByteArray("CHD") << QByteArray("Plain Page");
    QTest::newRow("keyword in mixed case") << QByteArray("Dx") << QByteArray("Plain Page");
    QTest::newRow("after the first hidden slot") << QByteArray("DD-S") << QByteArray("Plain Page");
    // 100 design letters put the shop item at index 100, which still counts, while the input field
    // at index 101 in the next row does not.
    QTest::newRow("slot 100 tested") << QByteArray(100, 'D') + "S" << QByteArray("Shopping Page");
    QTest::newRow("slot 101 not tested") << QByteArray(101, 'D') + "I" << QByteArray("Plain Page");
}

void TestLayoutRules::pageType()
{
    QFETCH(QByteArray, kinds);
    QFETCH(QByteArray, type);
    QCOMPARE(SetPageType(pageOf(kinds)), type);
}

void TestLayoutRules::paragraphCount_data()
{
    QTest::addColumn<QByteArray>("kinds");
    QTest::addColumn<int>("slot");
    QTest::addColumn<float>("imageWidth");
    QTest::addColumn<QByteArray>("paragraph1");
    QTest::addColumn<bool>("choosable");

    QTest::newRow("design section") << QByteArray("D") << 0 << 255.0f << QByteArray() << true;
    QTest::newRow("shop item") << QByteArray("S") << 0 << 255.0f << QByteArray() << false;
    QTest::newRow("input field") << QByteArray("I") << 0 << 255.0f << QByteArray() << false;
    QTest::newRow("cart") << QByteArray("C") << 0 << 255.0f << QByteArray() << false;
    QTest::newRow("plain html") << QByteArray("H") << 0 << 255.0f << QByteArray() << false;
    // The HTML marker counts only in lower case: written in capitals, the section stays a design
    // section whose paragraph count can be chosen.
    QTest::newRow("html marker in capitals") << QByteArray("D") << 0 << 255.0f << QByteArray("<!--HTML-->x") << true;
    // A full-width box accepts images up to 8989 wide and refuses 8990; the half-width rows below
    // draw the line between 4369 and 4370.
    QTest::newRow("image 8990 wide") << QByteArray("D") << 0 << 8990.0f << QByteArray() << false;
    QTest::newRow("image 8989 wide") << QByteArray("D") << 0 << 8989.0f << QByteArray() << true;
    QTest::newRow("half box, image 4370 wide") << QByteArray("Dh") << 1 << 4370.0f << QByteArray() << false;
    QTest::newRow("half box, image 4369 wide") << QByteArray("Dh") << 1 << 4369.0f << QByteArray() << true;
    // Negative slot numbers, here -1 for no section and -3 for the page background, are expected
    // never to be choosable.
    QTest::newRow("no section") << QByteArray("D") << -1 << 255.0f << QByteArray() << false;
    QTest::newRow("page background") << QByteArray("D") << -3 << 255.0f << QByteArray() << false;
}

void TestLayoutRules::paragraphCount()
{
    QFETCH(QByteArray, kinds);
    QFETCH(int, slot);
    QFETCH(float, imageWidth);
    QFETCH(QByteArray, paragraph1);
    QFETCH(bool, choosable);
    Page page = pageOf(kinds);
    // Slot 1 gets half the box width and starts at that same offset; the comma operator keeps both
    // assignments under the one if.
    if (kinds.endsWith('h'))
        page.slot(1).boxWidth = Geometry::HalfBoxWidth, page.slot(1).boxLeft = Geometry::HalfBoxWidth;
    // Page::isSlot keeps the negative rows from indexing page.slot, so those rows reach
    // paragraphCountChoosable with the page unchanged.
    if (Page::isSlot(slot)) {
        page.slot(slot).image.width = imageWidth;
        if (!paragraph1.isEmpty())
            page.slot(slot).paragraph(1).caption = paragraph1;
    }
    QCOMPARE(Parame::paragraphCountChoosable(page, slot), choosable);
}

void TestLayoutRules::selectionFrame()
{
    SectionSlot s;
    // A fresh slot answers 1. The expectations show the answer is the highest shown paragraph
    // number, not how many are shown: with 1 and 3 shown it is 3, with none it is 0.
    QCOMPARE(Parame::paragraphCountButton(s), 1);
    s.paragraph(3).visible = true; // 1 and 3 shown, 2 hidden
    QCOMPARE(Parame::paragraphCountButton(s), 3);
    s.paragraph(1).visible = false;
    s.paragraph(3).visible = false;
    QCOMPARE(Parame::paragraphCountButton(s), 0);
    s.paragraph(2).visible = true;
    QCOMPARE(Parame::paragraphCountButton(s), 2);

    s.boxWidth = 4620;
    s.boxHeight = 1120;
    // For a 4620 by 1120 box the frame is inset 20 at the left and top, 50 at the right (4620 -
    // 4570) and 70 at the bottom (1120 - 1050).
    QCOMPARE(Parame::selectionFrame(s), QRectF(QPointF(20, 20), QPointF(4570, 1050)));
}

void TestLayoutRules::tileGrid_data()
{
    QTest::addColumn<QSize>("tile");
    QTest::addColumn<QSize>("window");
    QTest::addColumn<QSize>("grid");

    // The expected counts are the window divided by the tile, rounded down, plus one. 616/100
    // gives 6 + 1 = 7 columns and 400/50 gives 8 + 1 = 9 rows, so a tile as large as the window
    // gives 2 by 2.
    QTest::newRow("100 x 50 on 616 x 400") << QSize(100, 50) << QSize(616, 400) << QSize(7, 9);
    QTest::newRow("tile as large as the window") << QSize(616, 400) << QSize(616, 400) << QSize(2, 2);
    QTest::newRow("one pixel") << QSize(1, 1) << QSize(3, 2) << QSize(4, 3);
    // A zero or negative tile side, as an unreadable image gives, must yield an empty grid instead
    // of a division by zero.
    QTest::newRow("no width") << QSize(0, 50) << QSize(616, 400) << QSize(0, 0);
    QTest::newRow("no height") << QSize(100, 0) << QSize(616, 400) << QSize(0, 0);
    QTest::newRow("unreadable") << QSize(-1, -1) << QSize(616, 400) << QSize(0, 0);
}

void TestLayoutRules::tileGrid()
{
    QFETCH(QSize, tile);
    QFETCH(QSize, window);
    QFETCH(QSize, grid);
    QCOMPARE(BackgroundTiles::grid(tile, window), grid);
}

void TestLayoutRules::placement()
{
    // 15 twips make one pixel and fractions are dropped: 9240 and 9254 give 616, 9255 gives 617,
    // and 19005 gives 1267.
    QCOMPARE(BackgroundTiles::pixelsFromTwips(9240), 616);
    QCOMPARE(BackgroundTiles::pixelsFromTwips(9240 + 15), 617);
    QCOMPARE(BackgroundTiles::pixelsFromTwips(9254), 616);
    QCOMPARE(BackgroundTiles::pixelsFromTwips(19005), 1267);

    // Design view: only the left moves, also below zero.
    const QRectF current(123, 0, 9240, 19005);
    // The false first argument asks for the design view; the current window's left of 123 plays no
    // part, and only its size is kept.
    PagePlacement design = PositionPageForm(false, QSizeF(12000, 9000), current);
    QVERIFY(!design.preview);
    // The expected left is (12000 - 9660) / 2 = 1170 = 6000 - 4830, where 9660 is the 9240 window
    // plus 420; in the 8000 container the same sum gives -830.
    QCOMPARE(design.window, QRectF(6000 - 4830, 0, 9240, 19005));
    design = PositionPageForm(false, QSizeF(8000, 9000), current);
    QCOMPARE(design.window.left(), -830.0);
    QVERIFY(!design.greyMainBackground);

    const PagePlacement preview = PositionPageForm(true, QSizeF(12000, 9000), current);
    QVERIFY(preview.preview && preview.greyMainBackground);
    // In preview the window fills the container less 173 in width and 1738 in height. The browser
    // starts 50 above and to the left of it and grows by the same 50, so its far edges stay put.
    QCOMPARE(preview.window, QRectF(0, 0, 12000 - 173, 9000 - 1738));
    QCOMPARE(preview.browser, QRectF(-50, -50, 12000 - 173 + 50, 9000 - 1738 + 50));
}

void TestLayoutRules::imageToOpen_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("bytes"); // empty: no such file
    QTest::addColumn<QString>("fault");    // what stands where the picture or its folder is
    QTest::addColumn<bool>("opened");

    // These bytes begin with the GIF and JPEG file signatures and are padded with zeros, so the
    // rows can vary the name while the content stays a picture.
    const QByteArray gif = QByteArray("GIF89a") + QByteArray(20, '\0');
    const QByteArray jpeg = QByteArray("\xFF\xD8\xFF\xE0", 4) + QByteArray(20, '\0');
    QTest::newRow("gif") << QByteArray("shop front.gif") << gif << QString() << true;
    QTest::newRow("jpeg in capitals") << QByteArray("PHOTO.JPG") << jpeg << QString() << true;
    QTest::newRow("jpeg extension") << QByteArray("p.jpeg") << jpeg << QString() << true;
    QTest::newRow("empty name") << QByteArray() << QByteArray() << QString() << false;
    QTest::newRow("missing file") << QByteArray("gone.gif") << QByteArray() << QString() << false;
    // A .gif name over bytes that are not a picture is refused, so the extension alone does not
    // let a file through.
    QTest::newRow("script named gif") << QByteArray("run.gif") << QByteArray("#!/bin/sh\nrm -rf ~\n") << QString()
                                      << false;
    // Picture bytes under a .desktop or .html name are refused as well.
    QTest::newRow("desktop file") << QByteArray("x.desktop") << gif << QString() << false;
    QTest::newRow("html") << QByteArray("x.html") << gif << QString() << false;
    // The name climbs out of the images folder, so the file is written one level up and must still
    // be refused.
    QTest::newRow("outside the folder") << QByteArray("../outside.gif") << gif << QString() << false;
    // Rows with empty bytes write nothing, so these names must be refused without any file
    // existing.
    QTest::newRow("absolute path") << QByteArray("/etc/passwd") << QByteArray() << QString() << false;
    QTest::newRow("shell characters") << QByteArray("\"&calc&\".gif") << QByteArray() << QString() << false;
    // Nothing is handed on that is no picture of the images folder's own:
    // a link in the picture's place (to a picture outside), the images
    // folder a link (to the folder moved elsewhere, picture and all), a pipe.
    QTest::newRow("picture a link") << QByteArray("linked.gif") << gif << QStringLiteral("link") << false;
    QTest::newRow("images folder a link") << QByteArray("moved.gif") << gif << QStringLiteral("folder") << false;
    QTest::newRow("picture a pipe") << QByteArray("pipe.gif") << gif << QStringLiteral("pipe") << false;
}

void TestLayoutRules::imageToOpen()
{
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, fault);
    QFETCH(bool, opened);
    QTemporaryDir root;
    QTemporaryDir outside;
    // Each row gets fresh temporary folders, so files, links and pipes from one row never reach
    // the next.
    const WorkFolder work(root.path(), QStringLiteral("untitled.1234"));
    QVERIFY(work.create());
    QVERIFY(work.createImagesFolder());
    QString expected;
    if (!bytes.isEmpty()) {
        expected = QDir(work.imagesPath()).filePath(QString::fromLatin1(name));
        QDir().mkpath(QFileInfo(expected).path());
        // For the link row the real picture goes into the other temporary folder, and expected
        // becomes a link to it, made after the write.
        const QString written = fault == QLatin1String("link") ? outside.filePath(QStringLiteral("p.gif")) : expected;
        QFile f(written);
        if (fault == QLatin1String("pipe")) {
            // The pipe row makes a FIFO where the picture would be instead of writing bytes; the
            // QFile above stays unused.
            QCOMPARE(::mkfifo(QFile::encodeName(expected).constData(), 0644), 0);
        } else {
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(bytes);
            f.close();
        }
        if (fault == QLatin1String("link"))
            QVERIFY(QFile::link(written, expected));
    }
    std::optional<UnreadableFile> linkedFolder;
    if (fault == QLatin1String("folder")) {
        // The folder row passes the picture's path and the work folder to UnreadableFile, which
        // must report made() before the lookup runs.
        linkedFolder.emplace(UnreadableFile::Fault::LinkedImagesFolder, expected, work.path());
        QVERIFY(linkedFolder->made());
    }
    // A look that waits on the pipe is let go, and the row fails there
    // instead of hanging.
    std::optional<PipeLetGo> letGo;
    if (fault == QLatin1String("pipe"))
        letGo.emplace(expected);
    // PipeLetGo is set up before this call, so a lookup that opens the pipe has something to
    // release it.
    const std::optional<QString> path = ImageToOpen(work, name);
    if (letGo)
        QVERIFY2(!letGo->released(), "the look waited on the pipe");
    // A result is expected only for rows marked opened, and it must then be the exact path under
    // the images folder that the test wrote.
    QCOMPARE(path.has_value(), opened);
    if (opened)
        QCOMPARE(*path, expected);
}

// Runs the tests under a QCoreApplication, with no GUI application.
QTEST_GUILESS_MAIN(TestLayoutRules)
#include "test_layout_rules.moc"
