/*
 * Tests the section options logic without a window: LoadSectionOptions and OpenSectionOptions fill
 * a SectionOptionsState from a page slot or the page background, and ApplySectionOptions,
 * ApplyParagraphFonts, CommitSectionOptions and RemoveSectionImage write a state back into the
 * Page, the working folder's images folder and paragraph files, and ProgramState. Each test builds
 * a SectionOptionsFixture, sets up the slot and files, opens or fills a state, runs one of these
 * and compares the page, the state and the files on disk. Failure cases snapshot all of these
 * first and require them to be unchanged afterwards. Sizes are in twips, pictures being 15 twips a
 * pixel.
 */
#include "sectionoptionsfixture.h"

#include "model/files.h"
#include "model/sectionkind.h"
#include "sectionoptions/sectionoptionsapply.h"
#include "sectionoptions/sectionoptionscommit.h"
#include "sectionoptions/sectionoptionsload.h"
#include "storage/pagestorewriter.h"
#include "support/filesizelimit.h"
#include "support/foldersnapshot.h"
#include "support/unreadablefile.h"

#include <QFile>
#include <QtTest>

#include <optional>
#include <unistd.h>

// Lets ImageAlignOption values sit in QTest data columns.
Q_DECLARE_METATYPE(ImageAlignOption)

class TestSectionOptionsCore : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void sizeTextFromPoints_data();
    void sizeTextFromPoints();
    void imageAlignmentReadBack_data();
    void imageAlignmentReadBack();
    void loadKindMarks();
    void loadParagraphRows();
    void loadOutOfRangeChangesNothing();
    void openStep();
    void addSectionButtons_data();
    void addSectionButtons();
    void imagePlacement_data();
    void imagePlacement();
    void imageFromOtherFolderIsCopied();
    void imageFolderComparedAsTheFileSystemDoes_data();
    void imageFolderComparedAsTheFileSystemDoes();
    void pictureNotTakenInChangesNothing_data();
    void pictureNotTakenInChangesNothing();
    void unsafeImageNameIsNoImage();
    void pageBackground();
    void userInputDefaults();
    void fieldClearing_data();
    void fieldClearing();
    void shopItemFromInputFieldTakesTwoRuns();
    void madeShopItemKeepsItsCharacters_data();
    void madeShopItemKeepsItsCharacters();
    void paragraphFonts_data();
    void paragraphFonts();
    void paragraphFontsStopAtBadSize();
    void plainHtmlMarker();
    void leavingPlainHtml_data();
    void leavingPlainHtml();
    void cartPicture();
    void removeImage_data();
    void removeImage();
    void removeBackgroundImage();
};

void TestSectionOptionsCore::sizeTextFromPoints_data()
{
    QTest::addColumn<float>("points");
    QTest::addColumn<QByteArray>("text"); // "" = unchanged
    // Point sizes map to the numbers 1 to 7; 8 and 9 points both give 2, and 40 points has no
    // number.
    QTest::newRow("7.5") << 7.5f << QByteArray("1");
    QTest::newRow("8") << 8.f << QByteArray("2");
    QTest::newRow("9") << 9.f << QByteArray("2");
    QTest::newRow("10") << 10.f << QByteArray("3");
    QTest::newRow("13.5") << 13.5f << QByteArray("4");
    QTest::newRow("24") << 24.f << QByteArray("6");
    QTest::newRow("36") << 36.f << QByteArray("7");
    QTest::newRow("40") << 40.f << QByteArray();
}

void TestSectionOptionsCore::sizeTextFromPoints()
{
    QFETCH(float, points);
    QFETCH(QByteArray, text);
    SectionOptionsFixture f;
    f.page.slot(0).paragraph(2).fontSize = points;
    SectionOptionsState o;
    QVERIFY(LoadSectionOptions(f.page, 0, o));
    // A point size with no number leaves sizeText at the default the fresh state starts with, "3".
    QCOMPARE(o.row(2).sizeText, text.isEmpty() ? QByteArray("3") : text);
    for (int n = 1; n <= 7; ++n) // each set size maps back to its own number
        QCOMPARE(HtmlSizes::sizeText(HtmlSizes::points(n)), std::optional<QByteArray>(QByteArray::number(n)));
}

void TestSectionOptionsCore::imageAlignmentReadBack_data()
{
    QTest::addColumn<float>("left");
    QTest::addColumn<bool>("visible");
    QTest::addColumn<ImageAlignOption>("expected");
    // Paragraph 1 is 9045 wide: a left of 75 reads as Left; lefts up to width + 199 (9244) read as
    // Center, from width + 200 (9245) as Right, and 0 also as Right.
    QTest::newRow("75") << 75.f << true << ImageAlignOption::Left;
    QTest::newRow("1000 inside 9045") << 1000.f << true << ImageAlignOption::Center;
    QTest::newRow("width+199") << 9244.f << true << ImageAlignOption::Center;
    QTest::newRow("width+200") << 9245.f << true << ImageAlignOption::Right;
    QTest::newRow("0") << 0.f << true << ImageAlignOption::Right;
    // A hidden picture reads as Left wherever it sits.
    QTest::newRow("hidden at 1000") << 1000.f << false << ImageAlignOption::Left;
}

void TestSectionOptionsCore::imageAlignmentReadBack()
{
    QFETCH(float, left);
    QFETCH(bool, visible);
    QFETCH(ImageAlignOption, expected);
    SectionOptionsFixture f;
    f.page.slot(0).paragraph(1).width = 9045;
    f.page.slot(0).image.left = left;
    f.page.slot(0).image.visible = visible;
    SectionOptionsState o;
    // Set to Right first so the hidden row shows the loader writing Left rather than leaving the
    // old value.
    o.imageAlignment = ImageAlignOption::Right;
    LoadSectionOptions(f.page, 0, o);
    QCOMPARE(o.imageAlignment, expected);
}

void TestSectionOptionsCore::loadKindMarks()
{
    SectionOptionsFixture f;
    SectionSlot &s = f.page.slot(0);
    s.button.caption = Marks::ShopItemCaption;
    s.paragraph(1).caption = "TEXTBOX";
    SectionOptionsState o;
    LoadSectionOptions(f.page, 0, o);
    QCOMPARE(o.kind, KindOption::UserInput); // the input test comes last

    // A caption that is not an input field makes the shop item mark count.
    s.paragraph(1).caption = "CODE1";
    LoadSectionOptions(f.page, 0, o);
    QCOMPARE(o.kind, KindOption::ShopItem);

    // A design section loaded into the same state turns both off and nothing on.
    s.button.caption = Marks::NormalCaption;
    LoadSectionOptions(f.page, 0, o);
    QCOMPARE(o.kind, KindOption::NoKind);
    // Plain html is not the loader's to change.
    o.kind = KindOption::PlainHtml;
    LoadSectionOptions(f.page, 0, o);
    QCOMPARE(o.kind, KindOption::PlainHtml);
}

