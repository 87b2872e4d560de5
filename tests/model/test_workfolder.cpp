// What the working folder keeps for a file that could not take its text goes
// only with the file: where the operating system refuses the delete, the file
// and what is kept for it both stay. As root the working folder is made a
// read-only mount of its own (in this process's private mount namespace); a
// folder standing in the file's place refuses the delete anywhere. A page
// switch deletes the section files of the page left however they came into
// the folder, and where the deletes are refused it loses none of them.

#include "model/filestesting.h"
#include "model/workfolder.h"
#include "support/foldersnapshot.h"
#include "support/privatemounts.h"
#include "support/irregularfiles.h"
#include "support/nowatch.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <optional>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>


namespace {

// Set by main(): this process has mount points of its own.
bool g_privateMounts = false;

QByteArray onDisk(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// A file made by path, as another program makes it.
bool makeFile(const QString &path, const QByteArray &bytes = "made")
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const bool whole = ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
    return ::close(fd) == 0 && whole;
}

QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// How many events a watch of a folder queues before it falls behind.
int watchQueue()
{
    QFile f(QStringLiteral("/proc/sys/fs/inotify/max_queued_events"));
    return f.open(QIODevice::ReadOnly) ? f.readAll().trimmed().toInt() : 0;
}

// While alive, the working folder's listing gets its entries as a file
// system that gives no entry types does, and the file at `removed` is
// removed as the listing reaches it, before the listing can look at it.
class NoEntryTypes
{
public:
    explicit NoEntryTypes(const QString &removed) : m_real(Files::Testing::listEntry)
    {
        path() = QFile::encodeName(removed);
        name() = QFile::encodeName(QFileInfo(removed).fileName());
        done() = false;
        Files::Testing::listEntry = [](DIR *listing) -> dirent * {
            const dirent *entry = ::readdir(listing);
            if (!entry)
                return nullptr;
            static dirent untyped;
            untyped.d_ino = entry->d_ino;
            untyped.d_off = entry->d_off;
            untyped.d_reclen = entry->d_reclen;
            untyped.d_type = DT_UNKNOWN;
            std::strncpy(untyped.d_name, entry->d_name, sizeof untyped.d_name - 1);
            untyped.d_name[sizeof untyped.d_name - 1] = '\0';
            if (name() == untyped.d_name && ::unlink(path().constData()) == 0)
                done() = true;
            return &untyped;
        };
    }
    NoEntryTypes(const NoEntryTypes &) = delete;
    NoEntryTypes &operator=(const NoEntryTypes &) = delete;
    ~NoEntryTypes() { Files::Testing::listEntry = m_real; }
    // Whether the file was removed during the listing.
    bool removed() const { return done(); }

private:
    static QByteArray &path()
    {
        static QByteArray p;
        return p;
    }
    static QByteArray &name()
    {
        static QByteArray n;
        return n;
    }
    static bool &done()
    {
        static bool d = false;
        return d;
    }
    Files::Testing::ReadEntry m_real;
};

// While alive, each look at an entry named `name` whose type a folder read
// did not give fails as on a disk with a bad sector (EIO).
class FailingLookUps
{
public:
    explicit FailingLookUps(const QByteArray &name) : m_real(Files::Testing::lookUpEntry)
    {
        failing() = name;
        Files::Testing::lookUpEntry = [](int folder, const char *entry, struct stat *info) {
            if (failing() == entry) {
                errno = EIO;
                return -1;
            }
            return ::fstatat(folder, entry, info, AT_SYMLINK_NOFOLLOW);
        };
    }
    FailingLookUps(const FailingLookUps &) = delete;
    FailingLookUps &operator=(const FailingLookUps &) = delete;
    ~FailingLookUps() { Files::Testing::lookUpEntry = m_real; }

private:
    static QByteArray &failing()
    {
        static QByteArray name;
        return name;
    }
    Files::Testing::LookAt m_real;
};

} // namespace

