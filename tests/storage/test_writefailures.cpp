// Writes that the operating system stops part-way. Every rewrite of a file
// (the qmtool commands and the storage calls) is run in a child process whose
// files may not grow past a few KiB (SIGXFSZ ignored, so a write fails with
// EFBIG as on a full disk), or whose target folder is read-only: each either
// completes whole or fails with a message and the old file byte for byte.
// And the section files a page load writes never go through a link left in
// the working folder.

#include "storagetestutil.h"

#include "model/files.h"
#include "model/filestesting.h"
#include "support/folderreads.h"
#include "storage/pagestoreloader.h"
#include "storage/pagestorewriter.h"
#include "storage/pagetemplate.h"
#include "storage/projectfile.h"

#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>

#include <cerrno>
#include <csignal>
#include <functional>
#include <memory>
#include <vector>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

using namespace StorageTest;

namespace {

// A section text of 840 bytes.
QByteArray sectionText(int section)
{
    return QByteArray("Fresh bread every morning.\r\n").repeated(30).replace("Fresh", "Day " + QByteArray::number(section));
}

// A page store as the program writes it, of about 4.5 KiB: four sections,
// each with a text of its own (a section file smaller than 1 KiB: the load
// writes them whole under each limit below) and the first with a picture.
QByteArray pageStore()
{
    static const QByteArray bytes = [] {
        Site site;
        site.state.pageToSave = site.state.loadedPageName = "index.html";
        Page page;
        for (int i = 0; i < 4; ++i) {
            SectionSlot &s = page.slot(i);
            s.boxVisible = true;
            s.boxTop = float(i * 1000);
            s.boxHeight = 1000;
            s.paragraph(1).visible = true;
            s.paragraph(1).caption = sectionText(i);
            writeFile(site.file(SectionFiles::paragraphFile(i, 1)), sectionText(i));
        }
        page.slot(0).bar.caption = "pic.png";
        page.slot(0).bar.visible = true;
        writeFile(site.state.work.imagePath("pic.png"), pictureBytes(20, 10));
        SavePageStore(page, site.state);
        return readFile(site.file("index.html.qmt"));
    }();
    return bytes;
}

const QByteArray OldBytes = QByteArray("old file\a").repeated(40);

// A page store of a shop item (code A1) and a section whose text is 1 MiB,
// and that page as a project.
const qsizetype LargeText = 1024 * 1024;
QByteArray pageStoreWithALargeSection()
{
    static const QByteArray bytes = [] {
        Site site;
        site.state.pageToSave = site.state.loadedPageName = "index.html";
        Page page;
        const QByteArray texts[2][3] = {{"A1", "Red hat", "5.00"},
                                        {QByteArray("Our story.\r\n").repeated(LargeText / 12), "", ""}};
        for (int i = 0; i < 2; ++i) {
            SectionSlot &s = page.slot(i);
            s.boxVisible = true;
            s.boxTop = float(i * 1500);
            s.boxHeight = 1400;
            for (int n = 1; n <= 3; ++n) {
                if (texts[i][n - 1].isEmpty())
                    continue;
                s.paragraph(n).visible = true;
                s.paragraph(n).caption = texts[i][n - 1];
                writeFile(site.file(SectionFiles::paragraphFile(i, n)), texts[i][n - 1]);
            }
        }
        page.slot(0).button.caption = Marks::ShopItemCaption;
        SavePageStore(page, site.state);
        return readFile(site.file("index.html.qmt"));
    }();
    return bytes;
}

QByteArray projectOf(const QByteArray &store)
{
    return "Ember-Fen Quill Market V1.24\a" + QByteArray::number(store.size()) + '\a' + store;
}

// What a case works on; a case's preparation fills it in the test process,
// and the child process that writes gets a copy.
struct Fixture
{
    QString dir;     // a scratch folder of the case
    QString target;  // the file the case rewrites, in a folder of its own
    Page page;
    ProgramState state;
};

struct Case
{
    const char *name;
    std::function<void(Fixture &)> prepare;
    // Either a call made in the child process (false with a message when it
    // failed) or the arguments of a qmtool command.
    std::function<bool(Fixture &, QString *)> call;
    std::function<QStringList(const Fixture &)> qmtool;
    // Files::overwrite is not atomic: a failure leaves no file of the name
    // instead of the old one.
    bool inPlace = false;
    // The target is a new file (no old one is put there first): a failure
    // leaves none.
    bool fresh = false;
};

void inputStore(Fixture &f, const QString &target)
{
    writeFile(f.dir + "/in/index.html.qmt", pageStore());
    f.target = f.dir + "/out/" + target;
    QVERIFY(QDir().mkpath(f.dir + "/out"));
}

// A project of that page, unpacked into "out".
void inputProject(Fixture &f)
{
    writeFile(f.dir + "/site.qmp",
              "Ember-Fen Quill Market V1.24\a" + QByteArray::number(pageStore().size()) + '\a' + pageStore());
    f.target = f.dir + "/out/index.html.qmt";
    QVERIFY(QDir().mkpath(f.dir + "/out"));
}

const QList<Case> &cases()
{
    static const QList<Case> list = {
        {"qmtool page-roundtrip", [](Fixture &f) { inputStore(f, "out.qmt"); }, {},
         [](const Fixture &f) { return QStringList{"page-roundtrip", f.dir + "/in/index.html.qmt", f.target}; }},
        {"qmtool pack", [](Fixture &f) { inputStore(f, "site.qmp"); }, {},
         [](const Fixture &f) { return QStringList{"pack", f.dir + "/in", f.target}; }},
        {"qmtool template", [](Fixture &f) { inputStore(f, "page.qtp"); }, {},
         [](const Fixture &f) { return QStringList{"template", f.dir + "/in/index.html.qmt", f.target}; }},
        {"qmtool unpack", inputProject,
         {}, [](const Fixture &f) { return QStringList{"unpack", f.dir + "/site.qmp", f.dir + "/out"}; }},
        {"qmtool unpack into a fresh folder", inputProject,
         {}, [](const Fixture &f) { return QStringList{"unpack", f.dir + "/site.qmp", f.dir + "/out"}; }, false, true},
        {"Files::writeAtomic", [](Fixture &f) { inputStore(f, "page.qmt"); },
         [](Fixture &f, QString *why) { return Files::writeAtomic(f.target, pageStore(), why); }, {}},
        {"WriteProjectFile", [](Fixture &f) { inputStore(f, "site.qmp"); },
         [](Fixture &f, QString *why) { return WriteProjectFile(f.dir + "/in", f.target, why); }, {}},
        {"WritePageTemplate", [](Fixture &f) { inputStore(f, "page.qtp"); },
         [](Fixture &f, QString *why) { return WritePageTemplate(f.dir + "/in/index.html.qmt", f.target, why); }, {}},
        {"SavePageStore",
         [](Fixture &f) {
             // A page loaded (its section files written whole) and changed.
             f.state.work = WorkFolder(f.dir, "site.1000");
             QVERIFY(f.state.work.create());
             writeFile(f.state.work.pageStorePath("index.html"), pageStore());
             QCOMPARE(LoadPage(f.page, f.state, "index.html"), QStringList());
             f.page.settings.pageTitle = "A new title";
             f.state.pageToSave = f.state.loadedPageName = "index.html";
             f.target = f.state.work.pageStorePath("index.html");
         },
         [](Fixture &f, QString *why) { return SavePageStore(f.page, f.state, why); }, {}},
        {"Files::overwrite", [](Fixture &f) { inputStore(f, "01.tmp"); },
         [](Fixture &f, QString *why) { return Files::overwrite(f.target, pageStore(), why); }, {}, true},
    };
    return list;
}

// The files of a folder, hidden ones too.
QStringList entries(const QString &folder)
{
    QStringList list = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    list.sort();
    return list;
}

// Prepares case `c` in `dir`, with the old file at its target.
void setUp(const Case &c, Fixture &f, const QString &dir)
{
    f.dir = dir;
    c.prepare(f);
    if (!c.fresh && !QTest::currentTestFailed())
        writeFile(f.target, OldBytes);
}

struct Outcome
{
    bool ok = false;
    QString message;
};

// What the child process may not do.
struct Limits
{
    rlim_t fileSize = RLIM_INFINITY;
    QByteArray readOnlyFolder; // made read-only for root too (a private read-only mount)
    // A folder that becomes an empty file system of this many bytes (a
    // private mount): a disk that fills up.
    QByteArray smallDisk;
    qint64 smallDiskBytes = 0;
};

// Applied in the child between fork and the work (or exec): only calls that
// are safe there.
bool restrict(const Limits &limits)
{
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit;
    if (getrlimit(RLIMIT_FSIZE, &limit) != 0)
        return false;
    limit.rlim_cur = limits.fileSize;
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
        return false;
    if (!limits.smallDisk.isEmpty()) {
        const QByteArray size = "size=" + QByteArray::number(limits.smallDiskBytes);
        if (::unshare(CLONE_NEWNS) != 0 || ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
            || ::mount("tmpfs", limits.smallDisk.constData(), "tmpfs", 0, size.constData()) != 0)
            return false;
    }
    if (limits.readOnlyFolder.isEmpty() || ::geteuid() != 0)
        return true; // a folder without write permission stops anyone else
    const char *folder = limits.readOnlyFolder.constData();
    return ::unshare(CLONE_NEWNS) == 0 && ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0
        && ::mount(folder, folder, nullptr, MS_BIND, nullptr) == 0
        && ::mount(nullptr, folder, nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) == 0;
}

const int CannotRestrict = 77;

Outcome runCase(const Case &c, Fixture &f, const Limits &limits)
{
    if (c.qmtool) {
        QProcess p;
        p.setChildProcessModifier([limits] {
            if (!restrict(limits))
                ::_exit(CannotRestrict);
        });
        if (!limits.smallDisk.isEmpty()) {
            // qmtool's scratch working folders go on the small disk.
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QStringLiteral("TMPDIR"), QFile::decodeName(limits.smallDisk));
            p.setProcessEnvironment(environment);
        }
        p.start(QStringLiteral(QM_BIN_DIR "/qmtool"), c.qmtool(f));
        if (!p.waitForFinished(60000)) {
            p.kill();
            p.waitForFinished();
            return {false, QString()};
        }
        const QString err = QString::fromLocal8Bit(p.readAllStandardError()).trimmed();
        if (p.exitStatus() != QProcess::NormalExit)
            return {false, QString()}; // no message: fails the check
        return {p.exitCode() == 0, p.exitCode() == CannotRestrict ? QStringLiteral("<restrict>") : err};
    }
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        return {false, QString()};
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
        return {false, QString()};
    }
    if (pid == 0) {
        ::close(pipeFds[0]);
        if (!restrict(limits))
            ::_exit(CannotRestrict);
        QString why;
        const bool ok = c.call(f, &why);
        const QByteArray text = why.toUtf8();
        // A pipe is no file: the size limit does not stop it.
        if (::write(pipeFds[1], text.constData(), size_t(text.size())) != text.size())
            ::_exit(2);
        ::_exit(ok ? 0 : 1);
    }
    ::close(pipeFds[1]);
    QByteArray message;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(pipeFds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        message.append(buffer, n);
    }
    ::close(pipeFds[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status))
        return {false, QString()};
    if (WEXITSTATUS(status) == CannotRestrict)
        return {false, QStringLiteral("<restrict>")};
    return {WEXITSTATUS(status) == 0, QString::fromUtf8(message)};
}

