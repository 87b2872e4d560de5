// The enabling rules of the main window's menus and strip, over a table of
// program states.
#include "mainwindow/deferredwork.h"
#include "mainwindow/menustate.h"
#include "model/programstate.h"

#include <QtTest>

namespace {

// Passed by value, so each row's own inputs stay untouched; every entry is marked available, so a
// row's expected list depends only on the state fields and never on which entries exist.
MenuInputs withAll(MenuInputs in)
{
    for (const QString &e : MenuState::allEntries())
        in.available.insert(e);
    return in;
}

// The enabled entries come back as a QSet, which has no order, so both sides are sorted before
// comparing.
QStringList sorted(QSet<QString> set)
{
    QStringList list(set.begin(), set.end());
    list.sort();
    return list;
}

// Entries every row of enabledEntries expects enabled whatever the state; the test adds them to
// each row's list, so the rows name only the extra entries.
const QStringList Always = {"openmenu", "exitmenu", "dloadmenu", "salesmenu", "mnuHelpContents",
                            "mnuHelpIndex", "mnuPrintManual", "mnuAbout"};

} // namespace

class TestMenuState : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void enabledEntries_data();
    void enabledEntries();
    void laterPartsStayDisabledUntilGivenTheirCommand();
    void stripControls_data();
    void stripControls();
    void deferredWorkOrder();
    void deferredRequestsCoalesce();
};

// Rows build on one another by copy (opened, then shown, then one, then two), so each row sets
// only the fields that differ from the row before it.
void TestMenuState::enabledEntries_data()
{
    QTest::addColumn<MenuInputs>("in");
    QTest::addColumn<QStringList>("expected"); // beyond the always-enabled entries

    MenuInputs start; // after start-up: no page, untitled site
    // A default MenuInputs enables nothing beyond the always-enabled entries except newpagemenu.
    QTest::newRow("start-up") << start << QStringList{"newpagemenu"};

    MenuInputs opened; // after Open: pages listed, none chosen
    opened.siteCommands = true;
    opened.currentSection = Slots::NoSection;
    QTest::newRow("just opened")
        << opened << QStringList{"newmenu", "savemenu", "menusaveas", "newpagemenu"};

    MenuInputs shown = opened; // after a page switch: no section selected
    shown.pageShown = true;
    const QStringList pageCommands = {"newmenu", "savemenu", "menusaveas", "newpagemenu", "deletepagemenu",
                                      "templatemenu", "previewmenu", "outputpagemenu", "outputmenu",
                                      "importmenu", "exportmenu", "pageopsmenu", "mnuRefresh"};
    QTest::newRow("page shown") << shown << pageCommands;

    MenuInputs one = shown; // one section, selected
    one.currentSection = 0;
    QTest::newRow("single section selected")
        << one << pageCommands + QStringList{"sectionsmenu", "linkallmenu", "mnuCopySection",
                                             "mnuPasteSection", "mnuAddSection", "mnuInsertImage"};

    MenuInputs two = one; // two sections, the second selected, with an image
    two.secondSlotInUse = true;
    two.currentSection = 1;
    two.sectionHasImage = true;
    QTest::newRow("two sections, image")
        << two << pageCommands + QStringList{"sectionsmenu", "linkallmenu", "mnuCopySection", "mnuPasteSection",
                                             "mnuAddSection", "mnuInsertImage", "mnuCutSection",
                                             "mnuDeleteSection", "mnuEditImage", "mnuRemoveImage"};

    // Slots 100, 101 and -3 all expect the page commands alone, the same list as a page shown with
    // no section selected, though two sections are in use.
    for (int slot : {100, 101, -3}) {
        MenuInputs beyond = two;
        beyond.currentSection = slot;
        QTest::addRow("slot %d is no selection", slot) << beyond << pageCommands;
    }

    // Besides the section commands, savemenu, menusaveas and newpagemenu also go off here,
    // although the row is copied from one that has them.
    MenuInputs preview = two; // the preview is shown: section commands off, page commands off
    preview.view = MenuInputs::Preview;
    QTest::newRow("preview") << preview
                             << QStringList{"newmenu", "templatemenu", "previewmenu", "mnuRefresh"};

    MenuInputs update = two;
    update.view = MenuInputs::UpdatePage;
    // With a section selected and an image present, the update page still yields only the page
    // commands.
    QTest::newRow("update page") << update << pageCommands;

    MenuInputs editing = one; // a text editor open, nothing selected, Undo set by the editor
    editing.textEditorOpen = true;
    editing.undoSetByEditor = true;
    editing.selectedTextLength = 0;
    QTest::newRow("editor open")
        << editing << pageCommands + QStringList{"sectionsmenu", "linkallmenu", "mnuCopySection",
                                                 "mnuPasteSection", "mnuAddSection", "mnuInsertImage",
                                                 "undomenu", "mnuEditPaste", "mnuEditSelectAll"};

    // With 4 characters selected, cut, copy, delete and link join the list; undoSetByEditor is
    // false, so undomenu drops out.
    MenuInputs selecting = editing; // and text selected
    selecting.selectedTextLength = 4;
    selecting.undoSetByEditor = false;
    QTest::newRow("text selected")
        << selecting << pageCommands + QStringList{"sectionsmenu", "linkallmenu", "mnuCopySection",
                                                   "mnuPasteSection", "mnuAddSection", "mnuInsertImage",
                                                   "mnuEditPaste", "mnuEditSelectAll", "mnuEditCut",
                                                   "mnuEditCopy", "mnuEditDelete", "linkmenu"};

    MenuInputs undoWithoutEditor = shown; // Undo needs an open editor
    undoWithoutEditor.undoSetByEditor = true;
    // The same flag that turned undomenu on in the editor row enables nothing here.
    QTest::newRow("undo without editor") << undoWithoutEditor << pageCommands;

    // A copy of the just-opened inputs, so the expected list must match that row's list exactly.
    MenuInputs deleted = opened; // after Delete This Page: as after Open
    QTest::newRow("page deleted")
        << deleted << QStringList{"newmenu", "savemenu", "menusaveas", "newpagemenu"};
}

