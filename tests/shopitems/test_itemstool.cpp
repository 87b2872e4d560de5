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

using Items = std::vector<std::array<QByteArray, 3>>;

class TestItemsTool : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_project;

    struct Run
    {
        int exitCode;
        QByteArray out;
    };

    static Run qmtool(const QStringList &args)
    {
        QProcess p;
        p.start(QStringLiteral(QM_BIN_DIR "/qmtool"), args);
        if (!p.waitForFinished(60000))
            return {-1, {}};
        return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput()};
    }

    static QByteArray bytes(const QString &path)
    {
        QByteArray b;
        Files::readAll(path, &b);
        return b;
    }

    // The pages of a project file as the program loads them.
    static std::map<QByteArray, Page> load(const QString &project)
    {
        QTemporaryDir root;
        ProgramState state;
        state.work = WorkFolder(root.path(), QStringLiteral("check.1000"));
        state.work.create();
        QStringList warnings;
        QString error;
        std::map<QByteArray, Page> pages;
        if (!UnpackProjectFile(project, state.work.path(), &warnings, &error))
            return pages;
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
        m_project = writeProject(m_dir.path(), {
            {"index.html", shopPage({{"A1", "Red hat", "5"}, {"", "blank code", "3"}, {"B2", "x", "10%"}})},
            {"caf\xe9.html", shopPage({{"C3", "Caf\xe9 cup", "12.50"}})},
        });
        QVERIFY(!m_project.isEmpty());
    }

    void exportItems()
    {
        const QString out = m_dir.filePath(QStringLiteral("items.txt"));
        const Run r = qmtool({QStringLiteral("export-items"), m_project, out});
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.out, "2 shop items were found in this Quillmarket file.\r\nThese items have been exported to "
                            + out.toLocal8Bit() + "\n");
        // Page-list order ("caf\xe9" before "index"), slot order within a page.
        QCOMPARE(bytes(out), QByteArray("\"C3\",\"Caf\xe9 cup\",12.50\r\n\"A1\",\"Red hat\",5\r\n"));
    }

    void importItems()
    {
        const QString items = m_dir.filePath(QStringLiteral("in.txt"));
        QVERIFY(Files::writeAtomic(items, "\" A-1 \",\"Blue <hat>; x\",5\r\n\"B2\",\"pct\",7\r\n\"Z9\",\"none\",1\r\n"));
        const QString out = m_dir.filePath(QStringLiteral("out.qmp"));
        const Run r = qmtool({QStringLiteral("import-items"), m_project, items, out});
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.out, "2 shop items with matching codes were found in " + items.toLocal8Bit()
                            + "\r\nThese items have been imported\n");

        auto before = load(m_project);
        const auto after = load(out);
        QCOMPARE(after.size(), std::size_t(2));
        // Only the matched texts changed.
        Page &index = before["index.html"];
        index.slot(0).paragraph(2).caption = "Blue hat x";
        index.slot(0).paragraph(3).caption = "5.00";
        index.slot(2).paragraph(2).caption = "pct";
        index.slot(2).paragraph(3).caption = "7.00";
        QCOMPARE(after.at("index.html").slot(0).paragraph(2).caption, QByteArray("Blue hat x"));
        QVERIFY(after.at("index.html") == index);
        QVERIFY(after.at("caf\xe9.html") == before["caf\xe9.html"]);
    }

    void failures()
    {
        const QString items = m_dir.filePath(QStringLiteral("bad.txt"));
        const QString out = m_dir.filePath(QStringLiteral("bad.qmp"));
        QVERIFY(Files::writeAtomic(items, "\"A1\",\"new\",1\r\n\"B2\",\"cut short\""));
        Run r = qmtool({QStringLiteral("import-items"), m_project, items, out});
        QCOMPARE(r.exitCode, 1);
        QCOMPARE(r.out, QByteArray("Invalid data format.\n"));
        QVERIFY(!QFile::exists(out));

        QVERIFY(Files::writeAtomic(items, "\"A1\",\"new\",one\r\n"));
        r = qmtool({QStringLiteral("import-items"), m_project, items, out});
        QCOMPARE(r.exitCode, 1);
        QCOMPARE(r.out, QByteArray("Invalid data format.\n"));

        // Not a project file.
        r = qmtool({QStringLiteral("export-items"), items, m_dir.filePath(QStringLiteral("x.txt"))});
        QCOMPARE(r.exitCode, 1);
        QVERIFY(!QFile::exists(m_dir.filePath(QStringLiteral("x.txt"))));
        // Wrong arguments.
        QCOMPARE(qmtool({QStringLiteral("import-items"), m_project}).exitCode, 1);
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
        const QByteArray name = "m\x81ugs.html";
        Page page = shopPage({{"A1", "Red hat", "5"}});
        page.settings.backgroundImage = "paper.gif";
        QVERIFY(QDir().mkpath(QFileInfo(work.imagePath("paper.gif")).path()));
        QVERIFY(Files::writeAtomic(work.imagePath("paper.gif"), "GIF89a"));
        QByteArray store = ComposePageStore(page, name, work);
        QCOMPARE(store.count("paper.gif"), 1);
        store.replace("paper.gif", QByteArray(200, '\xe9') + ".gif"); // 400 bytes in UTF-8
        const QString stores = dir.filePath(QStringLiteral("stores"));
        QVERIFY(QDir().mkpath(stores));
        QVERIFY(Files::writeAtomic(stores + QLatin1Char('/') + FileNames::pageStoreFile(name), store));
        const QString project = dir.filePath(QStringLiteral("site.qmp"));
        QVERIFY(WriteProjectFile(stores, project));

        const QString out = dir.filePath(QStringLiteral("items.txt"));
        const Run r = qmtool({QStringLiteral("export-items"), project, out});
        QCOMPARE(r.exitCode, 1);
        const QString report = QString::fromLocal8Bit(r.out);
        QVERIFY2(report.contains(QStringLiteral("The page m\\x81ugs.html could not be loaded: ")), qPrintable(report));
        const QString raw = MessageText::firstRawCharacter(report);
        QVERIFY2(raw.isEmpty(), qPrintable(raw));
        QVERIFY(!QFile::exists(out));
    }
};

QTEST_GUILESS_MAIN(TestItemsTool)
#include "test_itemstool.moc"
