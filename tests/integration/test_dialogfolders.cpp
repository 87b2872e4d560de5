// Where each file dialog of the program opens on its first use in a run: the
// program put together as its main() does, started with or without a project
// file on its command line while the process's current folder is another
// folder, and each command run from its menu entry or button.
//
// With a project the dialogs open in the project file's folder (the template
// commands in the templates folder); without one in the home folder; never
// in the process's current folder. No name is proposed on a first use.
// A folder that has gone since the program started (the project's, its
// parent, the templates folder, a home folder that does not exist) gives way
// to the nearest folder of it that exists, in the request and in the dialog
// the user sees. Page Options' template dialog is a dialog of its own: using
// it leaves the main window's dialog where it was. Section Options' image
// browser starts where the last picture came from.
#include "programfixture.h"

#include "platform/places.h"
#include "sectionoptionsdialog/sectionoptionsdialog.h"

#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>

#include <functional>
#include <memory>

using namespace MainWindowTest;
using namespace UiDriver;

namespace {

// The program's own file dialogs, each request noted and each dialog, once
// up, read (the folder it shows, the name in its file-name box) and
// cancelled.
class WatchedFileDialogs : public FakeDialogs
{
public:
    UserDialogs *real = nullptr;
    QStringList shownFolders;
    QStringList shownNames;

    QString openFile(QWidget *parent, const FileDialogRequest &request) override
    {
        openRequests << request;
        return watched([&] { return real->chooseFileToOpen(parent, request); });
    }
    QString saveFile(QWidget *parent, const FileDialogRequest &request) override
    {
        saveRequests << request;
        return watched([&] { return real->chooseFileToSave(parent, request); });
    }

private:
    QString watched(const std::function<QString()> &show)
    {
        const UiDriver::FileDialogWatch watch([this](QFileDialog *dialog) {
            shownFolders << dialog->directory().absolutePath();
            auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            shownNames << (name ? name->text() : QStringLiteral("<no file-name box>"));
        });
        return show();
    }
};

} // namespace

class TestDialogFolders : public QObject
{
    Q_OBJECT

    QTemporaryDir m_data;  // the program's application folder
    QTemporaryDir m_files; // Shop/shop.qmp and the folder the program is started in
    FakeDialogs m_dialogs;
    std::unique_ptr<MainWindow> m_window;
    QString m_startFolder; // the current folder before the test
    UserDialogs *m_real = nullptr; // the program's own dialogs

    MainWindow &w() { return *m_window; }
    QString shopFolder() const { return m_files.filePath(QStringLiteral("Shop")); }
    QString currentFolder() const { return m_files.filePath(QStringLiteral("elsewhere")); }

    // Starts the program with `commandLine` ("" none; one starting with "/"
    // under the test's files, as an absolute path) and a page shown: the
    // project's index.html, or without a project a page made by Add New Page.
    void startWithAPage(QString commandLine)
    {
        if (commandLine.startsWith(QLatin1Char('/')))
            commandLine = m_files.path() + commandLine;
        ProgramTest::startProgram(m_window, commandLine);
        if (commandLine.isEmpty()) {
            addProposedPage(w());
        } else {
            QCOMPARE(pageNames(w()).size(), 3);
            ProgramTest::choosePage(w(), QStringLiteral("index.html"));
        }
    }

