// A save writes what the screen shows. A paragraph typed while its file
// cannot be written (a full disk, a file-size limit, a read-only working
// folder) still reaches the project saved elsewhere, or the save says it
// failed; it is never counted as saved without it. The program put together
// as its main() does, typed into with key events, failing for real: as root
// the application folder lies on a small tmpfs of its own that is filled up,
// or the working folder is mounted read-only (in a private mount namespace).
#include "programfixture.h"

#include "design/designwindow.h"
#include "design/paragraphcountgroup.h"
#include "storage/projectfile.h"
#include "support/filesizelimit.h"
#include "support/privatemounts.h"

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QPlainTextEdit>

#include <cerrno>
#include <memory>
#include <unistd.h>

using namespace MainWindowTest;
using namespace UiDriver;

namespace {

// Set by main(): this process has mount points of its own.
bool g_privateMounts = false;
const char *const NoSmallDisk = "a small file system of its own needs root and a private mount namespace";

const QByteArray IndexStore = pageStore("index.html", {"Welcome to the Quill Shop", "Open every day."}, "Home");
const QByteArray ShopStore = pageStore("shop.html", {"Our range"}, "Shop");
// The first paragraph of index.html once the typing is done.
const QByteArray Typed = "Welcome to the Quill Shop, fresh ink every day";

// The text of paragraph `n` of section `slot` in a page store (the fixture's
// stores hold no pictures and no BEL inside a field), checked against its
// length field.
QByteArray storedParagraph(const QByteArray &store, int slot, int n)
{
    const QByteArray length = ProgramTest::storedField(store, slot, 18 + 14 * (n - 1));
    const QByteArray text = ProgramTest::storedField(store, slot, 27 + 14 * (n - 1));
    if (length != QByteArray::number(text.size()))
        return "<length " + length + " for " + text + ">";
    return text;
}

using ProgramTest::projectStores;


} // namespace

