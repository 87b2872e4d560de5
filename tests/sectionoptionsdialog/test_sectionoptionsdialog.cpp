/*
 * Tests drive the Section Options dialog, its image browser, its add-section panel and the Link
 * Manager through a main window that has SectionOptions installed, then check the page model, the
 * working folder and the composed page store. Every modal dialog goes through the replaced
 * runModal hook, which hands it to the next driver in the m_drivers queue. So a test queues its
 * drivers before the action that opens a dialog and then checks that the queue is empty. Messages
 * for the user land in FakeDialogs, which records them so a test can count how often a failure was
 * reported. init builds a bare window with one full-width section under a temporary XDG_DATA_HOME.
 * startProgram swaps it for an opened three-page project whose home page has three sections.
 */
#include "../sectionoptions/sectionoptionsfixture.h"

#include "../mainwindow/mainwindowfixture.h"
#include "model/files.h"

#include "app/programparts.h"
#include "arrangement/arrangement.h"
#include "arrangement/sectionarrangement.h"
#include "design/designwindow.h"
#include "design/layoutengine.h"
#include "dialogs/userdialogs.h"
#include "mainwindow/mainwindow.h"
#include "pageoptions/pageoptionsdialog.h"
#include "sectionoptions/linkmanagerdialog.h"
#include "sectionoptions/sectionoptionsload.h"
#include "sectionoptionsdialog/sectionoptions.h"
#include "sectionoptionsdialog/sectionoptionsdialog.h"
#include "storage/pagestorewriter.h"
#include "support/filesizelimit.h"
#include "support/uidriver.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDirIterator>
#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QtTest>

#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using UiDriver::child;

namespace {

// Stands in for the user's dialogs. It keeps every message text in order, answers every question
// with No and returns an empty path from both file dialogs. init installs it as the UserDialogs
// instance and cleanup takes it out again.
class FakeDialogs : public UserDialogs
{
public:
    // Cleared in init, and by some tests just before a step, so its size counts the messages that
    // step produced.
    QStringList messages;
    void message(QWidget *, const QString &text, Icon, const QString &) override { messages << text; }
    Answer question(QWidget *, const QString &, bool, Icon, const QString &) override { return No; }
    QString openFile(QWidget *, const FileDialogRequest &) override { return {}; }
    QString saveFile(QWidget *, const FileDialogRequest &) override { return {}; }
};

// What a page leaves behind: its model, every file of the working folder
// (section files and pictures) and the page store composed from them.
struct PageSnapshot
{
    Page page;
    QMap<QString, QByteArray> files;
    QByteArray store;
    // Kept so that compareSnapshots can resolve each snapshot's picture file against its own
    // working folder.
    WorkFolder work;

    // Walks the working folder recursively, hidden and system files included, and keys each file's
    // bytes by its path relative to the root, so two snapshots compare file by file by name. The
    // page store is composed from the current page and the name of the loaded page.
    static PageSnapshot of(MainWindow &w)
    {
        PageSnapshot s;
        s.page = w.page();
        s.work = w.state().work;
        const QDir root(w.state().work.path());
        QDirIterator it(root.path(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QByteArray bytes;
            Files::readAll(path, &bytes);
            s.files.insert(root.relativeFilePath(path), bytes);
        }
        s.store = ComposePageStore(w.page(), w.state().loadedPageName, w.state().work);
        return s;
    }
};

// Checks slot by slot, part by part, and each QVERIFY2 message names the slot and the part that
// differ. A failing check returns only from this helper, so callers look at
// QTest::currentTestFailed afterwards.
void compareSnapshots(const PageSnapshot &after, const PageSnapshot &before)
{
    for (int i = 0; i < Slots::Count; ++i) {
        const SectionSlot &a = after.page.slot(i);
        const SectionSlot &b = before.page.slot(i);
        const QByteArray where = "slot " + QByteArray::number(i);
        QVERIFY2(a.boxVisible == b.boxVisible && a.boxTop == b.boxTop && a.boxLeft == b.boxLeft
                     && a.boxWidth == b.boxWidth && a.boxHeight == b.boxHeight && a.boxColor == b.boxColor,
                 where + " box");
        QVERIFY2(a.button == b.button, where + " options button");
        // Paragraphs are numbered 1 to 3, not from 0.
        for (int p = 1; p <= 3; ++p)
            QVERIFY2(a.paragraph(p) == b.paragraph(p), where + " paragraph " + QByteArray::number(p));
        QVERIFY2(a.bar == b.bar, where + " underline and image name");
        // The same picture, though OK reads the cart picture from the work
        // root and a load from the images folder reads its copy there.
        SectionPicture shown = a.image;
        // When the bytes read from the two picture paths are the same, the after copy takes the
        // before path. The == below then judges every other image field and only this path
        // difference is excused.
        if (MainWindowTest::readFile(shown.pictureFile(after.work))
            == MainWindowTest::readFile(b.image.pictureFile(before.work)))
            shown.picturePath = b.image.picturePath;
        QVERIFY2(shown == b.image, where + " image");
    }
    QVERIFY(after.page.settings == before.page.settings);
    QCOMPARE(after.page.windowHeight, before.page.windowHeight);
    // The key lists are compared first, so a file that was added fails even when every file of the
    // earlier snapshot still matches.
    QCOMPARE(after.files.keys(), before.files.keys());
    for (auto it = before.files.cbegin(); it != before.files.cend(); ++it)
        QVERIFY2(after.files.value(it.key()) == it.value(), qPrintable(it.key()));
    // The composed page store must match byte for byte as well, not just the files it is built
    // from.
    QCOMPARE(after.store, before.store);
}

} // namespace

// QtTest runs each private slot as a test, with init before it and cleanup after it. The _data
// slots feed rows to the test of the same name.
class TestSectionOptionsDialog : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void loadStepShowsTheSection();
    void arrowsAndDelete_data();
    void arrowsAndDelete();
    void optionsButtonAppliesImageOnRight();
    void cancelClearsPasteAndPutsSectionBack();
    void paragraphCountCovers();
    void toggleButtonsAndColours();
    void fontListsFillOnFirstFocus();
    void browserStartsAndLists();
    void imagesFolderListedThroughTheWorkingFolder();
    void browserRefusesUnsafeNames();
    void unreadablePlaceFallsBack();
    void previewBesideTheList();
    void keysInTheFileListChooseThePicture();
    void backgroundClicksHideThePreview_data();
    void backgroundClicksHideThePreview();
    void choosingTheShownPlaceChangesNothing();
    void doubleClickCopiesFromOtherFolder();
    void pageBackground();
    void addSectionPanel();
    void arrowsAndDeleteMoveSections();
    void addingUnderTheLastAppliesTheOptions_data();
    void addingUnderTheLastAppliesTheOptions();
    void removeImageMenu();
    void refreshImages();
    void linkManagerFromMenu();
    void linkButtonDisablesImageLink();
    void linkListOrderAndNoEscape();
    void okWithNothingChangedKeepsTheSection_data();
    void okWithNothingChangedKeepsTheSection();
    void removeCartPictureWithCartStillTicked();
    void plainHtmlOverAPictureShowsNoneOfIt_data();
    void plainHtmlOverAPictureShowsNoneOfIt();
    void linkAddWhenLinkFileCannotBeRead();
    void chosenFileNotAPicture_data();
    void chosenFileNotAPicture();
    void okThatCannotBeSavedSaysSoOnce_data();
    void okThatCannotBeSavedSaysSoOnce();
    void imageLinkThatCannotBeSavedSaysSoOnce_data();
    void imageLinkThatCannotBeSavedSaysSoOnce();

private:
    // Tests that change the page after a load call m_so->unload() first and then dlg() again, so
    // the dialog they get reflects the new page.
    SectionOptionsDialog *dlg() { return m_so->dialog(); }
    void setUpSections(const QString &shape);
    void driveDialogs();
    void startProgram();
    void clickOptionsButton(int slot);
    void applyInDialog(int slot, const std::function<void(SectionOptionsDialog *)> &choose);
    void typeParagraph(int slot, int paragraph, const QByteArray &text);
    void makeSection(const QString &kind, int slot);
    QString imagesPath() const { return m_main->state().work.imagesPath(); }

    // Holds the temporary XDG_DATA_HOME, the project file and the pictures folders of a single
    // test. init replaces it.
    std::unique_ptr<QTemporaryDir> m_home;
    FakeDialogs m_dialogs;
    std::unique_ptr<MainWindow> m_main;
    // Taken from the install call and replaced every time m_main is rebuilt, so it always belongs
    // to the current window.
    SectionOptions *m_so = nullptr;
    // A first-in, first-out queue: each dialog shown modally takes and runs the oldest driver.
    QList<std::function<void(QDialog *)>> m_drivers;
};

void TestSectionOptionsDialog::init()
{
    // XDG_DATA_HOME is set before the window is built, so paths the window derives from it lie in
    // this test's temporary folder.
    m_home = std::make_unique<QTemporaryDir>();
    qputenv("XDG_DATA_HOME", m_home->path().toUtf8());
    UserDialogs::setInstance(&m_dialogs);
    m_dialogs.messages.clear();
    m_main = std::make_unique<MainWindow>();
    // driveDialogs runs after the install because it writes into the SectionOptions that the
    // install returns.
    m_so = SectionOptions::install(m_main.get());
    driveDialogs();
    // One full-width section in slot 0, with slot 0 made current.
    setUpSections(QStringLiteral("F"));
}

// Dialogs are run by the drivers queued in m_drivers, in order.
void TestSectionOptionsDialog::driveDialogs()
{
    // Cleared so that drivers left over from an earlier window cannot answer this window's
    // dialogs.
    m_drivers.clear();
    // Stands in for the modal run of the dialog. If no driver is queued, the QVERIFY2 returns from
    // the lambda before takeFirst is reached, and the test fails.
    m_so->runModal = [this](QDialog *d) {
        QVERIFY2(!m_drivers.isEmpty(), "a dialog was shown without a driver");
        m_drivers.takeFirst()(d);
    };
    // By default the colour selector answers nullopt, the same as a cancelled selector.
    // toggleButtonsAndColours replaces it.
    m_so->pickColor = [](QWidget *, const QString &, qint32, std::optional<qint32>) { return std::nullopt; };
}

// The main window put together as the program's main() does, with a project
// opened and its home page shown: three text sections in slots 0..2, their
// texts in the working folder.
void TestSectionOptionsDialog::startProgram()
{
    // The old SectionOptions is unloaded and the old window destroyed. Deferred deletes are
    // delivered so that objects the old window scheduled for deletion are gone before the new
    // window is built.
    m_so->unload();
    m_main.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const QString project = MainWindowTest::writeThreePageProject(m_home->filePath("shop.qmp"));
    m_main = std::make_unique<MainWindow>(project);
    // The program parts are installed as main() installs them, and only their sectionOptions is
    // kept for the tests.
    m_so = ProgramParts::install(m_main.get()).sectionOptions;
    driveDialogs();
    m_main->show();
    m_main->selectPage(QStringLiteral("index.html"));
    // Opening the project must give exactly three sections and must not report anything to the
    // user.
    QCOMPARE(m_main->page().sectionCount(), 3);
    QVERIFY(m_dialogs.messages.isEmpty());
}

// The section's own "Section Options" button in the design window.
void TestSectionOptionsDialog::clickOptionsButton(int slot)
{
    // The button is found by an object name that carries the slot, for example "optionsButton(1)"
    // for slot 1.
    auto *button = m_main->designWindow()->findChild<QPushButton *>(QStringLiteral("optionsButton(%1)").arg(slot));
    QVERIFY(button);
    button->click();
}

