// The main window: start-up, the command-line project, the page list and the
// page switch, deleting a page, the save question, Save and Open, templates
// and the view button.
#include "mainwindowfixture.h"

#include "design/designwindow.h"
#include "mainwindow/deferredwork.h"
#include "pageoptions/pageoptionsdialog.h"
#include "storage/pagetemplate.h"
#include "support/artefacts.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDirIterator>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>

#include <memory>

#include <sys/stat.h>

using namespace MainWindowTest;

namespace {

const QStringList AlwaysEnabled = {"dloadmenu", "exitmenu",      "mnuAbout", "mnuHelpContents", "mnuHelpIndex",
                                   "mnuPrintManual", "openmenu", "salesmenu"};

QStringList plus(QStringList list, const QStringList &more)
{
    list += more;
    list.sort();
    return list;
}

void showAndActivate(MainWindow &w)
{
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.activateWindow();
    QApplication::setActiveWindow(&w);
}

} // namespace

class TestMainWindow : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();

    void startUp();
    void installedDataKeepsTheUsersFiles();
    void commandLineProjectIsListedAndFocused();
    void commandLineThatIsNoProject();
    void openListsThePagesSorted_data();
    void openListsThePagesSorted();
    void pageSwitchLoadsAndSavesThePageLeft();
    void pendingSaveIsWrittenBeforeTheSwitch();
    void failedPageSaveKeepsThePage_data();
    void failedPageSaveKeepsThePage();
    void loadWarningsAreShown();
    void loadWarningsShowTheFontsControlBytes();
    void choosingTheSameEntryAgainReloads();
    void deletePage();
    void addAndRenamePages();
    void newSite();
    void saveQuestionOnClose_data();
    void saveQuestionOnClose();
    void newAndOpenKeepTheSiteWhenTheSaveDoesNotHappen_data();
    void newAndOpenKeepTheSiteWhenTheSaveDoesNotHappen();
    void saveWritesAProjectThatOpensAgain();
    void saveAsksOnlyWhenItMust();
    void failedSaveAsLeavesTheSiteAsItWas();
    void saveAsRefusesANameThatGivesNoSiteName_data();
    void saveAsRefusesANameThatGivesNoSiteName();
    void workingFoldersGoWithTheSite();
    void openRefusesAFileWithoutSignature();
    void saveAsTemplate();
    void saveProposesTheSharedDialogsLastName_data();
    void saveProposesTheSharedDialogsLastName();
    void viewButton();
    void editCommandsActOnTheFocusedControl();
    void laterPartsPlugInTheirCommands();
    void screenshot();
};

void TestMainWindow::initTestCase()
{
    QCoreApplication::setApplicationName(QStringLiteral("Quillmarket"));
}

void TestMainWindow::init()
{
    QApplication::setActiveWindow(nullptr);
}

void TestMainWindow::startUp()
{
    Fixture f;
    MainWindow w;
    const QString root = f.workRoot();
    QCOMPARE(w.workRoot(), root);
    QVERIFY(QFileInfo(w.templateFolder()).isDir());
    QCOMPARE(w.templateFolder(), f.home.path() + QStringLiteral("/Quillmarket/templates"));

    // The working folder "untitled." and four digits, 1000..9999.
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("^untitled\\.(\\d{4})$")).match(w.state().work.workName());
    QVERIFY2(m.hasMatch(), qPrintable(w.state().work.workName()));
    QVERIFY(m.captured(1).toInt() >= 1000);
    QVERIFY(QFileInfo(w.state().work.path()).isDir());
    QCOMPARE(w.siteName(), QStringLiteral("untitled"));

    QCOMPARE(readFile(root + QStringLiteral("/version.dat")), QByteArray("1.2.4"));
    QCOMPARE(w.windowTitle(), QStringLiteral("Quillmarket - Untitled"));
    QCOMPARE(w.objectName(), QStringLiteral("MDIForm1"));
    QCOMPARE(w.state().modified, qint16(NotModified));
    QCOMPARE(w.state().busyState, qint16(Busy)); // until a page is shown
    QCOMPARE(w.state().templatePath, w.templateFolder() + QLatin1Char('/'));

    w.runDeferredNow();
    QCOMPARE(enabledEntries(w), plus(AlwaysEnabled, {"newpagemenu"}));
    QCOMPARE(w.viewButton()->text(), QStringLiteral("Preview"));
    QVERIFY(!w.viewButton()->isEnabled());
    QCOMPARE(w.pageList()->count(), 0);
    QVERIFY(w.designWindow()->isCoverVisible());
    QCOMPARE(w.centralWidget(), static_cast<QWidget *>(w.designScrollArea()));
    // At the top right of the screen, the screen's height less 400 twips high.
    const QRect avail = w.screen()->availableGeometry();
    QCOMPARE(w.frameGeometry().right(), avail.right());
    QCOMPARE(w.frameGeometry().top(), avail.top());
    QVERIFY(w.frameGeometry().height() <= avail.height() - 26);

    // Menu captions and accelerators, as the entries are reached by name.
    QCOMPARE(w.menuAction("newmenu")->text(), QStringLiteral("&New Quill Market"));
    QCOMPARE(w.menuAction("previewmenu")->text(), QStringLiteral("Pre&view Page"));
    QCOMPARE(w.menuAction("mnuPasteSection")->text(), QStringLiteral("Paste Secti&on"));
    QCOMPARE(w.menuAction("mnuRefresh")->text(), QStringLiteral("Re&fresh Images"));
    QCOMPARE(w.menuAction("exitmenu")->text(), QStringLiteral("E&xit"));
    QVERIFY(!w.menuAction("nosuchmenu"));

    // Every installed file is in the work root.
    QDirIterator it(QStringLiteral(":/data"), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        QVERIFY2(QFileInfo::exists(root + source.mid(6)), qPrintable(source));
    }
}

void TestMainWindow::installedDataKeepsTheUsersFiles()
{
    Fixture f;
    QDir().mkpath(f.workRoot());
    writeFile(f.workRoot() + QStringLiteral("/version.dat"), "0.0.1\r\n");
    writeFile(f.workRoot() + QStringLiteral("/litem.gif"), "the user's own picture");
    MainWindow w;
    QCOMPARE(readFile(f.workRoot() + QStringLiteral("/litem.gif")), QByteArray("the user's own picture"));
    QCOMPARE(readFile(f.workRoot() + QStringLiteral("/version.dat")), QByteArray("1.2.4")); // rewritten every start
}

void TestMainWindow::commandLineProjectIsListedAndFocused()
{
    Fixture f;
    const QString project = writeThreePageProject(f.path(QStringLiteral("some.qmp")));
    MainWindow w(project);
    QCOMPARE(pageNames(w), (QStringList{"About.html", "index.html", "shop.html"}));
    QCOMPARE(w.pageList()->currentIndex(), -1);
    QCOMPARE(w.windowTitle(), QStringLiteral("Quillmarket - some"));
    QVERIFY(w.state().work.workName().startsWith(QLatin1String("some.")));
    QCOMPARE(w.state().savePath, project);
    QCOMPARE(w.state().modified, qint16(JustOpened));
    QVERIFY(f.dialogs.messages.isEmpty());

    // The first pass, once the window is up, gives the list the focus and
    // drops it down, once.
    showAndActivate(w);
    w.runDeferredNow();
    QCOMPARE(w.state().modified, qint16(NotModified));
    QCOMPARE(w.focusWidget(), static_cast<QWidget *>(w.pageList()));
    QVERIFY(w.pageList()->view()->isVisible());
    w.pageList()->hidePopup();
    w.runDeferredNow();
    QVERIFY(!w.pageList()->view()->isVisible());

    QCOMPARE(enabledEntries(w), plus(AlwaysEnabled, {"newmenu", "savemenu", "menusaveas", "newpagemenu"}));
    QVERIFY(!w.viewButton()->isEnabled());

    // Started with a command line, every Save asks for the file.
    w.state().modified = NotModified;
    QVERIFY(!w.savemenu_Click());
    QCOMPARE(f.dialogs.saveRequests.size(), 1);
    QVERIFY(!w.savemenu_Click());
    QCOMPARE(f.dialogs.saveRequests.size(), 2);
}

