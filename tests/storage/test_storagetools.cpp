// The storage commands of qmtool, the installed blank page store and the
// working folders of a work root.

#include "storagetestutil.h"

#include "storage/blankpagestore.h"
#include "storage/pagestorefields.h"
#include "storage/pagestoreloader.h"
#include "storage/pagestorereader.h"
#include "storage/pagestorewriter.h"
#include "storage/workfolders.h"

#include "storage/projectfile.h"
#include "support/bindfsmount.h"
#include "support/folderreads.h"
#include "support/messagetext.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>

#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <future>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace StorageTest;

namespace {

struct Run
{
    int exitCode = -1;
    QProcess::ExitStatus status = QProcess::CrashExit;
    QByteArray out;
    QByteArray err;
};

Run qmtool(const QStringList &args, int bound = 60000,
           const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment())
{
    QProcess p;
    p.setProcessEnvironment(environment);
    p.start(QStringLiteral(QM_BIN_DIR "/qmtool"), args);
    Run r;
    if (!p.waitForFinished(bound)) {
        p.kill();
        p.waitForFinished();
        r.err = "timed out";
        return r;
    }
    r.exitCode = p.exitCode();
    r.status = p.exitStatus();
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

// A failed command: exit code 1 and exactly one line on stderr.
void verifyRefused(const Run &r)
{
    QCOMPARE(r.status, QProcess::NormalExit);
    QCOMPARE(r.exitCode, 1);
    QCOMPARE(r.err.count('\n'), 1);
    QVERIFY(r.err.startsWith("qmtool: "));
}

// Large enough that a run is mostly writing it: a run held at any moment
// after its first store is most likely held in the middle of this one.
constexpr int LargeStoreMiB = 128;

// The state of the process `pid` as /proc shows it: 'T' stopped, 'Z' ended
// (reaped too), another letter while it runs.
char processState(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 'Z';
    const QByteArray line = stat.readAll();
    const qsizetype after = line.lastIndexOf(") ");
    const char state = after < 0 || after + 2 >= line.size() ? '?' : line.at(after + 2);
    return state == 'X' ? 'Z' : state == 't' ? 'T' : state;
}

// Waits until the process `pid` is stopped or has ended: its state then
// ('T' or 'Z'), or 0 when the wait timed out.
char waitUntilStoppedOrEnded(qint64 pid)
{
    const QDeadlineTimer deadline(60000);
    do {
        const char state = processState(pid);
        if (state == 'T' || state == 'Z')
            return state;
        QThread::msleep(1);
    } while (!deadline.hasExpired());
    return 0;
}

// The file of `folder` (named there, or made there without a name) that the
// process `pid` holds open for writing: what /proc shows it as, or empty.
QByteArray fileBeingWritten(qint64 pid, const QString &folder)
{
    const QByteArray inFolder = QFile::encodeName(QFileInfo(folder).canonicalFilePath()) + '/';
    const QString fds = QStringLiteral("/proc/%1/fd").arg(pid);
    for (const QString &fd : QDir(fds).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System)) {
        char link[4096];
        const ssize_t n = ::readlink(QFile::encodeName(fds + QLatin1Char('/') + fd).constData(), link, sizeof link);
        if (n <= 0 || !QByteArray(link, n).startsWith(inFolder))
            continue;
        QFile info(QStringLiteral("/proc/%1/fdinfo/%2").arg(pid).arg(fd));
        if (!info.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray &line : info.readAll().split('\n'))
            if (line.startsWith("flags:") && (line.mid(6).trimmed().toInt(nullptr, 8) & O_ACCMODE) != O_RDONLY)
                return QByteArray(link, n);
    }
    return {};
}

} // namespace

