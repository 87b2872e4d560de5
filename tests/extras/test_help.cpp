/*
 * Checks the help window, the help pages, the printable manual, the about box and the Help menu
 * commands. UrlCatcher registers itself as the desktop handler for http, https and file URLs, so
 * what the program opens with those schemes lands in its list instead of in a real browser.
 * DialogsDouble records the messages and icons shown. initTestCase points INI user settings at a
 * temporary folder before any test writes to them. Page text is read from the :/help and :/data
 * resources and compared after simplified(), which folds line breaks into single blanks.
 */
#include "dialogsdouble.h"
#include "dialogs/aboutbox.h"
#include "dialogs/helpwindow.h"
#include "mainwindow/helpcommands.h"
#include "model/files.h"
#include "platform/programsettings.h"
#include "platform/systeminfo.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QtTest>

// Catches what the program hands to the desktop to open.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> urls;
    UrlCatcher()
    {
        // QDesktopServices calls the handler by method name with a QUrl, so open must stay a slot
        // taking const QUrl&.
        for (const char *scheme : {"http", "https", "file"})
            QDesktopServices::setUrlHandler(QLatin1String(scheme), this, "open");
    }
    ~UrlCatcher() override
    {
        // Unregistering on destruction hands these schemes back to the desktop for later tests.
        for (const char *scheme : {"http", "https", "file"})
            QDesktopServices::unsetUrlHandler(QLatin1String(scheme));
    }
public Q_SLOTS:
    void open(const QUrl &url) { urls << url; }
};

class TestHelp : public QObject
{
    Q_OBJECT

