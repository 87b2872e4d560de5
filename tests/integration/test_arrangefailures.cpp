// Section arrangements whose files cannot move, or cannot take their text.
// The program put together as its main() does, driven through the Edit menu
// and the Section Options dialog, every message a real modal box. As root the
// working folder is mounted read-only in this process's private mount
// namespace (renames and deletes fail there), and the application folder can
// lie on a small tmpfs of its own that is filled up.
//
// A command whose files cannot move says so in one box and changes nothing:
// the page, its files and the texts the working folder keeps are as before,
// and Save As elsewhere holds every text and link in its own section. A paste
// whose text its file cannot take shows the text and saves it.
#include "programfixture.h"

#include "design/designwindow.h"
#include "storage/projectfile.h"
#include "support/filesizelimit.h"
#include "support/privatemounts.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>

#include <cerrno>
#include <memory>
#include <unistd.h>

using namespace MainWindowTest;
using namespace UiDriver;

namespace {

// Set by main(): this process has mount points of its own.
bool g_privateMounts = false;
const char *const NoMounts = "a read-only folder or a small file system needs root and a private mount namespace";

const QList<QByteArray> Texts{"Alpha one", "Bravo two", "Charlie three", "Delta four"};
// The link list of each section: one link on its first word.
QByteArray linksOf(const QByteArray &text)
{
    const QByteArray word = text.left(text.indexOf(' '));
    return word + '\x01' + word.toLower() + ".html" + '\x02';
}

const QByteArray IndexStore =
    pageStore("index.html", Texts, "Home", "Arial", [](Page &, const WorkFolder &files) {
        for (int i = 0; i < Texts.size(); ++i) {
            QFile file(files.filePath(SectionFiles::linkFile(i)));
            if (file.open(QIODevice::WriteOnly))
                file.write(linksOf(Texts[i]));
        }
    });
const QByteArray Long = "Fresh ink, by the bottle, every day of the week.";
const QByteArray ShopStore = pageStore("shop.html", {Long}, "Shop", "Arial", [](Page &, const WorkFolder &files) {
    QFile file(files.filePath(SectionFiles::linkFile(0)));
    if (file.open(QIODevice::WriteOnly))
        file.write(linksOf(Long));
});

using ProgramTest::storedField;
QByteArray storedText(const QByteArray &store, int slot) { return storedField(store, slot, 27); }
// How many section records a page store holds (after its 16 header fields).
qsizetype sectionsIn(const QByteArray &store) { return (store.count(char(FieldTerminator)) - 16) / 59; }

QByteArray indexStoreIn(const QString &project)
{
    const QMap<QString, QByteArray> pages = ProgramTest::projectStores(project);
    return pages.value(QStringLiteral("index.html.qmt"), pages.value(QStringLiteral("<error>"), "<no index.html>"));
}

// Every file of a folder (not its subfolders) with its bytes, as the disk has it.
QMap<QString, QByteArray> filesOnDisk(const QString &path)
{
    QMap<QString, QByteArray> files;
    const QDir folder(path);
    for (const QString &name : folder.entryList(QDir::Files | QDir::Hidden | QDir::System))
        files.insert(name, readFile(folder.filePath(name)));
    return files;
}

// What the working folder keeps for its files, by file name.
QMap<QString, QByteArray> keptTexts(const WorkFolder &work)
{
    QMap<QString, QByteArray> kept;
    for (const QString &name : work.unwrittenFiles())
        kept.insert(name, work.read(name).bytes);
    return kept;
}


// Real modal boxes, or (while typing, where a box would take the editor's
// focus in the middle of the keys) messages only noted.
class Boxes : public ProgramTest::RealBoxes
{
public:
    bool shown = true;
    void message(QWidget *parent, const QString &text, Icon icon, const QString &title) override
    {
        if (shown)
            RealBoxes::message(parent, text, icon, title);
        else
            messages << text;
    }
};

} // namespace

