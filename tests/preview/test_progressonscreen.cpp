// What Output Website leaves on a real screen while it works (Xvfb, with and
// without a window manager): the run keeps the event loop waiting, so the
// progress display has to take the window system's exposures and the posted
// repaints itself. Each check runs in a child of this program on its own X
// server; the screen is read back from the server, not drawn for the asking.
#include "previewtestsession.h"

#include "support/artefacts.h"
#include "support/uidriver.h"
#include "support/xserverrun.h"

#include "progress/progressdisplay.h"
#include "output/outputfolderdialog.h"
#include "output/outputrun.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTimer>
#include <QtTest>

using PreviewTest::Session;

namespace {

const QColor StripGrey(0xC0, 0xC0, 0xC0);

// The whole screen as the X server holds it.
QImage screenNow()
{
    return QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
}

QRect globalRect(const QWidget *widget)
{
    return QRect(widget->mapToGlobal(QPoint()), widget->size());
}

// The points of `area` in `shot` that are not `colour`, looked at every
// other pixel; their count and the first one.
struct Off
{
    int count = 0;
    QPoint first;
    QColor found;
};
Off pixelsOtherThan(const QImage &shot, const QRect &area, const QColor &colour)
{
    Off off;
    const QRect inside = area & shot.rect();
    for (int y = inside.top(); y <= inside.bottom(); y += 2) {
        for (int x = inside.left(); x <= inside.right(); x += 2) {
            if (shot.pixelColor(x, y) != colour) {
                if (off.count++ == 0) {
                    off.first = QPoint(x, y);
                    off.found = shot.pixelColor(x, y);
                }
            }
        }
    }
    return off;
}

// Answers the program's real dialogs as a user does, as they come up: the
// output folder dialog gets `folder` typed and O K, the question whether to
// write into a folder that is there gets its first button (go on), any other
// box its last (the preview question: no). Notes where the last dialog
// closed before the run stood on the screen.
class DialogAnswerer
{
public:
    DialogAnswerer(MainWindow *window, const QString &folder) : m_window(window), m_folder(folder)
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] { answer(); });
        m_timer.start(20);
    }

    QRect lastBeforeRun; // global, frame included
    QStringList seen;    // "dialog" or the box's text

private:
    void answer()
    {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible() || !modal->windowHandle() || !modal->windowHandle()->isExposed())
            return;
        const bool running = m_window->progressDisplay()->isRunning();
        if (auto *dialog = qobject_cast<OutputFolderDialog *>(modal)) {
            seen << QStringLiteral("dialog");
            if (!running)
                lastBeforeRun = dialog->frameGeometry();
            auto *path = dialog->findChild<QLineEdit *>(QStringLiteral("folderPathBox"));
            auto *ok = dialog->findChild<QPushButton *>(QStringLiteral("okbut"));
            if (!path || !ok) {
                dialog->reject();
                return;
            }
            path->setText(m_folder);
            ok->click();
        } else if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            seen << box->text();
            if (!running)
                lastBeforeRun = box->frameGeometry();
            const QList<QAbstractButton *> buttons = box->buttons();
            if (buttons.isEmpty())
                return;
            const bool goOn = box->text().contains(QStringLiteral("already exists"));
            QAbstractButton *button = goOn ? box->button(QMessageBox::Yes) : box->button(QMessageBox::No);
            if (!button)
                button = goOn ? box->button(QMessageBox::Ok) : box->button(QMessageBox::Cancel);
            if (!button)
                button = buttons.constFirst();
            button->click();
        }
    }

    MainWindow *m_window;
    QString m_folder;
    QTimer m_timer;
};

} // namespace

