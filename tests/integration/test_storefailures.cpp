// Page stores that fail: one that is there and cannot be read is told and
// never written over, and a page store that cannot be saved is told once for
// each command. The program put together as its main() does, driven through
// its menus and the page list.
#include "programfixture.h"

#include "design/designwindow.h"
#include "editing/editingcontroller.h"
#include "output/previewcontroller.h"
#include "storage/projectfile.h"
#include "support/artefacts.h"
#include "support/uidriver.h"
#include "support/unreadablefile.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QTimer>

#include <memory>
#include <unistd.h>

using namespace MainWindowTest;
using namespace UiDriver;

namespace {

const QByteArray IndexStore = pageStore("index.html", {"Welcome to the Quill Shop", "Open every day."}, "Home");
const QByteArray ShopStore = pageStore("shop.html", {"Our range", "Pens and inks"}, "Shop");

// The dialog doubles, as modal as the program's own: file dialogs run the
// event loop a while (the deferred work runs meanwhile), and every message is
// a modal box over the main window (ProgramTest::RealBoxes).
class ModalDialogs : public ProgramTest::RealBoxes
{
public:
    std::function<void()> whileUp; // what happens while a file dialog is up
    QString saveFile(QWidget *parent, const FileDialogRequest &request) override
    {
        if (whileUp)
            whileUp();
        QTest::qWait(60);
        return RealBoxes::saveFile(parent, request);
    }
};

} // namespace

class TestStoreFailures : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;
    ModalDialogs m_dialogs;
    std::unique_ptr<MainWindow> m_window;
    ProgramParts m_parts;

    MainWindow &w() { return *m_window; }
    QString path(const QString &name) const { return m_home.filePath(name); }
    void trigger(const char *menu) { UiDriver::trigger(w(), menu); }
    void openProject(const QString &project) { ProgramTest::openProject(w(), m_dialogs, project); }
    void choosePage(const QString &page) { ProgramTest::choosePage(w(), page); }
    QString storePath(const QByteArray &page) { return w().state().work.pageStorePath(page); }

