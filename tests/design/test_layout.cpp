// The layout engine on the fake measurer: fixed kinds, design-section sizing,
// re-flow and window growth.

#include "layoutfixture.h"

#include "design/layoutengine.h"
#include "design/qttextmeasurer.h"
#include "model/files.h"

#include <QTest>

// Runs the layout engine through LayoutFixture, whose measurer returns heights set with setHeight
// for each text; QTEST_GUILESS_MAIN below runs it without a GUI application.
class TestLayout : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void freshPage();
    void kindDispatch_data();
    void kindDispatch();
    void shopItemGeometry_data();
    void shopItemGeometry();
    void fixedHeightAndReflow_data();
    void fixedHeightAndReflow();
    void missingStockPicture();
    void inputFieldGeometry_data();
    void inputFieldGeometry();
    void inputFieldParagraph3_data();
    void inputFieldParagraph3();
    void heightRule_data();
    void heightRule();
    void measuresFirst1024Characters();
    void lowerParagraphsClampAt5100_data();
    void lowerParagraphsClampAt5100();
    void imagePlacement_data();
    void imagePlacement();
    void newWidthReachesHeightNextPass();
    void hiddenParagraphsFollowHiddenText();
    void imageAsHighAsTheStack_data();
    void imageAsHighAsTheStack();
    void centredImageCountsHiddenParagraphOne_data();
    void centredImageCountsHiddenParagraphOne();
    void pairReflow_data();
    void pairReflow();
    void rightHalfLaidOutOnlyWhileBusy();
    void windowGrowth_data();
    void windowGrowth();
    void windowGrowsWithEverySlotInUse_data();
    void windowGrowsWithEverySlotInUse();
    void skipTest();
    void noSectionReflowsWholePage();
    void fitSectionToImage_data();
    void fitSectionToImage();
    void wholePageLayoutIsStable();
    void captionChangeHandling();
    void reflowWhereverTheFocusIs_data();
    void reflowWhereverTheFocusIs();
    void qtMeasurerWithoutGui();
};

void TestLayout::freshPage()
{
    // A default page has one section; every slot, shown or not, starts with the same geometry.
    const Page page;
    QCOMPARE(page.sectionCount(), 1);
    QCOMPARE(page.windowWidth, 9240.0f);
    QCOMPARE(page.windowHeight, 19005.0f);
    for (int i = 0; i < Slots::Count; ++i) {
        const SectionSlot &s = page.slot(i);
        QCOMPARE(s.boxVisible, i == 0);
        QCOMPARE(s.boxLeft, 0.0f);
        QCOMPARE(s.boxWidth, 9240.0f);
        QCOMPARE(s.boxHeight, 1560.0f);
        QCOMPARE(s.button.caption, QByteArray("Section Options"));
        // Paragraph tops are 375 apart: each paragraph is 390 high and overlaps the one above by
        // 15.
        const float tops[] = {390, 765, 1140};
        for (int n = 1; n <= 3; ++n) {
            QCOMPARE(s.paragraph(n).visible, n == 1);
            QCOMPARE(s.paragraph(n).top, tops[n - 1]);
            QCOMPARE(s.paragraph(n).left, 75.0f);
            QCOMPARE(s.paragraph(n).width, 9045.0f);
            QCOMPARE(s.paragraph(n).height, 390.0f);
            QCOMPARE(s.paragraph(n).fontName, QByteArray("Arial"));
            QCOMPARE(s.paragraph(n).fontSize, 9.0f);
        }
        // The empty image keeps its designed size: the layout reads it.
        QVERIFY(s.image.visible);
        QCOMPARE(s.image.left, 75.0f);
        QCOMPARE(s.image.top, 390.0f);
        QCOMPARE(s.image.width, 255.0f);
        QCOMPARE(s.image.height, 375.0f);
        QVERIFY(s.image.picturePath.isEmpty());
        QVERIFY(!s.bar.visible);
        // The bar starts 30 above the 1560 box bottom; a re-flow puts it 70 above (see
        // pairReflow).
        QCOMPARE(s.bar.top, 1530.0f);
        QCOMPARE(s.bar.width, 9060.0f);
    }
}

void TestLayout::kindDispatch_data()
{
    // Only the two captions decide the kind; paragraph 2's left shows which layout ran.
    QTest::addColumn<QByteArray>("button");
    QTest::addColumn<QByteArray>("paragraph1");
    QTest::addColumn<float>("paragraph2Left"); // 1215 shop item, 1415 input field, 75 design section

    // A shop item needs blanks on both sides of the button caption, and it wins over an input
    // field keyword.
    QTest::newRow("shop item") << QByteArray(" Section Options ") << QByteArray("x") << 1215.0f;
    QTest::newRow("shop item before input field") << QByteArray(" Section Options ") << QByteArray("TEXTBOX") << 1215.0f;
    // An input field keyword matches only in capitals and without trailing blanks.
    QTest::newRow("input field") << QByteArray("Section Options") << QByteArray("TEXTBOX") << 1415.0f;
    QTest::newRow("no blanks: design") << QByteArray("Section Options") << QByteArray("x") << 75.0f;
    QTest::newRow("one blank: design") << QByteArray(" Section Options") << QByteArray("x") << 75.0f;
    QTest::newRow("mixed case keyword") << QByteArray("Section Options") << QByteArray("TextBox") << 75.0f;
    QTest::newRow("keyword and blank") << QByteArray("Section Options") << QByteArray("TEXTBOX ") << 75.0f;
    // An HTML caption is laid out as a design section.
    QTest::newRow("plain html") << QByteArray("Section Options") << QByteArray("<!--html-->\r\n<b>") << 75.0f;
}

void TestLayout::kindDispatch()
{
    QFETCH(QByteArray, button);
    QFETCH(QByteArray, paragraph1);
    QFETCH(float, paragraph2Left);
    LayoutFixture f;
    f.page.slot(0).button.caption = button;
    f.page.slot(0).paragraph(1).caption = paragraph1;
    f.page.slot(0).paragraph(2).visible = true;
    f.layout(0);
    QCOMPARE(f.page.slot(0).paragraph(2).left, paragraph2Left);
    // Both fixed kinds give a 1120 box; the design layout here gives 390 + 390 + 390 + 100 = 1270
    // for two one-line paragraphs.
    QCOMPARE(f.page.slot(0).boxHeight == 1120.0f, paragraph2Left != 75.0f);
}

void TestLayout::shopItemGeometry_data()
{
    QTest::addColumn<float>("boxLeft");
    QTest::addColumn<float>("boxWidth");
    QTest::addColumn<QList<float>>("lefts");
    QTest::addColumn<QList<float>>("widths");
    QTest::addColumn<QString>("picture");
    QTest::addColumn<float>("pictureWidth");

    // Full width: paragraph 2 ends at 1215 + 6575 = 7790, paragraph 3 at 7770 + 1320 = 9090, and
    // the stock picture is 9015 wide, 601 pixels.
    QTest::newRow("full") << 0.0f << 9240.0f << QList<float>{75, 1215, 7770} << QList<float>{1155, 6575, 1320}
                          << "litem.gif" << 9015.0f;
    QTest::newRow("right half") << 4620.0f << 4620.0f << QList<float>{75, 915, 3520} << QList<float>{860, 2620, 1035}
                                << "sitem.gif" << 4500.0f;
    // A box 5000 wide is already laid out with the half geometry.
    QTest::newRow("5000 wide is half") << 0.0f << 5000.0f << QList<float>{75, 915, 3520}
                                       << QList<float>{860, 2620, 1035} << "sitem.gif" << 4500.0f;
}

