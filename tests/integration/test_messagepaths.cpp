// The designer's messages name a path through the message writer: a path
// holding a line break the code page has no byte for, or a character that
// turns the rest of the line, shows it escaped; and they keep the reason. The designer is the window as
// main() builds it.
#include "programfixture.h"

#include "../shopitems/projectfixture.h"
#include "support/messagetext.h"
#include "support/uidriver.h"

#include <cerrno>
#include <memory>
#include <unistd.h>

using namespace MainWindowTest;

class TestMessagePaths : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;
    QTemporaryDir m_files;
    FakeDialogs m_dialogs;
    std::unique_ptr<MainWindow> m_window;
    QString m_project; // one page, index.html

    MainWindow &w() { return *m_window; }

private Q_SLOTS:
    void initTestCase()
    {
        ProgramTest::useHome(m_home, &m_dialogs);
        QVERIFY(m_files.isValid());
        m_project = writeProject(m_files.filePath(QStringLiteral("shop")),
                                 {{"index.html", shopPage({{"A1", "Red hat", "5.00"}})}});
        QVERIFY(!m_project.isEmpty());
    }
    void init()
    {
        m_dialogs.messages.clear();
        m_dialogs.questions.clear();
        ProgramTest::startProgram(m_window, m_project);
        QCOMPARE(pageNames(w()), QStringList{QStringLiteral("index.html")});
    }
    void cleanup() { ProgramTest::closeProgram(m_window); }
    void cleanupTestCase() { UserDialogs::setInstance(nullptr); }

    // A file chosen in a save dialog that is there already is replaced only
    // when the user says so, asked by the program, which names it escaped
    // (the dialog is told not to ask its own question, which shows the name
    // raw). Answered No, nothing is written.
    void overwriteQuestionNamesTheFileEscaped_data()
    {
        QTest::addColumn<QString>("menu");
        QTest::addColumn<QString>("chosen"); // the name the dialog gives
        QTest::addColumn<QString>("existing");
        QTest::newRow("Save As, name without the extension") << "menusaveas" << "shop" << "shop.qmp";
        QTest::newRow("Save As, whole name") << "menusaveas" << "shop.qmp" << "shop.qmp";
        QTest::newRow("Save Page As Template") << "templatemenu" << "page.qtp" << "page.qtp";
        QTest::newRow("Export Shop Items") << "exportmenu" << "items.csv" << "items.csv";
    }
    void overwriteQuestionNamesTheFileEscaped()
    {
        QFETCH(QString, menu);
        QFETCH(QString, chosen);
        QFETCH(QString, existing);
        const QString name = ProgramTest::dataTagAsName() + QStringLiteral("-saved-");
        const QString folder = m_files.filePath(name + MessageText::OddName);
        QVERIFY(QDir().mkpath(folder));
        const QString file = folder + QLatin1Char('/') + existing;
        writeFile(file, "kept");
        if (menu != QLatin1String("menusaveas"))
            ProgramTest::choosePage(w(), QStringLiteral("index.html"));
        m_dialogs.messages.clear();
        m_dialogs.questions.clear();
        m_dialogs.saveRequests.clear();

        m_dialogs.saveAnswers = {folder + QLatin1Char('/') + chosen};
        UiDriver::trigger(w(), menu.toLatin1().constData());
        UiDriver::settle();
        QVERIFY(m_dialogs.saveAnswers.isEmpty());
        QCOMPARE(m_dialogs.saveRequests.size(), 1);
        QVERIFY(!m_dialogs.saveRequests.first().confirmOverwrite);
        QCOMPARE(m_dialogs.questions.size(), 1);
        const QString question = m_dialogs.questions.first();
        QCOMPARE(question, m_files.filePath(name + MessageText::OddNameShown) + QLatin1Char('/') + existing
                               + QStringLiteral(" already exists.\nDo you want to replace it?"));
        const QString raw = MessageText::firstRawCharacter(question);
        QVERIFY2(raw.isEmpty(), qPrintable(raw));
        QCOMPARE(readFile(file), QByteArray("kept"));
        QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList{existing});
        QCOMPARE(w().state().savePath, m_project);
        QVERIFY2(m_dialogs.messages.isEmpty(), qPrintable(m_dialogs.messages.join(QLatin1Char('\n'))));
    }

    // The page list filled from a folder that cannot be listed says so once,
    // naming the folder, and keeps the pages it lists. The list is filled
    // only from the working folder the open just unpacked into, so nothing a
    // user does in the window makes it fail: the folder is given directly.
    void pageListOfAFolderThatCannotBeListed_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("missing") << QStringLiteral("missing");
        QTest::newRow("a file in its place") << QStringLiteral("file");
        QTest::newRow("a link to a folder") << QStringLiteral("link");
        QTest::newRow("unreadable") << QStringLiteral("unreadable");
    }
    void pageListOfAFolderThatCannotBeListed()
    {
        QFETCH(QString, kind);
        if (kind == QLatin1String("unreadable") && ::geteuid() == 0)
            QSKIP("root lists a folder at mode 000");
        const QString name = ProgramTest::dataTagAsName() + QLatin1Char('-');
        const QString folder = m_files.filePath(name + MessageText::OddName);
        const QString shown = m_files.filePath(name + MessageText::OddNameShown);
        if (kind == QLatin1String("file")) {
            writeFile(folder, "a file, not a folder");
        } else if (kind == QLatin1String("link")) {
            QVERIFY(QDir().mkpath(folder + QStringLiteral(".real")));
            writeFile(folder + QStringLiteral(".real/about.html.qmt"), "about.html\a");
            QVERIFY(QFile::link(folder + QStringLiteral(".real"), folder));
        } else if (kind == QLatin1String("unreadable")) {
            QVERIFY(QDir().mkpath(folder));
            writeFile(folder + QStringLiteral("/about.html.qmt"), "about.html\a");
            QVERIFY(QFile::setPermissions(folder, QFileDevice::WriteOwner | QFileDevice::ExeOwner));
        }

        w().ListSubDirs(folder + QLatin1Char('/'));
        UiDriver::settle();
        if (kind == QLatin1String("unreadable"))
            QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        // The reason is kept, naming the folder as the working folder's reader does.
        const QString reason = kind == QLatin1String("link")
            ? QStringLiteral("The working folder %1 is a symbolic link; the working folder follows no link.").arg(shown)
            : QStringLiteral("The working folder %1 cannot be opened: %2")
                  .arg(shown, qt_error_string(kind == QLatin1String("missing") ? ENOENT
                                              : kind == QLatin1String("file")  ? ENOTDIR
                                                                               : EACCES));
        QCOMPARE(m_dialogs.messages,
                 QStringList{QStringLiteral("Cannot read the folder ") + shown + QStringLiteral("/\r\n\r\n") + reason});
        const QString raw = MessageText::firstRawCharacter(m_dialogs.messages.first());
        QVERIFY2(raw.isEmpty(), qPrintable(raw));
        QCOMPARE(pageNames(w()), QStringList{QStringLiteral("index.html")});
    }
};

QTEST_MAIN(TestMessagePaths)
#include "test_messagepaths.moc"