// While alive and `on`, the file system makes no unnamed files: every
// replacement is written under its temporary name from the start.
class WithoutUnnamedFiles
{
public:
    explicit WithoutUnnamedFiles(bool on) : m_real(Files::Testing::openUnnamed)
    {
        if (on)
            Files::Testing::openUnnamed = +[](int, const char *, mode_t) {
                errno = EOPNOTSUPP;
                return -1;
            };
    }
    WithoutUnnamedFiles(const WithoutUnnamedFiles &) = delete;
    WithoutUnnamedFiles &operator=(const WithoutUnnamedFiles &) = delete;
    ~WithoutUnnamedFiles() { Files::Testing::openUnnamed = m_real; }

private:
    Files::Testing::OpenUnnamed m_real;
};

} // namespace

class TestWriteFailures : public QObject
{
    Q_OBJECT

    // Runs case `c` once with nothing in its way: what a whole write leaves.
    static QByteArray reference(const Case &c)
    {
        QTemporaryDir dir;
        Fixture f;
        setUp(c, f, dir.path());
        if (QTest::currentTestFailed())
            return {};
        const Outcome whole = runCase(c, f, Limits());
        if (!whole.ok)
            qWarning("%s: %s", c.name, qPrintable(whole.message));
        return whole.ok ? readFile(f.target) : QByteArray();
    }

