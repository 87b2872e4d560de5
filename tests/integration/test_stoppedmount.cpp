// A mount whose file system has stopped answering (its FUSE server stopped,
// as a hung network mount is) neither keeps a dialog from opening or closing
// nor holds up the rest of the program: with such a mount among the places
// the dialogs list, with one elsewhere on the machine and with one in the
// folder the dialogs open at, the program put together as its main() does
// starts, and Section Options with its image browser, the output folder
// dialog and the program's file dialog open and close, all while the mount
// still does not answer. The mount's process is resumed whatever happens: at
// the end of each row, and by a watchdog when the program waits on it, so
// that a program that waits fails the test instead of hanging it.
#include "programfixture.h"

#include "sectionoptionsdialog/sectionoptionsdialog.h"
#include "support/bindfsmount.h"
#include "support/privatemounts.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QPushButton>
#include <QScopeGuard>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <csignal>
#include <sys/statfs.h>
#include <unistd.h>

using namespace MainWindowTest;
using namespace UiDriver;

namespace {

bool g_privateMounts = false;

// How long the watchdog lets the program wait on the stopped mount before it
// resumes it. Every dialog opens long before that on a loaded machine: it
// only bounds a run whose program waits.
constexpr std::chrono::seconds WatchdogLimit{30};

QByteArray readProcFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The mount namespace of a process ("mnt:[4026531841]").
QByteArray mountNamespace(const QString &process)
{
    char link[64] = {};
    const ssize_t n = ::readlink(QFile::encodeName(process + QStringLiteral("/ns/mnt")).constData(), link, sizeof link);
    return n > 0 ? QByteArray(link, n) : QByteArray();
}

// The bindfs process serving the mount at `target` in this process's own
// mount namespace (other tests may serve mounts of the same path in theirs);
// 0 when there is none.
pid_t bindfsServing(const QString &target)
{
    const QByteArray ownNamespace = mountNamespace(QStringLiteral("/proc/self"));
    QDirIterator it(QStringLiteral("/proc"), QDir::Dirs | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        const QString folder = it.next();
        bool number = false;
        const pid_t pid = it.fileName().toInt(&number);
        if (!number)
            continue;
        const QList<QByteArray> args = readProcFile(folder + QStringLiteral("/cmdline")).split('\0');
        // The command line ends with a NUL: the last field is empty.
        if (args.size() < 3 || !args.first().endsWith("bindfs") || args.at(args.size() - 2) != QFile::encodeName(target))
            continue;
        if (!ownNamespace.isEmpty() && mountNamespace(folder) == ownNamespace)
            return pid;
    }
    return 0;
}

// Whether every thread of `pid` is stopped ("T" in its stat line).
bool allThreadsStopped(pid_t pid)
{
    const QString tasks = QStringLiteral("/proc/%1/task").arg(pid);
    const QStringList threads = QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    if (threads.isEmpty())
        return false;
    for (const QString &thread : threads) {
        const QByteArray stat = readProcFile(tasks + QLatin1Char('/') + thread + QStringLiteral("/stat"));
        const qsizetype end = stat.lastIndexOf(')'); // the state follows the name in parentheses
        if (end < 0 || stat.mid(end + 2, 1) != "T")
            return false;
    }
    return true;
}

// A process stopped with SIGSTOP for as long as this lives, resumed when it
// goes or, sooner, by a watchdog thread once `limit` has passed. A second
// thread asks the mount at `probe` for its size and notes when it answers:
// it shows the mount did not answer while the dialogs opened.
class StoppedServer
{
public:
    StoppedServer(pid_t pid, const QString &probe, std::chrono::seconds limit) : m_pid(pid)
    {
        ::kill(m_pid, SIGSTOP);
        m_watchdog = std::thread([this, limit] {
            std::unique_lock lock(m_mutex);
            if (!m_done.wait_for(lock, limit, [this] { return m_finished; }))
                m_resumedByWatchdog = true;
            ::kill(m_pid, SIGCONT);
        });
        m_probe = std::thread([this, path = QFile::encodeName(probe)] {
            // Only once the process is stopped: a request it takes before
            // then would be answered.
            while (!allThreadsStopped(m_pid) && !m_resumedByWatchdog)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            m_probing = true;
            struct statfs info;
            ::statfs(path.constData(), &info);
            m_probeAnswered = true;
        });
    }
    StoppedServer(const StoppedServer &) = delete;
    StoppedServer &operator=(const StoppedServer &) = delete;
    ~StoppedServer() { resume(); }