void TestMainWindow::commandLineThatIsNoProject()
{
    Fixture f;
    writeFile(f.path(QStringLiteral("notes.qmp")), "ember-fen quill market v1.24\x07");
    MainWindow w(f.path(QStringLiteral("notes.qmp")));
    QCOMPARE(f.dialogs.messages, QStringList{QStringLiteral("Not A Valid Quill Market File")});
    QCOMPARE(w.windowTitle(), QStringLiteral("Quillmarket - Untitled"));
    QVERIFY(w.state().work.workName().startsWith(QLatin1String("untitled.")));
    QVERIFY(QFileInfo(w.state().work.path()).isDir());
    QCOMPARE(w.pageList()->count(), 0);
    QCOMPARE(w.state().openedFromCommandLine, qint16(0));
    QCOMPARE(w.state().saveAsFlag, qint16(1));

    // A command line naming no file at all opens nothing and says nothing.
    Fixture g;
    MainWindow v(g.path(QStringLiteral("missing.qmp")));
    QVERIFY(g.dialogs.messages.isEmpty());
    QCOMPARE(v.windowTitle(), QStringLiteral("Quillmarket - Untitled"));
}

void TestMainWindow::openListsThePagesSorted_data()
{
    QTest::addColumn<QList<QByteArray>>("stored"); // in the project's order
    QTest::addColumn<QStringList>("listed");
    // Letter case ignored: not the folder's order (capitals before small
    // letters), nor the bytes'.
    QTest::newRow("letter case") << QList<QByteArray>{"b.html", "C.html", "apple.html", "A.html"}
                                 << QStringList{"A.html", "apple.html", "b.html", "C.html"};
    QTest::newRow("digits and signs")
        << QList<QByteArray>{"page10.html", "page9.html", "_x.html", "Page2.html", "~y.html", ".hidden.html"}
        << QStringList{".hidden.html", "_x.html", "page10.html", "Page2.html", "page9.html", "~y.html"};
    // Windows-1252 letters by their Unicode letters, capitals as small ones:
    // "\x9F" is the capital of "\xFF", and "\xB5" (micro) counts as the
    // Greek mu.
    QTest::newRow("Windows-1252 letters")
        << QList<QByteArray>{"\x80uro.html", "zebra.html", "\xB5m.html",        "\x8Aop.html",
                             "\x9F" "b.html", "\xFF" "a.html", "\xE9t\xE9.html", "Euro.html"}
        << QStringList{"Euro.html", "zebra.html", "été.html", "ÿa.html", "Ÿb.html", "Šop.html", "µm.html", "€uro.html"};
}

void TestMainWindow::openListsThePagesSorted()
{
    QFETCH(QList<QByteArray>, stored);
    QFETCH(QStringList, listed);
    Fixture f;
    QList<QByteArray> stores;
    for (const QByteArray &name : stored)
        stores << pageStore(name, {"Text of " + name});
    const QString project = f.path(QStringLiteral("pages.qmp"));
    writeFile(project, projectBytes(stores));
    const QStringList noPageShown = plus(AlwaysEnabled, {"newmenu", "savemenu", "menusaveas", "newpagemenu"});

    MainWindow w(project);
    QCOMPARE(pageNames(w), listed);
    QCOMPARE(w.pageList()->currentIndex(), -1);
    QCOMPARE(enabledEntries(w), noPageShown);
    QVERIFY(f.dialogs.messages.isEmpty());

    // Each entry shows its own page.
    showAndActivate(w);
    w.runDeferredNow();
    w.pageList()->hidePopup();
    for (int i : {int(listed.size()) - 1, 0}) {
        w.selectPage(i);
        QCOMPARE(w.state().loadedPageName, FileNames::toBytes(listed[i]));
        QCOMPARE(w.page().slot(0).paragraph(1).caption, "Text of " + FileNames::toBytes(listed[i]));
    }

    // Opened again over a page shown: the same list, no page shown.
    f.dialogs.openAnswers = {project};
    w.openmenu_Click();
    QCOMPARE(pageNames(w), listed);
    QCOMPARE(w.pageList()->currentIndex(), -1);
    QCOMPARE(enabledEntries(w), noPageShown);

    // A page added then takes its sorted place, and the page chosen stays.
    w.selectPage(1);
    QCOMPARE(w.addPageEntry(QStringLiteral("!.html")), 0);
    QCOMPARE(w.pageList()->currentText(), listed[1]);
    QCOMPARE(pageNames(w), QStringList{"!.html"} + listed);
}

void TestMainWindow::pageSwitchLoadsAndSavesThePageLeft()
{
    Fixture f;
    MainWindow w(writeThreePageProject(f.path(QStringLiteral("some.qmp"))));
    w.runDeferredNow();

    w.selectPage(QStringLiteral("index.html"));
    QCOMPARE(w.pageList()->currentText(), QStringLiteral("index.html"));
    QCOMPARE(w.state().loadedPageName, QByteArray("index.html"));
    QCOMPARE(w.page().settings.pageTitle, QByteArray("Home"));
    QCOMPARE(w.page().slot(2).paragraph(1).caption, QByteArray("Open Monday to Saturday."));
    QVERIFY(!w.page().slot(3).boxVisible);
    QCOMPARE(w.state().currentSection, qint16(Slots::NoSection));
    QCOMPARE(w.state().busyState, qint16(Idle));
    QVERIFY(!w.designWindow()->isCoverVisible());
    QCOMPARE(w.viewButton()->text(), QStringLiteral("Preview"));
    QCOMPARE(w.menuAction("previewmenu")->text(), QStringLiteral("Preview"));
    QCOMPARE(w.pageType(), QByteArray("Plain Page"));
    // Laid out: the sections stand one under the other.
    QVERIFY(w.page().slot(1).boxTop >= w.page().slot(0).boxBottom());

    w.runDeferredNow();
    QCOMPARE(enabledEntries(w),
             plus(AlwaysEnabled, {"newmenu", "savemenu", "menusaveas", "newpagemenu", "deletepagemenu",
                                  "templatemenu", "importmenu", "exportmenu", "pageopsmenu"}));

    // An edit of index.html, then the list takes the focus: the next pass
    // writes the page store before another page is chosen.
    const WorkFolder &work = w.state().work;
    writeFile(work.filePath(QStringLiteral("01.tmp")), "Welcome, writers");
    w.page().slot(0).paragraph(1).caption = "Welcome, writers";
    w.page().settings.pageTitle = "Home page";
    w.pagename_GotFocus();
    QCOMPARE(w.state().timerRequest, qint16(SavePage));
    QCOMPARE(w.state().currentSection, qint16(Slots::NoSection));
    w.runDeferredNow();
    QCOMPARE(w.state().timerRequest, qint16(NoRequest));
    QVERIFY(readFile(work.pageStorePath("index.html")).contains("Welcome, writers"));
    QVERIFY(readFile(work.pageStorePath("index.html")).contains("Home page"));

    // Choosing another page leaves only its section files behind.
    w.selectPage(QStringLiteral("About.html"));
    QCOMPARE(readFile(work.filePath(QStringLiteral("01.tmp"))), QByteArray("About us"));
    QVERIFY(!QFile::exists(work.filePath(QStringLiteral("11.tmp"))));
    QCOMPARE(w.page().settings.pageTitle, QByteArray("About"));

    // Back to index.html: the edit is there.
    w.selectPage(QStringLiteral("index.html"));
    QCOMPARE(w.page().slot(0).paragraph(1).caption, QByteArray("Welcome, writers"));
    QCOMPARE(w.page().settings.pageTitle, QByteArray("Home page"));
}

