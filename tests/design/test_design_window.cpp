// The design window offscreen: a page with a section of every kind in both
// widths, drawn and saved as a test artefact, and its clicks.

#include "design/designwindow.h"
#include "design/layoutengine.h"
#include "design/paragraphcountgroup.h"
#include "design/qttextmeasurer.h"
#include "model/stockpictures.h"
#include "gifencoder.h"
#include "model/page.h"
#include "model/programstate.h"
#include "support/artefacts.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

// Qt Test calls initTestCase once, then init before every test function and every data row, so
// each test starts with a fresh page and window and may change m_page freely.
class TestDesignWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void drawsEveryKind();
    void clicks();
    void doubleClickOpensOnlyPictures();
    void cover();
    void parameAndSelection();
    void backgroundWithoutSize();
    void pictureStaysInsideItsImageBox_data();
    void pictureStaysInsideItsImageBox();
    void linkedPicturesAreNotDrawn_data();
    void linkedPicturesAreNotDrawn();

private:
    void buildPage();
    QImage shot();

    // Holds the copied stock pictures and the work folder; the directory and everything in it are
    // removed when the test object is destroyed.
    QTemporaryDir m_root;
    ProgramState m_state;
    // The window keeps a pointer to this page; m_window is declared later, so it is destroyed
    // first.
    Page m_page;
    QtTextMeasurer m_measurer;
    std::unique_ptr<DesignWindow> m_window;
};

namespace {
// A 24 by 16 tile of four 12 by 8 squares, light with dark squares at the top left and bottom
// right; the light colour equals the page colour set in buildPage.
QImage solidTile()
{
    QImage tile(24, 16, QImage::Format_RGB32);
    tile.fill(QColor(0xF2, 0xEE, 0xE4));
    QPainter p(&tile);
    p.fillRect(0, 0, 12, 8, QColor(0xE4, 0xDC, 0xC8));
    p.fillRect(12, 8, 12, 8, QColor(0xE4, 0xDC, 0xC8));
    return tile;
}

// A flat colour with a white ellipse outline over the middle half, so the centre and the corners
// differ.
QImage photo(int w, int h, QColor color)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(color);
    QPainter p(&img);
    p.setPen(Qt::white);
    p.drawEllipse(QRect(w / 4, h / 4, w / 2, h / 2));
    return img;
}

// True only when the file opens and every byte is written; an empty array writes zero bytes and
// still succeeds, which backgroundWithoutSize relies on.
bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Makes a slot a left or right half by width and position, and narrows its paragraphs to 200 less
// than the box.
void setHalf(SectionSlot &s, bool right)
{
    s.boxWidth = Geometry::HalfBoxWidth;
    s.boxLeft = right ? Geometry::HalfBoxWidth : 0;
    for (Paragraph &p : s.paragraphs)
        p.width = Geometry::HalfBoxWidth - 200;
}
} // namespace

void TestDesignWindow::initTestCase()
{
    // Stock pictures go into the root folder that holds the work folder, not into its images
    // folder.
    const QDir data(QStringLiteral(QM_SOURCE_DIR "/resources/data"));
    for (const StockPicture &p : StockPictures::All)
        QVERIFY(QFile::copy(data.filePath(QString::fromLatin1(p.fileName)), QDir(m_root.path()).filePath(QString::fromLatin1(p.fileName))));
    // The work folder is created inside the temporary root; its images folder receives the
    // pictures below.
    m_state.work = WorkFolder(m_root.path(), QStringLiteral("untitled.4321"));
    QVERIFY(m_state.work.create());
    QVERIFY(m_state.work.createImagesFolder());
    const QDir images(m_state.work.imagesPath());
    QVERIFY(writeBytes(images.filePath("tile.gif"), encodeGif(solidTile())));
    QVERIFY(writeBytes(images.filePath("loaves.gif"), encodeGif(photo(120, 90, QColor(0xA0, 0x60, 0x30)))));
    QVERIFY(writeBytes(images.filePath("jam.gif"), encodeGif(photo(60, 60, QColor(0x90, 0x10, 0x40)))));
    // The cart picture is written under the name the cart section's bar caption uses.
    QVERIFY(writeBytes(images.filePath(Marks::CartImageName), encodeGif(photo(150, 40, QColor(0x30, 0x70, 0x30)))));
    // A file with a picture's name but shell text as its content, for openImage to refuse.
    QVERIFY(writeBytes(images.filePath("notes.gif"), QByteArray("#!/bin/sh\necho not a picture\n")));
}

