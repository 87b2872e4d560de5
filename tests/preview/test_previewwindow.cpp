// The view button, the preview and the output commands in the main window
// (offscreen, with the embedded browser), over the three-page fixture project.
#include "previewtestsession.h"

#include "mainwindow/progressdisplay.h"
#include "mainwindow/programsettings.h"
#include "model/win1252.h"
#include "output/pagewriter.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QWebEngineView>
#include <QtTest>

#include <algorithm>

using PreviewTest::Session;

namespace {

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

const QString DuplicateWarningTail = QStringLiteral(
    " has shopping items with duplicate or blank item codes.\r\n\r\n"
    "Please correct this as it will cause problems when operating the shopping cart.");

} // namespace

class TestPreviewWindow : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_home;
    QString m_project;
    QTemporaryDir m_out;

    // The main window is back in the design view with every page command
    // usable, no run going on and the page shown before still shown.
    void checkDesignView(Session &s, const QString &page)
    {
        QCOMPARE(s.viewButton()->text(), QStringLiteral("Preview"));
        QVERIFY(s.viewButton()->isEnabled());
        QVERIFY(!s.preview->browserShown());
        QVERIFY(s.pageList()->isEnabled());
        QCOMPARE(s.pageList()->currentText(), page);
        QCOMPARE(s.state().loadedPageName, page.toUtf8());
        for (const QString &name : PreviewTest::LockedCommands)
            QVERIFY2(s.entry(name)->isEnabled(), qPrintable(name));
        QVERIFY(!s.window->progressDisplay()->isRunning());
        QVERIFY(!QApplication::overrideCursor());
        QCOMPARE(s.state().timerRequest, qint16(NoRequest));
        QCOMPARE(s.state().outputSingleFlag, qint16(0));
    }

    // What the page writer makes of a page of the window, shown as the page
    // switch shows it.
    QByteArray coreHtml(Session &s, const QString &page)
    {
        s.show(page);
        ProgramState state = s.state();
        state.outputFolder = m_out.path() + QStringLiteral("/core");
        QDir().mkpath(state.outputFolder + QStringLiteral("/images"));
        state.timerRequest = NoRequest;
        PageWriteOptions options;
        options.hostedAccountName = Win1252::fromUnicode(ProgramSettings::hostedAccountName());
        options.pageType = s.window->pageType();
        return PageHtml(s.window->page(), state, options);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(PreviewTest::prepareEnvironment(m_home, &m_project));
        QVERIFY(m_out.isValid());
    }

    void previewAndBack()
    {
        Session s(m_project);
        s.show(QStringLiteral("home.html"));
        QCOMPARE(s.viewButton()->text(), QStringLiteral("Preview"));
        QVERIFY(s.viewButton()->isEnabled());
        const QString store = s.state().work.pageStorePath("home.html");
        QVERIFY(QFile::remove(store)); // the preview saves the page first

        QSignalSpy loaded(s.preview, &PreviewController::pageLoaded);
        s.clickView();
        const QString file = s.state().work.filePath(QStringLiteral("home.html"));
        QCOMPARE(s.viewButton()->text(), QStringLiteral("Design"));
        QCOMPARE(s.entry(QStringLiteral("previewmenu"))->text(), QStringLiteral("Design"));
        QVERIFY(QFile::exists(store));
        QCOMPARE(s.state().outputFolder, s.state().work.path());
        QVERIFY(readFile(file).startsWith("<html>\r\n"));
        QVERIFY(s.preview->browserShown());
        QCOMPARE(s.preview->browser()->objectName(), QStringLiteral("WebBrowser1"));
        QVERIFY(!QApplication::overrideCursor());
        // The page list and the page commands are locked; Open, New and Exit are not.
        QVERIFY(!s.pageList()->isEnabled());
        for (const QString &name : PreviewTest::LockedCommands)
            QVERIFY2(!s.entry(name)->isEnabled(), qPrintable(name));
        for (const QString &name : {QStringLiteral("openmenu"), QStringLiteral("newmenu"), QStringLiteral("exitmenu")})
            QVERIFY2(s.entry(name)->isEnabled(), qPrintable(name));
        QVERIFY(s.viewButton()->isEnabled());
        // The browser finishes loading the written page.
        QVERIFY(loaded.wait(60000));
        QVERIFY(s.boxes.messages.isEmpty());
        QCOMPARE(loaded.last().at(0).toUrl(), QUrl::fromLocalFile(file));
        QCOMPARE(loaded.last().at(1).toBool(), true);
        QVERIFY(s.boxes.messages.isEmpty());

        // The menu entry does what the button does.
        s.trigger(QStringLiteral("previewmenu"));
        checkDesignView(s, QStringLiteral("home.html"));
        QCOMPARE(s.entry(QStringLiteral("previewmenu"))->text(), QStringLiteral("Preview"));
    }

    // The design view comes back at once, even while the page is still
    // loading; a load that ends later does not bring the browser back.
    void leavingWhileLoadingKeepsTheDesignView()
    {
        Session s(m_project);
        s.show(QStringLiteral("home.html"));
        QSignalSpy loaded(s.preview, &PreviewController::pageLoaded);
        s.clickView();
        s.clickView();
        QVERIFY(!s.preview->browserShown());
        loaded.wait(3000);
        QCoreApplication::processEvents();
        QVERIFY(!s.preview->browserShown());
        checkDesignView(s, QStringLiteral("home.html"));
    }

    void perPageDuplicateWarning()
    {
        Session s(m_project);
        s.show(QStringLiteral("shop.html"));
        s.clickView();
        QCOMPARE(s.boxes.messages, QStringList{QStringLiteral("WARNING: shop.html") + DuplicateWarningTail});
        QCOMPARE(s.state().duplicateCodesFound, qint16(0));
        QVERIFY(s.state().duplicateCodePages.isEmpty());
        s.clickView();
        s.show(QStringLiteral("home.html"));
        s.clickView();
        QCOMPARE(s.boxes.messages.size(), 1); // a clean page warns of nothing
    }

    // Open and New site go back to the design view before they ask anything.
    void openLeavesThePreviewFirst()
    {
        Session s(m_project);
        s.show(QStringLiteral("order.html"));
        s.clickView();
        QCOMPARE(s.viewButton()->text(), QStringLiteral("Design"));
        s.boxes.fileToOpen.clear(); // the file dialog is cancelled
        s.trigger(QStringLiteral("openmenu"));
        checkDesignView(s, QStringLiteral("order.html"));
    }

    // "Cancel" closes the update page: only the caption, the button and the browser change.
    void cancelClosesTheUpdatePage_data()
    {
        QTest::addColumn<bool>("pageShown");
        QTest::newRow("page shown") << true;
        QTest::newRow("no page") << false;
    }
    void cancelClosesTheUpdatePage()
    {
        QFETCH(bool, pageShown);
        Session s(pageShown ? m_project : QString());
        if (pageShown)
            s.show(QStringLiteral("home.html"));
        const QString page = m_out.path() + QStringLiteral("/update.html");
        QVERIFY(FixtureProject::put(page, "<html><body>update</body></html>"));
        s.preview->showUpdatePage(page);
        QCOMPARE(s.viewButton()->text(), QStringLiteral("Cancel"));
        QVERIFY(s.viewButton()->isEnabled());
        QVERIFY(s.preview->browserShown());
        s.clickView();
        QCOMPARE(s.viewButton()->text(), QStringLiteral("Preview"));
        QVERIFY(!s.preview->browserShown());
        QCOMPARE(s.viewButton()->isEnabled(), pageShown);
    }

    void outputWebsite()
    {
        Session s(m_project);
        s.show(QStringLiteral("order.html"));
        const QString folder = m_out.path() + QStringLiteral("/site");
        s.preview->setFolderChooser([folder] { return std::optional<QString>(folder); });
        s.boxes.answers = {UserDialogs::No}; // no preview
        s.trigger(QStringLiteral("outputmenu"));

        // Every page, byte for byte what the page writer makes of it.
        QCOMPARE(QDir(folder).entryList(QDir::Files, QDir::Name), FixtureProject::PageNames);
        // Section and background pictures, and the cart pictures of the cart page.
        QCOMPARE(QDir(folder + QStringLiteral("/images")).entryList(QDir::Files, QDir::Name),
                 (QStringList{"cart.gif", "del.gif", "dots.jpg", "logo.jpg", "paper.jpg"}));
        QCOMPARE(readFile(folder + QStringLiteral("/images/logo.jpg")),
                 FixtureProject::jpeg(40, 20, 0xff3366aa));
        // The closing warning names both pages with bad codes, then the question.
        QCOMPARE(s.boxes.messages,
                 QStringList{QStringLiteral("WARNING: These pages have shopping items with duplicate or blank "
                                            "item codes.\r\n\r\norder.html\r\nshop.html\r\n\r\n"
                                            "Please correct this as it will cause problems when operating "
                                            "the shopping cart.")});
        QCOMPARE(s.boxes.questions,
                 QStringList{"Your Quillmarket Website has been created. Do you want to preview it now?"});
        checkDesignView(s, QStringLiteral("order.html"));
        QCOMPARE(s.state().outputFolder, folder);

        for (const QString &page : FixtureProject::PageNames)
            QCOMPARE(readFile(folder + QLatin1Char('/') + page), coreHtml(s, page));
    }

    // The run visits every page, but once it is over the working folder holds
    // what it held before it: the section files and pictures of the page
    // shown, byte for byte, and nothing of the pages visited.
    void outputWebsiteLeavesTheWorkingFolderAsItWas()
    {
        Session s(m_project);
        s.show(QStringLiteral("home.html"));
        const QDir work(s.state().work.path());
        const auto snapshot = [&] {
            QMap<QString, QByteArray> files;
            for (const QString &name : work.entryList({QStringLiteral("*.tmp")}, QDir::Files, QDir::Name))
                files.insert(name, readFile(work.filePath(name)));
            const QDir images(s.state().work.imagesPath());
            for (const QString &name : images.entryList(QDir::Files, QDir::Name))
                files.insert(QStringLiteral("images/") + name, readFile(images.filePath(name)));
            return files;
        };
        const QMap<QString, QByteArray> before = snapshot();
        QVERIFY(before.contains(QStringLiteral("images/logo.jpg")));
        QVERIFY(before.contains(QStringLiteral("01.tmp")));

        const QString folder = m_out.path() + QStringLiteral("/kept");
        s.preview->setFolderChooser([folder] { return std::optional<QString>(folder); });
        s.boxes.answers = {UserDialogs::No};
        s.trigger(QStringLiteral("outputmenu"));
        QCOMPARE(QDir(folder).entryList(QDir::Files, QDir::Name), FixtureProject::PageNames);
        QCOMPARE(snapshot(), before);
        QVERIFY(!s.state().filesInMemory); // what follows reads the folder again
        checkDesignView(s, QStringLiteral("home.html"));
    }

    void outputSinglePageAndPreviewIt()
    {
        Session s(m_project);
        s.show(QStringLiteral("shop.html"));
        const QString folder = m_out.path() + QStringLiteral("/single");
        s.preview->setFolderChooser([folder] { return std::optional<QString>(folder); });
        s.boxes.answers = {UserDialogs::Yes};
        QSignalSpy loaded(s.preview, &PreviewController::pageLoaded);
        s.trigger(QStringLiteral("outputpagemenu"));

        QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{"shop.html"});
        QCOMPARE(QDir(folder + QStringLiteral("/images")).entryList(QDir::Files, QDir::Name),
                 (QStringList{"cart.gif", "del.gif"}));
        QCOMPARE(s.boxes.questions,
                 QStringList{"Your Quillmarket page has been created. Do you want to preview it now?"});
        // The closing warning, then the page's own one from the final preview.
        QCOMPARE(s.boxes.messages.size(), 2);
        QVERIFY(s.boxes.messages[0].contains(QLatin1String("\r\n\r\nshop.html\r\n\r\n")));
        QCOMPARE(s.boxes.messages[1], QStringLiteral("WARNING: shop.html") + DuplicateWarningTail);
        // The preview shows the page from the chosen folder.
        QCOMPARE(s.viewButton()->text(), QStringLiteral("Design"));
        QVERIFY(s.preview->browserShown());
        QVERIFY(loaded.wait(60000));
        QCOMPARE(loaded.last().at(0).toUrl(), QUrl::fromLocalFile(folder + QStringLiteral("/shop.html")));
        QCOMPARE(s.state().timerRequest, qint16(NoRequest));
        QCOMPARE(s.state().outputSingleFlag, qint16(0));
        QVERIFY(!s.window->progressDisplay()->isRunning());
        QVERIFY(!QApplication::overrideCursor());

        // The next preview writes into the working folder again.
        s.clickView();
        s.clickView();
        QCOMPARE(s.state().outputFolder, s.state().work.path());
    }

    // A run that cannot write says so, names what failed, never says the site
    // was created, and leaves the window as it was.
    void failedRunsSaySo_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("message");
        QTest::newRow("folder cannot be written") << "/proc" << "The folder /proc cannot be written to.";
        QTest::newRow("folder cannot be made") << "%O/none/site" << "Cannot create the directory %O/none/site";
        QTest::newRow("working folder") << "%W" << "The folder %W is the working folder";
        QTest::newRow("a page cannot be written")
            << "%O/blocked" << "These pages could not be written completely to the folder %O/blocked:\r\n\r\nshop.html";
    }
    void failedRunsSaySo()
    {
        QFETCH(QString, folder);
        QFETCH(QString, message);
        Session s(m_project);
        s.show(QStringLiteral("home.html"));
        const auto fill = [&](QString text) {
            return text.replace(QStringLiteral("%O"), m_out.path()).replace(QStringLiteral("%W"), s.state().work.path());
        };
        // A folder in the way of the page file.
        QVERIFY(QDir().mkpath(m_out.path() + QStringLiteral("/blocked/shop.html")));
        const QString chosen = fill(folder);
        s.preview->setFolderChooser([chosen] { return std::optional<QString>(chosen); });
        s.boxes.answers = {UserDialogs::Yes}; // OK to an existing folder
        s.trigger(QStringLiteral("outputmenu"));

        const QString expected = fill(message);
        QVERIFY2(std::any_of(s.boxes.messages.cbegin(), s.boxes.messages.cend(),
                             [&](const QString &m) { return m.startsWith(expected); }),
                 qPrintable(s.boxes.messages.join(QStringLiteral(" | "))));
        for (const QString &question : s.boxes.questions)
            QVERIFY(!question.contains(QLatin1String("has been created")));
        checkDesignView(s, QStringLiteral("home.html"));
        QVERIFY(QFile::exists(s.state().work.imagePath("paper.jpg"))); // the page's pictures are still there
    }

    void cancelledDialogWritesNothing()
    {
        Session s(m_project);
        s.show(QStringLiteral("home.html"));
        s.preview->setFolderChooser([] { return std::optional<QString>(); });
        s.trigger(QStringLiteral("outputmenu"));
        QVERIFY(s.boxes.messages.isEmpty());
        QVERIFY(s.boxes.questions.isEmpty());
        checkDesignView(s, QStringLiteral("home.html"));
    }
};

QTEST_MAIN(TestPreviewWindow)
#include "test_previewwindow.moc"