void TestMainWindow::pendingSaveIsWrittenBeforeTheSwitch()
{
    Fixture f;
    MainWindow w(writeThreePageProject(f.path(QStringLiteral("some.qmp"))));
    w.runDeferredNow();
    w.selectPage(QStringLiteral("shop.html"));
    writeFile(w.state().work.filePath(QStringLiteral("11.tmp")), "Ink, by the litre.");
    w.page().slot(1).paragraph(1).caption = "Ink, by the litre.";

    // The focus and the choice arrive together (keys queued with the focus):
    // the switch runs before any pass of the deferred work.
    w.pagename_GotFocus();
    QVERIFY(w.deferredWork()->isScheduled());
    w.pageList()->setCurrentIndex(0); // About.html: the switch runs at once
    QCOMPARE(w.state().loadedPageName, QByteArray("About.html"));
    QVERIFY(readFile(w.state().work.pageStorePath("shop.html")).contains("Ink, by the litre."));
    QCOMPARE(w.state().timerRequest, qint16(NoRequest));
    QVERIFY(w.state().pageToSave.isEmpty());

    // When that save fails, the switch does not go on: the page left and its
    // section files stay.
    const QString store = w.state().work.pageStorePath("About.html");
    QVERIFY(QFile::remove(store));
    QVERIFY(QDir().mkdir(store)); // nothing can be written there now
    writeFile(w.state().work.filePath(QStringLiteral("01.tmp")), "About us, edited");
    w.pagename_GotFocus();
    f.dialogs.messages.clear();
    w.pageList()->setCurrentIndex(1);
    QCOMPARE(f.dialogs.messages.size(), 1);
    QCOMPARE(w.pageList()->currentText(), QStringLiteral("About.html"));
    QCOMPARE(w.state().loadedPageName, QByteArray("About.html"));
    QCOMPARE(readFile(w.state().work.filePath(QStringLiteral("01.tmp"))), QByteArray("About us, edited"));
    QCOMPARE(w.state().busyState, qint16(Idle));
}

void TestMainWindow::failedPageSaveKeepsThePage_data()
{
    QTest::addColumn<QString>("action");
    QTest::newRow("switch") << "switch";
    QTest::newRow("new site") << "new";
    QTest::newRow("open") << "open";
    QTest::newRow("exit") << "exit";
}

void TestMainWindow::failedPageSaveKeepsThePage()
{
    // The save the page list's focus asks for runs first and fails; whatever
    // the user does next must not throw the page's section files away
    // unasked, even with the site not marked modified.
    QFETCH(QString, action);
    Fixture f;
    const QString other = writeThreePageProject(f.path(QStringLiteral("other.qmp")));
    MainWindow w(writeThreePageProject(f.path(QStringLiteral("some.qmp"))));
    w.runDeferredNow();
    w.selectPage(QStringLiteral("About.html"));
    const WorkFolder work = w.state().work;
    const QString store = work.pageStorePath("About.html");
    QVERIFY(QFile::remove(store));
    QVERIFY(QDir().mkdir(store)); // nothing can be written there now
    writeFile(work.filePath(QStringLiteral("01.tmp")), "About us, edited");
    w.state().modified = NotModified;
    w.pagename_GotFocus();
    w.runDeferredNow();
    QCOMPARE(f.dialogs.messages.size(), 1);
    QVERIFY(f.dialogs.messages.first().startsWith(QLatin1String("The page About.html could not be saved")));

    // Yes to the save question saves the page first, which fails again: the
    // command stops.
    f.dialogs.answers = {UserDialogs::Yes};
    f.dialogs.openAnswers = {other};
    if (action == QLatin1String("switch")) {
        w.pageList()->setCurrentIndex(1); // the user chooses index.html
        QCOMPARE(f.dialogs.messages.size(), 2);
    } else if (action == QLatin1String("new")) {
        w.newmenu_Click();
    } else if (action == QLatin1String("open")) {
        w.openmenu_Click();
        QVERIFY(f.dialogs.openRequests.isEmpty());
    } else {
        QVERIFY(!w.close());
    }
    if (action != QLatin1String("switch"))
        QCOMPARE(f.dialogs.questions, QStringList{QStringLiteral("Save changes to some?")});
    QCOMPARE(w.state().work.path(), work.path());
    QCOMPARE(pageNames(w), (QStringList{"About.html", "index.html", "shop.html"}));
    QCOMPARE(w.pageList()->currentText(), QStringLiteral("About.html"));
    QCOMPARE(w.state().loadedPageName, QByteArray("About.html"));
    QCOMPARE(readFile(work.filePath(QStringLiteral("01.tmp"))), QByteArray("About us, edited"));
    PageOptionsDialog::unloadIfOpen(&w);

    // Once the store can be written, the page is saved on leaving it.
    QVERIFY(QDir().rmdir(store));
    w.pageList()->setCurrentIndex(1);
    QCOMPARE(w.state().loadedPageName, QByteArray("index.html"));
    QVERIFY(readFile(store).contains("About us, edited"));
    w.state().modified = NotModified;
}

void TestMainWindow::choosingTheSameEntryAgainReloads()
{
    Fixture f;
    MainWindow w(writeThreePageProject(f.path(QStringLiteral("some.qmp"))));
    w.runDeferredNow();
    int switches = 0;
    connect(&w, &MainWindow::pageSwitched, this, [&] { ++switches; });

    // A choice by the user: the index changes, then the list reports the
    // activation; the page is switched once.
    w.pageList()->setCurrentIndex(1);
    Q_EMIT w.pageList()->activated(1);
    QCOMPARE(switches, 1);
    QCOMPARE(w.state().loadedPageName, QByteArray("index.html"));

    // The same entry chosen again from the opened list saves the page shown
    // and loads it again from its store: a change is kept, and a text edited
    // in its section file comes back as the caption.
    w.page().settings.pageTitle = "Home page";
    writeFile(w.state().work.filePath(QStringLiteral("01.tmp")), "Welcome, writers");
    w.pageList()->showPopup();
    w.pageList()->hidePopup();
    Q_EMIT w.pageList()->activated(1);
    QCOMPARE(switches, 2);
    QCOMPARE(w.page().settings.pageTitle, QByteArray("Home page"));
    QCOMPARE(w.page().slot(0).paragraph(1).caption, QByteArray("Welcome, writers"));
}

void TestMainWindow::loadWarningsAreShown()
{
    Fixture f;
    writeFile(f.path(QStringLiteral("fonts.qmp")),
              projectBytes({pageStore("index.html", {"One", "Two", "Three"}, "Home", "No Such Font Anywhere")}));
    MainWindow w(f.path(QStringLiteral("fonts.qmp")));
    w.runDeferredNow();
    w.selectPage(QStringLiteral("index.html"));
    QCOMPARE(f.dialogs.messages,
             (QStringList{"Font not found in section 1 paragraph 1 - No Such Font Anywhere",
                          "Font not found in section 2 paragraph 1 - No Such Font Anywhere",
                          "Font not found in section 3 paragraph 1 - No Such Font Anywhere"}));
    // The page is shown all the same.
    QCOMPARE(w.page().slot(2).paragraph(1).caption, QByteArray("Three"));
    QCOMPARE(w.state().busyState, qint16(Idle));
}

// The font name comes from the page store as it stands: its control bytes,
// DEL and the code page's undefined bytes reach the box written out.
void TestMainWindow::loadWarningsShowTheFontsControlBytes()
{
    Fixture f;
    writeFile(f.path(QStringLiteral("fonts.qmp")),
              projectBytes({pageStore("index.html", {"One"}, "Home", QByteArray("No\x01Such\x7f" "Font\x81\x9d"))}));
    MainWindow w(f.path(QStringLiteral("fonts.qmp")));
    w.runDeferredNow();
    w.selectPage(QStringLiteral("index.html"));
    QCOMPARE(f.dialogs.messages,
             QStringList{QStringLiteral("Font not found in section 1 paragraph 1 - No\\x01Such\\x7fFont\\x81\\x9d")});
}

