// `qmtool output`: a project file written out as an output run writes it.
#include "outputfixture.h"

#include "mainwindow/workrootsetup.h"
#include "model/constants.h"
#include "model/files.h"
#include "storage/pagestorewriter.h"
#include "storage/projectfile.h"

#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

#include <csignal>
#include <sys/resource.h>

namespace {

struct ToolRun
{
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Runs qmtool output; `fileSizeLimit` (when not 0) stops every file of the
// child from growing past that many bytes, and the child is killed by the
// system when a write goes past it (SIGXFSZ left at its default), as a run is
// killed halfway through a file.
ToolRun runTool(const QStringList &args, rlim_t fileSizeLimit = 0, bool *killed = nullptr)
{
    QProcess process;
    if (fileSizeLimit) {
        process.setChildProcessModifier([fileSizeLimit] {
            std::signal(SIGXFSZ, SIG_DFL);
            rlimit limit;
            if (getrlimit(RLIMIT_FSIZE, &limit) != 0)
                ::_exit(77);
            limit.rlim_cur = fileSizeLimit;
            if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
                ::_exit(77);
        });
    }
    process.start(QStringLiteral(QM_BIN_DIR "/qmtool"), QStringList{"output"} + args);
    process.waitForFinished(60000);
    if (killed)
        *killed = process.exitStatus() == QProcess::CrashExit;
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, process.readAllStandardOutput(),
            process.readAllStandardError()};
}

QByteArray gif(int width, int height)
{
    QByteArray b("GIF89a");
    b.append(char(width)).append('\0').append(char(height)).append('\0');
    return b + QByteArray(3, '\0');
}

} // namespace

class TestOutputTool : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_project;
    QMap<QByteArray, QByteArray> m_expected; // page name -> HTML written directly

    // Builds a page in a fixture with the installed library, writes its HTML
    // directly, and files its page store into the shared site folder.
    void addPage(const QString &siteFolder, const QByteArray &name, const std::function<void(SiteFixture &)> &build)
    {
        SiteFixture site;
        Q_INIT_RESOURCE(resources);
        // The installed library and pictures in place of the fixture's stand-ins.
        for (const char *file : {"qmdat1.qmj", "qmdat2.qmj", "cart.gif", "del.gif"})
            QFile::remove(site.state.work.workRoot() + '/' + file);
        QVERIFY(WorkRootSetup::installData(site.state.work.workRoot()).isEmpty());
        site.state.loadedPageName = name;
        build(site);
        QTemporaryDir direct;
        site.state.outputFolder = direct.path();
        site.state.timerRequest = OutputRunning;
        PageWriteOptions options;
        options.hostedAccountName = "acct";
        PageWriteResult result;
        QVERIFY(WritePageHtml(site.page, site.state, options, &result));
        QVERIFY(Files::readAll(result.filePath, &m_expected[name]));
        site.state.pageToSave = name;
        QString error;
        QVERIFY2(SavePageStore(site.page, site.state, &error), qPrintable(error));
        QVERIFY(QFile::copy(site.state.work.pageStorePath(name), siteFolder + '/' + FileNames::pageStoreFile(name)));
    }