void TestDesignWindow::init()
{
    // The window is made anew for each test and given the freshly laid-out page.
    buildPage();
    m_window = std::make_unique<DesignWindow>();
    m_window->setWorkFolder(m_state.work);
    m_window->setPage(&m_page);
}

void TestDesignWindow::buildPage()
{
    // Reset to a default page so changes made by the previous test do not carry over.
    m_page = Page();
    m_page.settings.backgroundImage = "tile.gif";
    // The page colour equals the tile's light squares.
    m_page.spreadBackgroundColor(Colors::fromRgb(0xF2, 0xEE, 0xE4));
    const QDir images(m_state.work.imagesPath());
    for (int i = 0; i < 10; ++i)
        m_page.slot(i).boxVisible = true;

    // 0: design section, left image, two paragraphs, underlined.
    SectionSlot &d = m_page.slot(0);
    d.boxColor = Colors::White;
    // Loading the 120 by 90 picture makes the image 1800 units wide, 15 per pixel, as the 120 by
    // 90 imageRect in pictureStaysInsideItsImageBox shows.
    QVERIFY(d.image.loadPicture(images.filePath("loaves.gif")));
    d.bar.caption = "loaves.gif";
    d.bar.visible = true;
    for (int n = 1; n <= 2; ++n) {
        Paragraph &p = d.paragraph(n);
        p.visible = true;
        // The paragraphs sit beside the picture: left 1800 + 200 = 2000, width 9240 - 1800 - 320 =
        // 7120.
        p.left = d.image.width + 200;
        p.width = 9240 - d.image.width - 320;
        p.backColor = Colors::White;
    }
    d.paragraph(1).caption = "Fresh bread every morning";
    d.paragraph(1).fontSize = 18;
    d.paragraph(1).bold = true;
    d.paragraph(1).foreColor = Colors::fromRgb(0x80, 0x30, 0x10);
    // \r\n breaks the caption into two lines.
    d.paragraph(2).caption = "Sourdough, rye and spelt loaves baked in a wood-fired oven.\r\nOrder before noon for delivery the next day.";

    // 1: full-width shop item.
    SectionSlot &shop = m_page.slot(1);
    // The button caption alone marks slot 1 as a shop item; the layout then sets its paragraph
    // places and stock picture.
    shop.button.caption = Marks::ShopItemCaption;
    shop.paragraph(1).caption = "BR01";
    shop.paragraph(2).caption = "Country loaf, 800 g";
    shop.paragraph(3).caption = "3.20";

    // 2, 3: a text box beside a half-width shop item.
    SectionSlot &box = m_page.slot(2);
    setHalf(box, false);
    // The TEXTBOX keyword in paragraph 1 makes slot 2 an input field.
    box.paragraph(1).caption = "TEXTBOX";
    box.paragraph(2).caption = "Your name";
    SectionSlot &half = m_page.slot(3);
    setHalf(half, true);
    half.button.caption = Marks::ShopItemCaption;
    half.paragraph(1).caption = "JM02";
    half.paragraph(2).caption = "Plum jam";
    half.paragraph(3).caption = "2.50";

    // 4: plain HTML.
    m_page.slot(4).paragraph(1).caption = "<!--html-->\r\n<table><tr><td>Opening hours</td></tr></table>";

    // 5, 6: the cart beside a centred text.
    SectionSlot &cart = m_page.slot(5);
    setHalf(cart, false);
    cart.bar.caption = Marks::CartImageName;
    QVERIFY(cart.image.loadPicture(images.filePath(Marks::CartImageName)));
    // The cart section shows no paragraph 1, so only its picture is drawn there.
    cart.paragraph(1).visible = false;
    SectionSlot &centred = m_page.slot(6);
    setHalf(centred, true);
    centred.paragraph(1).caption = "Thank you for shopping with us";
    centred.paragraph(1).alignment = AlignCentre;
    centred.paragraph(1).italic = true;
    centred.image.clearPicture();

    // 7: option buttons, full width.
    SectionSlot &radio = m_page.slot(7);
    radio.paragraph(1).caption = "OPTION BUTTON";
    radio.paragraph(2).caption = "Sliced";
    radio.paragraph(3).caption = "slicing";

    // 8, 9: a check box beside a design section with a right image.
    SectionSlot &check = m_page.slot(8);
    setHalf(check, false);
    check.paragraph(1).caption = "CHECKBOX";
    check.paragraph(2).caption = "Gift wrap";
    SectionSlot &right = m_page.slot(9);
    setHalf(right, true);
    QVERIFY(right.image.loadPicture(images.filePath("jam.gif")));
    right.bar.caption = "jam.gif";
    // A right image: the 60 pixel jam picture is 900 units wide, so the paragraph is 4620 - 900 -
    // 320 = 3400 wide and the picture starts at 3400 + 200 = 3600.
    right.paragraph(1).width = 4620 - right.image.width - 320;
    right.paragraph(1).caption = "Jams from our own orchard, right-aligned.";
    right.paragraph(1).alignment = AlignRight;
    right.image.left = right.paragraph(1).width + 200;

    // Distinct box colours show where each box is drawn.
    for (int i = 1; i < 10; ++i)
        m_page.slot(i).boxColor = Colors::fromRgb(200 + i * 5, 230, 255 - i * 8);

    // Busy around the whole-page layout: the layout tests show a busy layout also lays out right
    // halves and writes no paragraph files.
    m_state.busyState = Busy;
    LayoutWholePage(m_page, m_state, m_measurer);
    m_state.busyState = Idle;
}