    QTemporaryDir m_settings;

private Q_SLOTS:
    void initTestCase()
    {
        QSettings::setDefaultFormat(QSettings::IniFormat);
        // Only UserScope INI files are redirected; with INI as the default format, every
        // default-constructed QSettings in these tests reads and writes under m_settings.
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_settings.path());
        QCoreApplication::setOrganizationName(QStringLiteral("QuillmarketHelpTest"));
    }

    void helpContentsAndIndexReachEveryPage()
    {
        QWidget main;
        HelpWindow *help = HelpWindow::of(&main);
        // Repeated calls for the same main window return the same help window.
        QCOMPARE(HelpWindow::of(&main), help); // one window per main window
        for (const bool index : {false, true}) {
            if (index)
                help->showIndex();
            else
                help->showContents();
            QVERIFY(help->isVisible());
            QTextBrowser *b = help->browser();
            QCOMPARE(b->documentTitle(), index ? QStringLiteral("Index") : QStringLiteral("Contents"));
            // Every link of the page leads to a help page that exists.
            static const QRegularExpression href(QStringLiteral("href=\"([a-z]+\\.html)[#\"]"));
            const QString html = b->toHtml();
            QStringList targets;
            for (auto it = href.globalMatch(html); it.hasNext();)
                targets << it.next().captured(1);
            // The index needs at least 30 links and the contents at least 7. Repeated links count,
            // since targets is a list.
            QVERIFY(targets.size() >= (index ? 30 : 7));
            for (const QString &t : targets)
                QVERIFY2(QFile::exists(QStringLiteral(":/help/") + t), qPrintable(t));
        }
    }

    // The help pages describe the program as it is: what each page must say
    // and what it must no longer say.
    void helpDescribesTheProgram_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("says");
        QTest::addColumn<QString>("never");
        QTest::newRow("page list place") << "start.html" << "page list at the top centre" << "top right";
        QTest::newRow("form choice label") << "orders.html" << "<b>Quillmarket</b>: the maker's form script"
                                           << "Hosted form script";
        QTest::newRow("cart on a Both page")
            << "orders.html" << "A \"Both\" page sends the cart with the order, with or without a cart display"
            << "only when the order page itself holds a cart display";
        QTest::newRow("cart on an Order Page")
            << "orders.html" << "An \"Order Page\" sends the cart only when it holds a cart display"
            << "its fields and the visitor's cart are posted";
        QTest::newRow("working folder") << "start.html" << "<i>~/.local/share/Quillmarket/Quillmarket/bin</i>"
                                        << "<i>~/.local/share/Quillmarket/bin</i>";
        QTest::newRow("new page window") << "start.html" << "in the window captioned <b>Add New Page to</b>"
                                         << "in the Page Options window and confirm it";
        // The written form leaves the required fields to the form script.
        for (const QString &page : {QStringLiteral("orders.html"), QStringLiteral(":/data/manual.html")})
            QTest::newRow(qPrintable("required fields in " + page))
                << page << "an order is posted at once, empty fields included"
                << "must be filled in before the order can be sent";
    }

    void helpDescribesTheProgram()
    {
        QFETCH(QString, page);
        QFETCH(QString, says);
        QFETCH(QString, never);
        // Rows that start with ':' are resource paths used as given; the others are names under
        // :/help/.
        QFile file(page.startsWith(QLatin1Char(':')) ? page : QStringLiteral(":/help/") + page);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Line breaks in the source are blanks on the page.
        const QString text = QString::fromUtf8(file.readAll()).simplified();
        QVERIFY2(text.contains(says), qPrintable(says));
        // The forbidden text is matched without regard to case, while the required text must match
        // exactly.
        QVERIFY2(!text.contains(never, Qt::CaseInsensitive), qPrintable(never));
    }

    // The printable manual is the whole help on one page: each page of the
    // contents, below its heading, stands in the manual under its own.
    void manualHoldsEveryHelpPage()
    {
        QFile contents(QStringLiteral(":/help/contents.html")), manual(QStringLiteral(":/data/manual.html"));
        QVERIFY(contents.open(QIODevice::ReadOnly));
        QVERIFY(manual.open(QIODevice::ReadOnly));
        const QString manualText = QString::fromUtf8(manual.readAll());
        // Only contents entries of the form <li><a href="name.html"> count. The name is captured
        // without its extension, since it is also the page's anchor name in the manual.
        static const QRegularExpression link(QStringLiteral("<li><a href=\"([a-z]+)\\.html\">"));
        QStringList pages;
        for (auto it = link.globalMatch(QString::fromUtf8(contents.readAll())); it.hasNext();)
            pages << it.next().captured(1);
        QCOMPARE(pages.size(), 7);
        // A manual section ends at the next h1 tag or at </body>, whichever comes first.
        static const QRegularExpression nextHeading(QStringLiteral("<h1 |</body>"));
        for (const QString &page : std::as_const(pages)) {
            QFile help(QStringLiteral(":/help/") + page + QStringLiteral(".html"));
            QVERIFY(help.open(QIODevice::ReadOnly));
            const QString helpText = QString::fromUtf8(help.readAll());
            const qsizetype helpStart = helpText.indexOf(QLatin1String("</h1>"));
            QVERIFY(helpStart > 0);
            // The page body runs from just after its first </h1> (5 characters long) up to
            // </body>.
            const QString body =
                helpText.mid(helpStart + 5, helpText.indexOf(QLatin1String("</body>")) - helpStart - 5).simplified();
            const qsizetype anchor = manualText.indexOf(QStringLiteral("<a name=\"%1\">").arg(page));
            QVERIFY2(anchor > 0, qPrintable(page));
            // When no </h1> follows the anchor, indexOf gives -1 and start becomes 4, which the
            // start > 5 check below rejects.
            const qsizetype start = manualText.indexOf(QLatin1String("</h1>"), anchor) + 5;
            const qsizetype end = manualText.indexOf(nextHeading, start);
            QVERIFY2(start > 5 && end > start, qPrintable(page));
            QCOMPARE(manualText.mid(start, end - start).simplified(), body);
        }
    }

    void aboutBoxTextsAndLinks()
    {
        UrlCatcher catcher;
        // Sets the product address so the product link's target is known; it is removed at the end
        // so later tests see no value.
        QSettings().setValue(QStringLiteral("web/productPageAddress"), QStringLiteral("https://shop.example.org/qm"));
        QPointer<AboutBox> box = new AboutBox;
        box->show();
        QCOMPARE(box->windowTitle(), QStringLiteral("About Quillmarket"));
        QCOMPARE(box->objectName(), QStringLiteral("frmAbout"));
        QCOMPARE(box->findChild<QLabel *>("lblTitle")->text(), QStringLiteral("Quillmarket by"));
        QCOMPARE(box->findChild<QLabel *>("lblVersion")->text(), QStringLiteral("Version 1.2.4"));
        QCOMPARE(box->findChild<QLabel *>("lblDescription")->text(),
                 QStringLiteral("Complete Web Designer for creating sites with shopping cart and secure online "
                                "ordering. Zero configuration required!\n\nFor updates and ordering information visit:"));
        QVERIFY(box->findChild<QPushButton *>("cmdSysInfo"));
        // An empty link text is emitted, so the URLs caught can only come from the addresses the
        // box holds, not from the link text.
        Q_EMIT box->findChild<QLabel *>("productLink")->linkActivated(QString());
        Q_EMIT box->findChild<QLabel *>("makerLink")->linkActivated(QString());
        QCOMPARE(catcher.urls, (QList<QUrl>{QUrl("https://shop.example.org/qm"), QUrl(ProgramSettings::makerAddress())}));
        box->findChild<QPushButton *>("cmdOK")->click();
        // OK deletes the box, possibly deferred, so the QPointer is polled until it becomes null.
        QTRY_VERIFY(box.isNull());
        QSettings().remove(QStringLiteral("web/productPageAddress"));
    }

    void aboutBoxClosesWhenAnotherWindowIsActivated()
    {
        QWidget other;
        other.show();
        QVERIFY(QTest::qWaitForWindowExposed(&other));
        QPointer<AboutBox> box = new AboutBox;
        box->show();
        box->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(box));
        other.activateWindow();
        // Activating another window after the box has been active closes and deletes the box.
        QTRY_VERIFY(box.isNull());
    }

    void aboutBoxStaysWhileItWasNeverActive()
    {
        // The focus that goes back to the main window as its menu closes comes
        // before the box is activated: it must not close the box. Only leaving
        // a box that has had the focus closes it.
        QWidget other;
        other.show();
        QVERIFY(QTest::qWaitForWindowExposed(&other));
        QPointer<AboutBox> box = new AboutBox;
        box->show();
        // Before the box's own activation has been handled:
        Q_EMIT qGuiApp->focusWindowChanged(other.windowHandle());
        QVERIFY(!box.isNull() && box->isVisible());
        Q_EMIT qGuiApp->focusWindowChanged(box->windowHandle());
        Q_EMIT qGuiApp->focusWindowChanged(other.windowHandle());
        // Either deletion or hiding is accepted, and deleting a null QPointer does nothing.
        QTRY_VERIFY(box.isNull() || !box->isVisible());
        delete box;
    }

    void linksOnlyOpenWebAddresses()
    {
        UrlCatcher catcher;
        AboutBox::openLink(QStringLiteral("file:///etc/passwd"));
        AboutBox::openLink(QStringLiteral("javascript:alert(1)"));
        AboutBox::openLink(QStringLiteral("https://www.example.com/x"));
        // Only the https address reaches a handler; the file and javascript links open nothing.
        QCOMPARE(catcher.urls, QList<QUrl>{QUrl("https://www.example.com/x")});
    }

    void manualOpensFromTheWorkRoot()
    {
        UrlCatcher catcher;
        QTemporaryDir root;
        // openManual writes manual.html into the given root and opens it as a local file URL.
        QVERIFY(HelpCommands::openManual(root.path()));
        const QString path = root.filePath(QStringLiteral("manual.html"));
        QCOMPARE(catcher.urls, QList<QUrl>{QUrl::fromLocalFile(path)});
        QByteArray manual;
        QVERIFY(Files::readAll(path, &manual));
        QVERIFY(manual.contains("<title>Quillmarket Manual</title>"));
        // A manual that cannot be written: nothing is opened.
        QVERIFY(!HelpCommands::openManual(root.filePath(QStringLiteral("missing/folder"))));
        QCOMPARE(catcher.urls.size(), 1);
    }

    void salesReportStartsTheProgramBesideTheExecutable()
    {
        DialogsDouble dialogs;
        QTemporaryDir folder;
        // With no program named sales in the folder, the call returns false and shows the
        // missing-component message once, with the information icon.
        QVERIFY(!HelpCommands::startSalesReport(nullptr, folder.path()));
        QCOMPARE(dialogs.messages, QStringList{HelpCommands::salesReportMissingMessage()});
        QCOMPARE(dialogs.icons, QList<UserDialogs::Icon>{UserDialogs::InformationIcon});
        QVERIFY(dialogs.messages[0].startsWith(
            QStringLiteral("The sales report component is missing from this setup of Quillmarket. Please run setup again.\n\n"
                           "If you do not have this component, it can be downloaded free from https://")));

        // A program named "sales" is started, with no shell in between.
        const QString marker = folder.filePath(QStringLiteral("ran"));
        const QString program = folder.filePath(QStringLiteral("sales"));
        // The script creates ran in its working directory, so the marker appears in the folder
        // only if the program is started there.
        QVERIFY(Files::writeAtomic(program, "#!/bin/sh\ntouch ran\n"));
        QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // Success adds no message. The program runs on its own, so the marker is polled for.
        QVERIFY(HelpCommands::startSalesReport(nullptr, folder.path()));
        QCOMPARE(dialogs.messages.size(), 1);
        QTRY_VERIFY(QFile::exists(marker));
    }

    void systemInfoUnavailable()
    {
        DialogsDouble dialogs;
        QTemporaryDir empty;
        const QByteArray oldPath = qgetenv("PATH");
        // An empty PATH leaves no program for systemInfo to find. PATH is restored before the
        // checks, so a failing QCOMPARE cannot leave it empty.
        qputenv("PATH", empty.path().toLocal8Bit());
        HelpCommands::systemInfo(nullptr);
        qputenv("PATH", oldPath);
        QCOMPARE(dialogs.messages, QStringList{QStringLiteral("System Information Is Unavailable At This Time")});
        // This message is shown with no icon.
        QCOMPARE(dialogs.icons, QList<UserDialogs::Icon>{UserDialogs::NoIcon});
    }
};

QTEST_MAIN(TestHelp)
#include "test_help.moc"
