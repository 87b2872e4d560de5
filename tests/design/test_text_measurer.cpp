// The Qt measurer with real fonts: relations, not pixel counts.

#include "support/faketextmeasurer.h"
#include "design/layoutengine.h"
#include "design/measureahead.h"
#include "design/qttextmeasurer.h"
#include "model/page.h"
#include "model/programstate.h"
#include "model/sectionfiles.h"
#include "model/win1252.h"
#include "storage/pagestoreloader.h"
#include "storage/pagestorewriter.h"

#include <QFile>
#include <QFontInfo>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <thread>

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
    void measuredAheadOnWorkersIsTheSame();
    void bytesMeasureAsTheirText();
    void repeatedQuestionsAnswerForTheTextAsItIs();
    void fontAnswersFollowTheFontDatabase();
    void storedPageTextsAreWhatTheLayoutMeasures();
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


namespace {
// Notes what is asked of the fake measurer underneath.
class CountingMeasurer : public TextMeasurer
{
public:
    float textHeight(const QString &text, const TextStyle &style, float widthTwips) const override
    {
        asked << TextMeasurer::Request{text, style, widthTwips};
        return fake.textHeight(text, style, widthTwips);
    }
    FakeTextMeasurer fake;
    mutable QList<TextMeasurer::Request> asked;
};

bool sameRequest(const TextMeasurer::Request &a, const TextMeasurer::Request &b)
{
    return a.text == b.text && a.style == b.style && a.widthTwips == b.widthTwips;
}
} // namespace

// Heights measured ahead, on worker threads with fonts of their own, must be
// exactly those the measurer finds itself; texts come in several fonts,
// sizes, widths and lengths, some twice.
void TestTextMeasurer::measuredAheadOnWorkersIsTheSame()
{
    QList<TextMeasurer::Request> requests;
    const QString words = QStringLiteral("fresh bread baked every morning with flour from the mill, order before noon; ");
    for (int i = 0; i < 120; ++i) {
        TextStyle s = style(i % 3 == 0 ? 13.5f : 9, i % 2 == 0);
        s.fontName = i % 5 == 0 ? QByteArray("Times New Roman") : i % 7 == 0 ? QByteArray("Courier New") : QByteArray("Arial");
        s.italic = i % 4 == 1;
        requests << TextMeasurer::Request{words.repeated(1 + i % 9).left(1024 - i), s, float(2000 + 97 * i)};
    }
    requests += requests.mid(0, 10);

    const QtTextMeasurer ahead;
    ahead.measureAhead(requests);
    const QtTextMeasurer background;
    background.measureInBackground([requests] { return requests; });
    background.waitForBackground();
    const QtTextMeasurer direct;
    for (const TextMeasurer::Request &r : requests) {
        const float expected = direct.textHeight(r.text, r.style, r.widthTwips);
        QCOMPARE(ahead.textHeight(r.text, r.style, r.widthTwips), expected);
        QCOMPARE(background.textHeight(r.text, r.style, r.widthTwips), expected);
    }
}

// The texts read from a store ahead of its load are those the load's layout
// asks for: a page laid out as the program saves it, with shown and hidden
// paragraphs, fonts, widths, an over-long text, and a shop item after them.
void TestTextMeasurer::storedPageTextsAreWhatTheLayoutMeasures()
{
    QTemporaryDir root;
    ProgramState state;
    state.work = WorkFolder(root.path(), QStringLiteral("site.1000"));
    QVERIFY(state.work.create() && state.work.createImagesFolder());
    Page page;
    for (int i = 0; i < 6; ++i) {
        SectionSlot &s = page.slot(i);
        s.boxVisible = true;
        s.boxTop = float(i) * 2000;
        for (int n = 1; n <= 3; ++n) {
            Paragraph &p = s.paragraph(n);
            p.visible = n == 1 || (i + n) % 3 != 0;
            p.caption = QByteArray("Section ") + QByteArray::number(i) + " paragraph " + QByteArray::number(n)
                + QByteArray(i == 2 ? 1500 : 10 * n, 'x');
            p.width = float(8000 - 300 * n - 100 * i);
            p.fontSize = 9 + float(n);
            p.bold = n == 1;
            p.italic = i == 3;
            p.fontName = i == 4 ? QByteArray("Courier New") : QByteArray("Arial");
            QFile file(state.work.filePath(SectionFiles::paragraphFile(i, n)));
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write(p.caption) == p.caption.size());
        }
    }
    page.slot(5).button.caption = Marks::ShopItemCaption;
    // Stored as the program saves a page: laid out.
    const FakeTextMeasurer fake;
    state.busyState = Busy;
    LayoutWholePage(page, state, fake);
    state.busyState = Idle;
    const QByteArray store = ComposePageStore(page, "p.html", state.work);

    const QList<TextMeasurer::Request> ahead = StoredPageTexts(store);
    CountingMeasurer counting;
    PageLoadHooks hooks;
    hooks.captionChanged = makeCaptionChangedHook(counting);
    Page loaded;
    LoadPageFromBytes(loaded, state, store, hooks);
    QVERIFY(!counting.asked.isEmpty());
    // Each text of a design section the load measured was read ahead (the
    // shop item's texts are measured at widths its record does not hold).
    for (const TextMeasurer::Request &r : counting.asked)
        QVERIFY2(r.text.startsWith(QLatin1String("Section 5")) || std::any_of(ahead.cbegin(), ahead.cend(), [&](const auto &a) { return sameRequest(a, r); }),
                 qPrintable(r.text.left(40)));
}

