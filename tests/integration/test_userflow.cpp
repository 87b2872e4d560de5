// The designer as the user meets it: a main window put together exactly as the
// program does, driven through its menus, the design window's labels and
// buttons, the in-place editors and the two options dialogs, from an empty
// start to a saved, written and reopened shop page.
#include "programfixture.h"

#include "app/programparts.h"
#include "design/designwindow.h"
#include "design/paragraphcountgroup.h"
#include "dialogs/userdialogs.h"
#include "editing/editingcontroller.h"
#include "editing/formattingtoolbar.h"
#include "mainwindow/mainwindow.h"
#include "model/constants.h"
#include "model/sectionfiles.h"
#include "output/previewcontroller.h"
#include "support/uidriver.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <memory>

using namespace UiDriver;

namespace {

// The message boxes and file dialogs, scripted: file dialogs answer from
// queues (cancelled when empty), questions answer No unless queued.
class ScriptedDialogs : public UserDialogs
{
public:
    QStringList messages;
    QStringList questions;
    QList<Answer> answers;
    QStringList openAnswers;
    QStringList saveAnswers;

    void message(QWidget *, const QString &text, Icon, const QString &) override { messages << text; }
    Answer question(QWidget *, const QString &text, bool, Icon, const QString &) override
    {
        questions << text;
        return answers.isEmpty() ? No : answers.takeFirst();
    }
    QString openFile(QWidget *, const FileDialogRequest &) override
    {
        return openAnswers.isEmpty() ? QString() : openAnswers.takeFirst();
    }
    QString saveFile(QWidget *, const FileDialogRequest &) override
    {
        return saveAnswers.isEmpty() ? QString() : saveAnswers.takeFirst();
    }
};

QByteArray readFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray("<missing: ") + path.toUtf8() + '>';
    return f.readAll();
}

} // namespace

