// File > Delete This Page, the program put together as its main() does,
// every message a real modal box. A page whose store cannot be deleted (a
// working folder that takes no change, a folder in the store's place, a
// working folder that is a link) is told once and kept: listed, shown as
// before with what was typed in it, its files as they were, and saved whole
// by the next Save. A page whose store goes leaves the list and the project.
#include "programfixture.h"

#include "design/designwindow.h"
#include "support/foldersnapshot.h"
#include "support/privatemounts.h"

#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QScopeGuard>

#include <cerrno>
#include <memory>
#include <unistd.h>

using namespace MainWindowTest;
using namespace UiDriver;

namespace {

// Set by main(): this process has mount points of its own.
bool g_privateMounts = false;

const QByteArray IndexStore = pageStore("index.html", {"Welcome to the Quill Shop", "Open every day."}, "Home");
const QByteArray ShopStore = pageStore("shop.html", {"Our range", "Pens and inks"}, "Shop");
const QByteArray Typed = "Welcome to the Quill Shop, fresh";

QByteArray storedText(const QByteArray &store, int slot) { return ProgramTest::storedField(store, slot, 27); }


} // namespace

class TestDeletePage : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;
    ProgramTest::RealBoxes m_dialogs;
    std::unique_ptr<MainWindow> m_window;
    PrivateMounts::Mounts m_mounts;

    MainWindow &w() { return *m_window; }
    DesignWindow *design() { return w().designWindow(); }
    QString path(const QString &name) const { return m_home.filePath(name); }