void TestSectionOptionsCore::loadParagraphRows()
{
    SectionOptionsFixture f;
    SectionSlot &s = f.page.slot(0);
    s.paragraph(1).alignment = AlignLeft;
    s.paragraph(2).alignment = AlignCentre;
    s.paragraph(3).alignment = AlignRight;
    s.paragraph(2).visible = true;
    s.paragraph(2).foreColor = 0x0000FF;
    s.paragraph(3).backColor = 0x00FF00;
    s.paragraph(3).bold = true;
    s.paragraph(3).fontName = "Courier New";
    // The bar's visibility loads into underline and its caption into imageName.
    s.bar.visible = true;
    s.bar.caption = "pic.gif";
    SectionOptionsState o;
    o.okEnabled = true;
    LoadSectionOptions(f.page, 0, o);
    QCOMPARE(o.row(1).alignment, qint16(AlignLeft));
    QCOMPARE(o.row(2).alignment, qint16(AlignCentre));
    QCOMPARE(o.row(3).alignment, qint16(AlignRight));
    QCOMPARE(o.paragraphCount, 2);
    QCOMPARE(o.row(2).foreColor, 0x0000FF);
    QCOMPARE(o.row(3).backColor, 0x00FF00);
    QVERIFY(o.row(3).bold);
    QCOMPARE(o.row(3).fontName, QByteArray("Courier New"));
    QVERIFY(o.underline);
    QCOMPARE(o.imageName, QByteArray("pic.gif"));
    // Loading turns Remove on and OK off whatever they were before.
    QVERIFY(o.removeEnabled);
    QVERIFY(!o.okEnabled);

    // No visible paragraph: count 0, the rows still carry the fonts.
    for (int p = 1; p <= 3; ++p)
        s.paragraph(p).visible = false;
    s.bar.caption.clear();
    LoadSectionOptions(f.page, 0, o);
    QCOMPARE(o.paragraphCount, 0);
    QCOMPARE(o.row(3).fontName, QByteArray("Courier New"));
    QVERIFY(o.imageName.isEmpty());
    QVERIFY(o.removeEnabled); // never disabled by the loader
}

void TestSectionOptionsCore::loadOutOfRangeChangesNothing()
{
    SectionOptionsFixture f;
    SectionOptionsState o;
    o.okEnabled = true;
    const SectionOptionsState before = o;
    // Slot 102 is out of range: the loader returns false and leaves every field, okEnabled
    // included, as it was.
    QVERIFY(!LoadSectionOptions(f.page, 102, o));
    QCOMPARE(o, before);
}

void TestSectionOptionsCore::openStep()
{
    SectionOptionsFixture f;
    SectionSlot &s = f.page.slot(0);
    // Paragraph 1 starting with the HTML marker makes the section plain HTML.
    s.paragraph(1).caption = Marks::HtmlMarker + "\r\n<b>x</b>";
    SectionOptionsState o = OpenSectionOptions(f.page, f.state);
    QCOMPARE(o.kind, KindOption::PlainHtml);
    // The picture browser starts in the working folder's images folder.
    QCOMPARE(o.imageFolder, f.state.work.imagesPath());
    QVERIFY(!o.cartShow);

    s.paragraph(1).caption = "hello";
    // The cart picture name in the bar caption ticks the cart box.
    s.bar.caption = Marks::CartImageName;
    o = OpenSectionOptions(f.page, f.state);
    QCOMPARE(o.kind, KindOption::Design);
    QVERIFY(o.cartShow);

    f.state.currentSection = Slots::PageBackground;
    o = OpenSectionOptions(f.page, f.state);
    QVERIFY(o.imageName.isEmpty());
    // For the page background OK and Remove are enabled only when there is a background picture.
    QVERIFY(!o.okEnabled && !o.removeEnabled);
    f.page.settings.backgroundImage = "tile.gif";
    o = OpenSectionOptions(f.page, f.state);
    QCOMPARE(o.imageName, QByteArray("tile.gif"));
    QVERIFY(o.okEnabled && o.removeEnabled);
}

void TestSectionOptionsCore::addSectionButtons_data()
{
    // Each letter makes one visible slot; R slots start at 4620 twips, the half-page offset, all
    // others at 0.
    QTest::addColumn<QString>("pageShape"); // F full, L/R halves, one letter a slot
    QTest::addColumn<int>("slot");
    QTest::addColumn<QString>("enabled");   // of "lud r x" (x: delete)
    QTest::newRow("only section") << "F" << 0 << "ludr";
    // A lone section has every move button but no delete; with a second section delete is on too.
    QTest::newRow("full of two") << "FF" << 1 << "ludrx";
    QTest::newRow("right half") << "FLR" << 2 << "dx";
    QTest::newRow("left half") << "FLR" << 1 << "ux";
    // With 100 sections only delete stays on.
    QTest::newRow("100 sections") << QString(100, QLatin1Char('F')) << 50 << "x";
    QTest::newRow("99 sections, left half") << QString(97, QLatin1Char('F')) + "LR" << 97 << "ux";
}

void TestSectionOptionsCore::addSectionButtons()
{
    QFETCH(QString, pageShape);
    QFETCH(int, slot);
    QFETCH(QString, enabled);
    Page page;
    for (int i = 0; i < pageShape.size(); ++i) {
        page.slot(i).boxVisible = true;
        page.slot(i).boxLeft = pageShape[i] == QLatin1Char('R') ? 4620 : 0;
    }
    const AddSectionButtons b = ::addSectionButtons(page, slot);
    QCOMPARE(b.left, enabled.contains('l'));
    QCOMPARE(b.up, enabled.contains('u'));
    QCOMPARE(b.down, enabled.contains('d'));
    QCOMPARE(b.right, enabled.contains('r'));
    QCOMPARE(b.deleteSection, enabled.contains('x'));
}

void TestSectionOptionsCore::imagePlacement_data()
{
    QTest::addColumn<ImageAlignOption>("align");
    QTest::addColumn<int>("boxWidth");
    QTest::addColumn<int>("imageWidth");
    QTest::addColumn<int>("imageLeft");
    QTest::addColumn<int>("p1Left");
    QTest::addColumn<int>("p1Width");
    QTest::addColumn<int>("count");
    QTest::addColumn<ImageAlignOption>("readBack");
    // Left: the 3000-wide picture sits at 75 and paragraph 1 starts at 3200, 125 past the
    // picture's right edge at 3075, 5920 wide.
    QTest::newRow("left 3000") << ImageAlignOption::Left << 9240 << 3000 << 75 << 3200 << 5920 << 2 << ImageAlignOption::Left;
    // Centre: (9240 - 3000) / 2 = 3120; paragraph 1 goes below the picture at 75, 9040 wide.
    QTest::newRow("centre 3000") << ImageAlignOption::Center << 9240 << 3000 << 3120 << 75 << 9040 << 2 << ImageAlignOption::Center;
    // Right: 9240 - 3000 - 120 = 6120, paragraph 1 at 75 beside it; the half row gives 4620 - 1500
    // - 120 = 3000.
    QTest::newRow("right 3000") << ImageAlignOption::Right << 9240 << 3000 << 6120 << 75 << 5920 << 2 << ImageAlignOption::Right;
    QTest::newRow("half right 1500") << ImageAlignOption::Right << 4620 << 1500 << 3000 << 75 << 2800 << 2 << ImageAlignOption::Right;
    // box width - 250 is too wide, one pixel narrower fits
    QTest::newRow("right too wide") << ImageAlignOption::Right << 9250 << 9000 << 75 << 75 << 9050 << 0 << ImageAlignOption::Left;
    QTest::newRow("centre too wide") << ImageAlignOption::Center << 9250 << 9000 << 75 << 75 << 9050 << 0 << ImageAlignOption::Left;
    QTest::newRow("right just fits") << ImageAlignOption::Right << 9250 << 8985 << 9250 << 75 << 9050 << 2 << ImageAlignOption::Right;
}

