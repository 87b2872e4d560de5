/*
 * Checks the OutputFolders rules directly, without a dialog. okEnabled judges only the length of
 * the text. checkTyped takes the tree's folder, the typed text and the working folder, and returns
 * a verdict with either the cleaned folder or a message. makeOutputFolder creates the folder,
 * reports one that already exists, or fails with a message, and alreadyExistsQuestion gives the
 * text of the question. All tests share one temporary base holding "out", the working folder and a
 * symbolic link to it.
 */
#include "output/outputfolders.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

// The rules of the output folder dialog and of making the output folder.
class TestOutputFolders : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_tmp;
    QString base() const { return m_tmp.path(); }
    // Matches the working-folder layout that the dialog test uses.
    QString work() const { return m_tmp.path() + QStringLiteral("/bin/untitled.1234"); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_tmp.isValid());
        QVERIFY(QDir().mkpath(base() + QStringLiteral("/out")));
        QVERIFY(QDir().mkpath(work() + QStringLiteral("/images")));
        // The link reaches the working folder by another path; the "working folder through a link"
        // row needs it to be refused as well.
        QVERIFY(QFile::link(work(), base() + QStringLiteral("/worklink")));
    }

    void okNeedsMoreThanThreeCharacters_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("empty") << "" << false;
        QTest::newRow("root") << "/" << false;
        // Three characters are not enough, while four are.
        QTest::newRow("three") << "/ab" << false;
        QTest::newRow("four") << "/abc" << true;
        QTest::newRow("long") << "/home/someone/site" << true;
    }
    void okNeedsMoreThanThreeCharacters()
    {
        QFETCH(QString, typed);
        QFETCH(bool, enabled);
        QCOMPARE(OutputFolders::okEnabled(typed), enabled);
    }

    // "%B" stands for the temporary base folder. An accepted row gives the
    // cleaned folder; a refused one the start of its message.
    void typedFolder_data()
    {
        QTest::addColumn<QString>("tree");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("expected");
        QTest::newRow("the tree folder") << "%B/out" << "%B/out" << true << "%B/out";
        // A final slash is dropped and a doubled slash is collapsed, so an accepted folder always
        // comes back in one form.
        QTest::newRow("tree folder, final slash") << "%B/out" << "%B/out/" << true << "%B/out";
        QTest::newRow("new folder below") << "%B/out" << "%B/out/site" << true << "%B/out/site";
        QTest::newRow("new folder, final slash") << "%B/out" << "%B/out/site/" << true << "%B/out/site";
        QTest::newRow("doubled slash") << "%B/out" << "%B/out//site" << true << "%B/out/site";
        // With the root as the tree folder, one new level below the root is accepted.
        QTest::newRow("below the root") << "/" << "/newsite" << true << "/newsite";
        QTest::newRow("two new levels") << "%B/out" << "%B/out/a/b"
                                        << false << "Cannot create the directory %B/out/a/b";
        QTest::newRow("two levels below the root") << "/" << "/a/b"
                                                   << false << "Cannot create the directory /a/b";
        // Folder names are compared with letter case, so "OUT" is not the existing "out".
        QTest::newRow("letter case differs") << "%B/out" << "%B/OUT/site"
                                             << false << "Cannot create the directory %B/OUT/site";
        QTest::newRow("elsewhere") << "%B/out" << "/elsewhere/site"
                                   << false << "Cannot create the directory /elsewhere/site";
        // "outer" begins with the same letters as "out" but is not below it, so whole path parts
        // must match.
        QTest::newRow("same start, other folder") << "%B/out" << "%B/outer"
                                                  << false << "Cannot create the directory %B/outer";
        // The ".." is not resolved; the message repeats the text exactly as it was typed.
        QTest::newRow("up and out") << "%B/out" << "%B/out/../x"
                                    << false << "Cannot create the directory %B/out/../x";
        // A relative path is refused.
        QTest::newRow("relative") << "%B/out" << "site" << false << "Cannot create the directory site";
        QTest::newRow("working folder") << "%B/bin" << "%B/bin/untitled.1234"
                                        << false << "The folder %B/bin/untitled.1234 is the working folder";
        QTest::newRow("inside the working folder") << "%B/bin/untitled.1234" << "%B/bin/untitled.1234/images"
                                                   << false << "The folder %B/bin/untitled.1234/images is the working folder";
        QTest::newRow("new folder inside it") << "%B/bin/untitled.1234" << "%B/bin/untitled.1234/site"
                                              << false << "The folder %B/bin/untitled.1234/site is the working";
        // The typed path is refused even though its text differs from the working folder's path.
        QTest::newRow("working folder through a link") << "%B" << "%B/worklink"
                                                       << false << "The folder %B/worklink is the working folder";
        // "untitled.12345" begins with the working folder's name but lies beside it, so it is
        // accepted.
        QTest::newRow("beside the working folder") << "%B/bin" << "%B/bin/untitled.12345"
                                                   << true << "%B/bin/untitled.12345";
    }
    void typedFolder()
    {
        QFETCH(QString, tree);
        QFETCH(QString, typed);
        QFETCH(bool, accepted);
        QFETCH(QString, expected);
        const auto fill = [this](QString s) { return s.replace(QStringLiteral("%B"), base()); };
        const OutputFolders::Choice choice = OutputFolders::checkTyped(fill(tree), fill(typed), work());
        QCOMPARE(choice.verdict == OutputFolders::Verdict::Accept, accepted);
        if (accepted) {
            QCOMPARE(choice.folder, fill(expected));
        } else {
            // Working-folder messages go on past the part held in the row, so only their start is
            // checked. "Cannot create" messages must match in full.
            QVERIFY2(choice.message.startsWith(fill(expected)), qPrintable(choice.message));
            if (choice.message.startsWith(QLatin1String("Cannot")))
                QCOMPARE(choice.message, fill(expected)); // the text exactly as typed
        }
    }

    void makeFolder_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("error");
        // Each row gets its expected MakeResult, stored as an int so it fits a test column.
        QTest::newRow("new") << "%B/made" << int(OutputFolders::MakeResult::Created) << "";
        QTest::newRow("existing") << "%B/out" << int(OutputFolders::MakeResult::AlreadyExists) << "";
        QTest::newRow("a file of that name") << "%B/file.txt" << int(OutputFolders::MakeResult::Failed)
                                             << "Cannot create the directory %B/file.txt";
        // A missing parent is not created; the check for "/none" below confirms it.
        QTest::newRow("missing parent") << "%B/none/made" << int(OutputFolders::MakeResult::Failed)
                                        << "Cannot create the directory %B/none/made";
        QTest::newRow("below a file") << "%B/file.txt/made" << int(OutputFolders::MakeResult::Failed)
                                      << "Cannot create the directory %B/file.txt/made";
    }
    void makeFolder()
    {
        QFETCH(QString, folder);
        QFETCH(int, result);
        QFETCH(QString, error);
        const auto fill = [this](QString s) { return s.replace(QStringLiteral("%B"), base()); };
        {
            // file.txt is written again before each row, so the "file of that name" and "below a
            // file" rows always find it.
            QFile f(base() + QStringLiteral("/file.txt"));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        const OutputFolders::MakeOutcome outcome = OutputFolders::makeOutputFolder(fill(folder));
        QCOMPARE(int(outcome.result), result);
        QCOMPARE(outcome.error, fill(error));
        // A folder reported as created or as already existing must really be a directory
        // afterwards.
        if (outcome.result != OutputFolders::MakeResult::Failed)
            QVERIFY(QFileInfo(fill(folder)).isDir());
        QVERIFY(!QFileInfo::exists(base() + QStringLiteral("/none")));
        // The writing test leaves nothing behind.
        QCOMPARE(QDir(base() + QStringLiteral("/out")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList());
    }

    // An existing folder that refuses files is an error naming it, never the
    // "already exists" question.
    void unwritableFolderIsAnError()
    {
        QString folder;
        QTemporaryDir locked;
        // Root ignores permission bits, so a folder locked with permissions would still take
        // files; /proc is used instead.
        if (geteuid() == 0) {
            folder = QStringLiteral("/proc"); // not even root can make files there
        } else {
            folder = locked.path();
            // The owner may read and enter the folder but not write to it.
            QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
        }
        const OutputFolders::MakeOutcome outcome = OutputFolders::makeOutputFolder(folder);
        // Write permission is given back before the checks, because a failed QCOMPARE returns
        // early and the temporary folder could not be removed otherwise.
        QFile::setPermissions(locked.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QCOMPARE(outcome.result, OutputFolders::MakeResult::Failed);
        QCOMPARE(outcome.error, QStringLiteral("The folder ") + folder + QStringLiteral(" cannot be written to."));
    }

    void questionText()
    {
        // The two parts of the question are separated by a blank line written as "\r\n\r\n".
        QCOMPARE(OutputFolders::alreadyExistsQuestion(QStringLiteral("/home/me/site")),
                 QStringLiteral("The folder /home/me/site already exists.\r\n\r\n"
                                "Any files with the same name will be overwritten."));
    }
};

// The functions need no windows, so no GUI application is made.
QTEST_GUILESS_MAIN(TestOutputFolders)
#include "test_outputfolders.moc"
