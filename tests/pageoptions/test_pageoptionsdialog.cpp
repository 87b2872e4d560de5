#include "app/programparts.h"
#include "pageoptions/cartlibrarycheck.h"
#include "pageoptions/formaction.h"
#include "mainwindow/mainwindow.h"
#include "pageoptions/pageoptionsdialog.h"
#include "dialogs/userdialogs.h"
#include "model/win1252.h"
#include "model/workfolder.h"
#include "platform/windowdecorations.h"
#include "storage/pagestorewriter.h"
#include "support/uidriver.h"
#include "support/xserverrun.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QWindow>
#include <QtTest>

#include <memory>
#include <optional>

#if __has_include(<xcb/xcb.h>)
#include <climits>
#include <cstdlib>
#include <xcb/xcb.h>
#define QM_TEST_X11 1
#endif

namespace {

// The _MOTIF_WM_HINTS the X server holds for a widget's window; nothing when
// not on X11 or when the window has none.
std::optional<WindowDecorations::Hints> x11TitleBarHints(QWidget *widget)
{
#ifdef QM_TEST_X11
    if (QGuiApplication::platformName() != QLatin1String("xcb") || !widget->windowHandle())
        return std::nullopt;
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t *c = x11 ? x11->connection() : nullptr;
    if (!c)
        return std::nullopt;
    static const char name[] = "_MOTIF_WM_HINTS";
    xcb_intern_atom_reply_t *atom = xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, sizeof name - 1, name), nullptr);
    if (!atom)
        return std::nullopt;
    const xcb_atom_t property = atom->atom;
    std::free(atom);
    const auto window = xcb_window_t(widget->windowHandle()->winId());
    xcb_get_property_reply_t *reply = xcb_get_property_reply(
        c, xcb_get_property(c, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 5), nullptr);
    if (!reply)
        return std::nullopt;
    std::optional<WindowDecorations::Hints> out;
    if (reply->format == 32 && xcb_get_property_value_length(reply) == 5 * 4) {
        WindowDecorations::Hints hints;
        memcpy(hints.data(), xcb_get_property_value(reply), sizeof hints);
        out = hints;
    }
    std::free(reply);
    return out;
#else
    Q_UNUSED(widget);
    return std::nullopt;
#endif
}

// Records every message, question and colour heading; answers questions from a
// queue (No when it is empty), the open dialog with a preset path and the
// colour selector with a preset colour.
class FakeDialogs final : public UserDialogs
{
public:
    QStringList messages;
    QList<Icon> icons;
    QStringList questions;
    QList<Answer> answers;
    QString openResult;
    FileDialogRequest lastOpen;
    int openCount = 0;
    QStringList colorHeadings;
    std::optional<qint32> colorResult;

    void message(QWidget *, const QString &text, Icon icon, const QString &) override
    {
        // The page loads warn of fonts this machine lacks; they are not the dialog's.
        if (text.startsWith(QLatin1String("Font not found")))
            return;
        messages << text;
        icons << icon;
    }
    Answer question(QWidget *, const QString &text, bool, Icon, const QString &) override
    {
        questions << text;
        return answers.isEmpty() ? No : answers.takeFirst();
    }
    QString openFile(QWidget *, const FileDialogRequest &request) override
    {
        lastOpen = request;
        ++openCount;
        return openResult;
    }
    QString saveFile(QWidget *, const FileDialogRequest &) override { return QString(); }
    std::optional<qint32> chooseColor(QWidget *, const QString &heading, qint32, std::optional<qint32>) override
    {
        colorHeadings << heading;
        return colorResult;
    }
};

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

void flushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