// Opens the section's options, makes the choices and presses OK.
void TestSectionOptionsDialog::applyInDialog(int slot, const std::function<void(SectionOptionsDialog *)> &choose)
{
    // The driver applies the choices and then requires OK to be enabled. OK is disabled while
    // nothing differs from what was loaded (see okWithNothingChangedKeepsTheSection), so this also
    // checks that the choices changed something.
    m_drivers << [choose](QDialog *d) {
        choose(static_cast<SectionOptionsDialog *>(d));
        QPushButton *ok = child<QPushButton>(d, "okbut");
        QVERIFY(ok->isEnabled());
        ok->click();
    };
    clickOptionsButton(slot);
    // An empty queue proves the dialog was shown and driven. Not being loaded afterwards proves
    // that OK closed it.
    QVERIFY(m_drivers.isEmpty());
    QVERIFY(!m_so->isLoaded());
}

// What the in-place editor leaves when a paragraph's text is typed: the
// paragraph file, the label's caption (its change handling lays the section
// out) and the sections below re-flowed.
void TestSectionOptionsDialog::typeParagraph(int slot, int paragraph, const QByteArray &text)
{
    // The paragraph file is written atomically before the caption is set, so the file and the
    // label agree when the layout runs.
    ProgramState &state = m_main->state();
    QVERIFY(Files::writeAtomic(state.work.filePath(SectionFiles::paragraphFile(slot, paragraph)), text));
    state.currentSection = qint16(slot);
    state.currentParagraph = qint16(paragraph);
    // The layout hooks of SectionOptions are passed in, so the caption's change handling can lay
    // the section out as it does in the program.
    SetParagraphCaption(m_main->page(), state, m_main->measurer(), slot, paragraph, text, m_so->layoutHooks());
    // ForceReflow in activeControlHeight, together with the current section set again, makes
    // layoutSections move the sections below this one.
    state.activeControlHeight = ForceReflow;
    state.currentSection = qint16(slot);
    m_main->layoutSections();
}

// Makes slot `slot` a section of one kind as a user would: the choices in
// its options dialog, then its texts typed.
void TestSectionOptionsDialog::makeSection(const QString &kind, int slot)
{
    // A reference into the page, read after each step. Every branch checks one mark of its kind,
    // so a make that failed shows up, and callers then check currentTestFailed.
    const SectionSlot &s = m_main->page().slot(slot);
    if (kind == "text 1") {
        applyInDialog(slot, [](SectionOptionsDialog *d) { child<QRadioButton>(d, "t1r(0)")->click(); });
        QVERIFY(s.paragraph(1).visible && !s.paragraph(2).visible);
    } else if (kind == "text 3") {
        applyInDialog(slot, [](SectionOptionsDialog *d) {
            child<QRadioButton>(d, "para3")->click();
            child<QRadioButton>(d, "t1c(1)")->click();
            child<QPushButton>(d, "boldButton(2)")->click();
            child<QComboBox>(d, "sizeList(2)")->setEditText("5");
            child<QCheckBox>(d, "unsec")->click();
        });
        typeParagraph(slot, 2, "Fountain pens\r\nand dip pens");
        typeParagraph(slot, 3, "Ink in twelve colours.");
        QVERIFY(s.paragraph(3).visible && s.bar.visible);
    } else if (kind.startsWith("image ")) {
        // The picture is made at 3000 by 1500, which the width check below confirms. At 15 units
        // to a pixel, as previewBesideTheList shows, it is 200 by 100 pixels.
        SectionOptionsFixture::makePicture(imagesPath(), "pen.jpg", 3000, 1500);
        const QString option = kind == "image left" ? "picleft" : kind == "image centre" ? "piccent" : "picright";
        applyInDialog(slot, [option](SectionOptionsDialog *d) {
            QVERIFY(d->clickFile("pen.jpg"));
            child<QRadioButton>(d, option)->click();
            child<QRadioButton>(d, "para2")->click();
        });
        typeParagraph(slot, 2, "Beside the picture");
        QCOMPARE(s.image.width, 3000.f);
        // The alignment read back from the page is 0 for left, 1 for centre and 2 for right.
        QCOMPARE(int(imageAlignmentOf(m_main->page(), slot)), kind == "image left" ? 0 : kind == "image centre" ? 1 : 2);
    } else if (kind == "shop item") {
        applyInDialog(slot, [](SectionOptionsDialog *d) { child<QRadioButton>(d, "shopitem")->click(); });
        typeParagraph(slot, 1, "PEN-01");
        typeParagraph(slot, 2, "A steel-nib pen");
        typeParagraph(slot, 3, "12.50");
        QCOMPARE(s.button.caption, Marks::ShopItemCaption);
    } else if (kind.startsWith("input ")) {
        applyInDialog(slot, [](SectionOptionsDialog *d) { child<QRadioButton>(d, "usein")->click(); });
        QCOMPARE(s.paragraph(1).caption, QByteArray("TEXTBOX"));
        // mid(6) drops the six characters "input ", so the kind "input E-MAIL" types "E-MAIL" into
        // paragraph 1 in place of the "TEXTBOX" caption.
        typeParagraph(slot, 1, kind.mid(6).toLatin1());
        typeParagraph(slot, 2, "Your answer");
    } else if (kind == "plain html") {
        // The HTML is typed before Plain is chosen, so the check below finds the HTML marker
        // placed at the front of existing text.
        typeParagraph(slot, 1, "<p>Made <b>by hand</b></p>");
        applyInDialog(slot, [](SectionOptionsDialog *d) { child<QRadioButton>(d, "plain")->click(); });
        QVERIFY(s.paragraph(1).caption.startsWith(Marks::HtmlMarker));
    } else if (kind == "cart") {
        applyInDialog(slot, [](SectionOptionsDialog *d) { child<QCheckBox>(d, "cartshow")->click(); });
        QCOMPARE(s.imageFile(), Marks::CartImageName);
    } else {
        // An unknown kind fails the test at once rather than leaving the slot unchanged.
        QFAIL(qPrintable("no such kind " + kind));
    }
    m_main->state().currentSection = qint16(slot);
}