void TestLayout::shopItemGeometry()
{
    QFETCH(float, boxLeft);
    QFETCH(float, boxWidth);
    QFETCH(QList<float>, lefts);
    QFETCH(QList<float>, widths);
    QFETCH(QString, picture);
    QFETCH(float, pictureWidth);

    LayoutFixture f;
    f.makeShopItem(0);
    SectionSlot &s = f.page.slot(0);
    s.boxLeft = boxLeft;
    s.boxWidth = boxWidth;
    // Values the layout must override: a moved paragraph, centred text, a tall paragraph and a
    // hidden picture.
    s.paragraph(1).left = 500;
    s.paragraph(2).alignment = AlignCentre;
    s.paragraph(3).height = 900;
    s.image.visible = false;
    f.layout(0);

    for (int n = 1; n <= 3; ++n) {
        QCOMPARE(s.paragraph(n).left, lefts[n - 1]);
        QCOMPARE(s.paragraph(n).width, widths[n - 1]);
        QCOMPARE(s.paragraph(n).top, 590.0f);
        QCOMPARE(s.paragraph(n).height, 390.0f);
        QCOMPARE(s.paragraph(n).alignment, qint16(AlignLeft));
        QVERIFY(s.paragraph(n).visible);
        QCOMPARE(s.paragraph(n).fontSize, 9.0f); // a shop item keeps its fonts
    }
    QCOMPARE(s.boxHeight, 1120.0f);
    QVERIFY(s.image.visible);
    // The stock picture name depends only on the width class, and the picture shows again though
    // it was hidden.
    QCOMPARE(f.pictureName(0), picture);
    QCOMPARE(s.image.width, pictureWidth);
    QCOMPARE(s.image.height, 195.0f);
    QCOMPARE(s.image.top, 390.0f);

    // A second layout changes nothing and loads no picture.
    const Page before = f.page;
    const int loads = f.counters.pictureLoads;
    f.layout(0);
    QVERIFY(f.page == before);
    QCOMPARE(f.counters.pictureLoads, loads);
}

void TestLayout::fixedHeightAndReflow_data()
{
    QTest::addColumn<bool>("shopItem");
    QTest::addColumn<float>("nextTop");
    // A shop item that changes its box height forces the slots below to move;
    // an input field leaves them until the next forced re-flow.
    QTest::newRow("shop item") << true << 1170.0f;
    QTest::newRow("input field") << false << 5000.0f;
}

void TestLayout::fixedHeightAndReflow()
{
    QFETCH(bool, shopItem);
    QFETCH(float, nextTop);
    LayoutFixture f;
    f.useSlots(2);
    if (shopItem)
        f.makeShopItem(0);
    else
        f.makeInputField(0, "SUBMIT BUTTON");
    // Slot 0 starts too low at 880 and slot 1 far off at 5000, so any re-flow is visible.
    f.page.slot(0).boxHeight = 880;
    f.page.slot(1).boxTop = 5000;
    f.layout(0);
    QCOMPARE(f.page.slot(0).boxHeight, 1120.0f);
    // 1170 is slot 0's new bottom, 0 + 1120, plus the 50 between rows.
    QCOMPARE(f.page.slot(1).boxTop, nextTop);
    QCOMPARE(f.state.activeControlHeight, qint16(315)); // back to the focused height after a re-flow

    // A forced layout moves slot 1 for the input field too.
    f.forceLayout(0);
    QCOMPARE(f.page.slot(1).boxTop, 1170.0f);
}

void TestLayout::missingStockPicture()
{
    LayoutFixture f;
    // Without litem.gif in the root the shop item cannot load its stock picture.
    QVERIFY(QFile::remove(QDir(f.root.path()).filePath("litem.gif")));
    f.makeShopItem(0);
    SectionSlot &s = f.page.slot(0);
    s.image.picturePath = QStringLiteral("/elsewhere/old.gif");
    s.image.width = 600;
    s.image.height = 300;
    f.layout(0);
    // The old picture path and width stay, but the kind's paragraph places and box height are
    // still applied.
    QCOMPARE(s.image.picturePath, QStringLiteral("/elsewhere/old.gif"));
    QCOMPARE(s.image.width, 600.0f);
    QCOMPARE(s.paragraph(2).left, 1215.0f);
    QCOMPARE(s.boxHeight, 1120.0f);
    // Tried again at every layout.
    const int loads = f.counters.pictureLoads;
    f.layout(0);
    // Each layout makes exactly one new load attempt.
    QCOMPARE(f.counters.pictureLoads, loads + 1);
}

void TestLayout::inputFieldGeometry_data()
{
    QTest::addColumn<QByteArray>("keyword");
    QTest::addColumn<bool>("full");
    QTest::addColumn<QList<float>>("lefts");
    QTest::addColumn<QList<float>>("widths");
    QTest::addColumn<QString>("picture");
    QTest::addColumn<QSizeF>("pictureSize");
    QTest::addColumn<bool>("paragraph3Shown");

    // Input fields put paragraph 2 further right than a shop item does: 1415 full and 1315 half,
    // against 1215 and 915.
    const QList<float> fullLefts{75, 1415, 7570}, fullWidths{1355, 6175, 1320};
    const QList<float> halfLefts{75, 1315, 3520}, halfWidths{1270, 2220, 1035};
    // One row per keyword names its stock picture and size for both widths and whether paragraph 3
    // shows.
    struct Row { const char *keyword; const char *full; QSizeF fullSize; const char *half; QSizeF halfSize; bool shown; };
    const Row rows[] = {
        {"TEXTBOX", "linput.gif", {8595, 195}, "sinput.gif", {4185, 195}, true},
        {"E-MAIL", "linput.gif", {8595, 195}, "sinput.gif", {4185, 195}, true},
        {"TEXT AREA", "linput.gif", {8595, 195}, "sinput.gif", {4185, 195}, true},
        {"CHECKBOX", "lcheck.gif", {2265, 195}, "scheck.gif", {2040, 195}, false},
        {"SUBMIT BUTTON", "lcheck.gif", {2265, 195}, "scheck.gif", {2040, 195}, false},
        {"OPTION BUTTON", "lradio.gif", {8880, 195}, "sradio.gif", {4455, 195}, true},
    };
    for (const Row &r : rows) {
        // Each keyword yields a full and a half row.
        QTest::addRow("%s full", r.keyword) << QByteArray(r.keyword) << true << fullLefts << fullWidths
                                            << QString(r.full) << r.fullSize << r.shown;
        QTest::addRow("%s half", r.keyword) << QByteArray(r.keyword) << false << halfLefts << halfWidths
                                            << QString(r.half) << r.halfSize << r.shown;
    }
}

