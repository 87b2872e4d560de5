// Every write, rename and delete of a working file goes through the working
// folder the program opened: real failures of the file system (a file size
// limit, a full disk, a read-only mount) change no file, and a working
// folder or images folder replaced by a link has nothing written into what
// the link points to, with a message naming the folder. As root the disk and
// the mounts are this process's own (a private mount namespace); without
// them those cases are skipped.

#include "model/files.h"
#include "model/sectionfiles.h"
#include "model/workfolder.h"
#include "support/failingreads.h"
#include "support/filesizelimit.h"
#include "support/folderreads.h"
#include "support/foldersnapshot.h"
#include "support/privatemounts.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

namespace {

// Set by main(): this process has mount points of its own.
bool g_privateMounts = false;

const QByteArray Paragraph = "Alpha one";
const QByteArray Picture = "PICTURE";

void put(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size());
}

QByteArray onDisk(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// A working folder with a paragraph file and a picture.
void fill(const WorkFolder &work)
{
    QVERIFY(work.create());
    QVERIFY(work.createImagesFolder());
    put(work.filePath(QStringLiteral("01.tmp")), Paragraph);
    put(work.imagePath("pic.png"), Picture);
}

} // namespace

class TestWorkFolderWrites : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A write the file system cannot take whole leaves every file as it
    // was and no new file behind; text typed meanwhile is kept and written
    // once the file can take it.
    void failedWritesKeepTheOldFiles_data()
    {
        QTest::addColumn<bool>("fullDisk"); // else a file size limit
        QTest::newRow("file size limit") << false;
        QTest::newRow("full disk") << true;
    }
    void failedWritesKeepTheOldFiles()
    {
        QFETCH(bool, fullDisk);
        if (fullDisk && !g_privateMounts)
            QSKIP("a disk of its own needs root and a mount namespace");
        QTemporaryDir root;
        PrivateMounts::Mounts mounts;
        if (fullDisk)
            QVERIFY(mounts.smallDisk(root.path(), "1m"));
        const WorkFolder work(root.path(), QStringLiteral("site.1000"));
        fill(work);
        const QByteArray big(256 * 1024, 'n');
        QMap<QString, QByteArray> before;
        {
            std::optional<FileSizeLimit> limit;
            if (fullDisk) {
                QVERIFY(PrivateMounts::fillUp(root.path()));
                before = folderSnapshot(work.path());
            } else {
                before = folderSnapshot(work.path());
                limit.emplace(4096);
            }
            for (const QString &name : {QStringLiteral("01.tmp"), QStringLiteral("images/pic.png"),
                                        QStringLiteral("02.tmp")}) {
                QString error;
                QVERIFY(!work.writeFile(name, big, WorkFolder::OnFailure::Refuse, &error));
                QVERIFY(!error.isEmpty());
                QCOMPARE(folderSnapshot(work.path()), before);
            }
            QString error;
            QVERIFY(!work.writeFile(QStringLiteral("01.tmp"), big, WorkFolder::OnFailure::Keep, &error));
            QCOMPARE(work.read(QStringLiteral("01.tmp")).bytes, big);
            error.clear();
            QVERIFY(!work.catchUp(&error));
            QVERIFY2(error.startsWith(QStringLiteral("01.tmp could not be written: ")), qPrintable(error));
            QCOMPARE(folderSnapshot(work.path()), before);
        }
        if (fullDisk)
            QVERIFY(QFile::remove(root.filePath(QStringLiteral("filler"))));
        QVERIFY(work.catchUp());
        QCOMPARE(folderSnapshot(work.path()).value(QStringLiteral("/01.tmp")), big);
    }

    // On a read-only mount a delete or a rename is refused with the
    // system's reason, and nothing changes.
    void renamesAndDeletesOnAReadOnlyMount()
    {
        if (!g_privateMounts)
            QSKIP("a read-only mount needs root and a mount namespace");
        QTemporaryDir root;
        const WorkFolder work(root.path(), QStringLiteral("site.1000"));
        fill(work);
        const QMap<QString, QByteArray> before = folderSnapshot(work.path());
        PrivateMounts::Mounts mounts;
        QVERIFY(mounts.bind(work.path()));
        const QString readOnly = qt_error_string(EROFS);
        for (const QString &name : {QStringLiteral("01.tmp"), QStringLiteral("images/pic.png")}) {
            QString error;
            QVERIFY(!work.removeFile(name, &error));
            QCOMPARE(error, QStringLiteral("%1 could not be deleted: %2").arg(name, readOnly));
            QString reason;
            const QString to = name.startsWith(QLatin1String("images/")) ? QStringLiteral("images/new.png")
                                                                         : QStringLiteral("02.tmp");
            QVERIFY(!work.renameFile(name, to, &error, &reason));
            QCOMPARE(reason, readOnly);
            QCOMPARE(error, QStringLiteral("%1 could not be renamed to %2: %3").arg(name, to, readOnly));
            QCOMPARE(folderSnapshot(work.path()), before);
        }
    }

    // A working folder or images folder replaced by a link to a folder
    // elsewhere: no write, catch-up, delete or rename reaches that folder,
    // and each says so naming the folder.
    void foldersNotTheProgramsOwnTakeNothing_data()
    {
        QTest::addColumn<QString>("linked"); // "" the working folder
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("step");
        for (const char *step : {"write", "catch up", "delete", "rename"}) {
            QTest::addRow("working folder, %s", step) << "" << "01.tmp" << step;
            QTest::addRow("images folder, %s", step) << "images" << "images/pic.png" << step;
        }
    }
    void foldersNotTheProgramsOwnTakeNothing()
    {
        QFETCH(QString, linked);
        QFETCH(QString, file);
        QFETCH(QString, step);
        QTemporaryDir root;
        QTemporaryDir outside;
        const WorkFolder work(root.path(), QStringLiteral("site.1000"));
        fill(work);
        // The folder moved away, a link to it in its place.
        const QString folder = linked.isEmpty() ? work.path() : work.filePath(linked);
        const QString elsewhere = outside.filePath(QStringLiteral("moved"));
        QVERIFY(QDir().rename(folder, elsewhere));
        QVERIFY(QFile::link(elsewhere, folder));
        const QMap<QString, QByteArray> before = folderSnapshot(outside.path());
        const QString told = linked.isEmpty()
            ? QStringLiteral("The working folder %1 is a symbolic link; the working folder follows no link.").arg(folder)
            : QStringLiteral("The folder %1 is a symbolic link; the working folder follows no link.").arg(folder);

        QString error;
        if (step == QLatin1String("write")) {
            QVERIFY(!work.writeFile(file, "Typed", WorkFolder::OnFailure::Refuse, &error));
            QCOMPARE(error, told);
        } else if (step == QLatin1String("catch up")) {
            QVERIFY(!work.writeFile(file, "Typed", WorkFolder::OnFailure::Keep, &error));
            QCOMPARE(error, told);
            error.clear();
            QVERIFY(!work.catchUp(&error));
            QCOMPARE(error, QStringLiteral("%1 could not be written: %2").arg(file, told));
            QCOMPARE(work.unwrittenFiles(), QStringList{file});
        } else if (step == QLatin1String("delete")) {
            QVERIFY(!work.removeFile(file, &error));
            QCOMPARE(error, told);
        } else {
            QString reason;
            QVERIFY(!work.renameFile(file, file + QStringLiteral(".new"), &error, &reason));
            QCOMPARE(error, told);
        }
        QCOMPARE(folderSnapshot(outside.path()), before);
        QVERIFY(QFileInfo(folder).isSymLink());
    }

    // What killed writers left in the working folder and its images folder
    // (files named as the program names its new files, locked by nobody)
    // goes at the first write into each folder, whatever file each was the
    // new file of; the user's files of names alike stay. Each folder is
    // read for them once, however many files are written into it through
    // the working folder and its copies, until another folder takes its
    // place; another run's working folder reads it again.
    void leftoversGoAtTheFirstWriteIntoEachFolder()
    {
        QTemporaryDir root;
        const WorkFolder work(root.path(), QStringLiteral("site.1000"));
        fill(work);
        put(work.pageStorePath("index.html"), "page store");
        const QByteArray users = "the user's";
        const QStringList leftovers = {"01.tmp.qm~0000000ab12cd.part", "index.html.qmt.qm~zzzzzzzzzzzzz.part",
                                       "gone.tmp.qm~0000000000000.part"};
        const QStringList lookAlikes = {"01.tmp.qm~0000000AB12CD.part", "01.tmp.qmold.part",
                                        "index.html.qmt.qm~1x2y.part", "01.tmp.qm~0000000ab12cd.part.bak"};
        const QString pictureLeftover = QStringLiteral("images/pic.png.qm~00000000000zz.part");
        for (const QString &name : leftovers + lookAlikes + QStringList{pictureLeftover})
            put(work.filePath(name), users);
        const auto has = [&](const QString &name) { return QFileInfo::exists(work.filePath(name)); };
        const QString folder = QFileInfo(work.path()).canonicalFilePath();
        const QString images = folder + QStringLiteral("/images");

        const FolderReads reads;
        // A clear of the section files is no write: they stay till one.
        work.clearSectionFiles();
        QVERIFY(has(leftovers.first()));
        QVERIFY(work.writeFile(QStringLiteral("02.tmp"), "Beta two", WorkFolder::OnFailure::Refuse));
        for (const QString &name : leftovers)
            QVERIFY2(!has(name), qPrintable(name));
        for (const QString &name : lookAlikes)
            QCOMPARE(onDisk(work.filePath(name)), users);
        QVERIFY(has(pictureLeftover));
        QCOMPARE(reads.of(folder), 1);
        QCOMPARE(reads.of(images), 0);

        // More writes, through copies of the folder too, a page store
        // among them, read neither folder again once each was.
        const WorkFolder copy = work;
        QVERIFY(copy.writeFile(QStringLiteral("images/new.png"), Picture, WorkFolder::OnFailure::Refuse));
        QVERIFY(!has(pictureLeftover));
        for (int i = 0; i < 20; ++i) {
            const WorkFolder &through = i % 2 ? work : copy;
            QVERIFY(through.writeFile(QStringLiteral("%1.tmp").arg(i), "text " + QByteArray::number(i),
                                      WorkFolder::OnFailure::Refuse));
            QVERIFY(through.writeFile(QStringLiteral("images/p%1.png").arg(i), Picture, WorkFolder::OnFailure::Refuse));
        }
        WorkFolder::Writer writer(work);
        QVERIFY(writer.replace(FileNames::pageStoreFile("index.html"), "saved"));
        QCOMPARE(reads.of(folder), 1);
        QCOMPARE(reads.of(images), 1);
        QCOMPARE(reads.folders(), 2);
        QCOMPARE(onDisk(work.pageStorePath("index.html")), QByteArray("saved"));
        for (const QString &name : lookAlikes)
            QCOMPARE(onDisk(work.filePath(name)), users);

        // Another folder in the working folder's place is read anew.
        QTemporaryDir outside;
        QVERIFY(QDir().rename(work.path(), outside.filePath(QStringLiteral("moved"))));
        QVERIFY(work.create());
        put(work.filePath(leftovers.first()), users);
        QVERIFY(work.writeFile(QStringLiteral("01.tmp"), Paragraph, WorkFolder::OnFailure::Refuse));
        QVERIFY(!has(leftovers.first()));
        QCOMPARE(reads.of(folder), 2);

        // Another run's working folder reads the folder again.
        put(work.filePath(leftovers.last()), users);
        const WorkFolder again(root.path(), QStringLiteral("site.1000"));
        QVERIFY(again.writeFile(QStringLiteral("01.tmp"), "Alpha again", WorkFolder::OnFailure::Refuse));
        QVERIFY(!has(leftovers.last()));
        QCOMPARE(reads.of(folder), 3);
    }

    // Whether a file holds some bytes is read through the read hook of the
    // tests, as every read of the file layer is: a read that fails holds
    // nothing, so the write goes ahead rather than be skipped.
    void holdsReadsThroughTheReadHook()
    {
        QTemporaryDir root;
        const WorkFolder work(root.path(), QStringLiteral("site.1000"));
        fill(work);
        const QString path = work.filePath(QStringLiteral("01.tmp"));
        QVERIFY(Files::holds(path, Paragraph));
        FailingReads failing("01.tmp");
        QVERIFY(!Files::holds(path, Paragraph));
        WorkFolder::Writer writer(work);
        QVERIFY(!writer.holds(QStringLiteral("01.tmp"), {Paragraph}));
    }
};

int main(int argc, char **argv)
{
    // Before any thread starts: mount points of this process's own, seen by
    // no one else and gone with the process.
    g_privateMounts = PrivateMounts::enter();
    QCoreApplication app(argc, argv);
    TestWorkFolderWrites test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_workfolderwrites.moc"
