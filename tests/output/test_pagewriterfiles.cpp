// The page writer's file work: a section file that is missing is found
// missing by one failed open and no second look; one that is there and
// cannot be read is told with its reason; and each folder the page's files
// go into is read once for the leftovers of killed writers, however many
// pictures go into it.
#include "outputfixture.h"

#include "model/files.h"
#include "model/filestesting.h"
#include "support/failingreads.h"
#include "support/folderreads.h"

#include <QtTest>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

const QByteArray MadeAfterTheLook = "MADE AFTER THE LOOK";

// The opens of files read in an open folder that failed, by file name, while
// alive. With `makeAfterTheLook`, the moment an open finds no file a file of
// that name is made, as another program might make it: a reader that takes
// the failed open for its answer writes the page without it; one that looks
// again, in whatever way, finds it.
bool g_makeAfterTheLook = false;

class FailedOpens
{
public:
    explicit FailedOpens(bool makeAfterTheLook) : m_real(Files::Testing::openFileAt)
    {
        counts().clear();
        g_makeAfterTheLook = makeAfterTheLook;
        Files::Testing::openFileAt = +[](int folder, const char *name, int flags) {
            const int fd = ::openat(folder, name, flags);
            if (fd < 0) {
                const int code = errno;
                ++counts()[QByteArray(name)];
                const int made = code == ENOENT && g_makeAfterTheLook
                    ? ::openat(folder, name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644)
                    : -1;
                if (made >= 0) {
                    Files::writeAll(made, MadeAfterTheLook);
                    ::close(made);
                }
                errno = code;
            }
            return fd;
        };
    }
    FailedOpens(const FailedOpens &) = delete;
    FailedOpens &operator=(const FailedOpens &) = delete;
    ~FailedOpens() { Files::Testing::openFileAt = m_real; }

    static QHash<QByteArray, int> &counts()
    {
        static QHash<QByteArray, int> failed;
        return failed;
    }

private:
    Files::Testing::OpenAt m_real;
};

QString canonical(const QString &folder)
{
    return QFileInfo(folder).canonicalFilePath();
}

} // namespace

