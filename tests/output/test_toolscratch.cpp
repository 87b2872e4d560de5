// `qmtool output`'s scratch folder in the temporary folder: a run that is
// killed leaves it behind, and the next run removes it; the folder of a run
// still going, and everything that is not a killed run's folder, stay. The
// run's folder is its own however others rename the temporary folder's
// entries meanwhile, and a temporary folder that cannot take one is told.
// And the run's files changing under it: a project file cut short mid-run.
#include "scratchfolder.h"
#include "command.h"

#include "support/foldersnapshot.h"
#include "support/privatemounts.h"

#include "model/constants.h"
#include "model/workfolder.h"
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

bool g_privateMounts = false;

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

    void start(QProcess &process, const QString &project, const QString &outDir,
               const QString &temporary = QString()) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TMPDIR"), temporary.isNull() ? temporaryFolder() : temporary);
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_dir.filePath(QStringLiteral("runtime")));
        process.setProcessEnvironment(env);
        if (temporary.isNull())
            process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.setStandardOutputFile(QProcess::nullDevice());
        process.start(QStringLiteral(QM_BIN_DIR "/qmtool"), {QStringLiteral("output"), project, outDir});
    }

    // The scratch folder of the run under way (one locked folder).
    QString liveFolder() const
    {
        const QStringList locked = lockedFolders();
        return locked.size() == 1 ? temporaryFolder() + QLatin1Char('/') + locked[0] : QString();
    }

    // Starts a run of the large project, waits until it is under way and
    // holds it still: the caller changes what it likes, then lets it go on
    // (finish()).
    bool startHeld(QProcess &process, const QString &project, const QString &outDir) const
    {
        start(process, project, outDir);
        return waitUntilUnderWay(process, outDir) && ::kill(pid_t(process.processId()), SIGSTOP) == 0;
    }
    // Lets a held run go on to its end: whether it ended by itself, not by
    // a signal.
    static bool finish(QProcess &process)
    {
        return ::kill(pid_t(process.processId()), SIGCONT) == 0 && process.waitForFinished(120000)
            && process.exitStatus() == QProcess::NormalExit;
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

    // Another program saving the project while the run reads its pages: the
    // run has read the file whole and writes every page, never ending with
    // a signal.
    void aProjectFileCutShortMidRunEndsWithoutASignal()
    {
        const QString project = m_dir.filePath(QStringLiteral("cut.qmp"));
        QFile::remove(project);
        QVERIFY(QFile::copy(m_large, project));
        const QString outDir = m_dir.filePath(QStringLiteral("cut"));
        QProcess process;
        QVERIFY2(startHeld(process, project, outDir), "the run ended before it could be caught");
        QCOMPARE(::truncate(QFile::encodeName(project).constData(), 1000), 0);
        QVERIFY2(finish(process), "the run ended with a signal");
        QCOMPARE(process.exitCode(), 0);
        QCOMPARE(QDir(outDir).entryList({QStringLiteral("*.html")}).size(), LargePages);
        QCOMPARE(folderSnapshot(temporaryFolder()), (QMap<QString, QByteArray>()));
    }

    // Someone who may rename the temporary folder's entries swaps the run's
    // folder for a link to a folder of the user's: the run's work and its
    // clean-up stay in the folder it made (wherever it went), and the
    // link's target is never written or emptied.
    void aFolderSwappedForALinkIsNeverWrittenThrough()
    {
        const QString victim = m_dir.filePath(QStringLiteral("victim"));
        QDir(victim).removeRecursively();
        QVERIFY(QDir().mkpath(victim + QStringLiteral("/output.1000/images")));
        writeFile(victim + QStringLiteral("/qmtool.lock"), "the user's");
        writeFile(victim + QStringLiteral("/output.1000/images/cart.gif"), "the user's picture");
        const auto victimBefore = folderSnapshot(victim);
        const QString moved = temporaryFolder() + QStringLiteral("/moved");
        auto swap = [&](const QString &folder) {
            QVERIFY(!folder.isEmpty());
            QVERIFY(QFile::rename(folder, moved));
            QVERIFY(QFile::link(victim, folder));
        };

        // In this process, at the point of use: the working folder and the
        // installed data go in after the swap, then the folder is removed.
        QString madeAt;
        {
            const QByteArray oldTemporary = qgetenv("TMPDIR");
            qputenv("TMPDIR", QFile::encodeName(temporaryFolder()));
            const ScratchFolder scratch;
            qputenv("TMPDIR", oldTemporary);
            QVERIFY2(scratch.isValid(), qPrintable(scratch.errorString()));
            madeAt = scratch.madeAt();
            QCOMPARE(QFileInfo(madeAt).absolutePath(), temporaryFolder());
            swap(madeAt);
            const WorkFolder work(scratch.path(), QStringLiteral("output.1000"));
            QString error;
            QVERIFY2(work.create(&error), qPrintable(error));
            QVERIFY(installScratchData(scratch.path()).isEmpty());
            QVERIFY2(work.writeFile(QStringLiteral("images/cart.gif"), "the run's", WorkFolder::OnFailure::Refuse,
                                    &error),
                     qPrintable(error));
            QVERIFY(QFileInfo::exists(moved + QStringLiteral("/output.1000/images/cart.gif")));
            // A message names the folder where it was made.
            QCOMPARE(ScratchFolder::namedAsMade(scratch.path() + QStringLiteral("/output.1000 and ") + scratch.path()
                                                + QStringLiteral("9")),
                     madeAt + QStringLiteral("/output.1000 and ") + scratch.path() + QStringLiteral("9"));
        }
        QCOMPARE(folderSnapshot(victim), victimBefore);
        QCOMPARE(QFileInfo(madeAt).symLinkTarget(), victim);
        QCOMPARE(folderSnapshot(moved), (QMap<QString, QByteArray>()));
        QVERIFY(QDir(moved).rmdir(moved));
        QVERIFY(QFile::remove(madeAt));

        // A whole run, its folder swapped while it is held still.
        const QString outDir = m_dir.filePath(QStringLiteral("swapped"));
        QProcess process;
        QVERIFY2(startHeld(process, m_large, outDir), "the run ended before it could be caught");
        madeAt = liveFolder();
        swap(madeAt);
        QVERIFY2(finish(process), "the run ended with a signal");
        QCOMPARE(process.exitCode(), 0);
        QCOMPARE(QDir(outDir).entryList({QStringLiteral("*.html")}).size(), LargePages);
        QCOMPARE(folderSnapshot(victim), victimBefore);
        QCOMPARE(QFileInfo(madeAt).symLinkTarget(), victim);
        QCOMPARE(folderSnapshot(moved), (QMap<QString, QByteArray>()));
    }

    // A temporary folder that cannot take a scratch folder: one message
    // naming it, and no folder made anywhere else (the root folder).
    void aTemporaryFolderThatCannotTakeOneIsNamed_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("reason");
        QTest::newRow("missing") << "missing" << qt_error_string(ENOENT);
        QTest::newRow("a file") << "a file" << qt_error_string(ENOTDIR);
        QTest::newRow("a dangling link") << "dangling" << qt_error_string(ENOENT);
        QTest::newRow("read-only") << "read-only" << qt_error_string(EROFS);
        QTest::newRow("not writable by the user") << "no-write" << qt_error_string(EACCES);
    }

    void aTemporaryFolderThatCannotTakeOneIsNamed()
    {
        QFETCH(QString, name);
        QFETCH(QString, reason);
        const QString temporary = m_dir.filePath(QStringLiteral("bad temporary ") + name);
        PrivateMounts::Mounts mounts;
        if (name == QLatin1String("a file")) {
            writeFile(temporary, "a file");
        } else if (name == QLatin1String("dangling")) {
            QVERIFY(QFile::link(m_dir.filePath(QStringLiteral("nowhere")), temporary));
        } else if (name == QLatin1String("read-only")) {
            if (!g_privateMounts)
                QSKIP("needs mount points of its own (root)");
            QVERIFY(QDir().mkpath(temporary));
            QVERIFY(mounts.bind(temporary));
        } else if (name == QLatin1String("no-write")) {
            // Root writes wherever the permissions say no.
            if (::geteuid() == 0)
                QSKIP("root may write in any folder: run as a plain user");
            QVERIFY(QDir().mkpath(temporary));
            QVERIFY(QFile::setPermissions(temporary, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        }
        const QStringList scratchNames{QStringLiteral("Quillmarket-*")};
        const auto rootBefore = QDir(QStringLiteral("/")).entryList(scratchNames, QDir::AllEntries);
        QProcess process;
        start(process, m_small, m_dir.filePath(QStringLiteral("unmade")), temporary);
        QVERIFY(process.waitForFinished(60000));
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 1);
        const QByteArray err = process.readAllStandardError();
        QCOMPARE(err.count('\n'), 1);
        QVERIFY2(err.contains(QFile::encodeName(temporary)) && err.contains(reason.toLocal8Bit()), err.constData());
        QCOMPARE(QDir(QStringLiteral("/")).entryList(scratchNames, QDir::AllEntries), rootBefore);
        QVERIFY(!QFileInfo::exists(m_dir.filePath(QStringLiteral("unmade"))));
        if (QFileInfo(temporary).isDir() && !QFileInfo(temporary).isSymLink())
            QCOMPARE(folderSnapshot(temporary), (QMap<QString, QByteArray>()));
    }

    // A clean-up cut short (a folder in the scratch folder that cannot be
    // removed) keeps the lock file until last: the next run removes what is
    // left.
    void aCleanUpCutShortIsFinishedByTheNextRun()
    {
        if (!g_privateMounts)
            QSKIP("needs mount points of its own (root)");
        const QString outDir = m_dir.filePath(QStringLiteral("cut short"));
        QProcess process;
        PrivateMounts::Mounts mounts;
        QVERIFY2(startHeld(process, m_large, outDir), "the run ended before it could be caught");
        const QString folder = liveFolder();
        QVERIFY(!folder.isEmpty());
        // A mount point: it cannot be removed while mounted.
        QVERIFY(QDir().mkpath(folder + QStringLiteral("/stuck")));
        QVERIFY(mounts.bind(folder + QStringLiteral("/stuck"), false));
        QVERIFY2(finish(process), "the run ended with a signal");
        QCOMPARE(process.exitCode(), 0);
        QCOMPARE(lockedFolders(), QStringList{QFileInfo(folder).fileName()});
        mounts.unmountAll();

        QCOMPARE(runSmall(m_dir.filePath(QStringLiteral("after"))), 0);
        QCOMPARE(folderSnapshot(temporaryFolder()), (QMap<QString, QByteArray>()));
    }
};

int main(int argc, char **argv)
{
    // Before any thread starts: mount points of this process's own, seen by
    // no one else (its runs of qmtool share them) and gone with the process.
    g_privateMounts = PrivateMounts::enter();
    QCoreApplication app(argc, argv);
    TestToolScratch test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_toolscratch.moc"
