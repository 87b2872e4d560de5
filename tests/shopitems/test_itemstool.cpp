/*
 * Runs the qmtool program as a separate process against project files built on the fly, and checks
 * its exit code, standard output, standard error and the files it leaves behind. initTestCase
 * writes one two-page project, which exportItems and importItems both read. importItems writes its
 * result to out.qmp rather than over that project. The load helper unpacks a project into a
 * throwaway working folder and loads every page, so tests compare pages as the program sees them
 * rather than as raw bytes. Each failure case gets a fresh temporary folder holding an items file,
 * a named pipe and an empty folder, so its arguments can point at each kind of path.
 */
#include "projectfixture.h"
#include "model/files.h"
#include "model/win1252.h"
#include "storage/pagestoreloader.h"
#include "storage/projectfile.h"
#include "storage/pagestorewriter.h"
#include "support/messagetext.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

using Items = std::vector<std::array<QByteArray, 3>>;

class TestItemsTool : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Path of the project written by initTestCase, shared by the tests that follow; it is empty if
    // writing failed, and then initTestCase's check stops the run before any test uses it.
    QString m_project;

    struct Run
    {
        // -1 stands for a run that timed out or crashed, so neither can pass as the 0 or 1 the
        // tests expect.
        int exitCode;
        QByteArray out;
        QByteArray err;
    };

    // Starts the qmtool built into QM_BIN_DIR with the given arguments and waits at most 60
    // seconds for it to finish.
    static Run qmtool(const QStringList &args)
    {
        QProcess p;
        p.start(QStringLiteral(QM_BIN_DIR "/qmtool"), args);
        // On timeout the process is killed and waited for, so no child outlives the test; "timed
        // out" on standard error then fails every output comparison.
        if (!p.waitForFinished(60000)) {
            p.kill();
            p.waitForFinished();
            return {-1, {}, "timed out"};
        }
        // exitCode() has meaning only after a normal exit, so a crash is reported as -1 here.
        return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput(),
                p.readAllStandardError()};
    }

    // Reads a whole file for byte-exact comparison; the result of readAll is not checked, so a
    // failed read shows up only as a mismatch in the comparison that follows.
    static QByteArray bytes(const QString &path)
    {
        QByteArray b;
        Files::readAll(path, &b);
        return b;
    }

    // The pages of a project file as the program loads them.
    static std::map<QByteArray, Page> load(const QString &project)
    {
        // The temporary root and its working folder are removed when load returns; the returned
        // pages hold what was loaded by value.
        QTemporaryDir root;
        ProgramState state;
        state.work = WorkFolder(root.path(), QStringLiteral("check.1000"));
        state.work.create();
        QStringList warnings;
        QString error;
        std::map<QByteArray, Page> pages;
        // On an unpack failure the map comes back empty, so importItems' size check fails before
        // any at() lookup.
        if (!UnpackProjectFile(project, state.work.path(), &warnings, &error))
            return pages;
        // chop(4) drops the last four characters of the store file's name, leaving the encoded
        // page name that FileNames::toBytes turns back into the page's byte name.
        for (QString file : PageStoreFiles(state.work.path())) {
            file.chop(4);
            Page page;
            LoadPage(page, state, FileNames::toBytes(file));
            pages[FileNames::toBytes(file)] = page;
        }
        return pages;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // index.html holds three items: A1, one with a blank code, and B2 with a "10%" price. The
        // second page's name carries the Windows-1252 byte 0xE9.
        m_project = writeProject(m_dir.path(), {
            {"index.html", shopPage({{"A1", "Red hat", "5"}, {"", "blank code", "3"}, {"B2", "x", "10%"}})},
            {"caf\xe9.html", shopPage({{"C3", "Caf\xe9 cup", "12.50"}})},
        });
        QVERIFY(!m_project.isEmpty());
    }

    // Of the four items in the project, only C3 and A1 are exported. The blank-code item and the
    // "10%" item are left out, hence the count of 2.
    void exportItems()
    {
        const QString out = m_dir.filePath(QStringLiteral("items.txt"));
        const Run r = qmtool({QStringLiteral("export-items"), m_project, out});
        QCOMPARE(r.exitCode, 0);
        // Inside the message the line break is CRLF; the tool ends the printed line with a single
        // LF. The path appears in the local 8-bit encoding.
        QCOMPARE(r.out, "2 shop items were found in this Quillmarket file.\r\nThese items have been exported to "
                            + out.toLocal8Bit() + "\n");
        QCOMPARE(r.err, QByteArray());
        // Page-list order ("caf\xe9" before "index"), slot order within a page.
        QCOMPARE(bytes(out), QByteArray("\"C3\",\"Caf\xe9 cup\",12.50\r\n\"A1\",\"Red hat\",5\r\n"));
    }

    void importItems()
    {
        const QString items = m_dir.filePath(QStringLiteral("in.txt"));
        // " A-1 " filters to the code A1, and B2 matches the "10%" item, while Z9 matches nothing,
        // so 2 records apply. In the description, <, > and ; are dropped.
        QVERIFY(Files::writeAtomic(items, "\" A-1 \",\"Blue <hat>; x\",5\r\n\"B2\",\"pct\",7\r\n\"Z9\",\"none\",1\r\n"));
        const QString out = m_dir.filePath(QStringLiteral("out.qmp"));
        const Run r = qmtool({QStringLiteral("import-items"), m_project, items, out});
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.out, "2 shop items with matching codes were found in " + items.toLocal8Bit()
                            + "\r\nThese items have been imported\n");
        QCOMPARE(r.err, QByteArray());

        // The original pages are edited in place to what the import should produce and then
        // compared whole, so any other change to a page fails the test.
        auto before = load(m_project);
        const auto after = load(out);
        QCOMPARE(after.size(), std::size_t(2));
        // Only the matched texts changed.
        Page &index = before["index.html"];
        // Paragraph 2 of a slot holds the description and paragraph 3 the price; "5" comes back as
        // "5.00", and B2's "10%" becomes "7.00".
        index.slot(0).paragraph(2).caption = "Blue hat x";
        index.slot(0).paragraph(3).caption = "5.00";
        index.slot(2).paragraph(2).caption = "pct";
        index.slot(2).paragraph(3).caption = "7.00";
        QCOMPARE(after.at("index.html").slot(0).paragraph(2).caption, QByteArray("Blue hat x"));
        QVERIFY(after.at("index.html") == index);
        QVERIFY(after.at("caf\xe9.html") == before["caf\xe9.html"]);
    }

    // Every failure of the two commands is told once on standard error as
    // "qmtool: " and the message, with exit code 1 and nothing on standard
    // output; nothing is written where the command writes. <project> is a
    // project with shop items, <dir> a folder of the test's; the items file
    // <dir>/in.txt holds `items`.
    void failuresAreToldOnStandardError_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QByteArray>("items");
        QTest::addColumn<QString>("told"); // how the line on standard error begins, after "qmtool: "
        // "<project>" and "<dir>" are replaced by the test function's place() before the run, both
        // in the arguments and in the expected message.
        const QStringList import{"import-items", "<project>", "<dir>/in.txt", "<dir>/out.qmp"};
        QTest::newRow("import-items, a record cut short")
            << import << QByteArray("\"A1\",\"new\",1\r\n\"B2\",\"cut short\"") << "Invalid data format.";
        QTest::newRow("import-items, a price that is no number")
            << import << QByteArray("\"A1\",\"new\",one\r\n") << "Invalid data format.";
        // The items file is the named pipe the test function creates with mkfifo.
        QTest::newRow("import-items, items file a pipe")
            << QStringList{"import-items", "<project>", "<dir>/pipe", "<dir>/out.qmp"} << QByteArray()
            << "<dir>/pipe could not be opened: it is not a regular file";
        // The expected text ends at ": " because the system's error text that follows varies; only
        // the line's start is compared.
        QTest::newRow("import-items, items file missing")
            << QStringList{"import-items", "<project>", "<dir>/none.txt", "<dir>/out.qmp"} << QByteArray()
            << "<dir>/none.txt could not be opened: ";
        // in.txt is an items file, not a project, so it stands in the project's argument to
        // trigger this message.
        QTest::newRow("import-items, no project file")
            << QStringList{"import-items", "<dir>/in.txt", "<dir>/in.txt", "<dir>/out.qmp"}
            << QByteArray("\"A1\",\"new\",1\r\n") << "Not A Valid Quill Market File";
        QTest::newRow("import-items, wrong arguments")
            << QStringList{"import-items", "<project>"} << QByteArray()
            << "usage: qmtool import-items IN.qmp ITEMS.txt OUT.qmp";
        QTest::newRow("export-items, no project file")
            << QStringList{"export-items", "<dir>/in.txt", "<dir>/out.txt"} << QByteArray("\"A1\",\"new\",1\r\n")
            << "Not A Valid Quill Market File";
        // The output path is an existing folder; qt_error_string(EISDIR) gives the same system
        // text the tool reports.
        QTest::newRow("export-items, a folder in the file's place")
            << QStringList{"export-items", "<project>", "<dir>/folder"} << QByteArray()
            << "<dir>/folder could not be written: " + qt_error_string(EISDIR);
        QTest::newRow("export-items, wrong arguments")
            << QStringList{"export-items", "<project>"} << QByteArray() << "usage: qmtool export-items IN.qmp OUT.txt";
    }
    void failuresAreToldOnStandardError()
    {
        QFETCH(QStringList, args);
        QFETCH(QByteArray, items);
        QFETCH(QString, told);
        // A fresh folder per row keeps the before-and-after listing limited to this row's files.
        QTemporaryDir dir;
        const auto place = [&](QString text) {
            return text.replace(QLatin1String("<project>"), m_project).replace(QLatin1String("<dir>"), dir.path());
        };
        // in.txt is written in every row, even with empty contents, so the rows that pass it as
        // the project name an existing file that is no project.
        QVERIFY(Files::writeAtomic(dir.filePath(QStringLiteral("in.txt")), items));
        QVERIFY(::mkfifo(QFile::encodeName(dir.filePath(QStringLiteral("pipe"))).constData(), 0600) == 0);
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder")));
        QStringList placed;
        for (const QString &a : args)
            placed << place(a);
        // QDir::System is needed for the listing to include the fifo, since QDir counts fifos as
        // system files on Unix.
        const QStringList before = QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);

        const Run r = qmtool(placed);
        // Every failure must exit with 1; -1 here would mean a crash or timeout.
        QCOMPARE(r.exitCode, 1);
        QCOMPARE(r.out, QByteArray());
        const QString err = QString::fromLocal8Bit(r.err);
        QVERIFY2(err.startsWith(QLatin1String("qmtool: ") + place(told)), qPrintable(err));
        // "qmtool: " is 8 characters and the newline 1, so a size above 9 requires at least one
        // character of message, and a single newline at the end means exactly one line.
        QVERIFY2(err.size() > 9 && err.endsWith(QLatin1Char('\n')) && err.count(QLatin1Char('\n')) == 1,
                 qPrintable(err));
        // An unchanged listing, plus an empty "folder", shows that no output file was created in
        // either place.
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System), before);
        QCOMPARE(QDir(dir.filePath(QStringLiteral("folder"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList());
    }

    // A page that cannot be loaded (its picture's name is too long for a
    // file of the working folder) is named in the report through the message
    // writer: a byte the code page leaves undefined shows escaped, not as a
    // control character.
    void aPageThatCannotBeLoadedIsNamedEscaped()
    {
        QTemporaryDir dir;
        WorkFolder work(dir.path(), QStringLiteral("site.1234"));
        QVERIFY(work.create());
        // The page name carries byte 0x81, which the report must show as the four characters \x81.
        const QByteArray name = "m\x81ugs.html";
        Page page = shopPage({{"A1", "Red hat", "5"}});
        page.settings.backgroundImage = "paper.gif";
        QVERIFY(QDir().mkpath(QFileInfo(work.imagePath("paper.gif")).path()));
        QVERIFY(Files::writeAtomic(work.imagePath("paper.gif"), "GIF89a"));
        QByteArray store = ComposePageStore(page, name, work);
        // The store must name the picture exactly once, so the replacement that follows changes
        // only that reference.
        QCOMPARE(store.count("paper.gif"), 1);
        // Replacing the name in the composed store gives the page a picture name that the working
        // folder cannot hold when the project is unpacked again.
        store.replace("paper.gif", QByteArray(200, '\xe9') + ".gif"); // 400 bytes in UTF-8
        const QString stores = dir.filePath(QStringLiteral("stores"));
        QVERIFY(QDir().mkpath(stores));
        QVERIFY(Files::writeAtomic(stores + QLatin1Char('/') + FileNames::pageStoreFile(name), store));
        const QString project = dir.filePath(QStringLiteral("site.qmp"));
        QVERIFY(WriteProjectFile(stores, project));

        const QString out = dir.filePath(QStringLiteral("items.txt"));
        const Run r = qmtool({QStringLiteral("export-items"), project, out});
        QCOMPARE(r.exitCode, 1);
        QCOMPARE(r.out, QByteArray());
        const QString report = QString::fromLocal8Bit(r.err);
        // In the C++ source, "\\x81" is a backslash followed by x81: the escaped form, not the raw
        // byte.
        QVERIFY2(report.contains(QStringLiteral("The page m\\x81ugs.html could not be loaded: ")), qPrintable(report));
        const QString raw = MessageText::firstRawCharacter(report);
        // firstRawCharacter returning anything means a raw control character reached the report;
        // that character is printed with the failure.
        QVERIFY2(raw.isEmpty(), qPrintable(raw));
        // A failed export leaves no output file.
        QVERIFY(!QFile::exists(out));
    }
};

QTEST_GUILESS_MAIN(TestItemsTool)
#include "test_itemstool.moc"