void TestLayout::inputFieldGeometry()
{
    QFETCH(QByteArray, keyword);
    QFETCH(bool, full);
    QFETCH(QList<float>, lefts);
    QFETCH(QList<float>, widths);
    QFETCH(QString, picture);
    QFETCH(QSizeF, pictureSize);
    QFETCH(bool, paragraph3Shown);

    LayoutFixture f;
    f.makeInputField(0, keyword);
    if (!full)
        f.makeHalf(0, false);
    SectionSlot &s = f.page.slot(0);
    // Fonts and colours the toolbar gave: paragraphs 1 and 3 get theirs back.
    for (Paragraph &p : s.paragraphs) {
        p.fontName = "Times New Roman";
        p.fontSize = 18;
        p.italic = true;
        p.underline = true;
        p.backColor = Colors::Blue;
        p.foreColor = Colors::White;
        p.alignment = AlignRight;
    }
    f.layout(0);

    for (int n = 1; n <= 3; ++n) {
        QCOMPARE(s.paragraph(n).left, lefts[n - 1]);
        QCOMPARE(s.paragraph(n).width, widths[n - 1]);
        QCOMPARE(s.paragraph(n).top, 590.0f);
        QCOMPARE(s.paragraph(n).height, 390.0f);
        QCOMPARE(s.paragraph(n).alignment, qint16(AlignLeft));
    }
    for (int n : {1, 3}) {
        const Paragraph &p = s.paragraph(n);
        QCOMPARE(p.fontName, QByteArray("Arial"));
        // Paragraphs 1 and 3 get the engine's fixed look: Arial 7.5 bold, neither italic nor
        // underlined, black on 0x00CCCCCC.
        QCOMPARE(p.fontSize, 7.5f);
        QVERIFY(p.bold && !p.italic && !p.underline);
        QCOMPARE(p.backColor, qint32(0x00CCCCCC));
        QCOMPARE(p.foreColor, Colors::Black);
    }
    // The prompt keeps its look.
    QCOMPARE(s.paragraph(2).fontName, QByteArray("Times New Roman"));
    QCOMPARE(s.paragraph(2).backColor, Colors::Blue);
    QVERIFY(s.paragraph(1).visible && s.paragraph(2).visible);
    // Check boxes and submit buttons hide paragraph 3.
    QCOMPARE(s.paragraph(3).visible, paragraph3Shown);
    QCOMPARE(s.boxHeight, 1120.0f);
    QCOMPARE(f.pictureName(0), picture);
    QCOMPARE(QSizeF(s.image.width, s.image.height), pictureSize);

    const Page before = f.page;
    const int loads = f.counters.pictureLoads;
    f.layout(0);
    QVERIFY(f.page == before);
    // The second layout finds every input field settled and loads no picture.
    QCOMPARE(f.counters.pictureLoads, loads);
}

void TestLayout::inputFieldParagraph3_data()
{
    QTest::addColumn<QByteArray>("keyword");
    QTest::addColumn<bool>("full");
    QTest::addColumn<bool>("busy");
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("caption");
    QTest::addColumn<QByteArray>("file"); // "-" when the file must not exist

    // The file starts holding the caption (none for an empty caption).
    QTest::newRow("textbox full idle empty") << QByteArray("TEXTBOX") << true << false << QByteArray() << QByteArray("YES") << QByteArray("YES");
    // Busy: a full text box keeps its empty caption, a half one gets YES, and neither writes its
    // file.
    QTest::newRow("textbox full busy empty") << QByteArray("TEXTBOX") << true << true << QByteArray() << QByteArray() << QByteArray("-");
    QTest::newRow("textbox half busy empty") << QByteArray("TEXTBOX") << false << true << QByteArray() << QByteArray("YES") << QByteArray("-");
    QTest::newRow("textbox half idle empty") << QByteArray("TEXTBOX") << false << false << QByteArray() << QByteArray("YES") << QByteArray("YES");
    // A text field's yes in any case becomes YES; NO stays.
    QTest::newRow("e-mail lower-case yes") << QByteArray("E-MAIL") << true << false << QByteArray("yes") << QByteArray("YES") << QByteArray("YES");
    QTest::newRow("text area NO kept") << QByteArray("TEXT AREA") << true << false << QByteArray("NO") << QByteArray("NO") << QByteArray("NO");
    // A check box's YES in capitals is cleared, while lower-case yes is kept.
    QTest::newRow("checkbox YES cleared") << QByteArray("CHECKBOX") << true << false << QByteArray("YES") << QByteArray() << QByteArray("-");
    QTest::newRow("checkbox yes kept") << QByteArray("CHECKBOX") << true << false << QByteArray("yes") << QByteArray("yes") << QByteArray("yes");
    QTest::newRow("submit NO cleared while busy") << QByteArray("SUBMIT BUTTON") << false << true << QByteArray("NO") << QByteArray() << QByteArray("-");
    // Option buttons clear NO but keep any other text, here a group name.
    QTest::newRow("option button NO cleared") << QByteArray("OPTION BUTTON") << true << false << QByteArray("NO") << QByteArray() << QByteArray("-");
    QTest::newRow("option button group kept") << QByteArray("OPTION BUTTON") << true << false << QByteArray("sizes") << QByteArray("sizes") << QByteArray("sizes");
}

void TestLayout::inputFieldParagraph3()
{
    QFETCH(QByteArray, keyword);
    QFETCH(bool, full);
    QFETCH(bool, busy);
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, caption);
    QFETCH(QByteArray, file);

    LayoutFixture f;
    f.useSlots(4);
    // Slot 2, not 0, so the slot recorded in currentSection is told apart from the default.
    const int slot = 2;
    f.makeInputField(slot, keyword);
    if (!full)
        f.makeHalf(slot, false);
    f.page.slot(slot).paragraph(3).caption = before;
    const QString path = f.paragraphFile(slot, 3);
    // The file exists beforehand only for a non-empty caption.
    if (!before.isEmpty())
        QVERIFY(Files::writeAtomic(path, before));
    f.state.busyState = busy ? Busy : Idle;
    // Paragraph 1 is current, so a change handled by the engine shows as paragraph 3.
    f.state.currentParagraph = 1;
    f.layout(slot);

    QCOMPARE(f.page.slot(slot).paragraph(3).caption, caption);
    if (file == "-") {
        QVERIFY(!QFile::exists(path));
    } else {
        QByteArray bytes;
        QVERIFY(Files::readAll(path, &bytes));
        QCOMPARE(bytes, file);
    }
    // A caption the engine changed ran its change handling.
    QCOMPARE(f.state.currentParagraph, qint16(caption == before ? 1 : 3));
    QCOMPARE(f.state.currentSection, qint16(slot));

    // The next layout finds paragraph 3 settled.
    const Page settled = f.page;
    f.layout(slot);
    QVERIFY(f.page == settled);
}

void TestLayout::heightRule_data()
{
    QTest::addColumn<float>("fontSize");
    QTest::addColumn<float>("measured");
    QTest::addColumn<float>("height");

    // Below 390 the height is one line, 390; from 390 up it is the measured height plus 10 per
    // point, 390 + 90 = 480, or 600 + 120 = 720 at 12 points; from 5100 up it is 5100.
    QTest::newRow("short line") << 9.0f << 210.0f << 390.0f;
    QTest::newRow("just under 390") << 9.0f << 389.0f << 390.0f;
    QTest::newRow("390") << 9.0f << 390.0f << 480.0f;
    QTest::newRow("12 points") << 12.0f << 600.0f << 720.0f;
    // 5085 is under the limit, so 5085 + 90 = 5175 exceeds 5100 unclamped.
    QTest::newRow("just under 5100") << 9.0f << 5085.0f << 5175.0f;
    QTest::newRow("5100") << 9.0f << 5100.0f << 5100.0f;
    QTest::newRow("36 points at 5100") << 36.0f << 5100.0f << 5100.0f;
    QTest::newRow("far over") << 9.0f << 20000.0f << 5100.0f;
}