void TestSectionOptionsDialog::cleanup()
{
    // The order is: unload the options, destroy the window, remove the fake dialogs, then deliver
    // the deferred deletes those steps queued.
    m_so->unload();
    m_main.reset();
    UserDialogs::setInstance(nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// F: full width, L and R: the halves of a row.
void TestSectionOptionsDialog::setUpSections(const QString &shape)
{
    // Example with "FLR": slot 0 is at left 0 with width 9240, slot 1 at left 0 with width 4620,
    // slot 2 at left 4620 with width 4620. Their tops are 0, 2000 and 4000. Every slot past the
    // shape's length is hidden.
    Page &page = m_main->page();
    for (int i = 0; i < Slots::Count; ++i) {
        page.slot(i).boxVisible = i < shape.size();
        if (i < shape.size()) {
            page.slot(i).boxLeft = shape[i] == QLatin1Char('R') ? 4620 : 0;
            page.slot(i).boxWidth = shape[i] == QLatin1Char('F') ? 9240 : 4620;
            page.slot(i).boxTop = float(i * 2000);
            // Each visible slot gets the caption "Text i", which later tests use to follow
            // sections as they move.
            page.slot(i).paragraph(1).caption = "Text " + QByteArray::number(i);
        }
    }
    // The first slot is always made current. Tests that need another slot set it afterwards.
    m_main->state().currentSection = 0;
}

void TestSectionOptionsDialog::loadStepShowsTheSection()
{
    // The slot is set up before dlg(), so the dialog loads these values. These are a shop item
    // caption, a text box, a visible second paragraph, the cart picture and a size of 24 on
    // paragraph 2.
    SectionSlot &s = m_main->page().slot(0);
    s.button.caption = Marks::ShopItemCaption;
    s.paragraph(1).caption = "TEXTBOX";
    s.paragraph(2).visible = true;
    s.bar.caption = Marks::CartImageName;
    s.paragraph(2).fontSize = 24;
    SectionOptionsDialog *d = dlg();
    QCOMPARE(d->objectName(), QString("getfile"));
    QVERIFY(child<QRadioButton>(d, "usein")->isChecked());
    QVERIFY(child<QCheckBox>(d, "cartshow")->isChecked());
    QVERIFY(child<QRadioButton>(d, "para2")->isChecked());
    // The covers hideit(k) are numbered from 0. With two paragraphs, the covers of rows 0 and 1
    // are hidden and only row 2 stays covered.
    QVERIFY(child<QWidget>(d, "hideit(0)")->isHidden() && child<QWidget>(d, "hideit(1)")->isHidden());
    QVERIFY(!child<QWidget>(d, "hideit(2)")->isHidden());
    // The size list widgets are numbered from 0, so sizeList(1) is the row of paragraph 2, where
    // the size was set.
    QCOMPARE(child<QComboBox>(d, "sizeList(1)")->currentText(), QString("6"));
    QCOMPARE(child<QLabel>(d, "imageNameLabel")->text(), QString("Display_Shopping_Cart.gif"));
    QVERIFY(child<QPushButton>(d, "delimg")->isEnabled());
    // OK stays disabled right after loading, because nothing differs yet from the section.
    QVERIFY(!child<QPushButton>(d, "okbut")->isEnabled());
    QCOMPARE(d->windowTitle(), QString("Section Options"));
    // Loading the dialog for an existing section marks no new section.
    QCOMPARE(m_main->state().newSectionIndex, qint16(Slots::NoNewSection));

    // No visible paragraph: "0", every row covered, the legend hidden.
    m_so->unload();
    for (int p = 1; p <= 3; ++p)
        s.paragraph(p).visible = false;
    s.button.caption = Marks::NormalCaption;
    s.paragraph(1).caption = "plain";
    d = dlg();
    QVERIFY(child<QRadioButton>(d, "normsec")->isChecked());
    QVERIFY(child<QRadioButton>(d, "para0")->isChecked());
    for (int k = 0; k < 3; ++k)
        QVERIFY(!child<QWidget>(d, QStringLiteral("hideit(%1)").arg(k))->isHidden());
    QVERIFY(child<QLabel>(d, "rowAlignmentHint")->isHidden());
}

void TestSectionOptionsDialog::arrowsAndDelete_data()
{
    QTest::addColumn<QString>("shape");
    QTest::addColumn<int>("slot");
    // The row lists the buttons expected to be enabled. Every button of the five that is not
    // listed must be disabled.
    QTest::addColumn<QString>("enabled"); // toleft up down toright delbut
    QTest::newRow("right half") << "FLR" << 2 << "down delbut";
    QTest::newRow("left half") << "FLR" << 1 << "up delbut";
    QTest::newRow("only section") << "F" << 0 << "toleft up down toright";
    // One hundred full-width sections with slot 10 current: only Delete is expected to be enabled.
    QTest::newRow("100 sections") << QString(100, QLatin1Char('F')) << 10 << "delbut";
}

void TestSectionOptionsDialog::arrowsAndDelete()
{
    QFETCH(QString, shape);
    QFETCH(int, slot);
    QFETCH(QString, enabled);
    setUpSections(shape);
    m_main->state().currentSection = qint16(slot);
    SectionOptionsDialog *d = dlg();
    // Each of the five buttons is compared with whether its name appears among the space-separated
    // names of the row.
    for (const QString name : {"toleft", "up", "down", "toright", "delbut"})
        QCOMPARE(child<QPushButton>(d, name)->isEnabled(), enabled.split(' ').contains(name));
}

void TestSectionOptionsDialog::optionsButtonAppliesImageOnRight()
{
    // The right-hand picture is 3000 wide. Its left of 6120 and the paragraph width of 5920
    // checked below are each 3000 less than the 9120 and 8920 that chosenFileNotAPicture expects
    // for a picture 0 wide on the right.
    SectionOptionsFixture::makePicture(imagesPath(), "pic.jpg", 3000, 1500);
    m_main->state().modified = NotModified;
    // Slot 5 is made current first, so the driver can show that the button switches to its own
    // slot 0 before the dialog opens.
    m_main->state().currentSection = 5; // the button sets its own slot
    m_drivers << [this](QDialog *d) {
        QCOMPARE(m_main->state().currentSection, qint16(0));
        QVERIFY(child<QListWidget>(d, "pictureList")->findItems("pic.jpg", Qt::MatchExactly).size() == 1);
        auto *dialog = static_cast<SectionOptionsDialog *>(d);
        QVERIFY(dialog->clickFile("pic.jpg"));
        QVERIFY(!child<QWidget>(d, "previewBox")->isHidden()); // the preview beside the list
        child<QRadioButton>(d, "picright")->click();
        QVERIFY(child<QPushButton>(d, "okbut")->isEnabled());
        child<QPushButton>(d, "okbut")->click();
    };
    // The design window's signal is emitted directly, the same signal its options button raises.
    Q_EMIT m_main->designWindow()->optionsClicked(0);
    QVERIFY(m_drivers.isEmpty());
    QVERIFY(!m_so->isLoaded());
    const SectionSlot &s = m_main->page().slot(0);
    QCOMPARE(s.bar.caption, QByteArray("pic.jpg"));
    QCOMPARE(s.image.left, 6120.f);
    QCOMPARE(s.paragraph(1).width, 5920.f);
    // Applying the options marks the page as having unsaved changes and asks for a full redraw.
    QCOMPARE(m_main->state().modified, qint16(UnsavedChanges));
    QCOMPARE(m_main->state().timerRequest, qint16(RedrawAll));
    QCOMPARE(m_main->state().currentSection, qint16(0));
}

void TestSectionOptionsDialog::cancelClearsPasteAndPutsSectionBack()
{
    setUpSections("FF");
    // Slot 1 is made a shop item, so the page type recomputed on Cancel can be checked against the
    // "stale" value set below.
    m_main->page().slot(1).button.caption = Marks::ShopItemCaption;
    m_main->pageType() = "stale";
    // The driver opens the add panel, ticks paste and picks Input Field, then cancels. None of
    // those choices may reach the section.
    m_drivers << [](QDialog *d) {
        child<QPushButton>(d, "addbut")->click();
        child<QCheckBox>(d, "pasteCheck")->setChecked(true);
        child<QRadioButton>(d, "usein")->setChecked(true);
        child<QPushButton>(d, "Cancelbut")->click();
    };
    m_so->optionsButtonClicked(1);
    // Cancel clears the pending paste, keeps slot 1 current, asks for a full redraw and recomputes
    // the page type from the sections.
    QCOMPARE(m_main->state().pastePending, qint16(NoPaste));
    QCOMPARE(m_main->state().currentSection, qint16(1));
    QCOMPARE(m_main->state().timerRequest, qint16(RedrawAll));
    QCOMPARE(m_main->pageType(), QByteArray("Shopping Page"));
    QCOMPARE(m_main->page().slot(1).button.caption, Marks::ShopItemCaption); // nothing applied

    // Esc is Cancel too.
    m_drivers << [](QDialog *d) { QTest::keyClick(d, Qt::Key_Escape); };
    // A second run driven by Escape alone must also leave the dialog unloaded.
    m_so->optionsButtonClicked(1);
    QVERIFY(!m_so->isLoaded());
}

void TestSectionOptionsDialog::paragraphCountCovers()
{
    // The default section loads with a paragraph count of 1, as backgroundClicksHideThePreview
    // confirms.
    SectionOptionsDialog *d = dlg();
    child<QRadioButton>(d, "para2")->click();
    QVERIFY(child<QWidget>(d, "hideit(0)")->isHidden());
    QVERIFY(child<QWidget>(d, "hideit(1)")->isHidden());
    QVERIFY(!child<QWidget>(d, "hideit(2)")->isHidden());
    // The row-alignment legend shows while paragraphs are visible and hides when the count is 0.
    QVERIFY(!child<QLabel>(d, "rowAlignmentHint")->isHidden());
    QCOMPARE(d->options().paragraphCount, 2);
    child<QRadioButton>(d, "para0")->click();
    for (int k = 0; k < 3; ++k)
        QVERIFY(!child<QWidget>(d, QStringLiteral("hideit(%1)").arg(k))->isHidden());
    QVERIFY(child<QLabel>(d, "rowAlignmentHint")->isHidden());
    // OK is enabled because the count, now 0, differs from the 1 that was loaded.
    QVERIFY(child<QPushButton>(d, "okbut")->isEnabled());
}

void TestSectionOptionsDialog::toggleButtonsAndColours()
{
    // The page background colour is set before loading, so the dialog can offer it as
    // "Transparent" for a paragraph background.
    m_main->page().settings.backgroundColor = 0x00FFFF;
    SectionOptionsDialog *d = dlg();
    QPushButton *bold = child<QPushButton>(d, "boldButton(1)");
    // The button widgets count from 0 and the option rows from 1, so boldButton(1) toggles row 2.
    // The button's own font shows the state.
    bold->click();
    QVERIFY(bold->font().bold());
    QVERIFY(d->options().row(2).bold);
    bold->click();
    QVERIFY(!bold->font().bold());
    child<QPushButton>(d, "underlineButton(0)")->click();
    QVERIFY(child<QPushButton>(d, "underlineButton(0)")->font().underline());
    m_so->unload();

    // Colours: the background offers the page colour as "Transparent";
    // a cancelled selector changes nothing.
    QList<std::optional<qint32>> offered;
    QStringList headings;
    std::optional<qint32> answer;
    // The selector is replaced before loading. It records each heading and transparent offer and
    // returns whatever answer holds at the moment of the call, since answer is captured by
    // reference.
    m_so->pickColor = [&](QWidget *, const QString &heading, qint32, std::optional<qint32> transparent) {
        headings << heading;
        offered << transparent;
        return answer;
    };
    d = dlg();
    // The first pick answers nullopt, so the text colour of row 1 stays black and OK stays
    // disabled.
    child<QPushButton>(d, "tcol1(0)")->click();
    QVERIFY(!child<QPushButton>(d, "okbut")->isEnabled());
    QCOMPARE(d->options().row(1).foreColor, Colors::Black);
    answer = 0x0080FF;
    // The second pick answers 0x0080FF for the background of row 3. The button's style sheet shows
    // it as #FF8000, with the stored value's low byte written first.
    child<QPushButton>(d, "bcol1(2)")->click();
    QCOMPARE(d->options().row(3).backColor, 0x0080FF);
    QVERIFY(child<QPushButton>(d, "okbut")->isEnabled());
    QCOMPARE(headings, QStringList({"Text Color", "Paragraph Background Color"}));
    // The text colour is offered no transparent choice. The paragraph background is offered the
    // page colour set above.
    QCOMPARE(offered, (QList<std::optional<qint32>>{std::nullopt, 0x00FFFF}));
    QVERIFY(child<QPushButton>(d, "bcol1(2)")->styleSheet().contains("#FF8000"));
}

void TestSectionOptionsDialog::fontListsFillOnFirstFocus()
{
    SectionOptionsDialog *d = dlg();
    // All three font lists start empty and are filled only when one of them first gets the focus.
    QComboBox *fonts[3] = {child<QComboBox>(d, "fontList(0)"), child<QComboBox>(d, "fontList(1)"),
                           child<QComboBox>(d, "fontList(2)")};
    for (QComboBox *c : fonts)
        QCOMPARE(c->count(), 0);
    QFocusEvent in(QEvent::FocusIn);
    // A FocusIn sent to the middle list fills all three lists with every font family, and each
    // keeps "Arial" as its current text.
    QCoreApplication::sendEvent(fonts[1], &in);
    const int count = fonts[0]->count();
    QCOMPARE(count, QFontDatabase::families().size());
    for (QComboBox *c : fonts) {
        QCOMPARE(c->count(), count);
        QCOMPARE(c->currentText(), QString("Arial")); // the text shown stays
    }
    // A second focus event adds nothing, so the count stays the same.
    QCoreApplication::sendEvent(fonts[2], &in); // filled once only
    QCOMPARE(fonts[2]->count(), count);
    QVERIFY(!child<QPushButton>(d, "okbut")->isEnabled());
}

void TestSectionOptionsDialog::browserStartsAndLists()
{
    const QString pictures = m_home->filePath("pictures");
    // The folder holds two pictures whose extensions differ in case, a text file and a subfolder.
    // Only the pictures are listed as files, and the subfolder is listed on its own.
    SectionOptionsFixture::makePicture(pictures, "a.jpg", 150, 150);
    SectionOptionsFixture::makePicture(pictures, "B.GIF", 150, 150);
    Files::writeAtomic(pictures + "/notes.txt", "x");
    QDir().mkpath(pictures + "/sub");

    // No last folder: the place that holds the work root (the home folder).
    SectionOptionsDialog *d = dlg();
    // browse_Click switches the dialog into its image-browser mode. It changes the title, shows
    // the folder and place lists, and hides Remove and Browse.
    d->browse_Click();
    QCOMPARE(d->windowTitle(), QString("Quillmarket Image Browser"));
    QCOMPARE(d->mode(), SectionOptionsDialog::Mode::ImageBrowser);
    QVERIFY(!child<QWidget>(d, "folderList")->isHidden() && !child<QWidget>(d, "placeList")->isHidden());
    QVERIFY(child<QWidget>(d, "delimg")->isHidden() && child<QWidget>(d, "browse")->isHidden());
    QVERIFY(d->places().contains(d->folder()));
    m_so->unload();

    // With a last folder remembered, the browser starts in it.
    m_main->state().lastFolder = pictures;
    d = dlg();
    d->browse_Click();
    QCOMPARE(d->folder(), pictures);
    QCOMPARE(d->files(), QStringList({"a.jpg", "B.GIF"}));
    QCOMPARE(d->subFolders(), QStringList({"sub"}));
    QVERIFY(d->clickFile("a.jpg"));
    QVERIFY(child<QPushButton>(d, "okbut")->isEnabled());
    // Another folder empties the name and disables OK.
    QVERIFY(d->setFolder(pictures + "/sub"));
    QVERIFY(d->options().imageName.isEmpty());
    QVERIFY(!child<QPushButton>(d, "okbut")->isEnabled());
    QVERIFY(d->files().isEmpty());
    QVERIFY(!d->setFolder(pictures + "/missing"));
    QCOMPARE(d->folder(), pictures + "/sub");
}

// The images folder is listed and previewed through the working folder: a
// link there is none of its pictures, and a link in the folder's place
// shows nothing of where it leads. The browser refuses to go there, saying
// so once; the list the dialog opens with is empty.
void TestSectionOptionsDialog::imagesFolderListedThroughTheWorkingFolder()
{
    const QString pictures = m_home->filePath("pictures");
    // Two different pictures named pic.jpg are made: 300 by 300 in the images folder and 600 by
    // 450 in pictures. The preview size later tells which one was read.
    SectionOptionsFixture::makePicture(imagesPath(), "pic.jpg", 300, 300);
    SectionOptionsFixture::makePicture(pictures, "pic.jpg", 600, 450);
    SectionOptionsFixture::makePicture(pictures, "leaf.jpg", 150, 150);
    // A link inside the images folder that points at a picture elsewhere must not appear among its
    // files.
    QVERIFY(QFile::link(pictures + "/leaf.jpg", imagesPath() + "/linked.jpg"));
    SectionOptionsDialog *d = dlg();
    QCOMPARE(d->files(), QStringList{"pic.jpg"});

    // The images folder becomes a link to pictures while the dialog is up:
    // the picture clicked is read as the working folder reads it, not at all.
    QTemporaryDir away;
    // The images folder is moved aside and replaced by a link to pictures while the dialog is
    // still loaded. Clicking pic.jpg then shows no preview at all, not the picture behind the
    // link.
    QVERIFY(QDir().rename(imagesPath(), away.filePath("images")));
    QVERIFY(QFile::link(pictures, imagesPath()));
    d->show();
    QVERIFY(d->clickFile("pic.jpg"));
    QVERIFY(child<QLabel>(d, "previewImage")->pixmap().isNull());
    m_so->unload();

    d = dlg();
    // A fresh load of the linked folder lists nothing and reports nothing. The refusal is reported
    // only when the browser is asked to go there.
    QVERIFY(d->files().isEmpty());
    QVERIFY(m_dialogs.messages.isEmpty());
    m_main->state().lastFolder = pictures;
    d->browse_Click();
    const QStringList inPictures{"leaf.jpg", "pic.jpg"};
    QCOMPARE(d->files(), inPictures);
    // Going to the linked images folder is refused with exactly one message, and the browser stays
    // in pictures with the same list.
    QVERIFY(!d->setFolder(imagesPath()));
    QCOMPARE(m_dialogs.messages.size(), 1);
    const QString told = m_dialogs.messages.first();
    QVERIFY2(told.contains(imagesPath() + " is a symbolic link; the working folder follows no link."), qPrintable(told));
    QCOMPARE(d->folder(), pictures);
    QCOMPARE(d->files(), inPictures);

    // Put back, the images folder is listed and previewed again.
    QVERIFY(QFile::remove(imagesPath()) && QDir().rename(away.filePath("images"), imagesPath()));
    // Once the real folder is back, a path with a trailing slash is accepted. The preview is 20 by
    // 20, the 300-unit picture divided by 15, so the images folder's own copy was read.
    QVERIFY(d->setFolder(imagesPath() + "/"));
    QCOMPARE(d->files(), QStringList{"pic.jpg"});
    QVERIFY(d->clickFile("pic.jpg"));
    QCOMPARE(child<QLabel>(d, "previewImage")->pixmap().size(), QSize(20, 20));
    // The count is still 1: listing and previewing the restored folder reports nothing new.
    QCOMPARE(m_dialogs.messages.size(), 1);
}

void TestSectionOptionsDialog::browserRefusesUnsafeNames()
{
    const QString pictures = m_home->filePath("odd");
    const QString foreign = QString::fromUtf8("漢字.jpg");
    // The names contain a colon, a backslash, a 0x01 control character, and characters outside
    // Windows-1252. All four are listed, and clicking any of them is refused.
    for (const QString &name : QStringList{"a:b.jpg", "back\\slash.jpg", QString("ctl\x01.jpg"), foreign})
        SectionOptionsFixture::makePicture(pictures, name, 150, 150);
    m_main->state().lastFolder = pictures;
    SectionOptionsDialog *d = dlg();
    d->browse_Click();
    QCOMPARE(d->files().size(), 4);
    for (const QString &name : d->files()) {
        m_dialogs.messages.clear();
        // Each refused click leaves the chosen name empty and produces exactly one message.
        QVERIFY(!d->clickFile(name));
        QVERIFY(d->options().imageName.isEmpty());
        // Each refusal names its own reason.
        QCOMPARE(m_dialogs.messages.size(), 1);
        const QString &message = m_dialogs.messages.first();
        // The name as it is, its control character written out.
        const QString shown = name == QLatin1String("ctl\x01.jpg") ? QStringLiteral("ctl\\x01.jpg") : name;
        QVERIFY2(message.contains(shown), qPrintable(message));
        QVERIFY(!message.contains(QChar(1)));
        // Only the name with non-Latin characters is refused for Windows-1252. The other three are
        // refused for control characters.
        QCOMPARE(message.contains("Windows-1252"), name == foreign);
        QCOMPARE(message.contains("control characters"), name != foreign);
    }
}

void TestSectionOptionsDialog::unreadablePlaceFallsBack()
{
    SectionOptionsDialog *d = dlg();
    d->browse_Click();
    const QString before = d->folder();
    QComboBox *drives = child<QComboBox>(d, "placeList");
    const int shown = drives->currentIndex();
    // A place that does not exist is added to the list and chosen. The list falls back to the
    // index shown before, and the folder does not change.
    drives->addItem(m_home->filePath("no-such-medium"));
    d->choosePlace(drives->count() - 1);
    QCOMPARE(drives->currentIndex(), shown);
    QCOMPARE(d->folder(), before);
}

void TestSectionOptionsDialog::previewBesideTheList()
{
    SectionOptionsFixture::makePicture(imagesPath(), "pic.jpg", 300, 300);
    SectionOptionsDialog *d = dlg();
    d->show();
    QListWidget *list = child<QListWidget>(d, "pictureList");
    // Without a preview the list is 5925/15 = 395 pixels wide. With the preview beside it, the
    // list narrows to 2955/15 = 197.
    QCOMPARE(list->width(), 5925 / 15);
    QVERIFY(d->clickFile("pic.jpg"));
    QCOMPARE(list->width(), 2955 / 15);
    QVERIFY(child<QWidget>(d, "previewBox")->isVisible());
    // A click on the label hides the preview and widens the list again, while the chosen picture
    // stays.
    QTest::mouseClick(child<QLabel>(d, "currentImagesLabel"), Qt::LeftButton);
    QVERIFY(!child<QWidget>(d, "previewBox")->isVisible());
    QCOMPARE(list->width(), 5925 / 15);
    QCOMPARE(child<QLabel>(d, "imageNameLabel")->text(), QString("pic.jpg")); // the choice stays
}

// Moving the highlight in the file list with the keys chooses the file as a
// click does: the name box, the preview and OK follow it. A click on the file
// already highlighted shows it again; a click that moves the highlight runs
// the step once (a refused name is told once).
void TestSectionOptionsDialog::keysInTheFileListChooseThePicture()
{
    startProgram();
    // Opening the project drops the page list down. The test waits for it to close before
    // activating the dialog.
    m_main->pageList()->hidePopup(); // dropped down by the open
    QTRY_VERIFY(!m_main->pageList()->view()->isVisible());
    const QMap<QString, QSize> sizes{{"a.jpg", {20, 20}}, {"b.jpg", {30, 10}}, {"c.jpg", {12, 40}}};
    for (auto it = sizes.cbegin(); it != sizes.cend(); ++it)
        SectionOptionsFixture::makePicture(imagesPath(), it.key(), it.value().width() * 15, it.value().height() * 15);
    SectionOptionsFixture::makePicture(imagesPath(), "d:e.jpg", 150, 150);
    m_drivers << [&](QDialog *dialog) {
        auto *d = static_cast<SectionOptionsDialog *>(dialog);
        d->show();
        QVERIFY(QTest::qWaitForWindowExposed(d));
        UiDriver::activate(d);
        QListWidget *list = child<QListWidget>(d, "pictureList");
        QLabel *name = child<QLabel>(d, "imageNameLabel");
        QLabel *preview = child<QLabel>(d, "previewImage");
        QWidget *previewPanel = child<QWidget>(d, "previewBox");
        QCOMPARE(d->files(), (QStringList{"a.jpg", "b.jpg", "c.jpg", "d:e.jpg"}));
        // Clicks at the centre of a row's rectangle in the viewport, as a user would.
        auto clickOn = [&](int row) {
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
        };
        // Checks that a file is chosen everywhere at once: the name label, the option's name, a
        // visible preview and the preview size made for that file.
        auto shows = [&](const QString &file) {
            QCOMPARE(name->text(), file);
            QCOMPARE(d->options().imageName, file.toLatin1());
            QVERIFY(previewPanel->isVisible());
            QCOMPARE(preview->pixmap().size(), sizes.value(file));
        };
        clickOn(0);
        shows("a.jpg");
        QVERIFY(list->hasFocus());
        QTest::keyClick(list, Qt::Key_Down);
        shows("b.jpg");
        // End moves the highlight to d:e.jpg, which is refused once while b.jpg stays chosen. The
        // highlight still moved, because Up then lands on c.jpg, row 2.
        QTest::keyClick(list, Qt::Key_End);
        QCOMPARE(m_dialogs.messages.size(), 1); // "d:e.jpg" refused, once
        QCOMPARE(name->text(), QString("b.jpg"));
        QTest::keyClick(list, Qt::Key_Up);
        shows("c.jpg");
        QTest::keyClick(list, Qt::Key_Home);
        shows("a.jpg");
        QTest::keyClick(list, Qt::Key_Down);
        shows("b.jpg");

        // A click on the bare dialog hides the preview; a click on the file
        // highlighted shows it again.
        QTest::mouseClick(child<QLabel>(d, "currentImagesLabel"), Qt::LeftButton);
        QVERIFY(!previewPanel->isVisible());
        clickOn(1);
        shows("b.jpg");
        m_dialogs.messages.clear();
        // A click that moves the highlight onto the refused row reports it once. The click back on
        // row 1 chooses b.jpg again.
        clickOn(3);
        QCOMPARE(m_dialogs.messages.size(), 1);
        clickOn(1);
        shows("b.jpg");

        QPushButton *ok = child<QPushButton>(d, "okbut");
        QVERIFY(ok->isEnabled());
        QTest::mouseClick(ok, Qt::LeftButton);
    };
    clickOptionsButton(1);
    QVERIFY(m_drivers.isEmpty());
    QVERIFY(!m_so->isLoaded());
    // OK applies the last file chosen to slot 1.
    QCOMPARE(m_main->page().slot(1).imageFile(), QByteArray("b.jpg"));
}

// A click on any bare part of the dialog hides the preview, as the file list
// losing the focus does; the chosen name stays.
void TestSectionOptionsDialog::backgroundClicksHideThePreview_data()
{
    QTest::addColumn<QString>("target");
    // The click point is in the target's own coordinates.
    QTest::addColumn<QPoint>("at"); // (-1, -1): the middle
    QTest::newRow("currentImagesLabel") << "currentImagesLabel" << QPoint(-1, -1);
    QTest::newRow("textOptionsLabel") << "textOptionsLabel" << QPoint(-1, -1);
    QTest::newRow("paragraphCountLabel") << "paragraphCountLabel" << QPoint(-1, -1);
    QTest::newRow("sectionTypeBox") << "sectionTypeBox" << QPoint(4, 4);
    // Between the count buttons "0" and "1" of the paragraph-count panel.
    QTest::newRow("paragraphCountBox") << "paragraphCountBox" << QPoint(465 / 15, 10);
}

void TestSectionOptionsDialog::backgroundClicksHideThePreview()
{
    QFETCH(QString, target);
    QFETCH(QPoint, at);
    // A 300 by 300 picture is chosen by clicking its row, which shows the preview and narrows the
    // list to 197 pixels.
    SectionOptionsFixture::makePicture(imagesPath(), "pic.jpg", 300, 300);
    SectionOptionsDialog *d = dlg();
    d->show();
    QVERIFY(QTest::qWaitForWindowExposed(d));
    QListWidget *list = child<QListWidget>(d, "pictureList");
    QCOMPARE(list->count(), 1);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
    QVERIFY(child<QWidget>(d, "previewBox")->isVisible());
    QCOMPARE(list->width(), 2955 / 15);

    QWidget *w = child<QWidget>(d, target);
    if (at == QPoint(-1, -1))
        at = w->rect().center();
    // The target must have no child widget under the point, so the click reaches the target
    // itself.
    QCOMPARE(w->childAt(at), nullptr); // a user's click lands on the target itself
    QTest::mouseClick(w, Qt::LeftButton, {}, at);
    QVERIFY(!child<QWidget>(d, "previewBox")->isVisible());
    QCOMPARE(list->width(), 5925 / 15);
    QCOMPARE(child<QLabel>(d, "imageNameLabel")->text(), QString("pic.jpg"));
    // The paragraph count stays at the loaded 1, so a click on the count panel's background
    // chooses nothing.
    QCOMPARE(d->options().paragraphCount, 1); // the panel's click chooses no count
}

// Like a drive list, the places list reacts only to a real change: choosing
// the place shown keeps the folder and the chosen picture.
void TestSectionOptionsDialog::choosingTheShownPlaceChangesNothing()
{
    const QByteArray oldHome = qgetenv("HOME");
    // HOME points at the temporary folder for this test, so the home folder is one of the places.
    // The scope guard puts the old value back however the test ends.
    qputenv("HOME", m_home->path().toUtf8());
    const auto restore = qScopeGuard([&] { qputenv("HOME", oldHome); });
    const QString pictures = m_home->filePath("pictures");
    SectionOptionsFixture::makePicture(pictures, "a.jpg", 150, 150);
    m_main->state().lastFolder = pictures;
    SectionOptionsDialog *d = dlg();
    d->browse_Click();
    d->show();
    QVERIFY(QTest::qWaitForWindowExposed(d));
    QComboBox *drives = child<QComboBox>(d, "placeList");
    // The pictures folder lies under the home folder, so the place shown is the home path.
    QCOMPARE(drives->currentText(), m_home->path());
    QListWidget *files = child<QListWidget>(d, "pictureList");
    QTest::mouseClick(files->viewport(), Qt::LeftButton, {}, files->visualItemRect(files->item(0)).center());
    QCOMPARE(d->options().imageName, QByteArray("a.jpg"));

    // The user opens the list and takes the entry already shown.
    auto chooseFromList = [&](int index) {
        drives->setFocus();
        drives->showPopup();
        QAbstractItemView *popup = drives->view();
        QTRY_VERIFY(popup->isVisible());
        popup->setCurrentIndex(popup->model()->index(index, 0));
        QTest::keyClick(popup, Qt::Key_Return);
        QTRY_VERIFY(!popup->isVisible());
    };
    // Confirming the index already shown changes nothing: the folder, the chosen picture, its
    // label, OK and the file list all stay.
    chooseFromList(drives->currentIndex());
    QCOMPARE(d->folder(), pictures);
    QCOMPARE(d->options().imageName, QByteArray("a.jpg"));
    QCOMPARE(child<QLabel>(d, "imageNameLabel")->text(), QString("a.jpg"));
    QVERIFY(child<QPushButton>(d, "okbut")->isEnabled());
    QCOMPARE(d->files(), QStringList{"a.jpg"});

    // Gone up out of the home folder, the list shows the place that holds the
    // folder; choosing the home folder then is a change again.
    QListWidget *folders = child<QListWidget>(d, "folderList");
    // Row 0 of the folder list is "[..]", confirmed twice: pictures goes up to the home folder,
    // then to the home folder's parent.
    for (int up = 0; up < 2; ++up) {
        folders->setFocus();
        folders->setCurrentRow(0); // "[..]"
        QTest::keyClick(folders, Qt::Key_Return);
    }
    // QFileInfo::path() of the home folder is its parent, where the two steps up end.
    QCOMPARE(d->folder(), QFileInfo(m_home->path()).path());
    QCOMPARE(drives->currentText(), QString("/"));
    // In the parent, the shown place is "/", so choosing the home folder is a real change: the
    // browser goes there and the chosen name is cleared.
    chooseFromList(d->places().indexOf(m_home->path()));
    QCOMPARE(d->folder(), m_home->path());
    QCOMPARE(drives->currentText(), m_home->path());
    QVERIFY(d->options().imageName.isEmpty());
}

void TestSectionOptionsDialog::doubleClickCopiesFromOtherFolder()
{
    const QString pictures = m_home->filePath("pictures");
    SectionOptionsFixture::makePicture(pictures, "photo.jpg", 1500, 1500);
    m_main->state().lastFolder = pictures;
    // A double click on a picture in another folder closes the dialog and applies the picture,
    // without a separate OK.
    m_drivers << [](QDialog *d) { static_cast<SectionOptionsDialog *>(d)->doubleClickFile("photo.jpg"); };
    m_main->menuAction("mnuInsertImage")->setEnabled(true);
    m_main->menuAction("mnuInsertImage")->trigger();
    QVERIFY(m_drivers.isEmpty());
    QVERIFY(!m_so->isLoaded());
    // The picture is copied into the images folder and named in slot 0, while the source file and
    // the remembered folder stay as they were.
    QVERIFY(QFile::exists(imagesPath() + "/photo.jpg"));
    QCOMPARE(m_main->page().slot(0).bar.caption, QByteArray("photo.jpg"));
    QCOMPARE(m_main->state().lastFolder, pictures);
    QVERIFY(QFile::exists(pictures + "/photo.jpg")); // the source stays
}

void TestSectionOptionsDialog::pageBackground()
{
    const QString pictures = m_home->filePath("pictures");
    SectionOptionsFixture::makePicture(pictures, "tile.jpg", 300, 300);
    // Without a picture: OK and Remove disabled; choosing one from another folder.
    m_drivers << [&](QDialog *d) {
        // Loaded for the page background, the dialog gets another title and heading and hides the
        // cart box. With no picture yet, OK and Remove are both disabled.
        auto *dialog = static_cast<SectionOptionsDialog *>(d);
        QCOMPARE(d->windowTitle(), QString("Load Image File"));
        QCOMPARE(child<QLabel>(d, "imageHeading")->text(), QString("Tile Background Image"));
        QVERIFY(child<QWidget>(d, "cartshow")->isHidden());
        QVERIFY(!child<QPushButton>(d, "okbut")->isEnabled());
        QVERIFY(!child<QPushButton>(d, "delimg")->isEnabled());
        child<QPushButton>(d, "browse")->click();
        // The driver browses, goes to pictures, clicks the tile and calls okbut_Click itself.
        dialog->setFolder(pictures);
        dialog->clickFile("tile.jpg");
        dialog->okbut_Click();
    };
    m_so->pageBackgroundImage();
    // The tile is copied into the images folder and named as the page background, and slot 0 stays
    // current.
    QCOMPARE(m_main->page().settings.backgroundImage, QByteArray("tile.jpg"));
    QVERIFY(QFile::exists(imagesPath() + "/tile.jpg"));
    QCOMPARE(m_main->state().currentSection, qint16(0));
    QCOMPARE(m_main->state().modified, qint16(UnsavedChanges));

    // With a picture: its name shown, OK and Remove enabled; Remove takes it off.
    m_main->state().modified = NotModified;
    // Reopened with the tile set, its name is shown and both OK and Remove are enabled.
    m_drivers << [&](QDialog *d) {
        QCOMPARE(child<QLabel>(d, "imageNameLabel")->text(), QString("tile.jpg"));
        QVERIFY(child<QPushButton>(d, "okbut")->isEnabled());
        QVERIFY(child<QPushButton>(d, "delimg")->isEnabled());
        child<QPushButton>(d, "delimg")->click();
    };
    m_so->pageBackgroundImage();
    // Remove clears the background name and leaves the copied file in the images folder. The test
    // expects modified to stay NotModified here.
    QVERIFY(m_main->page().settings.backgroundImage.isEmpty());
    QVERIFY(QFile::exists(imagesPath() + "/tile.jpg"));
    QCOMPARE(m_main->state().modified, qint16(NotModified));
}

void TestSectionOptionsDialog::addSectionPanel()
{
    setUpSections("FF");
    m_main->state().currentSection = 1;
    QStringList calls;
    auto insert = [&](const char *name) {
        return [&calls, name](Page &, ProgramState &state, const TextMeasurer &) {
            calls << QString("%1 %2").arg(name).arg(state.currentSection);
            return true;
        };
    };
    m_so->commands.below = insert("below");
    m_so->commands.above = insert("above");
    m_so->commands.left = insert("left");
    bool pasteSeen = false;
    // The right insert takes the paste flag and reports through pastedNow whether it pasted. Here
    // it always says it did.
    m_so->commands.right = [&](Page &, ProgramState &, const TextMeasurer &, bool paste, bool *pastedNow) {
        pasteSeen = paste;
        *pastedNow = true;
        return true;
    };
    m_drivers << [](QDialog *d) {
        QCOMPARE(static_cast<SectionOptionsDialog *>(d)->mode(), SectionOptionsDialog::Mode::AddSection);
        QVERIFY(child<QWidget>(d, "tap")->isHidden());
        QVERIFY(!child<QWidget>(d, "addsec")->isHidden());
        // In add-section mode the options page is hidden and the add panel shown, and the dialog
        // is 4000/15 - 10 = 256 pixels wide.
        QCOMPARE(d->width(), 4000 / 15 - 10);
        child<QCheckBox>(d, "pasteCheck")->setChecked(true);
        child<QPushButton>(d, "down")->click();
    };
    m_main->menuAction("mnuAddSection")->setEnabled(true);
    m_main->menuAction("mnuAddSection")->trigger();
    // Down runs only the below command, with slot 1 current. Because that command did not paste,
    // paste stays requested.
    QCOMPARE(calls, QStringList({"below 1"}));
    QVERIFY(!m_so->isLoaded());
    QCOMPARE(m_main->state().pastePending, qint16(PasteRequested));

    // The right insert that pasted at once leaves no paste pending.
    m_drivers << [](QDialog *d) {
        child<QCheckBox>(d, "pasteCheck")->setChecked(true);
        child<QPushButton>(d, "toright")->click();
    };
    m_so->addSectionMenu();
    // The right command received the ticked paste, and since it pasted at once no paste is left
    // pending.
    QVERIFY(pasteSeen);
    QCOMPARE(m_main->state().pastePending, qint16(NoPaste));
}

void TestSectionOptionsDialog::arrowsAndDeleteMoveSections()
{
    // The arrangement's operations behind the arrows and Delete Section.
    setUpSections("FF");
    m_main->state().currentSection = 0;
    m_drivers << [](QDialog *d) { child<QPushButton>(d, "down")->click(); };
    m_so->addSectionMenu();
    QVERIFY(!m_so->isLoaded());
    const Page &page = m_main->page();
    // Down at slot 0 of two sections puts a new section in slot 1 and moves "Text 1" to slot 2. It
    // records slot 1 as the new section and keeps slot 0 current.
    QVERIFY(page.slot(2).boxVisible);
    QCOMPARE(page.slot(0).paragraph(1).caption, QByteArray("Text 0"));
    QCOMPARE(page.slot(2).paragraph(1).caption, QByteArray("Text 1"));
    QCOMPARE(m_main->state().newSectionIndex, qint16(1));
    QCOMPARE(m_main->state().currentSection, qint16(0));

    m_main->state().currentSection = 1;
    m_drivers << [](QDialog *d) {
        QVERIFY(child<QPushButton>(d, "delbut")->isEnabled());
        child<QPushButton>(d, "delbut")->click();
    };
    // Deleting the new section in slot 1 brings "Text 1" back up and hides slot 2.
    m_so->sectionOptionsMenu();
    QVERIFY(!m_so->isLoaded());
    QVERIFY(!page.slot(2).boxVisible);
    QCOMPARE(page.slot(1).paragraph(1).caption, QByteArray("Text 1"));
}

void TestSectionOptionsDialog::addingUnderTheLastAppliesTheOptions_data()
{
    QTest::addColumn<int>("slot");
    QTest::addColumn<bool>("applied");
    QTest::addColumn<bool>("pictureLost"); // a picture chosen elsewhere, gone before the arrow
    // With "FF", slot 1 is the last section and slot 0 is followed by slot 1.
    QTest::newRow("under the last section: the changes reach it") << 1 << true << false;
    QTest::newRow("under a section followed by others: it keeps its options") << 0 << false << false;
    QTest::newRow("under the last section, a picture that cannot be read: nothing is added") << 1 << false << true;
}

// The options changed in the dialog before "Below current section" reach the
// section only when the new one is appended under it. A picture they cannot
// take into the images folder stops the command: nothing changes, and the
// user hears why once.
void TestSectionOptionsDialog::addingUnderTheLastAppliesTheOptions()
{
    QFETCH(int, slot);
    QFETCH(bool, applied);
    QFETCH(bool, pictureLost);
    // Two full-width sections. The section under the current one is the new one in each row.
    setUpSections("FF");
    m_main->state().currentSection = qint16(slot);
    const QString pictures = m_home->filePath("pictures");
    SectionOptionsFixture::makePicture(pictures, "photo.jpg", 1500, 1500);
    // A copy of the page taken before the dialog, so the case where nothing is added can compare
    // every slot.
    const Page before = m_main->page();
    const qint16 busyBefore = m_main->state().busyState;
    m_drivers << [&](QDialog *dialog) {
        auto *d = static_cast<SectionOptionsDialog *>(dialog);
        // The options are changed with setChecked rather than clicks, then Add and Down are
        // pressed in the same dialog.
        child<QCheckBox>(d, "unsec")->setChecked(true);
        child<QRadioButton>(d, "para2")->setChecked(true);
        if (pictureLost) {
            QVERIFY(d->setFolder(pictures));
            QVERIFY(d->clickFile("photo.jpg"));
            // The picture is removed after being chosen and before the arrow, so taking it into
            // the images folder must fail.
            QVERIFY(QFile::remove(pictures + "/photo.jpg"));
        }
        child<QPushButton>(d, "addbut")->click();
        child<QPushButton>(d, "down")->click();
    };
    m_so->optionsButtonClicked(slot);
    QVERIFY(!m_so->isLoaded());
    const Page &page = m_main->page();
    if (pictureLost) {
        QCOMPARE(m_dialogs.messages.size(), 1);
        QVERIFY2(m_dialogs.messages.first().startsWith("The section was not added: ")
                     && m_dialogs.messages.first().contains("photo.jpg could not be read"),
                 qPrintable(m_dialogs.messages.first()));
        // When the picture cannot be read, the slots, the images folder and the busy state all
        // stay as they were.
        QVERIFY(page.slots == before.slots);
        QVERIFY(!QFile::exists(imagesPath() + "/photo.jpg"));
        QCOMPARE(m_main->state().busyState, busyBefore);
        return;
    }
    QVERIFY(m_dialogs.messages.isEmpty());
    QVERIFY(page.slot(2).boxVisible);
    // The underline bar and paragraph 2 become visible only when the options were applied to the
    // section.
    QCOMPARE(page.slot(slot).bar.visible, applied);
    QCOMPARE(page.slot(slot).paragraph(2).visible, applied);
    // The section keeps its own caption, and the slot under it, the new section, has none.
    QCOMPARE(page.slot(slot).paragraph(1).caption, QByteArray("Text ") + QByteArray::number(slot));
    QVERIFY(page.slot(slot + 1).paragraph(1).caption.isEmpty());
    if (!applied)
        QCOMPARE(page.slot(2).paragraph(1).caption, QByteArray("Text 1"));
    QCOMPARE(m_main->state().busyState, qint16(Idle));
}

void TestSectionOptionsDialog::removeImageMenu()
{
    SectionOptionsFixture::makePicture(imagesPath(), "pic.jpg", 1500, 1500);
    m_drivers << [](QDialog *d) {
        auto *dialog = static_cast<SectionOptionsDialog *>(d);
        // The picture is chosen from the images folder and applied to slot 0 through the Section
        // Options menu.
        dialog->clickFile("pic.jpg");
        dialog->okbut_Click();
    };
    m_so->sectionOptionsMenu();
    QCOMPARE(m_main->page().slot(0).bar.caption, QByteArray("pic.jpg"));
    m_main->menuAction("mnuRemoveImage")->setEnabled(true);
    // The Remove Current Image menu clears the name and the width without loading the dialog, and
    // leaves the file on disk.
    m_main->menuAction("mnuRemoveImage")->trigger();
    QVERIFY(m_main->page().slot(0).bar.caption.isEmpty());
    QCOMPARE(m_main->page().slot(0).image.width, 0.f);
    QVERIFY(!m_so->isLoaded());
    QVERIFY(QFile::exists(imagesPath() + "/pic.jpg"));
}

void TestSectionOptionsDialog::refreshImages()
{
    setUpSections("FF");
    const QString path = SectionOptionsFixture::makePicture(imagesPath(), "pic.jpg", 1500, 1500);
    m_main->state().currentSection = 1;
    m_drivers << [](QDialog *d) {
        static_cast<SectionOptionsDialog *>(d)->clickFile("pic.jpg");
        static_cast<SectionOptionsDialog *>(d)->okbut_Click();
    };
    m_so->sectionOptionsMenu();
    // The 1500-unit width read when the picture was applied.
    QCOMPARE(m_main->page().slot(1).image.width, 1500.f);
    // The picture changes on disk; Refresh Images reads it anew.
    SectionOptionsFixture::makePicture(imagesPath(), "pic.jpg", 3000, 1500);
    m_main->state().modified = NotModified;
    m_main->mnuRefresh_Click();
    QCOMPARE(m_main->page().slot(1).image.width, 3000.f);
    QCOMPARE(m_main->state().modified, qint16(UnsavedChanges));
    QVERIFY(!m_so->isLoaded());
    Q_UNUSED(path);
}

void TestSectionOptionsDialog::linkManagerFromMenu()
{
    // A picture name on slot 0 is shown in the Link Manager's image name box.
    m_main->page().slot(0).bar.caption = "pic.jpg";
    m_main->state().modified = NotModified;
    m_drivers << [](QDialog *d) {
        QCOMPARE(d->objectName(), QString("linkman"));
        QCOMPARE(d->windowTitle(), QString("Quill Market Link Manager"));
        QCOMPARE(child<QLineEdit>(d, "imageNameBox")->text(), QString("pic.jpg"));
        child<QLineEdit>(d, "sectionNameBox")->setText("intro");
        child<QLineEdit>(d, "linkTextBox")->setText("Shop");
        child<QLineEdit>(d, "linkAddressBox")->setText("page.html");
        child<QComboBox>(d, "text7")->setEditText("_blank");
        // Remove is disabled at first, before the list has the focus.
        QVERIFY(!child<QPushButton>(d, "removeButton")->isEnabled()); // Remove and Edit until the list has the focus
        // add() puts the typed link in the list. The second link typed afterwards is never added
        // by hand.
        static_cast<LinkManagerDialog *>(d)->add();
        QCOMPARE(child<QListWidget>(d, "linkList")->count(), 1);
        child<QLineEdit>(d, "imageAddressBox")->setText("big.html");
        child<QLineEdit>(d, "altTextBox")->setText("A pen");
        // A link still being typed is saved when the dialog closes.
        child<QLineEdit>(d, "linkTextBox")->setText("Home");
        child<QLineEdit>(d, "linkAddressBox")->setText("index.html");
        child<QPushButton>(d, "closeButton")->click();
    };
    m_main->menuAction("linkallmenu")->setEnabled(true);
    m_main->menuAction("linkallmenu")->trigger();
    const WorkFolder &work = m_main->state().work;
    // The link file holds the added link and then the one saved on close, in that order. The
    // section name, the image address and the alternative text each go to their own file.
    QCOMPARE(work.read("url0.tmp").bytes, QByteArray("Shop\x01page.html\x04 target=\x04_blank\x02Home\x01index.html\x02"));
    QCOMPARE(work.read("sid0.tmp").bytes, QByteArray("intro"));
    QCOMPARE(work.read("img0.tmp").bytes, QByteArray("big.html"));
    QCOMPARE(work.read("alt0.tmp").bytes, QByteArray("A pen"));
    QCOMPARE(m_main->state().modified, qint16(UnsavedChanges));

    // Opened again: the list, and Edit takes a link back.
    m_drivers << [](QDialog *d) {
        auto *links = static_cast<LinkManagerDialog *>(d);
        QListWidget *list = child<QListWidget>(d, "linkList");
        QCOMPARE(list->count(), 2);
        QCOMPARE(child<QLineEdit>(d, "sectionNameBox")->text(), QString("intro"));
        // Whichever row "Shop" is in, it is chosen. edit() moves it back into the fields and out
        // of the list.
        list->setCurrentRow(list->findItems("Shop", Qt::MatchStartsWith).first() == list->item(0) ? 0 : 1);
        links->edit();
        QCOMPARE(child<QLineEdit>(d, "linkTextBox")->text(), QString("Shop"));
        QCOMPARE(child<QLineEdit>(d, "linkAddressBox")->text(), QString("page.html"));
        QCOMPARE(child<QComboBox>(d, "text7")->currentText(), QString("_blank"));
        QCOMPARE(list->count(), 1);
    };
    // Closing writes the link under edit back after the remaining one, so "Home" now comes first
    // in the file.
    m_so->linksInSectionMenu();
    // Closing wrote the edited link back, at the end.
    QCOMPARE(work.read("url0.tmp").bytes, QByteArray("Home\x01index.html\x02Shop\x01page.html\x04 target=\x04_blank\x02"));
}

void TestSectionOptionsDialog::linkButtonDisablesImageLink()
{
    // The loop runs three times: no picture, the cart picture and a real picture. Only the real
    // picture enables the image address and is shown by name.
    for (const QByteArray &image : {QByteArray(), Marks::CartImageName, QByteArray("pic.jpg")}) {
        m_main->page().slot(0).bar.caption = image;
        bool enabled = false;
        QString shown;
        // The driver writes into locals captured by reference. It runs during the click below,
        // while they still exist.
        m_drivers << [&](QDialog *d) {
            enabled = child<QLineEdit>(d, "imageAddressBox")->isEnabled();
            shown = child<QLineEdit>(d, "imageNameBox")->text();
        };
        SectionOptionsDialog *d = dlg();
        child<QPushButton>(d, "linkbut")->click();
        // OK is enabled after the Link Manager has been used from the dialog.
        QVERIFY(child<QPushButton>(d, "okbut")->isEnabled());
        QCOMPARE(enabled, image == "pic.jpg");
        QCOMPARE(shown, image == "pic.jpg" ? QString("pic.jpg") : QString());
        m_so->unload();
    }
}

// The link list is in alphabetical order with letter case ignored, whatever
// the file order; the dialog has no Cancel, so Esc leaves it open.
void TestSectionOptionsDialog::linkListOrderAndNoEscape()
{
    m_drivers << [](QDialog *d) {
        d->show();
        d->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(d));
        QLineEdit *address = child<QLineEdit>(d, "linkAddressBox");
        // The focus starts in the address box, and Escape there leaves the dialog open.
        QCOMPARE(QApplication::focusWidget(), address);
        QTest::keyClick(address, Qt::Key_Escape);
        QVERIFY(d->isVisible());

        QLineEdit *linkText = child<QLineEdit>(d, "linkTextBox");
        // Links are typed and added in the order zeta, Shop, apple, Bread.
        for (const char *word : {"zeta", "Shop", "apple", "Bread"}) {
            linkText->setFocus();
            QTest::keyClicks(linkText, QLatin1String(word));
            address->setFocus();
            QTest::keyClicks(address, QLatin1String(word) + QLatin1String(".html"));
            QTest::mouseClick(child<QPushButton>(d, "addButton"), Qt::LeftButton);
        }
        QListWidget *list = child<QListWidget>(d, "linkList");
        QStringList shown;
        for (int i = 0; i < list->count(); ++i)
            shown << list->item(i)->text().section(QLatin1Char(' '), 0, 0);
        QCOMPARE(shown, QStringList({"apple", "Bread", "Shop", "zeta"}));

        // Esc from the list and from the fields changes nothing either.
        list->setFocus();
        QTest::keyClick(list, Qt::Key_Escape);
        QTest::keyClick(child<QLineEdit>(d, "altTextBox"), Qt::Key_Escape);
        QVERIFY(d->isVisible());
        QCOMPARE(list->count(), 4);
        QTest::mouseClick(child<QPushButton>(d, "closeButton"), Qt::LeftButton);
        QVERIFY(!d->isVisible());
    };
    m_main->menuAction("linkallmenu")->setEnabled(true);
    m_main->menuAction("linkallmenu")->trigger();
    // The queue is empty, so the close click above ended the dialog.
    QVERIFY(m_drivers.isEmpty());
    // The file keeps the order the links were added in.
    QCOMPARE(m_main->state().work.read("url0.tmp").bytes,
             QByteArray("zeta\x01zeta.html\x02Shop\x01Shop.html\x02"
                        "apple\x01" "apple.html\x02" "Bread\x01" "Bread.html\x02"));
}

// OK with nothing changed (as Refresh Images runs it on every section with a
// picture), and the arrangement's placing of a moved section (its options
// loaded and applied while Busy), leave a section of every kind exactly as
// it was: its slot and the others, the working folder's files and the page
// store.
void TestSectionOptionsDialog::okWithNothingChangedKeepsTheSection_data()
{
    QTest::addColumn<QString>("kind");
    // Fourteen kinds, covering every branch of makeSection and each input type.
    for (const char *kind : {"text 1", "text 3", "image left", "image centre", "image right", "shop item",
                             "input E-MAIL", "input TEXTBOX", "input CHECKBOX", "input TEXT AREA",
                             "input OPTION BUTTON", "input SUBMIT BUTTON", "plain html", "cart"})
        QTest::newRow(kind) << QString::fromLatin1(kind);
}

void TestSectionOptionsDialog::okWithNothingChangedKeepsTheSection()
{
    QFETCH(QString, kind);
    startProgram();
    // Slot 1 sits between the sections in slots 0 and 2, so any change that spills into the
    // neighbouring slots is caught.
    const int slot = 1; // a section above and one below it
    makeSection(kind, slot);
    if (QTest::currentTestFailed())
        return;
    const PageSnapshot before = PageSnapshot::of(*m_main);

    m_drivers << [](QDialog *d) {
        // With nothing changed, OK is disabled. okbut_Click is called directly, as Refresh Images
        // does.
        QVERIFY(!child<QPushButton>(d, "okbut")->isEnabled());
        static_cast<SectionOptionsDialog *>(d)->okbut_Click();
    };
    clickOptionsButton(slot);
    QVERIFY(m_drivers.isEmpty());
    QVERIFY(!m_so->isLoaded());
    compareSnapshots(PageSnapshot::of(*m_main), before);
    if (QTest::currentTestFailed())
        return;

    // Placing the section again while Busy, with its own alignment read back, must also leave
    // every part unchanged. Idle is set back afterwards.
    ProgramState &state = m_main->state();
    state.busyState = Busy;
    SectionArrangement::placeSection(m_main->page(), state, Arrangement::hooksFor(m_main.get()), slot,
                                     SectionArrangement::readImageAlignment(m_main->page().slot(slot)));
    state.busyState = Idle;
    compareSnapshots(PageSnapshot::of(*m_main), before);
    QVERIFY(m_dialogs.messages.isEmpty());
}

void TestSectionOptionsDialog::plainHtmlOverAPictureShowsNoneOfIt_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("left") << "image left";
    QTest::newRow("centre") << "image centre";
    QTest::newRow("right") << "image right";
}

