// The file layer's renames and rewrites where another writer or the file
// system gets in the way: a rename never replaces a file made just before
// it, whatever way the file system renames; the leftovers of killed writers
// are found beside a file named by a relative path too, and only names of
// the exact form the program makes are taken for them; a file system that
// keeps no permissions still takes whole files.

#include "model/files.h"
#include "model/filestesting.h"
#include "model/win1252.h"
#include "model/workfolder.h"
#include "support/filesizelimit.h"
#include "support/messagetext.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <optional>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

void put(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY2(f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size(), qPrintable(path));
}

QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// The file layer's rename as file systems do it that rename only over what
// is there (EINVAL), and make no links either (EPERM); when `makeAt` is
// set, a file made in the new name's place just before the rename; and,
// where the rename links, what another program does between the link and
// the removal of the old name (`afterLink`).
class RenameStandIns
{
public:
    enum Way { NoReplace, Linked, OwnNameFirst };
    enum AfterLink {
        Nothing,
        OldNameGone,        // the old name removed
        OldNameGoneNewTaken // and the new name given to a file of its own
    };
    RenameStandIns(Way way, const QByteArray &makeAt, AfterLink afterLink = Nothing)
        : m_rename(Files::Testing::renameExclusive), m_link(Files::Testing::linkName)
    {
        way_() = way;
        makeAt_() = makeAt;
        afterLink_() = afterLink;
        real_() = m_rename;
        realLink_() = m_link;
        Files::Testing::renameExclusive = [](int fromFolder, const char *from, int toFolder, const char *to) {
            if (!makeAt_().isEmpty()) {
                const int fd = ::open(makeAt_().constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
                if (fd >= 0) {
                    (void)!::write(fd, "made meanwhile", 14);
                    ::close(fd);
                }
            }
            if (way_() != NoReplace) {
                errno = EINVAL;
                return -1;
            }
            return real_()(fromFolder, from, toFolder, to);
        };
        Files::Testing::linkName = [](int fromFolder, const char *from, int toFolder, const char *to) {
            if (way_() == OwnNameFirst) {
                errno = EPERM;
                return -1;
            }
            const int linked = realLink_()(fromFolder, from, toFolder, to);
            if (linked == 0 && afterLink_() != Nothing)
                ::unlinkat(fromFolder, from, 0);
            if (linked == 0 && afterLink_() == OldNameGoneNewTaken) {
                ::unlinkat(toFolder, to, 0);
                const int fd = ::openat(toFolder, to, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
                if (fd >= 0) {
                    (void)!::write(fd, "made meanwhile", 14);
                    ::close(fd);
                }
            }
            return linked;
        };
    }
    RenameStandIns(const RenameStandIns &) = delete;
    RenameStandIns &operator=(const RenameStandIns &) = delete;
    ~RenameStandIns()
    {
        Files::Testing::renameExclusive = m_rename;
        Files::Testing::linkName = m_link;
    }

private:
    static Way &way_()
    {
        static Way way = NoReplace;
        return way;
    }
    static QByteArray &makeAt_()
    {
        static QByteArray path;
        return path;
    }
    static AfterLink &afterLink_()
    {
        static AfterLink after = Nothing;
        return after;
    }
    static Files::Testing::RenameCall &real_()
    {
        static Files::Testing::RenameCall call = nullptr;
        return call;
    }
    static Files::Testing::RenameCall &realLink_()
    {
        static Files::Testing::RenameCall call = nullptr;
        return call;
    }
    Files::Testing::RenameCall m_rename;
    Files::Testing::RenameCall m_link;
};

// fchmod of a Replacement's new file failing with `code` (0: the real call),
// counting its calls.
class ModeStandIn
{
public:
    explicit ModeStandIn(int code) : m_real(Files::Testing::changeMode)
    {
        code_() = code;
        calls() = 0;
        real_() = m_real;
        Files::Testing::changeMode = [](int fd, mode_t mode) {
            ++calls();
            if (code_() == 0)
                return real_()(fd, mode);
            errno = code_();
            return -1;
        };
    }
    ModeStandIn(const ModeStandIn &) = delete;
    ModeStandIn &operator=(const ModeStandIn &) = delete;
    ~ModeStandIn() { Files::Testing::changeMode = m_real; }
    static int &calls()
    {
        static int count = 0;
        return count;
    }

private:
    static int &code_()
    {
        static int code = 0;
        return code;
    }
    static Files::Testing::ChangeMode &real_()
    {
        static Files::Testing::ChangeMode call = nullptr;
        return call;
    }
    Files::Testing::ChangeMode m_real;
};

// The current folder for a while.
class InFolder
{
public:
    explicit InFolder(const QString &folder) : m_before(QDir::currentPath()) { QDir::setCurrent(folder); }
    InFolder(const InFolder &) = delete;
    InFolder &operator=(const InFolder &) = delete;
    ~InFolder() { QDir::setCurrent(m_before); }

private:
    QString m_before;
};

// A leftover of a killed writer of `target`, named as a Replacement names its
// new file.
QString leftoverOf(const QString &target, const char *token = "0000000ab12cd")
{
    return target + QStringLiteral(".qm~") + QLatin1String(token) + QStringLiteral(".part");
}

} // namespace

class TestFiles : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A working file renamed where a file of the new name is made just
    // before the rename (after any look at the name): that file is never
    // replaced, the rename is refused as "in the way", and the file keeps
    // its old name. With the name free it is renamed, and nothing else is
    // left in the folder. Each way the file system may rename. Where the
    // rename links and another program removes the old name meanwhile, the
    // file keeps the new one (the only name it has left), and a file that
    // program put at the new name is never taken for the rename's own.
    // Text kept for a file that is not on disk is never renamed onto a name
    // a file has. Messages show the names through the message writer.
    void renameNeverReplacesAFileMadeMeanwhile_data()
    {
        QTest::addColumn<int>("way");
        QTest::addColumn<QString>("meanwhile"); // "", "made", "kept", "old name gone", "new name taken"
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("told"); // %1 from, %2 to, as shown; "" renamed
        const struct { const char *name; RenameStandIns::Way way; } ways[] = {
            {"rename without replacing", RenameStandIns::NoReplace},
            {"no such rename, a link", RenameStandIns::Linked},
            {"no such rename nor links", RenameStandIns::OwnNameFirst}};
        const QString a = QStringLiteral("a.html.qmt"), b = QStringLiteral("b.html.qmt");
        const QString inTheWay = QStringLiteral("%1 was not renamed: %2 is in the way.");
        for (const auto &w : ways) {
            QTest::addRow("%s, name free", w.name) << int(w.way) << "" << a << b << "";
            QTest::addRow("%s, file made meanwhile", w.name) << int(w.way) << "made" << a << b << inTheWay;
        }
        QTest::newRow("no such rename, a link, old name gone after the link")
            << int(RenameStandIns::Linked) << "old name gone" << a << b << "";
        QTest::newRow("no such rename, a link, old name gone and new name taken after the link")
            << int(RenameStandIns::Linked) << "new name taken" << a << b
            << QStringLiteral("%1 could not be renamed to %2: ") + qt_error_string(ENOENT);
        QTest::newRow("kept text, name taken on disk") << int(RenameStandIns::NoReplace) << "kept" << a << b << inTheWay;
        const QString odd = MessageText::OddName;
        QTest::newRow("odd names, file made meanwhile")
            << int(RenameStandIns::NoReplace) << "made" << QStringLiteral("a") + odd + QStringLiteral(".html.qmt")
            << QStringLiteral("b") + odd + QStringLiteral(".html.qmt") << inTheWay;
        QTest::newRow("odd names, refused by the file system")
            << int(RenameStandIns::NoReplace) << "" << QStringLiteral("a") + odd + QStringLiteral(".html.qmt")
            << odd + QString(300, QLatin1Char('x')) + QStringLiteral(".html.qmt")
            << QStringLiteral("%1 could not be renamed to %2: ") + qt_error_string(ENAMETOOLONG);
    }
    void renameNeverReplacesAFileMadeMeanwhile()
    {
        QFETCH(int, way);
        QFETCH(QString, meanwhile);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, told);
        QTemporaryDir root;
        const WorkFolder work(root.path(), QStringLiteral("site.1000"));
        QVERIFY(work.create());
        const QString fromPath = work.filePath(from);
        const QString toPath = work.filePath(to);
        // Typed while the file can take nothing, until after the rename:
        // kept, with no file on disk.
        std::optional<FileSizeLimit> limit;
        if (meanwhile == QLatin1String("kept")) {
            put(toPath, "made meanwhile");
            limit.emplace(4);
            QVERIFY(!work.writeFile(from, "page a", WorkFolder::OnFailure::Keep));
            QVERIFY(!QFileInfo::exists(fromPath));
        } else {
            put(fromPath, "page a");
        }
        const RenameStandIns::AfterLink afterLink = meanwhile == QLatin1String("old name gone")
            ? RenameStandIns::OldNameGone
            : meanwhile == QLatin1String("new name taken") ? RenameStandIns::OldNameGoneNewTaken
                                                           : RenameStandIns::Nothing;