void TestLayout::heightRule()
{
    QFETCH(float, fontSize);
    QFETCH(float, measured);
    QFETCH(float, height);
    LayoutFixture f;
    Paragraph &p = f.page.slot(0).paragraph(1);
    p.caption = "text";
    p.fontSize = fontSize;
    p.bold = true;
    f.measurer.setHeight("text", measured);
    f.layout(0);

    QCOMPARE(p.height, height);
    // Text is measured 300 narrower than the paragraph's 9045.
    QCOMPARE(f.measurer.lastWidth, 9045.0f - 300);
    QCOMPARE(f.measurer.lastStyle.pointSize, fontSize);
    QVERIFY(f.measurer.lastStyle.bold);
    // One paragraph, no picture: the box is 100 below it.
    QCOMPARE(f.page.slot(0).boxHeight, 390 + height + 100);
}

void TestLayout::measuresFirst1024Characters()
{
    LayoutFixture f;
    QByteArray text(1500, 'a');
    text[0] = char(0x80); // the euro sign in Windows-1252
    text[1023] = 'z';
    text[1024] = 'q';
    f.page.slot(0).paragraph(1).caption = text;
    f.layout(0);
    // The caption is cut to 1024 bytes before decoding: byte 1023 ('z') is the last measured and
    // byte 1024 ('q') is dropped.
    QCOMPARE(f.measurer.lastText.size(), 1024);
    QCOMPARE(f.measurer.lastText.front(), QChar(0x20AC));
    QCOMPARE(f.measurer.lastText.back(), QChar('z'));
}

void TestLayout::lowerParagraphsClampAt5100_data()
{
    QTest::addColumn<int>("paragraph"); // the last one shown
    QTest::addColumn<float>("fontSize");
    QTest::addColumn<float>("measured");
    QTest::addColumn<float>("height");

    for (const int n : {2, 3}) {
        const QByteArray name = "paragraph " + QByteArray::number(n);
        // At 5100 the height is clamped; just under, it is 5085 + 90 = 5175; far over, at 24
        // points, it is still 5100.
        QTest::newRow(name + " at 5100") << n << 9.0f << 5100.0f << 5100.0f;
        QTest::newRow(name + " just under 5100") << n << 9.0f << 5085.0f << 5175.0f;
        QTest::newRow(name + " far over, 24 points") << n << 24.0f << 20000.0f << 5100.0f;
    }
}

void TestLayout::lowerParagraphsClampAt5100()
{
    QFETCH(int, paragraph);
    QFETCH(float, fontSize);
    QFETCH(float, measured);
    QFETCH(float, height);
    LayoutFixture f;
    SectionSlot &s = f.page.slot(0);
    for (int n = 2; n <= paragraph; ++n)
        s.paragraph(n).visible = true;
    Paragraph &p = s.paragraph(paragraph);
    p.caption = "long";
    p.fontSize = fontSize;
    f.measurer.setHeight("long", measured);
    f.layout(0);

    QCOMPARE(p.height, height);
    // The paragraphs above it are one line each, each overlapping the one
    // above by 15; the box is 100 below the sum of the heights.
    QCOMPARE(p.top, 390.0f + float(paragraph - 1) * (390 - 15));
    // The box adds a full 390 for each paragraph above, not 375: paragraph 2 at 5100 gives 390 +
    // 390 + 5100 + 100 = 5980.
    QCOMPARE(s.boxHeight, 390.0f + float(paragraph - 1) * 390 + height + 100);
}

void TestLayout::imagePlacement_data()
{
    QTest::addColumn<QString>("alignment");
    QTest::addColumn<int>("shown"); // paragraphs shown
    QTest::addColumn<float>("imageHeight");
    QTest::addColumn<float>("left2");
    QTest::addColumn<float>("width2");
    QTest::addColumn<float>("boxHeight");

    // Image 3000 x 3000; every paragraph one line (390).
    QTest::newRow("left, tall image") << "left" << 3 << 3000.0f << 3200.0f << 5920.0f << 3500.0f;
    // With a 3000 image taller than the 1170 stack, the box is the image plus 500, 3500;
    // paragraphs beside a left image start at 3200 and are 9240 - 3000 - 320 = 5920 wide, beside a
    // right one they start at 75.
    QTest::newRow("right, tall image") << "right" << 3 << 3000.0f << 75.0f << 5920.0f << 3500.0f;
    // Centred: image, stack and 500 add up, 3000 + 1170 + 500 = 4670, and the paragraphs below the
    // image are 9040 wide.
    QTest::newRow("centred") << "centred" << 3 << 3000.0f << 75.0f << 9040.0f << 3000.0f + 1170 + 500;
    QTest::newRow("centred, one paragraph") << "centred" << 1 << 3000.0f << 0.0f << 0.0f << 3000.0f + 390 + 500;
    // With nothing shown a centred box is still 3500, the image plus 500.
    QTest::newRow("centred, none shown") << "centred" << 0 << 3000.0f << 0.0f << 0.0f << 3500.0f;
    // A 300 image lower than the stack: the box follows the paragraphs, 390 + 1170 + 100 = 1660,
    // and paragraph 2 takes the full width.
    QTest::newRow("left, low image") << "left" << 3 << 300.0f << 75.0f << 9040.0f << 390.0f + 1170 + 100;
    QTest::newRow("removed image") << "none" << 3 << 0.0f << 75.0f << 9040.0f << 390.0f + 1170 + 100;
    // No image and nothing shown still counts one line of hidden paragraph 1: 390 + 390 + 100 =
    // 880.
    QTest::newRow("removed image, none shown") << "none" << 0 << 0.0f << 0.0f << 0.0f << 880.0f;
}

void TestLayout::imagePlacement()
{
    QFETCH(QString, alignment);
    QFETCH(int, shown);
    QFETCH(float, imageHeight);
    QFETCH(float, left2);
    QFETCH(float, width2);
    QFETCH(float, boxHeight);

    LayoutFixture f;
    SectionSlot &s = f.page.slot(0);
    // A removed image has zero width.
    const float BW = 9240, IW = alignment == "none" ? 0 : 3000;
    s.image.width = IW;
    s.image.height = imageHeight;
    s.image.picturePath = QStringLiteral("picture.gif");
    Paragraph &p1 = s.paragraph(1);
    // Paragraph 1 is placed as the section options would place it for each alignment.
    if (alignment == "left") {
        s.image.left = 75;
        p1.left = IW + 200;
        p1.width = BW - IW - 320;
    } else if (alignment == "right") {
        p1.left = 75;
        p1.width = BW - IW - 320;
        s.image.left = p1.width + 200;
    } else if (alignment == "centred") {
        s.image.left = (BW - IW) / 2;
        p1.left = 75;
        // A centred image puts paragraph 1 400 below its bottom.
        p1.top = imageHeight + 400;
        p1.width = BW - 200;
    } else {
        s.image.left = 75;
    }
    for (int n = 1; n <= 3; ++n)
        s.paragraph(n).visible = n <= shown;
    // Paragraphs 2 and 3 already have the width this placement gives them.
    for (int n = 2; n <= 3; ++n)
        s.paragraph(n).width = width2 > 0 ? width2 : 9045;
    f.layout(0);

    if (shown >= 2) {
        for (int n = 2; n <= shown; ++n) {
            QCOMPARE(s.paragraph(n).left, left2);
            QCOMPARE(s.paragraph(n).width, width2);
            // Each paragraph starts 375 below the one above, 390 less the 15 overlap.
            QCOMPARE(s.paragraph(n).top, s.paragraph(n - 1).top + 390 - 15);
        }
    }
    QCOMPARE(s.boxHeight, boxHeight);
    // Paragraph 1's place and the image are the section options' business.
    QCOMPARE(s.image.top, 390.0f);
    QCOMPARE(s.image.width, IW);
}

