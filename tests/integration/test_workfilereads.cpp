// Working files that are there and cannot be read, and a working folder that
// cannot be opened, in the program put together as its main() does and
// driven as a user drives it: no page store, project or preview is ever
// made without what cannot be read, and each command tells it once.
#include "programfixture.h"

#include "../storage/storagetestutil.h"
#include "model/filestesting.h"
#include "output/previewcontroller.h"
#include "storage/projectfile.h"
#include "support/foldersnapshot.h"
#include "support/irregularfiles.h"
#include "support/uidriver.h"
#include "support/unreadablefile.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>

#include <memory>
#include <fcntl.h>
#include <sys/stat.h>

using namespace MainWindowTest;
using namespace UiDriver;

namespace {

const QByteArray Picture = StorageTest::pictureBytes(16, 12);

// The home page: two sections, the first with the picture "pic.png".
QByteArray indexStore()
{
    return pageStore("index.html", {"Welcome to the Quill Shop", "Open every day."}, "Home", "Arial",
                     [](Page &page, const WorkFolder &files) {
                         files.createImagesFolder();
                         page.slot(0).bar.caption = "pic.png";
                         QFile f(files.imagePath("pic.png"));
                         if (f.open(QIODevice::WriteOnly))
                             f.write(Picture);
                     });
}
const QByteArray ShopStore = pageStore("shop.html", {"Our range", "Pens and inks"}, "Shop");
// What a link in a store's place leads to: a store that is not the site's.
const QByteArray ElsewhereStore = pageStore("shop.html", {"NOT THE SITE'S OWN"}, "Elsewhere");

// Puts `kind` in the place of the file at `path`: "link" (to `target`),
// "pipe", "socket", or a file "empty" or holding "no name" (no terminator).
bool putInPlace(const QString &kind, const QString &path, const QString &target)
{
    if (QFileInfo::exists(path) && !QFile::remove(path))
        return false;
    if (kind == QLatin1String("link"))
        return QFile::link(target, path);
    if (kind == QLatin1String("socket"))
        return IrregularFiles::makeSocket(path);
    if (kind == QLatin1String("empty") || kind == QLatin1String("no name")) {
        QFile f(path);
        return f.open(QIODevice::WriteOnly) && (kind == QLatin1String("empty") || f.write("x") == 1);
    }
    return ::mkfifo(QFile::encodeName(path).constData(), 0644) == 0;
}

// While armed, the first read in a working folder of the file `name`
// finds `kind` put in its place just before it (as when the user's own tools
// do so between the program's save of the file and its read).
class PutBeforeRead
{
public:
    PutBeforeRead(const QString &kind, const QString &path, const QString &target)
        : m_real(Files::Testing::openFileAt)
    {
        state() = {kind, path, target, QFile::encodeName(QFileInfo(path).fileName()), false, false};
        Files::Testing::openFileAt = +[](int folder, const char *name, int flags) {
            State &s = state();
            if (!s.done && s.name == name) {
                s.done = true;
                s.placed = putInPlace(s.kind, s.path, s.target);
            }
            return ::openat(folder, name, flags);
        };
    }
    PutBeforeRead(const PutBeforeRead &) = delete;
    PutBeforeRead &operator=(const PutBeforeRead &) = delete;
    ~PutBeforeRead() { Files::Testing::openFileAt = m_real; }
    // True once the file was put in place.
    bool done() const { return state().placed; }

private:
    struct State
    {
        QString kind, path, target;
        QByteArray name;
        bool done;
        bool placed;
    };
    static State &state()
    {
        static State s;
        return s;
    }
    Files::Testing::OpenAt m_real;
};

} // namespace

class TestWorkFileReads : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;
    ProgramTest::RealBoxes m_dialogs;
    std::unique_ptr<MainWindow> m_window;
    ProgramParts m_parts;

    MainWindow &w() { return *m_window; }
    QString path(const QString &name) const { return m_home.filePath(name); }
    static QString tag() { return ProgramTest::dataTagAsName(); }

    // The project of both pages opened, the home page shown.
    QString openShop(const QString &name)
    {
        const QString project = path(name);
        writeFile(project, projectBytes({indexStore(), ShopStore}));
        ProgramTest::openProject(w(), m_dialogs, project);
        ProgramTest::choosePage(w(), QStringLiteral("index.html"));
        return project;
    }

