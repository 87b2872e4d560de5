/*
 * Drives the colour selector and the progress display through their widgets, as a user would. Each
 * selector test queues an action with whenModal before calling ColorSelector::pick, because pick
 * runs a modal loop and returns only after the queued action has pressed OK or Cancel. The action
 * finds the grid, buttons and hex label under the dialog by object name. Grid cells are hit by
 * splitting the grid into 36 columns and 6 rows. The progress test builds a strip holding a
 * toolbar and a count widget, then checks what begin, setPercent, setStatus and end show, hide and
 * draw.
 */
#include "colorselector/colorgridwidget.h"
#include "colorselector/colorselector.h"
#include "model/htmlcolor.h"
#include "progress/progressdisplay.h"
#include "support/uidriver.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QtTest>

#include <functional>

namespace {

// Runs action on the modal dialog the next call opens.
void whenModal(std::function<void(ColorSelector *)> action)
{
    // A zero-interval single shot fires only once an event loop runs, here the modal loop that
    // pick starts, so by then the dialog is the active modal widget. A failing QVERIFY inside the
    // lambda returns from the lambda only, not from the test.
    QTimer::singleShot(0, [action] {
        auto *dialog = qobject_cast<ColorSelector *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        action(dialog);
    });
}

QPoint cellCentre(QWidget *grid, int column, int row)
{
    // Centre of a cell in a 36 by 6 grid. For example, on a 360x60 grid, column 35 and row 0 give
    // (35.5*360/36, 0.5*60/6) = (355, 5).
    return QPoint(int((column + 0.5) * grid->width() / 36), int((row + 0.5) * grid->height() / 6));
}

void clickCell(ColorSelector *d, int column, int row, std::source_location at = std::source_location::current())
{
    auto *grid = UiDriver::child<ColorGridWidget>(d, QStringLiteral("allcolors"), at);
    if (!grid)
        return;
    // The move comes before the click. clickBeforeMovingPicksBlack shows that a click with no move
    // before it picks black rather than the cell that was clicked.
    QTest::mouseMove(grid, cellCentre(grid, column, row));
    QTest::mouseClick(grid, Qt::LeftButton, {}, cellCentre(grid, column, row));
}

void press(ColorSelector *d, const char *button, std::source_location at = std::source_location::current())
{
    UiDriver::child<QPushButton>(d, QLatin1String(button), at)->click();
}

QString hexText(ColorSelector *d, std::source_location at = std::source_location::current())
{
    // The label holds six uppercase hex digits with no leading '#', as the expected strings in
    // these tests show.
    return UiDriver::child<QLabel>(d, QStringLiteral("hexLabel"), at)->text();
}

} // namespace

