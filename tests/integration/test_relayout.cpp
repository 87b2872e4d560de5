// The page laid out as the program runs it, wherever the keyboard focus is:
// the section commands of the Section Options dialog (which hides itself
// before it works, so nothing has the focus), Paste Section and the page
// switch place every box and underline bar where the layout puts them, the
// same as with an in-place editor focused, and a save stores those places.
#include "../mainwindow/mainwindowfixture.h"

#include "app/programparts.h"
#include "design/designwindow.h"
#include "editing/editingcontroller.h"
#include "mainwindow/mainwindow.h"
#include "sectionoptionsdialog/sectionoptions.h"
#include "storage/pagestoreloader.h"
#include "storage/pagestorewriter.h"
#include "support/uidriver.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QImage>
#include <QDialog>
#include <QPlainTextEdit>
#include <QPushButton>

#include <memory>

using namespace MainWindowTest;

namespace {

const QByteArray Long =
    "Every pen in the shop is filled, tried and wiped by hand before it goes out, and every bottle of ink is "
    "shaken, opened and tested on three kinds of paper. We keep steel nibs from extra fine to broad stub, "
    "gold nibs to order, converters, cartridges, blotting paper, pen rolls and cases, and we post the same "
    "day for orders that reach us before noon.";
const QByteArray Medium =
    "Pens, nibs and ink for every hand: fountain pens, dip pens and the inks that suit them, with advice from "
    "people who write with them every day.";

// The program's main window put together as main() does it, on a project of
// two pages, with "index.html" shown.
struct Program
{
    Fixture f;
    std::unique_ptr<MainWindow> w;
    EditingController *editing = nullptr;
    SectionOptions *options = nullptr;

    explicit Program(const QList<QByteArray> &stores = {pageStore("index.html", {Long, "A short line.", Medium,
                                                                                  "Open Monday to Saturday."}),
                                                        pageStore("other.html", {Medium, "Another short line.", Long})},
                     const QString &firstPage = QStringLiteral("index.html"))
    {
        const QString project = f.path(QStringLiteral("shop.qmp"));
        writeFile(project, projectBytes(stores));
        w = std::make_unique<MainWindow>(project);
        const ProgramParts parts = ProgramParts::install(w.get());
        editing = parts.editing;
        options = parts.sectionOptions;
        editing->setDropDownLists(false);
        w->show();
        if (!QTest::qWaitForWindowExposed(w.get()))
            qWarning("window not exposed");
        UiDriver::activate(w.get());
        w->selectPage(firstPage);
        w->runDeferredNow();
    }
    ~Program()
    {
        w->state().modified = NotModified; // no save question on close
        w.reset();
        QApplication::setActiveWindow(nullptr);
    }

