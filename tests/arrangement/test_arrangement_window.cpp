// The arrangement commands in the main window: Copy, Paste, Cut and Delete
// Section from the Edit menu, and the deferred paste.

#include "../mainwindow/mainwindowfixture.h"

#include "arrangement/arrangement.h"
#include "arrangement/sectionclipboard.h"
#include "design/pagetype.h"

using namespace MainWindowTest;

class TestArrangementWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QCoreApplication::setApplicationName(QStringLiteral("Quillmarket")); }
    void editMenuCommands();
    void pasteWithoutClipboardKeepsTheSection();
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

void TestArrangementWindow::pasteWithoutClipboardKeepsTheSection()
{
    Fixture f;
    MainWindow w(writeThreePageProject(f.path(QStringLiteral("some.qmp"))));
    Arrangement::install(&w);
    w.selectPage(QStringLiteral("index.html"));
    const WorkFolder &work = w.state().work;
    QVERIFY(!QFile::exists(SectionClipboard::filePath(work)));
    writeFile(work.filePath(QStringLiteral("url1.tmp")), "links");
    run(w, 1, "mnuPasteSection");
    QCOMPARE(f.dialogs.messages.size(), 1);
    QCOMPARE(readFile(work.filePath(QStringLiteral("url1.tmp"))), QByteArray("links"));
    QCOMPARE(caption(w, 1), QByteArray("Pens, nibs and ink for every hand."));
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
