// Page stores read ahead of an output run's page switches are taken only
// while the file on disk holds exactly their bytes, and are read and looked
// at through the working folder: nothing through a link.
#include "mainwindow/storesreadahead.h"

#include "model/files.h"
#include "model/workfolder.h"
#include "support/unreadablefile.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool writeInPlace(const QString &path, const QByteArray &bytes)
{
    // Over the same file (same inode), as an editor that rewrites in place does.
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT, 0644);
    if (fd < 0)
        return false;
    const bool ok = ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size()
        && ::ftruncate(fd, bytes.size()) == 0;
    return ::close(fd) == 0 && ok;
}

// Sets the file's access and modification times back to those of `version`.
bool restoreTimes(const QString &path, const Files::Version &version)
{
    timespec times[2];
    times[0].tv_sec = version.modified / 1000000000;
    times[0].tv_nsec = version.modified % 1000000000;
    times[1] = times[0];
    return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0;
}

} // namespace

class TestStoresReadAhead : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void takenOnlyWhenTheFileHoldsTheBytes_data()
    {
        QTest::addColumn<QByteArray>("now");
        QTest::addColumn<bool>("timesBack");
        QTest::addColumn<bool>("taken");
        const QByteArray stored = "index.html\x07Home\x07Welcome\x07";
        QTest::newRow("unchanged") << stored << false << true;
        // A change of the same size whose times are set back: on a kernel
        // whose file times move once per clock tick a change within the tick
        // the store was read in leaves the same version.
        QTest::newRow("same size, times set back") << QByteArray("index.html\x07Home\x07Welcame\x07") << true << false;
        QTest::newRow("same size") << QByteArray("index.html\x07Home\x07Welcame\x07") << false << false;
        QTest::newRow("longer") << QByteArray("index.html\x07Home\x07Welcome!\x07") << false << false;
        QTest::newRow("emptied") << QByteArray() << true << false;
    }
    void takenOnlyWhenTheFileHoldsTheBytes()
    {
        QFETCH(QByteArray, now);
        QFETCH(bool, timesBack);
        QFETCH(bool, taken);
        QTemporaryDir dir;
        const WorkFolder work(dir.path(), QStringLiteral("site.1234"));
        QVERIFY(work.create());
        const QString file = QStringLiteral("index.html.qmt");
        const QString path = work.filePath(file);
        const QByteArray stored = "index.html\x07Home\x07Welcome\x07";
        QVERIFY(writeInPlace(path, stored));

        // What the measuring thread reads, and the version it sees.
        Files::Version version;
        const QByteArray read = work.read(file, &version).bytes;
        QCOMPARE(read, stored);
        QCOMPARE(version, Files::versionOf(path));

        if (now != stored) {
            QVERIFY(writeInPlace(path, now));
            if (timesBack)
                QVERIFY(restoreTimes(path, version));
        }
        // The change time cannot be set back from a program; the version as it
        // is now stands for what a coarse clock leaves unchanged.
        StoresReadAhead ahead;
        ahead.put(work, file, read, timesBack ? Files::versionOf(path) : version);
        const std::optional<QByteArray> got = ahead.take(work, file);
        QCOMPARE(got.has_value(), taken);
        if (taken)
            QCOMPARE(*got, stored);
        QVERIFY(!ahead.take(work, file)); // given out once
    }

    void aFileGoneIsNotTaken()
    {
        QTemporaryDir dir;
        const WorkFolder work(dir.path(), QStringLiteral("site.1234"));
        QVERIFY(work.create());
        const QString file = QStringLiteral("shop.html.qmt");
        const QString path = work.filePath(file);
        const QByteArray stored = "shop.html\x07Shop\x07";
        QVERIFY(writeInPlace(path, stored));

        StoresReadAhead ahead;
        QCOMPARE(ahead.read(work, file), std::optional<QByteArray>(stored));
        QVERIFY(QFile::remove(path));
        QVERIFY(!ahead.take(work, file));

        // Written anew with the same bytes: they are what the file holds.
        QVERIFY(writeInPlace(path, stored));
        ahead.put(work, file, stored, Files::versionOf(path));
        QCOMPARE(ahead.take(work, file), std::optional<QByteArray>(stored));
        ahead.put(work, file, stored, Files::versionOf(path));
        ahead.clear();
        QVERIFY(!ahead.take(work, file));
    }

    // A store that is no file of the working folder's own gives the read
    // ahead nothing, and nothing is kept for the page switch: a link in its
    // place (to a store outside), the working folder a link (to the folder
    // moved elsewhere, its store and all) or a pipe, which is not waited on.
    // The same faults put in place after the read keep the switch from
    // taking what was read.
    void nothingIsReadThroughALink_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::newRow("store a link") << QStringLiteral("link");
        QTest::newRow("working folder a link") << QStringLiteral("folder");
        QTest::newRow("store a pipe") << QStringLiteral("pipe");
    }
    void nothingIsReadThroughALink()
    {
        QFETCH(QString, fault);
        QTemporaryDir dir;
        QTemporaryDir outside;
        const WorkFolder work(dir.path(), QStringLiteral("site.1234"));
        QVERIFY(work.create());
        const QString file = QStringLiteral("index.html.qmt");
        const QString path = work.filePath(file);
        const QByteArray own = "index.html\x07Home\x07Welcome\x07";
        const QByteArray elsewhere = "index.html\x07Home\x07Not the site's own\x07";
        QVERIFY(writeInPlace(path, own));
        const QString target = outside.filePath(QStringLiteral("store.qmt"));
        QVERIFY(writeInPlace(target, elsewhere));

        std::optional<UnreadableFile> linkedFolder;
        auto makeFault = [&] {
            if (fault == QLatin1String("folder")) {
                linkedFolder.emplace(UnreadableFile::Fault::LinkedWorkFolder, path, work.path());
                QVERIFY(linkedFolder->made());
                return;
            }
            QVERIFY(QFile::remove(path));
            if (fault == QLatin1String("link"))
                QVERIFY(QFile::link(target, path));
            else
                QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0644), 0);
        };
        auto undoFault = [&] {
            if (linkedFolder)
                QVERIFY(linkedFolder->restore());
            else
                QVERIFY(QFile::remove(path) && writeInPlace(path, own));
        };

        StoresReadAhead ahead;
        makeFault();
        QCOMPARE(ahead.read(work, file), std::nullopt);
        undoFault();
        QVERIFY(!ahead.take(work, file)); // nothing was kept

        // Read as the store was; then the fault comes, holding the very bytes
        // (the folder moved with its store, or a link to a copy of it).
        QVERIFY(writeInPlace(target, own));
        QCOMPARE(ahead.read(work, file), std::optional<QByteArray>(own));
        makeFault();
        QCOMPARE(ahead.take(work, file), std::nullopt);
    }
};

QTEST_GUILESS_MAIN(TestStoresReadAhead)
#include "test_storesreadahead.moc"