    Page &page() { return w->page(); }
    DesignWindow *design() { return w->designWindow(); }
};

enum class Focus { Nothing, Editor, PageList };

// Puts the keyboard focus where the test row wants it while a command runs:
// nowhere (as when a dialog has hidden itself), in the in-place editor in use
// (shown again over its paragraph), or on the page list.
void placeFocus(Program &p, Focus focus)
{
    if (QWidget *w = QApplication::focusWidget())
        w->clearFocus();
    if (focus == Focus::Editor) {
        QWidget *editor = p.editing->editor(p.editing->session().currentEditBox);
        QVERIFY(editor);
        editor->show();
        editor->setFocus();
        QCOMPARE(QApplication::focusWidget(), editor);
    } else if (focus == Focus::PageList) {
        p.w->pageList()->setFocus();
        QCOMPARE(QApplication::focusWidget(), p.w->pageList());
    } else {
        QVERIFY(!QApplication::focusWidget());
    }
}

// Every box and underline bar of the page shown, as the layout places them:
// each row 50 below the taller box of the row above, a right half beside its
// left half, each bar 70 above its box's bottom. Names what is out of place.
QString misplaced(const Page &page)
{
    QStringList out;
    for (int i = 0; i < page.sectionCount(); ++i) {
        const SectionSlot &s = page.slot(i);
        if (s.bar.top != s.boxHeight - 70)
            out << QStringLiteral("bar %1 at %2 in a box %3 high").arg(i).arg(s.bar.top).arg(s.boxHeight);
        if (i == 0)
            continue;
        const SectionSlot &before = page.slot(i - 1);
        float top = before.boxTop;
        if (s.boxLeft == 0) {
            float row = before.boxHeight;
            if (before.boxLeft > 0)
                row = std::max(row, page.slot(i - 2).boxHeight);
            top += 50 + row;
        }
        if (s.boxTop != top)
            out << QStringLiteral("box %1 at %2, not %3").arg(i).arg(s.boxTop).arg(top);
    }
    return out.join(QStringLiteral("; "));
}

// The boxes and bars of a page, for comparing two pages.
QString places(const Page &page)
{
    QStringList out;
    for (int i = 0; i < page.sectionCount(); ++i) {
        const SectionSlot &s = page.slot(i);
        out << QStringLiteral("%1:%2,%3 %4x%5 bar %6")
                   .arg(i)
                   .arg(s.boxLeft)
                   .arg(s.boxTop)
                   .arg(s.boxWidth)
                   .arg(s.boxHeight)
                   .arg(s.bar.top);
    }
    return out.join(QLatin1Char(' '));
}

// The page as its store on disk holds it.
QString storedPlaces(Program &p, const QString &pageName)
{
    const QByteArray store = readFile(p.w->state().work.pageStorePath(pageName.toUtf8()));
    QTemporaryDir scratch;
    ProgramState state;
    state.work = WorkFolder(scratch.path(), QStringLiteral("check.1000"));
    state.work.create();
    Page page;
    LoadPageFromBytes(page, state, store);
    return places(page);
}

// A page whose first section shows a picture beside its text, with a
// second section of text below; the boxes stand where the last save left
// them (any place: the layout puts them right).
QByteArray picturePage(const QByteArray &name)
{
    QTemporaryDir scratch;
    const WorkFolder files(scratch.path(), QStringLiteral("w.1000"));
    files.create();
    files.createImagesFolder();
    QImage picture(120, 150, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    if (!picture.save(files.imagePath("photo.jpg"), "JPG"))
        qWarning("picture not written");
    Page page = BlankPageStore::page();
    const auto text = [&](int slot, const QByteArray &words) {
        SectionSlot &s = page.slot(slot);
        s.boxVisible = true;
        s.boxTop = 0;
        s.paragraph(1).visible = true;
        s.paragraph(1).caption = words;
        writeFile(files.filePath(SectionFiles::paragraphFile(slot, 1)), words);
    };
    text(0, "Beside the picture on " + name);
    text(1, "Below the picture on " + name);
    SectionSlot &s = page.slot(0);
    s.bar.caption = "photo.jpg";
    s.image.visible = true;
    s.image.left = 75;
    s.image.width = 1800;
    s.image.height = 2250;
    s.paragraph(1).left = 2000;
    s.paragraph(1).width = 9240 - 1800 - 320;
    return ComposePageStore(page, name, files);
}

// Runs one Section Options dialog of the design window (its options button
// on `slot`, or Edit > Add Section on the selected slot) with the focus placed
// before the buttons are pressed.
void runDialog(Program &p, int slot, bool fromMenu, Focus focus, const QStringList &buttons)
{
    bool driven = false;
    p.options->runModal = [&](QDialog *dialog) {
        driven = true;
        placeFocus(p, focus);
        for (const QString &name : buttons) {
            auto *button = dialog->findChild<QPushButton *>(name);
            QVERIFY2(button && button->isEnabled(), qPrintable(name));
            button->click();
        }
    };
    if (fromMenu) {
        // The section chosen by a click on its box, below its paragraph.
        const QRect box = p.design()->boxRect(slot);
        QTest::mouseClick(p.design(), Qt::LeftButton, {}, QPoint(box.right() - 10, box.bottom() - 10));
        QCOMPARE(p.w->state().currentSection, qint16(slot));
        p.w->refreshMenus();
        QAction *add = p.w->menuAction(QStringLiteral("mnuAddSection"));
        QVERIFY(add && add->isEnabled());
        add->trigger();
    } else {
        QTest::mouseClick(p.design(), Qt::LeftButton, {}, p.design()->optionsButtonRect(slot).center());
    }
    QVERIFY(driven);
}

} // namespace

class TestRelayout : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QCoreApplication::setApplicationName(QStringLiteral("Quillmarket")); }
    void commandsLayOutWhereverTheFocusIs_data();
    void commandsLayOutWhereverTheFocusIs();
    void browsingPagesKeepsEachPageInPlace();
};

void TestRelayout::commandsLayOutWhereverTheFocusIs_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("slot");
    QTest::addColumn<int>("sections"); // on the page afterwards
    QTest::newRow("below") << "down" << 1 << 5;
    QTest::newRow("above") << "up" << 1 << 5;
    QTest::newRow("add section above the first, from the menu") << "menu up" << 0 << 5;
    QTest::newRow("left") << "toleft" << 1 << 5;
    QTest::newRow("right") << "toright" << 1 << 5;
    QTest::newRow("delete a tall first section") << "delbut" << 0 << 3;
    QTest::newRow("paste a tall section") << "paste" << 1 << 4;
    QTest::newRow("page switch") << "switch" << 0 << 3;
}