class TestPageWriterFiles : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // A page whose sections lack most of their anchor, link, picture link
    // and alternate text files: each missing file costs the writer one
    // failed open, and that open is its answer (a file made right after it
    // is not in the page, and is in the next page written). Files that are
    // there are read.
    void missingSectionFileIsLookedAtOnce_data()
    {
        QTest::addColumn<bool>("makeAfterTheLook");
        QTest::newRow("failed opens counted") << false;
        QTest::newRow("file made after the look") << true;
    }
    void missingSectionFileIsLookedAtOnce()
    {
        QFETCH(bool, makeAfterTheLook);
        SiteFixture site;
        site.full(0);
        site.designSection(0, "Welcome");
        site.logoAtLeft(0);
        site.full(1);
        site.shopItem(1, "A1", "Mug", "1.00");
        site.full(2);
        site.designSection(2, "Our range");
        site.writeWork(SectionFiles::anchorFile(2), "range");
        site.writeWork(SectionFiles::linkFile(2), "range\x01" "range.html\x02");

        QByteArray html;
        PageWriteResult result;
        {
            const FailedOpens failed(makeAfterTheLook);
            html = PageHtml(site.page, site.state, {}, &result);
        }
        QVERIFY2(result.messages.isEmpty(), qPrintable(result.messages.value(0).text));
        QVERIFY(html.contains("<a name=range>"));
        QVERIFY(html.contains("<a href=\"range.html\">range</a>"));
        QVERIFY2(!html.contains(MadeAfterTheLook), html.constData());

        const QHash<QByteArray, int> &opens = FailedOpens::counts();
        for (const QString &missing : {SectionFiles::anchorFile(0), SectionFiles::linkFile(0),
                                       SectionFiles::altTextFile(0), SectionFiles::anchorFile(1)})
            QVERIFY2(opens.contains(QFile::encodeName(missing)), qPrintable(missing));
        for (auto it = opens.cbegin(); it != opens.cend(); ++it)
            QVERIFY2(it.value() == 1, qPrintable(QStringLiteral("%1: %2 failed opens").arg(it.key()).arg(it.value())));
        for (const QString &there : {SectionFiles::paragraphFile(0, 1), SectionFiles::anchorFile(2),
                                     SectionFiles::linkFile(2), QStringLiteral("logo.gif")})
            QVERIFY2(!opens.contains(QFile::encodeName(there)), qPrintable(there));

        // The files made after the look are there now, and the next page
        // written has them.
        if (makeAfterTheLook) {
            const QByteArray again = PageHtml(site.page, site.state, {});
            QVERIFY(again.contains("alt=\"" + MadeAfterTheLook + "\""));
        }
    }

    // A section file that is there and cannot be read: the page is written
    // without it and a message tells the file and the reason.
    void unreadableSectionFileIsTold_data()
    {
        QTest::addColumn<QString>("cause");
        QTest::addColumn<QString>("reason"); // %1 the file's path
        QTest::newRow("symbolic link") << "link"
                                       << "%1 is a symbolic link or leads through one; the working folder follows no link";
        QTest::newRow("read error") << "read error" << "Input/output error";
        QTest::newRow("folder in its place") << "folder" << "Is a directory";
    }
    void unreadableSectionFileIsTold()
    {
        QFETCH(QString, cause);
        QFETCH(QString, reason);
        SiteFixture site;
        QTemporaryDir outside;
        site.full(0);
        site.designSection(0, "Welcome");
        const QString name = SectionFiles::anchorFile(0);
        const QString path = site.state.work.filePath(name);
        std::unique_ptr<FailingReads> readError;
        if (cause == QLatin1String("link")) {
            SiteFixture::writeTo(outside.filePath(QStringLiteral("anchor")), "outside");
            QVERIFY(QFile::link(outside.filePath(QStringLiteral("anchor")), path));
        } else if (cause == QLatin1String("read error")) {
            site.writeWork(name, "welcome");
            readError = std::make_unique<FailingReads>(QFile::encodeName(name));
        } else {
            QVERIFY(QDir().mkpath(path));
        }

        PageWriteResult result;
        const QByteArray html = PageHtml(site.page, site.state, {}, &result);
        readError.reset();
        QVERIFY(html.contains("Welcome"));
        QVERIFY(!html.contains("<a name="));
        QCOMPARE(result.messages.size(), 1);
        QCOMPARE(result.messages[0].text, QStringLiteral("Cannot read %1: ").arg(path) + reason.replace(QLatin1String("%1"), path));
    }

    // A folder of the working folder that cannot be opened is told once for
    // the page, however many of its files and pictures the page reads.
    void folderThatCannotBeOpenedIsToldOnce_data()
    {
        QTest::addColumn<bool>("imagesOnly");
        QTest::newRow("working folder") << false;
        QTest::newRow("images folder") << true;
    }
    void folderThatCannotBeOpenedIsToldOnce()
    {
        QFETCH(bool, imagesOnly);
        SiteFixture site;
        for (int i = 0; i < 3; ++i) {
            site.full(i);
            site.designSection(i, "Welcome");
            site.page.slot(i).bar.caption = "logo" + QByteArray::number(i) + ".gif";
            site.writeImage(site.page.slot(i).bar.caption, QByteArray("GIF89a\x10\0\x08\0", 10));
        }
        QTemporaryDir outside;
        const QString folder = imagesOnly ? site.state.work.imagesPath() : site.state.work.path();
        const QString moved = outside.filePath(QStringLiteral("moved"));
        QVERIFY(QDir().rename(folder, moved));
        QVERIFY(QFile::link(moved, folder));
        site.state.outputFolder = outside.filePath(QStringLiteral("site"));
        QVERIFY(QDir().mkpath(site.state.outputFolder));
        PageWriteResult result;
        PageHtml(site.page, site.state, {}, &result);
        QCOMPARE(result.messages.size(), 1);
        QVERIFY2(result.messages[0].text.contains(QStringLiteral("symbolic link")), qPrintable(result.messages[0].text));
    }

    // A section picture that is missing is told with the picture's path and
    // the reason; the page is written without it.
    void missingPictureIsToldWithItsReason()
    {
        SiteFixture site;
        site.full(0);
        site.designSection(0, "Welcome");
        site.page.slot(0).bar.caption = "gone.gif";
        PageWriteResult result;
        const QByteArray html = PageHtml(site.page, site.state, {}, &result);
        QVERIFY(html.contains("Welcome"));
        QCOMPARE(result.messages.size(), 1);
        QCOMPARE(result.messages[0].text, QStringLiteral("Cannot read the picture %1: No such file or directory")
                                              .arg(site.state.work.imagePath("gone.gif")));
    }

    // Pictures written into the output images folder by the page writer
    // (the cart's, and during an output run every section's), and the page
    // into the output folder: each folder is read once.
    void eachOutputFolderIsReadOnce_data()
    {
        QTest::addColumn<bool>("outputRun");
        QTest::addColumn<bool>("writePage"); // else the page's HTML only, as the preview makes it
        QTest::newRow("preview page") << false << false;
        QTest::newRow("output run page") << true << false;
        QTest::newRow("page written") << false << true;
        QTest::newRow("page written in an output run") << true << true;
    }
    void eachOutputFolderIsReadOnce()
    {
        QFETCH(bool, outputRun);
        QFETCH(bool, writePage);
        SiteFixture site;
        QTemporaryDir out;
        site.state.outputFolder = out.path();
        if (outputRun)
            site.state.timerRequest = OutputRunning;
        QStringList pictures{QStringLiteral("cart.gif"), QStringLiteral("del.gif")};
        for (int i = 0; i < 2; ++i) {
            site.full(i);
            site.cartDisplay(i);
        }
        for (int i = 2; i < 6; ++i) {
            const QByteArray picture = "p" + QByteArray::number(i) + ".gif";
            site.full(i);
            site.designSection(i, "Section " + QByteArray::number(i));
            site.page.slot(i).bar.caption = picture;
            site.page.slot(i).image.left = 75;
            site.writeImage(picture, QByteArray("GIF89a\x10\0\x08\0", 10));
            if (outputRun)
                pictures << QString::fromLatin1(picture);
        }

        const FolderReads reads;
        PageWriteResult result;
        if (writePage)
            QVERIFY2(WritePageHtml(site.page, site.state, {}, &result), qPrintable(result.error));
        else
            PageHtml(site.page, site.state, {}, &result);
        QVERIFY(result.unwritten.isEmpty());
        const QString images = out.filePath(QStringLiteral("images"));
        const QStringList written = QDir(images).entryList(QDir::Files);
        QCOMPARE(QSet<QString>(written.cbegin(), written.cend()), QSet<QString>(pictures.cbegin(), pictures.cend()));
        QCOMPARE(reads.of(canonical(images)), 1);
        QCOMPARE(reads.of(canonical(out.path())), writePage ? 1 : 0);
        QCOMPARE(reads.folders(), writePage ? 2 : 1);
    }
};

QTEST_GUILESS_MAIN(TestPageWriterFiles)
#include "test_pagewriterfiles.moc"
