// `qmtool output`'s scratch folder in the temporary folder: a run that is
// killed leaves it behind, and the next run removes it; the folder of a run
// still going, and everything that is not a killed run's folder, stay.
#include "support/foldersnapshot.h"

#include "model/constants.h"
#include "storage/blankpagestore.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

// Pages enough for a run of a second or so: caught under way, not ended.
constexpr int LargePages = 10000;

// A project of `pages` blank pages.
QString writeProject(const QString &path, int pages)
{
    const QByteArray blank = BlankPageStore::bytes();
    const QByteArray body = blank.mid(blank.indexOf(FieldTerminator)); // the store less its name
    QByteArray project = Signatures::Project + FieldTerminator;
    for (int i = 0; i < pages; ++i) {
        const QByteArray store = "page" + QByteArray::number(i) + ".html" + body;
        project += QByteArray::number(store.size()) + FieldTerminator + store;
    }
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(project) != project.size())
        return QString();
    return path;
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY2(f.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
    QCOMPARE(f.write(bytes), bytes.size());
}

// A folder as a killed run leaves it: its lock file held by nobody, the
// working folder with a file, and a link out of it.
void makeDeadScratch(const QString &folder, const QString &outside)
{
    QVERIFY(QDir().mkpath(folder + QStringLiteral("/output.1000/images")));
    writeFile(folder + QStringLiteral("/qmtool.lock"), QByteArray());
    writeFile(folder + QStringLiteral("/output.1000/index.html.qmt"), "store");
    QVERIFY(QFile::link(outside, folder + QStringLiteral("/output.1000/images/out.gif")));
}

} // namespace

