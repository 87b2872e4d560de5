// The arrangement commands in the main window: Copy, Paste, Cut and Delete
// Section from the Edit menu, and the deferred paste.

#include "../mainwindow/mainwindowfixture.h"

#include "app/programparts.h"
#include "arrangement/arrangement.h"
#include "arrangement/sectionclipboard.h"
#include "design/designwindow.h"
#include "design/pagetype.h"
#include "support/uidriver.h"

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QImage>
#include <QPushButton>

#include <memory>
#include <optional>
#include <sys/stat.h>

using namespace MainWindowTest;
using namespace UiDriver;

class TestArrangementWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QCoreApplication::setApplicationName(QStringLiteral("Quillmarket")); }
    void editMenuCommands();
    void pasteWithoutASectionKeepsTheSection_data();
    void pasteWithoutASectionKeepsTheSection();
    void deferredPaste();
    void pasteIntoTheNewSection_data();
    void pasteIntoTheNewSection();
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
    ProgramParts::install(w.get());
    w->show();
    if (!QTest::qWaitForWindowExposed(w.get()))
        qWarning("window not exposed");
    activate(w.get());
    return w;
}

// Selects a section as the user does: a click on its bare box.
void clickBox(MainWindow &w, int slot)
{
    clickBareBox(w.designWindow(), slot);
    w.runDeferredNow();
}

// Chooses a page of the page list with the arrow keys, as a user does.
void choosePage(MainWindow &w, const QString &name) { chooseByKeys(w.pageList(), name); }

// A small JPEG picture of one colour, as a section's picture file holds it.
QByteArray jpegPicture(Qt::GlobalColor colour)
{
    QImage image(40, 20, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "JPG"))
        return QByteArray();
    return bytes;
}

// A page of one full section with a picture at its left and three
// paragraphs, the second long enough to wrap, with its link files; stored as
// the page store of `name`.
QByteArray richPageStore(const QByteArray &name, const QByteArray &pictureBytes)
{
    QTemporaryDir scratch;
    const WorkFolder files(scratch.path(), QStringLiteral("w.1000"));
    files.create();
    files.createImagesFolder();
    writeFile(files.imagePath("pen.jpg"), pictureBytes);
    Page page = BlankPageStore::page();
    SectionSlot &s = page.slot(0);
    s.boxVisible = true;
    s.boxTop = 0;
    s.bar.caption = "pen.jpg";
    s.bar.visible = true;
    s.image.visible = true;
    s.image.left = 75;
    s.image.width = 600;
    s.image.height = 300;
    const QByteArray texts[3] = {
        "Fountain pens",
        "Every pen is filled, tried and cleaned by hand before it leaves the shop, and comes with a "
        "spare steel nib, a converter and a bottle of blue-black ink in a wooden box.",
        "From 24.00"};
    for (int n = 1; n <= 3; ++n) {
        Paragraph &p = s.paragraph(n);
        p.visible = true;
        p.left = n == 1 ? 800 : 75;
        p.width = n == 1 ? 9240 - 600 - 320 : 9040;
        p.caption = texts[n - 1];
        writeFile(files.filePath(SectionFiles::paragraphFile(0, n)), texts[n - 1]);
    }
    s.paragraph(1).fontSize = 12;
    s.paragraph(1).bold = true;
    s.paragraph(3).fontName = "Times New Roman";
    s.paragraph(3).italic = true;
    writeFile(files.filePath(SectionFiles::linkFile(0)), "Nibs\x01nibs.html\x02");
    writeFile(files.filePath(SectionFiles::imageLinkFile(0)), "http://example.com/pen");
    writeFile(files.filePath(SectionFiles::altTextFile(0)), "A fountain pen");
    return ComposePageStore(page, name, files);
}