void TestSectionOptionsCore::imagePlacement()
{
    QFETCH(ImageAlignOption, align);
    QFETCH(int, boxWidth);
    QFETCH(int, imageWidth);
    QFETCH(int, imageLeft);
    QFETCH(int, p1Left);
    QFETCH(int, p1Width);
    QFETCH(int, count);
    QFETCH(ImageAlignOption, readBack);
    SectionOptionsFixture f;
    // The picture's width and height in the section come from the file, 1500 twips being 100
    // pixels.
    SectionOptionsFixture::makePicture(f.state.work.imagesPath(), "pic.jpg", imageWidth, 1500);
    SectionSlot &s = f.page.slot(0);
    s.boxWidth = float(boxWidth);
    s.paragraph(1).caption = "text";
    SectionOptionsState o = OpenSectionOptions(f.page, f.state);
    o.imageName = "pic.jpg";
    o.imageAlignment = align;
    // Asks for two visible paragraphs; the apply may lower this in the state.
    o.paragraphCount = 2;
    ApplySectionOptions(f.page, f.state, o, f.measurer);
    QCOMPARE(s.image.width, float(imageWidth));
    QCOMPARE(s.image.height, 1500.f);
    QCOMPARE(s.bar.caption, QByteArray("pic.jpg"));
    QVERIFY(s.image.visible);
    QCOMPARE(s.image.left, float(imageLeft));
    QCOMPARE(s.paragraph(1).left, float(p1Left));
    if (count > 0) // beside a too-wide picture the old width stays
        QCOMPARE(s.paragraph(1).width, float(p1Width));
    QCOMPARE(o.paragraphCount, count);
    QCOMPARE(s.paragraph(1).visible, count >= 1);
    QCOMPARE(s.paragraph(2).visible, count >= 2);
    QVERIFY(!s.paragraph(3).visible);
    // A centred picture puts paragraph 1 below it, at the picture's height plus 400.
    if (align == ImageAlignOption::Center && count > 0)
        QCOMPARE(s.paragraph(1).top, 1500.f + 400);
    // The box grows to hold the picture plus the same 400.
    QVERIFY(s.boxHeight >= 1500 + 400);
    QCOMPARE(imageAlignmentOf(f.page, 0), readBack);
    // Applying the same options again gives the same section.
    const SectionSlot once = s;
    ApplySectionOptions(f.page, f.state, o, f.measurer);
    QCOMPARE(f.page.slot(0), once);
}

void TestSectionOptionsCore::imageFromOtherFolderIsCopied()
{
    SectionOptionsFixture f;
    const QString source = SectionOptionsFixture::makePicture(f.otherFolder(), "photo.jpg", 1500, 1500);
    QByteArray sourceBytes;
    QVERIFY(Files::readAll(source, &sourceBytes));
    // An older picture of that name in the images folder is replaced.
    QVERIFY(Files::writeAtomic(f.state.work.imagePath("photo.jpg"), "old"));
    SectionOptionsState o = OpenSectionOptions(f.page, f.state);
    o.imageName = "photo.jpg";
    o.imageFolder = f.otherFolder();
    o.paragraphCount = 1;
    ApplySectionOptions(f.page, f.state, o, f.measurer);
    // The images folder now holds the chosen file byte for byte.
    QCOMPARE(f.state.work.read("images/photo.jpg").bytes, sourceBytes);
    // Only a copy from another folder sets the folder the browser starts in next.
    QCOMPARE(f.state.lastFolder, f.otherFolder());
    QCOMPARE(f.page.slot(0).image.width, 1500.f);
}

void TestSectionOptionsCore::imageFolderComparedAsTheFileSystemDoes_data()
{
    QTest::addColumn<QString>("folder"); // relative to the working folder
    QTest::addColumn<bool>("copied");
    // Only these two rows name a folder other than the images folder.
    QTest::newRow("IMAGES beside images") << "IMAGES" << true;
    QTest::newRow("Images beside images") << "Images" << true;
    QTest::newRow("images itself") << "images" << false;
    QTest::newRow("images with a trailing slash") << "images/" << false;
    QTest::newRow("images through . and ..") << "./IMAGES/../images/." << false;
    QTest::newRow("a link to images") << "linked" << false;
}

void TestSectionOptionsCore::imageFolderComparedAsTheFileSystemDoes()
{
    QFETCH(QString, folder);
    QFETCH(bool, copied);
    SectionOptionsFixture f;
    const QDir work(f.state.work.path());
    // Folders that differ from the images folder only in letter case are other
    // folders on this file system; a link to the images folder is not. Each
    // holds a picture of its own size.
    SectionOptionsFixture::makePicture(f.state.work.imagesPath(), "photo.jpg", 3000, 1500);
    SectionOptionsFixture::makePicture(work.filePath("IMAGES"), "photo.jpg", 1500, 1500);
    SectionOptionsFixture::makePicture(work.filePath("Images"), "photo.jpg", 600, 600);
    // A symbolic link to the images folder, named "linked".
    QVERIFY(QFile::link(f.state.work.imagesPath(), work.filePath("linked")));
    QByteArray chosenBytes;
    QVERIFY(Files::readAll(work.filePath(folder + "/photo.jpg"), &chosenBytes));
    // The width expected in the section is that of the picture in the chosen folder: 3000, 1500 or
    // 600 twips.
    const float chosenWidth = float(QImage(work.filePath(folder + "/photo.jpg")).width() * 15);

    // A marker value that stays only when nothing is copied.
    f.state.lastFolder = "kept";
    SectionOptionsState o = OpenSectionOptions(f.page, f.state);
    o.imageName = "photo.jpg";
    o.imageFolder = work.path() + "/" + folder;
    o.paragraphCount = 1;
    const QString chosenFolder = o.imageFolder;
    QVERIFY(ApplySectionOptions(f.page, f.state, o, f.measurer));
    QCOMPARE(f.page.slot(0).bar.caption, QByteArray("photo.jpg"));
    QCOMPARE(f.state.lastFolder, copied ? chosenFolder : QString("kept"));
    QCOMPARE(f.state.work.read("images/photo.jpg").bytes, chosenBytes);
    QCOMPARE(f.page.slot(0).image.width, chosenWidth);
    // The page store carries the picture the section shows.
    QVERIFY(ComposePageStore(f.page, "index.html", f.state.work).contains(chosenBytes));
}

