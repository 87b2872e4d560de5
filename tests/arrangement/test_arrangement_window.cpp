// The arrangement commands in the main window: Copy, Paste, Cut and Delete
// Section from the Edit menu, and the deferred paste.

#include "../mainwindow/mainwindowfixture.h"

#include "arrangement/arrangement.h"
#include "arrangement/sectionclipboard.h"
#include "design/designclicks.h"
#include "design/designwindow.h"
#include "design/pagetype.h"
#include "editing/editingcontroller.h"
#include "output/previewcontroller.h"
#include "sectionoptions/sectionoptions.h"

#include <memory>
#include <optional>
#include <sys/stat.h>

using namespace MainWindowTest;

class TestArrangementWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QCoreApplication::setApplicationName(QStringLiteral("Quillmarket")); }
    void editMenuCommands();
    void pasteWithoutASectionKeepsTheSection_data();
    void pasteWithoutASectionKeepsTheSection();
    void deferredPaste();
    void pageTypeFollowsTheSections();
};

namespace {
void run(MainWindow &w, int section, const char *entry)
{
    w.state().currentSection = qint16(section);
    w.refreshMenus();
    QAction *action = w.menuAction(QString::fromLatin1(entry));
    QVERIFY(action);
    QVERIFY2(action->isEnabled(), entry);
    action->trigger();
}

QByteArray caption(MainWindow &w, int slot) { return w.page().slot(slot).paragraph(1).caption; }

// The main window put together as the program's main() does, shown and active.
std::unique_ptr<MainWindow> startProgram(const QString &commandLine)
{
    auto w = std::make_unique<MainWindow>(commandLine);
    PreviewController::install(w.get());
    EditingController::install(w.get());
    Arrangement::install(w.get());
    SectionOptions::install(w.get());
    DesignClicks::install(w.get());
    w->show();
    if (!QTest::qWaitForWindowExposed(w.get()))
        qWarning("window not exposed");
    w->activateWindow();
    QApplication::setActiveWindow(w.get());
    return w;
}

// Selects a section as the user does: a click on its bare box.
void clickBox(MainWindow &w, int slot)
{
    DesignWindow *design = w.designWindow();
    const QRect box = design->boxRect(slot);
    std::optional<QPoint> bare;
    for (int y = box.bottom() - 1; y > box.top() && !bare; y -= 2)
        for (int x = box.right() - 1; x > box.left() && !bare; x -= 2) {
            const QPoint p(x, y);
            bool covered = design->imageRect(slot).contains(p) || design->optionsButtonRect(slot).contains(p)
                           || design->underlineRect(slot).contains(p);
            for (int n = 1; n <= 3; ++n)
                covered = covered || design->paragraphRect(slot, n).contains(p);
            if (!covered)
                bare = p;
        }
    QVERIFY(bare);
    QTest::mouseClick(design, Qt::LeftButton, {}, *bare);
    w.runDeferredNow();
}
} // namespace

void TestArrangementWindow::editMenuCommands()
{
    Fixture f;
    MainWindow w(writeThreePageProject(f.path(QStringLiteral("some.qmp"))));
    Arrangement::install(&w);
    QCOMPARE(Arrangement::install(&w), Arrangement::of(&w));
    w.selectPage(QStringLiteral("index.html"));
    QCOMPARE(w.page().sectionCount(), 3);
    const WorkFolder &work = w.state().work;

    const qint16 modified = w.state().modified;
    run(w, 0, "mnuCopySection");
    QVERIFY(QFile::exists(SectionClipboard::filePath(work)));
    QCOMPARE(w.state().modified, modified);

    run(w, 2, "mnuPasteSection");
    QCOMPARE(caption(w, 2), QByteArray("Welcome to the Quill Shop"));
    QCOMPARE(readFile(work.filePath(QStringLiteral("21.tmp"))), QByteArray("Welcome to the Quill Shop"));
    QCOMPARE(w.state().modified, qint16(UnsavedChanges));

    run(w, 1, "mnuDeleteSection");
    QCOMPARE(w.page().sectionCount(), 2);
    QCOMPARE(caption(w, 1), QByteArray("Welcome to the Quill Shop"));
    QCOMPARE(readFile(work.filePath(QStringLiteral("11.tmp"))), QByteArray("Welcome to the Quill Shop"));
    QVERIFY(!QFile::exists(work.filePath(QStringLiteral("21.tmp"))));

    // Cut: the section goes to the clipboard and leaves the page.
    w.page().slot(1).paragraph(1).caption = "Cut me";
    writeFile(work.filePath(QStringLiteral("11.tmp")), "Cut me");
    run(w, 1, "mnuCutSection");
    QCOMPARE(w.page().sectionCount(), 1);
    QVERIFY(SectionClipboard::compose(w.page(), 0, work) != readFile(SectionClipboard::filePath(work)));
    QVERIFY(readFile(SectionClipboard::filePath(work)).contains("Cut me"));

    // The only section can be copied but neither cut nor deleted.
    w.state().currentSection = 0;
    w.refreshMenus();
    QVERIFY(w.menuAction(QStringLiteral("mnuCopySection"))->isEnabled());
    QVERIFY(!w.menuAction(QStringLiteral("mnuCutSection"))->isEnabled());
    QVERIFY(!w.menuAction(QStringLiteral("mnuDeleteSection"))->isEnabled());
    QVERIFY(f.dialogs.messages.isEmpty());
}

