// Inserting, splitting and deleting sections on small pages: the order of the
// sections, their row shapes and where their working files end up.

#include "arrangementfixture.h"

#include "arrangement/sectionarrangement.h"
#include "arrangement/sectionclipboard.h"
#include "arrangement/sectionfilemoves.h"
#include "arrangement/sectionoptionscarrier.h"
#include "support/filesizelimit.h"
#include "support/privatemounts.h"

#include <QCoreApplication>

#include <functional>

using namespace SectionArrangement;

namespace {

// Set by main(): this process has mount points of its own.
bool g_privateMounts = false;

const char *const Suffixes[] = {"", ":2", ":3", ":url", ":img", ":sid", ":alt"};

QStringList sevenFiles(int slot)
{
    return {SectionFiles::paragraphFile(slot, 1), SectionFiles::paragraphFile(slot, 2),
            SectionFiles::paragraphFile(slot, 3), SectionFiles::linkFile(slot),
            SectionFiles::imageLinkFile(slot),    SectionFiles::anchorFile(slot),
            SectionFiles::altTextFile(slot)};
}

// Every section of the page has all seven of its own files, and a blank
// section ("_") has none.
void verifyFilesFollowSections(const ArrangementFixture &f)
{
    for (int i = 0; i <= f.page.sectionCount(); ++i) {
        const QByteArray text = f.page.slot(i).paragraph(1).caption;
        const QStringList names = sevenFiles(i);
        for (int k = 0; k < names.size(); ++k) {
            if (text.isEmpty() || !f.page.slot(i).boxVisible)
                QVERIFY2(!f.exists(names[k]), qPrintable(names[k]));
            else
                QCOMPARE(f.read(names[k]), text + Suffixes[k]);
        }
    }
}

void verifyBlank(const ArrangementFixture &f, int n)
{
    const SectionSlot &s = f.page.slot(n);
    QVERIFY(s.boxVisible);
    QCOMPARE(s.button.caption, Marks::NormalCaption);
    QVERIFY(s.paragraph(1).visible);
    QVERIFY(!s.paragraph(2).visible);
    QVERIFY(!s.paragraph(3).visible);
    for (const Paragraph &p : s.paragraphs) {
        QVERIFY(p.caption.isEmpty());
        QCOMPARE(p.fontName, QByteArray("Arial"));
        QCOMPARE(p.fontSize, 9.0f);
        QCOMPARE(p.foreColor, Colors::Black);
        QCOMPARE(p.backColor, f.page.settings.backgroundColor);
        QVERIFY(!p.bold && !p.italic && !p.underline);
        QCOMPARE(p.alignment, qint16(0));
    }
    QCOMPARE(s.paragraph(1).left, 75.0f);
    QCOMPARE(s.paragraph(1).width, s.boxWidth - 200);
    QVERIFY(s.bar.caption.isEmpty());
    QVERIFY(!s.bar.visible);
    QVERIFY(s.image.picturePath.isEmpty());
}

// Each case runs twice: placing moved sections by the arrangement's own rule,
// and through the section options as the program does.
ArrangementHooks hooksFor(bool viaOptions, const TextMeasurer &measurer)
{
    ArrangementHooks hooks;
    if (viaOptions)
        hooks.applyOptions = applyThroughSectionOptions(measurer);
    return hooks;
}

// Runs an insert on the fixture's page from section `current` and checks what
// every insert leaves: the sections in the order expected, each with its
// files, the new one blank and named.
void insertAndVerify(ArrangementFixture &f, int current, const std::function<bool(QString *error)> &insert,
                     const QString &expected, int newSlot)
{
    f.state.currentSection = qint16(current);
    QString error;
    const bool ok = insert(&error);
    QVERIFY2(ok, qPrintable(error));
    QCOMPARE(f.layout(), expected);
    verifyFilesFollowSections(f);
    verifyBlank(f, newSlot);
    QCOMPARE(f.state.newSectionIndex, qint16(newSlot));
}

} // namespace

class TestArrangement : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void insert_data();
    void insert();
    void movedSectionsKeepTheirParagraphs_data();
    void movedSectionsKeepTheirParagraphs();
    void insertBelowAppends_data();
    void insertBelowAppends();
    void split_data();
    void split();
    void rightOfLastKeepsBusyAndRow();
    void insertUnderTheLeftInsertKeepsItsBusyState();
    void deleteSection_data();
    void deleteSection();
    void deleteRefusesTheOnlySection();
    void pageHoldsAtMost100Sections();
    void movedImagesArePlacedForTheirBox_data();
    void movedImagesArePlacedForTheirBox();
    void shiftNeverOverwritesAFile();
    void refusedFileMoveChangesNothing_data();
    void refusedFileMoveChangesNothing();
    void fileMoveNamesTheFailure_data();
    void fileMoveNamesTheFailure();
    void leftoverOfAnEarlierDeleteMakesWay();
    void imageAlignmentRule_data();
    void imageAlignmentRule();
    void reformPlacesRightHalves();
};