void TestLayout::newWidthReachesHeightNextPass()
{
    LayoutFixture f;
    SectionSlot &s = f.page.slot(0);
    // A left image 2000 x 1000 with paragraph 2 beside it.
    s.image.width = 2000;
    s.image.height = 1000;
    s.image.picturePath = QStringLiteral("picture.gif");
    s.paragraph(1).left = 2200;
    s.paragraph(1).width = 6920;
    s.paragraph(2).visible = true;
    s.paragraph(2).left = 2200;
    s.paragraph(2).width = 6920;
    // Paragraph 1 grows: paragraph 2 now starts below the image.
    s.paragraph(1).caption = "tall";
    // Paragraph 1 measures 1200, so it becomes 1290 high and ends below the image's bottom at 390
    // + 1000.
    f.measurer.setHeight("tall", 1200);
    f.layout(0);
    // Paragraph 2 starts at 390 + 1290 - 15 = 1665, past the image, so it moves to full width.
    QCOMPARE(s.paragraph(2).top, 390.0f + 1290 - 15);
    QCOMPARE(s.paragraph(2).left, 75.0f);
    QCOMPARE(s.paragraph(2).width, 9040.0f);
    // Its height was measured at the width it had before the move, 6920 - 300.
    QCOMPARE(f.measurer.lastWidth, 6920.0f - 300); // measured at its old width
    f.layout(0);
    // The next pass measures at the new width, 9040 - 300.
    QCOMPARE(f.measurer.lastWidth, 9040.0f - 300);
}

void TestLayout::hiddenParagraphsFollowHiddenText()
{
    LayoutFixture f;
    SectionSlot &s = f.page.slot(0);
    // A hidden paragraph still counts: measured at 1000 it is 1090 high, so the box is 390 + 1090
    // + 100 = 1580.
    s.paragraph(1).visible = false;
    s.paragraph(1).caption = "hidden";
    f.measurer.setHeight("hidden", 1000);
    f.layout(0);
    QCOMPARE(s.boxHeight, 390.0f + 1090 + 100);
}

void TestLayout::imageAsHighAsTheStack_data()
{
    QTest::addColumn<QString>("alignment");
    QTest::addColumn<int>("shown");
    QTest::addColumn<bool>("lastClamped");

    for (const char *alignment : {"left", "right"}) {
        // Left and right images, with one to three paragraphs shown, and with or without the last
        // one clamped.
        for (int shown = 1; shown <= 3; ++shown) {
            const QByteArray name = QByteArray(alignment) + ", " + QByteArray::number(shown) + " shown";
            QTest::newRow(name) << QString::fromLatin1(alignment) << shown << false;
            QTest::newRow(name + ", last at 5100") << QString::fromLatin1(alignment) << shown << true;
        }
    }
}

// Paragraph 1 at the image's top and the stack exactly as high as the image:
// neither "higher than the image" nor "ends above its bottom" holds, so the
// box keeps the height it had, unless the last paragraph shown was clamped.
void TestLayout::imageAsHighAsTheStack()
{
    QFETCH(QString, alignment);
    QFETCH(int, shown);
    QFETCH(bool, lastClamped);

    LayoutFixture f;
    SectionSlot &s = f.page.slot(0);
    const float BW = 9240, IW = 3000;
    Paragraph &p1 = s.paragraph(1);
    if (alignment == "left") {
        s.image.left = 75;
        p1.left = IW + 200;
        p1.width = BW - IW - 320;
    } else {
        p1.left = 75;
        p1.width = BW - IW - 320;
        s.image.left = p1.width + 200;
    }
    float stack = 0;
    for (int n = 1; n <= 3; ++n) {
        Paragraph &p = s.paragraph(n);
        p.visible = n <= shown;
        if (!p.visible)
            continue;
        // Unclamped paragraphs measure 600 and become 690; the clamped one measures 6000 and
        // becomes 5100. Three shown with the last clamped: 690 + 690 + 5100 = 6480.
        const bool clamped = lastClamped && n == shown;
        p.caption = "text " + QByteArray::number(n);
        f.measurer.setHeight(QString::fromLatin1(p.caption), clamped ? 6000 : 600);
        stack += clamped ? 5100 : 690;
    }
    // Precondition: paragraph 1 and the image both start at 390.
    QCOMPARE(p1.top, s.image.top);
    s.image.width = IW;
    // The image is exactly as high as the stack.
    s.image.height = stack;
    s.image.picturePath = QStringLiteral("picture.gif");
    s.boxHeight = 7777; // what the box had
    f.layout(0);

    for (int n = 1; n <= shown; ++n)
        QCOMPARE(s.paragraph(n).height, lastClamped && n == shown ? 5100.0f : 690.0f);
    // Clamped with one paragraph shown, the box is 390 + 5100 + 100 = 5590; unclamped, the old
    // 7777 stays.
    QCOMPARE(s.boxHeight, lastClamped ? 390 + stack + 100 : 7777.0f);
}

void TestLayout::centredImageCountsHiddenParagraphOne_data()
{
    QTest::addColumn<int>("shown"); // paragraphs 2..shown shown, paragraph 1 hidden
    QTest::addColumn<float>("boxHeight");
    // Image 3000 high; hidden paragraph 1 measured 1000 (1090 high), the
    // others one line (390).
    QTest::newRow("paragraph 2 shown") << 2 << 3000.0f + 1090 + 390 + 500;
    QTest::newRow("paragraphs 2 and 3 shown") << 3 << 3000.0f + 1090 + 390 + 390 + 500;
}

void TestLayout::centredImageCountsHiddenParagraphOne()
{
    QFETCH(int, shown);
    QFETCH(float, boxHeight);
    LayoutFixture f;
    SectionSlot &s = f.page.slot(0);
    s.image.width = 3000;
    s.image.height = 3000;
    s.image.left = (9240 - 3000) / 2;
    s.image.picturePath = QStringLiteral("picture.gif");
    Paragraph &p1 = s.paragraph(1);
    // A centred image: paragraph 1 lies 400 below it, at 3400.
    p1.top = 3000 + 400;
    p1.width = 9240 - 200;
    p1.visible = false;
    p1.caption = "hidden";
    f.measurer.setHeight("hidden", 1000);
    for (int n = 2; n <= shown; ++n)
        s.paragraph(n).visible = true;
    f.layout(0);

    // Hidden, paragraph 1 is still measured: 1000 + 90 = 1090.
    QCOMPARE(p1.height, 1090.0f);
    // Paragraph 2 follows at 3400 + 1090 - 15 = 4475.
    QCOMPARE(s.paragraph(2).top, 3400.0f + 1090 - 15);
    // The box counts the image, hidden paragraph 1, each paragraph shown and 500: 3000 + 1090 +
    // 390 + 500 = 4980.
    QCOMPARE(s.boxHeight, boxHeight);
}