class TestSaveFromScreen : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;
    FakeDialogs m_dialogs;
    std::unique_ptr<MainWindow> m_window;
    PrivateMounts::Mounts m_mounts;

    MainWindow &w() { return *m_window; }
    DesignWindow *design() { return w().designWindow(); }
    QString path(const QString &name) const { return m_home.filePath(name); }

    // The program as main() builds it, its application folder in `dataHome`.
    void startProgram(const QString &dataHome)
    {
        qputenv("XDG_DATA_HOME", QFile::encodeName(dataHome));
        ProgramTest::startProgram(m_window);
    }

    void openProject(const QString &project) { ProgramTest::openProject(w(), m_dialogs, project); }

    void choosePage(const QString &page)
    {
        ProgramTest::choosePage(w(), page);
        QCOMPARE(w().state().loadedPageName, page.toUtf8());
    }

    // Clicks a paragraph label and types at the end of its text, key by key.
    void typeAtEnd(int slot, int paragraph, const QString &text)
    {
        QPlainTextEdit *editor = ProgramTest::openParagraph(w(), slot, paragraph);
        QVERIFY2(editor, "no text editor opened");
        QTest::keyClick(editor, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(editor, text);
        settle();
    }
    void saveAs(const QString &project) { ProgramTest::saveAs(w(), m_dialogs, project); }

    // The site `project` opened with its application folder in `dataHome`
    // (on a small tmpfs of its own when `diskFull`), index.html shown, and
    // text typed at the end of its first paragraph while the paragraph's
    // file cannot take it: the disk full, or else a file-size limit that
    // is lifted afterwards.
    void typeWhileWritesFail(const QString &dataHome, const QString &project, bool diskFull)
    {
        QVERIFY(QDir().mkpath(dataHome));
        if (diskFull)
            QVERIFY(m_mounts.smallDisk(dataHome, "4m"));
        writeFile(project, projectBytes({IndexStore, ShopStore}));
        startProgram(dataHome);
        openProject(project);
        choosePage(QStringLiteral("index.html"));
        QVERIFY2(m_dialogs.messages.isEmpty(), qPrintable(m_dialogs.messages.join('\n')));
        {
            std::unique_ptr<FileSizeLimit> limit;
            if (diskFull)
                QVERIFY(PrivateMounts::fillUp(dataHome));
            else
                limit = std::make_unique<FileSizeLimit>(30); // the old text fits, the new does not
            typeAtEnd(0, 1, QStringLiteral(", fresh ink every day"));
        }
        QCOMPARE(w().page().slot(0).paragraph(1).caption, Typed);
        QCOMPARE(m_dialogs.messages.size(), 1);
        QVERIFY2(m_dialogs.messages.first().startsWith(
                     QLatin1String("The paragraph could not be saved in the working folder")),
                 qPrintable(m_dialogs.messages.first()));
        QVERIFY(readFile(w().state().work.filePath(QStringLiteral("01.tmp"))) != Typed);
        QCOMPARE(w().state().modified, qint16(UnsavedChanges));
    }

    // The one message of a Save whose page store the working folder could
    // not take: it names the page and why, and that the site was saved.
    void verifyToldStoreNotWritten(int messages, const QString &why)
    {
        QCOMPARE(m_dialogs.messages.size(), messages);
        const QString told = m_dialogs.messages.last();
        QVERIFY2(told.startsWith(QLatin1String("The page index.html could not be saved: ") + why)
                     && told.endsWith(QLatin1String("The site was saved with the page as the screen shows it.")),
                 qPrintable(told));
    }

    // What the screen shows, saved and opened again: the project written,
    // counted as saved, holding the paragraph typed and the other page as
    // it was; after Exit nothing more is asked.
    void verifySavedWithText(const QString &project, const QByteArray &shown)
    {
        QCOMPARE(w().state().savePath, project);
        QCOMPARE(w().state().modified, qint16(NotModified));
        QCOMPARE(w().page().slot(0).paragraph(1).caption, shown);
        const QMap<QString, QByteArray> stores = projectStores(project);
        QCOMPARE(stores.keys(), (QStringList{"index.html.qmt", "shop.html.qmt"}));
        QCOMPARE(storedParagraph(stores.value("index.html.qmt"), 0, 1), shown);
        QCOMPARE(storedParagraph(stores.value("index.html.qmt"), 1, 1), QByteArray("Open every day."));
        QCOMPARE(stores.value("shop.html.qmt"), ShopStore);
    }

    void verifyOpensWithText(const QString &project, const QByteArray &shown)
    {
        openProject(project);
        choosePage(QStringLiteral("index.html"));
        QCOMPARE(w().page().slot(0).paragraph(1).caption, shown);
        QCOMPARE(readFile(w().state().work.filePath(QStringLiteral("01.tmp"))), shown);
        const int questions = m_dialogs.questions.size();
        trigger(w(), "exitmenu");
        settle();
        QCOMPARE(m_dialogs.questions.size(), questions);
        QVERIFY(!w().isVisible());
    }

private Q_SLOTS:
    void initTestCase() { ProgramTest::useHome(m_home, &m_dialogs); }

    void init() { m_dialogs = FakeDialogs(); }

    void cleanup()
    {
        ProgramTest::closeProgram(m_window);
        m_mounts.unmountAll();
    }

    void cleanupTestCase() { UserDialogs::setInstance(nullptr); }

    // A paragraph typed while its file cannot be written: told once. Save As
    // then writes the text: into the working file once there is room again,
    // or, with the application folder's disk still full, from memory into
    // the project on a disk with room. A Save As that cannot be written
    // anywhere says so once and leaves the site modified.
    void typedTextIsSavedAfterAFailedWrite_data()
    {
        QTest::addColumn<bool>("diskFull"); // else a file-size limit while typing
        QTest::newRow("file-size limit, room again") << false;
        QTest::newRow("application folder full") << true;
    }
    void typedTextIsSavedAfterAFailedWrite()
    {
        QFETCH(bool, diskFull);
        const QString tag = QString::fromLatin1(QTest::currentDataTag()).left(4);
        const QString dataHome = path(QStringLiteral("home-") + tag);
        const QString project = path(QStringLiteral("shop-") + tag + QStringLiteral(".qmp"));
        if (diskFull && !g_privateMounts)
            QSKIP(NoSmallDisk);
        typeWhileWritesFail(dataHome, project, diskFull);
        if (QTest::currentTestFailed())
            return;

        if (diskFull) {
            // To the same full disk: one message, nothing written, still modified.
            const QString nowhere = dataHome + QStringLiteral("/nowhere.qmp");
            saveAs(nowhere);
            QCOMPARE(m_dialogs.messages.size(), 2);
            QVERIFY2(m_dialogs.messages.last().startsWith(QLatin1String("The site could not be saved")),
                     qPrintable(m_dialogs.messages.last()));
            QVERIFY(!QFile::exists(nowhere));
            QCOMPARE(w().state().savePath, project);
            QCOMPARE(w().state().modified, qint16(UnsavedChanges));
        }

        const QByteArray shown = Typed;
        const QString saved = path(QStringLiteral("saved-") + tag + QStringLiteral(".qmp"));
        const int messages = m_dialogs.messages.size();
        saveAs(saved);
        if (diskFull) // the store of the page shown could not be written: told once
            verifyToldStoreNotWritten(messages + 1, QStringLiteral("No space left on device"));
        else
            QCOMPARE(m_dialogs.messages.size(), messages);
        verifySavedWithText(saved, shown);
        if (!diskFull) // written again at the save
            QCOMPARE(readFile(w().state().work.filePath(QStringLiteral("01.tmp"))), shown);

        if (diskFull)
            QVERIFY(QFile::remove(dataHome + QStringLiteral("/filler")));
        verifyOpensWithText(saved, shown);
    }

    // The other saves take the text typed too: the save at a page switch,
    // and Exit's "Yes" (the project on a disk with room, the application
    // folder's disk full or room again).
    void otherSavesTakeTheTypedText_data()
    {
        QTest::addColumn<bool>("diskFull");
        QTest::addColumn<bool>("exit"); // else a page switch
        QTest::newRow("page switch") << false << false;
        QTest::newRow("exit") << false << true;
        QTest::newRow("exit, application folder full") << true << true;
    }
    void otherSavesTakeTheTypedText()
    {
        QFETCH(bool, diskFull);
        QFETCH(bool, exit);
        const QString tag = QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-'))
                                .remove(QLatin1Char(','));
        const QString dataHome = path(QStringLiteral("home-") + tag);
        const QString project = path(QStringLiteral("site-") + tag + QStringLiteral(".qmp"));
        if (diskFull && !g_privateMounts)
            QSKIP(NoSmallDisk);
        typeWhileWritesFail(dataHome, project, diskFull);
        if (QTest::currentTestFailed())
            return;

        if (exit) {
            m_dialogs.answers = {UserDialogs::Yes};
            trigger(w(), "exitmenu");
            settle();
            QCOMPARE(m_dialogs.questions.size(), 1);
            if (diskFull) // Yes saves: the page's store could not be written, the site was
                verifyToldStoreNotWritten(2, QStringLiteral("No space left on device"));
            else
                QCOMPARE(m_dialogs.messages.size(), 1);
            QVERIFY(!w().isVisible());
            const QMap<QString, QByteArray> stores = projectStores(project);
            QCOMPARE(storedParagraph(stores.value("index.html.qmt"), 0, 1), Typed);
            QCOMPARE(stores.value("shop.html.qmt"), ShopStore);
            return;
        }
        choosePage(QStringLiteral("shop.html"));
        QCOMPARE(m_dialogs.messages.size(), 1);
        QCOMPARE(storedParagraph(readFile(w().state().work.pageStorePath("index.html")), 0, 1), Typed);
        choosePage(QStringLiteral("index.html"));
        QCOMPARE(w().page().slot(0).paragraph(1).caption, Typed);
        QCOMPARE(readFile(w().state().work.filePath(QStringLiteral("01.tmp"))), Typed);
    }

    // A paragraph typed while its file cannot take it, then a section
    // command while it still cannot: the text moves with its section (or
    // the command refuses with one message and changes nothing), reopening
    // the paragraph shows it, and Save As once there is room holds it where
    // the section now stands.
    void keptTextFollowsItsSection_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("typedSlot");  // where the typed section stands afterwards
        QTest::addColumn<int>("sections");   // how many sections the page has afterwards
        QTest::addColumn<int>("messages");   // messages after the typing's one
        QTest::newRow("delete the section above") << "delete" << 0 << 1 << 0;
        QTest::newRow("add a section above") << "add above" << 2 << 3 << 0;
        QTest::newRow("add a section below the one above") << "add below" << 2 << 3 << 0;
        QTest::newRow("cut the section above") << "cut" << 1 << 2 << 1; // its clipboard cannot be written
        QTest::newRow("paste over the section above") << "paste" << 1 << 2 << 0;
    }
    void keptTextFollowsItsSection()
    {
        QFETCH(QString, command);
        QFETCH(int, typedSlot);
        QFETCH(int, sections);
        QFETCH(int, messages);
        const QString tag = QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-'));
        const QString project = path(QStringLiteral("moved-") + tag + QStringLiteral(".qmp"));
        const QByteArray typed = "Open every day. From nine till six.";
        writeFile(project, projectBytes({IndexStore, ShopStore}));
        startProgram(path(QStringLiteral("home-moved")));
        openProject(project);
        if (command == QLatin1String("paste")) {
            choosePage(QStringLiteral("shop.html"));
            clickBareBox(design(), 0);
            settle();
            trigger(w(), "mnuCopySection");
        }
        choosePage(QStringLiteral("index.html"));
        {
            FileSizeLimit limit(30); // the old texts fit, the typed one does not
            typeAtEnd(1, 1, QStringLiteral(" From nine till six."));
            QCOMPARE(m_dialogs.messages.size(), 1);
            QCOMPARE(w().page().slot(1).paragraph(1).caption, typed);

            if (command != QLatin1String("add above") && command != QLatin1String("add below")) {
                clickBareBox(design(), 0);
                settle();
                trigger(w(), command == QLatin1String("cut")     ? "mnuCutSection"
                             : command == QLatin1String("paste") ? "mnuPasteSection"
                                                                 : "mnuDeleteSection");
            } else {
                const bool above = command == QLatin1String("add above");
                clickBareBox(design(), above ? 1 : 0);
                settle();
                bool driven = false;
                whenModalShown([&](QWidget *d) {
                    driven = true;
                    click(child<QPushButton>(d, above ? "up" : "down"));
                });
                trigger(w(), "mnuAddSection");
                QVERIFY(driven);
                QTRY_VERIFY(!QApplication::activeModalWidget());
                activate(&w());
            }
            settle();
            QCOMPARE(w().page().sectionCount(), sections);
            QCOMPARE(w().page().slot(typedSlot).paragraph(1).caption, typed);
            QCOMPARE(m_dialogs.messages.size(), 1 + messages);

            // Opened again, the paragraph shows what was typed, not its file.
            QPlainTextEdit *editor = ProgramTest::openParagraph(w(), typedSlot, 1);
            QVERIFY2(editor, "no text editor opened");
            QCOMPARE(editor->toPlainText(), QString::fromLatin1(typed));
            clickBareBox(design(), typedSlot);
            settle();
        }
        const QString saved = path(QStringLiteral("saved-moved-") + tag + QStringLiteral(".qmp"));
        const int before = m_dialogs.messages.size();
        saveAs(saved);
        QCOMPARE(m_dialogs.messages.size(), before);
        QCOMPARE(w().state().modified, qint16(NotModified));
        const QByteArray store = projectStores(saved).value(QStringLiteral("index.html.qmt"));
        QCOMPARE(storedParagraph(store, typedSlot, 1), typed);
        QCOMPARE(store.count(typed), 1);
        if (typedSlot > 0 && command != QLatin1String("add above"))
            QCOMPARE(storedParagraph(store, 0, 1),
                     QByteArray(command == QLatin1String("paste") ? "Our range" : "Welcome to the Quill Shop"));
        QCOMPARE(readFile(w().state().work.filePath(SectionFiles::paragraphFile(typedSlot, 1))), typed);
    }

    // Opening paragraphs and leaving them on a disk that takes nothing more
    // rewrites only what they held: nothing to refuse, nothing to tell.
    void leavingParagraphsUnchangedOnAFullDiskSaysNothing()
    {
        const QString project = path(QStringLiteral("unchanged.qmp"));
        writeFile(project, projectBytes({IndexStore, ShopStore}));
        startProgram(path(QStringLiteral("home-unchanged")));
        openProject(project);
        choosePage(QStringLiteral("index.html"));
        {
            FileSizeLimit limit(2);
            for (int slot : {0, 1, 0}) {
                const QRect r = design()->paragraphRect(slot, 1);
                QTest::mouseClick(design(), Qt::LeftButton, {}, r.center());
                settle();
            }
            clickBareBox(design(), 1);
            settle();
        }
        QVERIFY2(m_dialogs.messages.isEmpty(), qPrintable(m_dialogs.messages.join('\n')));
        QVERIFY(w().state().work.unwrittenFiles().isEmpty());
    }

    // The link manager on a disk that takes nothing more: the alternate text
    // typed is told once and kept for the save; a link added is told as not
    // saved and not listed. Save As elsewhere holds the alternate text and no
    // link, as the screen showed.
    void linkManagerOnAFullDisk()
    {
        const QString project = path(QStringLiteral("links.qmp"));
        writeFile(project, projectBytes({IndexStore, ShopStore}));
        startProgram(path(QStringLiteral("home-links")));
        openProject(project);
        choosePage(QStringLiteral("index.html"));
        clickBareBox(design(), 0);
        settle();
        bool driven = false;
        whenModalShown([&](QWidget *d) {
            driven = true;
            FileSizeLimit limit(2);
            auto *alt = child<QLineEdit>(d, "altTextBox");
            QVERIFY(alt);
            alt->setFocus();
            QTest::keyClicks(alt, "A pen drawn in ink");
            QCOMPARE(m_dialogs.messages.size(), 1);
            QVERIFY2(m_dialogs.messages.first().startsWith("The alternate text could not be saved"),
                     qPrintable(m_dialogs.messages.first()));
            auto *text = child<QLineEdit>(d, "linkTextBox");
            auto *address = child<QLineEdit>(d, "linkAddressBox");
            QVERIFY(text && address);
            text->setFocus();
            QTest::keyClicks(text, "Our pens");
            address->setFocus();
            QTest::keyClicks(address, "pens.html");
            click(child<QPushButton>(d, "addButton"));
            QCOMPARE(m_dialogs.messages.size(), 2);
            QVERIFY2(m_dialogs.messages.last().startsWith("The links of this section could not be saved: "),
                     qPrintable(m_dialogs.messages.last()));
            QCOMPARE(child<QListWidget>(d, "linkList")->count(), 0);
            text->clear();
            address->clear();
            click(child<QPushButton>(d, "closeButton"));
        });
        trigger(w(), "linkallmenu");
        QVERIFY(driven);
        settle();
        const QString saved = path(QStringLiteral("saved-links.qmp"));
        saveAs(saved);
        QCOMPARE(m_dialogs.messages.size(), 2);
        QCOMPARE(w().state().modified, qint16(NotModified));
        const QByteArray store = projectStores(saved).value(QStringLiteral("index.html.qmt"));
        QVERIFY(store.contains("A pen drawn in ink"));
        QVERIFY(!store.contains("pens.html"));
    }

    // The link manager's Add and Close on a disk that takes nothing more
    // (a small file system of its own filled up, or else a file-size limit):
    // each command that could not save tells so in one message, naming what
    // was not saved; Close tries again and tells only what it has not told.
    // Nothing typed is lost: Save As elsewhere holds the section name and the
    // link.
    void linkManagerTellsOncePerCommand_data()
    {
        QTest::addColumn<QStringList>("steps");     // "add", "room" (the disk has room again)
        QTest::addColumn<QStringList>("told");      // the message of each step that tells, and of Close
        QTest::addColumn<bool>("fullAtTheSave");
        const QString both = QStringLiteral("The section name and the links of this section could not be saved: ");
        const QString links = QStringLiteral("The links of this section could not be saved: ");
        const QString kept =
            QStringLiteral("The section name and the links of this section could not be saved in the working folder: ");
        QTest::newRow("add, then close") << QStringList{"add"} << QStringList{both} << true;
        QTest::newRow("close without add") << QStringList() << QStringList{kept} << true;
        QTest::newRow("add twice, then close") << QStringList{"add", "add"} << QStringList{both, links} << true;
        QTest::newRow("add, room again, close") << QStringList{"add", "room"} << QStringList{both} << false;
    }
    void linkManagerTellsOncePerCommand()
    {
        QFETCH(QStringList, steps);
        QFETCH(QStringList, told);
        QFETCH(bool, fullAtTheSave);
        const QString tag = QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-'))
                                .remove(QLatin1Char(','));
        const QString dataHome = path(QStringLiteral("home-links-") + tag);
        const QString project = path(QStringLiteral("links-") + tag + QStringLiteral(".qmp"));
        QVERIFY(QDir().mkpath(dataHome));
        const bool smallDisk = g_privateMounts;
        if (smallDisk)
            QVERIFY(m_mounts.smallDisk(dataHome, "4m"));
        const QString why =
            QString::fromLocal8Bit(smallDisk ? "No space left on device" : "File too large");
        writeFile(project, projectBytes({IndexStore, ShopStore}));
        startProgram(dataHome);
        openProject(project);
        choosePage(QStringLiteral("index.html"));
        clickBareBox(design(), 0);
        settle();
        QVERIFY(m_dialogs.messages.isEmpty());

        bool driven = false;
        std::unique_ptr<FileSizeLimit> limit;
        whenModalShown([&](QWidget *d) {
            driven = true;
            if (smallDisk)
                QVERIFY(PrivateMounts::fillUp(dataHome));
            else
                limit = std::make_unique<FileSizeLimit>(2);
            auto *name = child<QLineEdit>(d, "sectionNameBox");
            auto *text = child<QLineEdit>(d, "linkTextBox");
            auto *address = child<QLineEdit>(d, "linkAddressBox");
            name->setFocus();
            QTest::keyClicks(name, "Pens");
            text->setFocus();
            QTest::keyClicks(text, "Our pens");
            address->setFocus();
            QTest::keyClicks(address, "pens.html");
            QCOMPARE(m_dialogs.messages.size(), 0);
            int boxes = 0;
            for (const QString &step : std::as_const(steps)) {
                if (step == QLatin1String("room")) {
                    if (smallDisk)
                        QVERIFY(QFile::remove(dataHome + QStringLiteral("/filler")));
                    limit.reset();
                    continue;
                }
                click(child<QPushButton>(d, "addButton"));
                ++boxes;
                QCOMPARE(m_dialogs.messages.size(), boxes);
                QCOMPARE(m_dialogs.messages.last(), told.value(boxes - 1) + why);
                // Not listed: the link stays in its fields for another try.
                QCOMPARE(child<QListWidget>(d, "linkList")->count(), 0);
                QCOMPARE(text->text(), QStringLiteral("Our pens"));
                QCOMPARE(address->text(), QStringLiteral("pens.html"));
            }
            click(child<QPushButton>(d, "closeButton"));
            QVERIFY(!d->isVisible());
        });
        trigger(w(), "linkallmenu");
        QVERIFY(driven);
        settle();
        limit.reset();
        // Every box the two commands showed; Close told only what was new.
        QCOMPARE(m_dialogs.messages.size(), told.size());
        for (int i = 0; i < told.size(); ++i)
            QCOMPARE(m_dialogs.messages.at(i), told.at(i) + why);
        const WorkFolder &work = w().state().work;
        QCOMPARE(work.read(SectionFiles::anchorFile(0)).bytes, QByteArray("Pens"));
        QCOMPARE(work.read(SectionFiles::linkFile(0)).bytes, QByteArray("Our pens\x01pens.html\x02"));
        if (!fullAtTheSave) { // written at the Close
            QVERIFY(work.unwrittenFiles().isEmpty());
            QCOMPARE(readFile(work.filePath(SectionFiles::linkFile(0))), QByteArray("Our pens\x01pens.html\x02"));
        }

        const QString saved = path(QStringLiteral("saved-links-") + tag + QStringLiteral(".qmp"));
        const int before = m_dialogs.messages.size();
        saveAs(saved);
        QCOMPARE(m_dialogs.messages.size(), before + (fullAtTheSave && smallDisk ? 1 : 0)); // the store, told once
        QCOMPARE(w().state().modified, qint16(NotModified));
        const QByteArray store = projectStores(saved).value(QStringLiteral("index.html.qmt"));
        QVERIFY(store.contains("\x07Pens\x07"));
        QVERIFY(store.contains("\x07Our pens\x01pens.html\x02\x07"));
    }

    // A section name given in the Link Manager while the disk was full (its
    // file never on disk) reaches the preview: the page writer reads what
    // the working folder keeps, not what a listing of it shows.
    void previewTakesTheSectionNameGivenWhileTheDiskWasFull()
    {
        const QString project = path(QStringLiteral("preview.qmp"));
        writeFile(project, projectBytes({IndexStore, ShopStore}));
        startProgram(path(QStringLiteral("home-preview")));
        openProject(project);
        choosePage(QStringLiteral("index.html"));
        clickBareBox(design(), 0);
        settle();
        const QString file = w().state().work.filePath(SectionFiles::anchorFile(0));
        QVERIFY(!QFileInfo::exists(file));
        bool driven = false;
        whenModalShown([&](QWidget *d) {
            driven = true;
            FileSizeLimit limit(2);
            auto *name = child<QLineEdit>(d, "sectionNameBox");
            name->setFocus();
            QTest::keyClicks(name, "opening-hours");
            click(child<QPushButton>(d, "closeButton"));
        });
        trigger(w(), "linkallmenu");
        QVERIFY(driven);
        settle();
        QCOMPARE(m_dialogs.messages.size(), 1);
        QVERIFY(!QFileInfo::exists(file));

        click(w().viewButton());
        settle();
        QCOMPARE(w().viewButton()->text(), QStringLiteral("Design"));
        QCOMPARE(m_dialogs.messages.size(), 1);
        const QByteArray html = readFile(w().state().work.filePath(QStringLiteral("index.html")));
        QVERIFY2(html.contains("<a name=opening-hours></a>"), html.constData());
    }

    // What the working folder keeps for a file that could not take its text
    // stands in for the file (reads, the store, the size) until the file is
    // written by any means; a later write of the file wins over it.
    void keptTextStandsUntilItsFileIsWritten()
    {
        QTemporaryDir scratch;
        ProgramState state;
        state.work = WorkFolder(scratch.path(), QStringLiteral("w.1000"));
        QVERIFY(state.work.create());
        state.pageToSave = state.loadedPageName = "index.html";
        Page page = BlankPageStore::page();
        SectionSlot &slot = page.slot(0);
        slot.boxVisible = true;
        slot.paragraph(1).visible = true;
        slot.paragraph(1).caption = "Typed";
        // A folder in the file's place: no write of it can succeed.
        const QString file = state.work.filePath(QStringLiteral("01.tmp"));
        QVERIFY(QDir().mkpath(file + QStringLiteral("/in-the-way")));
        QString error;
        QVERIFY(!state.work.writeFile(QStringLiteral("01.tmp"), "Typed", WorkFolder::OnFailure::Keep, &error));
        QVERIFY(!error.isEmpty());
        QCOMPARE(state.work.unwrittenFiles(), QStringList{QStringLiteral("01.tmp")});
        QCOMPARE(state.work.read(QStringLiteral("01.tmp")).bytes, QByteArray("Typed"));
        QCOMPARE(state.work.fileSize(QStringLiteral("01.tmp")), qint64(5));
        const QString storePath = state.work.pageStorePath("index.html");
        QVERIFY(SavePageStore(page, state));
        QCOMPARE(storedParagraph(readFile(storePath), 0, 1), QByteArray("Typed"));
        QVERIFY(!state.work.catchUp());

        // A command's write that fails changes nothing kept.
        QVERIFY(!state.work.writeFile(QStringLiteral("01.tmp"), "Other", WorkFolder::OnFailure::Refuse));
        QCOMPARE(state.work.read(QStringLiteral("01.tmp")).bytes, QByteArray("Typed"));

        // Room again: the next write of the file is what it holds.
        QVERIFY(QDir(file).removeRecursively());
        slot.paragraph(1).caption = "TEXTBOX";
        QVERIFY(state.work.writeFile(QStringLiteral("01.tmp"), "TEXTBOX", WorkFolder::OnFailure::Keep));
        QVERIFY(state.work.unwrittenFiles().isEmpty());
        QVERIFY(SavePageStore(page, state));
        QCOMPARE(storedParagraph(readFile(storePath), 0, 1), QByteArray("TEXTBOX"));
        QVERIFY(state.work.catchUp());
        QCOMPARE(readFile(file), QByteArray("TEXTBOX"));
    }

    // A working folder that takes no file (read-only): the paragraph typed
    // is told once, and Save As to another folder writes the whole site from
    // the stores there and the page shown composed in memory. (As root the
    // folder is a read-only mount point, which cannot be renamed either: it
    // keeps its name.)
    void readOnlyWorkingFolderCanBeSavedElsewhere()
    {
        const bool root = ::geteuid() == 0;
        if (root && !g_privateMounts)
            QSKIP("a read-only folder stops root only on a read-only mount, which needs a private mount namespace");
        const QString dataHome = path(QStringLiteral("home-ro"));
        QVERIFY(QDir().mkpath(dataHome));
        const QString project = path(QStringLiteral("locked.qmp"));
        writeFile(project, projectBytes({IndexStore, ShopStore}));
        startProgram(dataHome);
        openProject(project);
        choosePage(QStringLiteral("index.html"));
        typeAtEnd(0, 1, QStringLiteral(", fresh"));
        QVERIFY2(m_dialogs.messages.isEmpty(), qPrintable(m_dialogs.messages.join('\n')));

        const QString work = w().state().work.path();
        const QString workName = w().state().work.workName();
        if (root) {
            QVERIFY(m_mounts.bind(work));
        } else {
            QVERIFY(QFile::setPermissions(work, QFile::ReadOwner | QFile::ExeOwner));
        }
        auto unlock = [&] {
            m_mounts.unmountAll();
            QFile::setPermissions(w().state().work.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        };
        const auto unlockAtEnd = qScopeGuard(unlock);
        w().page().settings.pageTitle = "Home, edited";
        typeAtEnd(0, 1, QStringLiteral(" ink every day"));
        const QByteArray shown = Typed;
        QCOMPARE(m_dialogs.messages.size(), 1);
        QCOMPARE(readFile(w().state().work.filePath(QStringLiteral("01.tmp"))),
                 QByteArray("Welcome to the Quill Shop, fresh"));

        const QString saved = path(QStringLiteral("elsewhere.qmp"));
        saveAs(saved);
        verifyToldStoreNotWritten(2, QString::fromLocal8Bit(root ? "Read-only file system" : "Permission denied"));
        verifySavedWithText(saved, shown);
        QVERIFY(projectStores(saved).value("index.html.qmt").contains("Home, edited"));
        QVERIFY(QFileInfo(w().state().work.path()).isDir());
        if (root)
            QCOMPARE(w().state().work.workName(), workName);
        QCOMPARE(w().windowTitle(), QStringLiteral("Quillmarket - ") + w().siteName());

        unlock();
        verifyOpensWithText(saved, shown);
    }
};

int main(int argc, char **argv)
{
    // Before any thread starts: mount points of this process's own, so that
    // the small file systems and read-only mounts the tests make are seen by
    // no one else and go with the process.
    g_privateMounts = PrivateMounts::enter();
    QApplication app(argc, argv);
    TestSaveFromScreen test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_savefromscreen.moc"
