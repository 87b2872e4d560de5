// `qmtool output`'s scratch folder in the temporary folder: a run that is
// killed leaves it behind, and the next run removes it; the folder of a run
// still going, and everything that is not a killed run's folder, stay. The
// run's folder is its own however others rename the temporary folder's
// entries meanwhile, it goes with its run on every file system, and a
// temporary folder that cannot take one is told. And the run's files
// changing under it: a project file cut short mid-run.
//
// A run is caught at a point the test sees: its report (or its warnings)
// goes into a pipe of one page that the test does not read until it lets
// the run go on, and the report is longer than that. So once the first byte
// is there, the run has written every page and cannot end (nor take its
// scratch folder away) until the test reads.
#include "scratchfolder.h"
#include "command.h"

#include "support/bindfsmount.h"
#include "support/foldersnapshot.h"
#include "support/privatemounts.h"

#include "model/constants.h"
#include "model/workfolder.h"
#include "storage/blankpagestore.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <unistd.h>

namespace {

bool g_privateMounts = false;

// Pages enough for a report ("written: page123.html" each) longer than a
// pipe of one page (4096 bytes) holds.
constexpr int LargePages = 300;
// Pages whose names cannot be file names: their warnings, more than a pipe
// of one page holds.
constexpr int UnusablePages = 80;
// How long a wait for a run lasts before the test gives up (it says so).
constexpr int WaitSeconds = 60;

// A project of `pages` blank pages, after `unusable` pages that are skipped
// with a warning each.
QString writeProject(const QString &path, int pages, int unusable = 0)
{
    const QByteArray blank = BlankPageStore::bytes();
    const QByteArray body = blank.mid(blank.indexOf(FieldTerminator)); // the store less its name
    QByteArray project = Signatures::Project + FieldTerminator;
    for (int i = 0; i < unusable + pages; ++i) {
        const QByteArray store = (i < unusable ? "no:" : "page") + QByteArray::number(i - unusable) + ".html" + body;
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

// A run of `qmtool output` held at a point the test sees (see the top):
// `channel` of the run (its report, or its warnings) goes into the pipe the
// test reads from `reader`.
struct HeldRun
{
    QProcess process;
    int reader = -1;
    HeldRun() = default;
    HeldRun(const HeldRun &) = delete;
    HeldRun &operator=(const HeldRun &) = delete;
    ~HeldRun()
    {
        if (reader >= 0)
            ::close(reader);
    }
    pid_t pid() const { return pid_t(process.processId()); }

    // Waits for the first byte in the pipe: empty once it is there, else why
    // the wait ended.
    QString waitUntilHeld()
    {
        pollfd wait{reader, POLLIN, 0};
        const int ready = ::poll(&wait, 1, WaitSeconds * 1000);
        if (ready == 0)
            return QStringLiteral("timed out after %1 s waiting for the run to be caught").arg(WaitSeconds);
        if (ready < 0)
            return QStringLiteral("the wait failed: %1").arg(qt_error_string(errno));
        if (!(wait.revents & POLLIN))
            return QStringLiteral("the run ended before it could be caught");
        return QString();
    }

    // Lets the run go on (from a stop too) and reads the pipe to its end:
    // empty when the run ended by itself, not by a signal, else why not.
    QString finish()
    {
        if (::kill(pid(), SIGCONT) != 0)
            return QStringLiteral("the run could not be let go: %1").arg(qt_error_string(errno));
        char buffer[4096];
        for (;;) {
            pollfd wait{reader, POLLIN, 0};
            const int ready = ::poll(&wait, 1, WaitSeconds * 1000);
            if (ready == 0)
                return QStringLiteral("timed out after %1 s waiting for the run to go on").arg(WaitSeconds);
            const ssize_t got = ready < 0 ? -1 : ::read(reader, buffer, sizeof buffer);
            if (got == 0)
                break;
            if (got < 0 && errno != EINTR)
                return QStringLiteral("the run's output could not be read: %1").arg(qt_error_string(errno));
        }
        if (!process.waitForFinished(WaitSeconds * 1000))
            return QStringLiteral("timed out after %1 s waiting for the run to end").arg(WaitSeconds);
        if (process.exitStatus() != QProcess::NormalExit)
            return QStringLiteral("the run ended with a signal");
        return QString();
    }
};

} // namespace

class TestToolScratch : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_small; // one page
    QString m_large; // enough pages to be caught mid-run

    QString temporaryFolder() const { return m_dir.filePath(QStringLiteral("tmp")); }
    QString outside() const { return m_dir.filePath(QStringLiteral("outside")); }

    // Starts a run; without `runtimeFolder`, XDG_RUNTIME_DIR is not set.
    void start(QProcess &process, const QString &project, const QString &outDir,
               const QString &temporary = QString(), bool runtimeFolder = true) const
    {
        startCommand(process, {QStringLiteral("output"), project, outDir}, temporary, runtimeFolder);
    }

    void startCommand(QProcess &process, const QStringList &arguments, const QString &temporary,
                      bool runtimeFolder) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TMPDIR"), temporary.isNull() ? temporaryFolder() : temporary);
        if (runtimeFolder)
            env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_dir.filePath(QStringLiteral("runtime")));
        else
            env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
        process.setProcessEnvironment(env);
        if (temporary.isNull())
            process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.setStandardOutputFile(QProcess::nullDevice());
        process.start(QStringLiteral(QM_BIN_DIR "/qmtool"), arguments);
    }

    // The scratch folder of the run under way (one locked folder).
    QString liveFolder() const
    {
        const QStringList locked = lockedFolders();
        return locked.size() == 1 ? temporaryFolder() + QLatin1Char('/') + locked[0] : QString();
    }

    // Starts a run of `project` and waits until it is held with its report
    // (or with `channel` STDERR_FILENO, its warnings) in the pipe, then stops
    // it: the caller changes what it likes, then lets it go on
    // (HeldRun::finish()). Empty once held, else why not.
    QString startHeld(HeldRun &run, const QString &project, const QString &outDir,
                      int channel = STDOUT_FILENO) const
    {
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) != 0 || ::fcntl(ends[1], F_SETPIPE_SZ, 4096) < 0)
            return QStringLiteral("no pipe: %1").arg(qt_error_string(errno));
        run.reader = ends[0];
        const int writer = ends[1];
        run.process.setChildProcessModifier([writer, channel] {
            if (::dup2(writer, channel) < 0)
                ::_exit(77);
        });
        start(run.process, project, outDir);
        ::close(writer);
        const QString held = run.waitUntilHeld();
        if (!held.isEmpty())
            return held;
        if (::kill(run.pid(), SIGSTOP) != 0)
            return QStringLiteral("the run could not be stopped: %1").arg(qt_error_string(errno));
        return QString();
    }

    // A whole run of the one-page project: empty when it ended with 0, else
    // how it ended.
    QString runSmall(const QString &outDir) const
    {
        QProcess process;
        start(process, m_small, outDir);
        if (!process.waitForFinished(WaitSeconds * 1000))
            return QStringLiteral("timed out after %1 s waiting for the run to end").arg(WaitSeconds);
        if (process.exitStatus() != QProcess::NormalExit)
            return QStringLiteral("the run ended with a signal");
        if (process.exitCode() != 0)
            return QStringLiteral("the run ended with %1").arg(process.exitCode());
        return QString();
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
        HeldRun run;
        const QString held = startHeld(run, m_large, outDir);
        QVERIFY2(held.isEmpty(), qPrintable(held));
        run.process.kill(); // SIGKILL
        QVERIFY2(run.process.waitForFinished(WaitSeconds * 1000), "timed out waiting for the killed run to end");
        QCOMPARE(run.process.exitStatus(), QProcess::CrashExit);
        const QStringList left = lockedFolders();
        QCOMPARE(left.size(), 1);
        QVERIFY(QFileInfo(temporaryFolder() + QLatin1Char('/') + left[0] + QStringLiteral("/output.1000")).isDir());

        const QString next = runSmall(m_dir.filePath(QStringLiteral("next")));
        QVERIFY2(next.isEmpty(), qPrintable(next));
        QCOMPARE(folderSnapshot(temporaryFolder()), (QMap<QString, QByteArray>()));
    }

    void aLiveRunsFolderStays()
    {
        const QString outDir = m_dir.filePath(QStringLiteral("live"));
        // Held still while the other run starts: its folder cannot change,
        // and its lock stays held.
        HeldRun live;
        const QString held = startHeld(live, m_large, outDir);
        QVERIFY2(held.isEmpty(), qPrintable(held));
        QCOMPARE(lockedFolders().size(), 1);
        const auto before = folderSnapshot(temporaryFolder());
        const QString other = runSmall(m_dir.filePath(QStringLiteral("other")));
        QVERIFY2(other.isEmpty(), qPrintable(other));
        QCOMPARE(folderSnapshot(temporaryFolder()), before);

        const QString finished = live.finish();
        QVERIFY2(finished.isEmpty(), qPrintable(finished));
        QCOMPARE(live.process.exitCode(), 0);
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
        // A run killed before it named its lock file: the folder holds
        // nothing, or the lock file not yet named, and nobody holds the
        // folder's own lock (a run being made holds it from the start).
        const auto unnamedLock = [](const QString &folder, const QString &) {
            QVERIFY(QDir().mkpath(folder));
            writeFile(folder + QStringLiteral("/qmtool.lock.new"), QByteArray());
        };
        QTest::newRow("killed before naming its lock") << "Quillmarket-newlck" << Make(unnamedLock) << true;
        // Nothing tells an empty folder from another program's of that name.
        QTest::newRow("an empty folder")
            << "Quillmarket-empty0" << Make([](const QString &folder, const QString &) { QVERIFY(QDir().mkpath(folder)); })
            << false;
        QTest::newRow("folder lock held") << "Quillmarket-making" << Make(unnamedLock) << false;
        QTest::newRow("lock not named, and more")
            << "Quillmarket-newmor" << Make([](const QString &folder, const QString &) {
                   QVERIFY(QDir().mkpath(folder));
                   writeFile(folder + QStringLiteral("/qmtool.lock.new"), QByteArray());
                   writeFile(folder + QStringLiteral("/notes.txt"), "someone's");
               })
            << false;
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
        } else if (QByteArray(QTest::currentDataTag()) == "folder lock held") {
            held = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
            QVERIFY(held >= 0);
            QCOMPARE(::flock(held, LOCK_EX | LOCK_NB), 0);
        }
        const auto before = folderSnapshot(temporaryFolder());
        const auto outsideBefore = folderSnapshot(outside() + QStringLiteral(".folder"));

        const QString run = runSmall(m_dir.filePath(QStringLiteral("out")));
        if (held >= 0)
            ::close(held);
        QVERIFY2(run.isEmpty(), qPrintable(run));
        QCOMPARE(folderSnapshot(temporaryFolder()), (removed ? QMap<QString, QByteArray>() : before));
        // Links are never followed.
        QCOMPARE(folderSnapshot(outside() + QStringLiteral(".folder")), outsideBefore);
        QCOMPARE(QFile(outside()).size(), qint64(sizeof "GIF89a, not the run's" - 1));
    }

    // A run killed (by strace, at a system call) as it locks its lock file
    // before naming it leaves a folder without the lock file; the next run
    // removes it. A run holds its folder's lock from the start (so a folder
    // being made is never taken for such a leftover: see
    // onlyAKilledRunsFolderGoes).
    void aRunKilledBeforeNamingItsLockIsRemovedByTheNext()
    {
        // The second flock of a run in an empty temporary folder: its lock
        // file's, after its folder's.
        const int flockCall = 2;
        const QStringList left{QStringLiteral("qmtool.lock.new")};
        {
            const QByteArray oldTemporary = qgetenv("TMPDIR");
            qputenv("TMPDIR", QFile::encodeName(temporaryFolder()));
            const ScratchFolder scratch;
            qputenv("TMPDIR", oldTemporary);
            QVERIFY2(scratch.isValid(), qPrintable(scratch.errorString()));
            const int folder = ::open(QFile::encodeName(scratch.madeAt()).constData(), O_RDONLY | O_DIRECTORY);
            QVERIFY(folder >= 0);
            const bool locked = ::flock(folder, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
            ::close(folder);
            QVERIFY2(locked, "a live scratch folder's own lock is not held");
        }

        const QString strace = QStandardPaths::findExecutable(QStringLiteral("strace"));
        if (strace.isEmpty())
            QSKIP("needs strace (Debian's strace package) to kill a run at a system call");
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TMPDIR"), temporaryFolder());
        process.setProcessEnvironment(env);
        process.start(strace, {QStringLiteral("-f"), QStringLiteral("-o"), QStringLiteral("/dev/null"),
                               QStringLiteral("-e"), QStringLiteral("inject=flock:signal=KILL:when=%1").arg(flockCall),
                               QStringLiteral(QM_BIN_DIR "/qmtool"), QStringLiteral("output"), m_small,
                               m_dir.filePath(QStringLiteral("killed early"))});
        QVERIFY2(process.waitForFinished(WaitSeconds * 1000), "timed out waiting for the run to end");
        const QStringList folders = QDir(temporaryFolder()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        QVERIFY2(folders.size() == 1, qPrintable(process.readAllStandardError()));
        QCOMPARE(QDir(temporaryFolder() + QLatin1Char('/') + folders[0])
                     .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 left);

        const QString next = runSmall(m_dir.filePath(QStringLiteral("after early")));
        QVERIFY2(next.isEmpty(), qPrintable(next));
        QCOMPARE(folderSnapshot(temporaryFolder()), (QMap<QString, QByteArray>()));
    }

    // Without XDG_RUNTIME_DIR, no command says a word of it or leaves a
    // runtime folder in the temporary folder (the application would make
    // one there as it starts).
    void noRuntimeFolderIsLeft_data()
    {
        QTest::addColumn<QStringList>("arguments");
        const QString project = m_small;
        const QString out = m_dir.filePath(QStringLiteral("runtime out"));
        QTest::newRow("output") << QStringList{QStringLiteral("output"), project, out + QStringLiteral("/site")};
        QTest::newRow("page-roundtrip") << QStringList{QStringLiteral("page-roundtrip"), m_dir.filePath(QStringLiteral("page.qmt")),
                                                       out + QStringLiteral("/page.qmt")};
        QTest::newRow("unpack") << QStringList{QStringLiteral("unpack"), project, out + QStringLiteral("/unpacked")};
        QTest::newRow("export-items") << QStringList{QStringLiteral("export-items"), project, out + QStringLiteral("/items.txt")};
        QTest::newRow("import-items") << QStringList{QStringLiteral("import-items"), project, m_dir.filePath(QStringLiteral("items.txt")),
                                                     out + QStringLiteral("/imported.qmp")};
    }

    void noRuntimeFolderIsLeft()
    {
        QFETCH(QStringList, arguments);
        const QByteArray blank = BlankPageStore::bytes();
        writeFile(m_dir.filePath(QStringLiteral("page.qmt")), "page.html" + blank.mid(blank.indexOf(FieldTerminator)));
        writeFile(m_dir.filePath(QStringLiteral("items.txt")), "x");
        QVERIFY(QDir().mkpath(m_dir.filePath(QStringLiteral("runtime out"))));
        QProcess process;
        startCommand(process, arguments, temporaryFolder(), false);
        QVERIFY2(process.waitForFinished(WaitSeconds * 1000), "timed out waiting for the run to end");
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        const QByteArray err = process.readAllStandardError();
        QVERIFY2(err.isEmpty(), err.constData());
        QCOMPARE(process.exitCode(), 0);
        QCOMPARE(folderSnapshot(temporaryFolder()), (QMap<QString, QByteArray>()));
    }

    // Another program saving the project while the run reads its pages: the
    // run has read the file whole and writes every page, never ending with
    // a signal. It is cut short once the run has read it and told its
    // warnings, before any page is loaded.
    void aProjectFileCutShortMidRunEndsWithoutASignal()
    {
        const QString project = writeProject(m_dir.filePath(QStringLiteral("cut.qmp")), LargePages, UnusablePages);
        QVERIFY(!project.isEmpty());
        const QString outDir = m_dir.filePath(QStringLiteral("cut"));
        HeldRun run;
        const QString held = startHeld(run, project, outDir, STDERR_FILENO);
        QVERIFY2(held.isEmpty(), qPrintable(held));
        QVERIFY(QDir(outDir).entryList({QStringLiteral("*.html")}).isEmpty());
        QCOMPARE(::truncate(QFile::encodeName(project).constData(), 1000), 0);
        const QString finished = run.finish();
        QVERIFY2(finished.isEmpty(), qPrintable(finished));
        QCOMPARE(run.process.exitCode(), 0);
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
        HeldRun run;
        const QString held = startHeld(run, m_large, outDir);
        QVERIFY2(held.isEmpty(), qPrintable(held));
        madeAt = liveFolder();
        swap(madeAt);
        const QString finished = run.finish();
        QVERIFY2(finished.isEmpty(), qPrintable(finished));
        QCOMPARE(run.process.exitCode(), 0);
        QCOMPARE(QDir(outDir).entryList({QStringLiteral("*.html")}).size(), LargePages);
        QCOMPARE(folderSnapshot(victim), victimBefore);
        QCOMPARE(QFileInfo(madeAt).symLinkTarget(), victim);
        QCOMPARE(folderSnapshot(moved), (QMap<QString, QByteArray>()));
    }

    // A temporary folder that cannot take a scratch folder: one message
    // naming it, and nothing made anywhere else. Without XDG_RUNTIME_DIR the
    // application would make its folder under the temporary folder, at the
    // root where that is missing: the root folder stays as it was.
    void aTemporaryFolderThatCannotTakeOneIsNamed_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("command");
        const QString output = QStringLiteral("output");
        QTest::newRow("missing") << "missing" << qt_error_string(ENOENT) << output;
        QTest::newRow("a file") << "a file" << qt_error_string(ENOTDIR) << output;
        QTest::newRow("a dangling link") << "dangling" << qt_error_string(ENOENT) << output;
        QTest::newRow("read-only") << "read-only" << qt_error_string(EROFS) << output;
        QTest::newRow("not writable by the user") << "no-write" << qt_error_string(EACCES) << output;
        // page-roundtrip needs a scratch folder too.
        const QString roundTrip = QStringLiteral("page-roundtrip");
        QTest::newRow("missing, page-roundtrip") << "missing" << qt_error_string(ENOENT) << roundTrip;
        QTest::newRow("a file, page-roundtrip") << "a file" << qt_error_string(ENOTDIR) << roundTrip;
    }

    void aTemporaryFolderThatCannotTakeOneIsNamed()
    {
        QFETCH(QString, name);
        QFETCH(QString, reason);
        QFETCH(QString, command);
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
        const auto rootEntries = [] {
            return QDir(QStringLiteral("/")).entryList(QDir::AllEntries | QDir::Hidden | QDir::System
                                                       | QDir::NoDotAndDotDot);
        };
        const QStringList rootBefore = rootEntries();
        QProcess process;
        const QString unmade = m_dir.filePath(QStringLiteral("unmade"));
        // page-roundtrip reads any regular file before it needs the scratch folder.
        if (command == QLatin1String("output"))
            start(process, m_small, unmade, temporary, false);
        else
            startCommand(process, {command, m_small, unmade}, temporary, false);
        QVERIFY2(process.waitForFinished(WaitSeconds * 1000), "timed out waiting for the run to end");
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        // What the run made at the root (an empty folder) goes again: the
        // next run of the test sees it anew.
        QStringList madeAtRoot;
        for (const QString &name : rootEntries())
            if (!rootBefore.contains(name)) {
                madeAtRoot << name;
                QDir(QStringLiteral("/")).rmdir(name);
            }
        QCOMPARE(madeAtRoot, QStringList());
        QCOMPARE(process.exitCode(), 1);
        const QByteArray err = process.readAllStandardError();
        QCOMPARE(err.count('\n'), 1);
        QVERIFY2(err.contains(QFile::encodeName(temporary)) && err.contains(reason.toLocal8Bit()), err.constData());
        QVERIFY(!QFileInfo::exists(unmade));
        if (QFileInfo(temporary).isDir() && !QFileInfo(temporary).isSymLink())
            QCOMPARE(folderSnapshot(temporary), (QMap<QString, QByteArray>()));
    }

    // A clean-up cut short (a folder in the scratch folder that cannot be
    // removed) keeps the lock file until last, the run's own and the
    // removal of a killed run's folder alike: the next run removes what is
    // left.
    void aCleanUpCutShortIsFinishedByTheNextRun_data()
    {
        QTest::addColumn<bool>("killed");
        QTest::newRow("the run's own") << false;
        QTest::newRow("a killed run's folder") << true;
    }

    void aCleanUpCutShortIsFinishedByTheNextRun()
    {
        QFETCH(bool, killed);
        if (!g_privateMounts)
            QSKIP("needs mount points of its own (root)");
        PrivateMounts::Mounts mounts;
        // A mount point: it cannot be removed while mounted.
        const auto stick = [&](const QString &folder) {
            QVERIFY(QDir().mkpath(folder + QStringLiteral("/stuck")));
            QVERIFY(mounts.bind(folder + QStringLiteral("/stuck"), false));
        };
        QString folder;
        if (killed) {
            folder = temporaryFolder() + QStringLiteral("/Quillmarket-stuck1");
            makeDeadScratch(folder, outside());
            stick(folder);
            const QString run = runSmall(m_dir.filePath(QStringLiteral("cut short")));
            QVERIFY2(run.isEmpty(), qPrintable(run));
        } else {
            HeldRun run;
            const QString held = startHeld(run, m_large, m_dir.filePath(QStringLiteral("cut short")));
            QVERIFY2(held.isEmpty(), qPrintable(held));
            folder = liveFolder();
            QVERIFY(!folder.isEmpty());
            stick(folder);
            const QString finished = run.finish();
            QVERIFY2(finished.isEmpty(), qPrintable(finished));
            QCOMPARE(run.process.exitCode(), 0);
        }
        QCOMPARE(lockedFolders(), QStringList{QFileInfo(folder).fileName()});
        mounts.unmountAll();

        const QString after = runSmall(m_dir.filePath(QStringLiteral("after")));
        QVERIFY2(after.isEmpty(), qPrintable(after));
        QCOMPARE(folderSnapshot(temporaryFolder()), (QMap<QString, QByteArray>()));
    }

    // The scratch folder goes with its run on file systems in user space
    // too, which keep an open file whose name is removed as a hidden file
    // (the folder would stay): the run's own and a killed run's alike. One
    // that shows folders with modes or an owner of its own is refused with
    // that reason, and the folder made goes.
    void aScratchFolderGoesWithItsRunOnEveryFileSystem_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<bool>("killedRunsFolder");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("bindfs") << QStringList() << false << QString();
        QTest::newRow("bindfs, a killed run's folder") << QStringList() << true << QString();
        QTest::newRow("bindfs -p 0755") << QStringList{QStringLiteral("-p"), QStringLiteral("0755")} << false
                                        << QStringLiteral("with the mode 0755, not 0700");
        // Open to the group alone is no more the user's alone.
        QTest::newRow("bindfs -p 0750") << QStringList{QStringLiteral("-p"), QStringLiteral("0750")} << false
                                        << QStringLiteral("with the mode 0750, not 0700");
        QTest::newRow("bindfs -u 65534") << QStringList{QStringLiteral("-u"), QStringLiteral("65534")} << false
                                         << QStringLiteral("with the owner 65534, not this user (%1)").arg(::geteuid());
    }

    void aScratchFolderGoesWithItsRunOnEveryFileSystem()
    {
        QFETCH(QStringList, options);
        QFETCH(bool, killedRunsFolder);
        QFETCH(QString, refusal);
        const QString mounted = m_dir.filePath(QStringLiteral("fuse"));
        QVERIFY(QDir().mkpath(mounted));
        if (killedRunsFolder)
            makeDeadScratch(temporaryFolder() + QStringLiteral("/Quillmarket-onfuse"), outside());
        const auto outsideBefore = folderSnapshot(outside() + QStringLiteral(".folder"));
        bool missing = false;
        BindfsMount fuse;
        const QString why = fuse.mount(temporaryFolder(), mounted, options, &missing);
        if (missing)
            QSKIP(qPrintable(why));
        QVERIFY2(why.isEmpty(), qPrintable(why));

        const QString outDir = m_dir.filePath(QStringLiteral("on fuse"));
        QProcess process;
        start(process, m_small, outDir, mounted);
        QVERIFY2(process.waitForFinished(WaitSeconds * 1000), "timed out waiting for the run to end");
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        const QByteArray err = process.readAllStandardError();
        if (refusal.isEmpty()) {
            QVERIFY2(err.isEmpty(), err.constData());
            QCOMPARE(process.exitCode(), 0);
            QVERIFY(QFileInfo::exists(outDir + QStringLiteral("/page0.html")));
        } else {
            QCOMPARE(process.exitCode(), 1);
            QCOMPARE(err.count('\n'), 1);
            QVERIFY2(err.startsWith("qmtool: ") && err.contains(QFile::encodeName(mounted + QStringLiteral("/Quillmarket-")))
                         && err.contains(refusal.toLocal8Bit()),
                     err.constData());
        }
        QCOMPARE(folderSnapshot(mounted), (QMap<QString, QByteArray>()));
        QVERIFY(fuse.unmount());
        QCOMPARE(folderSnapshot(temporaryFolder()), (QMap<QString, QByteArray>()));
        QCOMPARE(folderSnapshot(outside() + QStringLiteral(".folder")), outsideBefore);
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