// A picture OK cannot take into the images folder changes nothing: not the
// page, not the options, not the working folder (nor the folder a link in it
// points to), not the folder the browser starts in next, not Modified; OK
// says why. So for a picture chosen in another folder, the cart picture (by
// OK, and by Remove with the cart box ticked) and the page's background.
void TestSectionOptionsCore::pictureNotTakenInChangesNothing_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("picture"); // "chosen", "cart", "cart, Remove", "background"
    QTest::addColumn<QString>("told");
    // Each fault with the text the picture error must contain; the last two rows need only its
    // start.
    const QList<std::pair<const char *, const char *>> faults = {
        {"source missing", "could not be read: No such file or directory"},
        {"source a folder", "could not be read: it is not a regular file"},
        {"source read error", "could not be read: Input/output error"},
        {"images folder a link", "images is a symbolic link"},
        {"images folder a file", "images cannot be opened: Not a directory"},
        {"picture there a folder", "could not be read: Is a directory"},
        {"images folder mode 555", "could not be copied into "},
        {"full disk", "could not be copied into "},
    };
    // Every picture route is tried with every fault.
    for (const char *picture : {"chosen", "cart", "cart, Remove", "background"})
        for (const auto &[fault, told] : faults)
            QTest::addRow("%s, %s", picture, fault) << QString(fault) << QString(picture) << QString(told);
    // The images folder a link to the folder the picture is in: the picture
    // is not in the working folder's own images folder, wherever it is
    // picked, from the images folder's list or by browsing to its folder.
    for (const char *picture : {"chosen", "background"})
        for (const char *fault : {"images a link to the picture's folder, from the list",
                                  "images a link to the picture's folder, by browsing"})
            QTest::addRow("%s, %s", picture, fault) << QString(fault) << QString(picture)
                                                    << QString("images is a symbolic link");
}

