/*
 * Tests the project file: packing a site's page stores into one file behind a 29-byte signature,
 * and unpacking it into a folder or into memory. Each packed page is its decimal length, a BEL and
 * the store's bytes, and an unpacked store is named from its first field plus ".qmt". The tests
 * pin down which folder entries count as stores, how cut, damaged or unsafe records are warned
 * about or refused, how a project's name becomes the working folder's name, and that failed Save
 * and Open calls leave the old project, folder and state alone.
 */
#include "storagetestutil.h"

#include "model/sectionfiles.h"
#include "storage/projectfile.h"

#include <QRegularExpression>

#include <sys/stat.h>

using namespace StorageTest;

namespace {

// The full signature is 29 bytes, 28 characters and a BEL; unpacking accepts a file holding just
// its first 26 bytes, up to "V1.", as signatureTest and the cut tests show.
const QByteArray Signature = "Ember-Fen Quill Market V1.24\a";

// Builds one packed record the way the packer is expected to: a 40-byte store becomes "40", a BEL,
// then the 40 bytes.
QByteArray entry(const QByteArray &store)
{
    return QByteArray::number(store.size()) + '\a' + store;
}

// Makes a store of exactly size bytes whose first field is name. The filler puts a BEL at every
// offset divisible by 7 and a letter elsewhere, so a body holds many BELs; store("a", 50) begins
// "a", BEL, 'c', and store("small.html", 11) is just the name and its BEL.
QByteArray store(const QByteArray &name, int size)
{
    QByteArray s = name + '\a';
    while (s.size() < size)
        s.append(char(s.size() % 7 == 0 ? 7 : 'a' + s.size() % 26));
    return s.left(size);
}

QStringList entries(const QString &folder)
{
    // Hidden entries are listed too, so a stray dot file or leftover temporary shows up in
    // comparisons; the sort gives a fixed order to compare against.
    QStringList list = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    list.sort();
    return list;
}

// Everything a folder holds, names and bytes.
QMap<QString, QByteArray> contents(const QString &folder)
{
    // A folder stands as "<dir>", so one made where a file was expected still shows as a
    // difference.
    QMap<QString, QByteArray> out;
    for (const QString &name : entries(folder))
        out.insert(name, QFileInfo(folder + "/" + name).isDir() ? QByteArray("<dir>") : readFile(folder + "/" + name));
    return out;
}

bool unpack(const QByteArray &project, const QString &folder, QStringList *warnings, QString *error = nullptr)
{
    // UnpackProject reads from a device, so the bytes are wrapped in a read-only buffer over a
    // copy of them.
    QByteArray data = project;
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    return UnpackProject(buffer, folder, warnings, error);
}

} // namespace