void TestArrangement::insert_data()
{
#define ROW(name) for (bool via : {false, true}) QTest::newRow(qPrintable(QString::fromLatin1(name) + (via ? " via options" : ""))) << via
    QTest::addColumn<bool>("viaOptions");
    QTest::addColumn<QString>("page");
    QTest::addColumn<bool>("above");
    QTest::addColumn<int>("current");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("newSlot");

    ROW("below first") << "FFF" << false << 0 << "AF _F BF CF" << 1;
    ROW("below middle") << "FFF" << false << 1 << "AF BF _F CF" << 2;
    ROW("below last: append") << "FFF" << false << 2 << "AF BF CF _F" << 3;
    ROW("below, a pair moves up") << "FLRF" << false << 0 << "AF _F BL CR DF" << 1;
    ROW("below a right half") << "FLRF" << false << 2 << "AF BL CR _F DF" << 3;
    ROW("below the last pair") << "FLR" << false << 2 << "AF BL CR _F" << 3;
    ROW("above first") << "FFF" << true << 0 << "_F AF BF CF" << 0;
    ROW("above last") << "FFF" << true << 2 << "AF BF _F CF" << 2;
    ROW("above a left half") << "FLRF" << true << 1 << "AF _F BL CR DF" << 1;
    ROW("above, after a pair") << "LRF" << true << 2 << "AL BR _F CF" << 2;
    ROW("above, two pairs move") << "LRLR" << true << 0 << "_F AL BR CL DR" << 0;
#undef ROW
}

void TestArrangement::insert()
{
    QFETCH(bool, viaOptions);
    QFETCH(QString, page);
    QFETCH(bool, above);
    QFETCH(int, current);
    QFETCH(QString, expected);
    QFETCH(int, newSlot);

    ArrangementFixture f;
    const ArrangementHooks hooks = hooksFor(viaOptions, f.measurer);
    f.makePage(page);
    f.page.spreadBackgroundColor(0x00FFEEDD);
    insertAndVerify(f, current, [&](QString *error) {
        return above ? InsertSectionAbove(f.page, f.state, f.measurer, hooks, error)
                     : InsertSectionBelow(f.page, f.state, f.measurer, hooks, error);
    }, expected, newSlot);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(f.state.busyState, qint16(Idle));
    QCOMPARE(f.state.modified, qint16(UnsavedChanges));
    // Every row stands below the one before it.
    for (int i = 1; i < f.page.sectionCount(); ++i) {
        const SectionSlot &s = f.page.slot(i);
        if (s.boxLeft > 0)
            QCOMPARE(s.boxTop, f.page.slot(i - 1).boxTop);
        else
            QVERIFY(s.boxTop >= f.page.slot(i - 1).boxBottom());
    }
}

void TestArrangement::movedSectionsKeepTheirParagraphs_data()
{
#define ROW(name) for (bool via : {false, true}) QTest::newRow(qPrintable(QString::fromLatin1(name) + (via ? " via options" : ""))) << via
    QTest::addColumn<bool>("viaOptions");
    QTest::addColumn<QString>("page");
    QTest::addColumn<bool>("above");
    QTest::addColumn<int>("current");
    QTest::addColumn<QString>("shown"); // the paragraphs every section shows

    ROW("2 hidden, 3 shown: below the first") << "FFF" << false << 0 << "13";
    ROW("2 hidden, 3 shown: above the first") << "FFF" << true << 0 << "13";
    ROW("2 hidden, 3 shown: a pair moves up") << "FLRF" << false << 0 << "13";
    ROW("2 hidden, 3 shown: above a left half") << "FLRF" << true << 1 << "13";
    ROW("2 and 3 hidden: above the first") << "FFF" << true << 0 << "1";
    ROW("3 hidden: a pair moves up") << "FLRF" << false << 0 << "12";
    ROW("all three: above the first") << "FFF" << true << 0 << "123";
#undef ROW
}