// Every row of the page starts 50 twips under the row above it, and a right
// half stands beside its left half; each section holds its paragraphs and
// its picture.
void checkRows(const Page &page)
{
    float rowBottom = page.slot(0).boxBottom();
    for (int i = 0; i < page.sectionCount(); ++i) {
        const SectionSlot &s = page.slot(i);
        const QString where = QStringLiteral("slot %1").arg(i);
        if (i > 0 && s.boxLeft > 0) {
            QVERIFY2(s.boxTop == page.slot(i - 1).boxTop, qPrintable(where));
            rowBottom = std::max(rowBottom, s.boxBottom());
        } else if (i > 0) {
            QVERIFY2(s.boxTop == rowBottom + 50, qPrintable(where + QStringLiteral(": top %1 under a row ending at %2")
                                                                      .arg(s.boxTop)
                                                                      .arg(rowBottom)));
            rowBottom = s.boxBottom();
        }
        for (int n = 1; n <= 3; ++n) {
            const Paragraph &p = s.paragraph(n);
            if (!p.visible)
                continue;
            QVERIFY2(p.left >= 0 && p.left + p.width <= s.boxWidth && p.top + p.height <= s.boxHeight,
                     qPrintable(where + QStringLiteral(", paragraph %1").arg(n)));
        }
        if (s.image.visible && !s.imageFile().isEmpty())
            QVERIFY2(s.image.left + s.image.width <= s.boxWidth && s.image.top + s.image.height <= s.boxHeight,
                     qPrintable(where + QStringLiteral(", picture")));
    }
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
    QTest::newRow("junk with terminators") << "bells" << none;
    QTest::newRow("a record cut short") << "short" << none;
    QTest::newRow("a wrong flag text") << "flag" << none;
    QTest::newRow("a length that does not match") << "length" << none;
    QTest::newRow("junk after the record") << "trailing" << none;
    QTest::newRow("FIFO") << "fifo" << "is not a regular file";
}

// The section, its seven files and its picture stay as they were, and the
// page looks the same, when the clipboard holds no whole section to paste;
// one message says why.
void TestArrangementWindow::pasteWithoutASectionKeepsTheSection()
{
    QFETCH(QString, clipboard);
    QFETCH(QString, message);
    Fixture f;
    const QByteArray picture = jpegPicture(Qt::darkGreen);
    QVERIFY(!picture.isEmpty());
    const QString project = f.path(QStringLiteral("pens.qmp"));
    writeFile(project, projectBytes({
                           pageStore("index.html", {"Welcome to the Quill Shop", "Pens, nibs and ink for every hand."}),
                           richPageStore("range.html", picture),
                       }));
    const std::unique_ptr<MainWindow> program = startProgram(project);
    MainWindow &w = *program;
    choosePage(w, QStringLiteral("range.html"));
    w.runDeferredNow();
    const WorkFolder &work = w.state().work;
    writeFile(work.filePath(SectionFiles::anchorFile(0)), "pens");

    // The clipboard: what Copy would write of the section itself, spoilt.
    const QByteArray record = SectionClipboard::compose(w.page(), 0, work);
    QVERIFY(record.endsWith("False\x07")); // the shop-item flag comes last
    const QByteArray imageLength = QByteArray::number(picture.size()) + "\x07pen.jpg\x07";
    QVERIFY(record.contains(imageLength));
    const QString clip = SectionClipboard::filePath(work);
    if (clipboard != QLatin1String("none"))
        QVERIFY(QDir().mkpath(SectionClipboard::folderPath(work)));
    if (clipboard == QLatin1String("empty"))
        writeFile(clip, QByteArray());
    else if (clipboard == QLatin1String("junk"))
        writeFile(clip, "junk");
    else if (clipboard == QLatin1String("bells"))
        writeFile(clip, "junk\x07more junk\x07");
    else if (clipboard == QLatin1String("short"))
        writeFile(clip, record.chopped(12));
    else if (clipboard == QLatin1String("flag"))
        writeFile(clip, record.chopped(6) + "No\x07");
    else if (clipboard == QLatin1String("length"))
        writeFile(clip, QByteArray(record).replace(imageLength, QByteArray::number(picture.size() + 1)
                                                                    + "\x07pen.jpg\x07"));
    else if (clipboard == QLatin1String("trailing"))
        writeFile(clip, record + "junk\x07");
    else if (clipboard == QLatin1String("fifo"))
        QCOMPARE(::mkfifo(QFile::encodeName(clip).constData(), 0600), 0);

    auto files = [&work] {
        QByteArrayList all;
        for (const QString &name : {SectionFiles::paragraphFile(0, 1), SectionFiles::paragraphFile(0, 2),
                                    SectionFiles::paragraphFile(0, 3), SectionFiles::linkFile(0),
                                    SectionFiles::imageLinkFile(0), SectionFiles::anchorFile(0),
                                    SectionFiles::altTextFile(0)})
            all << name.toLatin1() + '=' + readFile(work.filePath(name));
        for (const QString &name : QDir(work.imagesPath()).entryList(QDir::Files, QDir::Name))
            all << name.toLatin1() + '=' + readFile(work.imagePath(name.toLatin1()));
        return all;
    };
    const QByteArrayList filesBefore = files();
    QCOMPARE(filesBefore.size(), 8); // the seven files and the picture
    QVERIFY(filesBefore.contains("url0.tmp=Nibs\x01nibs.html\x02"));

    clickBox(w, 0);
    QCOMPARE(w.state().currentSection, qint16(0));
    const Page before = w.page();
    const QImage shownBefore = w.designWindow()->grab().toImage();
    QAction *paste = w.menuAction(QStringLiteral("mnuPasteSection"));
    QVERIFY(paste->isEnabled());
    paste->trigger();
    w.runDeferredNow();

    QCOMPARE(files(), filesBefore);
    QVERIFY(w.page() == before);
    QCOMPARE(caption(w, 0), QByteArray("Fountain pens"));
    QCOMPARE(w.designWindow()->grab().toImage(), shownBefore);
    QCOMPARE(f.dialogs.messages.size(), 1);
    QVERIFY2(f.dialogs.messages[0].contains(message), qPrintable(f.dialogs.messages[0]));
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
    QVERIFY(f.dialogs.messages.isEmpty());

    // A clipboard that holds no whole section leaves the new section as it
    // is, and says so once.
    writeFile(SectionClipboard::filePath(w.state().work), QByteArray("junk\x07more junk\x07"));
    const Page before = w.page();
    w.state().pastePending = PasteRequested;
    w.state().newSectionIndex = 1;
    w.runDeferredNow();
    w.runDeferredNow();
    QCOMPARE(w.state().pastePending, qint16(NoPaste));
    QCOMPARE(caption(w, 1), QByteArray("Pens, nibs and ink for every hand."));
    QCOMPARE(w.page().slot(1).paragraph(1).caption, before.slot(1).paragraph(1).caption);
    QCOMPARE(f.dialogs.messages, QStringList{SectionClipboard::noSectionMessage()});
    w.state().modified = NotModified; // no save question on close
}