void TestMenuState::enabledEntries()
{
    QFETCH(MenuInputs, in);
    QFETCH(QStringList, expected);
    const MenuState out = MenuState::compute(withAll(in));
    QStringList want = expected + Always;
    want.sort();
    // out.enabled is a set, so an entry enabled twice counts once, and an entry missing from want
    // fails the comparison.
    QCOMPARE(sorted(out.enabled), want);
}

void TestMenuState::laterPartsStayDisabledUntilGivenTheirCommand()
{
    MenuInputs in;
    in.pageShown = true;
    in.siteCommands = true;
    in.currentSection = 1;
    in.secondSlotInUse = true;
    in.sectionHasImage = true;
    // Only the built-in entries are available, so the entries listed below stay disabled even
    // though this state would otherwise enable them.
    for (const QString &e : MenuState::builtInEntries())
        in.available.insert(e);
    MenuState out = MenuState::compute(in);
    for (const char *later : {"sectionsmenu", "mnuCutSection", "mnuAddSection", "mnuInsertImage", "outputmenu",
                              "previewmenu", "linkallmenu", "mnuRefresh", "mnuEditImage"})
        QVERIFY2(!out.isEnabled(QLatin1String(later)), later);
    // After sectionsmenu and previewmenu are added and the menus recomputed, both this flag and
    // sectionsmenu turn on.
    QVERIFY(!out.viewButtonEnabled); // no preview to show yet
    in.available.insert(QStringLiteral("sectionsmenu"));
    in.available.insert(QStringLiteral("previewmenu"));
    out = MenuState::compute(in);
    QVERIFY(out.isEnabled(QStringLiteral("sectionsmenu")));
    QVERIFY(out.viewButtonEnabled);
    // Every entry the table names is a real entry.
    for (const QString &e : MenuState::builtInEntries())
        QVERIFY(MenuState::allEntries().contains(e));
    // The total entry count is pinned, so adding or removing an entry means updating this number.
    QCOMPARE(MenuState::allEntries().size(), 38);
}

void TestMenuState::stripControls_data()
{
    QTest::addColumn<MenuInputs>("in");
    QTest::addColumn<bool>("viewButton");
    QTest::addColumn<bool>("pageList");
    QTest::addColumn<bool>("toolbar");
    QTest::addColumn<bool>("hideCount");

    MenuInputs none;
    // With no page, the page list stays enabled while the view button and the toolbar are off.
    QTest::newRow("no page") << none << false << true << false << true;
    MenuInputs shown;
    shown.pageShown = true;
    shown.currentSection = Slots::NoSection;
    QTest::newRow("page, no section") << shown << true << true << false << true;
    MenuInputs selected = shown;
    selected.currentSection = 3;
    QTest::newRow("section selected") << selected << true << true << false << false;
    MenuInputs editing = selected;
    editing.textEditorOpen = true;
    QTest::newRow("editing") << editing << true << true << true << false;
    MenuInputs preview = selected;
    preview.view = MenuInputs::Preview;
    QTest::newRow("preview") << preview << true << false << false << true;
    MenuInputs update = none;
    update.view = MenuInputs::UpdatePage;
    // The update-page view enables the view button even with no page shown.
    QTest::newRow("update page, no page") << update << true << true << false << true;
}