class TestExtrasGui : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void colourSelectorPicksGridCells()
    {
        QStringList hex;
        // The first entry is the colour passed to pick. Column 35 of row 0 then gives FF00FF and
        // column 0 of row 5 gives 00FF00, and OK returns the last one clicked.
        whenModal([&](ColorSelector *d) {
            QCOMPARE(d->windowTitle(), QStringLiteral("Color Selector"));
            QCOMPARE(d->findChild<QLabel *>(QStringLiteral("headingLabel"))->text(), QStringLiteral("Link Text Color"));
            // Hidden here because pick gets no page colour; okCancelAndTransparent passes one and
            // sees the button shown.
            QVERIFY(!d->findChild<QPushButton *>(QStringLiteral("transparentButton"))->isVisible());
            hex << hexText(d);
            clickCell(d, 35, 0);
            hex << hexText(d);
            clickCell(d, 0, 5);
            hex << hexText(d);
            press(d, "okbut");
        });
        // Returns only after the queued action has pressed OK, so hex is filled by the time the
        // comparisons below run.
        const auto chosen = ColorSelector::pick(nullptr, QStringLiteral("Link Text Color"), Colors::fromRgb(0x12, 0x34, 0x56));
        QCOMPARE(hex, QStringList({"123456", "FF00FF", "00FF00"}));
        QCOMPARE(chosen.value(), Colors::fromRgb(0, 255, 0));
    }

    void clickBeforeMovingPicksBlack()
    {
        whenModal([](ColorSelector *d) {
            auto *grid = d->findChild<ColorGridWidget *>(QStringLiteral("allcolors"));
            QTest::mouseClick(grid, Qt::LeftButton, {}, cellCentre(grid, 20, 3));
            press(d, "okbut");
        });
        // The cell at column 20, row 3 is clicked with no mouse move before it, and the result is
        // black even though white was passed in.
        QCOMPARE(ColorSelector::pick(nullptr, QStringLiteral("x"), Colors::White).value(), Colors::Black);
    }

    void okCancelAndTransparent()
    {
        // OK without a click: the caller's colour.
        whenModal([](ColorSelector *d) { press(d, "okbut"); });
        // OK with no click returns the passed-in colour unchanged.
        QCOMPARE(ColorSelector::pick(nullptr, QString(), 0x00336699).value(), 0x00336699);

        // Cancel, whatever was picked.
        whenModal([](ColorSelector *d) {
            clickCell(d, 10, 1);
            press(d, "cancelit");
        });
        // Cancel gives an empty result even though a cell was clicked first.
        QVERIFY(!ColorSelector::pick(nullptr, QString(), 0x00336699));

        // Esc cancels too.
        whenModal([](ColorSelector *d) { QTest::keyClick(d, Qt::Key_Escape); });
        QVERIFY(!ColorSelector::pick(nullptr, QString(), 0x00336699));

        // Transparent picks the page colour, also after another pick.
        whenModal([](ColorSelector *d) {
            auto *transparent = d->findChild<QPushButton *>(QStringLiteral("transparentButton"));
            QVERIFY(transparent->isVisible());
            // The cell click comes first so that Transparent is seen to override an earlier pick;
            // the label then shows the page colour.
            clickCell(d, 35, 5);
            transparent->click();
            QCOMPARE(hexText(d), QStringLiteral("CCDDEE"));
            press(d, "okbut");
        });
        const qint32 page = Colors::fromRgb(0xCC, 0xDD, 0xEE);
        // The current colour is 0 and the page colour is the fourth argument; after Transparent,
        // OK returns the page colour.
        QCOMPARE(ColorSelector::pick(nullptr, QStringLiteral("Paragraph Background Color"), 0, page).value(), page);
    }

    // The selector opens 600 twips right of the window that opened it and
    // centred over it, its title bar always inside the screen's free area
    // (never above the screen, as a top of 0 once put it).
    void colourSelectorOpensOverItsOpener_data()
    {
        QTest::addColumn<QRect>("opener");
        QTest::newRow("opener lower down") << QRect(120, 260, 420, 300);
        QTest::newRow("opener at the top") << QRect(60, 0, 420, 40);
    }

    void colourSelectorOpensOverItsOpener()
    {
        QFETCH(QRect, opener);
        QWidget window;
        window.setGeometry(opener);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QRect shown;
        whenModal([&](ColorSelector *d) {
            shown = d->frameGeometry();
            press(d, "cancelit");
        });
        // The dialog is cancelled, so the result is ignored; only the frame geometry captured
        // while it was shown matters.
        ColorSelector::pick(&window, QStringLiteral("Link Text Color"), 0);
        const QRect free = window.screen()->availableGeometry();
        // 600 twips are 40 pixels at 15 twips per pixel, measured from the opener's frame left
        // edge.
        QCOMPARE(shown.left(), window.frameGeometry().left() + 40);
        QVERIFY2(shown.top() >= free.top() && shown.bottom() <= free.bottom(), qPrintable(QString::number(shown.top())));
        // The centred top is the opener's frame centre minus half the dialog height. For the
        // opener at top 0 with height 40 this comes out above the free area, so the expected top
        // is free.top().
        const int centred = window.frameGeometry().center().y() - shown.height() / 2;
        QCOMPARE(shown.top(), std::max(free.top(), centred));
    }

    void progressDisplayCoversTheStripWhileItRuns()
    {
        QWidget window;
        window.resize(700, 400);
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        auto *strip = new QWidget;
        strip->setObjectName(QStringLiteral("strip"));
        // The display must fill exactly these 57 pixels while it runs, and the strip must keep
        // this height after end.
        strip->setFixedHeight(57);
        layout->addWidget(strip);
        layout->addWidget(new QWidget, 1); // the design window's place
        auto *toolbar = new QWidget(strip);
        toolbar->setObjectName(QStringLiteral("toolbarHost"));
        auto *counts = new QWidget(strip);
        counts->setObjectName(QStringLiteral("paragraphCountGroup"));
        auto *display = new ProgressDisplay(strip);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(toolbar->isVisible() && counts->isVisible());
        // Before begin, the display, its bar and its status line are all hidden while the strip's
        // other children show.
        QVERIFY(!display->isVisible() && !display->barBox()->isVisible() && !display->statusLine()->isVisible());

        // The display draws itself without letting the rest of the program
        // run: a timer due all along (the deferred work's) waits for the run.
        int timerRan = 0;
        QTimer due;
        due.setInterval(0);
        connect(&due, &QTimer::timeout, this, [&] { ++timerRan; });
        // Started before begin, so the timer is already due. timerRan stays 0 through begin,
        // setStatus, setPercent and end, and only rises once QTRY_VERIFY lets the event loop run.
        due.start();

        display->begin();
        // begin hides the toolbar and count widgets that share the strip with it.
        QVERIFY(!toolbar->isVisible() && !counts->isVisible());
        QVERIFY(display->isVisible() && display->barBox()->isVisible() && display->statusLine()->isVisible());
        QCOMPARE(display->geometry(), QRect(0, 0, strip->width(), 57));
        // Grey from the strip down to the window's bottom, the window unchanged.
        QCOMPARE(display->sheet()->geometry(), QRect(0, 57, 700, 400 - 57));
        QVERIFY(display->sheet()->isVisible());
        QCOMPARE(window.size(), QSize(700, 400));
        // The bar at 1 percent, drawn blue through the NOT-XOR pen on the box's colour.
        const QImage &bar = display->barBox()->image();
        const QColor back = display->barBox()->palette().color(QPalette::Window);
        // Expected fill colour: red and green inverted, blue kept. For example, a box colour of
        // (240,240,240) gives (15,15,240).
        const QRgb inverted = qRgb(255 - back.red(), 255 - back.green(), back.blue());
        // At 1 percent the first column is filled and the last still shows the box colour.
        QCOMPARE(bar.pixel(0, 0), inverted);
        QCOMPARE(bar.pixel(bar.width() - 1, 0), back.rgb());

        display->setStatus(QStringLiteral("Exporting shop items on index.html ...."));
        QCOMPARE(display->statusLine()->text(), QStringLiteral("Exporting shop items on index.html ...."));
        display->setPercent(50);
        // At 50 percent the quarter point is filled and the three-quarter point is not.
        QCOMPARE(display->barBox()->image().pixel(bar.width() / 4, 0), inverted);
        QCOMPARE(display->barBox()->image().pixel(bar.width() * 3 / 4, 0), back.rgb());

        QCOMPARE(timerRan, 0);

        // The counts are shown again before end, which shows that end hides them rather than
        // restoring what begin found.
        counts->show();
        display->end();
        QCOMPARE(timerRan, 0);
        // The timer held back during the run fires once the event loop gets control again.
        QTRY_VERIFY(timerRan > 0);
        QCOMPARE(strip->height(), 57);
        QVERIFY(!display->sheet()->isVisible());
        QVERIFY(!display->isVisible() && !display->barBox()->isVisible() && !display->statusLine()->isVisible());
        QVERIFY(!counts->isVisible());
        QVERIFY(!toolbar->isVisible()); // left to the main window
        // end leaves the display at zero size, with empty status text and a null bar image.
        QCOMPARE(display->size(), QSize(0, 0));
        QVERIFY(display->statusLine()->text().isEmpty());
        QVERIFY(display->barBox()->image().isNull());
    }
};

QTEST_MAIN(TestExtrasGui)
#include "test_extrasgui.moc"