void TestArrangementWindow::pasteIntoTheNewSection_data()
{
    QTest::addColumn<QString>("arrow");
    QTest::addColumn<bool>("focusBack"); // the main window has the focus again before the paste runs
    for (const bool back : {true, false}) {
        const char *where = back ? "focus back" : "no focus";
        QTest::addRow("above, %s", where) << QStringLiteral("up") << back;
        QTest::addRow("left, %s", where) << QStringLiteral("toleft") << back;
    }
}

// Add Section with "Paste section from clipboard" ticked: the clipboard lands
// in the section the arrow made, the section it was chosen on moves one slot
// on with its files, and the page is laid out around the pasted section.
void TestArrangementWindow::pasteIntoTheNewSection()
{
    QFETCH(QString, arrow);
    QFETCH(bool, focusBack);
    const bool left = arrow == QLatin1String("toleft");
    Fixture f;
    const QByteArray picture = jpegPicture(Qt::darkBlue);
    QVERIFY(!picture.isEmpty());
    const QString project = f.path(QStringLiteral("pens.qmp"));
    writeFile(project, projectBytes({
                           pageStore("index.html", {"Welcome to the Quill Shop", "Pens, nibs and ink for every hand.",
                                                    "Open Monday to Saturday."}),
                           richPageStore("range.html", picture),
                       }));
    const std::unique_ptr<MainWindow> program = startProgram(project);
    MainWindow &w = *program;
    const WorkFolder &work = w.state().work;

    // Copy Section on the other page.
    choosePage(w, QStringLiteral("range.html"));
    clickBox(w, 0);
    QAction *copy = w.menuAction(QStringLiteral("mnuCopySection"));
    QVERIFY(copy->isEnabled());
    copy->trigger();
    const SectionSlot source = w.page().slot(0);
    QCOMPARE(source.paragraph(2).caption.left(9), QByteArray("Every pen"));

    // Add Section on the second section of the home page.
    choosePage(w, QStringLiteral("index.html"));
    QCOMPARE(w.page().sectionCount(), 3);
    clickBox(w, 1);
    QCOMPARE(w.state().currentSection, qint16(1));
    bool driven = false;
    whenModalShown([&](QWidget *d) {
        QCOMPARE(d->objectName(), QStringLiteral("getfile"));
        driven = true;
        click(child<QCheckBox>(d, "pasteCheck"));
        click(child<QPushButton>(d, arrow.toLatin1().constData()));
    });
    QAction *add = w.menuAction(QStringLiteral("mnuAddSection"));
    QVERIFY(add->isEnabled());
    add->trigger();
    QVERIFY(driven);
    QTRY_VERIFY(!QApplication::activeModalWidget());
    // The dialog gone, the deferred work runs: the paste, then the redraw.
    // Whether the main window has the focus back by then depends on the
    // desktop; the page must come out the same either way.
    if (focusBack) {
        activate(&w);
    } else if (QWidget *focused = QApplication::focusWidget()) {
        focused->clearFocus();
    }
    QTRY_COMPARE(w.state().pastePending, qint16(NoPaste));
    QVERIFY(f.dialogs.messages.isEmpty());

    // The clipboard in slot 1, the section it was chosen on in slot 2.
    const Page &page = w.page();
    QCOMPARE(page.sectionCount(), 4);
    QCOMPARE(caption(w, 0), QByteArray("Welcome to the Quill Shop"));
    QCOMPARE(caption(w, 2), QByteArray("Pens, nibs and ink for every hand."));
    QCOMPARE(caption(w, 3), QByteArray("Open Monday to Saturday."));
    const SectionSlot &pasted = page.slot(1);
    for (int n = 1; n <= 3; ++n) {
        QCOMPARE(pasted.paragraph(n).caption, source.paragraph(n).caption);
        QVERIFY(pasted.paragraph(n).visible);
        QCOMPARE(readFile(work.filePath(SectionFiles::paragraphFile(1, n))), source.paragraph(n).caption);
    }
    QCOMPARE(pasted.paragraph(1).bold, true);
    QCOMPARE(pasted.paragraph(3).fontName, QByteArray("Times New Roman"));
    QCOMPARE(pasted.imageFile(), QByteArray("pen.jpg"));
    QVERIFY(pasted.bar.visible);
    QCOMPARE(readFile(work.imagePath("pen.jpg")), picture);
    QCOMPARE(readFile(work.filePath(SectionFiles::linkFile(1))), QByteArray("Nibs\x01nibs.html\x02"));
    QCOMPARE(readFile(work.filePath(SectionFiles::imageLinkFile(1))), QByteArray("http://example.com/pen"));
    QCOMPARE(readFile(work.filePath(SectionFiles::altTextFile(1))), QByteArray("A fountain pen"));
    QCOMPARE(readFile(work.filePath(SectionFiles::paragraphFile(2, 1))),
             QByteArray("Pens, nibs and ink for every hand."));
    QCOMPARE(readFile(work.filePath(SectionFiles::paragraphFile(3, 1))), QByteArray("Open Monday to Saturday."));
    QCOMPARE(page.slot(2).imageFile(), QByteArray());

    // The rows: above, two full sections; left, a pair.
    QCOMPARE(pasted.boxLeft, 0.0f);
    QCOMPARE(pasted.boxWidth, left ? 4620.0f : 9240.0f);
    QCOMPARE(page.slot(2).boxLeft, left ? 4620.0f : 0.0f);
    QCOMPARE(page.slot(2).boxWidth, left ? 4620.0f : 9240.0f);
    checkRows(page);
    if (QTest::currentTestFailed())
        return;

    // The pasted section laid out in its box: the picture at the left with
    // paragraph 1 beside it, paragraphs 2 and 3 stacked under it, the box
    // closing 100 under the stack.
    const float bw = pasted.boxWidth;
    QCOMPARE(pasted.image.left, 75.0f);
    QCOMPARE(pasted.image.width, 600.0f);
    QCOMPARE(pasted.paragraph(1).left, 800.0f);
    QCOMPARE(pasted.paragraph(1).width, bw - 600 - 320);
    for (int n = 2; n <= 3; ++n) {
        QCOMPARE(pasted.paragraph(n).left, 75.0f);
        QCOMPARE(pasted.paragraph(n).width, bw - 200);
        QCOMPARE(pasted.paragraph(n).top, pasted.paragraph(n - 1).top + pasted.paragraph(n - 1).height - 15);
    }
    QCOMPARE(pasted.boxHeight, pasted.paragraph(1).top + pasted.paragraph(1).height + pasted.paragraph(2).height
                                   + pasted.paragraph(3).height + 100);
    QCOMPARE(pasted.bar.top, pasted.boxHeight - 70);
    if (left) {
        // Half as wide as where it was copied: the long paragraph wraps
        // into more lines.
        const float here = pasted.paragraph(2).height;
        const float there = source.paragraph(2).height;
        QVERIFY2(here > there, qPrintable(QStringLiteral("%1 against %2").arg(here).arg(there)));
    } else {
        // As wide as where it was copied: laid out as it was there.
        QCOMPARE(pasted.boxHeight, source.boxHeight);
        for (int n = 1; n <= 3; ++n)
            QCOMPARE(pasted.paragraph(n).height, source.paragraph(n).height);
    }
    w.state().modified = NotModified; // no save question on close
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