    // Gives `command`, which asks for a file: a menu entry by its object
    // name, or "templateButton", the Page Options button that makes a page
    // from a template (Page Options is cancelled after it).
    void askForAFile(const QString &command)
    {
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
    }

private Q_SLOTS:
    void initTestCase()
    {
        UserDialogs::setInstance(nullptr);
        m_real = &UserDialogs::instance();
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
        startWithAPage(commandLine);
        QVERIFY2(m_dialogs.openRequests.isEmpty() && m_dialogs.saveRequests.isEmpty(), "a dialog before the command");
        QVERIFY2(m_dialogs.messages.isEmpty(), qPrintable(m_dialogs.messages.join('\n')));

        askForAFile(command);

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

    // Page Options' "Create From Template" has a file dialog of its own: a
    // template chosen or a dialog cancelled there leaves the folder and name
    // of the main window's dialog as they were, and the next Create From
    // Template starts on the template chosen last (in the templates folder
    // when none was).
    void templateDialogKeepsItsOwnFolder_data()
    {
        QTest::addColumn<QString>("commandLine"); // "" starts without a project
        QTest::addColumn<bool>("chosen");         // a template chosen, else the dialog cancelled
        QTest::addColumn<QString>("command");     // the main window's file command after it

        for (const bool chosen : {true, false}) {
            const char *template_ = chosen ? "template chosen" : "template dialog cancelled";
            QTest::addRow("project, %s, save as", template_) << "/Shop/shop.qmp" << chosen << "menusaveas";
            QTest::addRow("project, %s, export shop items", template_) << "/Shop/shop.qmp" << chosen << "exportmenu";
            QTest::addRow("no project, %s, save", template_) << "" << chosen << "savemenu";
            QTest::addRow("no project, %s, open", template_) << "" << chosen << "openmenu";
        }
    }

    void templateDialogKeepsItsOwnFolder()
    {
        QFETCH(QString, commandLine);
        QFETCH(bool, chosen);
        QFETCH(QString, command);
        QTemporaryDir row(m_files.filePath(QStringLiteral("row-XXXXXX")));
        QVERIFY(row.isValid());
        const QString own = row.filePath(QStringLiteral("own.qtp"));
        writeFile(own, QByteArray("Ember-Fen Quill Market V1.24 Template\x07") + "rest");
        startWithAPage(commandLine);

        const QString templatePath = w().state().templatePath;
        m_dialogs.openAnswers = chosen ? QStringList{own} : QStringList();
        askForAFile(QStringLiteral("templateButton"));
        QCOMPARE(m_dialogs.openRequests.size(), 1);
        QVERIFY(m_dialogs.openAnswers.isEmpty());
        QCOMPARE(w().state().templatePath, chosen ? own : templatePath);
        m_dialogs.openRequests.clear();

        // The main window's dialog opens where it would have without the
        // template dialog, proposing no name.
        askForAFile(command);
        QVERIFY2(m_dialogs.messages.isEmpty(), qPrintable(m_dialogs.messages.join('\n')));
        QList<FileDialogRequest> requests = m_dialogs.openRequests + m_dialogs.saveRequests;
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests.first().startFolder, commandLine.isEmpty() ? QDir::homePath() : shopFolder());
        QCOMPARE(requests.first().fileName, QString());

        // The template dialog starts where its own last use left it.
        m_dialogs.openRequests.clear();
        askForAFile(QStringLiteral("templateButton"));
        QCOMPARE(m_dialogs.openRequests.size(), 1);
        QCOMPARE(m_dialogs.openRequests.first().startFolder, chosen ? row.path() : w().templateFolder());
        QCOMPARE(m_dialogs.openRequests.first().fileName, chosen ? QStringLiteral("own.qtp") : QString());
    }

    // A dialog whose folder has gone since (the project's folder deleted
    // with the project open, its parent too, a home folder that does not
    // exist, the templates folder deleted) opens in the nearest folder of it
    // that exists, through the program's own file dialogs: never in the
    // process's current folder, and the name it proposes is not made from
    // the missing folder's name.
    void dialogOpensInAFolderThatExists_data()
    {
        QTest::addColumn<QString>("gone");    // "", "project folder", "its parent", "home", "templates"
        QTest::addColumn<QString>("command"); // a menu entry, or the Page Options button

        const QList<std::pair<const char *, const char *>> siteCommands{
            {"save as", "menusaveas"},
            {"open", "openmenu"},
            {"export shop items", "exportmenu"},
            {"import shop items", "importmenu"},
        };
        for (const char *gone : {"", "project folder", "its parent", "home"}) {
            for (const auto &[name, command] : siteCommands)
                QTest::addRow("%s gone, %s", *gone ? gone : "nothing", name) << QString::fromLatin1(gone) << command;
        }
        QTest::addRow("templates gone, save page as template") << "templates" << "templatemenu";
        QTest::addRow("templates gone, create from template") << "templates" << "templateButton";
    }