void TestMainWindow::deletePage()
{
    Fixture f;
    MainWindow w(writeThreePageProject(f.path(QStringLiteral("some.qmp"))));
    w.runDeferredNow();
    w.selectPage(QStringLiteral("shop.html"));
    const QString store = w.state().work.pageStorePath("shop.html");

    // No: nothing changes.
    f.dialogs.answers = {UserDialogs::No};
    w.deletepagemenu_Click();
    QCOMPARE(f.dialogs.questions, QStringList{QStringLiteral("Are you sure you want to delete this page?")});
    QVERIFY(QFile::exists(store));
    QCOMPARE(w.pageList()->currentText(), QStringLiteral("shop.html"));

    // Yes: the store and the entry go, no page is shown, the site is modified.
    f.dialogs.answers = {UserDialogs::Yes};
    w.deletepagemenu_Click();
    QVERIFY(!QFile::exists(store));
    QCOMPARE(pageNames(w), (QStringList{"About.html", "index.html"}));
    QCOMPARE(w.pageList()->currentIndex(), -1);
    QVERIFY(w.designWindow()->isCoverVisible());
    QCOMPARE(w.state().modified, qint16(UnsavedChanges));
    w.runDeferredNow();
    QCOMPARE(w.state().busyState, qint16(Idle));
    QCOMPARE(w.state().modified, qint16(UnsavedChanges));
    QCOMPARE(enabledEntries(w), plus(AlwaysEnabled, {"newmenu", "savemenu", "menusaveas", "newpagemenu"}));
    QVERIFY(!w.viewButton()->isEnabled());

    // The deletion is not lost on close: the save question comes.
    showAndActivate(w);
    f.dialogs.questions.clear();
    f.dialogs.answers = {UserDialogs::Cancel};
    QVERIFY(!w.close());
    QCOMPARE(f.dialogs.questions, QStringList{QStringLiteral("Save changes to some?")});
    QVERIFY(QFileInfo(w.state().work.path()).isDir());
}

void TestMainWindow::addAndRenamePages()
{
    Fixture f;
    writeFile(f.path(QStringLiteral("two.qmp")), projectBytes({pageStore("index.html", {"Welcome"}, "Home"),
                                                               pageStore("About.html", {"About us"}, "About")}));
    MainWindow w(f.path(QStringLiteral("two.qmp")));
    showAndActivate(w);
    w.runDeferredNow();
    w.pageList()->hidePopup();
    w.selectPage(QStringLiteral("index.html"));
    w.page().settings.pageTitle = "Home, edited";

    // Add New Page saves the page shown first and opens the dialog for a name.
    w.newpagemenu_Click();
    QVERIFY(readFile(w.state().work.pageStorePath("index.html")).contains("Home, edited"));
    PageOptionsDialog *d = PageOptionsDialog::loaded();
    QVERIFY(d);
    QCOMPARE(d->mode(), PageOptionsDialog::Mode::NewPage);
    auto *name = d->findChild<QLineEdit *>(QStringLiteral("nameBox"));
    QVERIFY(name);
    QCOMPARE(name->text(), QString()); // the site has pages: no name proposed
    const QByteArray source = readFile(w.workRoot() + QStringLiteral("/blank1.tem"));
    QVERIFY(source.size() > 38);

    name->setText(QStringLiteral("Shop"));
    d->onOkButtonClicked();
    QCOMPARE(pageNames(w), (QStringList{"About.html", "index.html", "Shop.html"}));
    QCOMPARE(w.pageList()->currentText(), QStringLiteral("Shop.html"));
    QCOMPARE(w.state().loadedPageName, QByteArray("Shop.html"));
    QCOMPARE(readFile(w.state().work.pageStorePath("Shop.html")), source);
    QVERIFY(!w.designWindow()->isCoverVisible());
    QCOMPARE(w.state().modified, qint16(UnsavedChanges)); // the options dialog reloaded for the page

    // The same name in capitals is refused; nothing is created.
    w.newpagemenu_Click();
    d = PageOptionsDialog::loaded();
    QCOMPARE(d->mode(), PageOptionsDialog::Mode::NewPage);
    name = d->findChild<QLineEdit *>(QStringLiteral("nameBox"));
    name->setText(QStringLiteral("SHOP.HTML"));
    f.dialogs.messages.clear();
    d->onOkButtonClicked();
    QCOMPARE(f.dialogs.messages,
             QStringList{QStringLiteral("You already have a page called SHOP.HTML.\r\n"
                                        "Please choose another name or delete that page first.")});
    QCOMPARE(w.pageList()->count(), 3);

    // A name that cannot be a file name is refused with a message.
    name->setText(QStringLiteral("../shop"));
    f.dialogs.messages.clear();
    d->onOkButtonClicked();
    QCOMPARE(f.dialogs.messages.size(), 1);
    QCOMPARE(w.pageList()->count(), 3);
    QVERIFY(!QFile::exists(w.state().work.path() + QStringLiteral("/../shop.html.qmt")));
    d->onCancelButtonClicked();
    QVERIFY(!PageOptionsDialog::loaded());

    // Renaming a page to its own name changes nothing.
    d = PageOptionsDialog::load(&w);
    d->findChild<QLineEdit *>(QStringLiteral("nameBox"))->setText(QStringLiteral("Shop.html"));
    d->onNameBoxKeyPressed();
    d->onCloseButtonClicked();
    QCOMPARE(pageNames(w), (QStringList{"About.html", "index.html", "Shop.html"}));
    QCOMPARE(w.pageList()->currentText(), QStringLiteral("Shop.html"));
    QVERIFY(QFile::exists(w.state().work.pageStorePath("Shop.html")));
    QCOMPARE(w.state().loadedPageName, QByteArray("Shop.html"));
    PageOptionsDialog::unloadIfOpen(&w);

    // Rename the page shown: its store moves, the list shows the new name.
    d = PageOptionsDialog::load(&w);
    name = d->findChild<QLineEdit *>(QStringLiteral("nameBox"));
    name->setText(QStringLiteral("Products"));
    d->onNameBoxKeyPressed();
    QCOMPARE(d->mode(), PageOptionsDialog::Mode::Rename);
    d->onCloseButtonClicked();
    QVERIFY(pageNames(w).contains(QStringLiteral("Products.html")));
    QVERIFY(!pageNames(w).contains(QStringLiteral("Shop.html")));
    QCOMPARE(w.pageList()->currentText(), QStringLiteral("Products.html"));
    QVERIFY(QFile::exists(w.state().work.pageStorePath("Products.html")));
    QVERIFY(!QFile::exists(w.state().work.pageStorePath("Shop.html")));
    QCOMPARE(w.state().loadedPageName, QByteArray("Products.html"));
}

void TestMainWindow::newSite()
{
    Fixture f;
    MainWindow w(writeThreePageProject(f.path(QStringLiteral("some.qmp"))));
    showAndActivate(w);
    w.runDeferredNow();
    w.pageList()->hidePopup();
    w.selectPage(QStringLiteral("index.html"));
    const QString oldFolder = w.state().work.path();

    w.state().modified = UnsavedChanges;
    f.dialogs.answers = {UserDialogs::No};
    w.newmenu_Click();
    QCOMPARE(f.dialogs.questions, QStringList{QStringLiteral("Save changes to some?")});
    QVERIFY(!QFileInfo::exists(oldFolder));
    QVERIFY(w.state().work.workName().startsWith(QLatin1String("untitled.")));
    QVERIFY(QFileInfo(w.state().work.path()).isDir());
    QCOMPARE(w.windowTitle(), QStringLiteral("Quillmarket - Untitled"));
    QCOMPARE(w.pageList()->count(), 0);
    QVERIFY(w.state().savePath.isEmpty());
    QVERIFY(w.designWindow()->isCoverVisible());
    QVERIFY(!w.viewButton()->isEnabled());
    for (const char *off : {"newmenu", "savemenu", "menusaveas", "pageopsmenu", "deletepagemenu", "templatemenu"})
        QVERIFY2(!w.menuAction(off)->isEnabled(), off);

    // The dialog asks for the first page's name, proposing index.html.
    PageOptionsDialog *d = PageOptionsDialog::loaded();
    QVERIFY(d);
    QCOMPARE(d->mode(), PageOptionsDialog::Mode::NewPage);
    QCOMPARE(d->findChild<QLineEdit *>(QStringLiteral("nameBox"))->text(), QStringLiteral("index.html"));
    d->onOkButtonClicked();
    QCOMPARE(pageNames(w), QStringList{QStringLiteral("index.html")});
    QCOMPARE(w.pageList()->currentText(), QStringLiteral("index.html"));
    QVERIFY(w.menuAction("savemenu")->isEnabled());
    PageOptionsDialog::unloadIfOpen(&w);
}