private Q_SLOTS:
    void initTestCase()
    {
        const QString siteFolder = m_dir.filePath("site");
        QDir().mkpath(siteFolder);
        addPage(siteFolder, "index.html", [](SiteFixture &site) {
            site.page.settings.backgroundImage = "paper.gif";
            site.writeImage("paper.gif", gif(8, 8));
            site.full(0);
            site.designSection(0, "Welcome to the shop");
            site.page.slot(0).bar.caption = "logo.gif";
            site.page.slot(0).image.left = 75;
            site.writeImage("logo.gif", gif(40, 20));
            site.writeWork("url0.tmp", "shop\x01shop.html\x02");
        });
        addPage(siteFolder, "Shop.html", [](SiteFixture &site) {
            site.page.settings.scriptPath = "/cgi-bin/form/qmart.pl";
            site.full(0);
            site.shopItem(0, "A1", "Blue mug", "4.50");
            site.full(1);
            site.shopItem(1, "a1", "Red mug", "4.75");
            site.full(2);
            site.cartDisplay(2);
            site.page.slot(2).image.left = 75;
            site.full(3);
            site.inputField(3, "TEXTBOX", "Your name:", "YES");
        });
        m_project = m_dir.filePath("site.qmp");
        QString error;
        QVERIFY2(WriteProjectFile(siteFolder, m_project, &error), qPrintable(error));
    }

    void writesEveryPageAsTheWriterDoes()
    {
        QTemporaryDir out;
        const ToolRun run = runTool({m_project, out.path(), "--account", "acct"});
        QVERIFY2(run.exitCode == 0, run.err.constData());
        // Standard output holds what was done, nothing else.
        QVERIFY2(run.out == "written: index.html\nwritten: Shop.html\n" || run.out == "written: Shop.html\nwritten: index.html\n",
                 run.out.constData());
        // The code "a1" repeats "A1": the warning is told for that page, on
        // standard error as one line.
        QVERIFY2(run.err.split('\n').contains("WARNING: Shop.html has shopping items with duplicate or blank item codes.  "
                                              "Please correct this as it will cause problems when operating the shopping cart."),
                 run.err.constData());
        for (auto it = m_expected.cbegin(); it != m_expected.cend(); ++it) {
            QByteArray html;
            QVERIFY(Files::readAll(out.filePath(FileNames::fromBytes(it.key())), &html));
            QCOMPARE(html, it.value());
        }
        QVERIFY(m_expected["Shop.html"].contains("name=qmuname value=\"acct\""));
        QCOMPARE(QDir(out.filePath("images")).entryList(QDir::Files),
                 QStringList({"cart.gif", "del.gif", "logo.gif", "paper.gif"}));
        QByteArray logo;
        QVERIFY(Files::readAll(out.filePath("images/logo.gif"), &logo));
        QCOMPARE(logo, gif(40, 20));
    }

    void onePage()
    {
        QTemporaryDir out;
        const ToolRun run = runTool({m_project, out.path(), "--page", "INDEX.HTML"});
        QVERIFY2(run.exitCode == 0, run.err.constData());
        QCOMPARE(QDir(out.path()).entryList(QDir::Files), QStringList({"index.html"}));
        QVERIFY(!run.err.contains("WARNING"));
        QCOMPARE(runTool({m_project, out.path(), "--page", "missing.html"}).exitCode, 1);
    }

    // Pages are written side by side, but when several write a picture of one
    // name the last page's picture must be the one left, as in a run.
    void aPictureOfTwoPagesIsTheLaterOnes()
    {
        const QString siteFolder = m_dir.filePath("shared");
        QDir().mkpath(siteFolder);
        QList<QByteArray> names;
        for (int i = 0; i < 12; ++i)
            names << "p" + QByteArray::number(i).rightJustified(2, '0') + ".html";
        for (int i = 0; i < names.size(); ++i) {
            const QByteArray &name = names[i];
            addPage(siteFolder, name, [&](SiteFixture &site) {
                site.full(0);
                site.designSection(0, "Page " + name);
                site.page.slot(0).bar.caption = i == 5 ? "own.gif" : "logo.gif";
                site.page.slot(0).image.left = 75;
                site.writeImage(site.page.slot(0).bar.caption, gif(10 + 2 * i, 20));
            });
        }
        const QString project = m_dir.filePath("shared.qmp");
        QString error;
        QVERIFY2(WriteProjectFile(siteFolder, project, &error), qPrintable(error));
        QTemporaryDir out;
        const ToolRun run = runTool({project, out.path()});
        QVERIFY2(run.exitCode == 0, run.err.constData());
        QByteArray logo;
        QVERIFY(Files::readAll(out.filePath("images/logo.gif"), &logo));
        QCOMPARE(logo, gif(10 + 2 * 11, 20));
        for (const QByteArray &name : names) {
            QByteArray html;
            QVERIFY(Files::readAll(out.filePath(QString::fromLatin1(name)), &html));
            QCOMPARE(html, m_expected.value(name));
        }
    }

    // A project file that ends inside a page (cut short, or a page length
    // past its end): that page is named and not written, the run fails, and
    // the pages before it are written whole.
    void aPageTheProjectCutsShortIsNotWritten_data()
    {
        QTest::addColumn<int>("cut"); // bytes of the last page's store left out
        QTest::addColumn<int>("pastTheEnd"); // bytes its length claims beyond it
        QTest::addColumn<QString>("onlyPage");
        QTest::newRow("ends inside the last page") << 100 << 0 << QString();
        QTest::newRow("a length past the end") << 0 << 1000 << QString();
        QTest::newRow("that page alone") << 100 << 0 << "shop.html";
    }
    void aPageTheProjectCutsShortIsNotWritten()
    {
        QFETCH(int, cut);
        QFETCH(int, pastTheEnd);
        QFETCH(QString, onlyPage);
        QFile whole(m_project);
        QVERIFY(whole.open(QIODevice::ReadOnly));
        QMap<QString, QByteArray> stores;
        QVERIFY(UnpackProjectPages(whole, &stores, nullptr, nullptr));
        // index.html whole, then Shop.html, the page cut short.
        QByteArray project = Signatures::Project + FieldTerminator;
        for (const char *name : {"index.html.qmt", "Shop.html.qmt"}) {
            const QByteArray store = stores.value(QLatin1String(name));
            QVERIFY(!store.isEmpty());
            const bool last = name[0] == 'S';
            project += QByteArray::number(store.size() + (last ? pastTheEnd : 0)) + FieldTerminator
                + (last ? store.chopped(cut) : store);
        }
        const QString path = m_dir.filePath("cut.qmp");
        SiteFixture::writeTo(path, project);

        QTemporaryDir out;
        const ToolRun run = runTool(onlyPage.isEmpty() ? QStringList{path, out.path()}
                                                       : QStringList{path, out.path(), "--page", onlyPage});
        QCOMPARE(run.exitCode, 1);
        const QList<QByteArray> lines = run.err.split('\n');
        QVERIFY2(lines.contains("error: Shop.html: the project file ends inside this page: it was not written"),
                 run.err.constData());
        QVERIFY2(lines.contains(QByteArray("qmtool: 1 of ") + (onlyPage.isEmpty() ? "2" : "1")
                                + " pages could not be written completely"),
                 run.err.constData());
        QVERIFY(!run.out.contains("Shop.html"));
        QCOMPARE(QDir(out.path()).entryList(QDir::Files),
                 onlyPage.isEmpty() ? QStringList{"index.html"} : QStringList());
        if (onlyPage.isEmpty()) {
            QCOMPARE(run.out, QByteArray("written: index.html\n"));
            QByteArray html;
            QVERIFY(Files::readAll(out.filePath("index.html"), &html));
            QCOMPARE(html, m_expected.value("index.html"));
        }
    }

    // A project the run has no memory to copy (the address space limited,
    // in a child) is refused in words, naming it.
    void aCopyWithoutMemoryIsToldInWords()
    {
#if defined(__SANITIZE_ADDRESS__)
        QSKIP("AddressSanitizer reserves more address space than the limit this test sets");
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
        QSKIP("AddressSanitizer reserves more address space than the limit this test sets");
#endif
#endif
        QTemporaryDir dir;
        const QString big = dir.filePath("big.qmp");
        {
            // 300 MB, holes but for the signature: nothing on disk.
            QFile file(big);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QVERIFY(file.write(Signatures::Project + FieldTerminator) > 0);
            QVERIFY(file.resize(qint64(300) << 20));
        }
        QProcess process;
        process.setChildProcessModifier([] {
            const rlimit limit{rlim_t(400) << 20, rlim_t(400) << 20};
            if (setrlimit(RLIMIT_AS, &limit) != 0)
                ::_exit(77);
        });
        process.start(QStringLiteral(QM_BIN_DIR "/qmtool"), {"output", big, dir.filePath("out")});
        QVERIFY2(process.waitForFinished(60000), "timed out waiting for qmtool to end");
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 1);
        const QByteArray err = process.readAllStandardError();
        QVERIFY2(err.startsWith("qmtool: not enough memory to copy " + QFile::encodeName(big) + " (314572800 bytes)")
                     && err.count('\n') == 1 && err.endsWith('\n'),
                 err.constData());
        QCOMPARE(process.readAllStandardOutput(), QByteArray());
        QVERIFY(!QFileInfo::exists(dir.filePath("out")));
    }

    void failuresExitNonZero()
    {
        QTemporaryDir out;
        const QString file = out.filePath("a file");
        SiteFixture::writeTo(file, "x");
        const ToolRun blocked = runTool({m_project, file});
        QCOMPARE(blocked.exitCode, 1);
        QVERIFY(!blocked.err.isEmpty());
        QCOMPARE(runTool({out.filePath("none.qmp"), out.path()}).exitCode, 1);
        QCOMPARE(runTool({m_project}).exitCode, 1);
    }

    // A picture that cannot be written (a folder stands in its place) is
    // told with the page it belongs to and its reason, and the command fails;
    // every other file is still written.
    void unwrittenPicturesAreToldAndFail_data()
    {
        QTest::addColumn<QString>("picture");
        QTest::addColumn<QString>("page");
        QTest::newRow("section picture") << "logo.gif" << "index.html";
        QTest::newRow("background picture") << "paper.gif" << "index.html";
        QTest::newRow("cart picture") << "cart.gif" << "Shop.html";
    }
    void unwrittenPicturesAreToldAndFail()
    {
        QFETCH(QString, picture);
        QFETCH(QString, page);
        QTemporaryDir out;
        const QString blocked = out.filePath("images/" + picture);
        QVERIFY(QDir().mkpath(blocked));
        const ToolRun run = runTool({m_project, out.path()});
        QCOMPARE(run.exitCode, 1);
        const QString err = QString::fromLocal8Bit(run.err);
        QVERIFY2(err.contains(QStringLiteral("error: %1: Cannot write %2: ").arg(page, blocked)), run.err.constData());
        QVERIFY2(err.contains(QLatin1String("1 of 2 pages could not be written completely")), run.err.constData());
        // Only the complete page is "written".
        QVERIFY(!run.out.contains("written: " + page.toLatin1() + "\n"));
        QVERIFY(run.out.contains("written: " + QByteArray(page == QLatin1String("Shop.html") ? "index.html" : "Shop.html")
                                 + "\n"));
        QVERIFY(QFileInfo(blocked).isDir());
        for (const char *name : {"index.html", "Shop.html"})
            QVERIFY(QFileInfo(out.filePath(QLatin1String(name))).isFile());
        for (const char *name : {"logo.gif", "paper.gif", "cart.gif", "del.gif"})
            if (picture != QLatin1String(name))
                QVERIFY2(QFileInfo(out.filePath("images/" + QLatin1String(name))).isFile(), name);
    }

    // A page whose file cannot be written (a folder stands in its place):
    // the pictures it could not write are named too, its background picture
    // among them (tried all the same), and the page is not "written".
    void aFailedPageNamesItsPicturesToo()
    {
        QTemporaryDir out;
        for (const char *name : {"index.html", "images/logo.gif", "images/paper.gif"})
            QVERIFY(QDir().mkpath(out.filePath(QLatin1String(name))));
        const ToolRun run = runTool({m_project, out.path()});
        QCOMPARE(run.exitCode, 1);
        const QString err = QString::fromLocal8Bit(run.err);
        QVERIFY2(err.contains(QStringLiteral("error: Cannot write the page %1: ").arg(out.filePath("index.html"))),
                 run.err.constData());
        for (const char *picture : {"logo.gif", "paper.gif"})
            QVERIFY2(err.contains(QStringLiteral("error: index.html: Cannot write %1: ")
                                      .arg(out.filePath(QLatin1String("images/") + QLatin1String(picture)))),
                     run.err.constData());
        QVERIFY2(err.contains(QLatin1String("1 of 2 pages could not be written completely")), run.err.constData());
        QVERIFY(!run.out.contains("written: index.html"));
        QVERIFY(run.out.contains("written: Shop.html\n"));
    }

    // A crafted link file of thousands of records that multiply the text:
    // the page is written within the links' bounds and soon, the records
    // left out are named in one line, and the page is not "written".
    void linksLeftOutAreNamed()
    {
        const QString siteFolder = m_dir.filePath("links");
        QDir().mkpath(siteFolder);
        QByteArray links = "shop\x01shop.html\x02";
        for (int i = 0; i < 5000; ++i)
            links += "a\x01" + QByteArray("a ").repeated(200) + "\x02";
        addPage(siteFolder, "links.html", [&](SiteFixture &site) {
            site.full(0);
            site.designSection(0, QByteArray("a shop ").repeated(50));
            site.writeWork(SectionFiles::linkFile(0), links);
        });
        const QString project = m_dir.filePath("links.qmp");
        QString error;
        QVERIFY2(WriteProjectFile(siteFolder, project, &error), qPrintable(error));
        QTemporaryDir out;
        const ToolRun run = runTool({project, out.path()});
        QCOMPARE(run.exitCode, 1);
        QVERIFY(!run.out.contains("written:"));
        QByteArray html;
        QVERIFY(Files::readAll(out.filePath("links.html"), &html));
        QCOMPARE(html, m_expected.value("links.html"));
        QVERIFY(html.contains("href=\"shop.html\">shop<"));
        // One line for the section: its first record left out and how many
        // more; the bound they met.
        QList<QByteArray> named;
        for (const QByteArray &line : run.err.split('\n'))
            if (line.endsWith(": left out"))
                named << line;
        QCOMPARE(named.size(), 1);
        const QRegularExpressionMatch more =
            QRegularExpression(QStringLiteral("^error: links.html, section 1, link \"a\" and (\\d+) more: left out$"))
                .match(QString::fromLatin1(named.first()));
        QVERIFY2(more.hasMatch() && more.captured(1).toInt() >= 4990, named.first().constData());
        // The growth soon spent, each record after it notes its places up to
        // what the growth left would take before it is left out: the work
        // runs out too.
        QVERIFY2(run.err.contains("\n" + LeftOutLinksReason(LinkGrowthBound | LinkWorkBound).toUtf8() + "\n"),
                 run.err.constData());
        QVERIFY(run.err.contains("1 of 1 pages could not be written completely"));
    }

    // A run killed while it copies a picture (the system stops it as the
    // picture outgrows the file-size limit) leaves no cut picture under the
    // picture's name: a new one is not there, an old one is whole.
    void aKilledRunLeavesNoCutPicture_data()
    {
        QTest::addColumn<bool>("oldPicture");
        QTest::newRow("new picture") << false;
        QTest::newRow("old picture") << true;
    }
    void aKilledRunLeavesNoCutPicture()
    {
        QFETCH(bool, oldPicture);
        const QString siteFolder = m_dir.filePath(oldPicture ? "bigold" : "bignew");
        QDir().mkpath(siteFolder);
        const QByteArray big = gif(40, 20) + QByteArray(1 << 20, 'x');
        addPage(siteFolder, "big.html", [&](SiteFixture &site) {
            site.full(0);
            site.designSection(0, "A large picture");
            site.page.slot(0).bar.caption = "big.gif";
            site.page.slot(0).image.left = 75;
            site.writeImage("big.gif", big);
        });
        const QString project = siteFolder + ".qmp";
        QString error;
        QVERIFY2(WriteProjectFile(siteFolder, project, &error), qPrintable(error));

        QTemporaryDir out;
        const QString target = out.filePath("images/big.gif");
        const QByteArray old = gif(30, 10) + QByteArray(300 * 1024, 'o');
        if (oldPicture) {
            QDir().mkpath(out.filePath("images"));
            SiteFixture::writeTo(target, old);
        }
        bool killed = false;
        runTool({project, out.path()}, 256 * 1024, &killed);
        QVERIFY2(killed, "the run was to be killed while writing the picture");
        if (oldPicture) {
            QByteArray left;
            QVERIFY(Files::readAll(target, &left));
            QVERIFY(left == old);
        } else {
            QVERIFY2(!QFileInfo::exists(target), qPrintable(QString::number(QFileInfo(target).size())));
        }
    }

    // The names a run tells of (a font, a picture, a page of the project)
    // reach its error output with their control bytes, DEL and the code
    // page's undefined bytes written as "\x0d": every message is one whole
    // line, and no byte of a name garbles it.
    void namesInMessagesAreEscaped()
    {
        const QString siteFolder = m_dir.filePath("names");
        QDir().mkpath(siteFolder);
        addPage(siteFolder, "fonts.html", [](SiteFixture &site) {
            site.full(0);
            site.designSection(0, "Mugs");
            site.page.slot(0).paragraph(1).fontName = QByteArray("No\0Such\x1f" "Font\x81", 13);
            site.page.slot(0).bar.caption = "mug\x01\x7f.gif";
            site.page.slot(0).image.left = 75;
        });
        const QString project = m_dir.filePath("names.qmp");
        QString error;
        QVERIFY2(WriteProjectFile(siteFolder, project, &error), qPrintable(error));
        // A page whose name no file can take: left out, and told.
        const QByteArray store = QByteArray("bad\x1b\x9d.html") + char(FieldTerminator) + "rest";
        QFile file(project);
        QVERIFY(file.open(QIODevice::Append));
        file.write(QByteArray::number(store.size()) + char(FieldTerminator) + store);
        file.close();

        QTemporaryDir out;
        const ToolRun run = runTool({project, out.path()});
        QVERIFY2(run.err.contains("warning: The page \"bad\\x1b\\x9d.html\" was not opened"), run.err.constData());
        QVERIFY2(run.err.contains("paragraph 1 - No\\x00Such\\x1f" "Font\\x81\n"), run.err.constData());
        QVERIFY2(run.err.contains("The picture name \"mug\\x01\\x7f.gif\" of section 1"), run.err.constData());
        QVERIFY(run.err.endsWith('\n'));
        for (qsizetype i = 0; i < run.err.size(); ++i) {
            const auto b = static_cast<unsigned char>(run.err[i]);
            QVERIFY2(b == '\n' || (b >= 0x20 && b != 0x7F), qPrintable(QStringLiteral("byte %1 at %2").arg(b).arg(i)));
            // UTF-8 for U+0080..U+009F: a C1 control character.
            const auto next = i + 1 < run.err.size() ? static_cast<unsigned char>(run.err[i + 1]) : 0;
            const bool c1 = b == 0xC2 && next >= 0x80 && next <= 0x9F;
            QVERIFY2(!c1, qPrintable(QStringLiteral("a C1 control character at %1").arg(i)));
        }
    }
};

QTEST_GUILESS_MAIN(TestOutputTool)
#include "test_outputtool.moc"
