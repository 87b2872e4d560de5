// qmtool's commands over a project file cut short, wherever the cut falls:
// each says so on standard error, naming the page once its name is whole,
// and exits non-zero. `output` writes every whole page, `unpack` what the
// file holds, `import-items` and `export-items` nothing. Standard output
// holds only what was done.
#include "model/constants.h"
#include "model/files.h"
#include "storage/blankpagestore.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Result of one qmtool run; exitCode stays -1 when the run timed out or ended by a signal, so it
// never equals the 0 or 1 the tests expect.
struct ToolRun
{
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Whole contents of a file, used to compare what `unpack` wrote against the project's bytes; the
// result of Files::readAll is not checked.
QByteArray fileBytes(const QString &path)
{
    QByteArray bytes;
    Files::readAll(path, &bytes);
    return bytes;
}

} // namespace

class TestToolCuts : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QByteArray m_project;     // three blank pages: a.html, b.html, c.html
    qsizetype m_lastRecord = 0; // where c.html's record begins
    // Decimal digits in c.html's length field. All three names are six bytes, so the three stores
    // have the same size and the same digit count.
    qsizetype m_lengthDigits = 0;

    // Runs qmtool with TMPDIR set to m_dir/tmp, so the final check can see anything a run leaves
    // in its temporary folder. After 60 s it kills and reaps the process, and returns the time-out
    // as the error text.
    ToolRun qmtool(const QStringList &args) const
    {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TMPDIR"), m_dir.filePath(QStringLiteral("tmp")));
        env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
        process.setProcessEnvironment(env);
        process.start(QStringLiteral(QM_BIN_DIR "/qmtool"), args);
        if (!process.waitForFinished(60000)) {
            process.kill();
            process.waitForFinished();
            return {-1, {}, "timed out after 60 s waiting for qmtool to end"};
        }
        // A crash maps to -1 here rather than the exit code, which would be meaningless after a
        // signal.
        return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                process.readAllStandardOutput(), process.readAllStandardError()};
    }