        QString error = QStringLiteral("stale"), reason = QStringLiteral("stale");
        bool renamed = false;
        {
            const RenameStandIns standIns(RenameStandIns::Way(way),
                                          meanwhile == QLatin1String("made") ? QFile::encodeName(toPath) : QByteArray(),
                                          afterLink);
            renamed = work.renameFile(from, to, &error, &reason);
        }
        limit.reset();
        if (!told.isEmpty()) {
            QVERIFY(!renamed);
            QCOMPARE(error, told.arg(Win1252::shownInMessage(from), Win1252::shownInMessage(to)));
            const QString raw = MessageText::firstRawCharacter(error);
            QVERIFY2(raw.isEmpty(), qPrintable(raw));
            QCOMPARE(reason, told.startsWith(QLatin1String("%1 could not be renamed"))
                                 ? told.mid(told.indexOf(QLatin1String(": ")) + 2)
                                 : QString());
        } else {
            QVERIFY2(renamed, qPrintable(error));
        }
        if (meanwhile == QLatin1String("kept")) {
            // The text stays with its file, and the file of the name taken as it was.
            QCOMPARE(work.unwrittenFiles(), QStringList{from});
            QCOMPARE(work.read(from).bytes, QByteArray("page a"));
            QCOMPARE(bytesOf(toPath), QByteArray("made meanwhile"));
            QCOMPARE(entries(work.path()), QStringList{to});
        } else if (meanwhile == QLatin1String("new name taken")) {
            // The other program's file stays; the file it took the old name
            // of is that program's doing.
            QCOMPARE(bytesOf(toPath), QByteArray("made meanwhile"));
            QCOMPARE(entries(work.path()), QStringList{to});
        } else if (!told.isEmpty()) {
            QCOMPARE(bytesOf(fromPath), QByteArray("page a"));
            if (meanwhile == QLatin1String("made"))
                QCOMPARE(bytesOf(toPath), QByteArray("made meanwhile"));
            QStringList both = meanwhile == QLatin1String("made") ? QStringList{from, to} : QStringList{from};
            both.sort();
            QCOMPARE(entries(work.path()), both);
        } else {
            QCOMPARE(bytesOf(toPath), QByteArray("page a"));
            QCOMPARE(entries(work.path()), QStringList{to});
        }
    }

    // Text kept for a file whose working folder could not be opened has
    // nowhere to go: the rename says why, naming the folder, not that the
    // new name is in the way.
    void renameWithoutTheWorkingFolderNamesTheFolder()
    {
        QTemporaryDir root;
        const WorkFolder work(root.path(), QStringLiteral("site.1000")); // never made
        QString told;
        QVERIFY(!work.writeFile(QStringLiteral("01.tmp"), "typed", WorkFolder::OnFailure::Keep, &told));
        QVERIFY2(told.startsWith(QStringLiteral("The working folder ")), qPrintable(told));
        QString error, reason;
        QVERIFY(!work.renameFile(QStringLiteral("01.tmp"), QStringLiteral("02.tmp"), &error, &reason));
        QCOMPARE(error, told);
        QCOMPARE(work.unwrittenFiles(), QStringList{"01.tmp"});
    }

    // The next write of a file removes what killed writers of it left beside
    // it (named as the program names its new files, locked by nobody), also
    // where the file is named by a path relative to the current folder. The
    // user's files of names alike (an older form, a word of their own, a
    // folder, another target) stay, and so does a leftover of another file.
    void leftoversGoAndLookAlikesStay_data()
    {
        QTest::addColumn<bool>("relative");
        QTest::newRow("name in the current folder") << true;
        QTest::newRow("path") << false;
    }
    void leftoversGoAndLookAlikesStay()
    {
        QFETCH(bool, relative);
        QTemporaryDir dir;
        const QString folder = dir.path();
        const QByteArray users = "the user's";
        const QStringList leftovers = {leftoverOf("p.qmp"), leftoverOf("p.qmp", "zzzzzzzzzzzzz"),
                                       leftoverOf("banner.gif", "0000000000000")};
        const QStringList lookAlikes = {"p.qmp.qmmine.part",        "banner.gif.qmold.part",
                                        "p.qmp.qm1x2y.part",        "p.qmp.qm~1x2y.part",
                                        "p.qmp.qm~0000000AB12CD.part", "p.qmp.qm~0000000ab12cd0.part",
                                        "p.qmp.qm~0000000ab-2cd.part", leftoverOf("other.qmp"),
                                        leftoverOf("xp.qmp"),         ".qm~0000000ab12cd.part"};
        for (const QString &name : leftovers + lookAlikes)
            put(folder + QLatin1Char('/') + name, users);
        QVERIFY(QDir(folder).mkdir(leftoverOf("p.qmp", "1111111111111")));

        {
            const InFolder in(relative ? folder : QDir::currentPath());
            const QString prefix = relative ? QString() : folder + QLatin1Char('/');
            QString error;
            QVERIFY2(Files::writeAtomic(prefix + "p.qmp", "project", &error, Files::KeptFile), qPrintable(error));
            QVERIFY2(Files::writeAtomic(prefix + "banner.gif", "GIF89a", &error, Files::WriteOptions()),
                     qPrintable(error));
        }
        QStringList left = lookAlikes + QStringList{"p.qmp", "banner.gif", leftoverOf("p.qmp", "1111111111111")};
        left.sort();
        QCOMPARE(entries(folder), left);
        for (const QString &name : lookAlikes)
            QCOMPARE(bytesOf(folder + QLatin1Char('/') + name), users);
        QCOMPARE(bytesOf(folder + "/p.qmp"), QByteArray("project"));
    }

    // A rewrite carries the old file's permissions over where the new
    // file's differ, and calls for nothing where they are the same. A file
    // system that keeps no permissions (fchmod fails with ENOSYS, EOPNOTSUPP
    // or EPERM) still takes the whole file; any other failure of fchmod
    // fails the write and leaves the old file.
    void permissionsWhereTheFileSystemKeepsThem_data()
    {
        QTest::addColumn<int>("oldMode");
        QTest::addColumn<int>("failure"); // of fchmod, 0 none
        QTest::addColumn<bool>("written");
        QTest::addColumn<int>("calls");
        QTest::newRow("mode differs, carried over") << 0600 << 0 << true << 1;
        QTest::newRow("mode the same, nothing to do") << 0644 << int(EIO) << true << 0;
        QTest::newRow("no fchmod (ENOSYS)") << 0600 << int(ENOSYS) << true << 1;
        QTest::newRow("no fchmod (EOPNOTSUPP)") << 0600 << int(EOPNOTSUPP) << true << 1;
        QTest::newRow("no fchmod (EPERM)") << 0600 << int(EPERM) << true << 1;
        QTest::newRow("fchmod fails (EIO)") << 0600 << int(EIO) << false << 1;
    }
    void permissionsWhereTheFileSystemKeepsThem()
    {
        QFETCH(int, oldMode);
        QFETCH(int, failure);
        QFETCH(bool, written);
        QFETCH(int, calls);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("site.qmp"));
        put(path, "old bytes");
        QVERIFY(::chmod(QFile::encodeName(path).constData(), mode_t(oldMode)) == 0);
        const QByteArray bytes = QByteArray("new bytes ").repeated(5000);
        const mode_t umaskBefore = ::umask(022); // new files 0644
        QString error;
        bool ok = false;
        {
            const ModeStandIn standIn(failure);
            ok = Files::writeAtomic(path, bytes, &error, Files::KeptFile);
            QCOMPARE(ModeStandIn::calls(), calls);
        }
        ::umask(umaskBefore);
        QCOMPARE(ok, written);
        struct stat info;
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &info), 0);
        if (written) {
            QCOMPARE(bytesOf(path), bytes);
            QCOMPARE(info.st_mode & 07777, mode_t(failure ? 0644 : oldMode));
        } else {
            QCOMPARE(error, qt_error_string(failure));
            QCOMPARE(bytesOf(path), QByteArray("old bytes"));
            QCOMPARE(info.st_mode & 07777, mode_t(oldMode));
        }
        QCOMPARE(entries(dir.path()), QStringList{"site.qmp"});
    }
};

QTEST_GUILESS_MAIN(TestFiles)
#include "test_files.moc"