void TestLayout::pairReflow_data()
{
    // Slots from 0 on: L a left half, R a right half, F a full-width box.
    QTest::addColumn<QByteArray>("shapes");
    QTest::addColumn<QList<float>>("heights");
    QTest::addColumn<QList<float>>("tops");
    // A pair shares its top, and the next row starts 50 below the taller half: 390 + 2000 + 50 =
    // 2440.
    QTest::newRow("left higher") << QByteArray("LRF") << QList<float>{2000, 1200, 1560} << QList<float>{390, 390, 2440};
    QTest::newRow("right higher") << QByteArray("LRF") << QList<float>{1200, 2000, 1560} << QList<float>{390, 390, 2440};
    // A right half in slot 0 has no partner: its row is its own height, and
    // every row below is still placed.
    QTest::newRow("right half in slot 0") << QByteArray("RFF") << QList<float>{1200, 1560, 900}
                                          << QList<float>{390, 1640, 3250};
    // RFF gives 390 + 1200 + 50 = 1640, then 1640 + 1560 + 50 = 3250; in RLRF the pair starts at
    // 390 + 2000 + 50 = 2440 and the full box at 2440 + 1300 + 50 = 3790.
    QTest::newRow("right half in slot 0, then a pair") << QByteArray("RLRF") << QList<float>{2000, 700, 1300, 1560}
                                                       << QList<float>{390, 2440, 2440, 3790};
}

void TestLayout::pairReflow()
{
    QFETCH(QByteArray, shapes);
    QFETCH(QList<float>, heights);
    QFETCH(QList<float>, tops);
    LayoutFixture f;
    f.useSlots(int(shapes.size()));
    for (int i = 0; i < shapes.size(); ++i) {
        if (shapes[i] != 'F')
            f.makeHalf(i, shapes[i] == 'R');
        f.page.slot(i).boxTop = 99999; // every slot from 1 on is placed
        f.page.slot(i).boxHeight = heights[i];
    }
    f.page.slot(0).boxTop = 390;
    f.layout(Slots::NoSection);

    for (int i = 0; i < shapes.size(); ++i) {
        const SectionSlot &s = f.page.slot(i);
        QCOMPARE(s.boxTop, tops[i]);
        // Neither box of a pair changes height; each has its bar at its own bottom.
        QCOMPARE(s.boxHeight, heights[i]);
        // The bar is 70 above each box bottom and 200 narrower than the box: 9040 full, 4420 half.
        QCOMPARE(s.bar.top, heights[i] - 70);
        QCOMPARE(s.bar.left, 75.0f);
        QCOMPARE(s.bar.width, shapes[i] == 'F' ? 9040.0f : 4420.0f);
    }
}

void TestLayout::rightHalfLaidOutOnlyWhileBusy()
{
    // The same page once idle and once busy; only the right half's layout differs.
    for (const bool busy : {false, true}) {
        LayoutFixture f;
        f.useSlots(3);
        f.makeHalf(0, false);
        f.makeHalf(1, true);
        f.page.slot(1).paragraph(1).caption = "right";
        f.page.slot(1).boxTop = 7000;
        f.measurer.setHeight("right", 1000);
        f.state.busyState = busy ? Busy : Idle;
        // A forced layout of slot 0 re-flows the pair; its right half moves to slot 0's top, 0.
        f.forceLayout(0);
        QCOMPARE(f.page.slot(1).boxTop, 0.0f);
        // Busy, the right half is laid out, 390 + 1090 + 100 = 1580; idle, it keeps the default
        // 1560.
        const float rightHeight = busy ? 390 + 1090 + 100 : 1560;
        QCOMPARE(f.page.slot(1).boxHeight, rightHeight);
        QCOMPARE(f.page.slot(1).paragraph(1).height, busy ? 1090.0f : 390.0f);
        // The next row goes below the taller half, the left one being 880: busy 1580 + 50 = 1630,
        // idle 1560 + 50 = 1610.
        QCOMPARE(f.page.slot(2).boxTop, std::max(880.0f, rightHeight) + 50);
    }
}

void TestLayout::windowGrowth_data()
{
    QTest::addColumn<float>("leftBottom"); // 0: one full-width box
    QTest::addColumn<float>("lastBottom");
    QTest::addColumn<float>("windowHeight");

    // The window keeps 19005 while the lowest bottom is at most 18805, 200 short of it; beyond
    // that it becomes the bottom plus 20000, so 18806 gives 38806.
    QTest::newRow("at the edge") << 0.0f << 18805.0f << 19005.0f;
    QTest::newRow("one twip lower") << 0.0f << 18806.0f << 38806.0f;
    // For a pair the lower of the two bottoms counts, whichever half it is.
    QTest::newRow("pair, right half reaches lower") << 18000.0f << 18900.0f << 38900.0f;
    QTest::newRow("pair, left half reaches lower") << 18900.0f << 18000.0f << 38900.0f;
    QTest::newRow("pair inside") << 18000.0f << 18805.0f << 19005.0f;
}

void TestLayout::windowGrowth()
{
    QFETCH(float, leftBottom);
    QFETCH(float, lastBottom);
    QFETCH(float, windowHeight);
    LayoutFixture f;
    if (leftBottom > 0) {
        f.useSlots(2);
        f.makeHalf(0, false);
        f.makeHalf(1, true);
        f.page.slot(0).boxHeight = leftBottom;
        f.page.slot(1).boxHeight = lastBottom;
    } else {
        f.page.slot(0).boxHeight = lastBottom;
    }
    f.layout(Slots::NoSection);
    QCOMPARE(f.page.windowHeight, windowHeight);
    // Never made lower.
    f.page.slot(0).boxHeight = 100;
    f.page.slot(1).boxHeight = 100;
    f.layout(Slots::NoSection);
    QCOMPARE(f.page.windowHeight, windowHeight);
}

void TestLayout::windowGrowsWithEverySlotInUse_data()
{
    QTest::addColumn<bool>("pairLast"); // slots 100 and 101 a pair, the left one higher
    QTest::addColumn<float>("lastTop");
    QTest::addColumn<float>("windowHeight");
    // Boxes 1560 high, rows 50 apart.
    QTest::newRow("full-width box in slot 101") << false << 101 * 1610.0f << 101 * 1610.0f + 1560 + 20000;
    // Rows are 1560 + 50 = 1610 apart, so a full last box starts at 101 × 1610 = 162610 and the
    // window is 162610 + 1560 + 20000; the pair's row starts at 100 × 1610 and reaches down by its
    // taller half, 3000.
    QTest::newRow("pair in slots 100 and 101") << true << 100 * 1610.0f << 100 * 1610.0f + 3000 + 20000;
}

void TestLayout::windowGrowsWithEverySlotInUse()
{
    QFETCH(bool, pairLast);
    QFETCH(float, lastTop);
    QFETCH(float, windowHeight);
    LayoutFixture f;
    f.useSlots(Slots::Count);
    if (pairLast) {
        f.makeHalf(100, false);
        f.makeHalf(101, true);
        f.page.slot(100).boxHeight = 3000;
        f.page.slot(101).boxHeight = 1000;
    }
    f.layout(Slots::NoSection);

    const SectionSlot &last = f.page.slot(Slots::Count - 1);
    QCOMPARE(last.boxTop, lastTop);
    QCOMPARE(last.bar.top, last.boxHeight - 70);
    QCOMPARE(last.bar.width, last.boxWidth - 200);
    QCOMPARE(f.page.windowHeight, windowHeight);
}