private Q_SLOTS:
    void initTestCase() { ProgramTest::useHome(m_home, &m_dialogs); }
    void init()
    {
        m_dialogs = ProgramTest::RealBoxes();
        ProgramTest::startProgram(m_window, QString(), true, &m_parts);
    }
    void cleanup() { ProgramTest::closeProgram(m_window); }
    void cleanupTestCase() { UserDialogs::setInstance(nullptr); }

    // A file of the page shown that is there and cannot be read: leaving the
    // page, Preview, Output and Save As each say once which page and file,
    // and none of them stores the page without it, shows a preview made
    // without it or reports the site written. Once the file reads again,
    // Save As writes every text, the one typed meanwhile included.
    void unreadableFileIsNeverSavedAsEmpty_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<UnreadableFile::Fault>("fault");
        using Fault = UnreadableFile::Fault;
        for (Fault fault : UnreadableFile::ofTheFile())
            QTest::addRow("paragraph, %s", UnreadableFile::name(fault)) << "11.tmp" << fault;
        for (Fault fault : {Fault::FolderInPlace, Fault::ReadError})
            QTest::addRow("picture, %s", UnreadableFile::name(fault)) << "images/pic.png" << fault;
    }
    void unreadableFileIsNeverSavedAsEmpty()
    {
        QFETCH(QString, file);
        QFETCH(UnreadableFile::Fault, fault);
        if (const char *why = UnreadableFile::skipped(fault))
            QSKIP(why);
        const QString project = openShop(QStringLiteral("shop-%1.qmp").arg(tag()));
        const QByteArray projectBefore = readFile(project);
        const WorkFolder &work = w().state().work;
        const QString storePath = work.pageStorePath("index.html");

        // Typed into the first paragraph: it reaches its file.
        QPlainTextEdit *editor = ProgramTest::openParagraph(w(), 0, 1);
        QVERIFY(editor);
        QTest::keyClick(editor, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(editor, QStringLiteral(", typed"));
        settle();
        QVERIFY(work.read(QStringLiteral("01.tmp")).bytes.endsWith(", typed"));
        const QByteArray stored = readFile(storePath);

        const QString target = work.filePath(file);
        UnreadableFile unreadable(fault, target);
        QVERIFY(unreadable.made());
        const QString told = QStringLiteral("The page index.html could not be saved: %1 could not be read: ")
                                 .arg(QDir::toNativeSeparators(target));
        auto toldOnceMore = [&](int count) {
            QTest::qWait(300); // long enough for a loop of boxes to show
            QVERIFY(!QApplication::activeModalWidget());
            QCOMPARE(m_dialogs.messages.size(), count);
            QVERIFY2(m_dialogs.messages.last().startsWith(told), qPrintable(m_dialogs.messages.last()));
            QCOMPARE(w().pageList()->currentText(), QStringLiteral("index.html"));
            QCOMPARE(w().state().loadedPageName, QByteArray("index.html"));
            QCOMPARE(readFile(storePath), stored);
        };

        // Leaving the page: the list takes the focus (its save fails), then
        // the next page is chosen with a key (the page left cannot be saved,
        // so it stays shown).
        QComboBox *list = w().pageList();
        w().viewButton()->setFocus(Qt::TabFocusReason);
        list->setFocus(Qt::MouseFocusReason);
        toldOnceMore(1);
        QTimer::singleShot(0, list, [list] { QTest::keyClick(list, Qt::Key_Down); });
        toldOnceMore(2);
        list->hidePopup();
        activate(&w());

        // Preview shows nothing made without it, and the design view is
        // not reloaded from a store without it.
        QTest::mouseClick(w().viewButton(), Qt::LeftButton);
        toldOnceMore(3);
        QCOMPARE(w().viewButton()->text(), QStringLiteral("Preview"));
        QVERIFY(!QFileInfo::exists(work.filePath(QStringLiteral("index.html"))));

        // Output writes no page and says nothing was created.
        const QString site = path(QStringLiteral("site-%1").arg(tag()));
        m_parts.preview->setFolderChooser([site] { return std::optional<QString>(site); });
        QTimer::singleShot(0, &w(), [this] { trigger(w(), "outputmenu"); });
        toldOnceMore(4);
        QVERIFY(!QFileInfo::exists(site + QStringLiteral("/index.html")));
        for (const QString &question : std::as_const(m_dialogs.questions))
            QVERIFY2(!question.contains(QLatin1String("has been created")), qPrintable(question));

        // Save As writes no project: the one chosen is not made, the one
        // open stays whole, and the site is still to be saved.
        const QString elsewhere = path(QStringLiteral("elsewhere-%1.qmp").arg(tag()));
        m_dialogs.saveAnswers = {elsewhere};
        QTimer::singleShot(0, &w(), [this] { trigger(w(), "menusaveas"); });
        toldOnceMore(5);
        QVERIFY2(m_dialogs.messages.last().endsWith(QLatin1String("The site was not saved.")),
                 qPrintable(m_dialogs.messages.last()));
        QVERIFY(!QFileInfo::exists(elsewhere));
        QCOMPARE(readFile(project), projectBefore);
        QCOMPARE(w().state().modified, qint16(UnsavedChanges));
        QCOMPARE(work.filePath(file), target); // the working folder kept its name

        // The file reads again: Save As writes the page whole.
        QVERIFY(unreadable.restore());
        m_dialogs.saveAnswers = {elsewhere};
        QTimer::singleShot(0, &w(), [this] { trigger(w(), "menusaveas"); });
        QTest::qWait(300);
        QCOMPARE(m_dialogs.messages.size(), 5);
        const QMap<QString, QByteArray> pages = ProgramTest::projectStores(elsewhere);
        QCOMPARE(pages.keys(), (QStringList{"index.html.qmt", "shop.html.qmt"}));
        const QByteArray index = pages.value(QStringLiteral("index.html.qmt"));
        QVERIFY(index.contains("Welcome to the Quill Shop, typed"));
        QVERIFY(index.contains("Open every day."));
        QVERIFY(index.contains(Picture));
        QCOMPARE(w().state().modified, qint16(NotModified));
    }

    // The working folder replaced by a link to a folder elsewhere (holding
    // the very files of the page): Preview, Output and Save each tell it
    // once, naming the working folder, and nothing is written through it.
    void linkedWorkFolderIsToldOncePerCommand()
    {
        const QString project = openShop(QStringLiteral("linked.qmp"));
        const QByteArray projectBefore = readFile(project);
        const WorkFolder &work = w().state().work;
        QTemporaryDir outside;
        const QString moved = outside.filePath(QStringLiteral("work"));
        QVERIFY(QDir().rename(work.path(), moved));
        QVERIFY(QFile::link(moved, work.path()));
        const QMap<QString, QByteArray> before = folderSnapshot(outside.path());
        const QString told = QStringLiteral("The working folder %1 is a symbolic link; the working folder follows no link.")
                                 .arg(QDir::toNativeSeparators(work.path()));

        auto toldOnceMore = [&](int count) {
            QTest::qWait(300);
            QVERIFY(!QApplication::activeModalWidget());
            QCOMPARE(m_dialogs.messages.size(), count);
            QVERIFY2(m_dialogs.messages.last().contains(told), qPrintable(m_dialogs.messages.last()));
            QCOMPARE(folderSnapshot(outside.path()), before);
            QVERIFY(QFileInfo(work.path()).isSymLink());
        };
        QTest::mouseClick(w().viewButton(), Qt::LeftButton);
        toldOnceMore(1);
        QCOMPARE(w().viewButton()->text(), QStringLiteral("Preview"));

        const QString site = path(QStringLiteral("linked-site"));
        m_parts.preview->setFolderChooser([site] { return std::optional<QString>(site); });
        QTimer::singleShot(0, &w(), [this] { trigger(w(), "outputmenu"); });
        toldOnceMore(2);
        QVERIFY(!QFileInfo::exists(site + QStringLiteral("/index.html")));

        w().state().modified = UnsavedChanges;
        QTimer::singleShot(0, &w(), [this] { trigger(w(), "savemenu"); });
        toldOnceMore(3);
        QCOMPARE(readFile(project), projectBefore);
        QCOMPARE(w().state().modified, qint16(UnsavedChanges));
    }

    // A page store that is no file of the working folder's own (a link to a
    // store elsewhere, a pipe, a socket) is neither packed nor waited on, and
    // one that is no page (empty, or holding no page name) is not packed:
    // Save tells it once, naming the store where it is with the true reason,
    // and the project file stays byte for byte as it was. Save Page As
    // Template, which reads the store it has just saved, makes no template
    // when such a thing takes the store's place before that read.
    void storeOfAnotherKindIsNeverPacked_data()
    {
        QTest::addColumn<QString>("menu");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        const QString notRegular = QStringLiteral("could not be read: it is not a regular file");
        const QString noPage = QStringLiteral("is not a page store: it does not begin with a page name.");
        for (const char *menu : {"savemenu", "templatemenu"}) {
            QTest::addRow("%s, link", menu) << QString::fromLatin1(menu) << "link" << "is a symbolic link";
            QTest::addRow("%s, pipe", menu) << QString::fromLatin1(menu) << "pipe" << notRegular;
            QTest::addRow("%s, socket", menu) << QString::fromLatin1(menu) << "socket" << notRegular;
        }
        QTest::newRow("savemenu, empty") << "savemenu" << "empty" << noPage;
        QTest::newRow("savemenu, no name") << "savemenu" << "no name" << noPage;
    }
    void storeOfAnotherKindIsNeverPacked()
    {
        QFETCH(QString, menu);
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        const QString project = openShop(QStringLiteral("kinds-%1.qmp").arg(tag()));
        const QByteArray projectBefore = readFile(project);
        const WorkFolder &work = w().state().work;
        const QString workName = work.workName();
        QTemporaryDir outside;
        const QString target = outside.filePath(QStringLiteral("elsewhere.qmt"));
        writeFile(target, ElsewhereStore);
        w().page().settings.pageTitle = "Home, edited";
        w().state().modified = UnsavedChanges;
        const QString templatePath = path(QStringLiteral("kinds-%1.qtp").arg(tag()));
        m_dialogs.saveAnswers = {templatePath};

        QString store;
        std::optional<PutBeforeRead> beforeRead;
        if (menu == QLatin1String("savemenu")) {
            // A page of the list, not the one shown.
            store = work.pageStorePath("shop.html");
            QVERIFY(putInPlace(kind, store, target));
        } else {
            store = work.pageStorePath("index.html");
            beforeRead.emplace(kind, store, target);
        }
        QTimer::singleShot(0, &w(), [this, menu] { trigger(w(), menu.toLatin1().constData()); });
        QTest::qWait(300); // long enough for a loop of boxes to show
        QVERIFY(!QApplication::activeModalWidget());
        if (beforeRead)
            QVERIFY(beforeRead->done());

        QCOMPARE(m_dialogs.messages.size(), 1);
        const QString told = m_dialogs.messages.first();
        QVERIFY2(told.contains(QDir::toNativeSeparators(store) + QLatin1Char(' ') + reason), qPrintable(told));
        QCOMPARE(readFile(project), projectBefore);
        QVERIFY(!QFileInfo::exists(templatePath));
        if (menu == QLatin1String("savemenu")) {
            QCOMPARE(w().state().modified, qint16(UnsavedChanges));
            QCOMPARE(work.workName(), workName); // the working folder kept its name
        }
        // What the link leads to is as it was.
        QCOMPARE(readFile(target), ElsewhereStore);
    }
};

QTEST_MAIN(TestWorkFileReads)
#include "test_workfilereads.moc"