class TestToolScratch : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_small; // one page
    QString m_large; // enough pages to be caught mid-run

    QString temporaryFolder() const { return m_dir.filePath(QStringLiteral("tmp")); }
    QString outside() const { return m_dir.filePath(QStringLiteral("outside")); }

    void start(QProcess &process, const QString &project, const QString &outDir) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TMPDIR"), temporaryFolder());
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_dir.filePath(QStringLiteral("runtime")));
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.setStandardOutputFile(QProcess::nullDevice());
        process.start(QStringLiteral(QM_BIN_DIR "/qmtool"), {QStringLiteral("output"), project, outDir});
    }

    // A whole run of the one-page project; its exit code.
    int runSmall(const QString &outDir) const
    {
        QProcess process;
        start(process, m_small, outDir);
        if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
            return -1;
        return process.exitCode();
    }

    // The scratch folders of the temporary folder that hold their lock file.
    QStringList lockedFolders() const
    {
        QStringList out;
        for (const QString &name : QDir(temporaryFolder()).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            if (QFileInfo::exists(temporaryFolder() + QLatin1Char('/') + name + QStringLiteral("/qmtool.lock")))
                out << name;
        return out;
    }

    // Waits until `process` has its scratch folder, locked, and `outDir`
    // holds one page at least: the run is well under way.
    bool waitUntilUnderWay(QProcess &process, const QString &outDir) const
    {
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 60000 && process.state() != QProcess::NotRunning) {
            if (lockedFolders().size() == 1 && !QDir(outDir).entryList({QStringLiteral("*.html")}).isEmpty())
                return true;
            QThread::msleep(1);
        }
        return false;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(QDir().mkpath(m_dir.filePath(QStringLiteral("runtime"))));
        QVERIFY(QFile::setPermissions(m_dir.filePath(QStringLiteral("runtime")),
                                      QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
        m_small = writeProject(m_dir.filePath(QStringLiteral("small.qmp")), 1);
        m_large = writeProject(m_dir.filePath(QStringLiteral("large.qmp")), LargePages);
        QVERIFY(!m_small.isEmpty() && !m_large.isEmpty());
    }

    void init()
    {
        QDir(temporaryFolder()).removeRecursively();
        QDir(outside() + QStringLiteral(".folder")).removeRecursively();
        QVERIFY(QDir().mkpath(temporaryFolder()));
        writeFile(outside(), "GIF89a, not the run's");
    }

    void aKilledRunsFolderGoesWithTheNextRun()
    {
        const QString outDir = m_dir.filePath(QStringLiteral("killed"));
        QProcess process;
        start(process, m_large, outDir);
        QVERIFY2(waitUntilUnderWay(process, outDir), "the run ended before it could be killed");
        process.kill(); // SIGKILL
        QVERIFY(process.waitForFinished(60000));
        QCOMPARE(process.exitStatus(), QProcess::CrashExit);
        const QStringList left = lockedFolders();
        QCOMPARE(left.size(), 1);
        QVERIFY(QFileInfo(temporaryFolder() + QLatin1Char('/') + left[0] + QStringLiteral("/output.1000")).isDir());

        QCOMPARE(runSmall(m_dir.filePath(QStringLiteral("next"))), 0);
        QCOMPARE(folderSnapshot(temporaryFolder()), (QMap<QString, QByteArray>()));
    }

    void aLiveRunsFolderStays()
    {
        const QString outDir = m_dir.filePath(QStringLiteral("live"));
        QProcess live;
        start(live, m_large, outDir);
        QVERIFY2(waitUntilUnderWay(live, outDir), "the run ended before it could be caught");
        // Held still while the other run starts: its folder cannot change,
        // and its lock stays held.
        QCOMPARE(::kill(pid_t(live.processId()), SIGSTOP), 0);
        const auto before = folderSnapshot(temporaryFolder());
        QCOMPARE(runSmall(m_dir.filePath(QStringLiteral("other"))), 0);
        const auto after = folderSnapshot(temporaryFolder());
        QCOMPARE(::kill(pid_t(live.processId()), SIGCONT), 0);
        QCOMPARE(after, before);

        QVERIFY(live.waitForFinished(120000));
        QCOMPARE(live.exitStatus(), QProcess::NormalExit);
        QCOMPARE(live.exitCode(), 0);
        QCOMPARE(QDir(outDir).entryList({QStringLiteral("*.html")}).size(), LargePages);
        QCOMPARE(folderSnapshot(temporaryFolder()), (QMap<QString, QByteArray>()));
    }

    // Only this user's folders of exactly the scratch folders' name, holding
    // a lock file of theirs that nobody holds, go; links are never followed.
    void onlyAKilledRunsFolderGoes_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<std::function<void(const QString &, const QString &)>>("make");
        QTest::addColumn<bool>("removed");
        const auto dead = [](const QString &folder, const QString &outside) { makeDeadScratch(folder, outside); };
        const auto deadAndThen = [](std::function<void(const QString &)> change) {
            return std::function<void(const QString &, const QString &)>(
                [change](const QString &folder, const QString &outside) {
                    makeDeadScratch(folder, outside);
                    change(folder);
                });
        };
        const auto chown = [](const QString &path) {
            QCOMPARE(::lchown(QFile::encodeName(path).constData(), 65534, 65534), 0);
        };
        using Make = std::function<void(const QString &, const QString &)>;
        QTest::newRow("killed run's") << "Quillmarket-aZ09qx" << Make(dead) << true;
        QTest::newRow("name one longer") << "Quillmarket-aZ09qxy" << Make(dead) << false;
        QTest::newRow("name one shorter") << "Quillmarket-aZ09q" << Make(dead) << false;
        QTest::newRow("other letter case") << "quillmarket-aZ09qx" << Make(dead) << false;
        QTest::newRow("other characters") << "Quillmarket-aZ.9qx" << Make(dead) << false;
        QTest::newRow("prefix of another") << "Quillmarkets-aZ09qx" << Make(dead) << false;
        QTest::newRow("no lock file")
            << "Quillmarket-nolock"
            << deadAndThen([](const QString &folder) { QFile::remove(folder + QStringLiteral("/qmtool.lock")); })
            << false;
        QTest::newRow("lock file held") << "Quillmarket-helduu" << Make(dead) << false;
        QTest::newRow("lock file is a link")
            << "Quillmarket-lnlock" << deadAndThen([](const QString &folder) {
                   const QString lock = folder + QStringLiteral("/qmtool.lock");
                   QFile::remove(lock);
                   QVERIFY(QFile::link(folder + QStringLiteral("/output.1000/index.html.qmt"), lock));
               })
            << false;
        QTest::newRow("a link to a killed run's folder")
            << "Quillmarket-linked" << Make([](const QString &folder, const QString &outside) {
                   const QString target = outside + QStringLiteral(".folder");
                   makeDeadScratch(target, outside);
                   QVERIFY(QFile::link(target, folder));
               })
            << false;
        QTest::newRow("a file of that name")
            << "Quillmarket-file01"
            << Make([](const QString &folder, const QString &) { writeFile(folder, "not a folder"); }) << false;
        if (::geteuid() == 0) {
            QTest::newRow("another user's folder")
                << "Quillmarket-others" << deadAndThen([chown](const QString &folder) { chown(folder); }) << false;
            QTest::newRow("another user's lock file")
                << "Quillmarket-otherl"
                << deadAndThen([chown](const QString &folder) { chown(folder + QStringLiteral("/qmtool.lock")); })
                << false;
        }
    }

    void onlyAKilledRunsFolderGoes()
    {
        QFETCH(QString, name);
        QFETCH(std::function<void(const QString &, const QString &)>, make);
        QFETCH(bool, removed);
        const QString folder = temporaryFolder() + QLatin1Char('/') + name;
        make(folder, outside());
        if (QTest::currentTestFailed())
            return;
        // A lock held by another process than the run's (this one).
        int held = -1;
        if (QByteArray(QTest::currentDataTag()) == "lock file held") {
            held = ::open(QFile::encodeName(folder + QStringLiteral("/qmtool.lock")).constData(), O_RDONLY);
            QVERIFY(held >= 0);
            QCOMPARE(::flock(held, LOCK_EX | LOCK_NB), 0);
        }
        const auto before = folderSnapshot(temporaryFolder());
        const auto outsideBefore = folderSnapshot(outside() + QStringLiteral(".folder"));

        const int exitCode = runSmall(m_dir.filePath(QStringLiteral("out")));
        if (held >= 0)
            ::close(held);
        QCOMPARE(exitCode, 0);
        QCOMPARE(folderSnapshot(temporaryFolder()), (removed ? QMap<QString, QByteArray>() : before));
        // Links are never followed.
        QCOMPARE(folderSnapshot(outside() + QStringLiteral(".folder")), outsideBefore);
        QCOMPARE(QFile(outside()).size(), qint64(sizeof "GIF89a, not the run's" - 1));
    }
};

QTEST_GUILESS_MAIN(TestToolScratch)
#include "test_toolscratch.moc"