void TestLayout::skipTest()
{
    LayoutFixture f;
    f.useSlots(2);
    f.page.slot(0).paragraph(1).caption = "grown";
    f.measurer.setHeight("grown", 1000);
    f.page.slot(0).boxHeight = 200000; // would grow the window
    f.page.slot(1).boxTop = 7000;

    // The focused control kept its height: only slot 0 is laid out.
    f.layout(0);
    // Slot 0 grows to 390 + 1090 + 100 = 1580, but its bar stays at 1530 and slot 1 at 7000, since
    // no re-flow ran.
    QCOMPARE(f.page.slot(0).boxHeight, 1580.0f);
    QCOMPARE(f.page.slot(0).bar.top, 1530.0f);
    QCOMPARE(f.page.slot(1).boxTop, 7000.0f);

    // Nothing has the focus: a layout that is not forced moves nothing...
    f.focus.reset();
    f.layout(0);
    QCOMPARE(f.page.slot(1).boxTop, 7000.0f);
    QCOMPARE(f.state.activeControlHeight, qint16(315));
    // ... a forced one re-flows all the same and records that nothing has the
    // focus, so the next layout that is not forced moves nothing again.
    f.forceLayout(0);
    // Forced: slot 1 follows slot 0 at 1580 + 50 = 1630.
    QCOMPARE(f.page.slot(1).boxTop, 1630.0f);
    QCOMPARE(f.state.activeControlHeight, NoFocusHeight);
    f.page.slot(1).boxTop = 7000;
    f.layout(0);
    QCOMPARE(f.page.slot(1).boxTop, 7000.0f);

    // The focused control changed height: the slots below move and its
    // height is recorded.
    f.focus = 404.6f;
    // 404.6 rounds to 405, unlike the recorded 315, so the layout re-flows.
    f.layout(0);
    QCOMPARE(f.page.slot(1).boxTop, 1630.0f);
    // The re-flow puts the bar 70 above the 1580 bottom.
    QCOMPARE(f.page.slot(0).bar.top, 1510.0f);
    QCOMPARE(f.state.activeControlHeight, qint16(405));
    // 1580 lies far inside the window, which stays 19005.
    QCOMPARE(f.page.windowHeight, 19005.0f);

    // A height that does not fit leaves the recorded one.
    f.focus = 1.0e6f;
    // One million lies outside qint16's range, which ends at 32767.
    f.layout(0);
    QCOMPARE(f.state.activeControlHeight, qint16(405));

    // Without hooks a control of constant height has the focus.
    ProgramState state = f.state;
    // A copy of the state, laid out by LayoutSections without hooks.
    state.activeControlHeight = ForceReflow;
    state.currentSection = 0;
    f.page.slot(1).boxTop = 7000;
    LayoutSections(f.page, state, f.measurer);
    QCOMPARE(f.page.slot(1).boxTop, 1630.0f);
    QCOMPARE(state.activeControlHeight, qint16(LayoutHooks::HeadlessFocusHeight));
}

void TestLayout::noSectionReflowsWholePage()
{
    LayoutFixture f;
    f.useSlots(3);
    f.page.slot(0).boxTop = 100;
    f.page.slot(0).paragraph(1).caption = "grown";
    f.measurer.setHeight("grown", 1000);
    int repainted = -2;
    // -2 marks that no box was repainted.
    f.hooks.boxRepainted = [&](int slot) { repainted = slot; };
    f.layout(Slots::NoSection);
    // Slot 0 keeps its top of 100 and its 1560 height, though its caption would measure taller.
    QCOMPARE(f.page.slot(0).boxTop, 100.0f);
    QCOMPARE(f.page.slot(0).boxHeight, 1560.0f); // no slot is laid out
    // Rows follow 50 apart: 100 + 1560 + 50 = 1710, then 1710 + 1560 + 50 = 3320; the bar moves to
    // 1560 - 70 = 1490.
    QCOMPARE(f.page.slot(1).boxTop, 1710.0f);
    QCOMPARE(f.page.slot(2).boxTop, 3320.0f);
    QCOMPARE(f.page.slot(0).bar.top, 1490.0f);
    QCOMPARE(f.counters.slotLayouts, 0);
    QCOMPARE(repainted, -2);
}

void TestLayout::fitSectionToImage_data()
{
    QTest::addColumn<float>("boxHeight");
    QTest::addColumn<float>("fitted");
    // With a 1000-high image the box must reach at least 1400: lower boxes are raised to it,
    // higher ones kept.
    QTest::newRow("lower") << 1300.0f << 1400.0f;
    QTest::newRow("exactly") << 1400.0f << 1400.0f;
    QTest::newRow("higher") << 2000.0f << 2000.0f;
}

void TestLayout::fitSectionToImage()
{
    QFETCH(float, boxHeight);
    QFETCH(float, fitted);
    LayoutFixture f;
    f.useSlots(2);
    f.page.slot(1).image.height = 1000;
    f.page.slot(1).boxHeight = boxHeight;
    f.page.slot(1).boxTop = 3000;
    f.state.currentSection = 1;
    // Fits the slot named by currentSection, here 1; its top never moves.
    FitSectionToImage(f.page, f.state);
    QCOMPARE(f.page.slot(1).boxHeight, fitted);
    QCOMPARE(f.page.slot(1).boxTop, 3000.0f);

    // No slot named: no box changes, not even slot 0's.
    f.page.slot(0).image.height = 1000;
    f.page.slot(0).boxHeight = 500;
    const Page before = f.page;
    f.state.currentSection = Slots::NoSection;
    FitSectionToImage(f.page, f.state);
    QVERIFY(f.page == before);
}