// A section with a picture made plain HTML: the picture is gone from the
// store and from the screen once the window has been drawn again.
void TestSectionOptionsDialog::plainHtmlOverAPictureShowsNoneOfIt()
{
    QFETCH(QString, kind);
    startProgram();
    QVERIFY(QTest::qWaitForWindowExposed(m_main.get()));
    const int slot = 1;
    makeSection(kind, slot); // a red picture, 200 x 100 pixels
    if (QTest::currentTestFailed())
        return;
    DesignWindow *design = m_main->designWindow();
    // Red pixels on the screen (the window's backing store) in an area of the design window.
    const auto redIn = [&](const QRect &area) {
        QCoreApplication::processEvents();
        const QImage shot =
            m_main->screen()->grabWindow(m_main->winId()).toImage().convertToFormat(QImage::Format_RGB32);
        // The area is mapped into main-window coordinates and clipped to the grabbed image.
        const QRect onScreen = QRect(design->mapTo(m_main.get(), area.topLeft()), area.size()).intersected(shot.rect());
        int red = 0;
        for (int y = onScreen.top(); y <= onScreen.bottom(); ++y)
            for (int x = onScreen.left(); x <= onScreen.right(); ++x) {
                const QColor c = shot.pixelColor(x, y);
                red += c.red() > 200 && c.green() < 60 && c.blue() < 60;
            }
        return red;
    };
    // More than 100 × 50 = 5000 red pixels, a quarter of the 200 × 100 picture, must show before
    // the change.
    QVERIFY(redIn(design->imageRect(slot)) > 100 * 50);

    applyInDialog(slot, [](SectionOptionsDialog *d) { child<QRadioButton>(d, "plain")->click(); });
    const SectionSlot &s = m_main->page().slot(slot);
    QVERIFY(s.paragraph(1).caption.startsWith(Marks::HtmlMarker));
    // After Plain is chosen, the store no longer names the picture and the whole design window
    // shows no red pixel.
    QVERIFY(!ComposePageStore(m_main->page(), m_main->state().loadedPageName, m_main->state().work).contains("pen.jpg"));
    QCOMPARE(redIn(design->rect()), 0);
}