class TestProjectFile : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void emptySitePacksToTheSignature()
    {
        Site site;
        writeFile(site.file("01.tmp"), "section file");
        writeFile(site.state.work.imagePath("a.gif"), "picture");
        const QString out = site.root.path() + "/empty.qmp";
        // The section file and the image are not page stores, so a site with no store packs to the
        // signature alone.
        QVERIFY(WriteProjectFile(site.state.work, out));
        QCOMPARE(readFile(out), Signature);
        QCOMPARE(readFile(out).size(), 29);
    }

    void packThenUnpackGivesEveryStoreBack()
    {
        Site site;
        // Stores of several sizes, one named in capitals, a hidden one, and one that is exactly
        // its name and BEL.
        const QMap<QString, QByteArray> stores = {
            {"index.html.qmt", store("index.html", 1024)},
            {"two.html.qmt", store("two.html", 2048)},
            {"small.html.qmt", store("small.html", 11)},
            {"A.QMT", store("A", 300)},
            {".hidden.html.qmt", store(".hidden.html", 64)},
        };
        for (auto it = stores.begin(); it != stores.end(); ++it)
            writeFile(site.file(it.key()), it.value());
        // Decoys the listing must skip: a backup whose name only contains ".qmt", a folder named
        // like a store, and an image.
        writeFile(site.file("a.qmt.bak"), "not a store");
        QDir().mkpath(site.file("folder.qmt"));
        writeFile(site.state.work.imagePath("x.gif"), "picture");

        const QString project = site.root.path() + "/site.qmp";
        QVERIFY(WriteProjectFile(site.state.work, project));
        const QByteArray bytes = readFile(project);
        QByteArray expected = Signature;
        // The expected bytes follow the PageStoreFiles order, so this also checks that records are
        // written in listing order.
        for (const QString &name : PageStoreFiles(site.state.work.path()))
            expected += entry(stores.value(name));
        QCOMPARE(bytes, expected);
        QCOMPARE(PageStoreFiles(site.state.work.path()).size(), 5);

        QTemporaryDir target;
        QStringList warnings;
        // A clean project unpacks without warnings.
        QVERIFY(UnpackProjectFile(project, target.path(), &warnings, nullptr));
        QVERIFY(warnings.isEmpty());
        // Each store comes back under the name its first field holds.
        QMap<QString, QByteArray> expectedBack;
        // Names come from each store's first field, not its packed file name: "A.QMT" holds "A"
        // and comes back as "A.qmt".
        for (const QByteArray &bytes : stores)
            expectedBack.insert(QString::fromLatin1(bytes.left(bytes.indexOf('\a'))) + ".qmt", bytes);
        QCOMPARE(contents(target.path()), expectedBack);

        const QString again = target.path() + "/../again.qmp";
        // Repacking the unpacked folder gives the same bytes back, so order, lengths and contents
        // all round-trip.
        QVERIFY(WriteProjectFile(target.path(), again));
        QCOMPARE(readFile(again), bytes);
        QFile::remove(again);
    }

    // Only a page is packed: a store that does not begin with a page name
    // fit to name a file, followed by the terminator, would be unpacked
    // under a name read from the pages after it. Pack and Save refuse a site
    // holding one with one message naming the store where it is, and the
    // project file stays as it was.
    void storeThatIsNoPageIsNeverPacked_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QByteArray>("bytes");
        const QList<QPair<const char *, QByteArray>> stores = {
            {"empty", QByteArray()},
            {"no name", QByteArray("x")},
            {"empty name", QByteArray("\aTitle\a")},
            {"name not a file name", QByteArray("a/b.html\aTitle\a")},
            {"name too long for a file", QByteArray(300, 'n') + "\aTitle\a"},
        };
        // Each bad store is tried under both Pack and Save.
        for (const char *command : {"pack", "save"})
            for (const auto &[tag, bytes] : stores)
                QTest::addRow("%s, %s", command, tag) << QString::fromLatin1(command) << bytes;
    }
    void storeThatIsNoPageIsNeverPacked()
    {
        QFETCH(QString, command);
        QFETCH(QByteArray, bytes);
        Site site;
        writeFile(site.file("index.html.qmt"), store("index.html", 200));
        writeFile(site.file("b.html.qmt"), bytes);
        const QString project = site.root.path() + "/site.qmp";
        // An older project with a different page, which a refused pack or save must leave byte for
        // byte.
        const QByteArray before = Signature + entry(store("old.html", 40));
        writeFile(project, before);
        const QString folder = site.state.work.path();
        QString error;
        if (command == "pack") {
            QVERIFY(!WriteProjectFile(folder, project, &error));
        } else {
            // Save is set up as a real save to the same path, with unsaved changes and a page
            // shown.
            site.state.savePath = project;
            site.state.modified = UnsavedChanges;
            site.state.loadedPageName = "index.html";
            QVERIFY(!SaveSite(Page(), site.state, "index.html", &error));
            // The refused save keeps the site modified and does not rename the working folder.
            QCOMPARE(site.state.modified, qint16(UnsavedChanges));
            QCOMPARE(site.state.work.path(), folder);
        }
        // Both commands give the same message: the project path, then the bad store's full path in
        // the working folder.
        QCOMPARE(error, QStringLiteral("The site could not be saved to %1: %2/b.html.qmt is not a page store: "
                                       "it does not begin with a page name.")
                            .arg(project, folder));
        QCOMPARE(readFile(project), before);
        // Only the project and the working folder remain in the root, so no temporary or partly
        // written project is left beside them.
        QCOMPARE(entries(site.root.path()), (QStringList{"site.qmp", QFileInfo(folder).fileName()}));
        // The bad store itself is neither altered nor removed.
        QCOMPARE(readFile(site.file("b.html.qmt")), bytes);
    }

    // The one rule by which the page list and the packer find page stores.
    void pageStoreListing_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("kind"); // "file", "folder", "link" (to a store outside), "pipe"
        QTest::addColumn<bool>("listed");
        QTest::newRow("store") << "index.html.qmt" << "file" << true;
        QTest::newRow("capitals") << "A.QMT" << "file" << true;
        QTest::newRow("mixed case") << "b.html.Qmt" << "file" << true;
        QTest::newRow("hidden store") << ".x.html.qmt" << "file" << true;
        QTest::newRow("no page name") << ".qmt" << "file" << false;
        QTest::newRow("other extension") << "index.html" << "file" << false;
        QTest::newRow("project file") << "site.qmp" << "file" << false;
        QTest::newRow("backup") << "a.qmt.bak" << "file" << false;
        QTest::newRow("no dot") << "aqmt" << "file" << false;
        QTest::newRow("section file") << "01.tmp" << "file" << false;
        QTest::newRow("folder") << "x.qmt" << "folder" << false;
        QTest::newRow("hidden folder") << ".x.qmt" << "folder" << false;
        // What stands in a store's place is listed, never followed: the
        // packer then refuses to read it instead of leaving the page out.
        QTest::newRow("link") << "x.qmt" << "link" << true;
        QTest::newRow("pipe") << "x.qmt" << "pipe" << true;
    }
    void pageStoreListing()
    {
        QFETCH(QString, entry);
        QFETCH(QString, kind);
        QFETCH(bool, listed);
        QTemporaryDir dir;
        QTemporaryDir outside;
        if (kind == "folder") {
            QVERIFY(QDir(dir.path()).mkdir(entry));
        } else if (kind == "link") {
            // The link points to a real store outside, so following it would find a readable page.
            writeFile(outside.filePath("x.qmt"), "x\aOUTSIDE");
            QVERIFY(QFile::link(outside.filePath("x.qmt"), dir.filePath(entry)));
        } else if (kind == "pipe") {
            // A named pipe stands where a store would be; opening it for reading would wait for a
            // writer.
            QCOMPARE(::mkfifo(QFile::encodeName(dir.filePath(entry)).constData(), 0644), 0);
        } else {
            writeFile(dir.filePath(entry), "bytes");
        }
        // A trailing slash on the folder must not change the listing.
        QCOMPARE(PageStoreFiles(dir.path()), listed ? QStringList{entry} : QStringList());
        QCOMPARE(PageStoreFiles(dir.path() + "/"), listed ? QStringList{entry} : QStringList());
        // Plain files and folders are only listed or skipped; the pack check below is for links
        // and pipes.
        if (kind == "file" || kind == "folder")
            return;
        // Nor packed: the project is not written, and the message names the store.
        const QString project = outside.filePath("site.qmp");
        QString why;
        QVERIFY(!WriteProjectFile(dir.path(), project, &why));
        QVERIFY2(why.contains(entry), qPrintable(why));
        QVERIFY(!QFileInfo::exists(project));
    }

    // The listing sorts as the page list does: by name, capitals first.
    void pageStoresAreSortedByName()
    {
        QTemporaryDir dir;
        for (const char *name : {"b.qmt", "B.qmt", "a.qmt", "_.qmt", "~.qmt", "A.html.qmt", ".h.qmt"})
            writeFile(dir.filePath(name), "bytes");
        // QDir::Name without IgnoreCase is Qt's case-sensitive order; the listing must match it
        // for all seven names, the hidden and punctuation ones included.
        QStringList byQt = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
        QCOMPARE(PageStoreFiles(dir.path()), byQt);
    }

    // A project is unpacked only into a folder of its own: a link in the
    // folder's place (to a folder elsewhere) has nothing written through it,
    // and the message names the folder.
    void unpackingIntoALinkIsRefused()
    {
        QTemporaryDir dir;
        QTemporaryDir outside;
        // A name shaped like a working folder, made a link to another folder.
        const QString folder = dir.filePath("site.1234");
        QVERIFY(QFile::link(outside.path(), folder));
        // With or without a trailing slash, the path must be seen as a link and refused.
        for (const QString &into : {folder, folder + "/"}) {
            QStringList warnings;
            QString error;
            QVERIFY(!unpack(Signature + entry(store("p.html", 40)), into, &warnings, &error));
            QVERIFY2(error.contains(folder) && error.contains("symbolic link"), qPrintable(error));
            QCOMPARE(entries(outside.path()), QStringList());
        }
        // The refusal also leaves the link itself in place.
        QVERIFY(QFileInfo(folder).isSymLink());

        // A folder of its own is unpacked into, and a link in a store's
        // place there is replaced by the store, never written through.
        QVERIFY(QFile::remove(folder) && QDir().mkdir(folder));
        writeFile(outside.filePath("other.qmt"), "other\aOUTSIDE");
        // The packed p.html store will go to p.html.qmt, which here points to a store outside.
        QVERIFY(QFile::link(outside.filePath("other.qmt"), folder + "/p.html.qmt"));
        QStringList warnings;
        QString error;
        QVERIFY2(unpack(Signature + entry(store("p.html", 40)), folder, &warnings, &error), qPrintable(error));
        QVERIFY(!QFileInfo(folder + "/p.html.qmt").isSymLink());
        // The store is written fresh in the folder, and the file the link pointed to keeps its
        // bytes.
        QCOMPARE(readFile(folder + "/p.html.qmt"), store("p.html", 40));
        QCOMPARE(readFile(outside.filePath("other.qmt")), QByteArray("other\aOUTSIDE"));
    }

    void signatureTest_data()
    {
        QTest::addColumn<QByteArray>("head");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("this version") << QByteArray("Ember-Fen Quill Market V1.24\a") << true;
        QTest::newRow("other version") << QByteArray("Ember-Fen Quill Market V1.99\a") << true;
        QTest::newRow("only the prefix") << QByteArray("Ember-Fen Quill Market V1.") << true;
        QTest::newRow("letter case") << QByteArray("ember-fen quill market v1.24\a") << false;
        QTest::newRow("version 2") << QByteArray("Ember-Fen Quill Market V2.00\a") << false;
        QTest::newRow("short") << QByteArray("Ember-Fen Quill") << false;
        QTest::newRow("empty") << QByteArray() << false;
    }
    void signatureTest()
    {
        QFETCH(QByteArray, head);
        QFETCH(bool, accepted);
        QTemporaryDir target;
        QStringList warnings;
        QString error;
        // Only the full 29-byte signature gets a page after it; shorter or altered heads are tried
        // alone.
        const bool withPage = head.size() == 29;
        QCOMPARE(unpack(head + (withPage ? entry(store("p.html", 40)) : QByteArray()), target.path(), &warnings, &error),
                 accepted);
        // A head accepted alone, such as the 26-byte prefix, unpacks to an empty folder.
        QCOMPARE(entries(target.path()).size(), accepted && withPage ? 1 : 0);
        if (!accepted)
            QCOMPARE(error, QString("Not A Valid Quill Market File"));
    }

    void entriesFromTheFile_data()
    {
        QTest::addColumn<QByteArray>("project");
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<int>("warnings");
        QTest::newRow("signature only") << Signature << QStringList{} << 0;
        QTest::newRow("name from the store") << (Signature + entry(store("inner.html", 30))) << QStringList{"inner.html.qmt"} << 0;
        // A file cut one digit into the next page's length: told as a cut.
        QTest::newRow("one digit of a length left") << (Signature + entry(store("p", 5)) + "9") << QStringList{"p.qmt"} << 1;
        // A page record too short to hold its name and terminator (an empty
        // store packed) costs only itself: the page after it is read whole,
        // and nothing is named from the bytes after the record.
        QTest::newRow("empty page record") << (Signature + entry(QByteArray()) + entry(store("index.html", 306)))
                                           << QStringList{"index.html.qmt"} << 1;
        // A one-byte record "x" with no BEL is too short to hold a name: it costs one warning and
        // the q store after it is still read whole.
        QTest::newRow("record of a store without a name") << (Signature + entry("x") + entry(store("q", 9)))
                                                          << QStringList{"q.qmt"} << 1;
        // An empty last record gives a warning after a.qmt has been written.
        QTest::newRow("empty page record last") << (Signature + entry(store("a", 50)) + entry(QByteArray()))
                                                << QStringList{"a.qmt"} << 1;
        // The b record claims 500 bytes but only 96 follow its "500" and BEL; those become b.qmt,
        // with one warning.
        QTest::newRow("cut inside a store") << (Signature + entry(store("a", 50)) + entry(store("b", 500)).left(100))
                                            << QStringList{"a.qmt", "b.qmt"} << 1;
        // A length "12" with no BEL after it is a cut, not damage.
        QTest::newRow("cut inside a length") << (Signature + entry(store("a", 50)) + "12") << QStringList{"a.qmt"} << 1;
        // The record claims 12 bytes but only "bbb" follows with no BEL, so its name is never
        // whole and no file is made for it.
        QTest::newRow("cut inside a name") << (Signature + entry(store("a", 50)) + "12\abbb") << QStringList{"a.qmt"} << 1;
        // Length and BEL are read but no bytes follow, so nothing is named.
        QTest::newRow("cut just after a length") << (Signature + entry(store("a", 50)) + "12\a") << QStringList{"a.qmt"} << 1;
        // A length past the end counts as a cut: "p", BEL, "abc" is kept as read, with one
        // warning.
        QTest::newRow("length far too large") << (Signature + "99999999999999\ap\aabc") << QStringList{"p.qmt"} << 1;
    }
    void entriesFromTheFile()
    {
        QFETCH(QByteArray, project);
        QFETCH(QStringList, files);
        QFETCH(int, warnings);
        QTemporaryDir target;
        QStringList found;
        QString error;
        // Every row here unpacks successfully; records that are damaged rather than cut are in
        // damagedEntriesAreRefused.
        QVERIFY2(unpack(project, target.path(), &found, &error), qPrintable(error));
        QCOMPARE(entries(target.path()), files);
        QCOMPARE(found.size(), warnings);
        // Only the cut-inside-a-store row holds BEL, "b", BEL; its file holds the record's bytes
        // after "500" and BEL, from offset 4.
        if (project.contains("\ab\a"))
            QCOMPARE(readFile(target.path() + "/b.qmt"), entry(store("b", 500)).left(100).mid(4));
        if (project.endsWith("\ap\aabc"))
            QCOMPARE(readFile(target.path() + "/p.qmt"), QByteArray("p\aabc"));
        if (files.contains("index.html.qmt"))
            QCOMPARE(readFile(target.path() + "/index.html.qmt"), store("index.html", 306));
        if (files.contains("q.qmt"))
            QCOMPARE(readFile(target.path() + "/q.qmt"), store("q", 9));
        // Any too-short warning must use exactly this wording.
        for (const QString &warning : std::as_const(found))
            if (warning.contains("too short"))
                QCOMPARE(warning, "A page was not opened: its record in the project file is too short to hold its name.");
    }

    void damagedEntriesAreRefused_data()
    {
        QTest::addColumn<QByteArray>("project");
        // After a whole a.qmt record, "12x" is not a number.
        QTest::newRow("length not a number") << (Signature + entry(store("a", 20)) + "12x\ab\a0123456789");
        QTest::newRow("empty length") << (Signature + "\aname\a");
        QTest::newRow("negative length") << (Signature + "-5\aname\a");
        // A hundred 9s are damage, while the 14 digits of the "length far too large" row count as
        // a cut.
        QTest::newRow("endless length") << (Signature + QByteArray(100, '9') + "\a");
        // The record claims 10 bytes but its name has no BEL within them.
        QTest::newRow("endless name") << (Signature + "10\a" + QByteArray(10000, 'n'));
        // The name is never read past its record: what follows a record
        // too short for it is read as the next page's length.
        QTest::newRow("name running past its record") << (Signature + "2\along.html\a" + entry(store("q", 9)));
    }
    void damagedEntriesAreRefused()
    {
        QFETCH(QByteArray, project);
        QTemporaryDir target;
        QStringList warnings;
        QString error;
        // Every row is refused outright rather than warned about.
        QVERIFY(!unpack(project, target.path(), &warnings, &error));
        QVERIFY(error.startsWith("The project file is damaged"));
        // The pages whole before the damage may be there (the caller throws
        // the folder away), and nothing else.
        for (const QString &name : entries(target.path()))
            QCOMPARE(name, QString("a.qmt"));
    }

    void unsafeNamesAreSkipped_data()
    {
        QTest::addColumn<QByteArray>("name");
        // Path separators of either kind, a colon, dot names, a tab and an empty name, then a NUL
        // byte and over-long names.
        for (const char *name : {"../up", "..\\up", "c:up", "a/b", ".", "..", "tab\there", ""})
            QTest::newRow(name[0] ? name : "empty") << QByteArray(name);
        QTest::newRow("nul") << QByteArray("a\0b", 3);
        QTest::newRow("too long") << QByteArray(300, 'x');
        QTest::newRow("longer than any name") << QByteArray(5000, 'x');
    }
    void unsafeNamesAreSkipped()
    {
        QFETCH(QByteArray, name);
        QTemporaryDir root;
        const QString target = root.path() + "/work";
        QDir().mkpath(target);
        QStringList warnings;
        // A bad-named record followed by a good one: the bad one is skipped and the good one still
        // unpacked.
        QVERIFY(unpack(Signature + entry(name + "\a" + "body") + entry(store("ok.html", 20)), target, &warnings));
        QCOMPARE(entries(target), QStringList{"ok.html.qmt"});
        // Nothing is written beside the target folder, so a name like "../up" does not escape it.
        QCOMPARE(entries(root.path()), QStringList{"work"});
        QCOMPARE(warnings.size(), 1);
        QVERIFY(warnings[0].contains("cannot be used as a file name"));
    }

    void laterPageOfOneNameWins()
    {
        QTemporaryDir target;
        QStringList warnings;
        const QByteArray first = store("a.html", 40);
        const QByteArray second = store("A.HTML", 20);
        // a.html and A.HTML count as one page, with b.html between them; the later record replaces
        // the earlier under the later spelling.
        QVERIFY(unpack(Signature + entry(first) + entry(store("b.html", 30)) + entry(second), target.path(), &warnings));
        QCOMPARE(entries(target.path()), (QStringList{"A.HTML.qmt", "b.html.qmt"}));
        QCOMPARE(readFile(target.path() + "/A.HTML.qmt"), second);
        // The replacement gives one warning, naming the page that won.
        QCOMPARE(warnings.size(), 1);
        QVERIFY(warnings[0].contains("A.HTML"));
    }

    // Unpacked into memory, a project gives the files, warnings and refusals
    // that unpacking into a folder gives: whole, cut anywhere, damaged, with
    // unsafe names and with two pages of one name.
    void unpackingIntoMemoryGivesTheFolderFiles()
    {
        // Spans the folder tests: pages sharing a name in either case, an unsafe name, a record
        // too short for its name, damage, a length past the end, and bytes with no signature.
        QList<QByteArray> projects = {
            Signature,
            Signature + entry(store("a.html", 40)) + entry(store("b.html", 30)) + entry(store("A.HTML", 20)),
            Signature + entry(store("same.html", 40)) + entry(store("same.html", 10)),
            Signature + entry(QByteArray("../up\abody")) + entry(store("ok.html", 20)),
            Signature + "2\along.html\a" + entry(store("q", 9)),
            Signature + entry(QByteArray()) + entry(store("index.html", 306)),
            Signature + entry("x") + entry(store("q", 9)) + entry(QByteArray()),
            Signature + entry(QByteArray(5000, 'n') + "\arest") + entry(store("q", 9)),
            Signature + "99999999999999\ap\aabc",
            Signature + entry(store("a", 20)) + "12x\ab\a0123456789",
            Signature + "10\a" + QByteArray(10000, 'n'),
            QByteArray("Not a project at all"),
        };
        // Every 13th prefix of a two-page project, so cuts fall in the signature, lengths, names
        // and bodies.
        const QByteArray whole = Signature + entry(store("one.html", 1500)) + entry(store("two.html", 700));
        for (int cut = 0; cut <= whole.size(); cut += 13)
            projects << whole.left(cut);

        for (const QByteArray &project : projects) {
            QTemporaryDir target;
            QStringList diskWarnings;
            QString diskError;
            const bool onDisk = unpack(project, target.path(), &diskWarnings, &diskError);

            QByteArray data = project;
            QBuffer buffer(&data);
            buffer.open(QIODevice::ReadOnly);
            QMap<QString, QByteArray> pages;
            QStringList memoryWarnings;
            QString memoryError;
            // Success, warnings and error must match the folder unpack exactly.
            QCOMPARE(UnpackProjectPages(buffer, &pages, &memoryWarnings, &memoryError), onDisk);
            QCOMPARE(memoryWarnings, diskWarnings);
            QCOMPARE(memoryError, diskError);
            // Pages are compared only when the folder unpack succeeded.
            if (onDisk)
                QCOMPARE(pages, contents(target.path()));

            // Raw bytes (a mapped file): the pages point into them, same bytes.
            QByteArray raw = QByteArray::fromRawData(project.constData(), project.size());
            QBuffer rawBuffer(&raw);
            rawBuffer.open(QIODevice::ReadOnly);
            QMap<QString, QByteArray> rawPages;
            QStringList rawWarnings;
            QCOMPARE(UnpackProjectPages(rawBuffer, &rawPages, &rawWarnings, &memoryError), onDisk);
            QCOMPARE(rawWarnings, diskWarnings);
            // The raw-data buffer must give the same pages as the copied one.
            QCOMPARE(rawPages, pages);
        }
    }

    void everyCutOfAProjectEndsCleanly()
    {
        // The project is 29 + 1505 + 704 = 2238 bytes, cut in steps of 7.
        QByteArray project = Signature + entry(store("one.html", 1500)) + entry(store("two.html", 700));
        for (int cut = 0; cut <= project.size(); cut += 7) {
            QTemporaryDir target;
            QStringList warnings;
            QString error;
            const bool ok = unpack(project.left(cut), target.path(), &warnings, &error);
            // The 26-byte prefix is the shortest file accepted.
            QCOMPARE(ok, cut >= 26);
            // Neither 1534, the end of the first record, nor 2238 is a multiple of 7, so every cut
            // past the signature reached here is mid-record and must warn.
            if (ok && cut < project.size() && cut > 29)
                QVERIFY2(!warnings.isEmpty(), qPrintable(QString::number(cut)));
        }
    }

    // Every cut of a project is told, once, wherever it falls: in a length
    // (one digit of it left too), just after it, in a name or in a page's
    // bytes; the page is named once its name is whole. Only a cut at the
    // end of a page record leaves a file that reads as whole. Told in
    // `cut`, the cut is no warning, and a page cut short is not kept in
    // memory; in a folder it is unpacked with the bytes there are.
    void everyCutIsToldOnce()
    {
        const QByteArray first = entry(store("one.html", 1500));
        const QByteArray project = Signature + first + entry(store("two.html", 700));
        // firstEnd is 29 + 1505 = 1534; secondName is 1534 + 3 + 1 = 1538, past "700" and its BEL.
        const qsizetype firstEnd = Signature.size() + first.size();
        const qsizetype secondName = firstEnd + QByteArray::number(700).size() + 1; // where "two.html" begins
        for (qsizetype length = 0; length <= project.size(); ++length) {
            const QString at = QStringLiteral("cut at %1").arg(length);
            // A file is whole when cut no later than the signature, exactly at the end of the
            // first record, or not at all.
            const bool whole = length <= Signature.size() || length == firstEnd || length == project.size();
            // The name and its terminator read: "1500", BEL, "one.html", BEL.
            const bool nameWhole = length > secondName + 8 || (length > Signature.size() + 5 + 8 && length < firstEnd);
            QByteArray data = project.left(length);
            QBuffer buffer(&data);
            buffer.open(QIODevice::ReadOnly);
            QMap<QString, QByteArray> pages;
            QStringList warnings;
            QString error;
            ProjectCut cut;
            // Below 26 bytes the signature is refused and the length is skipped.
            QVERIFY2(UnpackProjectPages(buffer, &pages, &warnings, &error, &cut) || length < 26, qPrintable(at));
            if (length < 26)
                continue;
            // With a ProjectCut passed, the cut goes into it and never into warnings.
            QVERIFY2(warnings.isEmpty(), qPrintable(at + ": " + warnings.join('|')));
            QVERIFY2(cut.isCut() == !whole, qPrintable(at));
            if (whole)
                continue;
            // The page is named only once its name and BEL are read; before that the message
            // speaks of the last page.
            const QByteArray page = !nameWhole ? QByteArray() : length < firstEnd ? "one.html" : "two.html";
            QVERIFY2(cut.pageName == page, qPrintable(at));
            QCOMPARE(cut.message, page.isEmpty()
                                      ? QStringLiteral("The project file ends early: its last page could not be read.")
                                      : QStringLiteral("The project file ends early: the page \"%1\" is incomplete.")
                                            .arg(QString::fromLatin1(page)));
            QVERIFY2(!pages.contains(QString::fromLatin1(page) + ".qmt"), qPrintable(at));
            // one.html is kept only once the cut falls past its record's end at 1534.
            QCOMPARE(pages.contains("one.html.qmt"), length > firstEnd);

            // Into a folder, without `cut`: one warning, the same words.
            if (length % 11 != 0 && length != firstEnd + 1)
                continue;
            QTemporaryDir target;
            QStringList folderWarnings;
            // A cut is a warning, so the folder unpack still succeeds.
            QVERIFY2(unpack(project.left(length), target.path(), &folderWarnings, &error), qPrintable(error));
            QCOMPARE(folderWarnings, QStringList{cut.message});
            if (!page.isEmpty())
                QCOMPARE(readFile(target.path() + "/" + page + ".qmt"),
                         project.mid(length < firstEnd ? Signature.size() + 5 : secondName,
                                     length - (length < firstEnd ? Signature.size() + 5 : secondName)));
        }
    }

    // The site is named after the project file: its name less the last four
    // characters, whatever they are; a name that would come out empty or
    // hidden is not used as it stands. Opening the file names the working
    // folder base + "." + four digits and the site base.
    void baseName_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("base");
        QTest::newRow("plain") << "shop.qmp" << "shop";
        QTest::newRow("upper case") << "SHOP.QMP" << "SHOP";
        QTest::newRow("other extension") << "shop.bak" << "shop";
        QTest::newRow("page store extension") << "shop.qmt" << "shop";
        // The last four characters go whatever they are: "shop.html" loses "html" and keeps the
        // dot.
        QTest::newRow("longer extension") << "shop.html" << "shop.";
        QTest::newRow("two dots") << "my.shop.qmp" << "my.shop";
        QTest::newRow("five characters") << "shops" << "s";
        // The cut counts characters: ".x" and two emoji are four characters though six UTF-16
        // units, leaving "cafés".
        QTest::newRow("characters, not bytes") << QStringLiteral("caf\u00e9s.x\U0001F6D2\U0001F6D2") << QStringLiteral("caf\u00e9s");
        // Nothing left after the cut gives "untitled".
        QTest::newRow("four characters: nothing left") << "shop" << "untitled";
        QTest::newRow("short") << "ab" << "untitled";
        QTest::newRow("only the extension") << ".qmp" << "untitled";
        // ".shop" leaves ".", a hidden name, so "untitled" is used.
        QTest::newRow("hidden after the cut") << ".shop" << "untitled";
        // The cut leaves "..shop", and the result drops its leading dots.
        QTest::newRow("hidden") << "..shop.qmp" << "shop";
    }
    void baseName()
    {
        QFETCH(QString, file);
        QFETCH(QString, base);
        // The folder part of the path plays no part in the base name.
        QCOMPARE(ProjectBaseName(QStringLiteral("/home/u/Sites/") + file), base);

        Site site;
        const QString path = site.root.path() + QLatin1Char('/') + file;
        writeFile(path, Signature + entry(store("a.html", 30)));
        QStringList warnings;
        QString error;
        QVERIFY2(OpenSite(site.state, path, &warnings, &error), qPrintable(error));
        const QString workName = site.state.work.workName();
        // The working folder is the base, a dot, and four digits not starting with 0.
        QVERIFY2(QRegularExpression(QStringLiteral("^") + QRegularExpression::escape(base) + QStringLiteral("\\.[1-9][0-9]{3}$"))
                     .match(workName)
                     .hasMatch(),
                 qPrintable(workName));
        // The site name is the base alone, without the digits.
        QCOMPARE(site.state.work.siteName(), base);
        QVERIFY(QFileInfo(site.state.work.path()).isDir());
    }

    void saveRenamesTheFolderAndPacksThePageShown()
    {
        Site site;
        QTemporaryDir out;
        Page page;
        // The title is set only on the Page object, so finding it in the project shows Save writes
        // the shown page into its store before packing.
        page.settings.pageTitle = "Unsaved title";
        writeFile(site.file("other.html.qmt"), store("other.html", 100));
        site.state.savePath = out.path() + "/shop.qmp";
        site.state.modified = UnsavedChanges;
        site.state.saveAsFlag = 1;
        site.state.loadedPageName = "index.html";
        const QString oldPath = site.state.work.path();
        QString error;
        QVERIFY2(SaveSite(page, site.state, "index.html", &error), qPrintable(error));
        QVERIFY(QRegularExpression("^shop\\.[1-9][0-9]{3}$").match(site.state.work.workName()).hasMatch());
        QCOMPARE(site.state.work.siteName(), QString("shop"));
        // The old working folder is renamed, not copied.
        QVERIFY(!QFileInfo::exists(oldPath));
        QVERIFY(QFileInfo(site.state.work.path()).isDir());
        // A successful save clears modified, saveAsFlag and pageToSave.
        QCOMPARE(site.state.modified, qint16(NotModified));
        QCOMPARE(site.state.saveAsFlag, qint16(0));
        QVERIFY(site.state.pageToSave.isEmpty());
        const QByteArray project = readFile(site.state.savePath);
        QVERIFY(project.startsWith(Signature));
        // The shown page's title follows its name and BEL in the packed store.
        QVERIFY(project.contains("index.html\aUnsaved title\a"));
        QVERIFY(project.contains(entry(store("other.html", 100))));

        // A failed pack keeps Modified, and the working folder keeps the name
        // it had: the one the captions and the project saved go with.
        const QString savedName = site.state.work.workName();
        site.state.modified = UnsavedChanges;
        // A save path in a folder that does not exist makes the pack fail.
        site.state.savePath = out.path() + "/missing folder/shop.qmp";
        QVERIFY(!SaveSite(page, site.state, "index.html", &error));
        QVERIFY(!error.isEmpty());
        QCOMPARE(site.state.modified, qint16(UnsavedChanges));
        QCOMPARE(site.state.saveAsFlag, qint16(0));
        QCOMPARE(site.state.work.workName(), savedName);
        // Only the working folder under its saved name is in the root, so the failed save renamed
        // nothing and left no second folder.
        QCOMPARE(entries(site.root.path()), QStringList{savedName});
        // The page still reached its store before the pack failed.
        QVERIFY(readFile(site.state.work.pageStorePath("index.html")).contains("Unsaved title"));
    }

    void failedSaveKeepsTheOldProjectWhole()
    {
        Site site;
        QTemporaryDir out;
        writeFile(site.file("big.html.qmt"), store("big.html", 200000));
        site.state.savePath = out.path() + "/shop.qmp";
        writeFile(site.state.savePath, Signature);
        site.state.modified = UnsavedChanges;
        Page page;
        QString error;
        {
            // The limit object lives only inside these braces, so the checks after them run
            // without it.
            FileSizeLimit limit(50000);
            QVERIFY(!SaveSite(page, site.state, QByteArray(), &error));
        }
        QVERIFY(!error.isEmpty());
        // The old project, only the signature, is left exactly as it was.
        QCOMPARE(readFile(site.state.savePath), Signature);
        QCOMPARE(site.state.modified, qint16(UnsavedChanges));
        // No temporary file is left beside the project.
        QCOMPARE(entries(out.path()), QStringList{"shop.qmp"});
        // The page store itself was not cut either.
        QCOMPARE(readFile(site.file("big.html.qmt")), store("big.html", 200000));
    }

    void openReplacesTheSiteOnlyWhenAllUnpacked()
    {
        Site site;
        writeFile(site.file("old.html.qmt"), store("old.html", 60));
        site.state.savePath = "/somewhere/old.qmp";
        site.state.modified = UnsavedChanges;
        site.state.loadedPageName = "old.html";
        const QString oldFolder = site.state.work.path();
        const QMap<QString, QByteArray> before = contents(oldFolder);

        // Two bad signatures and one damaged record after a good page; each must be refused before
        // the site is touched.
        const QList<QPair<QByteArray, QString>> refused = {
            {QByteArray("ember-fen quill market v1.24\a") + entry(store("p", 9)), "Not A Valid Quill Market File"},
            {QByteArray("GIF89a"), "Not A Valid Quill Market File"},
            {Signature + entry(store("p", 9)) + "1x\aq\a", "The project file is damaged"},
        };
        for (const auto &[bytes, message] : refused) {
            const QString path = site.root.path() + "/bad.qmp";
            writeFile(path, bytes);
            QStringList warnings;
            QString error;
            QVERIFY(!OpenSite(site.state, path, &warnings, &error));
            QVERIFY2(error.startsWith(message), qPrintable(error));
            QCOMPARE(site.state.work.path(), oldFolder);
            // The old folder's contents and all site state stay as they were.
            QCOMPARE(contents(oldFolder), before);
            QCOMPARE(site.state.savePath, QString("/somewhere/old.qmp"));
            QCOMPARE(site.state.modified, qint16(UnsavedChanges));
            QCOMPARE(site.state.loadedPageName, QByteArray("old.html"));
            // The failed opens leave no new working folder beside the old untitled.1234.
            QCOMPARE(entries(site.root.path()), (QStringList{"bad.qmp", "untitled.1234"}));
        }
        QString error;
        QStringList warnings;
        // A missing project file is refused with a message.
        QVERIFY(!OpenSite(site.state, site.root.path() + "/none.qmp", &warnings, &error));
        QVERIFY(!error.isEmpty());

        const QString good = site.root.path() + "/My Shop.QMP";
        // The second record is cut at 1000 of its bytes, so the open succeeds with one warning.
        writeFile(good, Signature + entry(store("a.html", 30)) + entry(store("b.html", 2048)).left(1000));
        QVERIFY2(OpenSite(site.state, good, &warnings, &error), qPrintable(error));
        QCOMPARE(warnings.size(), 1);
        QVERIFY(QRegularExpression("^My Shop\\.[1-9][0-9]{3}$").match(site.state.work.workName()).hasMatch());
        // A successful open removes the previous working folder.
        QVERIFY(!QFileInfo::exists(oldFolder));
        // The cut b.html is still unpacked with the bytes there were.
        QCOMPARE(entries(site.state.work.path()), (QStringList{"a.html.qmt", "b.html.qmt"}));
        QCOMPARE(site.state.savePath, good);
        // The new site starts fresh: JustOpened, no page loaded, and the opened file as its save
        // path.
        QCOMPARE(site.state.modified, qint16(JustOpened));
        QVERIFY(site.state.loadedPageName.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestProjectFile)
#include "test_projectfile.moc"