class TestArrangeFailures : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;
    Boxes m_dialogs;
    std::unique_ptr<MainWindow> m_window;
    PrivateMounts::Mounts m_mounts;

    MainWindow &w() { return *m_window; }
    DesignWindow *design() { return w().designWindow(); }
    QString path(const QString &name) const { return m_home.filePath(name); }
    QString tag() const
    {
        return QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-'));
    }

    // The program as main() builds it, its application folder in `dataHome`,
    // the project of index.html and shop.html open on `page`.
    void startOn(const QString &dataHome, const QString &page)
    {
        const QString project = path(QStringLiteral("site-") + tag() + QStringLiteral(".qmp"));
        writeFile(project, projectBytes({IndexStore, ShopStore}));
        qputenv("XDG_DATA_HOME", QFile::encodeName(dataHome));
        ProgramTest::startProgram(m_window);
        ProgramTest::openProject(w(), m_dialogs, project);
        ProgramTest::choosePage(w(), page);
        QCOMPARE(w().state().loadedPageName, page.toUtf8());
        QVERIFY2(m_dialogs.messages.isEmpty(), qPrintable(m_dialogs.messages.join('\n')));
    }

    void lockWorkingFolder() { QVERIFY(m_mounts.bind(w().state().work.path())); }

    // Clicks paragraph 1 of a section and types at the end of its text, key
    // by key; the messages this brings are noted, not shown.
    void typeAtEnd(int slot, const QString &text)
    {
        m_dialogs.shown = false;
        const auto showAgain = qScopeGuard([this] { m_dialogs.shown = true; });
        QPlainTextEdit *editor = openParagraph(slot);
        QVERIFY(editor);
        QTest::keyClick(editor, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(editor, text);
        settle();
    }

    // Opens paragraph 1 of a section in its editor, as a click on it does.
    QPlainTextEdit *openParagraph(int slot) { return ProgramTest::openParagraph(w(), slot, 1); }

    void select(int slot)
    {
        clickBareBox(design(), slot);
        settle();
    }

    // Runs a section command on section `slot` as the user does: an Edit menu
    // entry, or a button of the Section Options dialog opened over it.
    void runCommand(const QString &command, int slot)
    {
        select(slot);
        static const QMap<QString, const char *> menus{{QStringLiteral("delete"), "mnuDeleteSection"},
                                                       {QStringLiteral("cut"), "mnuCutSection"},
                                                       {QStringLiteral("paste"), "mnuPasteSection"}};
        if (const char *menu = menus.value(command)) {
            trigger(w(), menu);
        } else {
            static const QMap<QString, const char *> buttons{{QStringLiteral("add above"), "up"},
                                                             {QStringLiteral("add below"), "down"},
                                                             {QStringLiteral("add left"), "toleft"},
                                                             {QStringLiteral("add right"), "toright"},
                                                             {QStringLiteral("options delete"), "delbut"}};
            const char *button = buttons.value(command);
            QVERIFY2(button, qPrintable(command));
            bool driven = false;
            whenModalShown([&](QWidget *d) {
                driven = true;
                click(child<QPushButton>(d, QLatin1String(button)));
            });
            trigger(w(), command == QLatin1String("options delete") ? "sectionsmenu" : "mnuAddSection");
            QVERIFY(driven);
        }
        QTRY_VERIFY(!QApplication::activeModalWidget());
        activate(&w());
        settle();
    }

    void saveAs(const QString &project) { ProgramTest::saveAs(w(), m_dialogs, project); }

    // The program on a site of its own (named by `prefix` and the row), the
    // first section copied when the command is a paste, and the working
    // folder made read-only.
    void startLocked(const QString &prefix, const QString &command)
    {
        startOn(path(prefix + tag()), QStringLiteral("index.html"));
        if (command == QLatin1String("paste")) {
            select(0);
            trigger(w(), "mnuCopySection");
        }
        lockWorkingFolder();
    }

private Q_SLOTS:
    void initTestCase() { ProgramTest::useHome(m_home, &m_dialogs); }

    void init() { m_dialogs = Boxes(); }

    void cleanup()
    {
        ProgramTest::closeProgram(m_window);
        m_mounts.unmountAll();
    }

    void cleanupTestCase() { UserDialogs::setInstance(nullptr); }

    void refusedCommandChangesNothing_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("slot");
        QTest::addColumn<QString>("told"); // how the one message begins

        const QString notDeleted = QStringLiteral("The section was not deleted: ");
        const QString notAdded = QStringLiteral("No section was added: ");
        QTest::newRow("delete the first section") << "delete" << 0 << notDeleted;
        QTest::newRow("cut the first section") << "cut" << 0 << notDeleted;
        QTest::newRow("paste over the third section") << "paste" << 2 << "The section was not pasted: ";
        QTest::newRow("add a section above the second") << "add above" << 1 << notAdded;
        QTest::newRow("add a section below the second") << "add below" << 1 << notAdded;
        QTest::newRow("add a section left of the second") << "add left" << 1 << notAdded;
        QTest::newRow("add a section right of the second") << "add right" << 1 << notAdded;
        QTest::newRow("delete the second in its options") << "options delete" << 1 << notDeleted;
    }

    // The working folder read-only, text typed into section 2 (kept by the
    // folder, told once), then a command whose files cannot move.
    void refusedCommandChangesNothing()
    {
        QFETCH(QString, command);
        QFETCH(int, slot);
        QFETCH(QString, told);
        if (!g_privateMounts)
            QSKIP(NoMounts);
        startLocked(QStringLiteral("home-"), command);
        const QByteArray typed = "Bravo two, typed";
        typeAtEnd(1, QStringLiteral(", typed"));
        QCOMPARE(m_dialogs.messages.size(), 1);
        QCOMPARE(w().page().slot(1).paragraph(1).caption, typed);

        select(slot);
        const WorkFolder &work = w().state().work;
        const Page page = w().page();
        const QMap<QString, QByteArray> files = filesOnDisk(work.path());
        const QMap<QString, QByteArray> kept = keptTexts(work);
        QCOMPARE(kept.value(QStringLiteral("11.tmp")), typed);

        runCommand(command, slot);
        QCOMPARE(m_dialogs.messages.size(), 2);
        const QString message = m_dialogs.messages.last();
        QVERIFY2(message.startsWith(told) && message.contains(QLatin1String(".tmp")), qPrintable(message));
        QVERIFY2(!message.contains(QLatin1Char('\n')) && !message.contains(QLatin1String("deleted-")), qPrintable(message));
        QVERIFY(w().page() == page);
        QCOMPARE(filesOnDisk(work.path()), files);
        QCOMPARE(keptTexts(work), kept);

        // The text typed reopens as typed, in its own section.
        QPlainTextEdit *editor = openParagraph(1);
        QVERIFY2(editor, "no text editor opened");
        QCOMPARE(editor->toPlainText(), QString::fromLatin1(typed));
        select(1);

        // Save As elsewhere: every text and link in its own section.
        const QString saved = path(QStringLiteral("saved-") + tag() + QStringLiteral(".qmp"));
        // The read-only folder cannot take the page's store either: Save As
        // says so once, and writes the project as the screen shows it.
        saveAs(saved);
        QCOMPARE(m_dialogs.messages.size(), 3);
        QVERIFY2(m_dialogs.messages.last().contains(QLatin1String("index.html")), qPrintable(m_dialogs.messages.last()));
        QCOMPARE(w().state().modified, qint16(NotModified));
        const QByteArray store = indexStoreIn(saved);
        for (int i = 0; i < Texts.size(); ++i) {
            QCOMPARE(storedText(store, i), i == 1 ? typed : Texts[i]);
            QCOMPARE(storedField(store, i, 13), linksOf(Texts[i]));
        }
        QCOMPARE(sectionsIn(store), qsizetype(4));
    }

    void refusedCommandLeavesTheSiteUnmodified_data() { refusedCommandChangesNothing_data(); }

    // Nothing typed first, so the site starts unmodified: a command whose
    // files cannot move (the working folder read-only) leaves it so.
    void refusedCommandLeavesTheSiteUnmodified()
    {
        QFETCH(QString, command);
        QFETCH(int, slot);
        QFETCH(QString, told);
        if (!g_privateMounts)
            QSKIP(NoMounts);
        startLocked(QStringLiteral("home-unmodified-"), command);
        select(slot);
        QCOMPARE(w().state().modified, qint16(NotModified));

        runCommand(command, slot);
        QCOMPARE(m_dialogs.messages.size(), 1);
        QVERIFY2(m_dialogs.messages.first().startsWith(told), qPrintable(m_dialogs.messages.first()));
        QCOMPARE(w().state().modified, qint16(NotModified));
    }

    // Text typed into a section while its file cannot take it, then that
    // section deleted: the text goes with its section, and nothing of it is
    // left to reach another section, a read or the save.
    void deletingTheSectionWhoseTextIsKept()
    {
        startOn(path(QStringLiteral("home-kept")), QStringLiteral("index.html"));
        const QByteArray typed = "Bravo two, and a longer text than its file takes";
        {
            FileSizeLimit limit(30);
            typeAtEnd(1, QStringLiteral(", and a longer text than its file takes"));
            QCOMPARE(m_dialogs.messages.size(), 1);
            QCOMPARE(w().state().work.unwrittenFiles(), QStringList{QStringLiteral("11.tmp")});
            runCommand(QStringLiteral("delete"), 1);
            QCOMPARE(m_dialogs.messages.size(), 1);
            QCOMPARE(w().page().sectionCount(), 3);
            QVERIFY(w().state().work.unwrittenFiles().isEmpty());
            for (int i = 0; i < 3; ++i) {
                QCOMPARE(w().page().slot(i).paragraph(1).caption, Texts[i < 1 ? i : i + 1]);
                QCOMPARE(w().state().work.read(SectionFiles::paragraphFile(i, 1)).bytes, Texts[i < 1 ? i : i + 1]);
            }
            QPlainTextEdit *editor = openParagraph(1);
            QVERIFY2(editor, "no text editor opened");
            QCOMPARE(editor->toPlainText(), QStringLiteral("Charlie three"));
            select(1);
        }
        const QString saved = path(QStringLiteral("saved-kept.qmp"));
        saveAs(saved);
        QCOMPARE(m_dialogs.messages.size(), 1);
        const QByteArray store = indexStoreIn(saved);
        QVERIFY(!store.contains("longer text"));
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(storedText(store, i), Texts[i < 1 ? i : i + 1]);
            QCOMPARE(storedField(store, i, 13), linksOf(Texts[i < 1 ? i : i + 1]));
        }
        QCOMPARE(sectionsIn(store), qsizetype(3));
    }

    // A text typed while its file cannot take it is told once, also when
    // the user goes to another paragraph and comes back to type more; the
    // next section command then adds its one message and nothing else.
    void keptTextIsToldOnce()
    {
        startOn(path(QStringLiteral("home-told")), QStringLiteral("index.html"));
        FileSizeLimit limit(12); // the texts there fit, the typed one does not
        typeAtEnd(1, QStringLiteral(", typed"));
        QCOMPARE(m_dialogs.messages.size(), 1);
        for (int slot : {0, 1, 3, 1}) {
            QVERIFY2(openParagraph(slot), "no text editor opened");
            settle();
        }
        typeAtEnd(1, QStringLiteral(" more"));
        QVERIFY2(m_dialogs.messages.size() == 1, qPrintable(m_dialogs.messages.join('|')));
        QCOMPARE(w().page().slot(1).paragraph(1).caption, QByteArray("Bravo two, typed more"));
        QCOMPARE(w().state().work.read(QStringLiteral("11.tmp")).bytes, QByteArray("Bravo two, typed more"));
    }

    void pastedTextItsFileCannotTake_data()
    {
        QTest::addColumn<bool>("diskFull"); // else a file-size limit
        QTest::newRow("file-size limit") << false;
        QTest::newRow("application folder full") << true;
    }

    // A section pasted while its text does not fit its file (the disk
    // full): told once, and the text stands on screen, in the editor opened
    // again and in Save As, in the section pasted into.
    void pastedTextItsFileCannotTake()
    {
        QFETCH(bool, diskFull);
        if (diskFull && !g_privateMounts)
            QSKIP(NoMounts);
        const QString dataHome = path(QStringLiteral("home-") + tag());
        QVERIFY(QDir().mkpath(dataHome));
        if (diskFull)
            QVERIFY(m_mounts.smallDisk(dataHome, "4m"));
        startOn(dataHome, QStringLiteral("shop.html"));
        select(0);
        trigger(w(), "mnuCopySection");
        ProgramTest::choosePage(w(), QStringLiteral("index.html"));
        QVERIFY2(m_dialogs.messages.isEmpty(), qPrintable(m_dialogs.messages.join('\n')));
        {
            std::unique_ptr<FileSizeLimit> limit;
            if (diskFull)
                QVERIFY(PrivateMounts::fillUp(dataHome));
            else
                limit = std::make_unique<FileSizeLimit>(30); // the old texts fit, the pasted one does not
            runCommand(QStringLiteral("paste"), 1);
            QVERIFY2(m_dialogs.messages.size() == 1, qPrintable(m_dialogs.messages.join('|')));
            const QString message = m_dialogs.messages.first();
            QVERIFY2(message.startsWith(QLatin1String("The pasted section could not be saved in the working folder: "))
                         && !message.contains(QLatin1Char('\n')),
                     qPrintable(message));
            QCOMPARE(w().page().slot(1).paragraph(1).caption, Long);
            QCOMPARE(readFile(w().state().work.filePath(QStringLiteral("11.tmp"))), Texts[1]);
            QCOMPARE(w().state().modified, qint16(UnsavedChanges));

            // The editor files what it shows as it takes the focus: the
            // text kept already is no news.
            QPlainTextEdit *editor = openParagraph(1);
            QVERIFY2(editor, "no text editor opened");
            QCOMPARE(editor->toPlainText(), QString::fromLatin1(Long));
            select(1);
            QVERIFY2(m_dialogs.messages.size() == 1, qPrintable(m_dialogs.messages.join('|')));
        }
        const QString saved = path(QStringLiteral("saved-") + tag() + QStringLiteral(".qmp"));
        // On a full disk the page's store in the working folder cannot be
        // written either: Save As says so once and saves what the screen shows.
        saveAs(saved);
        QCOMPARE(m_dialogs.messages.size(), diskFull ? 2 : 1);
        if (diskFull)
            QVERIFY2(m_dialogs.messages.last().contains(QLatin1String("index.html")),
                     qPrintable(m_dialogs.messages.last()));
        QCOMPARE(w().state().modified, qint16(NotModified));
        const QByteArray store = indexStoreIn(saved);
        QCOMPARE(storedText(store, 1), Long);
        QCOMPARE(store.count(Long), 1);
        QVERIFY(!store.contains(Texts[1]));
        for (int i : {0, 2, 3}) {
            QCOMPARE(storedText(store, i), Texts[i]);
            QCOMPARE(storedField(store, i, 13), linksOf(Texts[i]));
        }
        QCOMPARE(storedField(store, 1, 13), linksOf(Long)); // the links of the section pasted
        QCOMPARE(sectionsIn(store), qsizetype(4));
    }
};

int main(int argc, char **argv)
{
    // Before any thread starts: mount points of this process's own, so that
    // the read-only folders and small file systems the tests make are seen by
    // no one else and go with the process.
    g_privateMounts = PrivateMounts::enter();
    QApplication app(argc, argv);
    TestArrangeFailures test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_arrangefailures.moc"