class TestPageOptionsDialog : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;
    FakeDialogs m_dialogs;
    std::unique_ptr<MainWindow> m_main;
    QByteArray m_blank;

    PageOptionsDialog *dialog() const { return PageOptionsDialog::loaded(); }
    // A control of Page Options; one that is not there fails the test at the
    // line that looked it up.
    template<typename T> T *control(const char *name, std::source_location at = std::source_location::current()) const
    {
        return UiDriver::child<T>(dialog(), QLatin1String(name), at);
    }
    QString workRoot() const { return m_main->workRoot(); }
    QString storePath(const QByteArray &name) const { return m_main->state().work.pageStorePath(name); }
    QStringList pageNames() const
    {
        QStringList out;
        for (int i = 0; i < m_main->pageList()->count(); ++i)
            out << m_main->pageList()->itemText(i);
        return out;
    }

    // Add New Page, type the name, press OK.
    void createPage(const QString &typed)
    {
        m_main->newpagemenu_Click();
        QVERIFY(dialog());
        QCOMPARE(dialog()->mode(), PageOptionsDialog::Mode::NewPage);
        control<QLineEdit>("nameBox")->setText(typed);
        control<QPushButton>("okButton")->click();
        flushDeletes();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        qputenv("XDG_DATA_HOME", m_home.path().toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", (m_home.path() + QStringLiteral("/config")).toLocal8Bit());
        QCoreApplication::setApplicationName(QStringLiteral("Quillmarket"));
        UserDialogs::setInstance(&m_dialogs);
    }

    void cleanupTestCase()
    {
        UserDialogs::setInstance(nullptr);
    }

    void init()
    {
        m_dialogs = FakeDialogs();
        m_main = std::make_unique<MainWindow>();
        // A blank page store recognisable in the pages made from it.
        Page blank;
        blank.settings.pageTitle = "Blank title";
        m_blank = ComposePageStore(blank, "blank", WorkFolder());
        writeFile(QDir(workRoot()).filePath(QStringLiteral("blank1.dat")), m_blank);
        QFile::remove(QDir(workRoot()).filePath(CartLibraryCheck::fileName()));
    }

    void cleanup()
    {
        PageOptionsDialog::unloadIfOpen(m_main.get());
        m_main->state().modified = NotModified; // no save question on close
        m_main.reset();
        flushDeletes();
    }

    void newPageModeOnEmptySite()
    {
        m_main->newpagemenu_Click();
        QVERIFY(dialog());
        QCOMPARE(dialog()->mode(), PageOptionsDialog::Mode::NewPage);
        QCOMPARE(dialog()->windowTitle(), QStringLiteral("Add New Page to untitled"));
        QCOMPARE(control<QLabel>("nameLabel")->text(), QStringLiteral("New page in untitled website"));
        QCOMPARE(control<QLineEdit>("nameBox")->text(), QStringLiteral("index.html"));
        QVERIFY(dialog()->isVisible());
        QCOMPARE(dialog()->windowModality(), Qt::NonModal);
        QVERIFY(dialog()->isTopmost());
        QVERIFY(!control<QWidget>("settingsPanel")->isVisible());
        QVERIFY(control<QPushButton>("templateButton")->isVisible());
        // The load reset the new-page source from the installed blank store.
        QCOMPARE(readFile(QDir(workRoot()).filePath(QStringLiteral("blank1.tem"))), m_blank);

        // A stray store without a page name goes when the page is made.
        writeFile(m_main->state().work.filePath(QStringLiteral(".qmt")), "stray");
        control<QPushButton>("okButton")->click();
        flushDeletes();
        QCOMPARE(pageNames(), QStringList{QStringLiteral("index.html")});
        QVERIFY(!QFile::exists(m_main->state().work.filePath(QStringLiteral(".qmt"))));
    }

    void newPageIsCopyOfSourceAndOpensOptions()
    {
        createPage(QStringLiteral("Shop"));
        QCOMPARE(pageNames(), QStringList{QStringLiteral("Shop.html")});
        QCOMPARE(m_main->pageList()->currentText(), QStringLiteral("Shop.html"));
        QCOMPARE(readFile(storePath("Shop.html")), m_blank);
        QCOMPARE(m_main->page().settings.pageTitle, QByteArray("Blank title"));

        // The dialog came back in options mode for the new page, modeless.
        QVERIFY(dialog());
        QCOMPARE(dialog()->mode(), PageOptionsDialog::Mode::Options);
        QVERIFY(dialog()->isVisible());
        QCOMPARE(dialog()->windowModality(), Qt::NonModal);
        QVERIFY(dialog()->isTopmost());
        QCOMPARE(control<QLineEdit>("nameBox")->text(), QStringLiteral("Shop.html"));
        QCOMPARE(control<QPlainTextEdit>("pagetit")->toPlainText(), QStringLiteral("Blank title"));
        QVERIFY(!control<QPushButton>("okButton")->isVisible());
        QVERIFY(!control<QPushButton>("cancelButton")->isVisible());
        QVERIFY(!control<QPushButton>("templateButton")->isVisible());
        QCOMPARE(m_main->state().modified, qint16(UnsavedChanges));
        QCOMPARE(m_main->state().timerRequest, qint16(NoRequest));

        // Add New Page again while it is open: new-page mode in place, the
        // name still there, so OK reports the duplicate in other letter case.
        m_main->newpagemenu_Click();
        QCOMPARE(dialog()->mode(), PageOptionsDialog::Mode::NewPage);
        QCOMPARE(control<QLineEdit>("nameBox")->text(), QStringLiteral("Shop.html"));
        QVERIFY(!control<QPushButton>("templateButton")->isVisible());
        control<QLineEdit>("nameBox")->setText(QStringLiteral("SHOP.HTML"));
        control<QPushButton>("okButton")->click();
        QCOMPARE(m_dialogs.messages,
                 QStringList{QStringLiteral("You already have a page called SHOP.HTML.\r\n"
                                            "Please choose another name or delete that page first.")});
        QCOMPARE(m_dialogs.icons.value(0), UserDialogs::InformationIcon);
        QCOMPARE(pageNames(), QStringList{QStringLiteral("Shop.html")});
        QCOMPARE(dialog()->mode(), PageOptionsDialog::Mode::NewPage);
        QVERIFY(dialog()->isTopmost());
    }

    // Page Options as the program builds it: a title bar with no close box,
    // no minimise and no maximise button; above the other windows, but not
    // above the page background picker (a modal window of the main window)
    // while it is up, and above them again after. Both as the modeless
    // dialog of a new page and as the modal one of the Page Options command.
    void titleBarAndStayingOnTopAroundTheBackgroundPicker()
    {
        startProgramWindow();
        QVERIFY(!QTest::currentTestFailed());

        // The flags the widget holds and those the window system was given.
        auto flagsOf = [](QWidget *w) {
            QWindow *window = w->windowHandle();
            return std::pair{w->windowFlags(), window ? window->flags() : Qt::WindowFlags()};
        };
        const Qt::WindowFlags titleBarButtons = Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint
            | Qt::WindowMaximizeButtonHint | Qt::WindowSystemMenuHint | Qt::WindowContextHelpButtonHint;
        auto checkWindow = [&](bool stayingOnTop) {
            const auto [widget, window] = flagsOf(dialog());
            QCOMPARE(window, widget);
            QCOMPARE(widget & Qt::WindowType_Mask, Qt::Dialog);
            QVERIFY(widget.testFlag(Qt::CustomizeWindowHint));
            QVERIFY(widget.testFlag(Qt::WindowTitleHint));
            QVERIFY(!widget.testFlag(Qt::FramelessWindowHint));
            QCOMPARE(widget & titleBarButtons, Qt::WindowFlags());
            QCOMPARE(widget.testFlag(Qt::WindowStaysOnTopHint), stayingOnTop);
            QCOMPARE(dialog()->isTopmost(), stayingOnTop);
            // What an X window manager is asked for: the window can be moved,
            // nothing else; a border and a title, no button and no menu. Its
            // size is fixed, so no manager offers to maximise it either.
            checkTitleBarRequest();
            if (QGuiApplication::platformName() == QLatin1String("xcb")) {
                // Run again on an X server: the window itself carries the request.
                const auto onServer = x11TitleBarHints(dialog());
                QVERIFY(onServer);
                QCOMPARE(*onServer, dialog()->titleBarHints());
            } else {
                QVERIFY(!WindowDecorations::apply(dialog()->windowHandle(), false));
            }
        };
        // Clicks "Background  Image" and looks at Page Options while the picker is up.
        auto pickBackground = [&](Qt::WindowModality modality) {
            QVERIFY(dialog() && dialog()->isVisible());
            QCOMPARE(dialog()->windowModality(), modality);
            checkWindow(true);
            bool seen = false;
            UiDriver::whenModalShown([&](QWidget *picker) {
                seen = true;
                QCOMPARE(picker->windowTitle(), QStringLiteral("Load Image File"));
                QVERIFY(dialog() && dialog()->isVisible());
                checkWindow(false);
                QVERIFY(!flagsOf(picker).first.testFlag(Qt::WindowStaysOnTopHint));
                UiDriver::click(UiDriver::child<QPushButton>(picker, QStringLiteral("Cancelbut")));
            });
            UiDriver::click(control<QPushButton>("backgroundPictureButton"));
            QVERIFY(seen);
            QCOMPARE(QApplication::activeModalWidget(), modality == Qt::NonModal ? nullptr : dialog());
            QVERIFY(dialog() && dialog()->isVisible());
            checkWindow(true);
        };

        createPage(QStringLiteral("Shop"));
        QVERIFY(dialog());
        QCOMPARE(dialog()->mode(), PageOptionsDialog::Mode::Options);
        pickBackground(Qt::NonModal);
        // Esc leaves options mode as it is: it has no cancel button.
        QTest::keyClick(control<QPlainTextEdit>("pagetit"), Qt::Key_Escape);
        QVERIFY(dialog() && dialog()->isVisible());
        UiDriver::click(control<QPushButton>("closeButton"));
        flushDeletes();
        QVERIFY(!dialog());

        UiDriver::trigger(*m_main, "pageopsmenu");
        pickBackground(Qt::ApplicationModal);
        UiDriver::click(control<QPushButton>("closeButton"));
        flushDeletes();
        QVERIFY(!dialog());
    }

    // The test above once more in a child of this program on a real X server
    // (Xvfb, no window manager), where the window's hints are read back from
    // the server: Qt re-creates the window as its stay-on-top state changes.
    void titleBarOnAnXServer()
    {
#ifndef QM_TEST_X11
        QSKIP("built without the X client library");
#endif
        XServerRun::runChild("titleBarAndStayingOnTopAroundTheBackgroundPicker", QStringLiteral("1024x768x24"));
    }

    // Run as a child on an X server with icewm (below): Page Options stays
    // where it stood while it is released and taken back around the colour
    // picker, each time (icewm framed the new window one title bar lower).
    void placeKeptAroundTheColourPicker()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("runs only on an X server with a window manager");
        startProgramWindow();
        QVERIFY(!QTest::currentTestFailed());
        createPage(QStringLiteral("Shop"));
        QVERIFY(dialog() && dialog()->isVisible());
        QVERIFY(QTest::qWaitForWindowExposed(dialog()));
        // The manager is done with the window once it is framed (its title
        // bar known) and its place has stayed the same over half a second of
        // looks; a move still to come would show in that time.
        QPoint settled;
        const auto waitForTheManager = [&] {
            QPoint last(INT_MIN, INT_MIN);
            int steady = 0;
            QTRY_VERIFY_WITH_TIMEOUT(([&] {
                                         const QPoint now = dialog()->geometry().topLeft();
                                         const bool framed = dialog()->frameGeometry().height() > dialog()->height();
                                         steady = framed && now == last ? steady + 1 : 0;
                                         last = now;
                                         return steady >= 10;
                                     }()),
                                     15000);
            settled = last;
        };
        waitForTheManager(); // the manager's own moves as it takes the window on
        QVERIFY(!QTest::currentTestFailed());
        const QPoint place = settled;
        m_dialogs.colorResult.reset();
        for (int pick = 1; pick <= 12; ++pick) {
            control<QPushButton>("backgroundColorButton")->click();
            QVERIFY(dialog()->isTopmost());
            QTRY_VERIFY(dialog()->windowHandle() && dialog()->windowHandle()->isExposed());
            waitForTheManager(); // what the manager makes of the window shown anew
            QVERIFY(!QTest::currentTestFailed());
            QCOMPARE(settled, place);
        }
    }

    // The test above in a child of this program on Xvfb with icewm running.
    void placeKeptUnderIcewm()
    {
        XServerRun::runChild("placeKeptAroundTheColourPicker", QStringLiteral("1280x1000x24"), QStringLiteral("icewm"));
    }

    void newPageRefusals()
    {
        m_main->newpagemenu_Click();
        QCOMPARE(dialog()->mode(), PageOptionsDialog::Mode::NewPage);
        checkTitleBarRequest();
        // An empty name does nothing.
        control<QLineEdit>("nameBox")->clear();
        control<QPushButton>("okButton")->click();
        QVERIFY(m_dialogs.messages.isEmpty());
        QCOMPARE(m_main->pageList()->count(), 0);
        // A name that cannot be a file name is refused with a message.
        control<QLineEdit>("nameBox")->setText(QStringLiteral("a/b"));
        control<QPushButton>("okButton")->click();
        QCOMPARE(m_dialogs.messages.size(), 1);
        QVERIFY(m_dialogs.messages.first().contains(QLatin1String("cannot be used")));
        QCOMPARE(m_main->pageList()->count(), 0);
        QVERIFY(QDir(m_main->state().work.path()).entryList(QDir::Files).isEmpty());
        // Cancel on a site without pages leaves the page commands disabled.
        control<QPushButton>("cancelButton")->click();
        flushDeletes();
        QVERIFY(!dialog());
        QVERIFY(!m_main->menuAction(QStringLiteral("deletepagemenu"))->isEnabled());
        QVERIFY(!m_main->menuAction(QStringLiteral("templatemenu"))->isEnabled());
    }

    void optionsThenNewPageOffersTemplate()
    {
        createPage(QStringLiteral("Shop"));
        PageOptionsDialog::unloadIfOpen(m_main.get());
        flushDeletes();
        PageOptionsDialog::showOptions(m_main.get());
        // The new-page buttons under the panel cannot be reached in options mode.
        QVERIFY(!control<QPushButton>("okButton")->isVisible());
        QVERIFY(!control<QPushButton>("templateButton")->isVisible());
        m_main->newpagemenu_Click();
        QCOMPARE(dialog()->mode(), PageOptionsDialog::Mode::NewPage);
        QVERIFY(control<QPushButton>("okButton")->isVisible());
        QVERIFY(control<QPushButton>("templateButton")->isVisible());
    }

    void renameKeepsChanges()
    {
        createPage(QStringLiteral("Shop"));
        createPage(QStringLiteral("Other"));
        m_main->selectPage(QStringLiteral("Shop.html"));
        flushDeletes();
        PageOptionsDialog::showOptions(m_main.get());
        QCOMPARE(dialog()->windowModality(), Qt::ApplicationModal);
        QCOMPARE(control<QLineEdit>("nameBox")->text(), QStringLiteral("Shop.html"));
        control<QPlainTextEdit>("pagetit")->setPlainText(QStringLiteral("Line one\nLine two"));

        QTest::keyClick(control<QLineEdit>("nameBox"), Qt::Key_Shift);
        QCOMPARE(dialog()->mode(), PageOptionsDialog::Mode::Rename);
        QCOMPARE(m_main->state().timerRequest, qint16(RenamePending));
        checkTitleBarRequest();
        QCOMPARE(control<QLabel>("nameLabel")->text(), QStringLiteral("Change page name to:"));
        QCOMPARE(control<QPushButton>("closeButton")->text(), QStringLiteral("OK"));
        QVERIFY(control<QPushButton>("renameCancelButton")->isVisible());
        QVERIFY(!control<QPushButton>("deleteButton")->isVisible());
        QVERIFY(dialog()->width() < 300);

        // Another page's name in other letter case: refused, still renaming.
        control<QLineEdit>("nameBox")->setText(QStringLiteral("OTHER"));
        control<QPushButton>("closeButton")->click();
        QCOMPARE(m_dialogs.messages.value(0),
                 QStringLiteral("You already have a page called OTHER.html.\r\n"
                                "Please choose another name or delete that page first."));
        QVERIFY(dialog());
        QCOMPARE(dialog()->mode(), PageOptionsDialog::Mode::Rename);

        // A name that cannot be a file name: refused, still renaming.
        control<QLineEdit>("nameBox")->setText(QStringLiteral("..\\Store"));
        control<QPushButton>("closeButton")->click();
        QVERIFY(m_dialogs.messages.value(1).contains(QLatin1String("cannot be used")));
        QCOMPARE(dialog()->mode(), PageOptionsDialog::Mode::Rename);
        QVERIFY(QFile::exists(storePath("Shop.html")));

        control<QLineEdit>("nameBox")->setText(QStringLiteral("Store"));
        control<QPushButton>("closeButton")->click();
        flushDeletes();
        QVERIFY(!dialog());
        QCOMPARE(pageNames(), (QStringList{QStringLiteral("Other.html"), QStringLiteral("Store.html")}));
        QCOMPARE(m_main->pageList()->currentText(), QStringLiteral("Store.html"));
        QVERIFY(!QFile::exists(storePath("Shop.html")));
        QVERIFY(QFile::exists(storePath("Store.html")));
        // Reloaded from the renamed store: the title typed before the rename is there.
        QCOMPARE(m_main->page().settings.pageTitle, QByteArray("Line one\r\nLine two"));
        QCOMPARE(m_main->state().timerRequest, qint16(RedrawAll));
    }

    void nameBoxKeys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("renaming");
        QTest::newRow("tab moves on") << int(Qt::Key_Tab) << false;
        QTest::newRow("shift tab moves back") << int(Qt::Key_Backtab) << false;
        QTest::newRow("arrow") << int(Qt::Key_Right) << true;
        QTest::newRow("letter") << int(Qt::Key_A) << true;
    }
    void nameBoxKeys()
    {
        QFETCH(int, key);
        QFETCH(bool, renaming);
        createPage(QStringLiteral("Shop"));
        PageOptionsDialog::unloadIfOpen(m_main.get());
        flushDeletes();
        PageOptionsDialog::showOptions(m_main.get());
        QTest::keyClick(control<QLineEdit>("nameBox"), Qt::Key(key));
        QCOMPARE(dialog()->mode(), renaming ? PageOptionsDialog::Mode::Rename : PageOptionsDialog::Mode::Options);
        QCOMPARE(m_main->state().timerRequest, qint16(renaming ? RenamePending : NoRequest));
        QCOMPARE(control<QPushButton>("deleteButton")->isVisible(), !renaming);
    }

    // The buttons on the settings panel stand where the design puts them
    // (twips inside the panel, 15 to the pixel), in options mode and after a
    // key has turned the dialog into rename mode; each is inside the dialog.
    void panelButtonPlaces()
    {
        createPage(QStringLiteral("Shop"));
        PageOptionsDialog::unloadIfOpen(m_main.get());
        flushDeletes();
        PageOptionsDialog::showOptions(m_main.get());
        QCOMPARE(dialog()->mode(), PageOptionsDialog::Mode::Options);
        auto *close = control<QPushButton>("closeButton");
        auto *remove = control<QPushButton>("deleteButton");
        auto *renameCancel = control<QPushButton>("renameCancelButton");
        QVERIFY(close && remove && renameCancel);
        const auto inDialog = [this](QWidget *button) {
            return dialog()->rect().contains(QRect(button->mapTo(dialog(), QPoint(0, 0)), button->size()));
        };
        QCOMPARE(close->text(), QStringLiteral("Close"));
        QCOMPARE(close->geometry(), QRect(6750 / 15, 3510 / 15, 1695 / 15, 495 / 15));
        QCOMPARE(remove->geometry(), QRect(0, 480 / 15, 1815 / 15, 375 / 15));
        QVERIFY(inDialog(close));

        QTest::keyClick(control<QLineEdit>("nameBox"), Qt::Key_End);
        QCOMPARE(dialog()->mode(), PageOptionsDialog::Mode::Rename);
        QCOMPARE(close->text(), QStringLiteral("OK"));
        QCOMPARE(close->geometry(), QRect(1890 / 15, 450 / 15, 1695 / 15, 495 / 15));
        QCOMPARE(renameCancel->geometry(), QRect(90 / 15, 450 / 15, 1695 / 15, 495 / 15));
        QVERIFY(inDialog(close));
        QVERIFY(inDialog(renameCancel));
    }

    void renameToOwnNameChangesNothing()
    {
        createPage(QStringLiteral("Shop"));
        PageOptionsDialog::showOptions(m_main.get());
        QTest::keyClick(control<QLineEdit>("nameBox"), Qt::Key_End);
        QCOMPARE(dialog()->mode(), PageOptionsDialog::Mode::Rename);
        control<QPushButton>("closeButton")->click();
        flushDeletes();
        QVERIFY(m_dialogs.messages.isEmpty());
        QCOMPARE(pageNames(), QStringList{QStringLiteral("Shop.html")});
        QCOMPARE(m_main->pageList()->currentText(), QStringLiteral("Shop.html"));
        QVERIFY(QFile::exists(storePath("Shop.html")));
    }

    void renameCancelDropsTextKeepsColours()
    {
        createPage(QStringLiteral("Shop"));
        PageOptionsDialog::showOptions(m_main.get());
        const QByteArray title = m_main->page().settings.pageTitle;
        control<QPlainTextEdit>("pagetit")->setPlainText(QStringLiteral("Typed title"));
        m_dialogs.colorResult = 0x000000FF;
        control<QPushButton>("linkcol")->click();
        QCOMPARE(m_dialogs.colorHeadings, QStringList{QStringLiteral("Link Text Color")});
        QCOMPARE(m_main->page().settings.linkColor, 0x000000FF);

        QTest::keyClick(control<QLineEdit>("nameBox"), Qt::Key_Left);
        control<QPushButton>("renameCancelButton")->click();
        flushDeletes();
        QVERIFY(!dialog());
        QCOMPARE(m_main->page().settings.pageTitle, title);
        QCOMPARE(m_main->page().settings.linkColor, 0x000000FF);
        QCOMPARE(m_main->state().timerRequest, qint16(NoRequest));
        QCOMPARE(pageNames(), QStringList{QStringLiteral("Shop.html")});
    }

    void deleteAsksFirst()
    {
        createPage(QStringLiteral("Shop"));
        QVERIFY(dialog()->isTopmost());
        m_dialogs.answers = {UserDialogs::No};
        control<QPushButton>("deleteButton")->click();
        QCOMPARE(m_dialogs.questions, QStringList{QStringLiteral("Are you sure you want to delete this page?")});
        QVERIFY(dialog());
        QVERIFY(!dialog()->isTopmost());
        QVERIFY(QFile::exists(storePath("Shop.html")));
        QCOMPARE(pageNames(), QStringList{QStringLiteral("Shop.html")});

        m_main->state().modified = NotModified;
        m_dialogs.answers = {UserDialogs::Yes};
        control<QPushButton>("deleteButton")->click();
        flushDeletes();
        QVERIFY(!dialog());
        QVERIFY(!QFile::exists(storePath("Shop.html")));
        QCOMPARE(m_main->pageList()->count(), 0);
        QCOMPARE(m_main->state().modified, qint16(UnsavedChanges));
        QVERIFY(m_main->menuAction(QStringLiteral("newpagemenu"))->isEnabled());
        QVERIFY(!m_main->menuAction(QStringLiteral("pageopsmenu"))->isEnabled());
    }

    void templateAcceptedAndRefused()
    {
        QTemporaryDir dir;
        const QString source = QDir(workRoot()).filePath(QStringLiteral("blank1.tem"));
        // Another letter case and another version number are accepted.
        const QByteArray good = QByteArray("EMBER-FEN QUILL MARKET V1.99 TEMPLATE\x07")
            + m_blank.mid(m_blank.indexOf('\x07') + 1);
        const QString goodPath = dir.filePath(QStringLiteral("shop.qtp"));
        writeFile(goodPath, good);

        m_main->newpagemenu_Click();
        m_dialogs.openResult = goodPath;
        control<QPushButton>("templateButton")->click();
        QCOMPARE(m_dialogs.lastOpen.title, QStringLiteral("Open Quillmarket Template"));
        QCOMPARE(m_dialogs.lastOpen.filter, QStringLiteral("Quillmarket Templates (*.qtp)"));
        QCOMPARE(QDir(m_dialogs.lastOpen.startFolder), QDir(m_main->templateFolder()));
        QVERIFY(m_dialogs.messages.isEmpty());
        QCOMPARE(readFile(source), good);
        QCOMPARE(m_main->state().templatePath, goodPath);

        // Refused files leave the accepted template in place.
        const QByteArray shortFile("Ember-Fen Quill Market V1.24 Templat");
        const QByteArray wrongWord = QByteArray("Ember-Fen Quill Market V1.24 Templete\x07") + "rest";
        const QByteArray noBel = QByteArray("Ember-Fen Quill Market V1.24 Template ") + "rest";
        for (const QByteArray &bad : {shortFile, wrongWord, noBel}) {
            const QString badPath = dir.filePath(QStringLiteral("bad.qtp"));
            writeFile(badPath, bad);
            m_dialogs.openResult = badPath;
            m_dialogs.messages.clear();
            control<QPushButton>("templateButton")->click();
            QCOMPARE(m_dialogs.messages, QStringList{QStringLiteral("Not A Valid Quill Market Template File")});
            QCOMPARE(m_dialogs.icons.value(0), UserDialogs::NoIcon);
            QCOMPARE(readFile(source), good);
        }
        // The dialog now starts on the template last chosen; cancelling changes nothing.
        m_dialogs.openResult.clear();
        m_dialogs.messages.clear();
        control<QPushButton>("templateButton")->click();
        QCOMPARE(m_dialogs.lastOpen.fileName, QStringLiteral("bad.qtp"));
        QCOMPARE(QDir(m_dialogs.lastOpen.startFolder), QDir(dir.path()));
        QVERIFY(m_dialogs.messages.isEmpty());

        // A page made now is a copy of the template.
        control<QLineEdit>("nameBox")->setText(QStringLiteral("FromTemplate"));
        control<QPushButton>("okButton")->click();
        flushDeletes();
        QCOMPARE(readFile(storePath("FromTemplate.html")), good);
    }

    void loadFillsAndMarks()
    {
        createPage(QStringLiteral("Shop"));
        PageOptionsDialog::unloadIfOpen(m_main.get());
        flushDeletes();
        PageSettings &s = m_main->page().settings;
        s.pageTitle = "T";
        s.pageDescription = "D1\r\nD2";
        s.metaNames = "hats, caps";
        s.mailSubject = "Order";
        s.showQtyBox = 0;
        s.pageWidth = "700";
        s.currency = "\xA3 : Sterling : GBP";
        s.responseEmail = "me@example.test";
        s.scriptPath = "";
        ProgramState &st = m_main->state();
        st.modified = NotModified;
        st.timerRequest = SavePage;
        st.busyState = Busy;
        writeFile(QDir(workRoot()).filePath(QStringLiteral("blank1.tem")), "old template");

        PageOptionsDialog::showOptions(m_main.get());
        QCOMPARE(st.modified, qint16(UnsavedChanges));
        QCOMPARE(st.timerRequest, qint16(NoRequest));
        QCOMPARE(st.busyState, qint16(Idle));
        QCOMPARE(readFile(QDir(workRoot()).filePath(QStringLiteral("blank1.tem"))), m_blank);
        QCOMPARE(control<QPlainTextEdit>("dscribe")->toPlainText(), QStringLiteral("D1\nD2"));
        QCOMPARE(control<QComboBox>("qmcurr")->currentText(), QStringLiteral("\u00a3 : Sterling : GBP"));
        QCOMPARE(control<QComboBox>("qmcurr")->count(), 32);
        QVERIFY(!control<QCheckBox>("qtybox")->isChecked());
        QVERIFY(control<QCheckBox>("wysiwyg")->isChecked());
        QCOMPARE(control<QLineEdit>("wideness")->text(), QStringLiteral("700"));
        QVERIFY(!control<QPushButton>("backgroundPictureButton")->isEnabled());
        QCOMPARE(control<QComboBox>("script")->count(), 5);
        const FormScripts scripts = dialog()->formScripts();
        QVERIFY(control<QRadioButton>("qmpl")->isChecked());
        QCOMPARE(control<QComboBox>("script")->currentText(), scripts.hostedScriptUrl);

        // "Fixed" writes the width box; typing a width leaves it alone.
        control<QCheckBox>("wysiwyg")->click();
        QCOMPARE(control<QLineEdit>("wideness")->text(), QStringLiteral("95%"));
        control<QCheckBox>("wysiwyg")->click();
        QCOMPARE(control<QLineEdit>("wideness")->text(), QStringLiteral("595"));
        control<QLineEdit>("wideness")->setText(QStringLiteral("640"));
        QVERIFY(control<QCheckBox>("wysiwyg")->isChecked());

        control<QPlainTextEdit>("mnames")->setPlainText(QStringLiteral("a\nb"));
        control<QCheckBox>("qtybox")->click();
        control<QComboBox>("qmcurr")->setCurrentIndex(30);
        control<QLineEdit>("mailsubject")->setText(QStringLiteral("Hats"));
        control<QPushButton>("closeButton")->click();
        flushDeletes();
        QVERIFY(!dialog());
        QCOMPARE(s.pageWidth, QByteArray("640"));
        QCOMPARE(s.metaNames, QByteArray("a\r\nb"));
        QCOMPARE(s.showQtyBox, qint16(1));
        QCOMPARE(s.currency, QByteArray("$ : US Dollar : USD"));
        QCOMPARE(s.mailSubject, QByteArray("Hats"));
        QCOMPARE(s.pageDescription, QByteArray("D1\r\nD2"));
        QCOMPARE(s.scriptPath, scripts.hostedScriptUrl.toLatin1());
        QCOMPARE(s.responseEmail, QByteArray("me@example.test"));
        QCOMPARE(st.timerRequest, qint16(NoRequest));
        QCOMPARE(st.currentSection, qint16(Slots::NoSection));
    }

    // The title, description and keywords keep their non-breaking spaces
    // (Windows-1252 A0), both those they opened with and those typed.
    void textBoxesKeepNonBreakingSpaces()
    {
        startProgramWindow();
        QVERIFY(!QTest::currentTestFailed());
        createPage(QStringLiteral("Shop"));
        PageOptionsDialog::unloadIfOpen(m_main.get());
        flushDeletes();
        PageSettings &s = m_main->page().settings;
        s.pageTitle = "Ink\xA0&\xA0Quills";
        s.pageDescription = "Pens\xA0" "for\r\nevery\xA0hand";
        s.metaNames = "";
        PageOptionsDialog::showOptions(m_main.get());
        QVERIFY(QTest::qWaitForWindowExposed(dialog()));
        QCOMPARE(control<QPlainTextEdit>("pagetit")->document()->toRawText(), QStringLiteral("Ink\u00A0&\u00A0Quills"));
        QPlainTextEdit *keywords = control<QPlainTextEdit>("mnames");
        UiDriver::click(keywords);
        QTest::keyClicks(keywords, QStringLiteral("dip\u00A0pen"));
        QTest::keyClick(keywords, Qt::Key_Return);
        QTest::keyClicks(keywords, QStringLiteral("nib"));
        UiDriver::click(control<QPushButton>("closeButton"));
        flushDeletes();
        QVERIFY(!dialog());
        QCOMPARE(s.pageTitle, QByteArray("Ink\xA0&\xA0Quills"));
        QCOMPARE(s.pageDescription, QByteArray("Pens\xA0" "for\r\nevery\xA0hand"));
        QCOMPARE(s.metaNames, QByteArray("dip\xA0pen\r\nnib"));
    }

    void merchantPageOpensWithMerchantAccount()
    {
        createPage(QStringLiteral("Shop"));
        PageOptionsDialog::unloadIfOpen(m_main.get());
        flushDeletes();
        m_main->page().settings.responseEmail = " Worldpay Configured";
        m_main->page().settings.scriptPath = "";
        PageOptionsDialog::showOptions(m_main.get());
        QVERIFY(control<QRadioButton>("wpay")->isChecked());
        QCOMPARE(control<QLabel>("subjectLabel")->text(), QStringLiteral(" Merchant Site ID"));
        QCOMPARE(control<QLineEdit>("emailadr")->text(), QStringLiteral(" Merchant Configured"));
        QVERIFY(!control<QLineEdit>("emailadr")->isEnabled());

        // The user's choices run the handlers: back to hosted and to merchant again.
        control<QRadioButton>("qmpl")->click();
        QCOMPARE(control<QLabel>("subjectLabel")->text(), QStringLiteral(" Mail-Back Subject"));
        QVERIFY(control<QLineEdit>("emailadr")->text().isEmpty());
        QVERIFY(control<QLineEdit>("emailadr")->isEnabled());
        control<QLineEdit>("emailadr")->setText(QStringLiteral("me@example.test"));
        control<QRadioButton>("wpay")->click();
        control<QRadioButton>("fmail")->click();
        QCOMPARE(control<QLineEdit>("emailadr")->text(), QStringLiteral("me@example.test"));
        QCOMPARE(control<QComboBox>("script")->currentText(), FormScripts::formMailPath());
        control<QRadioButton>("wpay")->click();
        control<QPushButton>("closeButton")->click();
        QVERIFY(m_dialogs.messages.isEmpty());
        QCOMPARE(m_main->page().settings.responseEmail, QByteArray(" Merchant Configured"));
    }

    void oldCartLibraryRefuses()
    {
        createPage(QStringLiteral("Shop"));
        PageOptionsDialog::unloadIfOpen(m_main.get());
        flushDeletes();
        writeFile(QDir(workRoot()).filePath(CartLibraryCheck::fileName()),
                  "var x = 1;\r\n" + CartLibraryCheck::oldMarker() + "\r\n");
        m_main->page().settings.responseEmail = " Merchant Configured";
        PageOptionsDialog::showOptions(m_main.get());
        QCOMPARE(m_dialogs.messages, QStringList{FormActionTexts::merchantRefused()});
        QCOMPARE(m_dialogs.icons.value(0), UserDialogs::InformationIcon);
        QVERIFY(control<QRadioButton>("qmpl")->isChecked());
        QVERIFY(control<QLineEdit>("emailadr")->text().isEmpty());

        m_dialogs.messages.clear();
        control<QRadioButton>("fmail")->click();
        QCOMPARE(m_dialogs.messages, QStringList{FormActionTexts::otherRefused()});
        QVERIFY(control<QRadioButton>("qmpl")->isChecked());

        m_dialogs.messages.clear();
        control<QComboBox>("script")->setEditText(FormScripts::formMailPath());
        control<QPushButton>("closeButton")->click();
        QCOMPARE(m_dialogs.messages, QStringList{FormActionTexts::otherRefused()});
        QCOMPARE(m_main->page().settings.scriptPath, dialogScriptsHosted());
    }

    void pageBackgroundColour()
    {
        createPage(QStringLiteral("Shop"));
        Page &page = m_main->page();
        const qint32 old = page.settings.backgroundColor;
        page.slot(0).paragraph(1).backColor = old;
        page.slot(0).paragraph(2).backColor = 0x00123456;
        page.slot(40).paragraph(3).backColor = old;

        // Cancelled: nothing changes.
        const Page before = page;
        m_dialogs.colorResult.reset();
        control<QPushButton>("backgroundColorButton")->click();
        QCOMPARE(m_dialogs.colorHeadings, QStringList{QStringLiteral("Page Background Color")});
        QVERIFY(page == before);

        m_main->state().modified = NotModified;
        const qint32 c = 0x0033CC99;
        m_dialogs.colorResult = c;
        control<QPushButton>("backgroundColorButton")->click();
        QCOMPARE(page.settings.backgroundColor, c);
        for (int i = 0; i < Slots::Count; ++i)
            QCOMPARE(page.slot(i).boxColor, c);
        QCOMPARE(page.slot(0).paragraph(1).backColor, c);
        QCOMPARE(page.slot(0).paragraph(2).backColor, 0x00123456);
        QCOMPARE(page.slot(40).paragraph(3).backColor, c);
        QCOMPARE(m_main->state().modified, qint16(UnsavedChanges));
    }

private:
    // Replaces the plain main window of init() by the one the program puts
    // together, shown.
    void startProgramWindow()
    {
        PageOptionsDialog::unloadIfOpen(m_main.get());
        m_main.reset();
        flushDeletes();
        m_main = std::make_unique<MainWindow>();
        ProgramParts::install(m_main.get());
        m_main->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_main.get()));
    }

    // Every mode asks an X window manager for a fixed-size window with a
    // title and no buttons.
    void checkTitleBarRequest()
    {
        using namespace WindowDecorations;
        QCOMPARE(dialog()->minimumSize(), dialog()->maximumSize());
        const Hints expected{HasFunctions | HasDecorations, FunctionMove, DecorationBorder | DecorationTitle, 0, 0};
        QCOMPARE(dialog()->titleBarHints(), expected);
    }

    QByteArray dialogScriptsHosted() const { return FormScripts::fromSettings().hostedScriptUrl.toLatin1(); }
};

QTEST_MAIN(TestPageOptionsDialog)
#include "test_pageoptionsdialog.moc"