void TestArrangementWindow::pasteWithoutASectionKeepsTheSection_data()
{
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<QString>("message");
    const QString none = SectionClipboard::noSectionMessage();
    QTest::newRow("no clipboard") << "none" << none;
    QTest::newRow("empty") << "empty" << none;
    QTest::newRow("junk") << "junk" << none;
    QTest::newRow("FIFO") << "fifo" << "is not a file";
}

// The section and its links stay as they were when the clipboard holds no
// section to paste; one message says why.
void TestArrangementWindow::pasteWithoutASectionKeepsTheSection()
{
    QFETCH(QString, clipboard);
    QFETCH(QString, message);
    Fixture f;
    const std::unique_ptr<MainWindow> program = startProgram(writeThreePageProject(f.path(QStringLiteral("some.qmp"))));
    MainWindow &w = *program;
    w.selectPage(QStringLiteral("index.html"));
    w.runDeferredNow();
    const WorkFolder &work = w.state().work;
    const QString clip = SectionClipboard::filePath(work);
    if (clipboard != QLatin1String("none"))
        QVERIFY(QDir().mkpath(SectionClipboard::folderPath(work)));
    if (clipboard == QLatin1String("empty"))
        writeFile(clip, QByteArray());
    else if (clipboard == QLatin1String("junk"))
        writeFile(clip, "junk");
    else if (clipboard == QLatin1String("fifo"))
        QCOMPARE(::mkfifo(QFile::encodeName(clip).constData(), 0600), 0);
    writeFile(work.filePath(QStringLiteral("url1.tmp")), "links");

    clickBox(w, 1);
    QCOMPARE(w.state().currentSection, qint16(1));
    const Page before = w.page();
    QAction *paste = w.menuAction(QStringLiteral("mnuPasteSection"));
    QVERIFY(paste->isEnabled());
    paste->trigger();

    QCOMPARE(f.dialogs.messages.size(), 1);
    QVERIFY2(f.dialogs.messages[0].contains(message), qPrintable(f.dialogs.messages[0]));
    QCOMPARE(readFile(work.filePath(QStringLiteral("url1.tmp"))), QByteArray("links"));
    QVERIFY(w.page() == before);
    QCOMPARE(caption(w, 1), QByteArray("Pens, nibs and ink for every hand."));
    w.state().modified = NotModified; // no save question on close
}

void TestArrangementWindow::deferredPaste()
{
    Fixture f;
    MainWindow w(writeThreePageProject(f.path(QStringLiteral("some.qmp"))));
    Arrangement::install(&w);
    w.selectPage(QStringLiteral("index.html"));
    run(w, 2, "mnuCopySection");

    w.state().pastePending = PasteRequested;
    w.state().newSectionIndex = 0;
    w.runDeferredNow();
    QCOMPARE(w.state().pastePending, qint16(NoPaste));
    QCOMPARE(caption(w, 0), QByteArray("Open Monday to Saturday."));

    // Nothing pending: nothing pasted.
    w.state().newSectionIndex = 1;
    w.runDeferredNow();
    QCOMPARE(caption(w, 1), QByteArray("Pens, nibs and ink for every hand."));
}

// Every command that brings a shop item in or takes it out leaves the page
// type (which the page writer reads) in step with the sections.
void TestArrangementWindow::pageTypeFollowsTheSections()
{
    Fixture f;
    MainWindow w(writeThreePageProject(f.path(QStringLiteral("some.qmp"))));
    Arrangement::install(&w);
    w.selectPage(QStringLiteral("index.html"));
    w.page().slot(0).button.caption = Marks::ShopItemCaption;
    w.pageType() = SetPageType(w.page());
    QCOMPARE(w.pageType(), QByteArray("Shopping Page"));
    run(w, 0, "mnuCopySection");

    run(w, 0, "mnuDeleteSection");
    QCOMPARE(w.pageType(), QByteArray("Plain Page"));

    run(w, 1, "mnuPasteSection");
    QCOMPARE(w.page().slot(1).button.caption, Marks::ShopItemCaption);
    QCOMPARE(w.pageType(), QByteArray("Shopping Page"));

    run(w, 1, "mnuCutSection");
    QCOMPARE(w.pageType(), QByteArray("Plain Page"));

    w.state().pastePending = PasteRequested;
    w.state().newSectionIndex = 0;
    w.runDeferredNow();
    QCOMPARE(w.page().slot(0).button.caption, Marks::ShopItemCaption);
    QCOMPARE(w.pageType(), QByteArray("Shopping Page"));
}

QTEST_MAIN(TestArrangementWindow)
#include "test_arrangement_window.moc"