    // The target after a run: the whole new file, or the old one (none for
    // a write in place) with a message; never a part.
    static void verifyWholeOrOld(const Case &c, const Fixture &f, const Outcome &outcome, const QByteArray &whole)
    {
        if (outcome.ok) {
            QCOMPARE(readFile(f.target), whole);
            return;
        }
        QVERIFY2(!outcome.message.isEmpty(), "a failure says why");
        if (c.inPlace || c.fresh)
            QVERIFY(!QFileInfo::exists(f.target));
        else
            QCOMPARE(readFile(f.target), OldBytes);
    }

    static void addCaseRows()
    {
        QTest::addColumn<int>("which");
        for (int i = 0; i < cases().size(); ++i)
            QTest::newRow(cases()[i].name) << i;
    }

private Q_SLOTS:
    void fileSizeLimit_data() { addCaseRows(); }
    void fileSizeLimit()
    {
        QFETCH(int, which);
        const Case &c = cases()[which];
        const QByteArray whole = reference(c);
        QVERIFY2(whole.size() > 3 * 1024 + 500, qPrintable(QString::number(whole.size())));
        for (const rlim_t limit : {rlim_t(1024), rlim_t(2048), rlim_t(3072), rlim_t(whole.size() - 1), RLIM_INFINITY}) {
            QTemporaryDir dir;
            Fixture f;
            setUp(c, f, dir.path());
            QVERIFY(!QTest::currentTestFailed());
            const QString folder = QFileInfo(f.target).path();
            QStringList others = entries(folder);
            const Outcome outcome = runCase(c, f, Limits{limit, {}, {}});
            const QByteArray at = limit == RLIM_INFINITY ? QByteArray("no limit") : QByteArray::number(quint64(limit));
            QVERIFY2(outcome.ok == (limit == RLIM_INFINITY), at + ": " + outcome.message.toLocal8Bit());
            verifyWholeOrOld(c, f, outcome, whole);
            if (c.inPlace && !outcome.ok)
                others.removeOne(QFileInfo(f.target).fileName());
            if (c.fresh && outcome.ok)
                others = QStringList{QFileInfo(f.target).fileName()};
            QCOMPARE(entries(folder), others); // nothing left behind
        }
    }

