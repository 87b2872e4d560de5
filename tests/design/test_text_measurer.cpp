// The Qt measurer with real fonts: relations, not pixel counts.

#include "support/faketextmeasurer.h"
#include "design/layoutengine.h"
#include "design/measureahead.h"
#include "design/qttextmeasurer.h"
#include "model/files.h"
#include "model/page.h"
#include "model/programstate.h"
#include "model/sectionfiles.h"
#include "model/win1252.h"
#include "storage/pagestoreloader.h"
#include "storage/pagestorewriter.h"

#include <QFile>
#include <QFontDatabase>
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
    void programsOwnFontsAreThere_data();
    void programsOwnFontsAreThere();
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
    void nearValuesAreNotConfused_data();
    void nearValuesAreNotConfused();
    void pageLaidOutAfterAnotherAsAlone_data();
    void pageLaidOutAfterAnotherAsAlone();
    void askedFromSeveralThreads();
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

// The fonts the program sets itself (a fresh paragraph's Arial, a
// plain-HTML section's Courier) are drawn with their metric twins where the
// machine lacks them, and so count as there: a page that names them loads
// without "Font not found".
void TestTextMeasurer::programsOwnFontsAreThere_data()
{
    QTest::addColumn<QByteArray>("font");
    QTest::addColumn<QString>("twin");
    QTest::newRow("Arial") << QByteArray("Arial") << QStringLiteral("Liberation Sans");
    QTest::newRow("Times New Roman") << QByteArray("Times New Roman") << QStringLiteral("Liberation Serif");
    QTest::newRow("Courier New") << QByteArray("Courier New") << QStringLiteral("Liberation Mono");
    QTest::newRow("Courier") << QByteArray("Courier") << QStringLiteral("Liberation Mono");
}