private Q_SLOTS:
    // Builds the project as the signature and a terminator, then one record per page: the store's
    // decimal size, FieldTerminator, then the store (the page name followed by the blank store's
    // body from its first terminator on).
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(QDir().mkpath(m_dir.filePath(QStringLiteral("tmp"))));
        const QByteArray blank = BlankPageStore::bytes();
        const QByteArray body = blank.mid(blank.indexOf(FieldTerminator)); // the store less its name
        m_project = Signatures::Project + FieldTerminator;
        for (const char *name : {"a.html", "b.html", "c.html"}) {
            const QByteArray store = name + body;
            // Set before c.html's record is appended, so after the loop it points at that record's
            // length digits.
            m_lastRecord = m_project.size();
            m_lengthDigits = QByteArray::number(store.size()).size();
            m_project += QByteArray::number(store.size()) + FieldTerminator + store;
        }
        // The "inside a length" row cuts after 2 digits, which is inside the length only if the
        // length has at least 3 digits.
        QVERIFY(m_lengthDigits >= 3);
    }

    // Where the file ends, from the start of c.html's record.
    void aCutProjectFailsEveryCommand_data()
    {
        QTest::addColumn<int>("cut"); // -1: the file whole
        QTest::addColumn<bool>("pageNamed");
        // Cuts are offsets from m_lastRecord; the code counts FieldTerminator as one byte. With a
        // 4-digit length, "just after a length" is 5 (the digits plus the terminator). "inside a
        // name" is 8, which keeps "c.h". "inside a body" is 5+7+100 = 112: the name, its
        // terminator, then 100 body bytes.
        const int digits = int(m_lengthDigits);
        QTest::newRow("whole") << -1 << false;
        QTest::newRow("inside a length") << 2 << false;
        QTest::newRow("one digit of a length left") << 1 << false;
        QTest::newRow("just after a length") << digits + 1 << false;
        QTest::newRow("inside a name") << digits + 1 + 3 << false;
        // Only here is c.html's name whole, so only here can the message name the page.
        QTest::newRow("inside a body") << digits + 1 + 7 + 100 << true;
    }

    void aCutProjectFailsEveryCommand()
    {
        QFETCH(int, cut);
        QFETCH(bool, pageNamed);
        // Spaces in the row tag become dashes, and the tag prefixes each file this row makes, so
        // rows never share outputs.
        const QString tag = QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-');
        const QString project = m_dir.filePath(tag + QStringLiteral(".qmp"));
        const QByteArray bytes = cut < 0 ? m_project : m_project.left(m_lastRecord + cut);
        {
            QFile file(project);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QCOMPARE(file.write(bytes), bytes.size());
        }
        // The error text every command is expected to print. It starts with the project path and
        // has two wordings, depending on whether the page's name was read.
        const QByteArray told = cut < 0 ? QByteArray()
            : QFile::encodeName(project)
                + (pageNamed ? ": The project file ends early: the page \"c.html\" is incomplete."
                             : ": The project file ends early: its last page could not be read.");

        // output: every whole page written, the cut one told.
        const QString outDir = m_dir.filePath(tag + QStringLiteral("-out"));
        ToolRun run = qmtool({QStringLiteral("output"), project, outDir});
        // a.html and b.html precede the cut in every row, so they are always written.
        QCOMPARE(run.out, QByteArray("written: a.html\nwritten: b.html\n") + (cut < 0 ? "written: c.html\n" : ""));
        QCOMPARE(run.err, cut < 0 ? QByteArray()
                          : (pageNamed ? QByteArray("error: c.html: the project file ends inside this page: it was not written")
                                       : "error: " + told)
                                + "\nqmtool: 1 of 3 pages could not be written completely\n");
        QCOMPARE(run.exitCode, cut < 0 ? 0 : 1);
        QCOMPARE(QDir(outDir).entryList(QDir::Files),
                 cut < 0 ? QStringList({"a.html", "b.html", "c.html"}) : QStringList({"a.html", "b.html"}));

        // output of a page before the cut: written, and the cut told all the same.
        run = qmtool({QStringLiteral("output"), project, m_dir.filePath(tag + QStringLiteral("-one")), "--page", "a.html"});
        QCOMPARE(run.out, QByteArray("written: a.html\n"));
        // Even when the requested page is whole, the cut elsewhere in the file is still reported
        // and makes the exit code 1.
        QCOMPARE(run.err, cut < 0 ? QByteArray() : "error: " + told + '\n');
        QCOMPARE(run.exitCode, cut < 0 ? 0 : 1);

        // unpack: what the file holds (the page cut short with its bytes there).
        const QString unpacked = m_dir.filePath(tag + QStringLiteral("-unpacked"));
        run = qmtool({QStringLiteral("unpack"), project, unpacked});
        QCOMPARE(run.out, QByteArray());
        // `unpack` writes nothing to standard output, even for a whole file.
        QCOMPARE(run.err, cut < 0 ? QByteArray() : "qmtool: " + told + '\n');
        QCOMPARE(run.exitCode, cut < 0 ? 0 : 1);
        QCOMPARE(QDir(unpacked).entryList(QDir::Files), cut < 0 || pageNamed
                                                            ? QStringList({"a.html.qmt", "b.html.qmt", "c.html.qmt"})
                                                            : QStringList({"a.html.qmt", "b.html.qmt"}));
        if (pageNamed)
            QCOMPARE(fileBytes(unpacked + QStringLiteral("/c.html.qmt")), bytes.mid(m_lastRecord + m_lengthDigits + 1));

        // import-items and export-items: nothing made from the project.
        const QString items = m_dir.filePath(QStringLiteral("items.txt"));
        // Content for the items argument of import-items; it is rewritten each row.
        QVERIFY(Files::overwrite(items, "x"));
        const QString imported = m_dir.filePath(tag + QStringLiteral("-imported.qmp"));
        run = qmtool({QStringLiteral("import-items"), project, items, imported});
        QCOMPARE(run.err, cut < 0 ? QByteArray() : "qmtool: " + told + '\n');
        QCOMPARE(run.exitCode, cut < 0 ? 0 : 1);
        QCOMPARE(QFileInfo::exists(imported), cut < 0);
        // Standard output is only checked for cut files.
        if (cut >= 0)
            QCOMPARE(run.out, QByteArray());
        const QString exported = m_dir.filePath(tag + QStringLiteral("-exported.txt"));
        run = qmtool({QStringLiteral("export-items"), project, exported});
        QCOMPARE(run.err, cut < 0 ? QByteArray() : "qmtool: " + told + '\n');
        // For the whole file, export-items' exit code and standard output are not checked here.
        if (cut >= 0) {
            QCOMPARE(run.exitCode, 1);
            QCOMPARE(run.out, QByteArray());
        }
        QVERIFY(!QFileInfo::exists(exported)); // no shop items: nothing to write either way

        // No run left anything in the temporary folder.
        QCOMPARE(QDir(m_dir.filePath(QStringLiteral("tmp"))).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList());
    }

    // A warning (a page whose name no file can take) goes to standard
    // error, whatever the command; standard output holds what was done.
    void warningsGoToStandardError_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QByteArray>("done"); // standard output
        QTest::newRow("output") << "output" << QByteArray("written: a.html\nwritten: b.html\nwritten: c.html\n");
        QTest::newRow("unpack") << "unpack" << QByteArray();
        QTest::newRow("export-items") << "export-items"
                                      << QByteArray("There were no shop items with found in this Quillmarket file.\n");
        QTest::newRow("import-items") << "import-items"
                                      << "There were no shop items with matching codes found in "
                                             + QFile::encodeName(m_dir.filePath(QStringLiteral("items.txt")))
                                             + "\r\nNo data has been imported\n";
    }

    void warningsGoToStandardError()
    {
        QFETCH(QString, command);
        QFETCH(QByteArray, done);
        // A fourth page whose name cannot be a file name: ten bytes of name and terminator plus 20
        // 'x' bytes, so its length field reads "30".
        const QByteArray unusable = "no:1.html\a" + QByteArray(20, 'x');
        const QString project = m_dir.filePath(QStringLiteral("warned.qmp"));
        const QByteArray bytes = m_project + QByteArray::number(unusable.size()) + FieldTerminator + unusable;
        QVERIFY(Files::overwrite(project, bytes));
        const QString items = m_dir.filePath(QStringLiteral("items.txt"));
        QVERIFY(Files::overwrite(items, "x"));
        const QString target = m_dir.filePath(QStringLiteral("warned-") + command);
        // import-items alone takes the items file between the project and the target.
        const ToolRun run = qmtool(command == QLatin1String("import-items") ? QStringList{command, project, items, target}
                                                                            : QStringList{command, project, target});
        // Every command prints exactly this one warning line and nothing else on standard error;
        // the exit code is not checked.
        QCOMPARE(run.err, QByteArray("warning: The page \"no:1.html\" was not opened: its name cannot be used as a file name.\n"));
        QCOMPARE(run.out, done);
    }
};

// Runs the tests under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestToolCuts)
#include "test_toolcuts.moc"