class TestProgressOnScreen : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_home;
    QString m_project;
    QTemporaryDir m_out;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(PreviewTest::prepareEnvironment(m_home, &m_project));
        QVERIFY(m_out.isValid());
    }

    // Run in a child on an X server (below). Output Website over the
    // fixture project, through the real output folder dialog and, when the
    // folder is there already, the real question box; whichever closed last
    // closed over the main window just before the run (or, first row, no
    // dialog at all). At the run's first page the screen shows the grey
    // sheet over the design window, where that dialog stood, and at every
    // page the status line shows what it was last told. Neither holds on
    // xcb unless the display takes the pending paints and exposures itself.
    void outputRunOnScreen_data()
    {
        QTest::addColumn<bool>("dialogs");
        QTest::addColumn<bool>("folderThere");
        QTest::newRow("no dialog") << false << false;
        QTest::newRow("output folder dialog last") << true << false;
        QTest::newRow("question box last") << true << true;
    }
    void outputRunOnScreen()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("runs only on an X server (as the child of the tests below)");
        QFETCH(bool, dialogs);
        QFETCH(bool, folderThere);
        const QString folder = m_out.path() + (folderThere ? QStringLiteral("/there") : QStringLiteral("/new"));
        QDir(folder).removeRecursively();
        if (folderThere)
            QVERIFY(QDir().mkpath(folder));

        Session s(m_project);
        UserDialogs::setInstance(nullptr); // the program's own boxes
        const auto boxesBack = qScopeGuard([&s] { UserDialogs::setInstance(&s.boxes); });
        MainWindow &w = *s.window;
        w.setGeometry(40, 60, 1000, 700);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        s.show(QStringLiteral("home.html"));
        s.state().lastFolder = m_out.path();
        ProgressDisplay *progress = w.progressDisplay();
        ProgressStatusLine *status = progress->statusLine();
        // The page shown is on the screen before the run.
        QWidget *area = w.designScrollArea();
        const QPoint designCentre = area->mapToGlobal(QPoint(area->width() / 2, area->height() / 2));
        QTRY_VERIFY_WITH_TIMEOUT(screenNow().pixelColor(designCentre) != StripGrey, 10000);

        QList<PreviewTest::StatusShot> shots;
        PreviewTest::takeStatusShots(w, &shots, [] { return screenNow(); });
        DialogAnswerer answerer(&w, folder);
        if (!dialogs) {
            s.preview->setFolderChooser([folder] { return std::optional<QString>(folder); });
            s.preview->setConfirmation([](const QString &) { return true; });
        }
        s.trigger(QStringLiteral("outputmenu"));
        QVERIFY(!progress->isRunning());
        if (dialogs)
            QCOMPARE(answerer.seen.value(0), QStringLiteral("dialog"));
        if (folderThere)
            QVERIFY2(answerer.seen.value(1).contains(QStringLiteral("already exists")),
                     qPrintable(answerer.seen.join(QLatin1String(" | "))));
        QCOMPARE(QDir(folder).entryList(QDir::Files).size(), FixtureProject::PageNames.size());
        QCOMPARE(shots.size(), FixtureProject::PageNames.size() + 1); // each page, and back to the one shown

        // Where the dialog stood, below the strip: the sheet's grey at once.
        const QRect sheet = globalRect(progress->sheet());
        const QRect uncovered = dialogs ? answerer.lastBeforeRun & sheet : sheet;
        QVERIFY2(uncovered.width() > 50 && uncovered.height() > 50,
                 qPrintable(QStringLiteral("the dialog stood at %1,%2 %3x%4")
                                .arg(answerer.lastBeforeRun.x())
                                .arg(answerer.lastBeforeRun.y())
                                .arg(answerer.lastBeforeRun.width())
                                .arg(answerer.lastBeforeRun.height())));
        const Off off = pixelsOtherThan(shots.constFirst().screen, uncovered, StripGrey);
        if (off.count > 0) {
            shots.constFirst().screen.save(artefactPath(QStringLiteral("first-page-%1.png").arg(QTest::currentDataTag())));
            QFAIL(qPrintable(QStringLiteral("at the first page, %1 points of the sheet (where the dialog "
                                            "stood, if any) are not its grey (%2,%3 is %4)")
                                 .arg(off.count)
                                 .arg(off.first.x())
                                 .arg(off.first.y())
                                 .arg(off.found.name())));
        }

        // The status line on the screen at each page: what it was told last.
        const QRect line = globalRect(status);
        for (int i = 0; i < shots.size(); ++i) {
            const PreviewTest::StatusShot &shot = shots.at(i);
            QVERIFY2(FixtureProject::statusFitsPage(shot.text, i), qPrintable(shot.text));
            if (shot.screen.copy(line) != shot.wanted) {
                shot.screen.save(artefactPath(QStringLiteral("status-%1-%2.png").arg(QTest::currentDataTag()).arg(i)));
                QFAIL(qPrintable(QStringLiteral("page %1: the screen does not show \"%2\"").arg(i).arg(shot.text)));
            }
        }
    }

    // The test above on Xvfb with no window manager: the server itself
    // unmaps a closed dialog and asks the window below to draw again.
    void outputRunOnXvfb() { XServerRun::runChild("outputRunOnScreen", QStringLiteral("1280x1000x24")); }

    // The test above under icewm, which frames the dialogs and takes the
    // frame away after the program has hidden the dialog.
    void outputRunUnderIcewm()
    {
        XServerRun::runChild("outputRunOnScreen", QStringLiteral("1280x1000x24"), QStringLiteral("icewm"));
    }
};

QTEST_MAIN(TestProgressOnScreen)
#include "test_progressonscreen.moc"
