/*
 * Tests the Places helpers that list the folders offered as places. The data rows feed mount-table
 * text straight to Places::mediaMounts, so the parsing is checked without touching the machine's
 * real mounts. listStartsWithHomeAndRoot reads this process's own list, so it can check only the
 * list's shape and not its exact entries.
 */
#include "platform/places.h"

#include <QDir>
#include <QtTest>

class TestPlaces : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The places are read from the mount table's text alone: its mount
    // points under /media, /mnt and /run/media, escapes undone, each once.
    void mediaMounts_data()
    {
        QTest::addColumn<QByteArray>("table");
        QTest::addColumn<QStringList>("expected");

        // The mount point is the fifth blank-separated field of each line. head supplies the four
        // fields before it and tail the fields after it, so each row only has to spell out the
        // point itself.
        const QByteArray head = "22 1 8:1 / ";
        const QByteArray tail = " rw,relatime shared:1 - ext4 /dev/sda1 rw\n";
        const auto line = [&](const QByteArray &point) { return head + point + tail; };

        QTest::newRow("empty") << QByteArray() << QStringList();
        QTest::newRow("the three folders and others")
            << line("/") + line("/home") + line("/media/ann/USB") + line("/mnt/backup") + line("/run/media/ann/CARD")
                   + line("/run/user/0/gvfs") + line("/proc")
            << QStringList{"/media/ann/USB", "/mnt/backup", "/run/media/ann/CARD"};
        // A path is accepted only when it lies below one of the folders. "/mntx/a" and "/medias/b"
        // show that the folder name must end at a slash.
        QTest::newRow("the folders themselves and look-alikes")
            << line("/mnt") + line("/media") + line("/run/media") + line("/mntx/a") + line("/medias/b")
            << QStringList();
        // The escapes are three octal digits: 040 is 32 (a blank), 011 is a tab, 012 is a line
        // feed and 134 is a backslash.
        QTest::newRow("escaped blank, tab, line feed, backslash")
            << line("/media/ann/My\\040Disk") + line("/mnt/a\\011b") + line("/mnt/c\\012d") + line("/mnt/e\\134f")
            << QStringList{"/media/ann/My Disk", "/mnt/a\tb", "/mnt/c\nd", "/mnt/e\\f"};
        // "\08" has a non-octal digit and "\1" has only one digit, so each is kept as written.
        QTest::newRow("backslash without three octal digits")
            << line("/mnt/x\\08") + line("/mnt/y\\1") << QStringList{"/mnt/x\\08", "/mnt/y\\1"};
        QTest::newRow("UTF-8 name") << line("/media/caf\xc3\xa9") << QStringList{QStringLiteral("/media/caf\u00e9")};
        // A duplicate is dropped, and the first appearance keeps its place in the order.
        QTest::newRow("mounted twice, listed once")
            << line("/mnt/disk") + line("/media/other") + line("/mnt/disk") << QStringList{"/mnt/disk", "/media/other"};
        // Both the line that ends after four fields and the single-word line are skipped without
        // any error.
        QTest::newRow("short and blank lines") << QByteArray("\n22 1 8:1 / \n") + line("/mnt/ok") + "garbage\n"
                                               << QStringList{"/mnt/ok"};
    }
    void mediaMounts()
    {
        QFETCH(QByteArray, table);
        QFETCH(QStringList, expected);
        QCOMPARE(Places::mediaMounts(table), expected);
    }

    // This process's own list: the home folder and the root first, then
    // only mount points under the three folders.
    void listStartsWithHomeAndRoot()
    {
        const QStringList places = Places::list();
        QVERIFY(places.size() >= 2);
        QCOMPARE(places.at(0), QDir::homePath());
        QCOMPARE(places.at(1), QStringLiteral("/"));
        // mid(2) skips the home folder and the root, which are checked above.
        for (const QString &place : places.mid(2))
            QVERIFY2(place.startsWith(QLatin1String("/media/")) || place.startsWith(QLatin1String("/mnt/"))
                         || place.startsWith(QLatin1String("/run/media/")),
                     qPrintable(place));
    }
};

QTEST_GUILESS_MAIN(TestPlaces)
#include "test_places.moc"