void TestMenuState::stripControls()
{
    QFETCH(MenuInputs, in);
    QFETCH(bool, viewButton);
    QFETCH(bool, pageList);
    QFETCH(bool, toolbar);
    QFETCH(bool, hideCount);
    const MenuState out = MenuState::compute(withAll(in));
    QCOMPARE(out.viewButtonEnabled, viewButton);
    QCOMPARE(out.pageListEnabled, pageList);
    QCOMPARE(out.toolbarVisible, toolbar);
    QCOMPARE(out.hideParagraphCount, hideCount);
    // In every row, sectionSelected is the opposite of hideParagraphCount, so the test checks it
    // against the same column.
    QCOMPARE(out.sectionSelected, !hideCount);
}

// The log records the order in which one runNow pass runs the jobs, and the state value each job
// sees at that moment.
void TestMenuState::deferredWorkOrder()
{
    ProgramState state;
    DeferredWork work(state);
    QStringList log;
    work.setJobs({
        [&] {
            log << "paste";
            // The log shows redraw running in this same pass, right after paste, still seeing
            // section 4; save does not log, since no save was requested.
            state.timerRequest = RedrawAll; // a paste leaves a redraw for the same pass
        },
        [&] { log << QStringLiteral("redraw %1").arg(state.currentSection); },
        [&] { log << "save " + QString::fromLatin1(state.pageToSave); },
        [&] { log << QStringLiteral("menus %1").arg(state.currentSection); },
        [&] { log << QStringLiteral("opened %1").arg(state.modified); },
        [&] { log << "toolbar"; },
    });
    state.currentSection = 4;
    state.modified = JustOpened;
    state.busyState = PageDeleted;
    work.runNow();
    // menus already sees -1: the deleted-page state clears the section after the redraw and before
    // the menus job.
    QCOMPARE(log, (QStringList{"paste", "redraw 4", "menus -1", "opened 0", "toolbar"}));
    QCOMPARE(state.timerRequest, qint16(NoRequest));
    QCOMPARE(state.currentSection, qint16(Slots::NoSection));
    QCOMPARE(state.busyState, qint16(Idle));
    QCOMPARE(state.modified, qint16(UnsavedChanges)); // a deleted page marks the site

    // A save request with its page; an empty one writes nothing but is cleared.
    log.clear();
    // Clearing the paste job means the second pass logs only save, menus and toolbar.
    work.jobs().pastePendingSection = nullptr;
    state.timerRequest = SavePage;
    state.pageToSave = "a.html";
    work.runNow();
    QCOMPARE(log, (QStringList{"save a.html", "menus -1", "toolbar"}));
    // The page to save is emptied once it has been written, so a later pass does not save it
    // again.
    QVERIFY(state.pageToSave.isEmpty());
    QCOMPARE(state.timerRequest, qint16(NoRequest));

    // States that are not jobs stay.
    for (qint16 request : {qint16(RenamePending), qint16(OutputRunning), qint16(OutputDone)}) {
        state.timerRequest = request;
        work.runNow();
        QCOMPARE(state.timerRequest, request);
    }
}

void TestMenuState::deferredRequestsCoalesce()
{
    ProgramState state;
    DeferredWork work(state);
    int menus = 0;
    work.jobs().refreshMenus = [&] { ++menus; };
    // Three requests give a single scheduled pass, not three.
    work.request();
    work.request();
    work.request();
    QVERIFY(work.isScheduled());
    QCOMPARE(menus, 0); // nothing runs inside the handler that asked
    // QTRY_COMPARE runs the event loop until the scheduled pass has run the menus job once, or its
    // timeout ends.
    QTRY_COMPARE(menus, 1);
    QVERIFY(!work.isScheduled());
    // A request made by a job is served by one more pass, not lost.
    work.jobs().refreshMenus = [&] {
        if (++menus == 2)
            work.request();
    };
    work.runNow();
    QCOMPARE(menus, 3);
}

// QTEST_GUILESS_MAIN builds a QCoreApplication, which gives the event loop the deferred request
// and QTRY_COMPARE need, without a GUI.
QTEST_GUILESS_MAIN(TestMenuState)
#include "test_menustate.moc"