void TestTextMeasurer::programsOwnFontsAreThere()
{
    QFETCH(QByteArray, font);
    QFETCH(QString, twin);
    TextStyle s = style();
    s.fontName = font;
    const QString family = QFontInfo(QtTextMeasurer::fontFor(s)).family();
    if (!QFontDatabase::hasFamily(QString::fromLatin1(font)))
        QVERIFY2(family.startsWith(twin), qPrintable(family)); // (a foundry may follow)
    QVERIFY(QtTextMeasurer::fontInstalled(font));

    // A page of one plain-HTML section in that font, loaded with the check
    // the page switch makes.
    QTemporaryDir root;
    ProgramState state;
    state.work = WorkFolder(root.path(), QStringLiteral("site.1000"));
    QVERIFY(state.work.create());
    Page page;
    SectionSlot &slot = page.slot(0);
    slot.boxVisible = true;
    slot.paragraph(1).visible = true;
    slot.paragraph(1).fontName = font;
    slot.paragraph(1).caption = Marks::HtmlMarker + "\r\n<b>Opening hours</b>";
    QVERIFY(Files::writeAtomic(state.work.filePath(SectionFiles::paragraphFile(0, 1)), slot.paragraph(1).caption));
    const QByteArray store = ComposePageStore(page, "p.html", state.work);
    PageLoadHooks hooks;
    hooks.fontExists = &QtTextMeasurer::fontInstalled;
    Page loaded;
    QCOMPARE(LoadPageFromBytes(loaded, state, store, hooks), QStringList());
    QCOMPARE(loaded.slot(0).paragraph(1).fontName, font);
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
    const QList<QByteArray> texts = {QByteArray(), "Caf\xe9 \x80 5", QByteArray("\x93quoted\x94 ", 10).repeated(40),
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

namespace {
// Wraps into one line more 82 pixels wide than 83 pixels wide, in Arial 9.
const QByteArray TwentyFiveWords = "Fresh sourdough and wholemeal loaves are baked every morning with flour from the "
                                   "mill; order before noon for delivery tomorrow, with plum jam and honey.";
} // namespace

// Sizes in points and widths that differ below what a rounded text of them
// shows, on either side of a whole pixel: one measurer asked about the first
// and then the second answers for the second exactly what a fresh one does,
// whichever way it is asked.
void TestTextMeasurer::nearValuesAreNotConfused_data()
{
    QTest::addColumn<float>("firstPoints");
    QTest::addColumn<float>("firstWidth");
    QTest::addColumn<float>("secondPoints");
    QTest::addColumn<float>("secondWidth");
    // Paragraph widths 1537.5 and 1537.499 less the 300 the layout leaves:
    // 83 and 82 pixels.
    QTest::newRow("widths, the wider first") << 9.0f << 1237.5f << 9.0f << 1237.499f;
    QTest::newRow("widths, the narrower first") << 9.0f << 1237.499f << 9.0f << 1237.5f;
    // 11 and 10 pixels.
    QTest::newRow("7.875 and 7.874999 points") << 7.875f << 1237.5f << 7.874999f << 1237.5f;
    QTest::newRow("7.874999 and 7.875 points") << 7.874999f << 1237.5f << 7.875f << 1237.5f;
    QTest::newRow("7.875 and 7.8749 points") << 7.875f << 1237.5f << 7.8749f << 1237.5f;
}

void TestTextMeasurer::nearValuesAreNotConfused()
{
    QFETCH(float, firstPoints);
    QFETCH(float, firstWidth);
    QFETCH(float, secondPoints);
    QFETCH(float, secondWidth);
    const QString text = Win1252::toUnicode(TwentyFiveWords);
    const auto fresh = [&](float points, float width) { return QtTextMeasurer().textHeight(text, style(points), width); };
    const float expected = fresh(secondPoints, secondWidth);
    // The pair is one where the answers differ (the text wraps into one line
    // more at 82 pixels than at 83 in Arial's metric twin).
    QVERIFY2(fresh(firstPoints, firstWidth) != expected, "the two measure alike: the fixture shows nothing");

    const QtTextMeasurer byText;
    byText.textHeight(text, style(firstPoints), firstWidth);
    QCOMPARE(byText.textHeight(text, style(secondPoints), secondWidth), expected);

    const QtTextMeasurer byBytes;
    byBytes.textHeightOfBytes(TwentyFiveWords, style(firstPoints), firstWidth);
    QCOMPARE(byBytes.textHeightOfBytes(TwentyFiveWords, style(secondPoints), secondWidth), expected);
    QCOMPARE(byBytes.textHeightOfBytes(QByteArray(TwentyFiveWords.constData()), style(secondPoints), secondWidth), expected);

    const QtTextMeasurer ahead;
    ahead.measureAhead({TextMeasurer::Request{text, style(firstPoints), firstWidth}});
    QCOMPARE(ahead.textHeightOfBytes(TwentyFiveWords, style(secondPoints), secondWidth), expected);
    const QtTextMeasurer background;
    background.measureInBackground([&] { return QList<TextMeasurer::Request>{{text, style(firstPoints), firstWidth}}; });
    background.waitForBackground();
    QCOMPARE(background.textHeight(text, style(secondPoints), secondWidth), expected);
}

namespace {
// A page of one section: paragraph 1 holds the text in Arial at `points`,
// `width` twips wide.
QByteArray oneSectionStore(const WorkFolder &work, float points, float width)
{
    Page page;
    SectionSlot &s = page.slot(0);
    s.boxVisible = true;
    Paragraph &p = s.paragraph(1);
    p.caption = TwentyFiveWords;
    p.fontName = "Arial";
    p.fontSize = points;
    p.width = width;
    QFile file(work.filePath(SectionFiles::paragraphFile(0, 1)));
    if (!file.open(QIODevice::WriteOnly) || file.write(p.caption) != p.caption.size())
        return QByteArray();
    file.close();
    return ComposePageStore(page, "p.html", work);
}

// A page switch in short: the store loaded with the layout's hooks, then the
// whole page laid out. The page and its store as saved afterwards.
std::pair<Page, QByteArray> switchTo(const QByteArray &store, const WorkFolder &work, const TextMeasurer &measurer)
{
    ProgramState state;
    state.work = work;
    PageLoadHooks hooks;
    hooks.captionChanged = makeCaptionChangedHook(measurer);
    hooks.layoutSection = makeLayoutSectionHook(measurer);
    Page page;
    state.busyState = Busy;
    LoadPageFromBytes(page, state, store, hooks);
    state.busyState = Idle;
    LayoutWholePage(page, state, measurer);
    return {page, ComposePageStore(page, "p.html", work)};
}
} // namespace

// Two page stores that differ only in paragraph 1's width or font size, by
// less than a rounded text of it shows: the second page laid out after the
// first with one measurer (successive page switches, an output run) is laid
// out as it is alone.
void TestTextMeasurer::pageLaidOutAfterAnotherAsAlone_data()
{
    QTest::addColumn<float>("firstPoints");
    QTest::addColumn<float>("firstWidth");
    QTest::addColumn<float>("secondPoints");
    QTest::addColumn<float>("secondWidth");
    QTest::newRow("1537.5 wide, then 1537.499") << 9.0f << 1537.5f << 9.0f << 1537.499f;
    QTest::newRow("1537.499 wide, then 1537.5") << 9.0f << 1537.499f << 9.0f << 1537.5f;
    QTest::newRow("7.875 points, then 7.874999") << 7.875f << 1537.5f << 7.874999f << 1537.5f;
    QTest::newRow("7.874999 points, then 7.875") << 7.874999f << 1537.5f << 7.875f << 1537.5f;
}

void TestTextMeasurer::pageLaidOutAfterAnotherAsAlone()
{
    QFETCH(float, firstPoints);
    QFETCH(float, firstWidth);
    QFETCH(float, secondPoints);
    QFETCH(float, secondWidth);
    QTemporaryDir root;
    const WorkFolder work(root.path(), QStringLiteral("site.1000"));
    QVERIFY(work.create() && work.createImagesFolder());
    const QByteArray first = oneSectionStore(work, firstPoints, firstWidth);
    const QByteArray second = oneSectionStore(work, secondPoints, secondWidth);
    QVERIFY(!first.isEmpty() && first != second);

    const auto [alone, aloneStore] = switchTo(second, work, QtTextMeasurer());
    // Alone, the two pages differ in height.
    QVERIFY2(switchTo(first, work, QtTextMeasurer()).first.slot(0).boxHeight != alone.slot(0).boxHeight,
             "the two pages lay out alike: the fixture shows nothing");

    const QtTextMeasurer one;
    switchTo(first, work, one);
    const auto [after, afterStore] = switchTo(second, work, one);
    QCOMPARE(after.slot(0).boxHeight, alone.slot(0).boxHeight);
    QCOMPARE(after.slot(0).paragraph(1).height, alone.slot(0).paragraph(1).height);
    QCOMPARE(afterStore, aloneStore);
}

// One measurer asked by several threads at once, texts and sizes mixed and
// shared between them: every answer is the one the measurer's own thread
// gets alone.
void TestTextMeasurer::askedFromSeveralThreads()
{
    struct Question
    {
        QByteArray text;
        TextStyle style;
        float width;
    };
    QList<Question> questions;
    for (int i = 0; i < 96; ++i) {
        TextStyle s = style(i % 4 == 0 ? 13.5f : i % 4 == 1 ? 7.874999f : 9, i % 3 == 0);
        s.fontName = i % 5 == 0 ? QByteArray("Times New Roman") : QByteArray("Arial");
        questions << Question{TwentyFiveWords.repeated(1 + i % 3).left(60 + 7 * i), s, 1237.5f + float(i % 6) * 450 - (i % 2) * 0.001f};
    }
    QList<float> expected;
    {
        const QtTextMeasurer alone;
        for (const Question &q : questions)
            expected << alone.textHeightOfBytes(q.text, q.style, q.width);
    }

    const QtTextMeasurer shared;
    constexpr int Threads = 4;
    std::vector<QList<float>> answers(Threads);
    std::vector<std::thread> threads;
    for (int t = 0; t < Threads; ++t) {
        threads.emplace_back([&, t] {
            for (int n = 0; n < questions.size(); ++n) {
                // Each thread in its own order, by bytes and by text, measuring ahead now and then.
                const Question &q = questions[(n * (t + 1) * 5 + t) % questions.size()];
                if (n % 17 == 0)
                    shared.measureAhead({TextMeasurer::Request{Win1252::toUnicode(q.text), q.style, q.width}});
                answers[size_t(t)] << (n % 2 ? shared.textHeightOfBytes(q.text, q.style, q.width)
                                             : shared.textHeight(Win1252::toUnicode(q.text), q.style, q.width));
            }
        });
    }
    // The measurer's own thread asks too.
    QList<float> own;
    for (const Question &q : questions)
        own << shared.textHeightOfBytes(q.text, q.style, q.width);
    for (std::thread &t : threads)
        t.join();
    QCOMPARE(own, expected);
    for (int t = 0; t < Threads; ++t)
        for (int n = 0; n < questions.size(); ++n)
            QCOMPARE(answers[size_t(t)][n], expected[(n * (t + 1) * 5 + t) % questions.size()]);
}

QTEST_MAIN(TestTextMeasurer)
#include "test_text_measurer.moc"