void TestMainWindow::saveQuestionOnClose_data()
{
    QTest::addColumn<int>("modified");
    QTest::addColumn<QList<UserDialogs::Answer>>("answers");
    QTest::addColumn<QString>("saveAs"); // "" cancels the file dialog
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<bool>("projectWritten");

    using A = QList<UserDialogs::Answer>;
    QTest::newRow("cancel") << int(UnsavedChanges) << A{UserDialogs::Cancel} << "" << true << false << false;
    QTest::newRow("no") << int(UnsavedChanges) << A{UserDialogs::No} << "" << true << true << false;
    QTest::newRow("yes, file dialog cancelled") << int(UnsavedChanges) << A{UserDialogs::Yes} << "" << true << false
                                                << false;
    QTest::newRow("yes, saved") << int(UnsavedChanges) << A{UserDialogs::Yes} << "closing.qmp" << true << true << true;
    QTest::newRow("not modified") << int(NotModified) << A{} << "" << false << true << false;
    QTest::newRow("just opened") << int(JustOpened) << A{} << "" << false << true << false;
}

void TestMainWindow::saveQuestionOnClose()
{
    QFETCH(int, modified);
    QFETCH(QList<UserDialogs::Answer>, answers);
    QFETCH(QString, saveAs);
    QFETCH(bool, asked);
    QFETCH(bool, closed);
    QFETCH(bool, projectWritten);

    Fixture f;
    MainWindow w(writeThreePageProject(f.path(QStringLiteral("some.qmp"))));
    showAndActivate(w);
    w.runDeferredNow();
    w.pageList()->hidePopup();
    w.selectPage(QStringLiteral("index.html"));
    w.state().modified = qint16(modified);
    const QString folder = w.state().work.path();
    f.dialogs.answers = answers;
    if (!saveAs.isEmpty())
        f.dialogs.saveAnswers = {f.path(saveAs)};

    QCOMPARE(w.close(), closed);
    QCOMPARE(f.dialogs.questions.isEmpty(), !asked);
    if (asked)
        QCOMPARE(f.dialogs.questions.first(), QStringLiteral("Save changes to some?"));
    QCOMPARE(QFileInfo::exists(folder) || QFileInfo::exists(w.state().work.path()), !closed);
    QCOMPARE(QFileInfo::exists(f.path(QStringLiteral("closing.qmp"))), projectWritten);
    if (!closed) {
        QCOMPARE(pageNames(w).size(), 3);
        QCOMPARE(w.state().modified, qint16(modified));
        QVERIFY(QFile::exists(w.state().work.pageStorePath("index.html")));
    }
    if (projectWritten)
        QVERIFY(readFile(f.path(QStringLiteral("closing.qmp"))).startsWith(Signatures::Project + '\x07'));
}

void TestMainWindow::newAndOpenKeepTheSiteWhenTheSaveDoesNotHappen_data()
{
    QTest::addColumn<bool>("open"); // Open, else New site
    QTest::addColumn<QList<UserDialogs::Answer>>("answers");
    QTest::newRow("new, cancel") << false << QList<UserDialogs::Answer>{UserDialogs::Cancel};
    QTest::newRow("new, yes, save cancelled") << false << QList<UserDialogs::Answer>{UserDialogs::Yes};
    QTest::newRow("open, cancel") << true << QList<UserDialogs::Answer>{UserDialogs::Cancel};
    QTest::newRow("open, yes, save cancelled") << true << QList<UserDialogs::Answer>{UserDialogs::Yes};
}

void TestMainWindow::newAndOpenKeepTheSiteWhenTheSaveDoesNotHappen()
{
    QFETCH(bool, open);
    QFETCH(QList<UserDialogs::Answer>, answers);
    Fixture f;
    const QString other = writeThreePageProject(f.path(QStringLiteral("other.qmp")));
    MainWindow w(writeThreePageProject(f.path(QStringLiteral("some.qmp"))));
    w.runDeferredNow();
    w.selectPage(QStringLiteral("shop.html"));
    w.state().modified = UnsavedChanges;
    const QString folder = w.state().work.path();
    f.dialogs.answers = answers;
    f.dialogs.openAnswers = {other};

    if (open)
        w.openmenu_Click();
    else
        w.newmenu_Click();

    QCOMPARE(f.dialogs.questions, QStringList{QStringLiteral("Save changes to some?")});
    QVERIFY(f.dialogs.openRequests.isEmpty()); // never got as far as the open dialog
    QCOMPARE(w.state().work.path(), folder);
    QVERIFY(QFile::exists(w.state().work.pageStorePath("shop.html")));
    QCOMPARE(pageNames(w), (QStringList{"About.html", "index.html", "shop.html"}));
    QCOMPARE(w.pageList()->currentText(), QStringLiteral("shop.html"));
    QCOMPARE(w.state().modified, qint16(UnsavedChanges));
    QCOMPARE(w.windowTitle(), QStringLiteral("Quillmarket - some"));
}

void TestMainWindow::saveWritesAProjectThatOpensAgain()
{
    Fixture f;
    MainWindow w(writeThreePageProject(f.path(QStringLiteral("some.qmp"))));
    w.runDeferredNow();
    w.selectPage(QStringLiteral("index.html"));
    writeFile(w.state().work.filePath(QStringLiteral("21.tmp")), "Open every day.");
    w.page().slot(2).paragraph(1).caption = "Open every day.";
    w.state().modified = UnsavedChanges;

    // A name typed without ".qmp" gets it: never a hidden working folder.
    f.dialogs.saveAnswers = {f.path(QStringLiteral("copy"))};
    QVERIFY(w.menusaveas_Click());
    const QString saved = f.path(QStringLiteral("copy.qmp"));
    QVERIFY(QFile::exists(saved));
    QVERIFY(!QFile::exists(f.path(QStringLiteral("copy"))));
    QCOMPARE(w.state().savePath, saved);
    QVERIFY2(QRegularExpression(QStringLiteral("^copy\\.\\d{4}$")).match(w.state().work.workName()).hasMatch(),
             qPrintable(w.state().work.workName()));
    QCOMPARE(w.windowTitle(), QStringLiteral("Quillmarket - copy"));
    QCOMPARE(w.state().modified, qint16(NotModified));
    QCOMPARE(w.state().saveAsFlag, qint16(0));
    QCOMPARE(f.dialogs.saveRequests.last().title, QStringLiteral("Save Quillmarket File"));
    QCOMPARE(f.dialogs.saveRequests.last().filter, QStringLiteral("Quillmarket Files (*.qmp)"));
    // The program asks before it replaces a file, not the dialog (see test_messagepaths).
    QVERIFY(!f.dialogs.saveRequests.last().confirmOverwrite);
    QMap<QString, QByteArray> stores;
    for (const QString &name : pageNames(w))
        stores.insert(name, readFile(w.state().work.pageStorePath(FileNames::toBytes(name))));

    // Open it again: the same pages, byte for byte, and the edit.
    f.dialogs.openAnswers = {saved};
    w.openmenu_Click();
    QVERIFY(f.dialogs.questions.isEmpty());
    QCOMPARE(f.dialogs.openRequests.last().title, QStringLiteral("Open Quillmarket File"));
    QCOMPARE(f.dialogs.openRequests.last().startFolder, f.home.path());
    QCOMPARE(pageNames(w), (QStringList{"About.html", "index.html", "shop.html"}));
    for (auto it = stores.cbegin(); it != stores.cend(); ++it)
        QCOMPARE(readFile(w.state().work.pageStorePath(FileNames::toBytes(it.key()))), it.value());
    w.selectPage(QStringLiteral("index.html"));
    QCOMPARE(w.page().slot(2).paragraph(1).caption, QByteArray("Open every day."));

    // The next Save proposes the last project name.
    f.dialogs.saveAnswers.clear();
    w.savemenu_Click();
    QCOMPARE(f.dialogs.saveRequests.last().fileName, QStringLiteral("copy.qmp"));
}