// Remove on a cart section whose "Shopping Cart" box is still ticked takes the
// cart picture off for good: the OK that Remove runs must not put it back.
// The same from Remove Current Image, with the dialog closed.
void TestSectionOptionsDialog::removeCartPictureWithCartStillTicked()
{
    startProgram();
    const int slot = 1;
    const SectionSlot &s = m_main->page().slot(slot);
    auto tickCart = [](SectionOptionsDialog *d) { child<QCheckBox>(d, "cartshow")->click(); };
    // Checks that the cart picture is gone from the slot and from the store. It then reopens the
    // dialog, checks the cart box is unticked with no name shown, and cancels.
    auto checkRemoved = [&] {
        QVERIFY(s.imageFile().isEmpty());
        QCOMPARE(s.image.width, 0.f);
        QCOMPARE(s.image.height, 0.f);
        QVERIFY(s.image.picturePath.isEmpty());
        QVERIFY(!ComposePageStore(m_main->page(), "index.html", m_main->state().work).contains(Marks::CartImageName));
        QVERIFY(!m_so->isLoaded());
        // Opened again, the section shows no cart.
        m_drivers << [](QDialog *d) {
            QVERIFY(!child<QCheckBox>(d, "cartshow")->isChecked());
            QVERIFY(child<QLabel>(d, "imageNameLabel")->text().isEmpty());
            child<QPushButton>(d, "Cancelbut")->click();
        };
        clickOptionsButton(slot);
        QVERIFY(m_drivers.isEmpty());
    };

    // Route one: tick the cart, then press Remove in the dialog while the box is still ticked.
    applyInDialog(slot, tickCart);
    QCOMPARE(s.imageFile(), Marks::CartImageName);
    m_drivers << [](QDialog *d) {
        QVERIFY(child<QCheckBox>(d, "cartshow")->isChecked());
        child<QPushButton>(d, "delimg")->click();
    };
    clickOptionsButton(slot);
    QVERIFY(m_drivers.isEmpty());
    checkRemoved();

    applyInDialog(slot, tickCart);
    QCOMPARE(s.imageFile(), Marks::CartImageName);
    m_main->state().currentSection = qint16(slot);
    // Route two: tick the cart again, then refresh the menus, which must enable Remove Current
    // Image, and trigger it with the dialog closed.
    m_main->refreshMenus();
    QAction *remove = m_main->menuAction("mnuRemoveImage");
    QVERIFY(remove->isEnabled());
    remove->trigger();
    checkRemoved();
}