    void dialogOpensInAFolderThatExists()
    {
        QFETCH(QString, gone);
        QFETCH(QString, command);
        QTemporaryDir row(m_files.filePath(QStringLiteral("row-XXXXXX")));
        QVERIFY(row.isValid());
        const QByteArray home = qgetenv("HOME");
        const auto restoreHome = qScopeGuard([&] { qputenv("HOME", home); });
        WatchedFileDialogs dialogs;
        dialogs.real = m_real;
        UserDialogs::setInstance(&dialogs);
        const auto restoreDialogs = qScopeGuard([&] {
            ProgramTest::closeProgram(m_window);
            UserDialogs::setInstance(&m_dialogs);
        });

        // The project lies in row/Lost/Gone; the expected folder is the
        // nearest one that is left.
        const QString projectFolder = row.filePath(QStringLiteral("Lost/Gone"));
        QVERIFY(QDir().mkpath(projectFolder));
        const QString project = writeThreePageProject(projectFolder + QStringLiteral("/shop.qmp"));
        QString expected = projectFolder;
        if (gone == QLatin1String("home")) {
            qputenv("HOME", QFile::encodeName(row.filePath(QStringLiteral("nohome/deeper"))));
            ProgramTest::startProgram(m_window);
            addProposedPage(w());
            expected = row.path();
        } else {
            ProgramTest::startProgram(m_window, project);
            QCOMPARE(pageNames(w()).size(), 3);
            ProgramTest::choosePage(w(), QStringLiteral("index.html"));
            if (gone == QLatin1String("project folder")) {
                QVERIFY(QDir(projectFolder).removeRecursively());
                expected = row.filePath(QStringLiteral("Lost"));
            } else if (gone == QLatin1String("its parent")) {
                QVERIFY(QDir(row.filePath(QStringLiteral("Lost"))).removeRecursively());
                expected = row.path();
            } else if (gone == QLatin1String("templates")) {
                QVERIFY(QDir(w().templateFolder()).removeRecursively());
                expected = QFileInfo(w().templateFolder()).path();
            }
        }
        QVERIFY2(dialogs.messages.isEmpty(), qPrintable(dialogs.messages.join('\n')));

        askForAFile(command);

        const QList<FileDialogRequest> requests = dialogs.openRequests + dialogs.saveRequests;
        QCOMPARE(requests.size(), 1);
        QCOMPARE(dialogs.shownFolders.size(), 1);
        QVERIFY(QFileInfo(expected).isDir());
        QVERIFY(expected != QDir::currentPath());
        // The window asks for the folder left, and the dialog shows it.
        QCOMPARE(requests.first().startFolder, expected);
        QCOMPARE(dialogs.shownFolders.first(), expected);
        // No name is proposed on a first use, as with every folder there.
        QCOMPARE(requests.first().fileName, QString());
        QCOMPARE(dialogs.shownNames.first(), QString());
    }

    // Section Options' image browser starts in the folder the last picture
    // came from, or the nearest folder of it that exists; without one in the
    // place that holds the work root. A relative last folder names none:
    // never the process's current folder.
    void imageBrowserStartsInAFolderThatExists_data()
    {
        QTest::addColumn<QString>("lastFolder"); // under the row's folder; "" none, "relative:" as it stands
        QTest::addColumn<QString>("expected");   // under the row's folder; "" the place of the work root

        QTest::newRow("last folder") << "Pictures" << "Pictures";
        QTest::newRow("last folder gone") << "Pictures/Gone/Deeper" << "Pictures";
        QTest::newRow("no last folder") << "" << "";
        QTest::newRow("relative last folder") << "relative:Gone" << "";
        QTest::newRow("relative last folder that exists") << "relative:." << "";
    }