void TestMainWindow::saveAsksOnlyWhenItMust()
{
    Fixture f;
    MainWindow w; // no command line
    writeFile(w.state().work.pageStorePath("index.html"), pageStore("index.html", {"Hello"}));
    w.ListSubDirs(w.state().work.path() + QLatin1Char('/'));
    w.selectPage(QStringLiteral("index.html"));

    f.dialogs.saveAnswers = {f.path(QStringLiteral("shop.qmp"))};
    QVERIFY(w.savemenu_Click()); // a new site asks
    QCOMPARE(f.dialogs.saveRequests.size(), 1);
    QVERIFY(w.savemenu_Click()); // then writes without asking
    QCOMPARE(f.dialogs.saveRequests.size(), 1);
    QVERIFY(!w.menusaveas_Click()); // Save As always asks (cancelled here)
    QCOMPARE(f.dialogs.saveRequests.size(), 2);
    QCOMPARE(w.state().saveAsFlag, qint16(0));
    QVERIFY(w.savemenu_Click());
    QCOMPARE(f.dialogs.saveRequests.size(), 2);

    // A file name that would give no site name is refused with a message.
    f.dialogs.saveAnswers = {f.path(QStringLiteral(".qmp"))};
    QVERIFY(!w.menusaveas_Click());
    QCOMPARE(f.dialogs.messages.size(), 1);
    QCOMPARE(w.state().savePath, f.path(QStringLiteral("shop.qmp")));
    QVERIFY(!QFile::exists(f.path(QStringLiteral(".qmp"))));
}

void TestMainWindow::failedSaveAsLeavesTheSiteAsItWas()
{
    Fixture f;
    const QString project = writeThreePageProject(f.path(QStringLiteral("some.qmp")));
    MainWindow w(project);
    w.runDeferredNow();
    w.selectPage(QStringLiteral("index.html"));
    w.state().modified = UnsavedChanges;
    const QString workName = w.state().work.workName();

    // Save As into a folder that does not exist: nothing is written, and the
    // caption, the working folder, the design window and the project path
    // all stay with the site as it was.
    f.dialogs.saveAnswers = {f.path(QStringLiteral("no such folder/new.qmp"))};
    QVERIFY(!w.menusaveas_Click());
    QCOMPARE(f.dialogs.messages.size(), 1);
    QCOMPARE(w.windowTitle(), QStringLiteral("Quillmarket - some"));
    QCOMPARE(w.state().work.workName(), workName);
    QVERIFY(QFile::exists(w.state().work.pageStorePath("index.html")));
    QCOMPARE(w.designWindow()->workFolder().path(), w.state().work.path());
    QCOMPARE(w.state().savePath, project);
    QCOMPARE(w.state().modified, qint16(UnsavedChanges));
    QCOMPARE(w.state().saveAsFlag, qint16(0));
    QVERIFY(!QFileInfo::exists(f.path(QStringLiteral("no such folder"))));

    // The save question names the same site.
    w.newmenu_Click(); // answered No
    QCOMPARE(f.dialogs.questions, QStringList{QStringLiteral("Save changes to some?")});
    PageOptionsDialog::unloadIfOpen(&w);
}

namespace {
// Every file and folder under a folder, by path, with its inode number and a
// file's bytes. A file the program writes is always a new file renamed over
// the old one: rewritten, even with the same bytes, it has another inode.
QMap<QString, QString> folderState(const QString &folder)
{
    QMap<QString, QString> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System | QDir::Dirs | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        struct stat st{};
        if (::lstat(QFile::encodeName(path).constData(), &st) != 0) {
            files.insert(path, QStringLiteral("<gone>"));
            continue;
        }
        files.insert(path, QString::number(st.st_ino) + QLatin1Char('@')
                               + (S_ISDIR(st.st_mode) ? QStringLiteral("<folder>")
                                                      : QString::fromLatin1(readFile(path).toHex())));
    }
    return files;
}
} // namespace

// A chosen name that would give the working folder no name, or a hidden
// one, is refused with one message before anything is asked or written: the
// project, the working folder and its page stores, the captions and the
// site's state stay as they were.
void TestMainWindow::saveAsRefusesANameThatGivesNoSiteName_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("existing"); // a file already there ("" for none)
    QTest::newRow("hidden") << ".x.qmp" << "";
    QTest::newRow("hidden, capitals") << ".X.QMP" << "";
    QTest::newRow("hidden over an older file") << ".x.qmp" << ".x.qmp";
    QTest::newRow("typed without extension, its file there") << ".x" << ".x.qmp";
    QTest::newRow("extension only") << ".qmp" << "";
    QTest::newRow("dots only") << "..qmp" << "";
}

void TestMainWindow::saveAsRefusesANameThatGivesNoSiteName()
{
    QFETCH(QString, chosen);
    QFETCH(QString, existing);
    Fixture f;
    const QString project = writeThreePageProject(f.path(QStringLiteral("some.qmp")));
    MainWindow w(project);
    w.runDeferredNow();
    w.selectPage(QStringLiteral("index.html"));
    w.page().settings.pageTitle = "Home, edited";
    w.state().modified = UnsavedChanges;
    if (!existing.isEmpty())
        writeFile(f.path(existing), "an older file");
    const QString workName = w.state().work.workName();
    const QMap<QString, QString> before = folderState(f.home.path());

    f.dialogs.saveAnswers = {f.path(chosen)};
    QVERIFY(!w.menusaveas_Click());
    QCOMPARE(f.dialogs.saveRequests.size(), 1);
    QCOMPARE(f.dialogs.messages, QStringList{QStringLiteral("Please choose another file name.")});
    QCOMPARE(f.dialogs.questions, QStringList());
    QCOMPARE(folderState(f.home.path()), before);
    QCOMPARE(w.state().savePath, project);
    QCOMPARE(w.state().work.workName(), workName);
    QCOMPARE(w.windowTitle(), QStringLiteral("Quillmarket - some"));
    QCOMPARE(w.state().modified, qint16(UnsavedChanges));
    QCOMPARE(w.state().saveAsFlag, qint16(0));
    w.state().modified = NotModified;
}

void TestMainWindow::workingFoldersGoWithTheSite()
{
    // Only the open site's working folder is in the work root: the one made
    // at start-up goes when the command line's project replaces it, Open and
    // New site remove the folder they replace, and Exit removes the last.
    Fixture f;
    const QString other = writeThreePageProject(f.path(QStringLiteral("other.qmp")));
    const auto workFolders = [&] {
        return QDir(f.workRoot()).entryList({QStringLiteral("*.????")}, QDir::Dirs | QDir::NoDotAndDotDot);
    };
    auto w = std::make_unique<MainWindow>(writeThreePageProject(f.path(QStringLiteral("some.qmp"))));
    w->runDeferredNow();
    QCOMPARE(workFolders(), QStringList{w->state().work.workName()});
    QVERIFY(w->state().work.workName().startsWith(QLatin1String("some.")));

    f.dialogs.openAnswers = {other};
    w->openmenu_Click();
    QVERIFY(w->state().work.workName().startsWith(QLatin1String("other.")));
    QCOMPARE(workFolders(), QStringList{w->state().work.workName()});

    w->newmenu_Click();
    PageOptionsDialog::unloadIfOpen(w.get());
    QVERIFY(w->state().work.workName().startsWith(QLatin1String("untitled.")));
    QCOMPARE(workFolders(), QStringList{w->state().work.workName()});

    QVERIFY(w->close());
    w.reset();
    QCOMPARE(workFolders(), QStringList());
}

