// Symbolic links left in the working folder, in place of a working file, the
// images folder, a page store or the working folder itself: no load, save,
// page switch or clearing follows them. What they point to stays byte for
// byte as it was, and none of its text reaches a page or a page store.

#include "../mainwindow/mainwindowfixture.h"
#include "storagetestutil.h"
#include "../output/outputfixture.h"

#include "app/programparts.h"
#include "model/files.h"
#include "output/outputimages.h"
#include "sectionoptions/linkmanagermodel.h"
#include "storage/pagestoreloader.h"
#include "storage/pagestorewriter.h"
#include "storage/projectfile.h"
#include "support/foldersnapshot.h"
#include "support/irregularfiles.h"
#include "support/uidriver.h"

#include <QApplication>

#include <memory>
#include <sys/stat.h>

using namespace MainWindowTest;

namespace {

const QByteArray Secret = "OUTSIDE SECRET, never to be read\r\n";

const QByteArray OwnPicture = StorageTest::pictureBytes(12, 8, 0xff2080c0);

// The store of a page of one section: a paragraph, an alternate text and the
// picture "pic.png".
QByteArray storeWithPicture(const QByteArray &name, const QByteArray &text)
{
    QTemporaryDir scratch;
    const WorkFolder files(scratch.path(), QStringLiteral("w.1000"));
    files.create();
    files.createImagesFolder();
    Page page = BlankPageStore::page();
    SectionSlot &slot = page.slot(0);
    slot.boxVisible = true;
    slot.paragraph(1).visible = true;
    slot.paragraph(1).caption = text;
    slot.paragraph(1).fontName = "Arial";
    slot.bar.caption = "pic.png";
    writeFile(files.filePath(SectionFiles::paragraphFile(0, 1)), text);
    writeFile(files.filePath(SectionFiles::altTextFile(0)), "Own alternate text");
    writeFile(files.imagePath("pic.png"), OwnPicture);
    return ComposePageStore(page, name, files);
}

// A folder outside the working folder: a secret file and a picture of the
// name the page uses, holding the secret too.
void fillOutside(const QString &folder)
{
    StorageTest::writeFile(folder + "/secret.txt", Secret);
    StorageTest::writeFile(folder + "/pic.png", Secret);
    StorageTest::writeFile(folder + "/.hidden", Secret);
}

// Replaces the working folder's entry `name` ("" for the working folder
// itself) by a link to what `target` names.
void replaceByLink(const WorkFolder &work, const QString &name, const QString &target)
{
    const QString path = name.isEmpty() ? work.path() : work.filePath(name);
    const QFileInfo info(path);
    if (info.isDir())
        QVERIFY(QDir(path).removeRecursively());
    else if (info.exists())
        QVERIFY(QFile::remove(path));
    QVERIFY(QFile::link(target, path));
}

// All that the working folder holds of its own (links not followed), joined.
QByteArray ownBytes(const QString &folder)
{
    QByteArray all;
    for (const QByteArray &bytes : folderSnapshot(folder))
        all += bytes;
    return all;
}

} // namespace