// A link file there that cannot be read is told once, as the Link Manager
// opens, naming the file; no link can be typed, added or removed, so the
// file is never replaced by a new one without the links it holds. The
// section name is still written.
void TestSectionOptionsDialog::linkAddWhenLinkFileCannotBeRead()
{
    startProgram();
    const int slot = 1;
    const WorkFolder &work = m_main->state().work;
    const QString linkFile = work.filePath(SectionFiles::linkFile(slot));
    // A socket in the link file's place: it exists, and nobody, root
    // included, can open it to read. A socket's address holds at most 107
    // bytes, fewer than a temporary folder's path may take: the socket is
    // bound through the working folder's descriptor, a short path to it.
    const int folder = ::open(QFile::encodeName(work.path()).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    QVERIFY(folder >= 0);
    const auto closeFolder = qScopeGuard([folder] { ::close(folder); });
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    QVERIFY(fd >= 0);
    const auto closeSocket = qScopeGuard([fd] { ::close(fd); });
    // The address is zero-filled and the path is checked to be shorter than sun_path, so the
    // memcpy leaves a terminating zero after the path.
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray shortPath = "/proc/self/fd/" + QByteArray::number(folder) + '/'
        + QFile::encodeName(SectionFiles::linkFile(slot));
    QVERIFY(shortPath.size() < qsizetype(sizeof address.sun_path));
    memcpy(address.sun_path, shortPath.constData(), std::size_t(shortPath.size()));
    // Where no socket can be bound this way, the test is skipped, not failed.
    if (::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0)
        QSKIP(qPrintable(QStringLiteral("no socket could be bound in the working folder through %1: %2")
                             .arg(QString::fromLocal8Bit(shortPath), qt_error_string(errno))));
    // The link file's path now exists, but Files::readAll fails on it.
    QVERIFY(QFile::exists(linkFile));
    QByteArray unread;
    QVERIFY(!Files::readAll(linkFile, &unread));

    m_drivers << [&](QDialog *d) {
        d->show();
        d->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(d));
        // The failure is reported exactly once as the dialog opens, naming the file with native
        // separators and adding a reason after the colon.
        QCOMPARE(m_dialogs.messages.size(), 1);
        QVERIFY2(m_dialogs.messages.first().startsWith(
                     QStringLiteral("The Link Manager could not read the links of this section and will not change "
                                    "them: %1 could not be read: ")
                         .arg(QDir::toNativeSeparators(linkFile))),
                 qPrintable(m_dialogs.messages.first()));
        QListWidget *list = child<QListWidget>(d, "linkList");
        QCOMPARE(list->count(), 0);
        QLineEdit *name = child<QLineEdit>(d, "sectionNameBox");
        name->setFocus();
        QTest::keyClicks(name, "pens");
        // Every control that could add, edit or remove a link is disabled, while the section name
        // box still takes typing.
        for (const char *box : {"linkTextBox", "linkAddressBox", "text7", "linkList", "addButton", "removeButton",
                                "editButton"})
            QVERIFY2(!child<QWidget>(d, box)->isEnabled(), box);
        QTest::mouseClick(child<QPushButton>(d, "closeButton"), Qt::LeftButton);
        QVERIFY(!d->isVisible());
        // Closing writes the typed section name to the anchor file.
        QCOMPARE(work.read(SectionFiles::anchorFile(slot)).bytes, QByteArray("pens"));
    };
    m_main->state().currentSection = qint16(slot);
    m_main->refreshMenus();
    QAction *links = m_main->menuAction("linkallmenu");
    QVERIFY(links->isEnabled());
    links->trigger();
    QVERIFY(m_drivers.isEmpty());
    QCOMPARE(m_dialogs.messages.size(), 1);
    // Afterwards the socket is still there and has not been replaced by a regular file. The scope
    // guards close the socket and the folder only when the test returns.
    QVERIFY(QFileInfo::exists(linkFile) && !QFileInfo(linkFile).isFile());
}