// A section moved by an insert shows the same paragraphs as before, also a
// hidden paragraph 2 under a shown paragraph 3 (a stored page can hold one).
void TestArrangement::movedSectionsKeepTheirParagraphs()
{
    QFETCH(bool, viaOptions);
    QFETCH(QString, page);
    QFETCH(bool, above);
    QFETCH(int, current);
    QFETCH(QString, shown);

    ArrangementFixture f;
    const ArrangementHooks hooks = hooksFor(viaOptions, f.measurer);
    f.makePage(page);
    auto pattern = [](const SectionSlot &s) {
        QString out;
        for (int n = 1; n <= 3; ++n)
            if (s.paragraph(n).visible)
                out += QString::number(n);
        return out;
    };
    for (int i = 0; i < f.page.sectionCount(); ++i) {
        SectionSlot &s = f.page.slot(i);
        const QByteArray letter = s.paragraph(1).caption;
        for (int n = 1; n <= 3; ++n)
            s.paragraph(n).visible = shown.contains(QString::number(n));
        s.paragraph(2).caption = letter + ":2"; // as its files hold them
        s.paragraph(3).caption = letter + ":3";
    }
    f.state.currentSection = qint16(current);
    QString error;
    const bool ok = above ? InsertSectionAbove(f.page, f.state, f.measurer, hooks, &error)
                          : InsertSectionBelow(f.page, f.state, f.measurer, hooks, &error);
    QVERIFY2(ok, qPrintable(error));
    QCOMPARE(f.page.sectionCount(), page.size() + 1);
    for (int i = 0; i < f.page.sectionCount(); ++i) {
        const SectionSlot &s = f.page.slot(i);
        if (s.paragraph(1).caption.isEmpty())
            continue; // the new section
        QCOMPARE(pattern(s), shown);
        QCOMPARE(s.paragraph(3).caption, s.paragraph(1).caption + ":3"); // the captions came along
    }
}

void TestArrangement::insertBelowAppends_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<int>("current");
    QTest::addColumn<bool>("appends");

    QTest::newRow("the last section") << "FFF" << 2 << true;
    QTest::newRow("the only section") << "F" << 0 << true;
    QTest::newRow("the right half of the last row") << "FLR" << 2 << true;
    QTest::newRow("a middle section") << "FFF" << 1 << false;
    QTest::newRow("the left half of the last row") << "FLR" << 1 << false;
    QTest::newRow("before the first") << "FF" << -1 << false;
    QTest::newRow("no section yet") << "" << -1 << true;
    QTest::newRow("a free slot") << "FF" << 3 << false;
    QTest::newRow("the 99th section") << QString(99, QLatin1Char('F')) << 98 << true;
    QTest::newRow("a full page") << QString(100, QLatin1Char('F')) << 99 << false;
}

// One rule says whether an insert below appends; the insert follows it: an
// append moves no section and no file.
void TestArrangement::insertBelowAppends()
{
    QFETCH(QString, page);
    QFETCH(int, current);
    QFETCH(bool, appends);

    ArrangementFixture f;
    f.makePage(page);
    if (page.isEmpty())
        f.page.slot(0).boxVisible = false; // a fresh page shows slot 0
    QCOMPARE(InsertBelowAppends(f.page, current), appends);

    const int count = f.page.sectionCount();
    const QString filesBefore = f.files(count);
    f.state.currentSection = qint16(current);
    if (!InsertSectionBelow(f.page, f.state, f.measurer)) {
        QVERIFY(!appends);
        return;
    }
    QCOMPARE(f.page.sectionCount(), count + 1);
    if (appends) {
        QCOMPARE(f.files(count), filesBefore);
        QVERIFY(f.page.slot(count).paragraph(1).caption.isEmpty());
        QCOMPARE(f.state.currentSection, qint16(current + 1));
    } else {
        const QByteArray last(1, char('A' + count - 1));
        QCOMPARE(f.page.slot(count).paragraph(1).caption, last);
        QCOMPARE(f.read(SectionFiles::paragraphFile(count, 1)), last);
        QCOMPARE(f.state.currentSection, qint16(current + 2));
    }
}

void TestArrangement::split_data()
{
#define ROW(name) for (bool via : {false, true}) QTest::newRow(qPrintable(QString::fromLatin1(name) + (via ? " via options" : ""))) << via
    QTest::addColumn<bool>("viaOptions");
    QTest::addColumn<QString>("page");
    QTest::addColumn<bool>("right");
    QTest::addColumn<int>("current");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("newSlot");

    ROW("left of the only section") << "F" << false << 0 << "_L AR" << 0;
    ROW("left of a middle section") << "FFF" << false << 1 << "AF _L BR CF" << 1;
    ROW("left, a pair after it") << "FLR" << false << 0 << "_L AR BL CR" << 0;
    ROW("right of the last") << "FFF" << true << 2 << "AF BF CL _R" << 3;
    ROW("right of the first") << "FFF" << true << 0 << "AL _R BF CF" << 1;
    ROW("right, a pair after it") << "FLRF" << true << 0 << "AL _R BL CR DF" << 1;
#undef ROW
}