private Q_SLOTS:
    void initTestCase() { ProgramTest::useHome(m_home, &m_dialogs); }

    void init()
    {
        m_dialogs = ProgramTest::RealBoxes();
        ProgramTest::startProgram(m_window);
    }

    void cleanup()
    {
        m_mounts.unmountAll();
        ProgramTest::closeProgram(m_window);
    }

    void cleanupTestCase() { UserDialogs::setInstance(nullptr); }

    void deleteThisPage_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("reason"); // what the message says after the page's name
        const QString store = QStringLiteral("index.html.qmt could not be deleted: ");
        QTest::newRow("read-only working folder") << "read-only" << store + qt_error_string(EACCES);
        QTest::newRow("read-only mount") << "mount" << store + qt_error_string(EROFS);
        QTest::newRow("folder in the store's place") << "folder" << store + qt_error_string(EISDIR);
        QTest::newRow("working folder a link") << "link" << QStringLiteral("is a symbolic link");
        QTest::newRow("deleted") << "none" << QString();
    }
    void deleteThisPage()
    {
        QFETCH(QString, fault);
        QFETCH(QString, reason);
        const bool root = ::geteuid() == 0;
        if (fault == QLatin1String("read-only") && root)
            QSKIP("root deletes in a folder without write permission; the read-only mount row stands for it");
        if (fault == QLatin1String("mount") && !(root && g_privateMounts))
            QSKIP("a read-only mount needs root and a private mount namespace");

        const QString project = path(ProgramTest::dataTagAsName() + QStringLiteral(".qmp"));
        writeFile(project, projectBytes({IndexStore, ShopStore}));
        ProgramTest::openProject(w(), m_dialogs, project);
        ProgramTest::choosePage(w(), QStringLiteral("index.html"));
        // Typed into the page: its section file holds it, its store does not
        // yet. A click on the next section's bare box ends the edit.
        QPlainTextEdit *editor = ProgramTest::openParagraph(w(), 0, 1);
        QVERIFY(editor);
        QTest::keyClick(editor, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(editor, QStringLiteral(", fresh"));
        settle();
        clickBareBox(design(), 1);
        settle();
        QVERIFY2(m_dialogs.messages.isEmpty(), qPrintable(m_dialogs.messages.join('\n')));

        const QString work = w().state().work.path();
        const QString store = w().state().work.pageStorePath("index.html");
        QCOMPARE(readFile(work + QStringLiteral("/01.tmp")), Typed);
        QCOMPARE(storedText(readFile(store), 0), QByteArray("Welcome to the Quill Shop"));
        const QString real = work + QStringLiteral(".real"); // the working folder in the link row

        // The fault, and its undoing once the user has solved the problem.
        std::function<void()> undo = [] {};
        if (fault == QLatin1String("read-only")) {
            QVERIFY(QFile::setPermissions(work, QFile::ReadOwner | QFile::ExeOwner));
            undo = [work] {
                QFile::setPermissions(work, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            };
        } else if (fault == QLatin1String("mount")) {
            QVERIFY(m_mounts.bind(work));
            undo = [this] { m_mounts.unmountAll(); };
        } else if (fault == QLatin1String("folder")) {
            QVERIFY(QFile::remove(store));
            QVERIFY(QDir().mkpath(store + QStringLiteral("/in-the-way")));
            undo = [store] { QDir(store).removeRecursively(); };
        } else if (fault == QLatin1String("link")) {
            QVERIFY(QDir().rename(work, real));
            QVERIFY(QFile::link(real, work));
            undo = [work, real] {
                QFile::remove(work);
                QDir().rename(real, work);
            };
        }
        const auto undoAtEnd = qScopeGuard([&] { undo(); });
        const QMap<QString, QByteArray> files = folderSnapshot(fault == QLatin1String("link") ? real : work);
        const QRect sections[] = {design()->boxRect(0), design()->boxRect(1)};
        QVERIFY(!sections[0].isEmpty() && !sections[1].isEmpty());

        m_dialogs.answers = {UserDialogs::Yes};
        trigger(w(), "deletepagemenu");
        settle();
        QCOMPARE(m_dialogs.questions, QStringList{QStringLiteral("Are you sure you want to delete this page?")});

        if (fault == QLatin1String("none")) {
            // Gone from the list, the working folder and the project; the
            // design window is covered.
            QCOMPARE(m_dialogs.messages, QStringList());
            QCOMPARE(pageNames(w()), QStringList{QStringLiteral("shop.html")});
            QCOMPARE(w().pageList()->currentIndex(), -1);
            QVERIFY(design()->isCoverVisible());
            QVERIFY(!QFileInfo::exists(store));
            QCOMPARE(QDir(work).entryList({QStringLiteral("*.tmp")}, QDir::Files), QStringList());
            QCOMPARE(w().state().modified, qint16(UnsavedChanges));
            trigger(w(), "savemenu");
            settle();
            QCOMPARE(m_dialogs.messages, QStringList());
            const QMap<QString, QByteArray> stores = ProgramTest::projectStores(project);
            QCOMPARE(stores.keys(), QStringList{QStringLiteral("shop.html.qmt")});
            QCOMPARE(stores.value(QStringLiteral("shop.html.qmt")), ShopStore);
            return;
        }

        // Told once, naming the page and why.
        QCOMPARE(m_dialogs.messages.size(), 1);
        const QString told = m_dialogs.messages.first();
        QVERIFY2(told.startsWith(QStringLiteral("The page index.html could not be deleted: ")), qPrintable(told));
        QVERIFY2(told.contains(reason), qPrintable(told));
        QVERIFY2(told.endsWith(QStringLiteral("\r\n\r\nThe page is kept as it is.")), qPrintable(told));
        // Still listed and shown as before, with what was typed.
        QCOMPARE(pageNames(w()), (QStringList{"index.html", "shop.html"}));
        QCOMPARE(w().pageList()->currentText(), QStringLiteral("index.html"));
        QCOMPARE(w().state().loadedPageName, QByteArray("index.html"));
        QVERIFY(!design()->isCoverVisible());
        QCOMPARE(design()->boxRect(0), sections[0]);
        QCOMPARE(design()->boxRect(1), sections[1]);
        QCOMPARE(w().page().slot(0).paragraph(1).caption, Typed);
        QVERIFY(w().menuAction(QStringLiteral("deletepagemenu"))->isEnabled());
        // Its files are as they were.
        QCOMPARE(folderSnapshot(fault == QLatin1String("link") ? real : work), files);
        if (fault == QLatin1String("folder"))
            QVERIFY(QFileInfo(store).isDir());

        // The problem solved, Save holds the page whole, as the screen shows it.
        undo();
        undo = [] {};
        trigger(w(), "savemenu");
        settle();
        QCOMPARE(m_dialogs.messages.size(), 1);
        QCOMPARE(w().state().modified, qint16(NotModified));
        const QMap<QString, QByteArray> stores = ProgramTest::projectStores(project);
        QCOMPARE(stores.keys(), (QStringList{"index.html.qmt", "shop.html.qmt"}));
        const QByteArray index = stores.value(QStringLiteral("index.html.qmt"));
        QCOMPARE(storedText(index, 0), Typed);
        QCOMPARE(storedText(index, 1), QByteArray("Open every day."));
        QCOMPARE(stores.value(QStringLiteral("shop.html.qmt")), ShopStore);
    }
};

int main(int argc, char **argv)
{
    // Before any thread starts: mount points of this process's own, so that
    // the read-only mounts the tests make are seen by no one else and go
    // with the process.
    g_privateMounts = PrivateMounts::enter();
    QApplication app(argc, argv);
    TestDeletePage test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_deletepage.moc"
