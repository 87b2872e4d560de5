// Page stores read ahead of an output run's page switches are taken only
// while the file on disk holds exactly their bytes.
#include "mainwindow/storesreadahead.h"

#include "model/files.h"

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
        const QString path = dir.filePath(QStringLiteral("index.html.qmt"));
        const QByteArray stored = "index.html\x07Home\x07Welcome\x07";
        QVERIFY(writeInPlace(path, stored));

        // What the measuring thread reads, and the version it sees.
        QByteArray read;
        Files::Version version;
        QVERIFY(Files::readAll(path, &read, &version));
        QCOMPARE(read, stored);

        if (now != stored) {
            QVERIFY(writeInPlace(path, now));
            if (timesBack)
                QVERIFY(restoreTimes(path, version));
        }
        // The change time cannot be set back from a program; the version as it
        // is now stands for what a coarse clock leaves unchanged.
        StoresReadAhead ahead;
        ahead.put(path, read, timesBack ? Files::versionOf(path) : version);
        const std::optional<QByteArray> got = ahead.take(path);
        QCOMPARE(got.has_value(), taken);
        if (taken)
            QCOMPARE(*got, stored);
        QVERIFY(!ahead.take(path)); // given out once
    }

    void aFileGoneIsNotTaken()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("shop.html.qmt"));
        const QByteArray stored = "shop.html\x07Shop\x07";
        QVERIFY(writeInPlace(path, stored));
        QByteArray read;
        Files::Version version;
        QVERIFY(Files::readAll(path, &read, &version));

        StoresReadAhead ahead;
        ahead.put(path, read, version);
        QVERIFY(QFile::remove(path));
        QVERIFY(!ahead.take(path));

        // Written anew with the same bytes: they are what the file holds.
        QVERIFY(writeInPlace(path, stored));
        ahead.put(path, read, Files::versionOf(path));
        QCOMPARE(ahead.take(path), std::optional<QByteArray>(stored));
        ahead.put(path, read, Files::versionOf(path));
        ahead.clear();
        QVERIFY(!ahead.take(path));
    }
};

QTEST_GUILESS_MAIN(TestStoresReadAhead)
#include "test_storesreadahead.moc"