    // The probe's request is waiting on the stopped process.
    bool probing() const { return m_probing; }
    // The mount has not answered since it was stopped and the watchdog has
    // not resumed it: what the program did so far did not wait on it.
    bool stillStopped() const { return !m_probeAnswered && !m_resumedByWatchdog && allThreadsStopped(m_pid); }
    bool resumedByWatchdog() const { return m_resumedByWatchdog; }

    void resume()
    {
        if (!m_watchdog.joinable())
            return;
        {
            std::lock_guard lock(m_mutex);
            m_finished = true;
        }
        m_done.notify_all();
        m_watchdog.join();
        m_probe.join();
    }

private:
    pid_t m_pid;
    std::thread m_watchdog;
    std::thread m_probe;
    std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_finished = false;
    std::atomic<bool> m_resumedByWatchdog{false};
    std::atomic<bool> m_probing{false};
    std::atomic<bool> m_probeAnswered{false};
};

// The program's own file dialogs, each noted once it is up and cancelled.
class SeenFileDialogs : public FakeDialogs
{
public:
    UserDialogs *real = nullptr;
    std::function<void()> whenShown;

    QString openFile(QWidget *parent, const FileDialogRequest &request) override
    {
        openRequests << request;
        const UiDriver::FileDialogWatch watch([this](QFileDialog *) { whenShown(); });
        return real->chooseFileToOpen(parent, request);
    }
};

} // namespace

class TestStoppedMount : public QObject
{
    Q_OBJECT

    QTemporaryDir m_data;  // the program's application folder
    QTemporaryDir m_files; // the mounts' sources, and the mount point elsewhere
    SeenFileDialogs m_dialogs;
    std::unique_ptr<MainWindow> m_window;

    MainWindow &w() { return *m_window; }

private Q_SLOTS:
    void initTestCase()
    {
        if (!g_privateMounts)
            QSKIP("needs mount points of its own (root and mount namespaces)");
        UserDialogs::setInstance(nullptr);
        m_dialogs.real = &UserDialogs::instance();
        ProgramTest::useHome(m_data, &m_dialogs);
        QVERIFY(m_files.isValid());
        QVERIFY(QDir().mkpath(m_files.filePath(QStringLiteral("home"))));
    }

    void cleanup() { ProgramTest::closeProgram(m_window); }

    void cleanupTestCase() { UserDialogs::setInstance(nullptr); }

    void dialogsOpenWhileAMountDoesNotAnswer_data()
    {
        QTest::addColumn<QString>("mountPoint"); // "<files>/" under the test's own folder
        QTest::addColumn<bool>("listed");        // among the dialogs' places

        // A blank in the mount table is written "\040".
        QTest::newRow("among the places") << "/mnt/Stopped Drive" << true;
        QTest::newRow("elsewhere") << "<files>/stopped" << false;
        // Listed by the folder tree and the file dialog, which read the home
        // folder (and the folder above it: the mount "elsewhere" lies there)
        // in threads of their own.
        QTest::newRow("in the home folder") << "<files>/home/stopped" << false;
    }