// A chosen file that is no loadable picture: the section takes its name and
// the file is copied, the image stays 0 by 0 and is placed as an image 0
// wide (Left puts the paragraphs 200 in); nothing is reported and the page
// still draws.
void TestSectionOptionsDialog::chosenFileNotAPicture_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<float>("imageLeft");
    QTest::addColumn<float>("p1Left");
    QTest::addColumn<float>("p1Width");
    // Read back as 0 for left, 1 for centre and 2 for right.
    QTest::addColumn<int>("readBack"); // ImageAlignOption
    QTest::newRow("text, left") << "picleft" << QByteArray("just some notes") << 75.f << 200.f << 8920.f << 0;
    // Centred, the 0-wide picture sits at 4620, half the full width of 9240.
    QTest::newRow("empty, centre") << "piccent" << QByteArray() << 4620.f << 75.f << 9040.f << 1;
    QTest::newRow("GIF header only, right") << "picright" << QByteArray("GIF89a") << 9120.f << 75.f << 8920.f << 2;
}

void TestSectionOptionsDialog::chosenFileNotAPicture()
{
    QFETCH(QString, option);
    QFETCH(QByteArray, bytes);
    QFETCH(float, imageLeft);
    QFETCH(float, p1Left);
    QFETCH(float, p1Width);
    QFETCH(int, readBack);
    startProgram();
    const QString pictures = m_home->filePath("pictures");
    QVERIFY(QDir().mkpath(pictures));
    // Writing empty bytes still creates the file, so the empty row chooses a file with no content.
    QVERIFY(Files::writeAtomic(pictures + "/broken.jpg", bytes));
    const int slot = 1;
    applyInDialog(slot, [&](SectionOptionsDialog *d) {
        child<QPushButton>(d, "browse")->click();
        QVERIFY(d->setFolder(pictures));
        QVERIFY(d->clickFile("broken.jpg"));
        child<QRadioButton>(d, option)->click();
    });
    const SectionSlot &s = m_main->page().slot(slot);
    QCOMPARE(s.imageFile(), QByteArray("broken.jpg"));
    QVERIFY(QFile::exists(imagesPath() + "/broken.jpg"));
    // The copy in the images folder holds the same bytes as the chosen file.
    QCOMPARE(m_main->state().work.read("images/broken.jpg").bytes, bytes);
    QCOMPARE(s.image.width, 0.f);
    QCOMPARE(s.image.height, 0.f);
    QVERIFY(s.image.picturePath.isEmpty());
    QCOMPARE(s.image.left, imageLeft);
    QCOMPARE(s.paragraph(1).left, p1Left);
    QCOMPARE(s.paragraph(1).width, p1Width);
    QCOMPARE(int(imageAlignmentOf(m_main->page(), slot)), readBack);
    QVERIFY(ComposePageStore(m_main->page(), "index.html", m_main->state().work).contains("broken.jpg"));
    // Drawing the design window must still produce an image.
    QVERIFY(!m_main->designWindow()->grab().isNull());
    QVERIFY(m_dialogs.messages.isEmpty());
}