void TestMainWindow::openRefusesAFileWithoutSignature()
{
    Fixture f;
    writeFile(f.path(QStringLiteral("bad.qmp")), "Ember-Fen Quill Market v1.24\x07" "3\x07" "a\x07" "b");
    MainWindow w(writeThreePageProject(f.path(QStringLiteral("some.qmp"))));
    w.runDeferredNow();
    w.selectPage(QStringLiteral("About.html"));
    const QString folder = w.state().work.path();

    f.dialogs.openAnswers = {f.path(QStringLiteral("bad.qmp"))};
    w.openmenu_Click();
    QCOMPARE(f.dialogs.messages, QStringList{QStringLiteral("Not A Valid Quill Market File")});
    QCOMPARE(w.state().work.path(), folder);
    QCOMPARE(pageNames(w).size(), 3);
    QCOMPARE(w.pageList()->currentText(), QStringLiteral("About.html"));
    QCOMPARE(w.windowTitle(), QStringLiteral("Quillmarket - some"));
    QCOMPARE(w.state().savePath, f.path(QStringLiteral("some.qmp")));

    // A cancelled open dialog changes nothing either.
    w.openmenu_Click();
    QCOMPARE(w.state().work.path(), folder);
}

void TestMainWindow::saveAsTemplate()
{
    Fixture f;
    MainWindow w(writeThreePageProject(f.path(QStringLiteral("some.qmp"))));
    w.runDeferredNow();
    w.selectPage(QStringLiteral("index.html"));

    f.dialogs.saveAnswers = {f.path(QStringLiteral("home.qtp"))};
    w.templatemenu_Click();
    QCOMPARE(f.dialogs.saveRequests.size(), 1);
    QCOMPARE(f.dialogs.saveRequests[0].title, QStringLiteral("Save Quillmarket Template"));
    QCOMPARE(f.dialogs.saveRequests[0].filter, QStringLiteral("Quillmarket Templates (*.qtp)"));
    QCOMPARE(f.dialogs.saveRequests[0].startFolder, w.templateFolder());
    QVERIFY(f.dialogs.saveRequests[0].fileName.isEmpty());
    const QByteArray store = readFile(w.state().work.pageStorePath("index.html"));
    const QByteArray tpl = readFile(f.path(QStringLiteral("home.qtp")));
    QVERIFY(IsTemplateHeader(tpl));
    QCOMPARE(tpl.size(), store.size() - 11 + 38);
    QCOMPARE(w.state().templatePath, f.path(QStringLiteral("home.qtp")));

    // The next one starts in the folder of the last template; a cancel keeps it.
    w.templatemenu_Click();
    QCOMPARE(f.dialogs.saveRequests[1].startFolder, f.home.path());
    QCOMPARE(w.state().templatePath, f.path(QStringLiteral("home.qtp")));
    QVERIFY(f.dialogs.messages.isEmpty());
}

// The file dialog is one, shared by Open, Save, Save Page As Template and the
// shop-items export and import: Save As proposes the name the dialog last
// held when that is a project file's, and no name otherwise, in the folder
// of the dialog's last use. Page Options' Create From Template has a dialog
// of its own, which leaves it as it was.
void TestMainWindow::saveProposesTheSharedDialogsLastName_data()
{
    QTest::addColumn<QString>("use");    // the command run between two Save As
    QTest::addColumn<QString>("answer"); // what the dialog returns ("" cancels)
    QTest::addColumn<QString>("proposed");
    QTest::addColumn<QString>("folder"); // under the test's home ("" the home itself)
    QTest::newRow("nothing between") << "" << "" << "copy.qmp" << "";
    QTest::newRow("open") << "openmenu" << "sub/other.qmp" << "other.qmp" << "sub";
    QTest::newRow("open cancelled") << "openmenu" << "" << "" << "";
    QTest::newRow("export") << "exportmenu" << "sub/items.csv" << "" << "sub";
    QTest::newRow("export cancelled") << "exportmenu" << "" << "" << "";
    QTest::newRow("import") << "importmenu" << "sub/items.csv" << "" << "sub";
    QTest::newRow("save page as template") << "templatemenu" << "sub/home.qtp" << "" << "sub";
    QTest::newRow("create from template") << "templateButton" << "sub/home.qtp" << "copy.qmp" << "";
}

void TestMainWindow::saveProposesTheSharedDialogsLastName()
{
    QFETCH(QString, use);
    QFETCH(QString, answer);
    QFETCH(QString, proposed);
    QFETCH(QString, folder);
    Fixture f;
    QVERIFY(QDir(f.home.path()).mkpath(QStringLiteral("sub")));
    writeThreePageProject(f.path(QStringLiteral("sub/other.qmp")));
    writeFile(f.path(QStringLiteral("sub/items.csv")), "\"A1\",\"Red hat\",5.00\r\n");
    MainWindow w;
    f.dialogs.openAnswers = {f.path(QStringLiteral("sub/other.qmp"))};
    w.openmenu_Click();
    w.runDeferredNow();
    w.selectPage(QStringLiteral("index.html"));
    f.dialogs.saveAnswers = {f.path(QStringLiteral("copy.qmp"))};
    QVERIFY(w.menusaveas_Click());
    if (use == QLatin1String("templateButton")) {
        QVERIFY(w.state().templatePath.isEmpty() || !w.state().templatePath.endsWith(QLatin1String(".qtp")));
        w.newpagemenu_Click();
        QVERIFY(PageOptionsDialog::loaded());
        auto *button = PageOptionsDialog::loaded()->findChild<QPushButton *>(QStringLiteral("templateButton"));
        QVERIFY(button);
        f.dialogs.openAnswers = {f.path(answer)};
        button->click();
        PageOptionsDialog::unloadIfOpen(&w);
    } else if (!use.isEmpty()) {
        (answer.endsWith(QLatin1String(".qmp")) || use == QLatin1String("importmenu") ? f.dialogs.openAnswers
                                                                                     : f.dialogs.saveAnswers) =
            answer.isEmpty() ? QStringList() : QStringList{f.path(answer)};
        w.state().modified = NotModified; // Open asks no question
        w.menuAction(use)->trigger();
        QVERIFY(f.dialogs.openAnswers.isEmpty() && f.dialogs.saveAnswers.isEmpty());
    }

    const qsizetype asked = f.dialogs.saveRequests.size();
    f.dialogs.saveAnswers.clear();
    QVERIFY(!w.menusaveas_Click()); // cancelled
    QCOMPARE(f.dialogs.saveRequests.size(), asked + 1);
    QCOMPARE(f.dialogs.saveRequests.last().fileName, proposed);
    QCOMPARE(f.dialogs.saveRequests.last().startFolder, folder.isEmpty() ? f.home.path() : f.path(folder));
    PageOptionsDialog::unloadIfOpen(&w);
    w.state().modified = NotModified;
}

void TestMainWindow::viewButton()
{
    Fixture f;
    MainWindow w(writeThreePageProject(f.path(QStringLiteral("some.qmp"))));
    bool browser = false;
    int previews = 0;
    w.hooks().showPreview = [&] {
        ++previews;
        browser = true;
        return true;
    };
    w.hooks().hideBrowser = [&] { browser = false; };
    w.hooks().browserVisible = [&] { return browser; };
    w.runDeferredNow();
    QVERIFY(!w.viewButton()->isEnabled());
    w.selectPage(QStringLiteral("shop.html"));
    w.runDeferredNow();
    QVERIFY(w.viewButton()->isEnabled());
    QVERIFY(w.menuAction("previewmenu")->isEnabled());

    // Preview: the page is saved first, menus of the page and the list go off.
    QFile::remove(w.state().work.pageStorePath("shop.html"));
    w.onViewButtonClicked();
    QCOMPARE(previews, 1);
    QVERIFY(QFile::exists(w.state().work.pageStorePath("shop.html")));
    QCOMPARE(w.state().outputFolder, w.state().work.path());
    QCOMPARE(w.viewButton()->text(), QStringLiteral("Design"));
    QCOMPARE(w.menuAction("previewmenu")->text(), QStringLiteral("Design"));
    QVERIFY(w.viewButton()->isEnabled());
    QVERIFY(!w.pageList()->isEnabled());
    for (const char *off : {"pageopsmenu", "savemenu", "menusaveas", "newpagemenu", "deletepagemenu", "exportmenu"})
        QVERIFY2(!w.menuAction(off)->isEnabled(), off);

    // Closing while the preview is shown first returns to the design view.
    showAndActivate(w);
    w.state().modified = UnsavedChanges;
    f.dialogs.answers = {UserDialogs::Cancel};
    QVERIFY(!w.close());
    QVERIFY(!browser);
    QCOMPARE(w.viewButton()->text(), QStringLiteral("Preview"));
    QVERIFY(w.pageList()->isEnabled());
    QVERIFY(w.menuAction("pageopsmenu")->isEnabled());
    QCOMPARE(w.pageList()->currentText(), QStringLiteral("shop.html"));

    // The update page's "Cancel" only closes it.
    browser = true;
    w.viewButton()->setText(QStringLiteral("Cancel"));
    w.onViewButtonClicked();
    QVERIFY(!browser);
    QCOMPARE(w.viewButton()->text(), QStringLiteral("Preview"));
    QVERIFY(w.viewButton()->isEnabled());
}