private Q_SLOTS:
    void initTestCase() { ProgramTest::useHome(m_home, &m_dialogs); }

    void init()
    {
        m_dialogs = ModalDialogs();
        ProgramTest::startProgram(m_window, QString(), true, &m_parts);
    }

    void cleanup() { ProgramTest::closeProgram(m_window); }

    void cleanupTestCase() { UserDialogs::setInstance(nullptr); }

    // A page store that is there and cannot be read is told once, naming the
    // page and why; no page is shown, so neither the switch to another page
    // nor Save nor an output run writes the empty page over it. Save packs it
    // as the disk holds it, or fails and says so. A store that is missing is
    // no failure: its page is shown empty and nothing is told, at the switch
    // itself or by anything after it.
    void unreadableStoreIsNeverWrittenOver_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("reason");
        // The read fails while the page is chosen and works again by Save.
        QTest::newRow("read error, gone by Save") << QStringLiteral("passing") << QStringLiteral("Input/output error");
        QTest::newRow("read error that stays") << QStringLiteral("lasting") << QStringLiteral("Input/output error");
        QTest::newRow("folder in its place") << QStringLiteral("folder") << QStringLiteral("Is a directory");
        QTest::newRow("missing") << QStringLiteral("missing") << QString();
    }
    void unreadableStoreIsNeverWrittenOver()
    {
        QFETCH(QString, fault);
        QFETCH(QString, reason);
        const QString file = path(QStringLiteral("unread-%1.qmp").arg(fault));
        const QByteArray project = projectBytes({IndexStore, ShopStore});
        writeFile(file, project);
        openProject(file);
        choosePage(QStringLiteral("index.html"));
        QCOMPARE(m_dialogs.messages, QStringList());

        const QString shop = storePath("shop.html");
        std::optional<UnreadableFile> unreadable;
        const bool missing = fault == QLatin1String("missing");
        if (missing) {
            QVERIFY(QFile::remove(shop));
        } else {
            unreadable.emplace(fault == QLatin1String("folder") ? UnreadableFile::Fault::FolderInPlace
                                                                : UnreadableFile::Fault::ReadError,
                               shop);
            QVERIFY(unreadable->made());
        }

        // Down from index.html chooses it. What the switch tells it tells at
        // once; nothing more comes from the work that waits for the loop.
        QComboBox *list = w().pageList();
        list->setFocus(Qt::TabFocusReason);
        settle();
        const QStringList told =
            missing ? QStringList() : QStringList{MainWindow::pageNotReadMessage(QStringLiteral("shop.html"), reason)};
        QTest::keyClick(list, Qt::Key_Down);
        QCOMPARE(m_dialogs.messages, told);
        settle();
        list->hidePopup();
        QCOMPARE(m_dialogs.messages, told);
        if (missing) {
            // Shown empty; leaving it and Save tell nothing, and the project
            // holds both pages.
            QCOMPARE(w().pageList()->currentText(), QStringLiteral("shop.html"));
            QCOMPARE(w().state().loadedPageName, QByteArray("shop.html"));
            QVERIFY(!w().designWindow()->isCoverVisible());
            choosePage(QStringLiteral("index.html"));
            QCOMPARE(m_dialogs.messages, QStringList());
            w().page().settings.pageTitle = "Home, edited";
            w().state().modified = UnsavedChanges;
            trigger("savemenu");
            QCOMPARE(m_dialogs.messages, QStringList());
            settle();
            QCOMPARE(m_dialogs.messages, QStringList());
            QCOMPARE(w().state().modified, qint16(NotModified));
            QMap<QString, QByteArray> pages;
            QFile saved(file);
            QVERIFY(saved.open(QIODevice::ReadOnly));
            QVERIFY(UnpackProjectPages(saved, &pages, nullptr, nullptr));
            QCOMPARE(pages.keys(), (QStringList{"index.html.qmt", "shop.html.qmt"}));
            QVERIFY(pages.value("index.html.qmt").contains("Home, edited"));
            QVERIFY(pages.value("shop.html.qmt").startsWith("shop.html\x07"));
            return;
        }
        QCOMPARE(w().pageList()->currentIndex(), -1);
        QVERIFY(w().state().loadedPageName.isEmpty());
        QVERIFY(w().designWindow()->isCoverVisible());
        if (fault == QLatin1String("passing"))
            QVERIFY(unreadable->restore());

        // Leaving it for another page writes nothing over it.
        choosePage(QStringLiteral("index.html"));
        QCOMPARE(w().pageList()->currentText(), QStringLiteral("index.html"));
        QCOMPARE(m_dialogs.messages.size(), 1);
        if (fault == QLatin1String("folder"))
            QVERIFY(QFileInfo(shop).isDir());
        else
            QCOMPARE(readFile(shop), ShopStore);

        w().page().settings.pageTitle = "Home, edited";
        w().state().modified = UnsavedChanges;
        trigger("savemenu");
        settle();
        if (fault == QLatin1String("passing")) {
            // Packed as it is on disk, beside the page shown.
            QCOMPARE(m_dialogs.messages.size(), 1);
            const QByteArray saved = readFile(file);
            QVERIFY(saved.contains(ShopStore));
            QVERIFY(saved.contains("Home, edited"));
            QCOMPARE(w().state().modified, qint16(NotModified));
        } else {
            // It cannot be packed: Save says so and keeps the project file.
            QCOMPARE(m_dialogs.messages.size(), 2);
            QVERIFY2(m_dialogs.messages.last().contains(QLatin1String("shop.html.qmt")),
                     qPrintable(m_dialogs.messages.last()));
            QCOMPARE(readFile(file), project);
            QCOMPARE(w().state().modified, qint16(UnsavedChanges));

            // An output run visits it from its store and writes nothing over it.
            const QString folder = path(QStringLiteral("site-%1").arg(fault));
            m_parts.preview->setFolderChooser([folder] { return std::optional<QString>(folder); });
            trigger("outputmenu");
            settle();
            QVERIFY(!QFileInfo::exists(folder + QStringLiteral("/shop.html")));
            QVERIFY2(m_dialogs.messages.last().contains(QLatin1String("shop.html")),
                     qPrintable(m_dialogs.messages.last()));
        }
        if (fault == QLatin1String("folder"))
            QVERIFY(QFileInfo(storePath("shop.html")).isDir());
        else
            QCOMPARE(readFile(storePath("shop.html")), ShopStore);
    }

    // With the page shown unable to take its store, a command that saves it
    // several times (before its file dialog, during it, and in its own work)
    // tells the failure once. Save and Save As tell it too, though they write
    // the project with the page as the screen shows it.
    void failedPageSaveIsToldOncePerCommand_data()
    {
        QTest::addColumn<QString>("menu");
        QTest::newRow("Save Page As Template") << QStringLiteral("templatemenu");
        QTest::newRow("Export Shop Items") << QStringLiteral("exportmenu");
        QTest::newRow("Output Website") << QStringLiteral("outputmenu");
        QTest::newRow("Save") << QStringLiteral("savemenu");
        QTest::newRow("Save As") << QStringLiteral("menusaveas");
    }
    void failedPageSaveIsToldOncePerCommand()
    {
        QFETCH(QString, menu);
        const QString file = path(QStringLiteral("locked-%1.qmp").arg(menu));
        writeFile(file, projectBytes({IndexStore, ShopStore}));
        openProject(file);
        choosePage(QStringLiteral("index.html"));
        // A paragraph is open, as when the user has typed in it.
        m_parts.editing->openParagraph(0, 1);
        settle();
        w().page().settings.pageTitle = "Home, edited";

        const QString work = w().state().work.path();
        const QString index = storePath("index.html");
        const bool root = geteuid() == 0;
        if (root) {
            QVERIFY(QFile::remove(index));
            QVERIFY(QDir().mkdir(index));
        } else {
            QVERIFY(QFile::setPermissions(work, QFile::ReadOwner | QFile::ExeOwner));
        }
        const auto unlock = qScopeGuard([work] {
            QFile::setPermissions(work, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        });

        const bool save = menu == QLatin1String("savemenu") || menu == QLatin1String("menusaveas");
        const QString chosen = path(menu + (menu == QLatin1String("templatemenu") ? QStringLiteral(".qtp")
                                            : save                                ? QStringLiteral(".qmp")
                                                                                  : QStringLiteral(".csv")));
        m_dialogs.saveAnswers = {chosen};
        // While the command's dialog is up the page list takes the focus, as
        // the focus the hidden editor hands on comes to it in the window of
        // a window system: that asks for a save of the page shown too.
        m_dialogs.whileUp = [this] { w().pageList()->setFocus(Qt::TabFocusReason); };
        int runs = 0;
        m_parts.preview->setFolderChooser([&] {
            m_dialogs.whileUp();
            QTest::qWait(60); // the folder dialog is up a while
            return std::optional<QString>(path(QStringLiteral("site-%1-%2").arg(menu).arg(++runs)));
        });
        trigger(menu.toLatin1().constData());
        QTest::qWait(100);
        QVERIFY(!QApplication::activeModalWidget());

        QCOMPARE(m_dialogs.messages.size(), 1);
        QVERIFY2(m_dialogs.messages.first().startsWith(QStringLiteral("The page index.html could not be saved")),
                 qPrintable(m_dialogs.messages.first()));
        QCOMPARE(w().pageList()->currentText(), QStringLiteral("index.html"));
        if (save) {
            const QString project = menu == QLatin1String("savemenu") ? file : chosen;
            QCOMPARE(w().state().savePath, project);
            QVERIFY(readFile(project).contains("Home, edited"));
            QCOMPARE(w().state().modified, qint16(NotModified));
        }
        // The same command once more tells it once more (Save As over the
        // project it has just written asks first, and is answered Yes).
        m_dialogs.saveAnswers = {chosen};
        if (menu == QLatin1String("menusaveas"))
            m_dialogs.answers = {UserDialogs::Yes};
        trigger(menu.toLatin1().constData());
        QTest::qWait(100);
        QCOMPARE(m_dialogs.messages.size(), 2);
        // (A save that wrote the project adds that the site was saved.)
        QVERIFY2(m_dialogs.messages.last().startsWith(m_dialogs.messages.first().section(QLatin1Char('\r'), 0, 0)),
                 qPrintable(m_dialogs.messages.last()));
    }
};

QTEST_MAIN(TestStoreFailures)
#include "test_storefailures.moc"