    // What a file-size limit cannot show, as write() fails first there: the
    // sync or the close of a file whose bytes were all written reports that
    // they were lost (EIO, as a failing disk or a network file system does).
    // The write fails with the reason and the old file stays byte for byte;
    // Files::overwrite, which does not sync, fails at its close and leaves
    // no file of the name.
    void lostAtSyncOrClose_data()
    {
        QTest::addColumn<int>("which");
        QTest::addColumn<bool>("atClose");
        for (int i = 0; i < cases().size(); ++i) {
            const Case &c = cases()[i];
            if (!c.call)
                continue; // a qmtool command runs in a process of its own
            if (!c.inPlace)
                QTest::addRow("%s, sync", c.name) << i << false;
            QTest::addRow("%s, close", c.name) << i << true;
        }
    }
    void lostAtSyncOrClose()
    {
        QFETCH(int, which);
        QFETCH(bool, atClose);
        const Case &c = cases()[which];
        QTemporaryDir dir;
        Fixture f;
        setUp(c, f, dir.path());
        QVERIFY(!QTest::currentTestFailed());
        const QString folder = QFileInfo(f.target).path();
        QStringList others = entries(folder);
        if (c.inPlace)
            others.removeOne(QFileInfo(f.target).fileName());

        static int calls;
        calls = 0;
        const Files::Testing::SystemCall real = atClose ? Files::Testing::closeFile : Files::Testing::syncData;
        Files::Testing::SystemCall &seam = atClose ? Files::Testing::closeFile : Files::Testing::syncData;
        seam = atClose ? +[](int fd) {
            ++calls;
            ::close(fd);
            errno = EIO;
            return -1;
        }
                       : +[](int) {
                             ++calls;
                             errno = EIO;
                             return -1;
                         };
        QString why;
        const bool ok = c.call(f, &why);
        seam = real;

        QVERIFY(calls > 0);
        QVERIFY(!ok);
        QVERIFY2(why.contains(qt_error_string(EIO)), qPrintable(why));
        if (c.inPlace)
            QVERIFY(!QFileInfo::exists(f.target));
        else
            QCOMPARE(readFile(f.target), OldBytes);
        QCOMPARE(entries(folder), others); // no part left behind
    }