void TestMainWindow::editCommandsActOnTheFocusedControl()
{
    Fixture f;
    MainWindow w(writeThreePageProject(f.path(QStringLiteral("some.qmp"))));
    showAndActivate(w);
    w.runDeferredNow();
    w.pageList()->hidePopup();
    w.selectPage(QStringLiteral("About.html"));

    // A stand-in for a paragraph editor over the design window.
    auto *editor = new QLineEdit(QStringLiteral("About us"), w.designWindow());
    editor->show();
    editor->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(editor));
    w.hooks().textEditorOpen = [editor] { return editor->isVisible(); };
    w.hooks().selectedTextLength = [editor] { return editor->hasSelectedText() ? int(editor->selectedText().size()) : 0; };
    w.hooks().selectAll = [editor] { editor->selectAll(); };
    w.refreshMenus();
    QVERIFY(w.toolbarHost()->isVisible());
    QVERIFY(w.menuAction("mnuEditSelectAll")->isEnabled());
    QVERIFY(w.menuAction("mnuEditPaste")->isEnabled());
    QVERIFY(!w.menuAction("mnuEditCut")->isEnabled());

    w.menuAction("mnuEditSelectAll")->trigger();
    QCOMPARE(editor->selectedText(), QStringLiteral("About us"));
    w.refreshMenus();
    QVERIFY(w.menuAction("mnuEditCut")->isEnabled());
    QVERIFY(w.menuAction("mnuEditCopy")->isEnabled());
    QVERIFY(w.menuAction("mnuEditDelete")->isEnabled());

    w.menuAction("mnuEditCut")->trigger();
    QCOMPARE(editor->text(), QString());
    w.menuAction("undomenu")->setEnabled(true); // as the editors' key handling does
    w.refreshMenus();
    QVERIFY(w.menuAction("undomenu")->isEnabled());
    w.menuAction("undomenu")->trigger();
    QCOMPARE(editor->text(), QStringLiteral("About us"));

    // The editor closes: the toolbar hides, and Select All, Paste and Undo go off.
    editor->hide();
    w.refreshMenus();
    QVERIFY(!w.toolbarHost()->isVisible());
    for (const char *off : {"mnuEditSelectAll", "mnuEditPaste", "undomenu"})
        QVERIFY2(!w.menuAction(off)->isEnabled(), off);
}

void TestMainWindow::laterPartsPlugInTheirCommands()
{
    Fixture f;
    MainWindow w(writeThreePageProject(f.path(QStringLiteral("some.qmp"))));
    w.runDeferredNow();
    w.selectPage(QStringLiteral("index.html"));
    w.state().currentSection = 1;
    w.refreshMenus();
    QVERIFY(!w.menuAction("sectionsmenu")->isEnabled()); // no command yet

    int runs = 0;
    w.setCommand(QStringLiteral("sectionsmenu"), [&] {
        ++runs;
        QCOMPARE(w.state().currentSection, qint16(1));
    });
    QVERIFY(w.menuAction("sectionsmenu")->isEnabled());
    QCOMPARE(w.designWindow()->selection(), 1); // the frame is on the section
    w.menuAction("sectionsmenu")->trigger();
    QCOMPARE(runs, 1);

    // Edit Current Image opens the section's picture with the desktop's viewer.
    QVERIFY(!w.menuAction("mnuEditImage")->isEnabled());
    w.page().slot(1).bar.caption = "pic.gif";
    w.state().work.createImagesFolder();
    writeFile(w.state().work.imagePath("pic.gif"), "GIF89a");
    QList<QUrl> opened;
    w.designWindow()->setUrlOpener([&](const QUrl &url) {
        opened << url;
        return true;
    });
    w.refreshMenus();
    QVERIFY(w.menuAction("mnuEditImage")->isEnabled());
    w.menuAction("mnuEditImage")->trigger();
    QCOMPARE(opened, QList<QUrl>{QUrl::fromLocalFile(w.state().work.imagePath("pic.gif"))});

    // Refresh Images applies every section with an image again, then chooses
    // the last section's second paragraph and puts the editor away.
    QVERIFY(!w.menuAction("mnuRefresh")->isEnabled());
    QList<int> applied;
    QList<QPair<int, int>> paragraphs;
    int hidden = 0;
    w.hooks().applySectionAgain = [&] { applied << w.state().currentSection; };
    w.hooks().openParagraph = [&](int slot, int paragraph) { paragraphs << qMakePair(slot, paragraph); };
    w.hooks().hideEditor = [&] { ++hidden; };
    w.refreshMenus();
    QVERIFY(w.menuAction("mnuRefresh")->isEnabled());
    w.menuAction("mnuRefresh")->trigger();
    QCOMPARE(applied, QList<int>{1});
    QCOMPARE(paragraphs, (QList<QPair<int, int>>{{2, 2}}));
    QCOMPARE(hidden, 1);

    // Without a selection the entry goes off again, and so does the frame.
    w.state().currentSection = Slots::NoSection;
    w.runDeferredNow();
    QVERIFY(!w.menuAction("sectionsmenu")->isEnabled());
    QCOMPARE(w.designWindow()->selection(), int(Slots::NoSection));
}

void TestMainWindow::screenshot()
{
    Fixture f;
    MainWindow w(writeThreePageProject(f.path(QStringLiteral("some.qmp"))));
    w.hooks().showPreview = [] { return false; }; // a preview to offer, as the program has
    w.resize(1000, 700);
    showAndActivate(w);
    w.runDeferredNow();
    // Just opened: the cover over the design window, the list dropped down.
    const QImage opened = w.grab().toImage().convertToFormat(QImage::Format_RGB32);
    QVERIFY(opened.save(artefactPath(QStringLiteral("just_opened.png"))));
    const QImage banner = QImage(QStringLiteral(":/data/cover.png")).convertToFormat(QImage::Format_RGB32);
    QCOMPARE(opened.copy(QRect(w.designWindow()->mapTo(&w, QPoint(0, 0)), banner.size())), banner);
    QVERIFY(w.pageList()->view()->isVisible());
    w.pageList()->hidePopup();
    w.selectPage(QStringLiteral("index.html"));
    w.runDeferredNow();
    QApplication::processEvents();

    const QImage shot = w.grab().toImage();
    QVERIFY(shot.save(artefactPath(QStringLiteral("three_pages.png"))));
    // The strip is grey and holds the page list with the page shown.
    const QPoint strip = w.strip()->mapTo(&w, QPoint(w.strip()->width() - 5, 5));
    QCOMPARE(shot.pixelColor(strip), QColor(0xC0, 0xC0, 0xC0));
    QVERIFY(w.pageList()->isVisible());
    QCOMPARE(w.pageList()->currentText(), QStringLiteral("index.html"));
    QVERIFY(w.designWindow()->isVisible());
    QVERIFY(w.viewButton()->isEnabled());
}

QTEST_MAIN(TestMainWindow)
#include "test_mainwindow.moc"