namespace {
// Every file under the working folder and the images folder, by path.
QMap<QString, QByteArray> folderBytes(const WorkFolder &work)
{
    // Files are keyed by absolute path. A file that cannot be opened is recorded with a marker, so
    // it still counts in the comparison.
    QMap<QString, QByteArray> files;
    for (const QString &folder : {work.path(), work.imagesPath()}) {
        QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile f(path);
            files.insert(path, f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>"));
        }
    }
    return files;
}
} // namespace

// The disk fills up under the OK of Section Options: every file keeps its
// bytes, and the OK says so once, however many files it could not write. A
// picture that cannot be taken into the images folder stops the OK before
// anything changes.
void TestSectionOptionsDialog::okThatCannotBeSavedSaysSoOnce_data()
{
    QTest::addColumn<QString>("choice");
    QTest::newRow("plain html marker") << "plain";
    QTest::newRow("input field texts") << "usein"; // two files, twice each
    QTest::newRow("picture from another folder") << "picture";
    QTest::newRow("shop item texts held to their characters") << "shopitem";
}

void TestSectionOptionsDialog::okThatCannotBeSavedSaysSoOnce()
{
    QFETCH(QString, choice);
    startProgram();
    const int slot = 1;
    // Paragraphs 1 and 3 are typed first, so the working folder holds texts the OK would have to
    // write.
    typeParagraph(slot, 1, "<p>Made by hand</p>");
    typeParagraph(slot, 3, choice == "shopitem" ? "12.50" : "Kept"); // a price a shop item keeps as it is
    const QString pictures = m_home->filePath("pictures");
    SectionOptionsFixture::makePicture(pictures, "photo.jpg", 1500, 1500);
    const WorkFolder &work = m_main->state().work;
    const QMap<QString, QByteArray> before = folderBytes(work);
    // More than three files exist before the OK, so an unchanged folder proves more than an empty
    // one would.
    QVERIFY(before.size() > 3);

    m_drivers << [&](QDialog *dialog) {
        auto *d = static_cast<SectionOptionsDialog *>(dialog);
        if (choice == "picture") {
            QVERIFY(d->setFolder(pictures));
            QVERIFY(d->clickFile("photo.jpg"));
        } else {
            child<QRadioButton>(d, choice)->click();
        }
        QPushButton *ok = child<QPushButton>(d, "okbut");
        QVERIFY(ok->isEnabled());
        // The limit holds only inside the driver's scope, so it covers the OK click and is lifted
        // when the driver returns.
        FileSizeLimit full(2); // a disk with two bytes left
        ok->click();
    };
    // The slot's picture name before the dialog, which the picture case must keep.
    const QByteArray imageBefore = m_main->page().slot(slot).imageFile();
    clickOptionsButton(slot);
    QVERIFY(m_drivers.isEmpty());
    QVERIFY(!m_so->isLoaded());
    QCOMPARE(m_dialogs.messages.size(), 1);
    // The picture case is stopped before anything is applied. The other cases report that saving
    // failed. Either message must carry more than four characters of reason after its prefix.
    const QString told = choice == "picture" ? QStringLiteral("The section options were not applied: ")
                                             : QStringLiteral("The section could not be saved in the working folder: ");
    QVERIFY2(m_dialogs.messages.first().startsWith(told) && m_dialogs.messages.first().size() > told.size() + 4,
             qPrintable(m_dialogs.messages.first()));
    // Every file in the working and images folders keeps its bytes.
    QCOMPARE(folderBytes(work), before);
    if (choice == "picture")
        QCOMPARE(m_main->page().slot(slot).imageFile(), imageBefore);
}

// The image link and alternate text are written at every key: on a full
// disk the user hears of it once while typing, the file keeps its bytes (the
// working folder keeps the text typed), and the first key that can be saved
// again saves the whole field. A failure after that is told again.
void TestSectionOptionsDialog::imageLinkThatCannotBeSavedSaysSoOnce_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("what");
    QTest::newRow("image address") << "imageAddressBox" << "img0.tmp" << "image link";
    QTest::newRow("image target") << "imageTargetBox" << "img0.tmp" << "image link";
    QTest::newRow("alternate text") << "altTextBox" << "alt0.tmp" << "alternate text";
}

void TestSectionOptionsDialog::imageLinkThatCannotBeSavedSaysSoOnce()
{
    QFETCH(QString, field);
    QFETCH(QString, file);
    QFETCH(QString, what);
    startProgram();
    // A picture name on slot 0 enables the image link fields. Old values are written first, so
    // kept bytes can be told apart from new ones.
    m_main->page().slot(0).bar.caption = "pic.jpg";
    m_main->state().currentSection = 0;
    const WorkFolder &work = m_main->state().work;
    QVERIFY(Files::writeAtomic(work.filePath("img0.tmp"), "old.html"));
    QVERIFY(Files::writeAtomic(work.filePath("alt0.tmp"), "Old words"));
    const QByteArray old = work.read(file).bytes;

    m_drivers << [&](QDialog *d) {
        QWidget *typed = field == "imageTargetBox"
                             ? static_cast<QWidget *>(child<QComboBox>(d, "imageTargetBox")->lineEdit())
                             : child<QLineEdit>(d, field);
        QVERIFY(typed && typed->isEnabled());
        {
            FileSizeLimit full(2);
            QTest::keyClicks(typed, "_top");
            QCOMPARE(m_dialogs.messages.size(), 1);
            // The file keeps its bytes; the working folder keeps what was
            // typed for the next save.
            QCOMPARE(MainWindowTest::readFile(work.filePath(file)), old);
            // The file on disk keeps its old bytes, while the working folder reads back the typed
            // text. The target is stored after the address as " target=" followed by the quoted
            // value.
            QCOMPARE(work.read(file).bytes, field == "imageTargetBox" ? old + "\" target=\"_top" : old + "_top");
        }
        // The one message names the field's file kind and the working folder.
        QVERIFY2(m_dialogs.messages.first().startsWith("The " + what + " could not be saved in the working folder: "),
                 qPrintable(m_dialogs.messages.first()));
        // With the limit lifted, one key saves the whole field, "_topx" here, without a new
        // message and leaving no unwritten file.
        QTest::keyClicks(typed, "x");
        QCOMPARE(m_dialogs.messages.size(), 1);
        const QByteArray expected = field == "imageAddressBox" ? old + "_topx"
                                    : field == "altTextBox"    ? old + "_topx"
                                                               : old + "\" target=\"_topx";
        QCOMPARE(MainWindowTest::readFile(work.filePath(file)), expected);
        QVERIFY(work.unwrittenFiles().isEmpty());
        // Written well once, the file that fails anew is news again: told
        // once more, and once only while it keeps failing.
        {
            FileSizeLimit full(2);
            // A new failure after a good save is reported once more, and the file keeps the bytes
            // last saved.
            QTest::keyClicks(typed, "yz");
            QCOMPARE(m_dialogs.messages.size(), 2);
            QCOMPARE(MainWindowTest::readFile(work.filePath(file)), expected);
        }
        QCOMPARE(m_dialogs.messages.last(), m_dialogs.messages.first());
        child<QPushButton>(d, "closeButton")->click();
    };
    m_main->menuAction("linkallmenu")->setEnabled(true);
    m_main->menuAction("linkallmenu")->trigger();
    QVERIFY(m_drivers.isEmpty());
    // Only the two messages from inside the driver were produced, none when the dialog closed.
    QCOMPARE(m_dialogs.messages.size(), 2);
}

QTEST_MAIN(TestSectionOptionsDialog)
#include "test_sectionoptionsdialog.moc"