    void imageBrowserStartsInAFolderThatExists()
    {
        QFETCH(QString, lastFolder);
        QFETCH(QString, expected);
        QTemporaryDir row(m_files.filePath(QStringLiteral("row-XXXXXX")));
        QVERIFY(row.isValid());
        QVERIFY(QDir().mkpath(row.filePath(QStringLiteral("Pictures"))));
        startWithAPage(QStringLiteral("/Shop/shop.qmp"));
        if (lastFolder.startsWith(QLatin1String("relative:")))
            w().state().lastFolder = lastFolder.mid(9);
        else if (!lastFolder.isEmpty())
            w().state().lastFolder = row.filePath(lastFolder);

        QString shown;
        QStringList places;
        ProgramTest::sectionOptions(w(), 0, [&](QWidget *d) {
            click(child<QPushButton>(d, "browse"));
            auto *dialog = qobject_cast<SectionOptionsDialog *>(d);
            QVERIFY(dialog);
            QCOMPARE(dialog->mode(), SectionOptionsDialog::Mode::ImageBrowser);
            shown = dialog->folder();
            places = dialog->places();
            click(child<QPushButton>(d, "Cancelbut"));
        });
        QVERIFY(shown != QDir::currentPath());
        if (!expected.isEmpty()) {
            QCOMPARE(shown, row.filePath(expected));
        } else {
            QVERIFY2(places.contains(shown), qPrintable(shown));
            QVERIFY2(Places::holds(shown, w().workRoot()), qPrintable(shown));
        }
    }

    // The program's file dialogs themselves, asked for a folder that does not
    // exist, open in the nearest folder that does and propose the name asked
    // for, nothing else.
    void fileDialogStartsInAFolderThatExists_data()
    {
        QTest::addColumn<bool>("save");
        QTest::addColumn<QString>("folder"); // under the row's folder; "" for none, "relative:" a relative one
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("homeGone");
        QTest::addColumn<QString>("expected"); // under the row's folder ("Home" is the home folder)

        QTest::newRow("save, folder exists") << true << "Shop" << "" << false << "Shop";
        QTest::newRow("save, folder gone") << true << "Shop/Gone" << "" << false << "Shop";
        QTest::newRow("save, folder gone, a name") << true << "Shop/Gone" << "zz.qmp" << false << "Shop";
        QTest::newRow("save, folder and parent gone") << true << "Lost/Gone" << "zz.qmp" << false << "";
        QTest::newRow("open, folder and parent gone") << false << "Lost/Gone" << "" << false << "";
        QTest::newRow("open, no folder") << false << "" << "" << false << "Home";
        QTest::newRow("save, no folder, home gone") << true << "" << "zz.qmp" << true << "";
        QTest::newRow("save, folder gone, home gone") << true << "Lost/Gone" << "" << true << "";
        QTest::newRow("save, relative folder") << true << "relative:elsewhere" << "zz.qmp" << false << "Home";
    }

    void fileDialogStartsInAFolderThatExists()
    {
        QFETCH(bool, save);
        QFETCH(QString, folder);
        QFETCH(QString, name);
        QFETCH(bool, homeGone);
        QFETCH(QString, expected);
        QTemporaryDir row(m_files.filePath(QStringLiteral("row-XXXXXX")));
        QVERIFY(row.isValid());
        QVERIFY(QDir().mkpath(row.filePath(QStringLiteral("Shop"))));
        QVERIFY(QDir().mkpath(row.filePath(QStringLiteral("Home"))));
        const QByteArray home = qgetenv("HOME");
        const auto restoreHome = qScopeGuard([&] { qputenv("HOME", home); });
        qputenv("HOME", QFile::encodeName(row.filePath(homeGone ? QStringLiteral("nohome") : QStringLiteral("Home"))));
        WatchedFileDialogs dialogs;
        dialogs.real = m_real;

        FileDialogRequest request;
        request.title = QStringLiteral("A file");
        request.fileName = name;
        if (folder.startsWith(QLatin1String("relative:")))
            request.startFolder = folder.mid(9);
        else if (!folder.isEmpty())
            request.startFolder = row.filePath(folder);
        const QString chosen = save ? dialogs.chooseFileToSave(nullptr, request) : dialogs.chooseFileToOpen(nullptr, request);
        QCOMPARE(chosen, QString());

        const QString where = expected.isEmpty() ? row.path() : row.filePath(expected);
        QVERIFY(where != QDir::currentPath());
        QCOMPARE(dialogs.shownFolders, QStringList{where});
        QCOMPARE(dialogs.shownNames, QStringList{name});
    }
};

QTEST_MAIN(TestDialogFolders)
#include "test_dialogfolders.moc"