// A text given as the page's Windows-1252 bytes measures as its Unicode
// form, first and again (then from what was kept), in any width and style.
void TestTextMeasurer::bytesMeasureAsTheirText()
{
    const QtTextMeasurer m;
    const QtTextMeasurer direct;
    const QList<QByteArray> texts = {QByteArray(), "Caf\xe9 \x80 5", QByteArray("\x93quoted\x94 ", 11).repeated(40),
                                     "line\r\nbreak\rand\nmore"};
    for (const QByteArray &text : texts) {
        for (float width : {1000.0f, 4320.5f, 8745.0f}) {
            const TextStyle s = style(width > 5000 ? 13.5f : 9, width < 2000);
            const float expected = direct.textHeight(Win1252::toUnicode(text), s, width);
            QCOMPARE(m.textHeightOfBytes(text, s, width), expected);
            QCOMPARE(m.textHeightOfBytes(text, s, width), expected);
        }
    }
}

// The layout asks for one paragraph's height again and again; whatever the
// measurer keeps to answer quickly, each answer is the one for the text,
// style and width asked about now.
void TestTextMeasurer::repeatedQuestionsAnswerForTheTextAsItIs()
{
    const QtTextMeasurer m;
    const QtTextMeasurer direct;
    const auto expected = [&](const QByteArray &text, const TextStyle &s, float width) {
        return direct.textHeight(Win1252::toUnicode(text), s, width);
    };
    QByteArray text = QByteArray("Fresh bread and cakes every morning. ").repeated(6);
    const float wide = m.textHeightOfBytes(text, style(), 8745);
    QCOMPARE(wide, expected(text, style(), 8745));
    // The same bytes at another width, in another style, by another measurer.
    QCOMPARE(m.textHeightOfBytes(text, style(), 2000), expected(text, style(), 2000));
    QCOMPARE(m.textHeightOfBytes(text, style(18, true), 8745), expected(text, style(18, true), 8745));
    QVERIFY(m.textHeightOfBytes(text, style(18, true), 8745) > wide);
    QCOMPARE(direct.textHeightOfBytes(text, style(), 8745), wide);
    // The text changed where it lies.
    text.append(QByteArray(" More.").repeated(60));
    QCOMPARE(m.textHeightOfBytes(text, style(), 8745), expected(text, style(), 8745));
    QVERIFY(m.textHeightOfBytes(text, style(), 8745) > wide);
    text.truncate(5);
    QCOMPARE(m.textHeightOfBytes(text, style(), 8745), expected(text, style(), 8745));
}

// Whether a font is there is asked for every paragraph a page loads; the
// answer follows the font database when it changes, in every thread.
void TestTextMeasurer::fontAnswersFollowTheFontDatabase()
{
    const QByteArray face = "Qm Imaginary Face";
    QVERIFY(!QtTextMeasurer::fontInstalled(face));
    QVERIFY(!QtTextMeasurer::fontInstalled(face));
    QVERIFY(QtTextMeasurer::fontInstalled("Arial"));
    QVERIFY(!QtTextMeasurer::fontInstalled(face));
    // A twin the program can draw it with makes it count as installed.
    const QString installed = QFontInfo(QtTextMeasurer::fontFor(style())).family();
    QFont::insertSubstitution(Win1252::toUnicode(face), installed);
    Q_EMIT qGuiApp->fontDatabaseChanged();
    QVERIFY(QtTextMeasurer::fontInstalled(face));
    bool otherThread = false;
    std::thread([&] { otherThread = QtTextMeasurer::fontInstalled(face); }).join();
    QVERIFY(otherThread);
    QFont::removeSubstitutions(Win1252::toUnicode(face));
    Q_EMIT qGuiApp->fontDatabaseChanged();
    QVERIFY(!QtTextMeasurer::fontInstalled(face));
}

QTEST_MAIN(TestTextMeasurer)
#include "test_text_measurer.moc"