void TestArrangement::split()
{
    QFETCH(bool, viaOptions);
    QFETCH(QString, page);
    QFETCH(bool, right);
    QFETCH(int, current);
    QFETCH(QString, expected);
    QFETCH(int, newSlot);

    ArrangementFixture f;
    const ArrangementHooks hooks = hooksFor(viaOptions, f.measurer);
    f.makePage(page);
    insertAndVerify(f, current, [&](QString *error) {
        return right ? InsertSectionRight(f.page, f.state, f.measurer, hooks, false, nullptr, error)
                     : InsertSectionLeft(f.page, f.state, f.measurer, hooks, error);
    }, expected, newSlot);
    if (QTest::currentTestFailed())
        return;
    // The halves stand side by side.
    const int left = current;
    QCOMPARE(f.page.slot(left + 1).boxTop, f.page.slot(left).boxTop);
    QCOMPARE(f.page.slot(left).paragraph(1).width, 4420.0f);
    QCOMPARE(f.page.slot(left + 1).paragraph(1).width, 4420.0f);

    // Only full-width sections split.
    f.state.currentSection = qint16(left);
    QString error;
    const Page before = f.page;
    QVERIFY(!InsertSectionLeft(f.page, f.state, f.measurer, hooks, &error));
    QVERIFY(!InsertSectionRight(f.page, f.state, f.measurer, hooks, false, nullptr, &error));
    QVERIFY(f.page == before);
}

void TestArrangement::rightOfLastKeepsBusyAndRow()
{
    ArrangementFixture f;
    f.makePage(QStringLiteral("FF"));
    f.state.currentSection = 1;
    QVERIFY(InsertSectionRight(f.page, f.state, f.measurer));
    // No section moved: no file changed its number.
    QCOMPARE(f.files(3), QStringLiteral("A B _"));
    QCOMPARE(f.state.busyState, qint16(Busy));
    QCOMPARE(f.page.slot(2).boxLeft, 4620.0f);
    QCOMPARE(f.page.slot(2).boxTop, f.page.slot(1).boxTop);
}

void TestArrangement::insertUnderTheLeftInsertKeepsItsBusyState()
{
    ArrangementFixture f;
    f.makePage(QStringLiteral("FF"));
    for (int c : {0, 1}) {
        f.state.busyState = InsertingLeft;
        f.state.modified = NotModified;
        f.state.currentSection = qint16(c);
        QVERIFY(InsertSectionBelow(f.page, f.state, f.measurer));
        QCOMPARE(f.state.busyState, qint16(InsertingLeft));
        QCOMPARE(f.state.modified, qint16(UnsavedChanges));
    }
    // The first insert named the new section; later ones leave it.
    QCOMPARE(f.state.newSectionIndex, qint16(1));
    QCOMPARE(f.layout(), QStringLiteral("AF _F _F BF"));
}

void TestArrangement::deleteSection_data()
{
#define ROW(name) for (bool via : {false, true}) QTest::newRow(qPrintable(QString::fromLatin1(name) + (via ? " via options" : ""))) << via
    QTest::addColumn<bool>("viaOptions");
    QTest::addColumn<QString>("page");
    QTest::addColumn<int>("current");
    QTest::addColumn<QString>("expected");

    ROW("middle") << "FFF" << 1 << "AF CF";
    ROW("first") << "FFF" << 0 << "BF CF";
    ROW("last") << "FFF" << 2 << "AF BF";
    ROW("left half: partner widens into its slot") << "LRF" << 0 << "BF CF";
    ROW("right half: partner widens in place") << "LRF" << 1 << "AF CF";
    ROW("left half of the last row") << "FLR" << 1 << "AF CF";
    ROW("right half of the last row") << "FLR" << 2 << "AF BF";
    ROW("a pair after it moves down as a pair") << "FFLRF" << 1 << "AF CL DR EF";
    ROW("two pairs after it") << "FLRLR" << 0 << "BL CR DL ER";
    ROW("two sections") << "FF" << 0 << "BF";
#undef ROW
}

void TestArrangement::deleteSection()
{
    QFETCH(bool, viaOptions);
    QFETCH(QString, page);
    QFETCH(int, current);
    QFETCH(QString, expected);

    ArrangementFixture f;
    const ArrangementHooks hooks = hooksFor(viaOptions, f.measurer);
    f.makePage(page);
    f.picture("keep.png", 10, 10);
    f.giveImage(current, "keep.png", 75);
    const int before = f.page.sectionCount();
    f.state.currentSection = qint16(current);
    QString error;
    QVERIFY2(DeleteSection(f.page, f.state, f.measurer, hooks, &error), qPrintable(error));
    QCOMPARE(f.layout(), expected);
    QCOMPARE(f.page.sectionCount(), before - 1);
    QVERIFY(!f.page.slot(before - 1).boxVisible);
    QCOMPARE(f.page.slot(before - 1).boxLeft, 0.0f);
    verifyFilesFollowSections(f);
    // No file is left for the slot that left the page.
    for (const QString &name : sevenFiles(before - 1))
        QVERIFY(!f.exists(name));
    QVERIFY(QFile::exists(f.state.work.imagePath("keep.png")));
    QCOMPARE(f.state.busyState, qint16(Idle));
    QCOMPARE(f.state.modified, qint16(UnsavedChanges));
    QCOMPARE(f.state.currentSection, qint16(current));
    for (int i = 1; i < f.page.sectionCount(); ++i) {
        const SectionSlot &s = f.page.slot(i);
        if (s.boxLeft > 0)
            QCOMPARE(s.boxTop, f.page.slot(i - 1).boxTop);
        else
            QVERIFY(s.boxTop >= f.page.slot(i - 1).boxBottom());
    }
}