    void dialogsOpenWhileAMountDoesNotAnswer()
    {
        QFETCH(QString, mountPoint);
        QFETCH(bool, listed);
        mountPoint.replace(QLatin1String("<files>"), m_files.path());

        // A folder of this process's own over /mnt, the mount in it or
        // elsewhere.
        PrivateMounts::Mounts mounts;
        QVERIFY(mounts.mount("none", QStringLiteral("/mnt"), "tmpfs", 0, "size=1m"));
        const QString source = m_files.filePath(QStringLiteral("source-") + ProgramTest::dataTagAsName());
        BindfsMount fuse;
        bool missing = false;
        const QString why = fuse.mount(source, mountPoint, {}, &missing);
        if (missing)
            QSKIP(qPrintable(why));
        QVERIFY2(why.isEmpty(), qPrintable(why));
        const pid_t server = bindfsServing(mountPoint);
        QVERIFY2(server > 0, "the bindfs process serving the mount was not found");

        QElapsedTimer clock;
        clock.start();
        StoppedServer stopped(server, mountPoint, WatchdogLimit);
        QTRY_VERIFY2_WITH_TIMEOUT(stopped.probing(), "the bindfs process did not stop", 30000);
        QVERIFY2(stopped.stillStopped(), "the stopped mount answered");

        // After each step: whether the mount still had not answered and the
        // watchdog had not resumed it. The first step that waited is named:
        // the ones after it waited on that one.
        QStringList late;
        const auto seen = [&](const char *step) {
            if (late.isEmpty() && !stopped.stillStopped())
                late << QStringLiteral("%1 waited on the stopped mount: it went on once the mount was resumed, "
                                       "%2 ms after it stopped")
                            .arg(QLatin1String(step))
                            .arg(clock.elapsed());
        };

        const QByteArray home = qgetenv("HOME");
        const auto restoreHome = qScopeGuard([&] { qputenv("HOME", home); });
        qputenv("HOME", QFile::encodeName(m_files.filePath(QStringLiteral("home"))));
        ProgramTest::startProgram(m_window);
        addProposedPage(w());
        seen("starting the program");
        // The image browser and the output folder dialog start in the home
        // folder too.
        w().state().lastFolder = m_files.filePath(QStringLiteral("home"));

        bool browsed = false;
        ProgramTest::sectionOptions(w(), 0, [&](QWidget *d) {
            seen("opening Section Options");
            click(child<QPushButton>(d, "browse"));
            auto *dialog = qobject_cast<SectionOptionsDialog *>(d);
            QVERIFY(dialog);
            QCOMPARE(dialog->mode(), SectionOptionsDialog::Mode::ImageBrowser);
            seen("opening the image browser");
            QCOMPARE(dialog->places().contains(mountPoint), listed);
            QCOMPARE(dialog->folder(), m_files.filePath(QStringLiteral("home")));
            browsed = true;
            click(child<QPushButton>(d, "Cancelbut"));
        });
        QVERIFY(browsed);
        seen("closing Section Options");

        bool chooserShown = false;
        whenModalShown([&](QWidget *d) {
            seen("opening the output folder dialog");
            QCOMPARE(d->objectName(), QStringLiteral("outloc"));
            QStringList places;
            for (QComboBox *list : d->findChildren<QComboBox *>(QStringLiteral("placeList")))
                for (int i = 0; i < list->count(); ++i)
                    places << list->itemText(i);
            QCOMPARE(places.contains(mountPoint), listed);
            chooserShown = true;
            click(child<QPushButton>(d, "Cancelbut"));
        });
        trigger(w(), "outputmenu");
        QTRY_VERIFY(!QApplication::activeModalWidget());
        settle();
        QVERIFY2(chooserShown, "the output folder dialog was not shown");
        seen("closing the output folder dialog");
        activate(&w());

        bool fileDialogShown = false;
        m_dialogs.whenShown = [&] {
            seen("opening the file dialog");
            fileDialogShown = true;
        };
        trigger(w(), "openmenu");
        settle();
        QVERIFY2(fileDialogShown, "the file dialog was not shown");
        seen("closing the file dialog");

        ProgramTest::closeProgram(m_window);
        stopped.resume();
        QVERIFY2(late.isEmpty(), qPrintable(late.join(QLatin1Char('\n'))));
        QVERIFY(!stopped.resumedByWatchdog());
    }
};

int main(int argc, char **argv)
{
    // Before any thread starts: mount points of this process's own, so that
    // the folder over /mnt and the mounts in it are seen by no one else and
    // go with the process.
    g_privateMounts = PrivateMounts::enter();
    QApplication app(argc, argv);
    TestStoppedMount test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_stoppedmount.moc"
