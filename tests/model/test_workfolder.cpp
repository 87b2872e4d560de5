// What the working folder keeps for a file that could not take its text goes
// only with the file: where the operating system refuses the delete, the file
// and what is kept for it both stay. As root the working folder is made a
// read-only mount of its own (in this process's private mount namespace); a
// folder standing in the file's place refuses the delete anywhere.

#include "model/workfolder.h"
#include "support/privatemounts.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>


namespace {

// Set by main(): this process has mount points of its own.
bool g_privateMounts = false;

QByteArray onDisk(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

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
        QCOMPARE(work.readFile(name), QByteArray("Alpha one, typed"));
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
        QVERIFY(work.readFile(name).isEmpty());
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