void TestArrangement::deleteRefusesTheOnlySection()
{
    ArrangementFixture f;
    f.makePage(QStringLiteral("F"));
    f.state.currentSection = 0;
    const Page before = f.page;
    QString error;
    QVERIFY(!DeleteSection(f.page, f.state, f.measurer, {}, &error));
    QVERIFY(!error.isEmpty());
    QVERIFY(f.page == before);
    QVERIFY(f.exists(SectionFiles::paragraphFile(0, 1)));
    f.state.currentSection = 5; // a hidden slot
    QVERIFY(!DeleteSection(f.page, f.state, f.measurer));
}

void TestArrangement::pageHoldsAtMost100Sections()
{
    ArrangementFixture f;
    for (int i = 0; i < 99; ++i)
        f.makeSection(i, "S" + QByteArray::number(i));
    f.state.currentSection = 0;
    QVERIFY(InsertSectionAbove(f.page, f.state, f.measurer));
    QCOMPARE(f.page.sectionCount(), 100);
    QCOMPARE(f.page.slot(99).paragraph(1).caption, QByteArray("S98"));
    QCOMPARE(f.read(SectionFiles::paragraphFile(99, 1)), QByteArray("S98"));
    QVERIFY(!canInsert(f.page));

    const Page before = f.page;
    for (int c : {0, 50, 99}) {
        f.state.currentSection = qint16(c);
        QString error;
        QVERIFY(!InsertSectionBelow(f.page, f.state, f.measurer, {}, &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(!InsertSectionAbove(f.page, f.state, f.measurer));
        QVERIFY(!InsertSectionLeft(f.page, f.state, f.measurer));
        QVERIFY(!InsertSectionRight(f.page, f.state, f.measurer));
    }
    QVERIFY(f.page == before);
    QVERIFY(!f.page.slot(100).boxVisible);

    // Deleting from the full page hides slot 99 again.
    f.state.currentSection = 0;
    QVERIFY(DeleteSection(f.page, f.state, f.measurer));
    QCOMPARE(f.page.sectionCount(), 99);
    QCOMPARE(f.read(SectionFiles::paragraphFile(98, 1)), QByteArray("S98"));
}

void TestArrangement::movedImagesArePlacedForTheirBox_data()
{
#define ROW(name) for (bool via : {false, true}) QTest::newRow(qPrintable(QString::fromLatin1(name) + (via ? " via options" : ""))) << via
    QTest::addColumn<bool>("viaOptions");
    QTest::addColumn<float>("left");       // image Left in the full box
    QTest::addColumn<float>("movedLeft");  // in the right half it becomes
    QTest::addColumn<float>("p1Width");

    // A 600-twip picture (40 pixels).
    ROW("left") << 75.0f << 75.0f << 4620.0f - 600 - 320;
    ROW("centre") << 4320.0f << 2010.0f << 4420.0f;
    ROW("right") << 8520.0f << 3900.0f << 3700.0f;
#undef ROW
}

void TestArrangement::movedImagesArePlacedForTheirBox()
{
    QFETCH(bool, viaOptions);
    QFETCH(float, left);
    QFETCH(float, movedLeft);
    QFETCH(float, p1Width);

    ArrangementFixture f;
    const ArrangementHooks hooks = hooksFor(viaOptions, f.measurer);
    f.makePage(QStringLiteral("FF"));
    f.picture("pic.png", 40, 20);
    f.giveImage(1, "pic.png", left);
    f.page.slot(1).paragraph(1).width = left == 8520 ? 8320 : left == 75 ? 8320 : 9040;
    const ImageAlignment alignment = readImageAlignment(f.page.slot(1));
    const QByteArray pictureBytes = f.state.work.read(QStringLiteral("images/pic.png")).bytes;

    f.state.currentSection = 1;
    QVERIFY(InsertSectionLeft(f.page, f.state, f.measurer, hooks));
    const SectionSlot &moved = f.page.slot(2);
    QCOMPARE(moved.boxLeft, 4620.0f);
    QCOMPARE(moved.bar.caption, QByteArray("pic.png"));
    QCOMPARE(moved.image.left, movedLeft);
    QCOMPARE(moved.paragraph(1).width, p1Width);
    QCOMPARE(readImageAlignment(moved), alignment);
    QVERIFY(moved.boxHeight >= moved.image.height + 400);
    // The slot it left names no image; the picture file is untouched.
    QVERIFY(f.page.slot(1).bar.caption.isEmpty());
    QCOMPARE(f.state.work.read(QStringLiteral("images/pic.png")).bytes, pictureBytes);
}

void TestArrangement::shiftNeverOverwritesAFile()
{
    ArrangementFixture f;
    f.makePage(QStringLiteral("FFF"));
    // Leftovers numbered past the last slot belong to nobody; files of free
    // slots move on like the others, highest first, so none replaces another.
    f.write(SectionFiles::linkFile(102), "stale");
    f.write(SectionFiles::linkFile(101), "last");
    f.write(SectionFiles::altTextFile(4), "four");
    f.write(SectionFiles::altTextFile(3), "three");
    f.state.currentSection = 0;
    QString error;
    QVERIFY2(ShiftSectionFiles(f.state, &error), qPrintable(error));
    QCOMPARE(f.read(SectionFiles::linkFile(102)), QByteArray("last"));
    QVERIFY(!f.exists(SectionFiles::linkFile(101)));
    QCOMPARE(f.read(SectionFiles::altTextFile(5)), QByteArray("four"));
    QCOMPARE(f.read(SectionFiles::altTextFile(4)), QByteArray("three"));
    QCOMPARE(f.read(SectionFiles::altTextFile(3)), QByteArray("C:alt"));
    QCOMPARE(f.read(SectionFiles::linkFile(2)), QByteArray("B:url"));
    for (const QString &name : sevenFiles(1))
        QVERIFY(!f.exists(name));
    QCOMPARE(f.read(SectionFiles::linkFile(0)), QByteArray("A:url"));
}

void TestArrangement::refusedFileMoveChangesNothing_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<int>("current");
    QTest::addColumn<QString>("pinned"); // a file that cannot move; none: the folder is read-only
    QTest::addColumn<QString>("named");  // the file the message names

    // Page: Alpha one, Bravo two, Charlie three, Delta four, each with its
    // seven files. A pinned file is the last or nearly the last to move, so
    // that much has moved when it fails.
    QTest::newRow("delete, read-only") << "delete" << 0 << QString() << "url0.tmp";
    QTest::newRow("delete, last file pinned") << "delete" << 0 << "33.tmp" << "33.tmp";
    QTest::newRow("delete the last section, read-only") << "delete" << 3 << QString() << "url3.tmp";
    QTest::newRow("insert above, read-only") << "insert above" << 1 << QString() << "url3.tmp";
    QTest::newRow("insert above, pinned") << "insert above" << 1 << "13.tmp" << "13.tmp";
    QTest::newRow("insert below, read-only") << "insert below" << 1 << QString() << "url3.tmp";
    QTest::newRow("insert below, pinned") << "insert below" << 1 << "23.tmp" << "23.tmp";
    QTest::newRow("insert left, read-only") << "insert left" << 1 << QString() << "url3.tmp";
    QTest::newRow("insert left, pinned") << "insert left" << 1 << "13.tmp" << "13.tmp";
    QTest::newRow("insert right, read-only") << "insert right" << 1 << QString() << "url3.tmp";
    QTest::newRow("insert right, pinned") << "insert right" << 1 << "23.tmp" << "23.tmp";
    QTest::newRow("paste, read-only") << "paste" << 2 << QString() << "url2.tmp";
    QTest::newRow("paste, image link pinned") << "paste" << 2 << "img2.tmp" << "img2.tmp";
}

// Where a section file cannot be renamed or deleted (a read-only working
// folder, or one file that is a mount point of its own), an arrangement puts
// back what it had moved and changes nothing: the page, the state, the files
// and what the working folder keeps for them (a text typed while the disk
// was full) are as before, and the error names the first failure on one
// line. Once the file can move, the same operation goes through.
void TestArrangement::refusedFileMoveChangesNothing()
{
    QFETCH(QString, operation);
    QFETCH(int, current);
    QFETCH(QString, pinned);
    QFETCH(QString, named);
    if (!g_privateMounts)
        QSKIP("a file that cannot move needs root and a private mount namespace");
    ArrangementFixture f;
    const QList<QByteArray> texts{"Alpha one", "Bravo two", "Charlie three", "Delta four"};
    for (int i = 0; i < texts.size(); ++i)
        f.makeSection(i, texts[i]);
    // What Paste pastes: Alpha one without an image link, so the paste
    // deletes the target's link file and its image link file.
    QVERIFY(QFile::remove(f.file(SectionFiles::imageLinkFile(0))));
    const QByteArray record = SectionClipboard::compose(f.page, 0, f.state.work);
    f.write(SectionFiles::imageLinkFile(0), "Alpha one:img");

    PrivateMounts::Mounts mounts;
    QVERIFY(mounts.bind(pinned.isEmpty() ? f.state.work.path() : f.file(pinned), pinned.isEmpty()));

    auto run = [&](QString *error) {
        f.state.currentSection = qint16(current);
        if (operation == QLatin1String("delete"))
            return DeleteSection(f.page, f.state, f.measurer, {}, error);
        if (operation == QLatin1String("insert above"))
            return InsertSectionAbove(f.page, f.state, f.measurer, {}, error);
        if (operation == QLatin1String("insert below"))
            return InsertSectionBelow(f.page, f.state, f.measurer, {}, error);
        if (operation == QLatin1String("insert left"))
            return InsertSectionLeft(f.page, f.state, f.measurer, {}, error);
        if (operation == QLatin1String("insert right"))
            return InsertSectionRight(f.page, f.state, f.measurer, {}, false, nullptr, error);
        return SectionClipboard::PasteRecord(f.page, f.state, f.measurer, record, {}, error,
                                             SectionClipboard::TargetLinkFile::Deleted);
    };
    auto filesOnDisk = [&f] {
        QMap<QString, QByteArray> files;
        const QDir folder(f.state.work.path());
        for (const QString &name : folder.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
            QFile file(folder.filePath(name));
            files.insert(name, file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>"));
        }
        return files;
    };
    auto keptTexts = [&f] {
        QMap<QString, QByteArray> kept;
        for (const QString &name : f.state.work.unwrittenFiles())
            kept.insert(name, f.state.work.read(name).bytes);
        return kept;
    };

    // Texts typed on a full disk, kept by the working folder: in the
    // section the failure stops at and in one that moves before it.
    FileSizeLimit full(4);
    for (int slot : {1, 2}) {
        const QByteArray typed = texts[slot] + ", typed";
        f.page.slot(slot).paragraph(1).caption = typed;
        QVERIFY(!f.state.work.writeFile(SectionFiles::paragraphFile(slot, 1), typed, WorkFolder::OnFailure::Keep));
    }
    f.state.currentSection = qint16(current);
    f.state.newSectionIndex = Slots::NoNewSection;
    const Page page = f.page;
    const QMap<QString, QByteArray> files = filesOnDisk();
    const QMap<QString, QByteArray> kept = keptTexts();
    QCOMPARE(kept.size(), 2);

    QString error;
    QVERIFY(!run(&error));
    QVERIFY2(error.contains(named), qPrintable(error));
    QVERIFY2(!error.contains(QLatin1Char('\n')) && !error.contains(QLatin1String("deleted-")), qPrintable(error));
    QVERIFY(f.page == page);
    QCOMPARE(f.state.currentSection, qint16(current));
    QCOMPARE(f.state.newSectionIndex, qint16(Slots::NoNewSection));
    QCOMPARE(f.state.busyState, qint16(Idle));
    QCOMPARE(f.state.modified, qint16(NotModified));
    QCOMPARE(f.state.timerRequest, qint16(NoRequest));
    QCOMPARE(filesOnDisk(), files);
    QCOMPARE(keptTexts(), kept);

    // The file free to move again: the operation goes through, and every
    // section finds its files (and what is kept for them) where it stands.
    mounts.unmountAll();
    error.clear();
    QVERIFY2(run(&error), qPrintable(error));
    QVERIFY(!(f.page == page));
    if (operation == QLatin1String("paste")) {
        QCOMPARE(f.page.slot(2).paragraph(1).caption, QByteArray("Alpha one"));
        QCOMPARE(f.read(SectionFiles::paragraphFile(2, 1)), QByteArray("Alpha one"));
        QVERIFY(!f.exists(SectionFiles::imageLinkFile(2)));
    } else {
        QCOMPARE(f.state.work.unwrittenFiles().size(), 2);
        for (int i = 0; i <= f.page.sectionCount(); ++i) {
            const QByteArray shown = f.page.slot(i).paragraph(1).caption;
            const QByteArray text = shown.left(shown.contains(',') ? shown.indexOf(',') : shown.size());
            const QStringList names = sevenFiles(i);
            for (int k = 0; k < names.size(); ++k) {
                if (text.isEmpty() || !f.page.slot(i).boxVisible)
                    QVERIFY2(f.read(names[k]).isEmpty() && !f.exists(names[k]), qPrintable(names[k]));
                else
                    QCOMPARE(f.read(names[k]), k == 0 ? shown : text + Suffixes[k]);
            }
        }
    }
}

void TestArrangement::fileMoveNamesTheFailure_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("cause");
    QTest::addColumn<QString>("expected"); // %1 the file, %2 the new name
    // A name of 250 bytes is a good file name; with "deleted-" or more
    // before it, it is too long for the file system, which refuses the rename.
    QTest::newRow("delete, refused") << "delete" << "refused" << "%1 could not be deleted: File name too long";
    QTest::newRow("delete, in the way") << "delete" << "in the way" << "%1 could not be deleted.";
    QTest::newRow("rename, refused") << "rename" << "refused" << "%1 could not be renamed to %2: File name too long";
    QTest::newRow("rename, in the way") << "rename" << "in the way" << "%1 was not renamed: %2 is in the way.";
}

// A section file that cannot be renamed or set aside for deletion: the
// message names the file and, where the file system refused, its reason;
// a delete never names the name the file was to be set aside under.
void TestArrangement::fileMoveNamesTheFailure()
{
    QFETCH(QString, operation);
    QFETCH(QString, cause);
    QFETCH(QString, expected);
    ArrangementFixture f;
    const bool refused = cause == QLatin1String("refused");
    const QString name = refused ? QString(246, QLatin1Char('x')) + QStringLiteral(".tmp") : QStringLiteral("01.tmp");
    const QString to = operation == QLatin1String("delete") ? QStringLiteral("deleted-") + name
        : refused                                           ? QStringLiteral("moved-") + name
                                                            : QStringLiteral("11.tmp");
    f.write(name, "Alpha one");
    if (!refused) // a folder holding a file: no delete makes way for the file
        QVERIFY(QDir().mkpath(f.file(to) + QStringLiteral("/in-the-way")));

    SectionFileMoves moves(f.state.work);
    QVERIFY(!(operation == QLatin1String("delete") ? moves.remove(name) : moves.rename(name, to)));
    QCOMPARE(moves.error(), expected.replace(QLatin1String("%1"), name).replace(QLatin1String("%2"), to));
    QCOMPARE(f.read(name), QByteArray("Alpha one"));

    // The working folder's own message, and the reason alone.
    QString error = QStringLiteral("unset");
    QString reason = QStringLiteral("unset");
    QVERIFY(!f.state.work.renameFile(name, to, &error, &reason));
    QCOMPARE(error, refused ? QStringLiteral("%1 could not be renamed to %2: File name too long").arg(name, to)
                            : QStringLiteral("%1 was not renamed: %2 is in the way.").arg(name, to));
    QCOMPARE(reason, refused ? QStringLiteral("File name too long") : QString());
}

// A file set aside by a delete that could not finish (the program ended
// before it) belongs to no slot: the next delete of that file puts its own
// in its place, and the delete of the section goes through.
void TestArrangement::leftoverOfAnEarlierDeleteMakesWay()
{
    ArrangementFixture f;
    f.makePage(QStringLiteral("FF"));
    for (const QString &name : sevenFiles(1))
        f.write(QStringLiteral("deleted-") + name, "stale leftover");
    SectionFileMoves moves(f.state.work);
    QVERIFY2(moves.removeSlot(1), qPrintable(moves.error()));
    for (const QString &name : sevenFiles(1)) {
        QVERIFY(!f.exists(name));
        QCOMPARE(f.read(QStringLiteral("deleted-") + name).left(1), QByteArray("B"));
    }
    moves.finish();
    for (const QString &name : sevenFiles(1))
        QVERIFY(!f.exists(QStringLiteral("deleted-") + name));
    QCOMPARE(f.read(SectionFiles::paragraphFile(0, 1)), QByteArray("A"));
}

void TestArrangement::imageAlignmentRule_data()
{
    QTest::addColumn<float>("left");
    QTest::addColumn<bool>("visible");
    QTest::addColumn<char>("letter");

    // Paragraph 1 is 4000 wide.
    QTest::newRow("75") << 75.0f << true << 'l';
    QTest::newRow("76") << 76.0f << true << 'c';
    QTest::newRow("4199") << 4199.0f << true << 'c';
    QTest::newRow("4200") << 4200.0f << true << 'r';
    QTest::newRow("0") << 0.0f << true << 'r';
    QTest::newRow("hidden at 4200") << 4200.0f << false << 'l';
}

void TestArrangement::imageAlignmentRule()
{
    QFETCH(float, left);
    QFETCH(bool, visible);
    QFETCH(char, letter);
    SectionSlot s;
    s.paragraph(1).width = 4000;
    s.image.left = left;
    s.image.visible = visible;
    QCOMPARE(alignmentLetter(readImageAlignment(s)), letter);
}

void TestArrangement::reformPlacesRightHalves()
{
    ArrangementFixture f;
    f.makePage(QStringLiteral("FLR"));
    f.picture("pic.png", 40, 20);
    f.giveImage(2, "pic.png", 4320); // centred for a full box
    f.page.slot(2).paragraph(1).width = 9040;
    ReformRightHalves(f.page, f.state, f.measurer);
    QCOMPARE(f.page.slot(2).image.left, 2010.0f);
    QCOMPARE(f.page.slot(2).paragraph(1).width, 4420.0f);

    // A page without right halves is left exactly as it was.
    ArrangementFixture g;
    g.makePage(QStringLiteral("FF"));
    g.picture("pic.png", 40, 20);
    g.giveImage(1, "pic.png", 4000); // centred, but not where placing would put it
    const Page before = g.page;
    ReformRightHalves(g.page, g.state, g.measurer);
    QVERIFY(g.page == before);
    QCOMPARE(g.layout(), QStringLiteral("AF BF"));
}

int main(int argc, char **argv)
{
    // Before any thread starts: mount points of this process's own (the
    // read-only folders and pinned files some tests make), seen by no one
    // else and gone with the process.
    g_privateMounts = PrivateMounts::enter();
    QCoreApplication app(argc, argv);
    TestArrangement test;
    return QTest::qExec(&test, argc, argv);
}
#include "test_arrangement.moc"