    void readOnlyFolder_data() { addCaseRows(); }
    void readOnlyFolder()
    {
        QFETCH(int, which);
        const Case &c = cases()[which];
        const QByteArray whole = reference(c);
        QTemporaryDir dir;
        Fixture f;
        setUp(c, f, dir.path());
        QVERIFY(!QTest::currentTestFailed());
        const QString folder = QFileInfo(f.target).path();
        const QStringList others = entries(folder);
        QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup
                                                  | QFile::ReadOther | QFile::ExeOther));
        const Outcome outcome = runCase(c, f, Limits{RLIM_INFINITY, QFile::encodeName(folder), {}});
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        if (outcome.message == QLatin1String("<restrict>"))
            QSKIP("running as root, and no private read-only mount can be made here (the file-size limit test covers "
                  "the same failures)");
        if (c.inPlace) {
            // Written over in place, an existing file takes the bytes without
            // the folder's write permission; on a read-only file system it
            // cannot be written or removed and keeps its old bytes.
            if (outcome.ok)
                QCOMPARE(readFile(f.target), whole);
            else
                QCOMPARE(readFile(f.target), OldBytes);
            QVERIFY(outcome.ok || !outcome.message.isEmpty());
        } else {
            QVERIFY2(!outcome.ok, "an atomic write needs a new file in the folder");
            verifyWholeOrOld(c, f, outcome, whole);
        }
        QCOMPARE(entries(folder), others);
    }

    // The qmtool commands that load pages refuse a page whose working files
    // could not all be written (the large section's text does not fit: a
    // file-size limit stops it where the command reads the store itself; the
    // disk of the scratch working folder fills up where the command unpacks
    // a project there, since the store is larger still): saved or exported,
    // the page would lack what did not fit. Nothing is written where the
    // command writes.
    void pageWhoseFilesCannotBeWrittenIsRefused_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("storeOnTheDisk"); // the command unpacks a project there
        QTest::newRow("page-roundtrip") << "page-roundtrip" << "out.qmt" << false;
        QTest::newRow("export-items") << "export-items" << "items.txt" << true;
        QTest::newRow("import-items") << "import-items" << "site.qmp" << true;
    }
    void pageWhoseFilesCannotBeWrittenIsRefused()
    {
        QFETCH(QString, command);
        QFETCH(QString, target);
        QFETCH(bool, storeOnTheDisk);
        QTemporaryDir dir;
        Fixture f;
        f.dir = dir.path();
        const QByteArray store = pageStoreWithALargeSection();
        QVERIFY(store.size() > LargeText);
        writeFile(f.dir + "/in/index.html.qmt", store);
        writeFile(f.dir + "/in.qmp", projectOf(store));
        writeFile(f.dir + "/items.txt", "\"A1\",\"Blue hat\",6\r\n");
        f.target = f.dir + "/out/" + target;
        writeFile(f.target, OldBytes);
        QVERIFY(QDir().mkpath(f.dir + "/scratch"));
        const QString in = f.dir + (command == QLatin1String("page-roundtrip") ? "/in/index.html.qmt" : "/in.qmp");
        QStringList args{command, in};
        if (command == QLatin1String("import-items"))
            args << f.dir + "/items.txt";
        args << f.target;
        const Case c{"qmtool", {}, {}, [args](const Fixture &) { return args; }};

        // Room enough for the installed data (and the unpacked store), not
        // for the large text as well.
        const Limits limits = storeOnTheDisk
            ? Limits{RLIM_INFINITY, {}, QFile::encodeName(f.dir + "/scratch"), 512 * 1024 + store.size()}
            : Limits{256 * 1024, {}, {}, 0};
        const Outcome full = runCase(c, f, limits);
        if (full.message == QLatin1String("<restrict>"))
            QSKIP("no private file system can be mounted here");
        QVERIFY2(!full.ok, qPrintable(full.message));
        QVERIFY2(full.message.contains(QLatin1String("could not be")), qPrintable(full.message));
        QCOMPARE(readFile(f.target), OldBytes);

        // With room, the same command goes through.
        const Outcome roomy = runCase(c, f, Limits());
        QVERIFY2(roomy.ok, qPrintable(roomy.message));
        QVERIFY(readFile(f.target) != OldBytes);
    }

    // A link left in the working folder under the name of a section file: a
    // page load writes the section file into the folder, and the file the
    // link points to stays as it was. So does one that shares the file (a
    // second name made from outside).
    void pageLoadNeverWritesThroughLinks_data()
    {
        QTest::addColumn<bool>("symbolic");
        QTest::newRow("symbolic link") << true;
        QTest::newRow("hard link") << false;
    }
    void pageLoadNeverWritesThroughLinks()
    {
        QFETCH(bool, symbolic);
        Site site;
        QTemporaryDir outside;
        const QString victim = outside.path() + "/precious.txt";
        const QByteArray precious = "not to be written\n";
        writeFile(victim, precious);
        writeFile(site.state.work.pageStorePath("index.html"), pageStore());
        const QString sectionFile = site.file("01.tmp");
        if (symbolic)
            QVERIFY(QFile::link(victim, sectionFile));
        else
            QCOMPARE(::link(QFile::encodeName(victim).constData(), QFile::encodeName(sectionFile).constData()), 0);

        Page page;
        QCOMPARE(LoadPage(page, site.state, "index.html"), QStringList());
        QCOMPARE(readFile(victim), precious);
        const QFileInfo written(sectionFile);
        QVERIFY(!written.isSymLink());
        QVERIFY(written.isFile());
        QCOMPARE(readFile(sectionFile), sectionText(0));
        struct stat info;
        QCOMPARE(::stat(QFile::encodeName(victim).constData(), &info), 0);
        QCOMPARE(int(info.st_nlink), 1);
    }

    // Files::overwrite on its own: a link of any kind is replaced by a file
    // of the folder's own, a pipe does not block it, a dangling link is no
    // way out either; what the links pointed to is untouched.
    void overwriteReplacesWhatIsNotItsOwn()
    {
        QTemporaryDir work;
        QTemporaryDir outside;
        const QString victim = outside.path() + "/precious.txt";
        writeFile(victim, "precious");
        const QByteArray victimName = QFile::encodeName(victim);
        const QString dangling = outside.path() + "/made.txt";
        struct Entry
        {
            const char *name;
            std::function<bool(const QByteArray &path)> make;
        };
        const Entry entries[] = {
            {"symlink.tmp", [&](const QByteArray &p) { return ::symlink(victimName.constData(), p.constData()) == 0; }},
            {"hardlink.tmp", [&](const QByteArray &p) { return ::link(victimName.constData(), p.constData()) == 0; }},
            {"dangling.tmp",
             [&](const QByteArray &p) { return ::symlink(QFile::encodeName(dangling).constData(), p.constData()) == 0; }},
            {"pipe.tmp", [](const QByteArray &p) { return ::mkfifo(p.constData(), 0666) == 0; }},
        };
        for (const Entry &e : entries) {
            const QString path = work.path() + "/" + e.name;
            QVERIFY2(e.make(QFile::encodeName(path)), e.name);
            QString error;
            QVERIFY2(Files::overwrite(path, "section text", &error), qPrintable(error));
            QVERIFY2(QFileInfo(path).isFile() && !QFileInfo(path).isSymLink(), e.name);
            QCOMPARE(readFile(path), QByteArray("section text"));
            QCOMPARE(readFile(victim), QByteArray("precious"));
            QVERIFY2(!QFileInfo::exists(dangling), e.name);
        }
        // An atomic rewrite of a working file replaces the link, not what it points to.
        const QString linked = work.path() + "/alt0.tmp";
        QVERIFY(QFile::link(victim, linked));
        QVERIFY(Files::writeAtomic(linked, "alternate text"));
        QVERIFY(!QFileInfo(linked).isSymLink());
        QCOMPARE(readFile(linked), QByteArray("alternate text"));
        QCOMPARE(readFile(victim), QByteArray("precious"));
        // A folder of that name is no file to write over.
        QVERIFY(QDir().mkpath(work.path() + "/folder.tmp"));
        QString error;
        QVERIFY(!Files::overwrite(work.path() + "/folder.tmp", "x", &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(QFileInfo(work.path() + "/folder.tmp").isDir());
    }

    // A save killed (SIGKILL) in the middle of its write: the target keeps its
    // old bytes, and no temporary file outlives the next save to the same
    // place; where the file system makes unnamed files, nothing is left even
    // before it. Files of names like the temporaries' that are not the
    // program's leftovers (a folder, links, a file with another name, other
    // names, a writer still at work) are left alone.
    void killedWriteLeavesNoTemporary_data()
    {
        QTest::addColumn<bool>("unnamed");
        QTest::newRow("unnamed file") << true;
        QTest::newRow("file system without unnamed files") << false;
    }
    void killedWriteLeavesNoTemporary()
    {
        QFETCH(bool, unnamed);
        const WithoutUnnamedFiles named(!unnamed);

        QTemporaryDir dir;
        const QString folder = dir.path();
        const QString target = folder + "/site.qmp";
        writeFile(target, OldBytes);
        const QByteArray users = "the user's";
        writeFile(folder + "/keep.txt", users);
        QVERIFY(QDir(folder).mkdir("site.qmp.qm~0000000000dir.part"));
        QVERIFY(QFile::link(folder + "/keep.txt", folder + "/site.qmp.qm~000000000link.part"));
        QCOMPARE(::link(QFile::encodeName(folder + "/keep.txt").constData(),
                        QFile::encodeName(folder + "/site.qmp.qm~000000000hard.part").constData()),
                 0);
        const QStringList lookAlikes = {"site.qmp.qm~.part", "site.qmp.qm~0000000000ABC.part",
                                        "site.qmp.qm~0000000000abc.part.bak", "site.qmp.qm~000000000ab-c.part",
                                        "site.qmp.qm~00000000000abc.part", "site.qmp.qm~000000000abc.part",
                                        "other.qmp.qm~0000000000abc.part", "xsite.qmp.qm~0000000000abc.part",
                                        "site.qmp.qm~0000000000abc", "site.qmp.qmabc.part"};
        for (const QString &name : lookAlikes)
            writeFile(folder + "/" + name, users);
        const QStringList before = entries(folder);

        // The writer stops after 8 MiB, tells, and is killed.
        int ready[2];
        QCOMPARE(::pipe(ready), 0);
        const pid_t pid = ::fork();
        QVERIFY(pid >= 0);
        if (pid == 0) {
            ::close(ready[0]);
            Files::Replacement out(target, Files::KeptFile);
            const QByteArray piece(1 << 20, 'x');
            for (int i = 0; i < 8; ++i)
                out.write(piece);
            if (::write(ready[1], "w", 1) != 1)
                ::_exit(2);
            for (;;)
                ::pause();
        }
        ::close(ready[1]);
        char told = 0;
        const ssize_t n = ::read(ready[0], &told, 1);
        ::close(ready[0]);
        ::kill(pid, SIGKILL);
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        QCOMPARE(n, ssize_t(1));
        QVERIFY(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
        QCOMPARE(readFile(target), OldBytes);
        // The files besides those made before, by size: a new file may take
        // a leftover's name (the child draws the same random names as this
        // process) and even its inode number, not its 8 MiB.
        const auto added = [&] {
            QList<qint64> sizes;
            for (const QString &name : entries(folder))
                if (!before.contains(name))
                    sizes << QFileInfo(folder + "/" + name).size();
            return sizes;
        };
        const qint64 killedSize = 8 << 20;
        QCOMPARE(added(), unnamed ? QList<qint64>() : QList<qint64>{killedSize});

        // Another writer of the file at work meanwhile, then the next save:
        // the leftover is gone, the other writer's file stays.
        Files::Replacement live(target, Files::KeptFile);
        QVERIFY(live.write("written meanwhile"));
        QString error;
        QVERIFY2(Files::writeAtomic(target, "new", &error, Files::KeptFile), qPrintable(error));
        QCOMPARE(readFile(target), QByteArray("new"));
        QCOMPARE(added(), unnamed ? QList<qint64>() : QList<qint64>{qint64(sizeof "written meanwhile" - 1)});
        QVERIFY2(live.commit(), qPrintable(live.errorString()));
        QCOMPARE(readFile(target), QByteArray("written meanwhile"));
        QCOMPARE(entries(folder), before);
        for (const QString &name :
             lookAlikes + QStringList{"keep.txt", "site.qmp.qm~000000000link.part", "site.qmp.qm~000000000hard.part"})
            QCOMPARE(readFile(folder + "/" + name), users);
        QVERIFY(QFileInfo(folder + "/site.qmp.qm~000000000link.part").isSymLink());
        QVERIFY(QFileInfo(folder + "/site.qmp.qm~0000000000dir.part").isDir());

        // Every name a writer gives its new file has the one form a later
        // writer takes for a leftover: a token of exactly 13 digits and
        // lower-case letters. The token is drawn at random (a quarter of
        // the draws are shorter numbers), so many writers are looked at.
        if (!unnamed) {
            std::vector<std::unique_ptr<Files::Replacement>> writers;
            for (int i = 0; i < 64; ++i)
                writers.push_back(std::make_unique<Files::Replacement>(target, Files::KeptFile));
            const QRegularExpression form(QStringLiteral("^site\\.qmp\\.qm~[0-9a-z]{13}\\.part$"));
            qsizetype temporaries = 0;
            for (const QString &name : entries(folder)) {
                if (before.contains(name))
                    continue;
                ++temporaries;
                QVERIFY2(form.match(name).hasMatch(), qPrintable(name));
            }
            QCOMPARE(temporaries, qsizetype(writers.size()));
        }
    }

    // A new file takes its name whole at the commit; a file of that name
    // made while it was written is replaced, as one there before would be.
    // Nothing else is left in the folder.
    void aFileMadeDuringTheWriteIsReplaced_data()
    {
        QTest::addColumn<bool>("unnamed");
        QTest::addColumn<bool>("madeMeanwhile");
        QTest::newRow("unnamed file, name free") << true << false;
        QTest::newRow("unnamed file, made meanwhile") << true << true;
        QTest::newRow("named file, made meanwhile") << false << true;
    }
    void aFileMadeDuringTheWriteIsReplaced()
    {
        QFETCH(bool, unnamed);
        QFETCH(bool, madeMeanwhile);
        const WithoutUnnamedFiles named(!unnamed);
        QTemporaryDir dir;
        const QString target = dir.path() + "/page.html";
        Files::Replacement out(target, Files::WriteOptions());
        QVERIFY(out.write("the new page"));
        QCOMPARE(QFileInfo::exists(target), false);
        if (madeMeanwhile)
            writeFile(target, "made meanwhile");
        QVERIFY2(out.commit(), qPrintable(out.errorString()));
        QCOMPARE(readFile(target), QByteArray("the new page"));
        QCOMPARE(entries(dir.path()), QStringList{"page.html"});
    }

    // Many files written into one folder while a ScanEachFolderOnce is alive
    // (an output run): the folder is read once for leftovers, by the first
    // write, and each write still removes exactly the leftovers of its own
    // target from what that read found, as a write outside one does after
    // reading the folder itself. A leftover of a file not written stays, and
    // so do the look-alikes. A folder is the same folder however it is
    // reached: by a path through a link, or as an open folder.
    void leftoversAreLookedForOncePerFolder()
    {
        FolderReads reads;

        QTemporaryDir dir;
        QTemporaryDir links;
        const QString viaLink = links.filePath("folder");
        QVERIFY(QFile::link(dir.path(), viaLink));
        const QString folder = QFileInfo(dir.path()).canonicalFilePath();
        const QString other = folder + "/sub";
        QVERIFY(QDir().mkpath(other));
        const QByteArray users = "the user's";
        const QStringList leftovers = {"p0.html.qm~0000000000abc.part", "p1.html.qm~0000000000001.part",
                                       "p1.html.qm~0000000000zz9.part", "p5.html.qm~000000000007q.part"};
        const QStringList lookAlikes = {"p0.html.qm~0000000000ABC.part", "p0.html.qm~.part",
                                        "xp0.html.qm~0000000000abc.part.bak", "p0.html.qmabc.part"};
        for (const QString &name : leftovers + lookAlikes)
            writeFile(folder + "/" + name, users);
        writeFile(other + "/p0.html.qm~0000000000old.part", users);

        QStringList written;
        {
            const Files::ScanEachFolderOnce scans;
            for (int i = 0; i < 5; ++i) {
                const QString name = QStringLiteral("p%1.html").arg(i);
                QVERIFY(Files::writeAtomic(folder + "/" + name, "page " + QByteArray::number(i), nullptr,
                                           Files::WriteOptions()));
                written << name;
            }
            QVERIFY(Files::writeAtomic(viaLink + "/p1.html", "page 1", nullptr, Files::WriteOptions()));
            const int open = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            QVERIFY(open >= 0);
            QVERIFY(Files::writeAtomic(open, "p2.html", "page 2", nullptr, Files::WriteOptions()));
            ::close(open);
            QVERIFY(Files::writeAtomic(other + "/p0.html", "other", nullptr, Files::WriteOptions()));
            QVERIFY(Files::writeAtomic(other + "/p1.html", "other", nullptr, Files::WriteOptions()));
        }
        QCOMPARE(reads.of(folder), 1);
        QCOMPARE(reads.of(other), 1);
        QCOMPARE(reads.folders(), 2);
        QStringList left = lookAlikes + written + QStringList{"p5.html.qm~000000000007q.part", "sub"};
        left.sort();
        QCOMPARE(entries(folder), left);
        QCOMPARE(entries(other), (QStringList{"p0.html", "p1.html"}));
        for (int i = 0; i < 5; ++i)
            QCOMPARE(readFile(folder + QStringLiteral("/p%1.html").arg(i)), "page " + QByteArray::number(i));

        // Outside one, each write reads its folder again.
        reads.clear();
        writeFile(folder + "/p5.html.qm~0000000000new.part", users);
        for (const QString &name : written)
            QVERIFY(Files::writeAtomic(folder + "/" + name, "again", nullptr, Files::WriteOptions()));
        QCOMPARE(reads.of(folder), int(written.size()));
        QVERIFY(Files::writeAtomic(folder + "/p5.html", "five", nullptr, Files::WriteOptions()));
        QVERIFY(!QFileInfo::exists(folder + "/p5.html.qm~000000000007q.part"));
        QVERIFY(!QFileInfo::exists(folder + "/p5.html.qm~0000000000new.part"));
        for (const QString &name : lookAlikes)
            QCOMPARE(readFile(folder + "/" + name), users);
    }

    // A file the user chose, reached through a link of theirs (a project
    // file kept elsewhere): saving writes the file the link points to and
    // keeps the link, and keeps the file's permissions.
    void userFilesAreWrittenThroughTheirLinks()
    {
        QTemporaryDir dir;
        writeFile(dir.path() + "/in/index.html.qmt", pageStore());
        const QString real = dir.path() + "/elsewhere/site.qmp";
        writeFile(real, OldBytes);
        QVERIFY(QFile::setPermissions(real, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
        const QString link = dir.path() + "/site.qmp";
        QVERIFY(QFile::link(real, link));
        QString error;
        QVERIFY2(WriteProjectFile(dir.path() + "/in", link, &error), qPrintable(error));
        QVERIFY(QFileInfo(link).isSymLink());
        QVERIFY(readFile(real).endsWith(pageStore()));
        struct stat info;
        QCOMPARE(::stat(QFile::encodeName(real).constData(), &info), 0);
        QCOMPARE(info.st_mode & 07777, mode_t(0640));
        QCOMPARE(entries(dir.path() + "/elsewhere"), QStringList{"site.qmp"});
    }
};

QTEST_GUILESS_MAIN(TestWriteFailures)
#include "test_writefailures.moc"