class TestWorkFolder : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void refusedDeleteKeepsTheFileAndItsText_data()
    {
        QTest::addColumn<bool>("readOnly"); // else a folder in the file's place
        QTest::newRow("read-only working folder") << true;
        QTest::newRow("a folder in the file's place") << false;
    }
    void refusedDeleteKeepsTheFileAndItsText()
    {
        QFETCH(bool, readOnly);
        if (readOnly && !g_privateMounts)
            QSKIP("a read-only mount needs root and a private mount namespace");
        QTemporaryDir root;
        QVERIFY(root.isValid());
        const WorkFolder work(root.path(), QStringLiteral("site.1000"));
        QVERIFY(work.create());
        const QString name = QStringLiteral("01.tmp");
        const QString file = work.filePath(name);
        QByteArray before = "Alpha one";
        if (readOnly) {
            QVERIFY(work.writeFile(name, before, WorkFolder::OnFailure::Refuse));
        } else {
            before = "<missing>";
            QVERIFY(QDir().mkpath(file + QStringLiteral("/in-the-way")));
        }
        PrivateMounts::Mounts mounts;
        if (readOnly)
            QVERIFY(mounts.bind(work.path()));

        // Typed while the file cannot take it: the folder keeps it.
        QString error;
        QVERIFY(!work.writeFile(name, "Alpha one, typed", WorkFolder::OnFailure::Keep, &error));
        QVERIFY(!error.isEmpty());
        QCOMPARE(work.unwrittenFiles(), QStringList{name});

        // The delete is refused: the file stays, and so does what it lacks.
        QVERIFY(!work.removeFile(name));
        QCOMPARE(work.unwrittenFiles(), QStringList{name});
        QCOMPARE(work.read(name).bytes, QByteArray("Alpha one, typed"));
        QCOMPARE(work.fileSize(name), qint64(16));
        if (readOnly)
            QCOMPARE(onDisk(file), before);
        else
            QVERIFY(QFileInfo(file).isDir());

        // Once the file can go, both go.
        if (readOnly)
            mounts.unmountAll();
        else
            QVERIFY(QDir(file).removeRecursively());
        QVERIFY(work.removeFile(name));
        QVERIFY(work.unwrittenFiles().isEmpty());
        QVERIFY(!QFileInfo::exists(file));
        QCOMPARE(work.fileSize(name), qint64(-1));
        QVERIFY(work.read(name).bytes.isEmpty());
    }

    // A page switch on a site of many pages deletes the section files of
    // the page left, however they came into the working folder since the
    // last one: written through the folder, made or renamed into place by
    // another program, in a working folder put in the place of the one
    // cleared before, or more of them than a watch of the folder keeps
    // track of. It spares the files it is told to keep until a later
    // switch, deletes links of those names (never what they point to),
    // and leaves the page stores, a folder of such a name and the
    // look-alikes be. Three switches in a row.
    void sectionFilesOfThePageLeftGo_data()
    {
        QTest::addColumn<QString>("arrival");
        QTest::newRow("written through the folder") << "written";
        QTest::newRow("made by another program") << "made";
        QTest::newRow("renamed into place") << "renamed";
        QTest::newRow("working folder replaced") << "replaced";
        QTest::newRow("more than the watch keeps track of") << "many";
    }
    void sectionFilesOfThePageLeftGo()
    {
        QFETCH(QString, arrival);
        QTemporaryDir root;
        QTemporaryDir outside;
        QVERIFY(root.isValid() && outside.isValid());
        const WorkFolder work(root.path(), QStringLiteral("site.1000"));
        QVERIFY(work.create());
        QVERIFY(work.createImagesFolder());
        // The site: many page stores, and names a clear leaves alone.
        const QStringList lookAlikes = {QStringLiteral("notes.tmpl"), QStringLiteral("alt0.tmp.bak"),
                                        QStringLiteral("01.tmp.qm~0000000AB12CD.part")};
        QStringList stays = lookAlikes + QStringList{QStringLiteral("images"), QStringLiteral("folder.tmp")};
        for (int page = 0; page < 2000; ++page)
            stays << QStringLiteral("page%1.html.qmt").arg(page);
        stays.sort();
        const auto makeSite = [&] {
            for (int page = 0; page < 2000; ++page)
                QVERIFY(makeFile(work.filePath(QStringLiteral("page%1.html.qmt").arg(page))));
            QVERIFY(QDir().mkpath(work.filePath(QStringLiteral("folder.tmp"))));
            for (const QString &name : lookAlikes)
                QVERIFY(makeFile(work.filePath(name)));
        };
        makeSite();
        QVERIFY(makeFile(outside.filePath(QStringLiteral("theirs.tmp")), "outside"));
        // The section files of a page, shown before the first switch.
        for (const QString &name : {QStringLiteral("01.tmp"), QStringLiteral("alt0.tmp"), QStringLiteral("UP.TMP")})
            QVERIFY(makeFile(work.filePath(name)));

        const int queue = arrival == QLatin1String("many") ? watchQueue() : 0;
        if (arrival == QLatin1String("many") && (queue <= 0 || queue > 200000))
            QSKIP("the watch's queue is not known or too long to fill here");
        const auto arrive = [&](int round) {
            const QStringList names = {QStringLiteral("%1.tmp").arg(round + 1), QStringLiteral("url%1.tmp").arg(round),
                                       QStringLiteral("keep.tmp"), QStringLiteral(".tmp")};
            if (arrival == QLatin1String("replaced")) {
                QVERIFY(QDir().rename(work.path(), outside.filePath(QStringLiteral("before%1").arg(round))));
                QVERIFY(work.create());
                QVERIFY(work.createImagesFolder());
                makeSite();
            }
            for (const QString &name : names) {
                if (arrival == QLatin1String("written")) {
                    QVERIFY(work.writeFile(name, "written", WorkFolder::OnFailure::Refuse));
                } else if (arrival == QLatin1String("renamed")) {
                    QVERIFY(makeFile(work.filePath(QStringLiteral("incoming"))));
                    QCOMPARE(::rename(QFile::encodeName(work.filePath(QStringLiteral("incoming"))).constData(),
                                      QFile::encodeName(work.filePath(name)).constData()),
                             0);
                } else {
                    QVERIFY(makeFile(work.filePath(name)));
                }
            }
            // A link of a section file's name, and with "many" more names
            // than the watch can tell.
            QVERIFY(QFile::link(outside.filePath(QStringLiteral("theirs.tmp")), work.filePath(QStringLiteral("sid0.tmp"))));
            for (int i = 0; i < queue + 16; ++i)
                QVERIFY(makeFile(work.filePath(QStringLiteral("x%1.tmp").arg(i))));
        };

        for (int round = 0; round < 3; ++round) {
            if (round > 0)
                arrive(round);
            // The second switch spares a file the load writes over.
            const bool sparing = round == 1;
            work.clearSectionFiles(sparing ? QSet<QString>{QStringLiteral("keep.tmp")} : QSet<QString>());
            QStringList expected = stays;
            if (sparing) {
                expected << QStringLiteral("keep.tmp");
                expected.sort();
            }
            const QStringList found = entries(work.path());
            const QSet<QString> foundSet(found.cbegin(), found.cend()), expectedSet(expected.cbegin(), expected.cend());
            QCOMPARE(QSet<QString>(foundSet).subtract(expectedSet), QSet<QString>()); // left behind
            QCOMPARE(QSet<QString>(expectedSet).subtract(foundSet), QSet<QString>()); // lost
            QCOMPARE(found, expected);
            QCOMPARE(onDisk(outside.filePath(QStringLiteral("theirs.tmp"))), QByteArray("outside"));
        }
    }

    // A switch whose deletes the file system refuses (a read-only mount)
    // deletes nothing and loses nothing: every file stays as it was, the
    // load that follows cannot write and says so, and once the folder can
    // change again the next switch deletes them all. At the first switch
    // (the folder read whole) and at a later one.
    void refusedClearLosesNothing_data()
    {
        QTest::addColumn<bool>("laterSwitch");
        QTest::newRow("first switch") << false;
        QTest::newRow("later switch") << true;
    }
    void refusedClearLosesNothing()
    {
        QFETCH(bool, laterSwitch);
        if (!g_privateMounts)
            QSKIP("a read-only mount needs root and a private mount namespace");
        QTemporaryDir root;
        QVERIFY(root.isValid());
        const WorkFolder work(root.path(), QStringLiteral("site.1000"));
        QVERIFY(work.create());
        QVERIFY(makeFile(work.pageStorePath("index.html"), "page store"));
        if (laterSwitch)
            work.clearSectionFiles();
        const QStringList files = {QStringLiteral("01.tmp"), QStringLiteral("alt0.tmp"), QStringLiteral("url0.tmp")};
        for (const QString &name : files)
            QVERIFY(work.writeFile(name, "text of " + name.toUtf8(), WorkFolder::OnFailure::Refuse));
        const QMap<QString, QByteArray> before = folderSnapshot(work.path());
        {
            PrivateMounts::Mounts mounts;
            QVERIFY(mounts.bind(work.path()));
            work.clearSectionFiles();
            QCOMPARE(folderSnapshot(work.path()), before);
            QString error;
            QVERIFY(!work.writeFile(QStringLiteral("11.tmp"), "the next page", WorkFolder::OnFailure::Refuse, &error));
            QVERIFY2(error.contains(qt_error_string(EROFS)), qPrintable(error));
            QCOMPARE(folderSnapshot(work.path()), before);
        }
        work.clearSectionFiles();
        QCOMPARE(entries(work.path()), QStringList{QStringLiteral("index.html.qmt")});
        QCOMPARE(onDisk(work.pageStorePath("index.html")), QByteArray("page store"));
    }

    // What a read tells of a file it cannot give: a missing one is missing
    // (an empty text, no message), a link in its place is none of the
    // folder's own, a folder in its place is a failure of that file, and a
    // working folder or images folder that cannot be opened is a failure of
    // that folder, named as such, never of the file (which may not exist).
    void readsTellWhatIsWrong_data()
    {
        QTest::addColumn<QString>("setUp");
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("result");
        QTest::addColumn<bool>("folderFailed");
        QTest::addColumn<QString>("told"); // %1 the working folder
        using R = WorkFileRead::Status;
        QTest::newRow("missing file") << "" << "url0.tmp" << int(R::Missing) << false << "";
        QTest::newRow("missing picture") << "" << "images/none.png" << int(R::Missing) << false << "";
        QTest::newRow("link in the file's place")
            << "file link" << "01.tmp" << int(R::LinkInPlace) << false
            << "%1/01.tmp is a symbolic link or leads through one; the working folder follows no link";
        QTest::newRow("folder in the file's place") << "file folder" << "01.tmp" << int(R::Failed) << false
                                                    << "Is a directory";
        QTest::newRow("pipe in the file's place") << "file pipe" << "01.tmp" << int(R::Failed) << false
                                                  << "it is not a regular file";
        QTest::newRow("socket in the file's place") << "file socket" << "01.tmp" << int(R::Failed) << false
                                                    << "it is not a regular file";
        QTest::newRow("device in the file's place") << "file device" << "01.tmp" << int(R::Failed) << false
                                                    << "it is not a regular file";
        QTest::newRow("working folder a link")
            << "work link" << "01.tmp" << int(R::Failed) << true
            << "The working folder %1 is a symbolic link; the working folder follows no link.";
        QTest::newRow("working folder a file") << "work file" << "01.tmp" << int(R::Failed) << true
                                               << "The working folder %1 cannot be opened: Not a directory";
        QTest::newRow("images folder a link")
            << "images link" << "images/pic.png" << int(R::LinkInPlace) << true
            << "The folder %1/images is a symbolic link; the working folder follows no link.";
    }
    void readsTellWhatIsWrong()
    {
        QFETCH(QString, setUp);
        QFETCH(QString, file);
        QFETCH(int, result);
        QFETCH(bool, folderFailed);
        QFETCH(QString, told);
        QTemporaryDir root;
        QTemporaryDir outside;
        const WorkFolder work(root.path(), QStringLiteral("site.1000"));
        QVERIFY(work.create());
        QVERIFY(work.createImagesFolder());
        auto writeTo = [](const QString &path, const QByteArray &bytes) {
            QFile f(path);
            return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
        };
        QVERIFY(writeTo(outside.filePath(QStringLiteral("01.tmp")), "outside"));
        QVERIFY(writeTo(outside.filePath(QStringLiteral("pic.png")), "outside"));
        if (setUp == QLatin1String("file link")) {
            QVERIFY(QFile::link(outside.filePath(QStringLiteral("01.tmp")), work.filePath(file)));
        } else if (setUp == QLatin1String("file folder")) {
            QVERIFY(QDir().mkdir(work.filePath(file)));
        } else if (setUp == QLatin1String("file pipe")) {
            QCOMPARE(::mkfifo(QFile::encodeName(work.filePath(file)).constData(), 0644), 0);
        } else if (setUp == QLatin1String("file socket")) {
            QVERIFY(IrregularFiles::makeSocket(work.filePath(file)));
        } else if (setUp == QLatin1String("file device")) {
            if (!IrregularFiles::makeDevice(work.filePath(file)))
                QSKIP("making a device needs root");
        } else if (setUp == QLatin1String("work link") || setUp == QLatin1String("work file")) {
            QVERIFY(QDir(work.path()).removeRecursively());
            if (setUp == QLatin1String("work link"))
                QVERIFY(QFile::link(outside.path(), work.path()));
            else
                QVERIFY(writeTo(work.path(), "a file"));
        } else if (setUp == QLatin1String("images link")) {
            QVERIFY(QDir(work.imagesPath()).removeRecursively());
            QVERIFY(QFile::link(outside.path(), work.imagesPath()));
        }
        told.replace(QLatin1String("%1"), work.path());

        // Every read of the same kind tells the same, the files of a folder
        // that cannot be opened included.
        WorkFolder::Reader reader(work);
        for (const QString &name : {file, file, QStringLiteral("images/other.png"), QStringLiteral("alt3.tmp")}) {
            if (name != file && !folderFailed)
                continue;
            if (name == QLatin1String("alt3.tmp") && setUp == QLatin1String("images link"))
                continue; // not in the images folder
            const WorkFileRead read = reader.read(name);
            QCOMPARE(int(read.status), result);
            QVERIFY(read.bytes.isEmpty());
            QCOMPARE(read.folderFailed, folderFailed);
            QCOMPARE(read.ok(), result == int(WorkFileRead::Status::Missing));
            QCOMPARE(read.error, told);
        }
        const WorkFileRead once = work.read(file);
        QCOMPARE(int(once.status), result);
        QCOMPARE(once.error, told);
        QCOMPARE(once.folderFailed, folderFailed);

        // Whether the file is there to be read: not, for what the read
        // cannot give; it tells what the read tells (a missing file, that it
        // is missing), never that something is merely there.
        QString unread;
        QVERIFY(!work.canRead(file, &unread));
        WorkFileRead asRead = once;
        if (result == int(WorkFileRead::Status::Missing))
            asRead.error = qt_error_string(ENOENT);
        QCOMPARE(unread, work.readFailure(file, asRead));

        // A reader looks at a folder that cannot be opened once: the folder
        // put right meanwhile is the next reader's.
        if (setUp == QLatin1String("work link")) {
            QVERIFY(QFile::remove(work.path()));
            QVERIFY(work.create());
            QVERIFY(writeTo(work.filePath(file), "own"));
            QCOMPARE(int(reader.read(file).status), result);
            WorkFolder::Reader again(work);
            const WorkFileRead read = again.read(file);
            QCOMPARE(read.status, WorkFileRead::Status::Read);
            QCOMPARE(read.bytes, QByteArray("own"));
        }
    }

    // Each read of one reader answers for itself alone: after a read that
    // failed at the images folder (a link in its place), a paragraph file
    // with a folder in its place fails as that file, with its own reason,
    // and is no folder failure; and the other way round.
    void readsOfOneReaderAnswerEachForItself_data()
    {
        QTest::addColumn<bool>("pictureFirst");
        QTest::newRow("images folder, then the file") << true;
        QTest::newRow("the file, then the images folder") << false;
    }
    void readsOfOneReaderAnswerEachForItself()
    {
        QFETCH(bool, pictureFirst);
        QTemporaryDir root;
        QTemporaryDir outside;
        const WorkFolder work(root.path(), QStringLiteral("site.1000"));
        QVERIFY(work.create());
        QVERIFY(QFile::link(outside.path(), work.imagesPath()));
        QVERIFY(QDir().mkdir(work.filePath(QStringLiteral("01.tmp"))));

        WorkFolder::Reader reader(work);
        const auto readPicture = [&] {
            const WorkFileRead read = reader.read(QStringLiteral("images/pic.png"));
            QCOMPARE(read.status, WorkFileRead::Status::LinkInPlace);
            QVERIFY(read.folderFailed);
            QCOMPARE(read.error, QStringLiteral("The folder %1/images is a symbolic link; the working folder "
                                                "follows no link.").arg(work.path()));
        };
        const auto readParagraph = [&] {
            const WorkFileRead read = reader.read(QStringLiteral("01.tmp"));
            QCOMPARE(read.status, WorkFileRead::Status::Failed);
            QVERIFY(!read.folderFailed);
            QCOMPARE(read.error, qt_error_string(EISDIR));
        };
        for (int round = 0; round < 2; ++round) {
            if (pictureFirst)
                readPicture();
            readParagraph();
            if (!pictureFirst)
                readPicture();
        }
        // A file that reads after both is read whole, with nothing of them.
        QFile own(work.filePath(QStringLiteral("02.tmp")));
        QVERIFY(own.open(QIODevice::WriteOnly) && own.write("Beta two") == 8);
        own.close();
        const WorkFileRead read = reader.read(QStringLiteral("02.tmp"));
        QCOMPARE(read.status, WorkFileRead::Status::Read);
        QCOMPARE(read.bytes, QByteArray("Beta two"));
        QVERIFY(read.error.isEmpty());
        QVERIFY(!read.folderFailed);
    }

    // On a file system that gives no entry types the listing looks at each
    // entry: one removed between the folder read and that look is no entry,
    // and the listing goes on, whatever the look left in errno. Folders are
    // still told apart.
    void listingGoesOnPastAnEntryRemovedMeanwhile()
    {
        QTemporaryDir root;
        const WorkFolder work(root.path(), QStringLiteral("site.1000"));
        QVERIFY(work.create());
        QVERIFY(work.createImagesFolder());
        QStringList files = {QStringLiteral("a.html.qmt"), QStringLiteral("b.html.qmt"), QStringLiteral("c.html.qmt"),
                             QStringLiteral("01.tmp")};
        for (const QString &name : std::as_const(files)) {
            QFile f(work.filePath(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        NoEntryTypes noTypes(work.filePath(QStringLiteral("b.html.qmt")));
        WorkFolder::Reader reader(work);
        QStringList names;
        QString error;
        QVERIFY2(reader.list(&names, &error), qPrintable(error));
        QVERIFY(noTypes.removed());
        names.sort();
        files.removeOne(QStringLiteral("b.html.qmt"));
        files.sort();
        QCOMPARE(names, files);
    }

    // A section file on a file system that gives no entry types, which
    // cannot be looked at when a switch reads the folder (a bad sector), may
    // be a file: it is not deleted then, and it is tried again at each
    // later switch until it can be looked at, and goes then. With the
    // folder watched (a later switch does not read it) and without.
    void sectionFileThatCannotBeLookedAtIsTriedAgain_data()
    {
        QTest::addColumn<bool>("watched");
        QTest::newRow("folder watched") << true;
        QTest::newRow("no watch to be had") << false;
    }
    void sectionFileThatCannotBeLookedAtIsTriedAgain()
    {
        QFETCH(bool, watched);
        QTemporaryDir root;
        QVERIFY(root.isValid());
        const WorkFolder work(root.path(), QStringLiteral("site.1000"));
        QVERIFY(work.create());
        for (const QString &name : {QStringLiteral("index.html.qmt"), QStringLiteral("01.tmp"), QStringLiteral("02.tmp")})
            QVERIFY(makeFile(work.filePath(name)));
        std::optional<NoWatch> noWatch;
        if (!watched)
            noWatch.emplace();
        {
            const NoEntryTypes noTypes(work.filePath(QStringLiteral("nothing of this name")));
            const FailingLookUps failing("01.tmp");
            work.clearSectionFiles();
            QCOMPARE(entries(work.path()), (QStringList{"01.tmp", "index.html.qmt"}));
            // Still not to be looked at at the next switch.
            work.clearSectionFiles();
            QCOMPARE(entries(work.path()), (QStringList{"01.tmp", "index.html.qmt"}));
        }
        work.clearSectionFiles();
        QCOMPARE(entries(work.path()), QStringList{QStringLiteral("index.html.qmt")});
        QCOMPARE(onDisk(work.pageStorePath("index.html")), QByteArray("made"));
        if (!watched)
            QVERIFY(NoWatch::tries() >= 3);
    }

    // Where no watch of the folder can be had, each switch reads the folder
    // whole: the files made in it by another program, renamed into it, and
    // links of section files' names since the last switch all go.
    void switchesWithoutAWatchReadTheFolder()
    {
        QTemporaryDir root;
        QTemporaryDir outside;
        QVERIFY(root.isValid() && outside.isValid());
        const WorkFolder work(root.path(), QStringLiteral("site.1000"));
        QVERIFY(work.create());
        QVERIFY(makeFile(work.pageStorePath("index.html")));
        QVERIFY(makeFile(outside.filePath(QStringLiteral("theirs.tmp")), "outside"));
        const NoWatch noWatch;
        for (int round = 0; round < 3; ++round) {
            QVERIFY(makeFile(work.filePath(QStringLiteral("%1.tmp").arg(round + 1))));
            QVERIFY(makeFile(work.filePath(QStringLiteral("incoming"))));
            QCOMPARE(::rename(QFile::encodeName(work.filePath(QStringLiteral("incoming"))).constData(),
                              QFile::encodeName(work.filePath(QStringLiteral("url%1.tmp").arg(round))).constData()),
                     0);
            QVERIFY(QFile::link(outside.filePath(QStringLiteral("theirs.tmp")), work.filePath(QStringLiteral("sid0.tmp"))));
            work.clearSectionFiles();
            QCOMPARE(entries(work.path()), QStringList{QStringLiteral("index.html.qmt")});
        }
        QCOMPARE(NoWatch::tries(), 3);
        QCOMPARE(onDisk(outside.filePath(QStringLiteral("theirs.tmp"))), QByteArray("outside"));
    }

    // A reader holds the folders it opened while it lives, each once, and
    // closes them when it goes: reading many pages, each with its files and
    // two pictures, leaves no descriptor open.
    void readersCloseTheirFolders()
    {
        QTemporaryDir root;
        const WorkFolder work(root.path(), QStringLiteral("site.1000"));
        QVERIFY(work.create());
        QVERIFY(work.createImagesFolder());
        for (const QString &name : {QStringLiteral("01.tmp"), QStringLiteral("images/one.png"),
                                    QStringLiteral("images/two.png")}) {
            QFile f(work.filePath(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("bytes");
        }
        auto readPage = [&work] {
            WorkFolder::Reader reader(work);
            for (const QString &name : {QStringLiteral("01.tmp"), QStringLiteral("alt0.tmp"),
                                        QStringLiteral("images/one.png"), QStringLiteral("images/two.png")})
                reader.read(name);
        };
        auto openDescriptors = [] {
            return QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size();
        };
        readPage();
        const qsizetype before = openDescriptors();
        for (int page = 0; page < 20; ++page)
            readPage();
        QCOMPARE(openDescriptors(), before);
    }
};

int main(int argc, char **argv)
{
    // Before any thread starts: mount points of this process's own, seen by
    // no one else and gone with the process.
    g_privateMounts = PrivateMounts::enter();
    QCoreApplication app(argc, argv);
    TestWorkFolder test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_workfolder.moc"