void TestLayout::wholePageLayoutIsStable()
{
    LayoutFixture f;
    f.useSlots(7);
    f.page.slot(0).paragraph(1).caption = QByteArray(300, 'w');
    f.page.slot(0).paragraph(2).visible = true;
    f.page.slot(0).paragraph(2).caption = QByteArray(120, 'v');
    f.makeShopItem(1);
    f.makeHalf(2, false);
    f.makeInputField(2, "TEXTBOX");
    f.makeHalf(3, true);
    f.makeInputField(3, "OPTION BUTTON");
    f.makeHalf(4, false);
    f.makeHalf(5, true);
    f.page.slot(5).paragraph(1).caption = QByteArray(400, 'r');
    SectionSlot &img = f.page.slot(6);
    img.image.width = 3000;
    img.image.height = 2500;
    img.image.picturePath = QStringLiteral("picture.gif");
    img.paragraph(1).left = 3200;
    img.paragraph(1).width = 5920;
    for (int i = 0; i < 7; ++i)
        f.page.slot(i).boxTop = 99999; // stale places

    // Busy, so the half text box gets its flag without a file, as inputFieldParagraph3 shows.
    f.state.busyState = Busy;
    f.layoutWholePage();
    // The whole-page layout leaves no section current.
    QCOMPARE(f.state.currentSection, qint16(Slots::NoSection));

    // Rows stacked 50 apart, pairs sharing their top.
    const Page &p = f.page;
    QCOMPARE(p.slot(0).boxTop, 99999.0f); // slot 0 keeps its top: the page loader sets it
    // With slot 0 at 0, a second pass places the rest from it.
    f.page.slot(0).boxTop = 0;
    f.layoutWholePage();
    QCOMPARE(p.slot(1).boxTop, p.slot(0).boxBottom() + 50);
    QCOMPARE(p.slot(2).boxTop, p.slot(1).boxBottom() + 50);
    QCOMPARE(p.slot(3).boxTop, p.slot(2).boxTop);
    QCOMPARE(p.slot(4).boxTop, std::max(p.slot(2).boxBottom(), p.slot(3).boxBottom()) + 50);
    QCOMPARE(p.slot(5).boxTop, p.slot(4).boxTop);
    QCOMPARE(p.slot(6).boxTop, std::max(p.slot(4).boxBottom(), p.slot(5).boxBottom()) + 50);
    // The picture section is the 2500 image plus 500.
    QCOMPARE(p.slot(6).boxHeight, 3000.0f);
    // Slot 5's 400-character caption makes the right half taller than the empty left one.
    QVERIFY(p.slot(5).boxHeight > p.slot(4).boxHeight);
    // Busy: the half-width text box got its caption but no file.
    QCOMPARE(p.slot(2).paragraph(3).caption, QByteArray("YES"));
    QVERIFY(!QFile::exists(f.paragraphFile(2, 3)));

    const Page before = f.page;
    f.layoutWholePage();
    // A third pass finds everything in place.
    QVERIFY(f.page == before);
}

void TestLayout::captionChangeHandling()
{
    LayoutFixture f;
    f.useSlots(2);
    f.page.slot(1).boxTop = 7000;
    // 120 differs from the 315 the hook records, so the hook's reset is visible.
    f.state.activeControlHeight = 120;
    QList<std::pair<int, int>> after;
    f.hooks.afterCaptionChange = [&](int slot, int paragraph) { after.append({slot, paragraph}); };
    // The hook a caption change runs: it makes the slot and paragraph current, lays out the slot
    // and calls afterCaptionChange.
    const CaptionChangedHook hook = makeCaptionChangedHook(f.measurer, f.hooks);

    f.page.slot(0).paragraph(2).visible = true;
    f.page.slot(0).paragraph(2).caption = "grown";
    f.measurer.setHeight("grown", 1000);
    hook(f.page, f.state, 0, 2);
    QCOMPARE(f.state.currentSection, qint16(0));
    QCOMPARE(f.state.currentParagraph, qint16(2));
    QCOMPARE(f.state.activeControlHeight, qint16(315));
    QCOMPARE(f.page.slot(0).paragraph(2).height, 1090.0f); // laid out ...
    QCOMPARE(f.page.slot(1).boxTop, 7000.0f);             // ... without moving the slots below
    QCOMPARE(after, (QList<std::pair<int, int>>{{0, 2}}));

    // Setting the text it already holds runs nothing.
    QVERIFY(!SetParagraphCaption(f.page, f.state, f.measurer, 0, 2, "grown", f.hooks));
    QCOMPARE(after.size(), 1);

    // The hook that lays out one section; with ForceReflow it also moves the slots below.
    const LayoutSectionHook layoutSection = makeLayoutSectionHook(f.measurer, f.hooks);
    f.state.activeControlHeight = ForceReflow;
    layoutSection(f.page, f.state, 0);
    // Slot 0 is 390 + 390 + 1090 + 100 = 1970 high, so slot 1 starts 50 below it.
    QCOMPARE(f.page.slot(1).boxTop, 390.0f + 390 + 1090 + 100 + 50);
}

void TestLayout::reflowWhereverTheFocusIs_data()
{
    QTest::addColumn<std::optional<float>>("focus");
    QTest::newRow("nothing focused") << std::optional<float>();
    QTest::newRow("a control focused") << std::optional<float>(315.0f);
    QTest::newRow("a taller control focused") << std::optional<float>(900.0f);
}

// What a forced layout places, and what a caption change leaves in place, is
// the same wherever the focus is.
void TestLayout::reflowWhereverTheFocusIs()
{
    QFETCH(std::optional<float>, focus);
    LayoutFixture f;
    f.focus = focus;
    f.useSlots(3);
    // Slot 0 is a text box whose required flag its first layout sets: a
    // caption change nested in the forced layout.
    f.makeInputField(0, "TEXTBOX");
    // Slot 1 measures 2000, 2090 high with its padding.
    f.page.slot(1).paragraph(1).caption = "tall";
    f.measurer.setHeight("tall", 2000);
    for (int i = 1; i < 3; ++i)
        f.page.slot(i).boxTop = 99999;

    f.forceLayout(0);
    QCOMPARE(f.page.slot(0).paragraph(3).caption, QByteArray("YES"));
    // The input field is 1120 high, so slot 1 starts at 1170.
    QCOMPARE(f.page.slot(1).boxTop, 1170.0f);
    QCOMPARE(f.page.slot(2).boxTop, f.page.slot(1).boxBottom() + 50);
    f.forceLayout(1);
    // Slot 1 is 390 + 2090 + 100 = 2580 high, so slot 2 starts at 1170 + 2580 + 50 = 3800.
    QCOMPARE(f.page.slot(2).boxTop, 1170.0f + 390 + 2090 + 100 + 50);
    QCOMPARE(f.page.slot(1).bar.top, 390.0f + 2090 + 100 - 70);
    // The focused height is recorded as a qint16; with no focus, NoFocusHeight is recorded.
    const qint16 recorded = focus ? qint16(*focus) : NoFocusHeight;
    QCOMPARE(f.state.activeControlHeight, recorded);

    // A caption change lays its own slot out and moves nothing below it, also
    // right after a forced re-flow.
    f.forceLayout(1);
    // A short caption makes slot 1 one line, 390 + 390 + 100 = 880, while slot 2 stays at 3800.
    f.page.slot(1).paragraph(1).caption = "short";
    ParagraphCaptionChanged(f.page, f.state, f.measurer, 1, 1, f.hooks);
    QCOMPARE(f.page.slot(1).boxHeight, 880.0f);
    QCOMPARE(f.page.slot(2).boxTop, 1170.0f + 390 + 2090 + 100 + 50);
    QCOMPARE(f.state.activeControlHeight, recorded);
}

void TestLayout::qtMeasurerWithoutGui()
{
    // A console tool has no fonts: the Qt measurer estimates instead of failing.
    const QtTextMeasurer m;
    TextStyle style;
    // Even an empty string is at least one line high.
    const float one = m.textHeight(QString(), style, 9045);
    QVERIFY(one > 0);
    // \r\n and \n count as the same single break, and two lines are higher than one.
    QCOMPARE(m.textHeight("a\r\nb", style, 9045), m.textHeight("a\nb", style, 9045));
    QVERIFY(m.textHeight("a\r\nb", style, 9045) > one);
    // The same long text at a narrower width wraps into more lines.
    QVERIFY(m.textHeight(QString(2000, 'w'), style, 4320) > m.textHeight(QString(2000, 'w'), style, 9045));
}

QTEST_GUILESS_MAIN(TestLayout)
#include "test_layout.moc"