void TestSectionOptionsCore::pictureNotTakenInChangesNothing()
{
    QFETCH(QString, fault);
    QFETCH(QString, picture);
    QFETCH(QString, told);
    if (fault == "images folder mode 555" && ::geteuid() == 0)
        QSKIP("root writes into a folder whatever its permissions, so mode 555 makes no write fail");
    SectionOptionsFixture f;
    const WorkFolder &work = f.state.work;
    // The section, or the page, shows basket.jpg of the images folder.
    SectionOptionsFixture::makePicture(work.imagesPath(), "basket.jpg", 1500, 750);
    const bool background = picture == "background";
    if (background) {
        f.state.currentSection = Slots::PageBackground;
        f.page.settings.backgroundImage = "basket.jpg";
    } else {
        SectionOptionsState shown = OpenSectionOptions(f.page, f.state);
        shown.imageName = "basket.jpg";
        shown.paragraphCount = 1;
        QVERIFY(CommitSectionOptions(f.page, f.state, shown, f.measurer));
        QCOMPARE(f.page.slot(0).image.width, 1500.f);
    }
    const bool cart = picture.startsWith("cart");
    // The cart picture comes from the work root under its fixed name; the other routes choose
    // leaf.gif from the other folder.
    const QByteArray name = cart ? Marks::CartImageName : QByteArray("leaf.gif");
    const QString source = (cart ? work.workRoot() : f.otherFolder()) + '/' + QString::fromLatin1(name);
    if (fault == "source a folder")
        QVERIFY(QDir().mkpath(source));
    else if (fault != "source missing")
        SectionOptionsFixture::makePicture(QFileInfo(source).path(), QString::fromLatin1(name), 600, 300);

    // The options chosen: the new picture, and another field changed.
    SectionOptionsState o = OpenSectionOptions(f.page, f.state);
    const bool linkToPictures = fault.startsWith("images a link to the picture's folder");
    if (cart) {
        o.cartShow = true;
    } else {
        o.imageName = name;
        // "From the list" picks the picture in the images folder, which will be a link to the
        // other folder.
        o.imageFolder = fault.endsWith("from the list") ? work.imagesPath() : f.otherFolder();
    }
    // A second change, so that a partly applied commit would show in the page.
    o.underline = !o.underline;
    f.state.lastFolder = "kept";
    f.state.modified = NotModified;

    // Each fault helper is held in an optional so that it acts only between emplace() and reset().
    std::optional<FailingReads> failingReads;
    std::optional<UnreadableFile> unreadable;
    std::optional<FileSizeLimit> full;
    QTemporaryDir away;
    if (fault == "source read error") {
        // Reads of the picture's name fail while this is held.
        failingReads.emplace(name);
    } else if (fault == "images folder a link") {
        // The images folder is turned into a symbolic link.
        unreadable.emplace(UnreadableFile::Fault::LinkedImagesFolder, QString(), work.path());
    } else if (fault == "picture there a folder") {
        // An older picture of the same name, which a folder then stands in place of.
        QVERIFY(Files::writeAtomic(work.imagePath(name), "older"));
        unreadable.emplace(UnreadableFile::Fault::FolderInPlace, work.imagePath(name));
    } else if (fault == "images folder a file") {
        // The real images folder is moved aside and a plain file takes its name.
        QVERIFY(QDir().rename(work.imagesPath(), away.filePath("images")));
        QVERIFY(Files::writeAtomic(work.imagesPath(), "not a folder"));
    } else if (fault == "images folder mode 555") {
        // Read and execute for everyone, write for no one.
        QVERIFY(QFile::setPermissions(work.imagesPath(), QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup
                                                             | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther));
    } else if (linkToPictures) {
        // The images folder is moved aside and replaced by a link to the folder the picture is in.
        QVERIFY(QDir().rename(work.imagesPath(), away.filePath("images")));
        QVERIFY(QFile::link(f.otherFolder(), work.imagesPath()));
    }
    QVERIFY(!unreadable || unreadable->made());
    const auto snapshot = [&] { return folderSnapshot(f.root.path()); };
    const QMap<QString, QByteArray> filesBefore = snapshot();
    // When the fault is a link, the folder it points to is snapshotted too, so a write through the
    // link is caught.
    const QMap<QString, QByteArray> pointedAt =
        unreadable && unreadable->isLink() ? folderSnapshot(unreadable->linkTarget()) : QMap<QString, QByteArray>();
    const Page pageBefore = f.page;
    const SectionOptionsState optionsBefore = o;
    const qint16 section = f.state.currentSection;

    // Checks the page, the options, the browser folder, Modified, the current section and every
    // file against the state before the failing call.
    const auto unchanged = [&](const QString &step) {
        QVERIFY2(f.page == pageBefore, qPrintable(step));
        QVERIFY2(o == optionsBefore, qPrintable(step));
        QCOMPARE(f.state.lastFolder, QString("kept"));
        QCOMPARE(f.state.modified, qint16(NotModified));
        QCOMPARE(f.state.currentSection, section);
        QCOMPARE(snapshot(), filesBefore);
        if (unreadable && unreadable->isLink())
            QCOMPARE(folderSnapshot(unreadable->linkTarget()), pointedAt);
    };
    // The disk limit is set only around the call, so the setup and snapshots write normally.
    if (fault == "full disk")
        full.emplace(64);
    QString writeError, readError, pictureError;
    // "cart, Remove" goes through Remove with the cart box ticked; every other route through OK.
    const bool done = picture == "cart, Remove"
                          ? RemoveSectionImage(f.page, f.state, o, f.measurer, {}, &writeError, &readError,
                                               &pictureError)
                          : CommitSectionOptions(f.page, f.state, o, f.measurer, {}, &writeError, &readError,
                                                 &pictureError);
    full.reset();
    QVERIFY(!done);
    QVERIFY2(pictureError.contains(told), qPrintable(pictureError));
    // Only the picture error is set: nothing was written or read as section data.
    QVERIFY(writeError.isEmpty() && readError.isEmpty());
    unchanged(QStringLiteral("OK"));
    // Applying the options alone (as a section added below does) stops the same way.
    if (!cart) {
        if (fault == "full disk")
            full.emplace(64);
        QString applyError;
        // The apply reports the same text through its own error argument.
        QVERIFY(!ApplySectionOptions(f.page, f.state, o, f.measurer, {}, nullptr, &applyError));
        full.reset();
        QCOMPARE(applyError, pictureError);
        unchanged(QStringLiteral("apply"));
    }

    // Put the images folder back before the final checks read it.
    if (fault == "images folder a file" || linkToPictures) {
        QVERIFY(QFile::remove(work.imagesPath()) && QDir().rename(away.filePath("images"), work.imagesPath()));
    } else if (fault == "images folder mode 555") {
        QVERIFY(QFile::setPermissions(work.imagesPath(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }
    if (unreadable)
        QVERIFY(unreadable->restore());
    failingReads.reset();
    // The older picture under the folder survives; in every other case the new name never reached
    // the images folder.
    if (fault == "picture there a folder")
        QCOMPARE(work.read(WorkFolder::imageInFolder(name)).bytes, QByteArray("older"));
    else
        QVERIFY(!QFileInfo::exists(work.imagePath(name)));
    // The page store holds the picture shown before, whole.
    QByteArray basket;
    QVERIFY(Files::readAll(work.imagePath("basket.jpg"), &basket));
    const QByteArray store = ComposePageStore(f.page, "index.html", work);
    QVERIFY(store.contains(basket));
    // The new picture's name does not appear in the page store.
    QVERIFY(!store.contains(name));
}

void TestSectionOptionsCore::unsafeImageNameIsNoImage()
{
    SectionOptionsFixture f;
    SectionOptionsFixture::makePicture(f.otherFolder(), "x.jpg", 150, 150);
    // A parent folder, a backslash, a drive prefix and a control byte: none is taken as a picture
    // name.
    for (const QByteArray &name : {QByteArray("../x.jpg"), QByteArray("a\\x.jpg"), QByteArray("c:x.jpg"),
                                   QByteArray("x\x01.jpg")}) {
        SectionOptionsState o = OpenSectionOptions(f.page, f.state);
        o.imageName = name;
        o.imageFolder = f.otherFolder() + "/sub";
        ApplySectionOptions(f.page, f.state, o, f.measurer);
        QVERIFY2(f.page.slot(0).bar.caption.isEmpty(), name.constData());
        // Nothing is copied into the working folder, and the browser folder stays empty.
        QVERIFY(!QFile::exists(f.state.work.path() + "/x.jpg"));
        QVERIFY(f.state.lastFolder.isEmpty());
    }
}

void TestSectionOptionsCore::pageBackground()
{
    SectionOptionsFixture f;
    SectionOptionsFixture::makePicture(f.otherFolder(), "tile.jpg", 300, 300);
    const Page before = f.page;
    f.state.currentSection = Slots::PageBackground;
    SectionOptionsState o = OpenSectionOptions(f.page, f.state);
    o.imageName = "tile.jpg";
    o.imageFolder = f.otherFolder();
    // A background picture from another folder is copied in and the browser folder set, as for a
    // section picture.
    ApplySectionOptions(f.page, f.state, o, f.measurer);
    QCOMPARE(f.page.settings.backgroundImage, QByteArray("tile.jpg"));
    QVERIFY(QFile::exists(f.state.work.imagePath("tile.jpg")));
    QCOMPARE(f.state.lastFolder, f.otherFolder());
    // No section slot changes.
    QCOMPARE(f.page.slots, before.slots);
}

void TestSectionOptionsCore::userInputDefaults()
{
    for (const qint16 busy : {qint16(Idle), qint16(Busy)}) {
        SectionOptionsFixture f;
        f.state.busyState = busy;
        f.page.slot(0).paragraph(1).caption = "hello";
        SectionOptionsState o = OpenSectionOptions(f.page, f.state);
        o.kind = KindOption::UserInput;
        o.row(1).alignment = AlignRight;
        ApplySectionOptions(f.page, f.state, o, f.measurer);
        const SectionSlot &s = f.page.slot(0);
        // When idle, choosing user input fills paragraph 1 with "TEXTBOX" and paragraph 3 with
        // "YES", in captions and paragraph files, and the chosen right alignment is not applied.
        if (busy == Idle) {
            QCOMPARE(s.paragraph(1).caption, QByteArray("TEXTBOX"));
            QCOMPARE(f.paragraphFile(0, 1), QByteArray("TEXTBOX"));
            QCOMPARE(s.paragraph(3).caption, QByteArray("YES"));
            QCOMPARE(f.paragraphFile(0, 3), QByteArray("YES"));
            QCOMPARE(s.paragraph(1).alignment, qint16(AlignLeft)); // stopped before the alignment
        } else {
            // When busy, none of that is written and the alignment is applied.
            QCOMPARE(s.paragraph(1).caption, QByteArray("hello"));
            QVERIFY(!QFile::exists(f.state.work.filePath(SectionFiles::paragraphFile(0, 1))));
            QCOMPARE(s.paragraph(1).alignment, qint16(AlignRight));
        }
    }
}

void TestSectionOptionsCore::fieldClearing_data()
{
    QTest::addColumn<QByteArray>("field");
    QTest::addColumn<qint16>("busy");
    QTest::addColumn<bool>("cleared");
    // A submit button is cleared only when idle, a checkbox even when busy, and lower-case text is
    // no field at all.
    QTest::newRow("submit, busy") << QByteArray("SUBMIT BUTTON") << qint16(Busy) << false;
    QTest::newRow("submit, idle") << QByteArray("SUBMIT BUTTON") << qint16(Idle) << true;
    QTest::newRow("checkbox, busy") << QByteArray("CHECKBOX") << qint16(Busy) << true;
    QTest::newRow("lower case is no field") << QByteArray("textbox") << qint16(Idle) << false;
}

void TestSectionOptionsCore::fieldClearing()
{
    QFETCH(QByteArray, field);
    QFETCH(qint16, busy);
    QFETCH(bool, cleared);
    SectionOptionsFixture f;
    f.state.busyState = busy;
    f.page.settings.backgroundColor = 0x123456;
    SectionSlot &s = f.page.slot(0);
    s.paragraph(1).caption = field;
    s.paragraph(2).caption = "prompt";
    s.paragraph(3).caption = "YES";
    f.writeParagraphFile(0, 1, field);
    SectionOptionsState o = OpenSectionOptions(f.page, f.state);
    o.kind = KindOption::Design;
    o.row(2).fontName = "Times";
    ApplySectionOptions(f.page, f.state, o, f.measurer);
    if (cleared) {
        // Changing to a design section empties the field and "YES" captions but keeps the prompt
        // in paragraph 2.
        QVERIFY(s.paragraph(1).caption.isEmpty());
        QVERIFY(s.paragraph(3).caption.isEmpty());
        QCOMPARE(s.paragraph(2).caption, QByteArray("prompt"));
        // Paragraph 1's file is emptied, not deleted.
        QVERIFY(QFile::exists(f.state.work.filePath(SectionFiles::paragraphFile(0, 1))));
        QCOMPARE(f.paragraphFile(0, 1), QByteArray());
        // Paragraph backgrounds take the page background colour, row 2's chosen font gives way to
        // Arial, and one paragraph stays visible.
        QCOMPARE(s.paragraph(2).backColor, 0x123456);
        QCOMPARE(o.row(2).fontName, QByteArray("Arial"));
        QCOMPARE(o.row(3).backColor, 0x123456);
        QCOMPARE(o.paragraphCount, 1);
    } else {
        QCOMPARE(s.paragraph(1).caption, field);
        // An uncleared section keeps the chosen font too.
        QCOMPARE(o.row(2).fontName, QByteArray("Times"));
    }
}

void TestSectionOptionsCore::shopItemFromInputFieldTakesTwoRuns()
{
    SectionOptionsFixture f;
    SectionSlot &s = f.page.slot(0);
    s.paragraph(1).caption = "E-MAIL";
    SectionOptionsState o = OpenSectionOptions(f.page, f.state);
    o.kind = KindOption::ShopItem;
    // The first apply only clears the input field and leaves the normal mark.
    ApplySectionOptions(f.page, f.state, o, f.measurer);
    QVERIFY(s.paragraph(1).caption.isEmpty());
    QCOMPARE(s.button.caption, Marks::NormalCaption);
    o.kind = KindOption::ShopItem; // the options the first run left
    // The second apply, with the options the first left, sets the shop item mark.
    ApplySectionOptions(f.page, f.state, o, f.measurer);
    QCOMPARE(s.button.caption, Marks::ShopItemCaption);
    QCOMPARE(SectionKinds::layoutKind(s), SectionKind::ShopItemSection);

    // OK runs both passes.
    SectionOptionsFixture g;
    g.page.slot(0).paragraph(1).caption = "E-MAIL";
    SectionOptionsState p = OpenSectionOptions(g.page, g.state);
    p.kind = KindOption::ShopItem;
    // OK runs both and marks the page as having unsaved changes.
    CommitSectionOptions(g.page, g.state, p, g.measurer);
    QCOMPARE(g.page.slot(0).button.caption, Marks::ShopItemCaption);
    QCOMPARE(g.state.modified, qint16(UnsavedChanges));
}

// OK that makes a section a shop item holds its three texts, captions and
// paragraph files, to the characters a code, a description and a price allow;
// a section that was a shop item already is left as it is.
void TestSectionOptionsCore::madeShopItemKeepsItsCharacters_data()
{
    QTest::addColumn<QByteArray>("mark");
    QTest::addColumn<QByteArrayList>("texts");
    QTest::addColumn<bool>("files");
    QTest::addColumn<QByteArrayList>("kept");
    QTest::newRow("design section") << Marks::NormalCaption
                                    << QByteArrayList{"Blue mug", "Bob's <b>big</b> jug, 1;2 & #3\r\nnew", "$4.50 each"}
                                    << true << QByteArrayList{"Bluemug", "Bobs bbig/b jug 12 & 3\r\nnew", "4.50"};
    QTest::newRow("design section without files") << Marks::NormalCaption
                                                  << QByteArrayList{"A-1", "Mug, blue", "1,50"} << false
                                                  << QByteArrayList{"A1", "Mug blue", "150"};
    QTest::newRow("input field") << Marks::NormalCaption << QByteArrayList{"E-MAIL", "Your e-mail: here", "YES"}
                                 << true << QByteArrayList{"", "Your e-mail here", ""};
    QTest::newRow("shop item already") << Marks::ShopItemCaption << QByteArrayList{"PEN-01", "A pen, steel", "$2"}
                                       << true << QByteArrayList{"PEN-01", "A pen, steel", "$2"};
}

void TestSectionOptionsCore::madeShopItemKeepsItsCharacters()
{
    QFETCH(QByteArray, mark);
    QFETCH(QByteArrayList, texts);
    QFETCH(bool, files);
    QFETCH(QByteArrayList, kept);
    SectionOptionsFixture f;
    SectionSlot &s = f.page.slot(0);
    s.button.caption = mark;
    for (int p = 1; p <= 3; ++p) {
        s.paragraph(p).caption = texts[p - 1];
        if (files)
            f.writeParagraphFile(0, p, texts[p - 1]);
    }
    SectionOptionsState o = OpenSectionOptions(f.page, f.state);
    o.kind = KindOption::ShopItem;
    QString writeError;
    CommitSectionOptions(f.page, f.state, o, f.measurer, {}, &writeError);
    QCOMPARE(s.button.caption, Marks::ShopItemCaption);
    QVERIFY(writeError.isEmpty());
    for (int p = 1; p <= 3; ++p) {
        QCOMPARE(s.paragraph(p).caption, kept[p - 1]);
        if (files)
            QCOMPARE(f.paragraphFile(0, p), kept[p - 1]);
        else
            QVERIFY(!QFile::exists(f.state.work.filePath(SectionFiles::paragraphFile(0, p))));
    }
    // Making a shop item keeps the same section current.
    QCOMPARE(f.state.currentSection, qint16(0));
}

void TestSectionOptionsCore::paragraphFonts_data()
{
    QTest::addColumn<QByteArray>("size");
    QTest::addColumn<float>("points");
    // Sizes 1 to 7 set points: 3 gives 12, 6 gives 24, 1 gives 7.5; anything else leaves the 10
    // set before.
    QTest::newRow("3") << QByteArray("3") << 12.f;
    QTest::newRow("6") << QByteArray("6") << 24.f;
    QTest::newRow("1") << QByteArray("1") << 7.5f;
    QTest::newRow("8 keeps") << QByteArray("8") << 10.f;
    QTest::newRow("0 keeps") << QByteArray("0") << 10.f;
    QTest::newRow("2.5 keeps") << QByteArray("2.5") << 10.f;
}

void TestSectionOptionsCore::paragraphFonts()
{
    QFETCH(QByteArray, size);
    QFETCH(float, points);
    SectionOptionsFixture f;
    SectionSlot &s = f.page.slot(0);
    for (int p = 1; p <= 3; ++p)
        s.paragraph(p).fontSize = 10;
    SectionOptionsState o;
    for (int p = 1; p <= 3; ++p) {
        o.row(p).sizeText = size;
        o.row(p).fontName = "Font" + QByteArray::number(p);
        o.row(p).bold = p == 1;
        o.row(p).italic = p == 2;
        o.row(p).underline = p == 3;
    }
    QVERIFY(ApplyParagraphFonts(f.page, f.state, o, f.measurer));
    for (int p = 1; p <= 3; ++p) { // hidden paragraphs 2 and 3 too
        QCOMPARE(s.paragraph(p).fontSize, points);
        QCOMPARE(s.paragraph(p).fontName, "Font" + QByteArray::number(p));
        QCOMPARE(s.paragraph(p).bold, p == 1);
        QCOMPARE(s.paragraph(p).italic, p == 2);
        QCOMPARE(s.paragraph(p).underline, p == 3);
    }
}

void TestSectionOptionsCore::paragraphFontsStopAtBadSize()
{
    SectionOptionsFixture f;
    SectionSlot &s = f.page.slot(0);
    const SectionSlot before = s;
    SectionOptionsState o;
    for (int p = 1; p <= 3; ++p) {
        o.row(p).fontName = "Times";
        o.row(p).bold = true;
    }
    o.row(2).sizeText = "";
    // An empty size on row 2 returns false and stops there.
    QVERIFY(!ApplyParagraphFonts(f.page, f.state, o, f.measurer));
    // Paragraph 1 is applied whole; paragraph 2 gets its font name but not bold, so the size is
    // checked between the two.
    QCOMPARE(s.paragraph(1).fontName, QByteArray("Times"));
    QVERIFY(s.paragraph(1).bold);
    QCOMPARE(s.paragraph(2).fontName, QByteArray("Times"));
    QVERIFY(!s.paragraph(2).bold);
    // Paragraph 3 is not touched.
    QCOMPARE(s.paragraph(3), before.paragraph(3));
    o.row(2).sizeText = "abc";
    // Text that is not a number stops the same way.
    QVERIFY(!ApplyParagraphFonts(f.page, f.state, o, f.measurer));
}

void TestSectionOptionsCore::plainHtmlMarker()
{
    SectionOptionsFixture f;
    SectionSlot &s = f.page.slot(0);
    s.paragraph(1).caption = "T";
    f.writeParagraphFile(0, 1, "T");
    s.bar.caption = "pic.jpg";
    SectionOptionsState o = OpenSectionOptions(f.page, f.state);
    o.kind = KindOption::PlainHtml;
    // Plain HTML takes precedence over the cart, so the bar caption is emptied.
    o.cartShow = true; // plain html wins over the cart
    o.paragraphCount = 3;
    CommitSectionOptions(f.page, f.state, o, f.measurer);
    const QByteArray marked = "<!--html-->\r\nT";
    // The marker and a CR LF go before the text, in the caption and in the paragraph file.
    QCOMPARE(s.paragraph(1).caption, marked);
    QCOMPARE(f.paragraphFile(0, 1), marked);
    QVERIFY(s.bar.caption.isEmpty());
    // Paragraph 1 gets Courier at 12 points, black on white.
    QCOMPARE(s.paragraph(1).fontName, QByteArray("Courier"));
    QCOMPARE(s.paragraph(1).fontSize, 12.f);
    QCOMPARE(s.paragraph(1).backColor, Colors::White);
    QCOMPARE(s.paragraph(1).foreColor, Colors::Black);
    // Only paragraph 1 stays visible, though three were asked for.
    QVERIFY(s.paragraph(1).visible && !s.paragraph(2).visible);

    // Once more: the marker is not doubled.
    SectionOptionsState again = OpenSectionOptions(f.page, f.state);
    QCOMPARE(again.kind, KindOption::PlainHtml);
    CommitSectionOptions(f.page, f.state, again, f.measurer);
    QCOMPARE(s.paragraph(1).caption, marked);
    QCOMPARE(f.paragraphFile(0, 1), marked);

    // A missing paragraph file becomes the marker line alone.
    SectionOptionsFixture g;
    SectionOptionsState p = OpenSectionOptions(g.page, g.state);
    p.kind = KindOption::PlainHtml;
    CommitSectionOptions(g.page, g.state, p, g.measurer);
    // With no paragraph file, the file written holds the marker line alone.
    QCOMPARE(g.paragraphFile(0, 1), QByteArray("<!--html-->\r\n"));
}

void TestSectionOptionsCore::leavingPlainHtml_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");
    // Leaving plain HTML drops the marker and a CR LF after it.
    QTest::newRow("marker line") << QByteArray("<!--html-->\r\n<b>x</b>") << QByteArray("<b>x</b>");
    QTest::newRow("no line break") << QByteArray("<!--html--><b>x</b>") << QByteArray("<b>x</b>");
    // A lone LF is not part of the marker line and stays.
    QTest::newRow("lone LF stays") << QByteArray("<!--html-->\n<b>") << QByteArray("\n<b>");
}

void TestSectionOptionsCore::leavingPlainHtml()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    SectionOptionsFixture f;
    f.page.slot(0).paragraph(1).caption = before;
    f.writeParagraphFile(0, 1, before);
    SectionOptionsState o = OpenSectionOptions(f.page, f.state);
    o.kind = KindOption::Design;
    CommitSectionOptions(f.page, f.state, o, f.measurer);
    QCOMPARE(f.page.slot(0).paragraph(1).caption, after);
    QCOMPARE(f.paragraphFile(0, 1), after);
}

void TestSectionOptionsCore::cartPicture()
{
    SectionOptionsFixture f;
    // The cart picture sits in the work root, not the images folder.
    SectionOptionsFixture::makePicture(f.state.work.workRoot(), "Display_Shopping_Cart.gif", 1500, 600);
    f.page.slot(1).boxVisible = true;
    f.state.currentSection = 1;
    SectionOptionsState o = OpenSectionOptions(f.page, f.state);
    o.cartShow = true;
    CommitSectionOptions(f.page, f.state, o, f.measurer);
    const SectionSlot &s = f.page.slot(1);
    QCOMPARE(s.bar.caption, Marks::CartImageName);
    // OK copies it into the images folder, hides the paragraphs and takes its width, 1500.
    QVERIFY(QFile::exists(f.state.work.imagePath(Marks::CartImageName)));
    QVERIFY(!s.paragraph(1).visible);
    QCOMPARE(s.image.width, 1500.f);
    // The cart section stays current.
    QCOMPARE(f.state.currentSection, qint16(1));

    // Clearing the box on the cart section takes the picture off.
    SectionOptionsState again = OpenSectionOptions(f.page, f.state);
    QVERIFY(again.cartShow);
    again.cartShow = false;
    CommitSectionOptions(f.page, f.state, again, f.measurer);
    QVERIFY(s.bar.caption.isEmpty());
    // With the cart box cleared the picture goes and its width becomes 0.
    QCOMPARE(s.image.width, 0.f);
    QCOMPARE(f.state.currentSection, qint16(1));
}

void TestSectionOptionsCore::removeImage_data()
{
    QTest::addColumn<int>("slot");
    QTest::addColumn<float>("width");
    QTest::addColumn<QString>("cart"); // the "Shopping Cart" box: "", "ticked", "ticked, copy fails"
    // 9045 and 4420 are the widths the third paragraph ends with after the removal.
    QTest::newRow("full width") << 0 << 9045.f << "";
    QTest::newRow("left half") << 1 << 4420.f << "";
    QTest::newRow("right half") << 2 << 4420.f << "";
    // Remove runs OK, and OK turns the ticked box into the cart picture.
    QTest::newRow("full width, cart box ticked") << 0 << 9045.f << "ticked";
    QTest::newRow("right half, cart box ticked") << 2 << 4420.f << "ticked";
    QTest::newRow("full width, cart box ticked, copy fails") << 0 << 9045.f << "ticked, copy fails";
}

void TestSectionOptionsCore::removeImage()
{
    QFETCH(int, slot);
    QFETCH(float, width);
    QFETCH(QString, cart);
    SectionOptionsFixture f;
    SectionOptionsFixture::makePicture(f.state.work.imagesPath(), "pic.jpg", 1500, 1500);
    SectionOptionsFixture::makePicture(f.state.work.workRoot(), "Display_Shopping_Cart.gif", 1200, 600);
    f.page.slot(0).boxVisible = true;
    for (int i : {1, 2}) {
        f.page.slot(i).boxVisible = true;
        f.page.slot(i).boxWidth = 4620;
        f.page.slot(i).boxTop = 2000;
    }
    f.page.slot(2).boxLeft = 4620;
    f.state.currentSection = qint16(slot);
    SectionOptionsState o = OpenSectionOptions(f.page, f.state);
    o.imageName = "pic.jpg";
    o.imageAlignment = ImageAlignOption::Right;
    o.paragraphCount = 2;
    // The section first gets pic.jpg through OK, so that Remove has a picture to take off.
    QVERIFY(CommitSectionOptions(f.page, f.state, o, f.measurer));
    QCOMPARE(f.page.slot(slot).bar.caption, QByteArray("pic.jpg"));

    SectionOptionsState r = OpenSectionOptions(f.page, f.state);
    r.cartShow = !cart.isEmpty();
    const SectionOptionsState chosen = r;
    const Page before = f.page;
    const QMap<QString, QByteArray> filesBefore = folderSnapshot(f.root.path());
    f.state.modified = NotModified;
    QString writeError, readError, pictureError;
    bool done = false;
    {
        // A disk with a few bytes left: the cart picture cannot be copied in.
        std::optional<FileSizeLimit> full;
        if (cart == "ticked, copy fails")
            full.emplace(64);
        // Remove runs inside the block so the disk limit is lifted before the checks.
        done = RemoveSectionImage(f.page, f.state, r, f.measurer, {}, &writeError, &readError, &pictureError);
    }
    QVERIFY(writeError.isEmpty() && readError.isEmpty());
    const SectionSlot &s = f.page.slot(slot);
    if (cart == "ticked, copy fails") {
        // Nothing changed: the section keeps its picture, the options what was chosen.
        QVERIFY(!done);
        // The copy error names the images folder and ends with the system's "File too large".
        QVERIFY2(pictureError.contains("could not be copied into ") && pictureError.endsWith("File too large"),
                 qPrintable(pictureError));
        QVERIFY(f.page == before);
        QVERIFY(r == chosen);
        QCOMPARE(folderSnapshot(f.root.path()), filesBefore);
        QCOMPARE(f.state.modified, qint16(NotModified));
        QCOMPARE(f.state.currentSection, qint16(slot));
        return;
    }
    QVERIFY(done);
    QVERIFY(pictureError.isEmpty());
    QCOMPARE(f.state.modified, qint16(UnsavedChanges));
    QVERIFY(QFile::exists(f.state.work.imagePath("pic.jpg"))); // the file stays
    // A successful Remove leaves section 0 current.
    QCOMPARE(f.state.currentSection, qint16(0));
    if (cart == "ticked") {
        // The cart display: the cart picture, taken into the images folder,
        // and no paragraphs.
        QCOMPARE(s.bar.caption, Marks::CartImageName);
        // The copy matches the cart picture in the work root byte for byte.
        QCOMPARE(f.state.work.read(WorkFolder::imageInFolder(Marks::CartImageName)).bytes,
                 filesBefore.value("/Display_Shopping_Cart.gif"));
        // Size comes from the cart picture, 1200 by 600.
        QCOMPARE(s.image.width, 1200.f);
        QCOMPARE(s.image.height, 600.f);
        QVERIFY(s.image.visible);
        for (int p = 1; p <= 3; ++p)
            QVERIFY(!s.paragraph(p).visible);
        QVERIFY(r.cartShow);
        QCOMPARE(r.imageName, Marks::CartImageName);
        // Opened again, the section is a cart section.
        f.state.currentSection = qint16(slot);
        QVERIFY(OpenSectionOptions(f.page, f.state).cartShow);
        QVERIFY(ComposePageStore(f.page, "index.html", f.state.work).contains(Marks::CartImageName));
        return;
    }
    QVERIFY(s.bar.caption.isEmpty());
    QCOMPARE(s.image.width, 0.f);
    // Picture and paragraph 1 go back to the left edge at 75.
    QCOMPARE(s.image.left, 75.f);
    QCOMPARE(s.paragraph(1).left, 75.f);
    // Paragraph 1 then takes the design width of the box; the hidden third
    // paragraph keeps the width the removal gave it.
    QCOMPARE(s.paragraph(1).width, s.boxWidth - 200);
    // The third paragraph's width is the one given per row.
    QCOMPARE(s.paragraph(3).width, width);
}

void TestSectionOptionsCore::removeBackgroundImage()
{
    SectionOptionsFixture f;
    f.page.settings.backgroundImage = "tile.jpg";
    f.state.currentSection = Slots::PageBackground;
    SectionOptionsState o = OpenSectionOptions(f.page, f.state);
    const Page before = f.page;
    RemoveSectionImage(f.page, f.state, o, f.measurer);
    // Remove on the page background only clears the background picture name.
    QVERIFY(f.page.settings.backgroundImage.isEmpty());
    QCOMPARE(f.page.slots, before.slots);
    // Clearing the background does not mark the page modified.
    QCOMPARE(f.state.modified, qint16(NotModified));
}

// A core application suffices here; no windows are made.
QTEST_GUILESS_MAIN(TestSectionOptionsCore)
#include "test_sectionoptions_core.moc"
