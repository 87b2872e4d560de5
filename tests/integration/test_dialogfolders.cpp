// Where each file dialog of the program opens on its first use in a run: the
// program put together as its main() does, started with or without a project
// file on its command line while the process's current folder is another
// folder, and each command run from its menu entry or button.
//
// With a project the dialogs open in the project file's folder (the template
// commands in the templates folder); without one in the home folder; never
// in the process's current folder. No name is proposed on a first use.
#include "programfixture.h"

#include <QPushButton>

#include <memory>

using namespace MainWindowTest;
using namespace UiDriver;

class TestDialogFolders : public QObject
{
    Q_OBJECT

    QTemporaryDir m_data;  // the program's application folder
    QTemporaryDir m_files; // Shop/shop.qmp and the folder the program is started in
    FakeDialogs m_dialogs;
    std::unique_ptr<MainWindow> m_window;
    QString m_startFolder; // the current folder before the test

    MainWindow &w() { return *m_window; }
    QString shopFolder() const { return m_files.filePath(QStringLiteral("Shop")); }
    QString currentFolder() const { return m_files.filePath(QStringLiteral("elsewhere")); }

    // Add New Page with the page name proposed, and OK.
    void addPage()
    {
        trigger(w(), "newpagemenu");
        QWidget *options = topLevel("inandout");
        QVERIFY(options);
        click(child<QPushButton>(options, "okButton"));
        settle();
        closePageOptions();
    }

    void closePageOptions()
    {
        if (QWidget *still = topLevel("inandout"))
            click(child<QPushButton>(still, "closeButton"));
        QTRY_VERIFY(!topLevel("inandout"));
        activate(&w());
    }

private Q_SLOTS:
    void initTestCase()
    {
        ProgramTest::useHome(m_data, &m_dialogs);
        QVERIFY(m_files.isValid());
        QVERIFY(QDir().mkpath(shopFolder()));
        QVERIFY(QDir().mkpath(currentFolder()));
        writeThreePageProject(shopFolder() + QStringLiteral("/shop.qmp"));
        m_startFolder = QDir::currentPath();
        QVERIFY(QDir::setCurrent(currentFolder()));
        QVERIFY(QDir::homePath() != QDir::currentPath());
    }

    void init() { m_dialogs = FakeDialogs(); }

    void cleanup() { ProgramTest::closeProgram(m_window); }

    void cleanupTestCase()
    {
        QDir::setCurrent(m_startFolder);
        UserDialogs::setInstance(nullptr);
    }

    void firstUseOfEachDialog_data()
    {
        QTest::addColumn<QString>("commandLine"); // "" starts without a project
        QTest::addColumn<QString>("command");     // a menu entry, or the Page Options button
        QTest::addColumn<QString>("folder");      // "shop", "home" or "templates"

        const QStringList commandLines{QStringLiteral("/Shop/shop.qmp"), QStringLiteral("../Shop/shop.qmp"),
                                       QString()};
        const QList<std::pair<const char *, const char *>> commands{
            {"save", "savemenu"},
            {"save as", "menusaveas"},
            {"open", "openmenu"},
            {"export shop items", "exportmenu"},
            {"import shop items", "importmenu"},
            {"save page as template", "templatemenu"},
            {"create from template", "templateButton"},
        };
        for (const QString &commandLine : commandLines) {
            const char *start = commandLine.isEmpty()         ? "no project"
                                : commandLine.startsWith('/') ? "project"
                                                              : "project named from the current folder";
            for (const auto &[name, command] : commands) {
                const QString entry = QLatin1String(command);
                const QString folder = entry.startsWith(QLatin1String("template")) ? QStringLiteral("templates")
                                       : commandLine.isEmpty()                     ? QStringLiteral("home")
                                                                                   : QStringLiteral("shop");
                QTest::addRow("%s, %s", start, name) << commandLine << entry << folder;
            }
        }
    }

    // The dialog is cancelled: the folder and name it was asked to open
    // with are what the test reads.
    void firstUseOfEachDialog()
    {
        QFETCH(QString, commandLine);
        QFETCH(QString, command);
        QFETCH(QString, folder);
        if (commandLine.startsWith(QLatin1Char('/')))
            commandLine = m_files.path() + commandLine;
        ProgramTest::startProgram(m_window, commandLine);
        if (commandLine.isEmpty()) {
            addPage();
        } else {
            QCOMPARE(pageNames(w()).size(), 3);
            ProgramTest::choosePage(w(), QStringLiteral("index.html"));
        }
        QVERIFY2(m_dialogs.openRequests.isEmpty() && m_dialogs.saveRequests.isEmpty(), "a dialog before the command");
        QVERIFY2(m_dialogs.messages.isEmpty(), qPrintable(m_dialogs.messages.join('\n')));

        if (command == QLatin1String("templateButton")) {
            trigger(w(), "newpagemenu");
            QWidget *options = topLevel("inandout");
            QVERIFY(options);
            click(child<QPushButton>(options, "templateButton"));
            click(child<QPushButton>(options, "cancelButton"));
            QTRY_VERIFY(!topLevel("inandout"));
        } else {
            trigger(w(), command.toLatin1().constData());
        }
        settle();

        const QList<FileDialogRequest> requests = m_dialogs.openRequests + m_dialogs.saveRequests;
        QCOMPARE(requests.size(), 1);
        const QString expected = folder == QLatin1String("shop")  ? shopFolder()
                                 : folder == QLatin1String("home") ? QDir::homePath()
                                                                   : w().templateFolder();
        const QString asked = requests.first().startFolder;
        QVERIFY2(QDir::isAbsolutePath(asked), qPrintable(asked));
        QVERIFY(!QFileInfo(expected).canonicalFilePath().isEmpty());
        QCOMPARE(QFileInfo(asked).canonicalFilePath(), QFileInfo(expected).canonicalFilePath());
        QVERIFY(requests.first().fileName.isEmpty());
    }
};

QTEST_MAIN(TestDialogFolders)
#include "test_dialogfolders.moc"