QImage TestDesignWindow::shot()
{
    // grab() renders the widget into a pixmap; converting to RGB32 makes its pixels comparable
    // with the pictures loaded below.
    return m_window->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

void TestDesignWindow::drawsEveryKind()
{
    QCOMPARE(m_window->objectName(), QStringLiteral("Form1"));
    // The width is fixed at 616 pixels; the height follows the page, 19005 / 15 = 1267 for a page
    // whose window did not grow.
    QCOMPARE(m_window->size(), QSize(616, qRound(m_page.windowHeight / 15)));
    const QImage image = shot();
    // Saved before the checks below, so a failing run still leaves the picture behind.
    QVERIFY(image.save(artefactPath(QStringLiteral("design_window.png"))));

    for (int i = 0; i < 10; ++i) {
        const SectionSlot &s = m_page.slot(i);
        const QRect box = m_window->boxRect(i);
        // Each box rectangle is the model's, rounded at 15 units per pixel: a box at 4620 starts
        // at x = 308.
        QCOMPARE(box, QRect(qRound(s.boxLeft / 15), qRound(s.boxTop / 15), qRound(s.boxWidth / 15), qRound(s.boxHeight / 15)));
        // The box's own colour at its bottom right corner.
        QCOMPARE(QColor(image.pixel(box.right() - 1, box.bottom() - 1)), Colors::toQColor(s.boxColor));
        for (int n = 1; n <= 3; ++n) {
            if (!s.paragraph(n).visible)
                continue;
            const QRect r = m_window->paragraphRect(i, n);
            // A paragraph starts inside its own box.
            QVERIFY(box.contains(r.topLeft()));
            // Two pixels in from the paragraph's bottom right corner its own back colour shows.
            QCOMPARE(QColor(image.pixel(r.right() - 2, r.bottom() - 2)), Colors::toQColor(s.paragraph(n).backColor));
        }
        // Pictures are drawn at their own size where the model puts them
        // (their top row lies under the options button).
        if (s.image.visible && !s.image.picturePath.isEmpty()) {
            const QImage pic = QImage(s.image.pictureFile(m_state.work)).convertToFormat(QImage::Format_RGB32);
            const QRect r = m_window->imageRect(i);
            // The picture is drawn at its own size, so the rectangle matches the file's pixel
            // size.
            QCOMPARE(r.size(), pic.size());
            // Both sides leave out the top two rows: the window's rectangle by moving its top
            // down, the picture by copying from row 2.
            QCOMPARE(image.copy(r.adjusted(0, 2, 0, 0)), pic.copy(0, 2, pic.width(), pic.height() - 2));
        }
    }
    // The layout picked the stock picture for each kind: litem for the full shop item, sitem for
    // the half one, lradio for full option buttons, scheck for the half check box.
    QCOMPARE(QFileInfo(m_page.slot(1).image.picturePath).fileName(), QStringLiteral("litem.gif"));
    QCOMPARE(QFileInfo(m_page.slot(3).image.picturePath).fileName(), QStringLiteral("sitem.gif"));
    QCOMPARE(QFileInfo(m_page.slot(7).image.picturePath).fileName(), QStringLiteral("lradio.gif"));
    QCOMPARE(QFileInfo(m_page.slot(8).image.picturePath).fileName(), QStringLiteral("scheck.gif"));

    // The underline bar of slot 0 is grey.
    const QRect bar = m_window->underlineRect(0);
    QCOMPARE(QColor(image.pixel(bar.center())), QColor(128, 128, 128));

    // Below the last row the background picture is tiled from the top left.
    const QImage tile = solidTile();
    const int below = m_window->boxRect(9).bottom() + 40;
    // Each point must match the tile at (x mod 24, y mod 16), with tiles counted from the window's
    // top left.
    for (const QPoint &p : {QPoint(0, below), QPoint(13, below + 9), QPoint(600, below + 100), QPoint(615, image.height() - 1)})
        QCOMPARE(QColor(image.pixel(p)), QColor(tile.pixel(p.x() % tile.width(), p.y() % tile.height())));
}

void TestDesignWindow::clicks()
{
    // One spy per signal, so a click that reached the wrong handler would show in the wrong spy's
    // count.
    QSignalSpy labels(m_window.get(), &DesignWindow::labelClicked);
    QSignalSpy boxes(m_window.get(), &DesignWindow::boxClicked);
    QSignalSpy options(m_window.get(), &DesignWindow::optionsClicked);
    QSignalSpy images(m_window.get(), &DesignWindow::imageClicked);
    QSignalSpy bars(m_window.get(), &DesignWindow::underlineClicked);
    QSignalSpy background(m_window.get(), &DesignWindow::backgroundClicked);

    struct Case { int slot; int paragraph; };
    // Paragraph centres in full, half and right-half slots; takeFirst empties the label spy each
    // time, so each click must emit exactly one signal.
    for (const Case c : {Case{0, 2}, Case{3, 3}, Case{7, 2}, Case{9, 1}}) {
        QTest::mouseClick(m_window.get(), Qt::LeftButton, {}, m_window->paragraphRect(c.slot, c.paragraph).center());
        QCOMPARE(labels.size(), 1);
        QCOMPARE(labels.takeFirst(), (QList<QVariant>{c.slot, c.paragraph}));
    }
    QTest::mouseClick(m_window.get(), Qt::LeftButton, {}, m_window->optionsButtonRect(6).center());
    QCOMPARE(options.takeFirst(), QList<QVariant>{6});
    QTest::mouseClick(m_window.get(), Qt::LeftButton, {}, m_window->imageRect(0).center());
    QCOMPARE(images.takeFirst(), QList<QVariant>{0});
    QTest::mouseClick(m_window.get(), Qt::LeftButton, {}, m_window->underlineRect(0).center());
    QCOMPARE(bars.takeFirst(), QList<QVariant>{0});
    const QRect box4 = m_window->boxRect(4);
    // Slot 4 holds plain HTML; a point two pixels in from its bottom right reaches the box itself
    // rather than a paragraph.
    QTest::mouseClick(m_window.get(), Qt::LeftButton, {}, QPoint(box4.right() - 2, box4.bottom() - 2));
    QCOMPARE(boxes.takeFirst(), QList<QVariant>{4});
    // Five pixels above the window's bottom lies below every box, on the background.
    QTest::mouseClick(m_window.get(), Qt::LeftButton, {}, QPoint(300, m_window->height() - 5));
    QCOMPARE(background.size(), 1);
    // Pressing on one label and releasing over another is no click.
    QTest::mousePress(m_window.get(), Qt::LeftButton, {}, m_window->paragraphRect(1, 1).center());
    QTest::mouseRelease(m_window.get(), Qt::LeftButton, {}, m_window->paragraphRect(1, 2).center());
    // The label spy is empty before this press, since each earlier label click was taken out.
    QCOMPARE(labels.size(), 0);
}

void TestDesignWindow::doubleClickOpensOnlyPictures()
{
    QList<QUrl> opened;
    // The opener is replaced so the test only records the URL; returning true reports it as
    // opened.
    m_window->setUrlOpener([&](const QUrl &url) { opened.append(url); return true; });
    QSignalSpy doubleClicks(m_window.get(), &DesignWindow::imageDoubleClicked);

    // Slot 9's picture is jam.gif in the images folder; it opens as a local-file URL of its
    // canonical path.
    QTest::mouseDClick(m_window.get(), Qt::LeftButton, {}, m_window->imageRect(9).center());
    QCOMPARE(opened.size(), 1);
    QCOMPARE(opened.first(), QUrl::fromLocalFile(QFileInfo(QDir(m_state.work.imagesPath()).filePath("jam.gif")).canonicalFilePath()));
    QCOMPARE(doubleClicks.size(), 1);
    // The wait cursor stays until the mouse moves; a move over the picture brings back the
    // pointing hand.
    QCOMPARE(m_window->cursor().shape(), Qt::WaitCursor);
    QTest::mouseMove(m_window.get(), m_window->imageRect(9).center() + QPoint(1, 0));
    QCOMPARE(m_window->cursor().shape(), Qt::PointingHandCursor);

    // A stock picture has no image file; a file that is no picture is refused.
    QVERIFY(!m_window->openImage(1));
    // notes.gif has a picture's name but shell text as its content.
    m_page.slot(9).bar.caption = "notes.gif";
    QVERIFY(!m_window->openImage(9));
    // This name climbs out of the images folder and back in, so from the images folder it leads to
    // jam.gif again; openImage still refuses it.
    m_page.slot(9).bar.caption = "../../untitled.4321/images/jam.gif";
    QVERIFY(!m_window->openImage(9));
    // No slot at all opens nothing either.
    QVERIFY(!m_window->openImage(Slots::NoSection));
    // Only the first double-click reached the opener.
    QCOMPARE(opened.size(), 1);
}

void TestDesignWindow::cover()
{
    QSignalSpy link(m_window.get(), &DesignWindow::coverLinkClicked);
    QSignalSpy labels(m_window.get(), &DesignWindow::labelClicked);
    // The banner comes from the compiled resources, the same cover.png the pictures test checks.
    m_window->setCoverVisible(true);
    const QImage image = shot();
    const QImage banner = QImage(QStringLiteral(":/data/cover.png")).convertToFormat(QImage::Format_RGB32);
    QCOMPARE(banner.size(), QSize(514, 264));
    QCOMPARE(image.copy(0, 0, 514, 264), banner);
    // Outside the banner the cover leaves the window white.
    QCOMPARE(QColor(image.pixel(600, 500)), QColor(Qt::white));
    // A point near the bottom of the banner, at (430, 254), is the cover's link.
    QTest::mouseClick(m_window.get(), Qt::LeftButton, {}, QPoint(350 + 80, 246 + 8));
    QCOMPARE(link.size(), 1);
    // While the cover shows, a click over slot 0's paragraph reaches no label.
    QTest::mouseClick(m_window.get(), Qt::LeftButton, {}, m_window->paragraphRect(0, 1).center());
    QCOMPARE(labels.size(), 0);
    m_window->setCoverVisible(false);
    // Hiding the cover lets the page show through at the banner's place again.
    QVERIFY(shot().copy(0, 0, 514, 264) != banner);
}

void TestDesignWindow::parameAndSelection()
{
    // A standalone group, fixed at 105 by 27 pixels, with one radio button for each count 0 to 3.
    ParagraphCountGroup group;
    QCOMPARE(group.objectName(), QStringLiteral("paragraphCountGroup"));
    QCOMPARE(group.size(), QSize(105, 27));
    group.show();
    QVERIFY(group.grab().save(artefactPath(QStringLiteral("paragraph_count_group.png"))));
    group.hide();
    for (int n = 0; n < 4; ++n)
        QCOMPARE(group.findChild<QRadioButton *>(QStringLiteral("para%1").arg(n))->text(), QString::number(n));
    QVERIFY(group.isHidden());
    QSignalSpy chosen(&group, &ParagraphCountGroup::countSelected);
    QList<qint16> busyWhenChosen;
    // Records busyState at the moment the signal fires, to show parame emits while still Busy and
    // sets Idle only afterwards.
    connect(&group, &ParagraphCountGroup::countSelected, this, [&] { busyWhenChosen.append(m_state.busyState); });

    m_state.currentSection = 0; // two paragraphs
    m_state.busyState = Busy;
    // A copy to show that choosing the count changes nothing in the page.
    const Page before = m_page;
    // parame shows the group with slot 0's count of 2, emits countSelected once, selects slot 0
    // and ends Idle.
    m_window->parame(m_state, &group);
    QVERIFY(!group.isHidden());
    QCOMPARE(group.count(), 2);
    QCOMPARE(chosen.size(), 1);
    QCOMPARE(busyWhenChosen, QList<qint16>{Busy});
    QCOMPARE(m_state.busyState, qint16(Idle));
    QCOMPARE(m_window->selection(), 0);
    QVERIFY(m_page == before);

    // The same count again runs nothing.
    m_window->parame(m_state, &group);
    // The group already shows 2, so no second signal.
    QCOMPARE(chosen.size(), 1);

    // The frame: mid grey inside the box, two pixels wide.
    QImage image = shot();
    const QRect box = m_window->boxRect(0);
    QCOMPARE(QColor(image.pixel(box.left() + 4, box.center().y())), QColor(Qt::white));
    // The frame is 20 units in from the box's left: 20 / 15.0 = 1.33 rounds to one pixel, while
    // four pixels in, the box's white shows.
    const int frameLeft = box.left() + qRound(20 / 15.0);
    QCOMPARE(QColor(image.pixel(frameLeft, box.center().y())), QColor(128, 128, 128));

    m_state.currentSection = 1; // shop item: no paragraph count
    m_state.busyState = Busy;
    m_window->parame(m_state, &group);
    QVERIFY(group.isHidden());
    QCOMPARE(m_state.busyState, qint16(Idle));
    QCOMPARE(m_window->selection(), 1);
    // Slot 1 is now selected, so slot 0 loses its frame and its white shows where the frame was.
    image = shot();
    QCOMPARE(QColor(image.pixel(frameLeft, box.center().y())), QColor(Qt::white));

    m_state.currentSection = Slots::NoSection;
    m_window->parame(m_state, &group);
    QVERIFY(group.isHidden());
    // No section: the group stays hidden and nothing is selected.
    QCOMPARE(m_window->selection(), int(Slots::NoSection));

    // The re-flow's repaint of the current box clears its frame.
    m_window->setSelection(2);
    // The hooks the window gives the layout engine; a repaint of the selected box drops the
    // selection.
    LayoutHooks hooks = m_window->layoutHooks();
    hooks.boxRepainted(2);
    QCOMPARE(m_window->selection(), int(Slots::NoSection));
}

void TestDesignWindow::backgroundWithoutSize()
{
    const QDir images(m_state.work.imagesPath());
    // An empty file, and a GIF signature followed by four zero bytes, so its width and height read
    // as zero.
    QVERIFY(writeBytes(images.filePath("empty.gif"), QByteArray()));
    QVERIFY(writeBytes(images.filePath("broken.gif"), QByteArray("GIF89a\0\0\0\0", 10)));
    // Also a file that does not exist and a name leading out of the images folder; each must leave
    // only the page colour.
    for (const QByteArray &name : {QByteArray("empty.gif"), QByteArray("broken.gif"), QByteArray("missing.gif"), QByteArray("../x.gif")}) {
        m_page.settings.backgroundImage = name;
        const QImage image = shot(); // must return: no tiles, only the page colour
        const QColor page = Colors::toQColor(m_page.settings.backgroundColor);
        // Points near the bottom left and bottom right, below every box, where tiles would
        // otherwise show.
        QCOMPARE(QColor(image.pixel(3, image.height() - 3)), page);
        QCOMPARE(QColor(image.pixel(613, image.height() - 40)), page);
    }
}

void TestDesignWindow::pictureStaysInsideItsImageBox_data()
{
    QTest::addColumn<QSize>("imageBox"); // pixels; the picture is 120 x 90
    QTest::newRow("narrower") << QSize(60, 90);
    QTest::newRow("shorter") << QSize(120, 40);
    QTest::newRow("smaller both ways") << QSize(50, 30);
}

// A picture larger than its image box is drawn only as far as the box
// reaches: the window outside the box is as it is without the picture.
void TestDesignWindow::pictureStaysInsideItsImageBox()
{
    QFETCH(QSize, imageBox);
    SectionPicture &image = m_page.slot(0).image;
    QCOMPARE(m_window->imageRect(0).size(), QSize(120, 90));
    // Pixels times 15 give model units: a 60 pixel wide box is 900.
    image.width = float(imageBox.width() * 15);
    image.height = float(imageBox.height() * 15);
    const QRect place = m_window->imageRect(0);
    QCOMPARE(place.size(), imageBox);
    // The whole 120 by 90 picture would still fit in box 0, so any cutting comes from the image
    // box alone.
    QVERIFY(m_window->boxRect(0).contains(place.topLeft() + QPoint(120, 90) - QPoint(1, 1)));

    const QImage withPicture = shot();
    // The same window without the picture, to compare against.
    image.visible = false;
    const QImage without = shot();
    QVERIFY(withPicture.save(artefactPath(QStringLiteral("picture_in_%1x%2_box.png").arg(imageBox.width()).arg(imageBox.height()))));
    // Counts pixels outside the image box that the picture changed.
    int differ = 0;
    for (int y = 0; y < without.height(); ++y)
        for (int x = 0; x < without.width(); ++x)
            if (!place.contains(x, y) && withPicture.pixel(x, y) != without.pixel(x, y))
                ++differ;
    QCOMPARE(differ, 0);
    // Inside the box the picture's top left part is drawn (its top rows lie
    // under the options button).
    const QImage pic = QImage(image.pictureFile(m_state.work)).convertToFormat(QImage::Format_RGB32);
    QCOMPARE(withPicture.copy(place.adjusted(0, 2, 0, 0)), pic.copy(0, 2, imageBox.width(), imageBox.height() - 2));
}

void TestDesignWindow::linkedPicturesAreNotDrawn_data()
{
    QTest::addColumn<QString>("linked"); // in the working folder
    QTest::addColumn<bool>("pictureShown");
    QTest::addColumn<bool>("backgroundShown");
    // Linking the section picture hides it but not the tile; linking the tile hides the
    // background; linking the whole images folder hides both.
    QTest::newRow("section picture") << QStringLiteral("images/jam.gif") << false << true;
    QTest::newRow("background picture") << QStringLiteral("images/tile.gif") << true << false;
    QTest::newRow("images folder") << QStringLiteral("images") << false << false;
}

// Pictures of the working folder are read as its other files are: one that
// is a symbolic link, or lies in an images folder that is one, is not drawn,
// though what the link points to is a picture.
void TestDesignWindow::linkedPicturesAreNotDrawn()
{
    QFETCH(QString, linked);
    QFETCH(bool, pictureShown);
    QFETCH(bool, backgroundShown);
    // Real copies of both pictures live outside the working folder, for the links to point to.
    QTemporaryDir outside;
    QTemporaryDir root;
    // A working folder of its own, so the links do not touch the fixture's.
    const WorkFolder work(root.path(), QStringLiteral("links.2468"));
    QVERIFY(work.create());
    QVERIFY(work.createImagesFolder());
    const QImage jam = photo(60, 60, QColor(0x90, 0x10, 0x40));
    for (const QString &folder : {work.imagesPath(), outside.path()}) {
        QVERIFY(writeBytes(QDir(folder).filePath("jam.gif"), encodeGif(jam)));
        QVERIFY(writeBytes(QDir(folder).filePath("tile.gif"), encodeGif(solidTile())));
    }
    SectionSlot &right = m_page.slot(9);
    // Slot 9 now shows jam.gif from this folder's images.
    QVERIFY(right.image.loadPicture(work, "jam.gif"));
    m_window->setWorkFolder(work);

    const QRect place = m_window->imageRect(9);
    // The jam picture's ellipse spans 15 to 45 in both directions, so (3, 10) lies on its fill,
    // and 10 rows down keeps clear of the options button's top rows.
    const QPoint pictureAt = place.topLeft() + QPoint(3, 10);   // the picture's own colour
    const int below = m_window->boxRect(9).bottom() + 40;
    // Rounds below up to the next multiple of 16, so the point is row 0, column 2 of a tile,
    // inside its dark top left square; for below = 1000, 1000 % 16 = 8 gives 1008.
    const QPoint tileAt(2, below + 16 - below % 16); // in a dark square of the tile
    // Before any link, both the picture and the tile are drawn.
    QCOMPARE(QColor(shot().pixel(pictureAt)), QColor(jam.pixel(3, 10)));
    QCOMPARE(QColor(shot().pixel(tileAt)), QColor(0xE4, 0xDC, 0xC8));

    const QString path = work.filePath(linked);
    // The file, or for the images row the whole folder, is removed and replaced by a link of the
    // same name.
    if (QFileInfo(path).isDir())
        QVERIFY(QDir(path).removeRecursively());
    else
        QVERIFY(QFile::remove(path));
    // The folder link points at the outside folder, a file link at the outside copy with the same
    // name.
    const QString target = linked == QLatin1String("images") ? outside.path() : QDir(outside.path()).filePath(QFileInfo(linked).fileName());
    QVERIFY(QFile::link(target, path));
    m_window->update();
    const QImage after = shot();
    QCOMPARE(QColor(after.pixel(pictureAt)) == QColor(jam.pixel(3, 10)), pictureShown);
    // Where the picture is not drawn, slot 9's box colour shows.
    if (!pictureShown)
        QCOMPARE(QColor(after.pixel(pictureAt)), Colors::toQColor(right.boxColor));
    QCOMPARE(QColor(after.pixel(tileAt)) == QColor(0xE4, 0xDC, 0xC8), backgroundShown);
    // The window goes back to the fixture's folder while root and outside still exist; both are
    // removed at the end of this scope.
    m_window->setWorkFolder(m_state.work);
}

QTEST_MAIN(TestDesignWindow)
#include "test_design_window.moc"
