#pragma once

// The whole program for the integration tests, put together as main() does:
// a private home for its folders and settings, the dialog doubles in place,
// and the main window with every area installed.

#include "../mainwindow/mainwindowfixture.h"

#include "app/programparts.h"
#include "design/designwindow.h"
#include "storage/projectfile.h"
#include "support/uidriver.h"

#include <QApplication>
#include <QMap>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTimer>

#include <functional>
#include <memory>

namespace ProgramTest {

// The program's folders and settings under `home` and `dialogs` answering
// every message and file dialog, for a whole test case.
inline void useHome(const QTemporaryDir &home, UserDialogs *dialogs)
{
    QVERIFY(home.isValid());
    qputenv("XDG_DATA_HOME", home.path().toUtf8());
    QCoreApplication::setOrganizationName(QStringLiteral("Quillmarket"));
    QCoreApplication::setApplicationName(QStringLiteral("Quillmarket"));
    UserDialogs::setInstance(dialogs);
}

// The main window as main() builds it from `commandLine`, every area
// installed (handed out through `parts` when given), shown and, when
// `activated`, in front.
inline void startProgram(std::unique_ptr<MainWindow> &window, const QString &commandLine = QString(),
                         bool activated = true, ProgramParts *parts = nullptr)
{
    window = std::make_unique<MainWindow>(commandLine);
    const ProgramParts installed = ProgramParts::install(window.get());
    if (parts)
        *parts = installed;
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    if (activated)
        UiDriver::activate(window.get());
}

// Opens `project` through File > Open, `dialogs` answering the file dialog;
// the page list is left closed and the window in front.
inline void openProject(MainWindow &window, MainWindowTest::FakeDialogs &dialogs, const QString &project)
{
    dialogs.openAnswers = {project};
    UiDriver::trigger(window, "openmenu");
    UiDriver::settle();
    window.pageList()->hidePopup();
    UiDriver::activate(&window);
}

// Chooses `page` in the page list with the keys, as a user does; the list is
// then closed and the window in front.
inline void choosePage(MainWindow &window, const QString &page)
{
    UiDriver::chooseByKeys(window.pageList(), page);
    window.pageList()->hidePopup();
    UiDriver::activate(&window);
}

// Closes the program at the end of a test: nothing is asked about unsaved
// changes, and the windows it leaves for deletion go too.
inline void closeProgram(std::unique_ptr<MainWindow> &window)
{
    if (window) {
        window->state().modified = NotModified;
        window.reset();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Save As to `project`, as the menu entry does, `dialogs` answering the file
// dialog.
inline void saveAs(MainWindow &window, MainWindowTest::FakeDialogs &dialogs, const QString &project)
{
    dialogs.saveAnswers = {project};
    UiDriver::trigger(window, "menusaveas");
    UiDriver::settle();
    QVERIFY(dialogs.saveAnswers.isEmpty());
}

// Clicks paragraph `paragraph` of section `slot` in the design window: the
// in-place editor that opens over it, with the focus, or nullptr when the
// label is not shown or no editor opened.
inline QPlainTextEdit *openParagraph(MainWindow &window, int slot, int paragraph)
{
    DesignWindow *design = window.designWindow();
    const QRect r = design->paragraphRect(slot, paragraph);
    if (r.isEmpty())
        return nullptr;
    QTest::mouseClick(design, Qt::LeftButton, {}, r.center());
    auto *editor = qobject_cast<QPlainTextEdit *>(QApplication::focusWidget());
    return editor && editor->isVisible() ? editor : nullptr;
}

// Opens the Section Options dialog of section `slot` through its "Section
// Options" button in the design window, `drive` working the dialog while it
// runs; the main window is in front again once it has closed.
inline void sectionOptions(MainWindow &window, int slot, const std::function<void(QWidget *)> &drive)
{
    DesignWindow *design = window.designWindow();
    const QRect r = design->optionsButtonRect(slot);
    QVERIFY2(!r.isEmpty(), qPrintable(QStringLiteral("no options button on %1").arg(slot)));
    bool driven = false;
    UiDriver::whenModalShown([&](QWidget *dialog) {
        QCOMPARE(dialog->objectName(), QStringLiteral("getfile"));
        driven = true;
        drive(dialog);
    });
    QTest::mouseClick(design, Qt::LeftButton, {}, r.center());
    QVERIFY(driven);
    QTRY_VERIFY(!QApplication::activeModalWidget());
    UiDriver::settle();
    UiDriver::activate(&window);
}

// The current data tag as a plain file name (each character but letters and
// digits a "-").
inline QString dataTagAsName()
{
    QString name = QString::fromLatin1(QTest::currentDataTag());
    for (QChar &c : name)
        if (!c.isLetterOrNumber())
            c = QLatin1Char('-');
    return name;
}

// The page stores of a project file, by file name ("<error>" holds why it
// could not be read whole).
inline QMap<QString, QByteArray> projectStores(const QString &project)
{
    QMap<QString, QByteArray> pages;
    QFile in(project);
    if (!in.open(QIODevice::ReadOnly))
        return {{QStringLiteral("<error>"), in.errorString().toUtf8()}};
    QString error;
    if (!UnpackProjectPages(in, &pages, nullptr, &error))
        pages.insert(QStringLiteral("<error>"), error.toUtf8());
    return pages;
}

// Field `field` (1..59) of section `slot`'s record in a page store whose
// fields hold no BEL (no pictures).
inline QByteArray storedField(const QByteArray &store, int slot, int field)
{
    const QList<QByteArray> fields = store.split(char(FieldTerminator));
    const int at = 16 + slot * 59 + field - 1;
    return at < fields.size() ? fields[at] : QByteArray("<no such field>");
}

// Message boxes as the program shows them (a modal box with an OK button over
// the main window), each answered with Enter once it has been up for a tick;
// every message is also noted. Past `limit` messages no more boxes are shown
// (a loop of boxes ends there and shows in the count).
class RealBoxes : public MainWindowTest::FakeDialogs
{
public:
    int limit = 8;

    void message(QWidget *parent, const QString &text, Icon, const QString &title) override
    {
        messages << text;
        if (messages.size() > limit)
            return;
        QMessageBox box(QMessageBox::Warning, title.isEmpty() ? programTitle() : title, text, QMessageBox::Ok, parent);
        QTimer closer;
        bool seen = false;
        QObject::connect(&closer, &QTimer::timeout, [&] {
            if (QApplication::activeModalWidget() != &box || !box.isVisible())
                return;
            if (!seen) {
                seen = true;
                return;
            }
            closer.stop();
            QTest::keyClick(&box, Qt::Key_Return); // its OK button is the default
        });
        closer.start(20);
        box.exec();
        // The window system hands the activation back to the window under
        // the box (the offscreen platform leaves that to the test).
        if (QWidget *window = parent ? parent->window() : nullptr; window && window->isVisible())
            UiDriver::activate(window);
    }
};


} // namespace ProgramTest