class TestStorageTools : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void roundTripOfProgramStores_data()
    {
        QTest::addColumn<QString>("which");
        QTest::newRow("rich page") << "rich";
        QTest::newRow("blank page") << "blank";
    }
    void roundTripOfProgramStores()
    {
        QFETCH(QString, which);
        Site site;
        QByteArray store;
        QByteArray expected;
        if (which == "rich") {
            site.state.pageToSave = site.state.loadedPageName = "index.html";
            const Page page = richPage(site);
            QVERIFY(SavePageStore(page, site.state));
            store = readFile(site.file("index.html.qmt"));
            // A hidden paragraph's text is not stored, so the load writes no
            // file for it and the store comes back with its length "0": the
            // store of the page without that file.
            QVERIFY(QFile::remove(site.file("02.tmp")));
            QVERIFY(SavePageStore(page, site.state));
            expected = readFile(site.file("index.html.qmt"));
            QVERIFY(expected != store);
        } else if (which == "blank") {
            store = expected = BlankPageStore::bytes();
        }
        const QString in = site.root.path() + "/in.qmt";
        const QString out = site.root.path() + "/out.qmt";
        const QString again = site.root.path() + "/again.qmt";
        writeFile(in, store);
        const Run r = qmtool({"page-roundtrip", in, out});
        QCOMPARE(r.exitCode, 0);
        // The page comes back as the page switch lays it out: its boxes,
        // paragraphs and input fields placed and formatted by the layout;
        // its settings, texts, pictures and links as stored.
        const QByteArray laidOut = readFile(out);
        QList<PageStoreReader::Field> got;
        QList<PageStoreReader::Field> wanted;
        PageStoreReader outReader(laidOut);
        PageStoreReader expectedReader(expected);
        for (PageStoreReader::Field f; outReader.next(f);)
            got << f;
        for (PageStoreReader::Field f; expectedReader.next(f);)
            wanted << f;
        QCOMPARE(got.size(), wanted.size());
        for (qsizetype i = 0; i < got.size(); ++i) {
            if (got[i].bytes == wanted[i].bytes)
                continue;
            const int index = got[i].index;
            const auto paragraphField = PageStoreFields::paragraphFieldAt(index);
            const bool laidOutField = index == PageStoreFields::BoxTop || index == PageStoreFields::BoxHeight
                || index == PageStoreFields::UnderlineBarTop
                || (paragraphField && paragraphField->field != PageStoreFields::ParagraphText
                    && paragraphField->field != PageStoreFields::ParagraphTextLength);
            QVERIFY2(index > 0 && laidOutField,
                     qPrintable(QStringLiteral("field %1 of record %2: %3 instead of %4")
                                    .arg(index)
                                    .arg(got[i].record)
                                    .arg(QString::fromLatin1(got[i].text()), QString::fromLatin1(wanted[i].text()))));
        }
        // A store laid out comes back byte for byte.
        QCOMPARE(qmtool({"page-roundtrip", out, again}).exitCode, 0);
        QCOMPARE(readFile(again), laidOut);
    }

    void projectCommands()
    {
        QTemporaryDir dir;
        const QString empty = dir.path() + "/empty";
        QDir().mkpath(empty);
        QCOMPARE(qmtool({"pack", empty, dir.path() + "/empty.qmp"}).exitCode, 0);
        QCOMPARE(readFile(dir.path() + "/empty.qmp"), QByteArray("Ember-Fen Quill Market V1.24\a"));

        const QByteArray a = "a.html\a" + QByteArray(2000, 'x') + "\a";
        const QByteArray b = "b.html\aTitle\a\a";
        const QByteArray project = "Ember-Fen Quill Market V1.24\a" + QByteArray::number(a.size()) + "\a" + a
            + QByteArray::number(b.size()) + "\a" + b;
        writeFile(dir.path() + "/site.qmp", project);
        const Run unpacked = qmtool({"unpack", dir.path() + "/site.qmp", dir.path() + "/pages"});
        QCOMPARE(unpacked.exitCode, 0);
        QCOMPARE(readFile(dir.path() + "/pages/a.html.qmt"), a);
        QCOMPARE(readFile(dir.path() + "/pages/b.html.qmt"), b);
        QCOMPARE(qmtool({"pack", dir.path() + "/pages", dir.path() + "/again.qmp"}).exitCode, 0);
        QCOMPARE(readFile(dir.path() + "/again.qmp"), project);
        // A store that is no page (empty, or holding no name) is not packed:
        // the project is refused, naming it, and the file is not touched.
        for (const QByteArray &noPage : {QByteArray(), QByteArray("x")}) {
            writeFile(dir.path() + "/pages/c.html.qmt", noPage);
            const Run packed = qmtool({"pack", dir.path() + "/pages", dir.path() + "/again.qmp"});
            verifyRefused(packed);
            QVERIFY2(packed.err.contains("/pages/c.html.qmt is not a page store"), packed.err.constData());
            QCOMPARE(readFile(dir.path() + "/again.qmp"), project);
        }

        writeFile(dir.path() + "/bad.qmp", "Ember-Fen Quill Market v1.24\a");
        const Run refused = qmtool({"unpack", dir.path() + "/bad.qmp", dir.path() + "/bad"});
        verifyRefused(refused);
        QVERIFY(refused.err.contains("Not A Valid Quill Market File"));
        verifyRefused(qmtool({"pack", dir.path() + "/none", dir.path() + "/x.qmp"}));
        verifyRefused(qmtool({"unpack", dir.path() + "/none.qmp", dir.path() + "/x"}));
    }

    // qmtool without a command, or with one it does not know, fails as a
    // command does: "qmtool: " and the reason on standard error (the name
    // through the message writer), then the commands it knows; exit code 2.
    void aMissingOrUnknownCommandIsTold_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QByteArray>("told");
        QTest::newRow("no command") << QStringList() << QByteArray("qmtool: usage: qmtool COMMAND ARGS...\n");
        QTest::newRow("unknown command") << QStringList{"un\npack"}
                                         << QByteArray("qmtool: unknown command un\\x0apack\nusage: ");
    }
    void aMissingOrUnknownCommandIsTold()
    {
        QFETCH(QStringList, args);
        QFETCH(QByteArray, told);
        const Run r = qmtool(args);
        QCOMPARE(r.status, QProcess::NormalExit);
        QCOMPARE(r.exitCode, 2);
        QCOMPARE(r.out, QByteArray());
        QVERIFY2(r.err.startsWith(told), r.err.constData());
        QVERIFY2(r.err.contains("\n  qmtool unpack IN.qmp DIR\n"), r.err.constData());
    }

    // `unpack` writes into a folder that stays whatever becomes of the run:
    // a run killed in the middle of a page store leaves every store either
    // whole under its name or absent, and at most a file of the writer's own
    // temporary form beside it; a later `pack` of the folder packs no store
    // cut short. The run is held still once its first store is whole, while
    // it writes the large second one, and then killed; the next unpacking
    // into the folder removes a leftover of a writer killed there. On a
    // FUSE file system (bindfs) the writer names its new files from the
    // start: a killed run leaves one there.
    void aKilledUnpackLeavesNoStoreCutShort_data()
    {
        QTest::addColumn<bool>("onFuse");
        QTest::newRow("local disk") << false;
        QTest::newRow("bindfs") << true;
    }
    void aKilledUnpackLeavesNoStoreCutShort()
    {
        QFETCH(bool, onFuse);
        QTemporaryDir dir;
        BindfsMount fuse;
        const QString pagesRoot = onFuse ? dir.filePath("fuse") : dir.path();
        if (onFuse) {
            bool missing = false;
            const QString why = fuse.mount(dir.filePath("under"), pagesRoot, {}, &missing);
            if (missing)
                QSKIP(qPrintable(why));
            QVERIFY2(why.isEmpty(), qPrintable(why));
        }
        constexpr qint64 LargeBytes = qint64(LargeStoreMiB) << 20;
        const QByteArray first = "a.html\aTitle\a\a";
        const QByteArray largeName = "large.html\a"; // then LargeBytes zero bytes
        const QByteArray last = "zz.html\aTitle\a\a";
        // The large store is a hole in the project file: it takes no room.
        const QString project = dir.filePath("site.qmp");
        {
            QFile f(project);
            QVERIFY(f.open(QIODevice::WriteOnly));
            const QByteArray head = Signatures::Project + "\a" + QByteArray::number(first.size()) + "\a" + first
                + QByteArray::number(largeName.size() + LargeBytes) + "\a" + largeName;
            QCOMPARE(f.write(head), head.size());
            QVERIFY(f.resize(head.size() + LargeBytes));
            QVERIFY(f.seek(f.size()));
            const QByteArray tail = QByteArray::number(last.size()) + "\a" + last;
            QCOMPARE(f.write(tail), tail.size());
        }
        // Whether `bytes` are the whole store of the file `name`.
        const auto whole = [&](const QString &name, QByteArrayView bytes) {
            if (name == QLatin1String("large.html.qmt"))
                return bytes.size() == largeName.size() + LargeBytes && bytes.startsWith(largeName)
                    && std::all_of(bytes.begin() + largeName.size(), bytes.end(), [](char c) { return c == 0; });
            if (name == QLatin1String("a.html.qmt"))
                return bytes == first;
            return name == QLatin1String("zz.html.qmt") && bytes == last;
        };
        const auto holdsWhole = [&](const QString &path) {
            QFile f(path);
            if (!f.open(QIODevice::ReadOnly))
                return false;
            if (f.size() == 0)
                return whole(QFileInfo(path).fileName(), {});
            const uchar *mapped = f.map(0, f.size());
            return mapped && whole(QFileInfo(path).fileName(), QByteArrayView(mapped, f.size()));
        };
        // What the folder holds that is no whole store and no file of the
        // writer's own temporary form.
        const QRegularExpression temporary(QStringLiteral("^(a|large|zz)\\.html\\.qmt\\.qm~[0-9a-z]{13}\\.part$"));
        const auto notWhole = [&](const QString &folder) {
            QStringList wrong;
            for (const QString &name : QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden
                                                               | QDir::System))
                if (!temporary.match(name).hasMatch() && !holdsWhole(folder + QLatin1Char('/') + name))
                    wrong << QStringLiteral("%1 (%2 bytes)")
                                 .arg(name)
                                 .arg(QFileInfo(folder + QLatin1Char('/') + name).size());
            return wrong.join(QLatin1String(", "));
        };

        QString out;
        QByteArray caught; // the file the run was writing when it was held
        for (int attempt = 0; attempt < 10 && caught.isEmpty(); ++attempt) {
            out = pagesRoot + QStringLiteral("/pages%1").arg(attempt);
            QProcess run;
            run.setStandardOutputFile(QProcess::nullDevice());
            run.start(QStringLiteral(QM_BIN_DIR "/qmtool"), {"unpack", project, out});
            QVERIFY(run.waitForStarted());
            const qint64 pid = run.processId();
            const QDeadlineTimer deadline(60000);
            bool firstWhole = false;
            while (!(firstWhole = readFile(out + "/a.html.qmt") == first) && processState(pid) != 'Z'
                   && !deadline.hasExpired())
                QThread::msleep(1);
            QVERIFY2(firstWhole || processState(pid) == 'Z', "timed out waiting for the first store to be whole");
            QVERIFY2(firstWhole, "the run ended before its first store was whole");
            QCOMPARE(::kill(pid_t(pid), SIGSTOP), 0);
            const char state = waitUntilStoppedOrEnded(pid);
            QVERIFY2(state != 0, "timed out waiting for the run to stop");
            if (state == 'T')
                caught = fileBeingWritten(pid, out);
            run.kill();
            QVERIFY2(run.waitForFinished(60000), "timed out waiting for the killed run to end");
            const QString left = notWhole(out);
            QVERIFY2(left.isEmpty(), qPrintable(QStringLiteral("not whole after the kill: ") + left));
            QVERIFY(holdsWhole(out + "/a.html.qmt"));
        }
        QVERIFY2(!caught.isEmpty(), "no run was held in the middle of a store in 10 tries");

        // A later pack of the folder packs only whole stores.
        const QString packed = dir.filePath("packed.qmp");
        QCOMPARE(qmtool({"pack", out, packed}).exitCode, 0);
        QFile packedFile(packed);
        QVERIFY(packedFile.open(QIODevice::ReadOnly));
        const uchar *mapped = packedFile.map(0, packedFile.size());
        QVERIFY(mapped);
        QBuffer buffer;
        buffer.setData(QByteArray::fromRawData(reinterpret_cast<const char *>(mapped), packedFile.size()));
        QVERIFY(buffer.open(QIODevice::ReadOnly));
        QMap<QString, QByteArray> pages;
        QString error;
        QVERIFY2(UnpackProjectPages(buffer, &pages, nullptr, &error), qPrintable(error));
        QVERIFY(pages.contains("a.html.qmt"));
        for (auto it = pages.constBegin(); it != pages.constEnd(); ++it)
            QVERIFY2(whole(it.key(), *it), qPrintable(it.key() + QLatin1String(" packed cut short")));

        // The next unpacking into the folder removes a leftover of a writer
        // killed there (no writer holds it) and leaves every store whole.
        writeFile(out + "/large.html.qmt.qm~000000000000a.part", "left by a writer that was killed");
        const Run again = qmtool({"unpack", project, out});
        QCOMPARE(again.exitCode, 0);
        QCOMPARE(QDir(out).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 (QStringList{"a.html.qmt", "large.html.qmt", "zz.html.qmt"}));
        QCOMPARE(notWhole(out), QString());
    }

    // Unpacked into a folder that is kept, the pages are looked after by the
    // replacing writer, and the folder is read for the leftovers of killed
    // writers once, not once per page (which grows with the square of the
    // pages).
    void aKeptUnpackReadsItsFolderOnce()
    {
        QTemporaryDir dir;
        QByteArray project = Signatures::Project + "\a";
        for (int i = 0; i < 50; ++i) {
            const QByteArray store = "p" + QByteArray::number(i) + ".html\aTitle\a\a";
            project += QByteArray::number(store.size()) + "\a" + store;
        }
        writeFile(dir.filePath("site.qmp"), project);
        const QString pages = dir.filePath("pages");
        QVERIFY(QDir().mkpath(pages));
        const FolderReads reads;
        QString error;
        QVERIFY2(UnpackProjectFile(dir.filePath("site.qmp"), pages, nullptr, &error, UnpackFolder::Kept),
                 qPrintable(error));
        QCOMPARE(PageStoreFiles(pages).size(), 50);
        QCOMPARE(reads.of(QFileInfo(pages).canonicalFilePath()), 1);
    }

    // A project file that is a pipe (or a device) is refused at once by
    // every reader of project files, with a message; nothing waits for a
    // writer. Bounds below only turn a reader that waits into a failure
    // instead of a test that never ends: a reader left waiting is let go by
    // a writer that opens and closes the pipe.
    void pipeIsNoProjectFile()
    {
        QTemporaryDir dir;
        const QString pipe = dir.filePath("site.qmp");
        QVERIFY(::mkfifo(QFile::encodeName(pipe).constData(), 0600) == 0);
        const QString told = QStringLiteral("%1 could not be opened: it is not a regular file").arg(pipe);
        const auto letGo = [&] {
            const int fd = ::open(QFile::encodeName(pipe).constData(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0)
                ::close(fd);
        };
        const auto atOnce = [&](const std::function<QString()> &read) {
            std::future<QString> done = std::async(std::launch::async, read);
            if (done.wait_for(std::chrono::seconds(10)) == std::future_status::ready)
                return done.get();
            letGo();
            done.get();
            return QStringLiteral("the read waited on the pipe");
        };

        StorageTest::Site site;
        const QString unpack = atOnce([&] {
            QString error;
            return UnpackProjectFile(pipe, dir.filePath("pages"), nullptr, &error) ? QString() : error;
        });
        QVERIFY2(unpack.startsWith(told), qPrintable(unpack));
        const QString opened = atOnce([&] {
            QString error;
            return OpenSite(site.state, pipe, nullptr, &error) ? QString() : error;
        });
        QVERIFY2(opened.startsWith(told), qPrintable(opened));
        QCOMPARE(site.state.work.workName(), QStringLiteral("untitled.1234")); // the site stays as it was

        for (const QStringList &args : {QStringList{"unpack", pipe, dir.filePath("out")},
                                        QStringList{"output", pipe, dir.filePath("site")}}) {
            const Run r = qmtool(args, 10000);
            if (r.err == "timed out")
                letGo();
            QCOMPARE(r.status, QProcess::NormalExit);
            QCOMPARE(r.exitCode, 1);
            QVERIFY2(r.err.contains(told.toUtf8()), r.err.constData());
        }
    }

    // A path named on the command line (or a page name given with --page)
    // is shown in a failure's message through the message writer: its line
    // breaks and the characters that turn the line come out escaped, not as
    // the locale's bytes of them. Each row names a folder that is not there
    // or a file where a folder must be, its name holding them.
    void pathsInMessagesAreShownEscaped_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("told");
        // <none>: a folder named with odd characters that is not there;
        // <file>: a file named so; <in>: a folder named so that holds
        // site.qmp (one page, a.html), bad.qmp (a page length that is no
        // number) and blank.dat (a page store); <dir>: the test's folder.
        QTest::newRow("blank-page OUT") << QStringList{"blank-page", "<none>/blank.dat"} << "<none>/blank.dat: ";
        QTest::newRow("unpack DIR") << QStringList{"unpack", "<in>/site.qmp", "<file>/pages"}
                                    << "cannot create <file>/pages";
        QTest::newRow("page-roundtrip IN") << QStringList{"page-roundtrip", "<none>/in.dat", "<dir>/out.dat"}
                                           << "<none>/in.dat: ";
        QTest::newRow("page-roundtrip OUT") << QStringList{"page-roundtrip", "<in>/blank.dat", "<none>/out.dat"}
                                            << "<none>/out.dat: ";
        QTest::newRow("output IN missing") << QStringList{"output", "<none>/site.qmp", "<dir>/site"}
                                           << "<none>/site.qmp";
        QTest::newRow("output IN not unpacked") << QStringList{"output", "<in>/bad.qmp", "<dir>/site"}
                                                << "<in>/bad.qmp: The project file is damaged";
        QTest::newRow("output --page") << QStringList{"output", "<in>/site.qmp", "<dir>/site", "--page", "<name>.html"}
                                       << "<in>/site.qmp: no page called <name>.html";
        QTest::newRow("output OUTDIR") << QStringList{"output", "<in>/site.qmp", "<file>/site"}
                                       << "cannot create the folder <file>/site";
        QTest::newRow("template IN a folder") << QStringList{"template", "<in>", "<dir>/t.qtp"}
                                              << "<in> could not be opened: it is not a regular file";
        QTest::newRow("unknown command") << QStringList{"<name>"} << "qmtool: unknown command <name>";
    }
    void pathsInMessagesAreShownEscaped()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, told);
        QTemporaryDir dir;
        const QString odd = MessageText::OddName;
        const auto place = [&](QString text, const QString &name) {
            return text.replace("<in>", dir.filePath("in-" + name))
                .replace("<file>", dir.filePath("file-" + name))
                .replace("<none>", dir.filePath("none-" + name))
                .replace("<name>", name)
                .replace("<dir>", dir.path());
        };
        const QString in = place("<in>", odd);
        QVERIFY(QDir().mkpath(in));
        const QByteArray page = "a.html\aTitle\a\a";
        const QByteArray head = "Ember-Fen Quill Market V1.24\a";
        writeFile(in + "/site.qmp", head + QByteArray::number(page.size()) + "\a" + page);
        writeFile(in + "/bad.qmp", head + "nine\a" + page);
        writeFile(in + "/blank.dat", BlankPageStore::bytes());
        writeFile(place("<file>", odd), "a file, not a folder");
        QStringList placed;
        for (const QString &a : args)
            placed << place(a, odd);

        // The locale's encoding is UTF-8: a character left raw would be
        // written as its UTF-8 bytes.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("LC_ALL", "C.UTF-8");
        const Run r = qmtool(placed, 60000, environment);
        QCOMPARE(r.status, QProcess::NormalExit);
        QCOMPARE(r.exitCode, QString(QTest::currentDataTag()) == "unknown command" ? 2 : 1);
        const QString err = QString::fromUtf8(r.err);
        QVERIFY2(err.contains(place(told, MessageText::OddNameShown)), qPrintable(err));
        const QString raw = MessageText::firstRawCharacter(err);
        QVERIFY2(raw.isEmpty(), qPrintable(raw));
        QVERIFY(!QFileInfo::exists(place("<none>", odd)));
    }

    void templateCommands()
    {
        QTemporaryDir dir;
        Page page;
        page.settings.pageTitle = "T";
        const QByteArray store = ComposePageStore(page, "index.html", WorkFolder());
        writeFile(dir.path() + "/index.html.qmt", store);
        QCOMPARE(qmtool({"template", dir.path() + "/index.html.qmt", dir.path() + "/t.qtp"}).exitCode, 0);
        const QByteArray tpl = readFile(dir.path() + "/t.qtp");
        QCOMPARE(tpl.size(), store.size() + 27);
        QVERIFY(tpl.startsWith("Ember-Fen Quill Market V1.24 Template\a"));
        QCOMPARE(qmtool({"check-template", dir.path() + "/t.qtp"}).exitCode, 0);

        writeFile(dir.path() + "/short.qtp", "Ember-Fen Quill Market V1.24 Template");
        verifyRefused(qmtool({"check-template", dir.path() + "/short.qtp"}));
        verifyRefused(qmtool({"check-template", dir.path() + "/none.qtp"}));
        writeFile(dir.path() + "/nobel.qmt", "no terminator at all");
        verifyRefused(qmtool({"template", dir.path() + "/nobel.qmt", dir.path() + "/n.qtp"}));
        QVERIFY(!QFile::exists(dir.path() + "/n.qtp"));
    }

    // Damaged input never crashes or hangs a command.
    void damagedInputEndsCleanly()
    {
        QTemporaryDir dir;
        Site site;
        site.state.pageToSave = site.state.loadedPageName = "index.html";
        QVERIFY(SavePageStore(richPage(site), site.state));
        const QByteArray store = readFile(site.file("index.html.qmt"));
        QByteArray scrambled = store;
        for (int i = 7; i < scrambled.size(); i += 13)
            scrambled[i] = char(scrambled[i] ^ 0x5a);
        const QList<QByteArray> inputs = {store.left(store.size() / 2), scrambled, QByteArray(5000, '\a'),
                                          QByteArray("9999999999\a\a\a"), QByteArray()};
        for (const QByteArray &input : inputs) {
            writeFile(dir.path() + "/in", input);
            const QStringList commands[] = {
                {"page-roundtrip", dir.path() + "/in", dir.path() + "/out"},
                {"unpack", dir.path() + "/in", dir.path() + "/unpacked"},
                {"template", dir.path() + "/in", dir.path() + "/out.qtp"},
                {"check-template", dir.path() + "/in"},
            };
            for (const QStringList &args : commands) {
                const Run r = qmtool(args);
                QCOMPARE(r.status, QProcess::NormalExit);
                QVERIFY2(r.exitCode == 0 || r.exitCode == 1, qPrintable(args.join(' ')));
            }
            const QByteArray project = "Ember-Fen Quill Market V1.24\a" + input;
            writeFile(dir.path() + "/in.qmp", project);
            const Run r = qmtool({"unpack", dir.path() + "/in.qmp", dir.path() + "/p"});
            QCOMPARE(r.status, QProcess::NormalExit);
        }
        verifyRefused(qmtool({"page-roundtrip", dir.path() + "/none", dir.path() + "/out"}));
        verifyRefused(qmtool({"page-roundtrip"}));
    }

    void blankPageStoreIsInstalledAsGenerated()
    {
        Q_INIT_RESOURCE(resources);
        const QByteArray committed = readFile(QStringLiteral(QM_SOURCE_DIR "/resources/data/blank1.dat"));
        QCOMPARE(committed, BlankPageStore::bytes());
        QFile resource(QStringLiteral(":/data/blank1.dat"));
        QVERIFY(resource.open(QIODevice::ReadOnly));
        QCOMPARE(resource.readAll(), committed);

        Site site;
        Page page;
        QVERIFY(LoadPageFromBytes(page, site.state, committed).isEmpty());
        QCOMPARE(page.settings.backgroundColor, 16777215);
        QCOMPARE(page.settings.linkColor, 16711680);
        QCOMPARE(page.settings.visitedLinkColor, 8388736);
        QCOMPARE(page.settings.currency, QByteArray("$ : US Dollar : USD"));
        QCOMPARE(page.settings.pageWidth, QByteArray("595"));
        QCOMPARE(page.settings.showQtyBox, qint16(0));
        QVERIFY(page.settings.backgroundImage.isEmpty());
        QCOMPARE(page.sectionCount(), 1);
        QVERIFY(page.slot(0).paragraph(1).visible);
        QVERIFY(!page.slot(0).paragraph(2).visible);
        QCOMPARE(page.slot(0).paragraph(1).fontName, QByteArray("Arial"));
        QCOMPARE(page.slot(0).paragraph(1).fontSize, 12.f);
        QCOMPARE(page.slot(0).button.caption, Marks::NormalCaption);
        QCOMPARE(QDir(site.state.work.path()).entryList(QDir::Files), QStringList{});
    }

    void freshWorkFoldersNeverReuseAFolder()
    {
        QTemporaryDir root;
        // Leave only one free number: every other name is taken.
        for (int n = 1000; n <= 9999; ++n)
            if (n != 4321)
                QDir().mkpath(root.path() + "/untitled." + QString::number(n));
        writeFile(root.path() + "/untitled.4321/keep", "x");
        QDir(root.path() + "/untitled.4321").removeRecursively();
        ProgramState state;
        QString error;
        QVERIFY(CreateFreshWorkFolder(state, root.path(), "untitled", &error));
        QCOMPARE(state.work.workName(), QString("untitled.4321"));
        QCOMPARE(state.work.siteName(), QString("untitled"));
        QVERIFY(QFileInfo(state.work.path()).isDir());
        // All taken now: refused, state kept.
        ProgramState other;
        QVERIFY(!CreateFreshWorkFolder(other, root.path(), "untitled", &error));
        QVERIFY(!other.work.isValid());
    }

    void foldersAreRemovedOnlyInsideTheWorkRoot()
    {
        QTemporaryDir outer;
        const QString root = outer.path() + "/bin";
        QDir().mkpath(root + "/site.1234");
        writeFile(outer.path() + "/precious/file", "keep");
        writeFile(root + "/site.1234/page.qmt", "x");
        QVERIFY(!WorkFolder(root, "").removeAll());
        QVERIFY(!WorkFolder(root, "..").removeAll());
        QVERIFY(!WorkFolder(root, "../precious").removeAll());
        QVERIFY(!WorkFolder("", "precious").removeAll());
        QVERIFY(QFile::exists(outer.path() + "/precious/file"));
        QVERIFY(QFile::exists(root + "/site.1234/page.qmt"));
        QVERIFY(WorkFolder(root, "site.1234").removeAll());
        QVERIFY(!QFileInfo::exists(root + "/site.1234"));
        QVERIFY(QFileInfo(root).isDir());
    }
};

QTEST_GUILESS_MAIN(TestStorageTools)
#include "test_storagetools.moc"