class TestWorkFolderLinks : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QApplication::setOrganizationName(QStringLiteral("Quillmarket"));
        QApplication::setApplicationName(QStringLiteral("Quillmarket"));
    }

    // A page loaded into the working folder; then one entry is replaced by a
    // link to something outside, and the page is loaded again, saved or its
    // files cleared (what a page switch does).
    void linksAreNeverFollowed_data()
    {
        QTest::addColumn<QString>("linked"); // "" is the working folder itself
        QTest::addColumn<bool>("toFolder");
        QTest::addColumn<QString>("step");
        QTest::newRow("images folder, load") << "images" << true << "load";
        QTest::newRow("images folder, clear") << "images" << true << "clear";
        QTest::newRow("images folder, save") << "images" << true << "save";
        QTest::newRow("images folder, output") << "images" << true << "output";
        QTest::newRow("working folder, load") << "" << true << "load";
        QTest::newRow("working folder, clear") << "" << true << "clear";
        QTest::newRow("alternate text, load") << "alt0.tmp" << false << "load";
        QTest::newRow("alternate text, save") << "alt0.tmp" << false << "save";
        QTest::newRow("paragraph, save") << "01.tmp" << false << "save";
        QTest::newRow("picture, save") << "images/pic.png" << false << "save";
        QTest::newRow("page store, load") << "index.html.qmt" << false << "load";
        QTest::newRow("page store, pack") << "index.html.qmt" << false << "pack";
    }
    void linksAreNeverFollowed()
    {
        QFETCH(QString, linked);
        QFETCH(bool, toFolder);
        QFETCH(QString, step);
        StorageTest::Site site;
        QTemporaryDir outside;
        const WorkFolder &work = site.state.work;
        const QByteArray store = storeWithPicture("index.html", "Own paragraph");
        writeFile(work.pageStorePath("index.html"), store);
        Page page;
        QCOMPARE(LoadPage(page, site.state, "index.html"), QStringList());
        QCOMPARE(work.read("images/pic.png").bytes, OwnPicture);

        QString target = outside.filePath("secret.txt");
        if (toFolder) {
            // For an output, the images folder of the output folder.
            target = outside.filePath(step == "output" ? "images" : "folder");
            if (linked.isEmpty()) // a working folder of its own, with its files
                QVERIFY(QDir().rename(work.path(), target));
            fillOutside(target);
        } else {
            writeFile(target, Secret);
        }
        replaceByLink(work, linked, target);
        const QMap<QString, QByteArray> before = folderSnapshot(outside.path());

        // Nothing is read through the link, and the reader says why.
        const QString through = linked.isEmpty() ? QStringLiteral("alt0.tmp")
            : toFolder                           ? linked + "/secret.txt"
                                                 : linked;
        const WorkFileRead read = work.read(through);
        const qint64 size = work.fileSize(through);

        if (step == "load") {
            page = Page();
            LoadPage(page, site.state, "index.html");
            for (int p = 1; p <= 3; ++p)
                QVERIFY(!page.slot(0).paragraph(p).caption.contains("OUTSIDE"));
            if (!linked.isEmpty()) {
                QVERIFY(!ownBytes(work.path()).contains("OUTSIDE"));
                // What the load writes is the folder's own.
                QVERIFY(!QFileInfo(work.filePath(linked)).isSymLink() || linked.endsWith(".qmt"));
            }
        } else if (step == "clear") {
            work.clearSectionFiles();
            work.clearImages();
            if (linked == "images") {
                QVERIFY(QFileInfo(work.imagesPath()).isDir());
                QVERIFY(!QFileInfo(work.imagesPath()).isSymLink());
                QCOMPARE(QDir(work.imagesPath()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                         QStringList());
            }
        } else if (step == "output") {
            // The page's picture copied into an output folder that the link
            // leads into: it is read through the working folder before it is
            // compared with the file it would replace, so the file the link
            // leads to is never taken for the page's own.
            QString why;
            QVERIFY(!OutputImages::copyImage(work, "pic.png", outside.path(), &why));
            QVERIFY2(why.contains("symbolic link"), qPrintable(why));
        } else if (step == "pack") {
            // The link stands in the store's place: it is listed, and the
            // project is not packed without the page (nor with what the link
            // leads to); the message names the store.
            const QString project = site.root.filePath("site.qmp");
            QString why;
            QCOMPARE(PageStoreFiles(work.path()), QStringList{linked});
            QVERIFY(!WriteProjectFile(work.path(), project, &why));
            QVERIFY2(why.contains(linked + " is a symbolic link"), qPrintable(why));
            QVERIFY(!QFileInfo::exists(project));
        } else {
            // A link in the place of a page's file or of its images folder
            // is a file that cannot be read: the store keeps what it holds
            // (the page's picture too), and the save says so once, naming
            // what is in the way.
            site.state.pageToSave = site.state.loadedPageName = "index.html";
            QString why;
            QVERIFY(!SavePageStore(page, site.state, &why));
            QCOMPARE(why.count(QStringLiteral("symbolic link")), 1);
            QVERIFY2(why.contains(work.filePath(linked)), qPrintable(why));
            QVERIFY(why.endsWith(QStringLiteral("Its page store is kept as it was.")));
            QCOMPARE(readFile(work.pageStorePath("index.html")), store);
        }
        QCOMPARE(folderSnapshot(outside.path()), before);
        QVERIFY(!read.ok());
        QVERIFY(read.bytes.isEmpty());
        QVERIFY2(read.error.contains("symbolic link"), qPrintable(read.error));
        QCOMPARE(size, qint64(-1));
    }

    // A page store that is there and gives no bytes of its own is told by
    // the load (the page switch then shows no page), whatever stands in its
    // way: the read says so, nothing is looked at again by path. A store
    // that is missing is an empty page, told nothing.
    void storeThatGivesNothingIsToldAtLoad_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("told"); // what the reason holds; "" nothing told
        QTest::newRow("store a link") << "link" << "symbolic link";
        QTest::newRow("store a pipe") << "pipe" << "it is not a regular file";
        QTest::newRow("store a socket") << "socket" << "it is not a regular file";
        QTest::newRow("store a device") << "device" << "it is not a regular file";
        QTest::newRow("working folder a file") << "file" << "Not a directory";
        QTest::newRow("missing") << "missing" << "";
    }
    void storeThatGivesNothingIsToldAtLoad()
    {
        QFETCH(QString, fault);
        QFETCH(QString, told);
        StorageTest::Site site;
        QTemporaryDir outside;
        const WorkFolder &work = site.state.work;
        const QString path = work.pageStorePath("index.html");
        writeFile(outside.filePath("index.html.qmt"), storeWithPicture("index.html", "OUTSIDE"));
        if (fault == "link") {
            QVERIFY(QFile::link(outside.filePath("index.html.qmt"), path));
        } else if (fault == "pipe") {
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0644), 0);
        } else if (fault == "socket") {
            QVERIFY(IrregularFiles::makeSocket(path));
        } else if (fault == "device") {
            if (!IrregularFiles::makeDevice(path))
                QSKIP("making a device needs root");
        } else if (fault == "file") {
            QVERIFY(QDir(work.path()).removeRecursively());
            writeFile(work.path(), "a file where the working folder was");
        }
        Page page;
        QString unwritten;
        QString unread;
        LoadPage(page, site.state, "index.html", {}, &unwritten, &unread);
        QVERIFY2(told.isEmpty() ? unread.isEmpty() : unread.contains(told), qPrintable(unread));
        QVERIFY(!page.slot(0).paragraph(1).caption.contains("OUTSIDE"));
    }

    // A picture of the images folder that is a link to a picture outside is
    // not taken as the section's picture.
    void linkedPictureIsNoPicture()
    {
        StorageTest::Site site;
        QTemporaryDir outside;
        const WorkFolder &work = site.state.work;
        QVERIFY(work.createImagesFolder());
        writeFile(outside.filePath("real.png"), OwnPicture);
        writeFile(work.imagePath("own.png"), OwnPicture);
        replaceByLink(work, QStringLiteral("images/pic.png"), outside.filePath("real.png"));
        SectionPicture own;
        QVERIFY(own.loadPicture(work, "own.png"));
        SectionPicture linked;
        QVERIFY(!linked.loadPicture(work, "pic.png"));
        QVERIFY(linked.picturePath.isEmpty());
    }

    // The link manager over link files that are links: it lists none of
    // what they point to, and a link added replaces the linked file by one of
    // the working folder's own.
    void linkManagerTakesNothingThroughLinks()
    {
        StorageTest::Site site;
        QTemporaryDir outside;
        const QByteArray outsideLinks = "Outside\x01secret.html\x02";
        for (const QString &name : {SectionFiles::linkFile(0), SectionFiles::imageLinkFile(0),
                                    SectionFiles::altTextFile(0), SectionFiles::anchorFile(0)}) {
            StorageTest::writeFile(outside.filePath(name), outsideLinks);
            QVERIFY(QFile::link(outside.filePath(name), site.file(name)));
        }
        const QMap<QString, QByteArray> before = folderSnapshot(outside.path());
        LinkManagerModel links(site.state.work, 0);
        links.load();
        QVERIFY(links.entries().isEmpty());
        QVERIFY(links.sectionName.isEmpty() && links.altText.isEmpty() && links.imageAddress.isEmpty());
        links.sectionName = "pens";
        links.linkText = "Shop";
        links.linkAddress = "shop.html";
        QVERIFY(links.add().isEmpty());
        QVERIFY(!QFileInfo(site.file(SectionFiles::linkFile(0))).isSymLink());
        QCOMPARE(site.state.work.read(SectionFiles::linkFile(0)).bytes, QByteArray("Shop\x01shop.html\x02"));
        QCOMPARE(site.state.work.read(SectionFiles::anchorFile(0)).bytes, QByteArray("pens"));
        QCOMPARE(folderSnapshot(outside.path()), before);
    }

    // A page written out while its paragraph, alternate text and picture are
    // links: the HTML holds none of what they point to.
    void outputTakesNothingThroughLinks()
    {
        SiteFixture site;
        QTemporaryDir outside;
        QTemporaryDir output;
        site.state.outputFolder = output.path();
        site.full(0);
        site.designSection(0, "Hello");
        site.page.slot(0).bar.caption = "logo.gif";
        StorageTest::writeFile(outside.filePath("secret.txt"), Secret);
        StorageTest::writeFile(outside.filePath("logo.gif"), "GIF89a\x78\x00\x3c\x00" + Secret);
        for (const QString &name : {SectionFiles::paragraphFile(0, 1), SectionFiles::altTextFile(0)})
            replaceByLink(site.state.work, name, outside.filePath("secret.txt"));
        replaceByLink(site.state.work, "images/logo.gif", outside.filePath("logo.gif"));
        const QMap<QString, QByteArray> before = folderSnapshot(outside.path());
        const QByteArray html = site.html();
        QVERIFY(html.contains("<html>") || html.contains("<HTML>"));
        QVERIFY(!html.contains("OUTSIDE"));
        QVERIFY2(!html.contains("width=120"), html.constData()); // the outside picture's size
        QCOMPARE(folderSnapshot(outside.path()), before);
    }

    // The working folder itself replaced by a link to a folder elsewhere
    // that holds files of the page's names: the page store, the site and the
    // page's HTML read nothing through it and write nothing into it, and each
    // tells it once, naming the working folder (no file in it is called a
    // link: there may be no such file).
    void linkedWorkFolderIsToldOnceAndNeverWrittenThrough()
    {
        SiteFixture site;
        QTemporaryDir outside;
        QTemporaryDir output;
        for (int i = 0; i < 100; ++i) {
            site.full(i);
            site.designSection(i, "Section " + QByteArray::number(i));
            site.page.slot(i).bar.caption = i % 2 ? "one.gif" : "two.gif";
        }
        site.writeImage("one.gif", QByteArray("GIF89a\x10\0\x08\0", 10));
        site.writeImage("two.gif", QByteArray("GIF89a\x10\0\x08\0", 10));
        const WorkFolder &work = site.state.work;
        const QString target = outside.filePath("folder");
        QVERIFY(QDir().rename(work.path(), target));
        QVERIFY(QFile::link(target, work.path()));
        const QMap<QString, QByteArray> before = folderSnapshot(outside.path());
        const QString told = QStringLiteral("The working folder %1 is a symbolic link; the working folder follows no link.")
                                 .arg(QDir::toNativeSeparators(work.path()));

        // The page store.
        site.state.pageToSave = site.state.loadedPageName = "index.html";
        QString error;
        QByteArray composed;
        QVERIFY(!SavePageStore(site.page, site.state, &error, &composed));
        QCOMPARE(error, QStringLiteral("The page index.html could not be saved: ") + told);
        QVERIFY(composed.isEmpty());
        QCOMPARE(folderSnapshot(outside.path()), before);

        // The store of a page that reads no file (no section, no background).
        Page bare;
        bare.slot(0).boxVisible = false;
        QVERIFY(!SavePageStore(bare, site.state, &error));
        QCOMPARE(error, QStringLiteral("The page index.html could not be saved: ") + told);
        QCOMPARE(folderSnapshot(outside.path()), before);

        // The site, with the page shown and with none (nothing but the
        // stores in the working folder to pack).
        site.state.savePath = output.filePath("site.qmp");
        for (const QByteArray &shown : {QByteArray(), QByteArray("index.html")}) {
            QVERIFY(!SaveSite(site.page, site.state, shown, &error));
            QCOMPARE(error, QStringLiteral("The site could not be saved: ") + told);
            QVERIFY(!QFileInfo::exists(site.state.savePath));
            QVERIFY(QFileInfo(work.path()).isSymLink());
            QCOMPARE(folderSnapshot(outside.path()), before);
        }

        // The page's HTML, written elsewhere: one message for a hundred
        // sections and their pictures.
        site.state.outputFolder = output.path();
        PageWriteResult result;
        QVERIFY(WritePageHtml(site.page, site.state, {}, &result));
        QCOMPARE(result.messages.size(), 1);
        QCOMPARE(result.messages.first().text, told);
        QCOMPARE(folderSnapshot(outside.path()), before);
    }

    // The images folder and working files replaced by links while the
    // program runs, in the window as main() builds it: the page switch and
    // Save take a link for a file that cannot be read (the page's picture
    // and text are not dropped from its store) and say so once; nothing
    // is written through a link, and once the folder is the program's own
    // again, the switch puts the new page's picture into it.
    void pageSwitchAndSaveKeepOutsideFilesAsTheyWere()
    {
        Fixture fixture;
        const QString project = fixture.path(QStringLiteral("shop.qmp"));
        writeFile(project, projectBytes({storeWithPicture("index.html", "Welcome"),
                                         storeWithPicture("shop.html", "Our range")}));
        MainWindow window{QString()};
        [[maybe_unused]] const ProgramParts parts = ProgramParts::install(&window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        UiDriver::activate(&window);
        fixture.dialogs.openAnswers = {project};
        UiDriver::trigger(window, "openmenu");
        UiDriver::settle();
        window.pageList()->hidePopup();
        UiDriver::activate(&window);
        UiDriver::chooseByKeys(window.pageList(), QStringLiteral("index.html"));
        window.pageList()->hidePopup();
        UiDriver::activate(&window);
        const WorkFolder &work = window.state().work;
        QCOMPARE(work.read("images/pic.png").bytes, OwnPicture);

        QTemporaryDir outside;
        fillOutside(outside.filePath("pictures"));
        writeFile(outside.filePath("alt.txt"), Secret);
        replaceByLink(work, "images", outside.filePath("pictures"));
        const QMap<QString, QByteArray> before = folderSnapshot(outside.path());

        const QByteArray indexStore = readFile(work.pageStorePath("index.html"));
        QVERIFY(indexStore.contains(OwnPicture));

        // One step towards shop.html, which the failed save refuses.
        QVERIFY(window.pageList()->findText(QStringLiteral("shop.html")) > window.pageList()->currentIndex());
        window.pageList()->setFocus();
        QTest::keyClick(window.pageList(), Qt::Key_Down);
        UiDriver::settle();
        window.pageList()->hidePopup();
        UiDriver::activate(&window);
        QCOMPARE(window.pageList()->currentText(), QStringLiteral("index.html"));
        QCOMPARE(fixture.dialogs.messages.size(), 1);
        QVERIFY2(fixture.dialogs.messages.first().contains(work.imagesPath() + " is a symbolic link"),
                 qPrintable(fixture.dialogs.messages.first()));
        fixture.dialogs.messages.clear();
        QCOMPARE(readFile(work.pageStorePath("index.html")), indexStore);
        QCOMPARE(folderSnapshot(outside.path()), before);

        // The images folder the program's own again.
        QVERIFY(QFile::remove(work.imagesPath()));
        QVERIFY(QDir().mkdir(work.imagesPath()));
        writeFile(work.imagePath("pic.png"), OwnPicture);
        UiDriver::chooseByKeys(window.pageList(), QStringLiteral("shop.html"));
        window.pageList()->hidePopup();
        UiDriver::activate(&window);
        QCOMPARE(window.pageList()->currentText(), QStringLiteral("shop.html"));
        QVERIFY2(fixture.dialogs.messages.isEmpty(), qPrintable(fixture.dialogs.messages.join('\n')));
        QCOMPARE(folderSnapshot(outside.path()), before);
        QVERIFY(!QFileInfo(work.imagesPath()).isSymLink());
        QCOMPARE(work.read("images/pic.png").bytes, OwnPicture);
        QVERIFY(readFile(work.pageStorePath("index.html")).contains(OwnPicture));

        const QByteArray projectBefore = readFile(project);
        replaceByLink(work, SectionFiles::altTextFile(0), outside.filePath("alt.txt"));
        UiDriver::trigger(window, "savemenu");
        UiDriver::settle();
        QCOMPARE(folderSnapshot(outside.path()), before);
        QCOMPARE(fixture.dialogs.messages.size(), 1);
        QVERIFY2(fixture.dialogs.messages.first().contains(work.filePath(SectionFiles::altTextFile(0))),
                 qPrintable(fixture.dialogs.messages.first()));
        QCOMPARE(readFile(project), projectBefore);
        window.state().modified = NotModified;
    }
};

QTEST_MAIN(TestWorkFolderLinks)
#include "test_workfolderlinks.moc"