class TestUserFlow : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_home;
    QTemporaryDir m_files;
    ScriptedDialogs m_dialogs;
    std::unique_ptr<MainWindow> m_window;

    MainWindow &w() { return *m_window; }
    DesignWindow *design() { return w().designWindow(); }

    // The main window put together as the program's main() does, in the
    // same order: the window (whose start-up opens a project named on the
    // command line), then each area installed into it. `activated`: the window
    // system makes the shown window the active one, as a window manager does.
    void startProgram(const QString &commandLine, bool activated = true)
    {
        ProgramTest::startProgram(m_window, commandLine, activated);
    }

    // The main window in front again, as after a dialog closes on screen.
    void activate() { UiDriver::activate(&w()); }

    void trigger(const char *menu) { UiDriver::trigger(w(), menu); }

    // Page Options, still up after a new page, put away with its Close; the
    // main window in front again.
    void closePageOptions()
    {
        if (QWidget *still = topLevel("inandout"))
            click(child<QPushButton>(still, "closeButton"));
        QTRY_VERIFY(!topLevel("inandout"));
        activate();
    }

    // Clicks a section's bare box: a point inside it that no label, image,
    // underline bar or options button covers.
    void clickBox(int slot)
    {
        clickBareBox(design(), slot);
        settle();
    }

    // Insert Image for a slot: the image browser is walked from the root
    // folder down to a folder holding a JPEG picture, which is chosen.
    void insertImage(int slot)
    {
        QTemporaryDir pictures;
        QImage picture(40, 30, QImage::Format_RGB32);
        picture.fill(Qt::blue);
        QVERIFY(picture.save(pictures.filePath(QStringLiteral("pen.jpg")), "JPG"));
        const QStringList steps = QDir(pictures.path()).absolutePath().split(QLatin1Char('/'), Qt::SkipEmptyParts);

        clickBox(slot);
        QCOMPARE(w().state().currentSection, qint16(slot));
        bool driven = false;
        whenModalShown([&](QWidget *d) {
            driven = true;
            auto *drives = child<QComboBox>(d, "placeList");
            auto *folders = child<QListWidget>(d, "folderList");
            auto *files = child<QListWidget>(d, "pictureList");
            QVERIFY(drives && folders && files);
            QVERIFY(drives->isVisible() && folders->isVisible());
            // The root place, by the keyboard.
            const int root = drives->findText(QStringLiteral("/"));
            QVERIFY(root >= 0);
            drives->setFocus();
            while (drives->currentIndex() != root) {
                const int before = drives->currentIndex();
                QTest::keyClick(drives, drives->currentIndex() < root ? Qt::Key_Down : Qt::Key_Up);
                QVERIFY(drives->currentIndex() != before);
            }
            for (const QString &step : steps) {
                const QList<QListWidgetItem *> found = folders->findItems(step, Qt::MatchExactly);
                QVERIFY2(found.size() == 1, qPrintable(step));
                // Chosen with a click and opened with Enter.
                folders->scrollToItem(found.first());
                QTest::mouseClick(folders->viewport(), Qt::LeftButton, {},
                                  folders->visualItemRect(found.first()).center());
                QCOMPARE(folders->currentItem(), found.first());
                QTest::keyClick(folders, Qt::Key_Return);
            }
            const QList<QListWidgetItem *> pen = files->findItems(QStringLiteral("pen.jpg"), Qt::MatchExactly);
            QVERIFY2(pen.size() == 1, qPrintable(files->count() ? files->item(0)->text() : QStringLiteral("no files")));
            QTest::mouseClick(files->viewport(), Qt::LeftButton, {}, files->visualItemRect(pen.first()).center());
            auto *ok = child<QPushButton>(d, "okbut");
            QVERIFY(ok && ok->isEnabled());
            click(ok);
        });
        trigger("mnuInsertImage");
        QVERIFY(driven);
        QTRY_VERIFY(!QApplication::activeModalWidget());
        settle();
        activate();
        QCOMPARE(w().page().slot(slot).imageFile(), QByteArray("pen.jpg"));
        QVERIFY(QFileInfo::exists(w().state().work.imagePath("pen.jpg")));
        QVERIFY(!design()->imageRect(slot).isEmpty());
    }

    // Chooses a page of the page list with the arrow keys.
    void choosePage(const QString &page)
    {
        chooseByKeys(w().pageList(), page);
        QCOMPARE(w().pageList()->currentText(), page);
        activate();
    }

    // Chooses a page with the mouse from the page list's drop-down list,
    // opening it first with a click unless it is down already.
    void pickFromList(const QString &page)
    {
        QComboBox *list = w().pageList();
        const int target = list->findText(page);
        QVERIFY(target >= 0);
        if (!list->view()->isVisible()) {
            QTest::mouseClick(list, Qt::LeftButton, {}, list->rect().center());
            settle();
        }
        QAbstractItemView *view = list->view();
        QTRY_VERIFY(view->isVisible());
        const QRect item = view->visualRect(view->model()->index(target, 0));
        QTest::mouseMove(view->viewport(), item.center());
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, item.center());
        settle();
        QTRY_VERIFY(!view->isVisible());
        QCOMPARE(list->currentText(), page);
        QCOMPARE(w().state().loadedPageName, page.toUtf8());
    }

    // Clicks a paragraph label of the design window and types into the editor
    // that opens over it.
    void typeInto(int slot, int paragraph, const QString &text)
    {
        const QRect r = design()->paragraphRect(slot, paragraph);
        QVERIFY2(!r.isEmpty(), qPrintable(QStringLiteral("label %1.%2 not shown").arg(slot).arg(paragraph)));
        QTest::mouseClick(design(), Qt::LeftButton, {}, r.center());
        QWidget *focus = QApplication::focusWidget();
        auto *editor = qobject_cast<QPlainTextEdit *>(focus);
        QVERIFY2(editor && editor->window() == &w(), qPrintable(QStringLiteral("no text editor for %1.%2").arg(slot).arg(paragraph)));
        editor->selectAll();
        QTest::keyClicks(editor, text);
    }

    void addSectionBelow(int slot)
    {
        ProgramTest::sectionOptions(w(), slot, [](QWidget *d) {
            click(child<QPushButton>(d, "addbut"));
            click(child<QPushButton>(d, "down"));
        });
    }

    void chooseKind(int slot, const char *kind)
    {
        ProgramTest::sectionOptions(w(), slot, [kind](QWidget *d) {
            click(child<QRadioButton>(d, kind));
            click(child<QPushButton>(d, "okbut"));
        });
    }

    QByteArray sectionFile(int slot, int paragraph)
    {
        return readFile(w().state().work.filePath(SectionFiles::paragraphFile(slot, paragraph)));
    }

    // Add New Page, type a name over the proposed one and press OK.
    void addPage(const QString &typed)
    {
        trigger("newpagemenu");
        QWidget *options = topLevel("inandout");
        QVERIFY(options);
        auto *name = child<QLineEdit>(options, "nameBox");
        QVERIFY(name);
        name->setFocus();
        QTest::keyClick(name, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(name, typed);
        click(child<QPushButton>(options, "okButton"));
        settle();
    }

private Q_SLOTS:
    void initTestCase()
    {
        ProgramTest::useHome(m_home, &m_dialogs);
        startProgram(QString());
    }

    void cleanupTestCase()
    {
        if (m_window)
            m_window->state().modified = NotModified;
        m_window.reset();
        UserDialogs::setInstance(nullptr);
    }

    void newSiteFirstPage()
    {
        QCOMPARE(w().pageList()->count(), 0);
        // The first page is proposed as "index.html"; the user types over it.
        addPage(QStringLiteral("index"));
        if (QTest::currentTestFailed())
            return;

        QCOMPARE(w().pageList()->currentText(), QStringLiteral("index.html"));
        // The dialog stays for the new page's options; Close puts it away.
        closePageOptions();
        if (QTest::currentTestFailed())
            return;
        QVERIFY(w().page().slot(0).boxVisible);
        QVERIFY(m_dialogs.messages.isEmpty());
    }

    void typeDesignText()
    {
        typeInto(0, 1, QStringLiteral("Welcome to the Quill Shop"));
        settle();
        QCOMPARE(w().page().slot(0).paragraph(1).caption, QByteArray("Welcome to the Quill Shop"));
        QCOMPARE(sectionFile(0, 1), QByteArray("Welcome to the Quill Shop"));
    }

    void addShopItemBelow()
    {
        addSectionBelow(0);
        QVERIFY(w().page().slot(1).boxVisible);
        chooseKind(1, "shopitem");
        QCOMPARE(w().page().slot(1).button.caption, QByteArray(Marks::ShopItemCaption));
        typeInto(1, 1, QStringLiteral("QP7"));
        typeInto(1, 2, QStringLiteral("Blue ink"));
        typeInto(1, 3, QStringLiteral("4.75"));
        settle();
        QCOMPARE(w().page().slot(1).paragraph(1).caption, QByteArray("QP7"));
        QCOMPARE(w().page().slot(1).paragraph(2).caption, QByteArray("Blue ink"));
        QCOMPARE(w().page().slot(1).paragraph(3).caption, QByteArray("4.75"));
        QCOMPARE(sectionFile(1, 1), QByteArray("QP7"));
        QCOMPARE(sectionFile(1, 2), QByteArray("Blue ink"));
        QCOMPARE(sectionFile(1, 3), QByteArray("4.75"));
    }

    void addInputFieldBelow()
    {
        addSectionBelow(1);
        QVERIFY(w().page().slot(2).boxVisible);
        // Select the new section by a click on its box (below its labels),
        // then open its options from the menu.
        clickBox(0);
        QCOMPARE(w().state().currentSection, qint16(0));
        clickBox(2);
        QCOMPARE(w().state().currentSection, qint16(2));
        QCOMPARE(design()->selection(), 2);
        bool driven = false;
        whenModalShown([&](QWidget *d) {
            driven = true;
            click(child<QRadioButton>(d, "usein"));
            click(child<QPushButton>(d, "okbut"));
        });
        trigger("sectionsmenu");
        QVERIFY(driven);
        QTRY_VERIFY(!QApplication::activeModalWidget());
        settle();
        activate();
        QCOMPARE(w().page().slot(2).paragraph(1).caption, QByteArray("TEXTBOX"));
        QCOMPARE(sectionFile(2, 1), QByteArray("TEXTBOX"));
        typeInto(2, 2, QStringLiteral("Your name"));
        settle();
        QCOMPARE(sectionFile(2, 2), QByteArray("Your name"));
        QVERIFY2(m_dialogs.messages.isEmpty(), qPrintable(m_dialogs.messages.join(QLatin1Char('\n'))));
    }

    void pageTitleInPageOptions()
    {
        trigger("pageopsmenu");
        QWidget *options = topLevel("inandout");
        QVERIFY(options);
        auto *title = child<QPlainTextEdit>(options, "pagetit");
        QVERIFY(title);
        title->setFocus();
        QTest::keyClicks(title, QStringLiteral("Quill Home"));
        click(child<QPushButton>(options, "closeButton"));
        QTRY_VERIFY(!topLevel("inandout"));
        activate();
        settle();
        QCOMPARE(w().page().settings.pageTitle, QByteArray("Quill Home"));
    }

    void saveAs()
    {
        m_project = m_files.filePath(QStringLiteral("quillshop.qmp"));
        m_dialogs.saveAnswers << m_project;
        trigger("menusaveas");
        QVERIFY(m_dialogs.saveAnswers.isEmpty());
        QVERIFY(QFileInfo(m_project).size() > 0);
        QCOMPARE(w().state().savePath, m_project);
        QCOMPARE(w().state().modified, qint16(NotModified));
        QVERIFY2(m_dialogs.messages.isEmpty(), qPrintable(m_dialogs.messages.join(QLatin1Char('\n'))));
    }

    void outputWebsite()
    {
        m_output = m_files.filePath(QStringLiteral("site"));
        QVERIFY(QDir().mkpath(m_output));
        PreviewController *preview = PreviewController::of(&w());
        QVERIFY(preview);
        preview->setFolderChooser([this] { return std::optional<QString>(m_output); });
        preview->setConfirmation([](const QString &) { return true; });
        trigger("outputmenu");
        QVERIFY2(m_dialogs.messages.isEmpty(), qPrintable(m_dialogs.messages.join(QLatin1Char('\n'))));
        checkHtml(readFile(QDir(m_output).filePath(QStringLiteral("index.html"))));
    }

    void openTheSavedProject()
    {
        m_dialogs.openAnswers << m_project;
        const int questionsBefore = m_dialogs.questions.size();
        trigger("openmenu");
        QVERIFY(m_dialogs.openAnswers.isEmpty());
        QCOMPARE(m_dialogs.questions.size(), questionsBefore); // nothing unsaved to ask about
        QCOMPARE(w().pageList()->count(), 1);
        QCOMPARE(w().pageList()->itemText(0), QStringLiteral("index.html"));

        // The page is chosen from the page list with the keyboard.
        QComboBox *list = w().pageList();
        QCOMPARE(list->currentIndex(), -1);
        QVERIFY(design()->isCoverVisible());
        list->setFocus();
        QTest::keyClick(list, Qt::Key_Down);
        settle();
        QVERIFY(!design()->isCoverVisible());
        QCOMPARE(list->currentText(), QStringLiteral("index.html"));
        QCOMPARE(w().state().loadedPageName, QByteArray("index.html"));

        const Page &page = w().page();
        QCOMPARE(page.settings.pageTitle, QByteArray("Quill Home"));
        QCOMPARE(page.slot(0).paragraph(1).caption, QByteArray("Welcome to the Quill Shop"));
        QCOMPARE(page.slot(1).button.caption, QByteArray(Marks::ShopItemCaption));
        const QByteArray texts[3][3] = {{"Welcome to the Quill Shop", {}, {}},
                                        {"QP7", "Blue ink", "4.75"},
                                        {"TEXTBOX", "Your name", "YES"}};
        for (int slot = 0; slot < 3; ++slot) {
            QVERIFY(page.slot(slot).boxVisible);
            for (int n = 1; n <= 3; ++n) {
                if (texts[slot][n - 1].isEmpty())
                    continue;
                QCOMPARE(page.slot(slot).paragraph(n).caption, texts[slot][n - 1]);
                QCOMPARE(sectionFile(slot, n), texts[slot][n - 1]);
            }
        }
        QVERIFY(!page.slot(3).boxVisible);

        // The reopened design window edits the stored texts.
        const QRect r = design()->paragraphRect(1, 2);
        QTest::mouseClick(design(), Qt::LeftButton, {}, r.center());
        auto *editor = qobject_cast<QPlainTextEdit *>(QApplication::focusWidget());
        QVERIFY(editor);
        QCOMPARE(editor->toPlainText(), QStringLiteral("Blue ink"));
        clickBox(0);
        QVERIFY(!editor->isVisible());
        QVERIFY2(m_dialogs.messages.isEmpty(), qPrintable(m_dialogs.messages.join(QLatin1Char('\n'))));

        // Written again from the reopened project, the page is the same.
        QVERIFY(QDir(m_output).removeRecursively());
        QVERIFY(QDir().mkpath(m_output));
        trigger("outputmenu");
        checkHtml(readFile(QDir(m_output).filePath(QStringLiteral("index.html"))));
    }

    void editSaveAndOutputOnePage()
    {
        // A design section under the input field, from the Add Section menu.
        clickBox(2);
        QCOMPARE(w().state().currentSection, qint16(2));
        bool driven = false;
        whenModalShown([&](QWidget *d) {
            driven = true;
            click(child<QPushButton>(d, "down"));
        });
        trigger("mnuAddSection");
        QVERIFY(driven);
        QTRY_VERIFY(!QApplication::activeModalWidget());
        settle();
        activate();
        QVERIFY(w().page().slot(3).boxVisible);
        // The redraw after the dialog leaves no section selected; a click on
        // the new box selects it.
        QCOMPARE(w().state().currentSection, qint16(Slots::NoSection));
        clickBox(3);
        QCOMPARE(w().state().currentSection, qint16(3));

        // Two paragraphs through the strip's paragraph-count buttons.
        QVERIFY(w().paragraphCountGroup()->isVisible());
        click(w().paragraphCountGroup()->button(2));
        settle();
        QVERIFY(w().page().slot(3).paragraph(2).visible);
        QVERIFY(!w().page().slot(3).paragraph(3).visible);
        insertImage(0);
        typeInto(3, 1, QStringLiteral("Delivery"));
        typeInto(3, 2, QStringLiteral("Free over ten pounds"));
        clickBox(0);
        QCOMPARE(w().state().modified, qint16(UnsavedChanges));

        // Save writes the same project file without a dialog.
        const QByteArray before = readFile(m_project);
        trigger("savemenu");
        QVERIFY(m_dialogs.saveAnswers.isEmpty());
        QCOMPARE(w().state().modified, qint16(NotModified));
        QVERIFY(readFile(m_project) != before);
        QVERIFY(readFile(m_project).contains("Free over ten pounds"));

        QVERIFY(QDir(m_output).removeRecursively());
        QVERIFY(QDir().mkpath(m_output));
        trigger("outputpagemenu");
        const QByteArray html = readFile(QDir(m_output).filePath(QStringLiteral("index.html")));
        checkHtml(html);
        QVERIFY(html.contains("Delivery"));
        QVERIFY(html.contains("Free over ten pounds"));
        QVERIFY2(html.contains("pen.jpg"), html.constData());
        // The picture is written beside the page it belongs to.
        QStringList written;
        for (QDirIterator it(m_output, QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
            written << QDir(m_output).relativeFilePath(it.next());
        QVERIFY2(written.filter(QStringLiteral("pen.jpg")).size() == 1, qPrintable(written.join(QLatin1Char(' '))));
        QVERIFY2(m_dialogs.messages.isEmpty(), qPrintable(m_dialogs.messages.join(QLatin1Char('\n'))));
    }

    void secondPageAndSwitching()
    {
        addPage(QStringLiteral("about"));
        if (QTest::currentTestFailed())
            return;
        closePageOptions();
        if (QTest::currentTestFailed())
            return;
        QComboBox *list = w().pageList();
        QCOMPARE(list->count(), 2);
        QCOMPARE(list->currentText(), QStringLiteral("about.html"));
        QVERIFY(!w().page().slot(1).boxVisible);
        typeInto(0, 1, QStringLiteral("About the Quill Shop"));
        // Bold from the formatting toolbar in the strip, while the editor is open.
        settle();
        QPushButton *bold = EditingController::of(&w())->toolbar()->boldButton();
        QVERIFY(w().toolbarHost()->isVisible());
        QVERIFY(bold->isVisible());
        click(bold);
        QVERIFY(w().page().slot(0).paragraph(1).bold);
        clickBox(0);

        // Back and forth through the page list with the keyboard.
        const auto choose = [this](const QString &page) { choosePage(page); };
        choose(QStringLiteral("index.html"));
        QCOMPARE(w().page().slot(0).paragraph(1).caption, QByteArray("Welcome to the Quill Shop"));
        QCOMPARE(w().page().slot(1).paragraph(2).caption, QByteArray("Blue ink"));
        QCOMPARE(w().page().slot(3).paragraph(2).caption, QByteArray("Free over ten pounds"));
        QCOMPARE(w().page().slot(0).imageFile(), QByteArray("pen.jpg"));
        QCOMPARE(sectionFile(1, 2), QByteArray("Blue ink"));
        choose(QStringLiteral("about.html"));
        QCOMPARE(w().page().slot(0).paragraph(1).caption, QByteArray("About the Quill Shop"));
        QVERIFY(w().page().slot(0).paragraph(1).bold);
        QCOMPARE(sectionFile(0, 1), QByteArray("About the Quill Shop"));
        QVERIFY(!w().page().slot(1).boxVisible);

        QVERIFY(QDir(m_output).removeRecursively());
        QVERIFY(QDir().mkpath(m_output));
        trigger("outputmenu");
        checkHtml(readFile(QDir(m_output).filePath(QStringLiteral("index.html"))));
        const QByteArray about = readFile(QDir(m_output).filePath(QStringLiteral("about.html")));
        QVERIFY2(about.contains("<b>About the Quill Shop"), about.constData());
        QVERIFY(!about.contains("Blue ink"));
        QVERIFY2(m_dialogs.messages.isEmpty(), qPrintable(m_dialogs.messages.join(QLatin1Char('\n'))));
    }

    void copySectionAcrossPages()
    {
        // Copy the shop item on the home page...
        choosePage(QStringLiteral("index.html"));
        clickBox(1);
        QCOMPARE(w().state().currentSection, qint16(1));
        trigger("mnuCopySection");
        // ...and paste it under the about page's text as the section is added.
        choosePage(QStringLiteral("about.html"));
        clickBox(0);
        bool driven = false;
        whenModalShown([&](QWidget *d) {
            driven = true;
            click(child<QCheckBox>(d, "pasteCheck"));
            click(child<QPushButton>(d, "down"));
        });
        trigger("mnuAddSection");
        QVERIFY(driven);
        QTRY_VERIFY(!QApplication::activeModalWidget());
        settle();
        activate();
        const Page &page = w().page();
        QVERIFY(page.slot(1).boxVisible);
        QCOMPARE(page.slot(1).button.caption, QByteArray(Marks::ShopItemCaption));
        QCOMPARE(page.slot(1).paragraph(1).caption, QByteArray("QP7"));
        QCOMPARE(page.slot(1).paragraph(3).caption, QByteArray("4.75"));
        QCOMPARE(sectionFile(1, 2), QByteArray("Blue ink"));
        QCOMPARE(page.slot(0).paragraph(1).caption, QByteArray("About the Quill Shop"));

        QVERIFY(QDir(m_output).removeRecursively());
        QVERIFY(QDir().mkpath(m_output));
        trigger("outputpagemenu");
        const QByteArray about = readFile(QDir(m_output).filePath(QStringLiteral("about.html")));
        QVERIFY2(about.contains("addToCart('Item QP7: Blue ink','4.75', document.qmorder.CodeamountQP7.value)"),
                 about.constData());

        // Delete Section takes it away again.
        clickBox(1);
        trigger("mnuDeleteSection");
        settle();
        QVERIFY(!w().page().slot(1).boxVisible);
        QCOMPARE(w().page().slot(0).paragraph(1).caption, QByteArray("About the Quill Shop"));
        QVERIFY2(m_dialogs.messages.isEmpty(), qPrintable(m_dialogs.messages.join(QLatin1Char('\n'))));
    }

    void newSiteAfterwards()
    {
        const QByteArray saved = readFile(m_project);
        trigger("newmenu");
        settle();
        QCOMPARE(w().pageList()->count(), 0);
        QVERIFY(design()->isCoverVisible());
        QVERIFY(w().state().savePath.isEmpty());
        // The new site asks for its first page at once.
        QWidget *options = topLevel("inandout");
        QVERIFY(options);
        QCOMPARE(child<QLineEdit>(options, "nameBox")->text(), QStringLiteral("index.html"));
        click(child<QPushButton>(options, "cancelButton"));
        QTRY_VERIFY(!topLevel("inandout"));
        QCOMPARE(readFile(m_project), saved);
    }

    void startedOnTheSavedProject()
    {
        // The program closed and started again with the project's path as its
        // command line.
        m_window->state().modified = NotModified;
        m_window->close();
        m_window.reset();
        settle();
        startProgram(m_project);
        QCOMPARE(w().pageList()->count(), 1);
        QCOMPARE(w().pageList()->itemText(0), QStringLiteral("index.html"));
        if (w().pageList()->currentIndex() < 0)
            choosePage(QStringLiteral("index.html"));
        settle();
        QVERIFY(!design()->isCoverVisible());
        QCOMPARE(w().page().slot(1).paragraph(2).caption, QByteArray("Blue ink"));
        QCOMPARE(w().page().slot(3).paragraph(2).caption, QByteArray("Free over ten pounds"));

        // Every road of the design window works on a page opened this way.
        typeInto(1, 2, QStringLiteral("Black ink"));
        QCOMPARE(sectionFile(1, 2), QByteArray("Black ink"));
        clickBox(3);
        QCOMPARE(w().state().currentSection, qint16(3));
        QVERIFY(w().paragraphCountGroup()->isVisible());
        QCOMPARE(w().paragraphCountGroup()->count(), 2);
        bool driven = false;
        ProgramTest::sectionOptions(w(), 3, [&](QWidget *d) {
            driven = true;
            click(child<QPushButton>(d, "Cancelbut"));
        });
        QVERIFY(driven);

        // A click on the page's background puts the editor away and keeps the
        // selection; a click on a section's picture selects that section.
        typeInto(1, 1, QStringLiteral("QP7"));
        auto *editor = qobject_cast<QPlainTextEdit *>(QApplication::focusWidget());
        QVERIFY(editor && editor->isVisible());
        const qint16 selected = w().state().currentSection;
        QPoint background = design()->rect().bottomRight() - QPoint(2, 2);
        for (int slot = 0; slot < 4; ++slot)
            QVERIFY(!design()->boxRect(slot).contains(background));
        QTest::mouseClick(design(), Qt::LeftButton, {}, background);
        settle();
        QVERIFY(!editor->isVisible());
        QCOMPARE(w().state().currentSection, selected);
        QTest::mouseClick(design(), Qt::LeftButton, {}, design()->imageRect(0).center());
        settle();
        QCOMPARE(w().state().currentSection, qint16(0));
        QCOMPARE(design()->selection(), 0);

        // Save asks where to, as the project came from the command line.
        const QString copy = m_files.filePath(QStringLiteral("copy.qmp"));
        m_dialogs.saveAnswers << copy;
        trigger("savemenu");
        QVERIFY(m_dialogs.saveAnswers.isEmpty());
        QVERIFY(readFile(copy).contains("Black ink"));
        QVERIFY2(m_dialogs.messages.isEmpty(), qPrintable(m_dialogs.messages.join(QLatin1Char('\n'))));
    }

    void firstPageAfterStartKeepsItsEdits()
    {
        // A second page, and the site saved as a two-page project.
        addPage(QStringLiteral("shop"));
        if (QTest::currentTestFailed())
            return;
        closePageOptions();
        if (QTest::currentTestFailed())
            return;
        const QString twoPages = m_files.filePath(QStringLiteral("twopages.qmp"));
        m_dialogs.saveAnswers << twoPages;
        trigger("savemenu");
        QVERIFY(m_dialogs.saveAnswers.isEmpty());
        QCOMPARE(w().state().modified, qint16(NotModified));

        // Started again on it where no window manager makes the window active
        // (the drop-down list opens while the window is in the background, and
        // no focus event reaches the page list afterwards): the first page
        // chosen is edited, left and chosen again.
        m_window->close();
        m_window.reset();
        settle();
        QApplication::setActiveWindow(nullptr);
        startProgram(twoPages, false);
        settle();
        QCOMPARE(w().pageList()->count(), 2);
        pickFromList(QStringLiteral("index.html"));
        QTest::mouseClick(design(), Qt::LeftButton, {}, design()->paragraphRect(0, 1).center());
        auto *editor = qobject_cast<QPlainTextEdit *>(w().focusWidget());
        QVERIFY(editor && editor->isVisible());
        editor->selectAll();
        QTest::keyClicks(editor, QStringLiteral("Welcome back"));
        settle();
        QCOMPARE(sectionFile(0, 1), QByteArray("Welcome back"));
        pickFromList(QStringLiteral("shop.html"));
        pickFromList(QStringLiteral("index.html"));
        QCOMPARE(w().page().slot(0).paragraph(1).caption, QByteArray("Welcome back"));
        QCOMPARE(sectionFile(0, 1), QByteArray("Welcome back"));

        // The written site has it too.
        activate();
        PreviewController *preview = PreviewController::of(&w());
        QVERIFY(preview);
        preview->setFolderChooser([this] { return std::optional<QString>(m_output); });
        preview->setConfirmation([](const QString &) { return true; });
        QVERIFY(QDir(m_output).removeRecursively());
        QVERIFY(QDir().mkpath(m_output));
        trigger("outputmenu");
        QVERIFY(readFile(QDir(m_output).filePath(QStringLiteral("index.html"))).contains("Welcome back"));
        QVERIFY2(m_dialogs.messages.isEmpty(), qPrintable(m_dialogs.messages.join(QLatin1Char('\n'))));
    }

private:
    QString m_project;
    QString m_output;

    void checkHtml(const QByteArray &html)
    {
        QVERIFY2(html.contains("<TITLE>Quill Home</TITLE>"), html.left(400).constData());
        QVERIFY(html.contains("Welcome to the Quill Shop"));
        QVERIFY2(html.contains("addToCart('Item QP7: Blue ink','4.75', document.qmorder.CodeamountQP7.value)"),
                 html.constData());
        QVERIFY(html.contains("Your name"));
        QVERIFY(html.contains("<input type=text name="));
    }
};

QTEST_MAIN(TestUserFlow)
#include "test_userflow.moc"