void TestRelayout::commandsLayOutWhereverTheFocusIs()
{
    QFETCH(QString, command);
    QFETCH(int, slot);
    QFETCH(int, sections);

    QList<Focus> focuses{Focus::Editor, Focus::Nothing};
    if (command == QLatin1String("switch"))
        focuses << Focus::PageList;
    QString reference;
    for (Focus focus : focuses) {
        Program p;
        const QString where = QStringLiteral("focus %1").arg(int(focus));
        QVERIFY2(misplaced(p.page()).isEmpty(), qPrintable(misplaced(p.page())));
        // A paragraph of the section is open in its editor, as a user leaves it.
        p.editing->openParagraph(slot, 1);
        QVERIFY(p.editing->textEditorOpen());

        if (command == QLatin1String("paste")) {
            p.w->state().currentSection = 0;
            p.w->refreshMenus();
            p.w->menuAction(QStringLiteral("mnuCopySection"))->trigger();
            p.editing->openParagraph(slot, 1);
            placeFocus(p, focus);
            p.w->state().currentSection = qint16(slot);
            p.w->refreshMenus();
            p.w->menuAction(QStringLiteral("mnuPasteSection"))->trigger();
        } else if (command == QLatin1String("switch")) {
            placeFocus(p, focus);
            p.w->selectPage(QStringLiteral("other.html"));
        } else if (command == QLatin1String("delbut")) {
            runDialog(p, slot, false, focus, {QStringLiteral("delbut")});
        } else if (command.startsWith(QLatin1String("menu "))) {
            runDialog(p, slot, true, focus, {command.mid(5)});
        } else {
            runDialog(p, slot, false, focus, {QStringLiteral("addbut"), command});
        }
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(p.page().sectionCount(), sections);

        // Placed by the command itself, and still so after the redraw the
        // next pass of the deferred work does.
        QVERIFY2(misplaced(p.page()).isEmpty(), qPrintable(where + QStringLiteral(": ") + misplaced(p.page())));
        const QString after = places(p.page());
        p.w->runDeferredNow();
        QCOMPARE(places(p.page()), after);

        // The same places wherever the focus was.
        if (reference.isEmpty())
            reference = after;
        QCOMPARE(after, reference);

        // A save stores them.
        QVERIFY(p.w->saveShownPage());
        QCOMPARE(storedPlaces(p, p.w->pageList()->currentText()), after);
    }
}

// A user looks through the pages of a site one after the other with the page
// list and types into each: every page is shown with its sections in their
// rows, and a click on a paragraph opens that paragraph, whose file then
// takes what is typed.
void TestRelayout::browsingPagesKeepsEachPageInPlace()
{
    QList<QByteArray> stores;
    QStringList names;
    for (int i = 1; i <= 6; ++i) {
        names << QStringLiteral("page%1.html").arg(i);
        stores << picturePage(names.last().toLatin1());
    }
    Program p(stores, names.first());
    QComboBox *list = p.w->pageList();
    list->hidePopup(); // dropped down by the open
    for (const QString &name : names) {
        // The list clicked open and the page clicked in it.
        list->setFocus(Qt::MouseFocusReason);
        list->showPopup();
        QAbstractItemView *view = list->view();
        const QModelIndex entry = list->model()->index(list->findText(name), 0);
        view->scrollTo(entry);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(entry).center());
        p.w->runDeferredNow();
        QCOMPARE(list->currentText(), name);
        QVERIFY2(misplaced(p.page()).isEmpty(), qPrintable(name + QStringLiteral(": ") + misplaced(p.page())));
        QVERIFY(p.page().slot(1).boxTop >= p.page().slot(0).image.height + 400);

        for (int slot : {0, 1}) {
            QTest::mouseClick(p.design(), Qt::LeftButton, {}, p.design()->paragraphRect(slot, 1).center());
            auto *editor = qobject_cast<QPlainTextEdit *>(QApplication::focusWidget());
            QVERIFY2(editor, qPrintable(name));
            QCOMPARE(p.w->state().currentSection, qint16(slot));
            editor->moveCursor(QTextCursor::End);
            QTest::keyClicks(editor, QStringLiteral(", seen"));
        }
        const QByteArray page = name.toLatin1();
        QCOMPARE(readFile(p.w->state().work.filePath(SectionFiles::paragraphFile(0, 1))),
                 "Beside the picture on " + page + ", seen");
        QCOMPARE(readFile(p.w->state().work.filePath(SectionFiles::paragraphFile(1, 1))),
                 "Below the picture on " + page + ", seen");
    }
}

QTEST_MAIN(TestRelayout)
#include "test_relayout.moc"
