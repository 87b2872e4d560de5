// The Qt measurer with real fonts: relations, not pixel counts.

#include "design/qttextmeasurer.h"

#include <QFontInfo>
#include <QTest>
#include <cmath>

class TestTextMeasurer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void arialHasItsMetricTwin();
    void oneLine();
    void lineBreaks();
    void wrapping();
    void fontChanges();
    void plainText();
    void oddInput();
};

namespace {
TextStyle style(float points = 9, bool bold = false)
{
    TextStyle s;
    s.pointSize = points;
    s.bold = bold;
    return s;
}
} // namespace

void TestTextMeasurer::arialHasItsMetricTwin()
{
    const QFontInfo info(QtTextMeasurer::fontFor(style()));
    QVERIFY2(info.family() == QLatin1String("Arial") || info.family() == QLatin1String("Liberation Sans"),
             qPrintable(info.family()));
    QCOMPARE(info.pixelSize(), 12); // 9 points at 96 dots per inch
}

void TestTextMeasurer::oneLine()
{
    const QtTextMeasurer m;
    const float one = m.textHeight("Fresh bread", style(), 8745);
    QCOMPARE(m.textHeight(QString(), style(), 8745), one);
    QCOMPARE(m.textHeight("x", style(), 8745), one);
    // Whole pixels, and a one-line 9-point paragraph fits the least height.
    QCOMPARE(std::fmod(one, 15.0f), 0.0f);
    QVERIFY(one > 150 && one < 390);
    QVERIFY(m.textHeight("x", style(36), 8745) > 390);
}

void TestTextMeasurer::lineBreaks()
{
    const QtTextMeasurer m;
    const float one = m.textHeight("a", style(), 8745);
    const float two = m.textHeight("a\r\nb", style(), 8745);
    QVERIFY(two > one);
    QCOMPARE(m.textHeight("a\nb", style(), 8745), two);
    QCOMPARE(m.textHeight("a\rb", style(), 8745), two);
    const float three = m.textHeight("a\r\n\r\nb", style(), 8745);
    QVERIFY(three > two);
    // Each line adds the same height.
    QCOMPARE(three - two, two - one);
}

void TestTextMeasurer::wrapping()
{
    const QtTextMeasurer m;
    const QString text = QStringLiteral("The quick brown fox jumps over the lazy dog. ").repeated(8);
    const float wide = m.textHeight(text, style(), 8745);
    const float half = m.textHeight(text, style(), 4320);
    const float narrow = m.textHeight(text, style(), 1500);
    QVERIFY(wide > m.textHeight("x", style(), 8745));
    QVERIFY(half > wide);
    QVERIFY(narrow > half);
    // Longer text, same width: never lower.
    QVERIFY(m.textHeight(text + text, style(), 4320) > half);
}

void TestTextMeasurer::fontChanges()
{
    const QtTextMeasurer m;
    const QString text = QStringLiteral("Handmade soap with lavender and honey, wrapped in paper. ").repeated(4);
    QVERIFY(m.textHeight(text, style(12), 4320) > m.textHeight(text, style(9), 4320));
    QVERIFY(m.textHeight(text, style(9, true), 4320) >= m.textHeight(text, style(9, false), 4320));
    TextStyle times = style();
    times.fontName = "Times New Roman";
    QVERIFY(m.textHeight("x", times, 4320) > 0);
}

void TestTextMeasurer::plainText()
{
    const QtTextMeasurer m;
    const float one = m.textHeight("x", style(), 8745);
    QCOMPARE(m.textHeight("<br><br><br>", style(), 8745), one);
    QCOMPARE(m.textHeight("Fish &amp; chips &&", style(), 8745), one);
}

void TestTextMeasurer::oddInput()
{
    const QtTextMeasurer m;
    QVERIFY(m.textHeight("x", style(1.0e30f), 8745) > 0);
    QVERIFY(m.textHeight("x", style(-5), 8745) > 0);
    QVERIFY(m.textHeight("x", style(std::nanf("")), 8745) > 0);
    QVERIFY(m.textHeight("some words here", style(), -300) > 0);
    QVERIFY(m.textHeight("some words here", style(), std::nanf("")) > 0);
}

QTEST_MAIN(TestTextMeasurer)
#include "test_text_measurer.moc"
