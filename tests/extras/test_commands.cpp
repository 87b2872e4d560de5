/*
 * End-to-end tests drive a MainWindow over a project written into a temporary home, with
 * DialogsDouble answering file dialogs and capturing message boxes. They cover shop-item export
 * and import, through ShopItemsCommands and the menu actions, plus the about box and the update
 * download in HelpCommands. Each test builds its own window and calls runDeferredNow so deferred
 * start-up work is done before a page is selected. It queues file answers in the double before the
 * command runs. Tests that leave the window modified reset state().modified so closing asks no
 * save question.
 */
#include "dialogsdouble.h"
#include "mainwindow/helpcommands.h"
#include "mainwindow/mainwindow.h"
#include "model/files.h"
#include "model/sectionfiles.h"
#include "progress/progressdisplay.h"
#include "shopitems/shopitemscommands.h"
#include "shopitems/shopitemsfile.h"
#include "../shopitems/projectfixture.h"

#include <QAction>
#include <QComboBox>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

class TestCommands : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;
    QString m_project;

    // Whole bytes of the file at path, for byte-exact comparisons.
    static QByteArray bytes(const QString &path)
    {
        QByteArray b;
        Files::readAll(path, &b);
        return b;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Data and settings both point into the temporary home, so no test reads or writes the
        // user's own data or settings.
        qputenv("XDG_DATA_HOME", m_home.path().toUtf8());
        QSettings::setDefaultFormat(QSettings::IniFormat);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_home.filePath(QStringLiteral("settings")));
        // The shared project has three pages: one with a blank code and a percent price among its
        // items, one whose name holds byte 0xE9 (é in Windows-1252), and one with no items.
        m_project = writeProject(m_home.path(), {
            {"index.html", shopPage({{"A1", "Red hat", "5"}, {"", "blank code", "3"}, {"B2", "x", "10%"}})},
            {"caf\xe9.html", shopPage({{"C3", "Caf\xe9 cup", "12.50"}})},
            {"zoo.html", shopPage({})},
        });
        QVERIFY(!m_project.isEmpty());
    }

    void exportVisitsEveryPageAndComesBack()
    {
        DialogsDouble dialogs;
        MainWindow w(m_project);
        w.runDeferredNow();
        w.selectPage(QStringLiteral("zoo.html"));
        const QString out = m_home.filePath(QStringLiteral("items.csv"));
        dialogs.files << out;
        // Taken before the export so the end of the test can show the run left the modified flag
        // alone.
        const qint16 modified = w.state().modified;

        // What the strip shows at each page switch of the run.
        QStringList seen;
        // Each pageSwitched signal records whether the progress display is running and what its
        // status line says at that moment.
        connect(&w, &MainWindow::pageSwitched, this, [&] {
            ProgressDisplay *p = w.progressDisplay();
            seen << (p->isRunning() ? QStringLiteral("running: ") : QStringLiteral("idle: ")) + p->statusLine()->text();
        });
        ShopItemsCommands::exportItems(&w);

        QCOMPARE(dialogs.requests.size(), 1);
        QCOMPARE(dialogs.requests[0].title, QStringLiteral("Export Shop Items"));
        QVERIFY(!dialogs.requests[0].confirmOverwrite); // the export asks itself over a file there
        QVERIFY(dialogs.requests[0].filter.contains(QStringLiteral("*.csv *.txt *.asc")));
        // Records hold the quoted code and description, a bare price and a CR LF ending, in the
        // file's own bytes. Only two items are expected: C3 and A1.
        QCOMPARE(bytes(out), QByteArray("\"C3\",\"Caf\xe9 cup\",12.50\r\n\"A1\",\"Red hat\",5\r\n"));
        QCOMPARE(dialogs.messages, QStringList{QStringLiteral("2 shop items were found in this Quillmarket file.\r\n"
                                                              "These items have been exported to ") + out});
        QCOMPARE(dialogs.icons, QList<UserDialogs::Icon>{UserDialogs::InformationIcon});
        // The first entry has an empty status line. The others expect the run to switch pages in
        // list order, with the page name in the status text.
        QCOMPARE(seen, QStringList({"running: ", QStringLiteral("running: Exporting shop items on caf\u00e9.html ...."),
                                    "running: Exporting shop items on index.html ....",
                                    "running: Exporting shop items on zoo.html ...."}));
        // The page shown before the run is selected again at the end, and the display is idle and
        // hidden.
        QCOMPARE(w.pageList()->currentText(), QStringLiteral("zoo.html"));
        QVERIFY(!w.progressDisplay()->isRunning());
        QVERIFY(!w.progressDisplay()->barBox()->isVisible());
        QVERIFY(w.pageList()->isEnabled());
        QCOMPARE(w.state().modified, modified); // the export changes nothing

        // Cancel: nothing at all.
        ShopItemsCommands::exportItems(&w);
        QCOMPARE(dialogs.messages.size(), 1);
    }

    void importUpdatesMatchingItems()
    {
        DialogsDouble dialogs;
        MainWindow w(m_project);
        w.runDeferredNow();
        w.selectPage(QStringLiteral("index.html"));
        const QString in = m_home.filePath(QStringLiteral("in.txt"));
        // The code " A-1 " matches item A1, and the description and price arrive unfiltered, so
        // the import is expected to clean them as the editor does.
        QVERIFY(Files::writeAtomic(in, "\" A-1 \",\"Blue <hat>; x\",5\r\n"));
        dialogs.files << in;
        ShopItemsCommands::importItems(&w);

        QCOMPARE(dialogs.requests[0].title, QStringLiteral("Import Shop Items"));
        QCOMPARE(dialogs.messages.size(), 1);
        QVERIFY(dialogs.messages[0].startsWith(QStringLiteral("1 shop items with matching codes were found in ")));
        // The page shown is loaded again from its updated store.
        QCOMPARE(w.pageList()->currentText(), QStringLiteral("index.html"));
        // "<", ">" and ";" are removed from the description, and the price 5 is filed as "5.00".
        QCOMPARE(w.page().slot(0).paragraph(2).caption, QByteArray("Blue hat x"));
        QCOMPARE(w.page().slot(0).paragraph(3).caption, QByteArray("5.00"));
        QCOMPARE(w.state().modified, qint16(UnsavedChanges));

        // A truncated file: "Invalid data format." in a plain box.
        QVERIFY(Files::writeAtomic(in, "\"A1\",\"only a description\""));
        dialogs.files << in;
        ShopItemsCommands::importItems(&w);
        QCOMPARE(dialogs.messages.last(), QStringLiteral("Invalid data format."));
        QCOMPARE(dialogs.icons.last(), UserDialogs::NoIcon);
        QVERIFY(!w.progressDisplay()->isRunning());
    }

    // An import that stops at a malformed record ("3,70" reads as two values,
    // so the file ends inside a record) keeps the items before it updated,
    // and the page it stopped on is shown as its files now hold it.
    void failedImportShowsWhatTheFilesHold()
    {
        QTemporaryDir dir;
        const QString project = writeProject(
            dir.path(), {{"shop.html", shopPage({{"A1", "Red hat", "1.00"}, {"B2", "Green tin", "2.00"}})}});
        QVERIFY(!project.isEmpty());
        DialogsDouble dialogs;
        MainWindow w(project);
        w.runDeferredNow();
        w.selectPage(QStringLiteral("shop.html"));
        const QString in = dir.filePath(QStringLiteral("prices.csv"));
        // The second record's "3,70" gives one value too many, so the first record applies before
        // the import stops.
        QVERIFY(Files::writeAtomic(in, "\"A1\",\"Blue hat\",1.20\r\n\"B2\",\"Tin\",3,70\r\n"));
        dialogs.files << in;
        w.menuAction(QStringLiteral("importmenu"))->trigger();

        QCOMPARE(dialogs.messages, QStringList{QStringLiteral("Invalid data format.")});
        QCOMPARE(w.pageList()->currentText(), QStringLiteral("shop.html"));
        // Paragraph files are addressed by slot and paragraph; slot 0 holds the A1 item updated
        // from the first record.
        QCOMPARE(w.state().work.read(SectionFiles::paragraphFile(0, 3)).bytes, QByteArray("1.20"));
        QCOMPARE(w.state().work.read(SectionFiles::paragraphFile(0, 2)).bytes, QByteArray("Blue hat"));
        // For both items, the in-memory page must equal the work store for description and price,
        // so a failed import leaves no stale view.
        for (int i = 0; i < 2; ++i)
            for (int n = 2; n <= 3; ++n)
                QCOMPARE(w.page().slot(i).paragraph(n).caption,
                         w.state().work.read(SectionFiles::paragraphFile(i, n)).bytes);
        w.state().modified = NotModified; // no save question on close
    }

    // The program's own export imports again with every price the shop-item
    // editor lets a user type, the empty one before a price is typed included.
    void exportThenImportKeepsEveryPrice()
    {
        QTemporaryDir dir;
        const QString project = writeProject(
            dir.path(), {{"index.html", shopPage({{"A1", "Red hat", ""}, {"B2", "Green tin", "4.50"},
                                                  {"C3", "Point", "."}, {"D4", "Odd", "1.2.3"}})}});
        QVERIFY(!project.isEmpty());
        DialogsDouble dialogs;
        MainWindow w(project);
        w.runDeferredNow();
        w.selectPage(QStringLiteral("index.html"));
        const Page before = w.page();
        const QString file = dir.filePath(QStringLiteral("items.csv"));

        dialogs.files << file;
        w.menuAction(QStringLiteral("exportmenu"))->trigger();
        // An empty price is written as nothing after the last comma, and "." and "1.2.3" are
        // written bare as they stand.
        QCOMPARE(bytes(file), QByteArray("\"A1\",\"Red hat\",\r\n\"B2\",\"Green tin\",4.50\r\n"
                                         "\"C3\",\"Point\",.\r\n\"D4\",\"Odd\",1.2.3\r\n"));
        dialogs.files << file;
        w.menuAction(QStringLiteral("importmenu"))->trigger();
        // All four records match, so the message is the one built for four imported items.
        QCOMPARE(dialogs.messages.last(), ShopItemsFile::importedMessage(4, file));
        for (int i = 0; i < 4; ++i)
            for (int n = 2; n <= 3; ++n) {
                // Each price comes back exactly as it was, both on the page and in the store,
                // including the empty one.
                QCOMPARE(w.page().slot(i).paragraph(n).caption, before.slot(i).paragraph(n).caption);
                QCOMPARE(w.state().work.read(SectionFiles::paragraphFile(i, n)).bytes,
                         before.slot(i).paragraph(n).caption);
            }
        w.state().modified = NotModified; // no save question on close
    }

    void aboutBoxChangesNoEditingState()
    {
        DialogsDouble dialogs;
        MainWindow w(m_project);
        w.runDeferredNow();
        w.selectPage(QStringLiteral("index.html"));
        // A full copy of the state is taken so each field the about box might touch can be
        // compared afterwards.
        const ProgramState before = w.state();
        const Page page = w.page();
        HelpCommands::about(&w);
        QWidget *box = w.findChild<QWidget *>(QStringLiteral("frmAbout"));
        QVERIFY(box && box->isVisible());
        QCOMPARE(w.state().busyState, before.busyState);
        QCOMPARE(w.state().modified, before.modified);
        QCOMPARE(w.state().currentSection, before.currentSection);
        QCOMPARE(w.state().timerRequest, before.timerRequest);
        QVERIFY(w.page() == page);
        // Only after deferred work has run is the busy state expected to be Idle.
        w.runDeferredNow();
        QCOMPARE(w.state().busyState, qint16(Idle));
    }

    void downloadUpdateShowsTheUpdatePage()
    {
        DialogsDouble dialogs;
        // The account name has outer blanks and an ampersand, to show it is trimmed and
        // percent-encoded into the page.
        QSettings().setValue(QStringLiteral("HostedAccountName"), QStringLiteral(" joe & sons "));
        // With no project loaded, the view button starts disabled; the download must enable it and
        // label it Cancel.
        MainWindow w; // no page yet
        w.runDeferredNow();
        QVERIFY(!w.viewButton()->isEnabled());
        QString shown;
        // The viewer hook records the page path instead of opening it, and is cleared with an
        // empty function right after the call.
        HelpCommands::setUpdatePageViewer([&](MainWindow *, const QString &path) { shown = path; });
        HelpCommands::downloadUpdate(&w);
        HelpCommands::setUpdatePageViewer({});

        QCOMPARE(w.viewButton()->text(), QStringLiteral("Cancel"));
        QVERIFY(w.viewButton()->isEnabled());
        // The update page is written into the work root as getupdate.html.
        QCOMPARE(shown, QDir(w.workRoot()).filePath(QStringLiteral("getupdate.html")));
        const QByteArray page = bytes(shown);
        QVERIFY(page.contains("/cgi-bin/form/getupdate124.pl?qmuname=joe%20%26%20sons\""));
        QVERIFY(page.endsWith("</center></body></html>"));
        QSettings().remove(QStringLiteral("HostedAccountName"));
    }
};

// The window needs a full application object, so the GUI-less form is not used.
QTEST_MAIN(TestCommands)
#include "test_commands.moc"
