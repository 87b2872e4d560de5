// Download Update in the program: the update page in the embedded browser and
// the view button's Cancel back to the design view.

#include "dialogsdouble.h"
#include "mainwindow/helpcommands.h"
#include "mainwindow/mainwindow.h"
#include "model/files.h"
#include "output/previewcontroller.h"

#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

class TestUpdatePageBrowser : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;

private Q_SLOTS:
    void initTestCase()
    {
        // Set before any MainWindow is built, so the program's data folders land under m_home.
        qputenv("XDG_DATA_HOME", m_home.filePath(QStringLiteral("data")).toUtf8());
        QSettings::setDefaultFormat(QSettings::IniFormat);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_home.filePath(QStringLiteral("config")));
    }

    void updatePageShowsAndCancelLeavesIt()
    {
        DialogsDouble dialogs;
        // The update page's address carries this name URL-encoded, as the check on getupdate.html
        // shows.
        QSettings().setValue(QStringLiteral("HostedAccountName"), QStringLiteral("my shop"));
        MainWindow w; // no page yet
        PreviewController *preview = PreviewController::install(&w);
        // Runs the window's queued work at once; with no page open, that leaves the view button
        // disabled.
        w.runDeferredNow();
        QVERIFY(!w.viewButton()->isEnabled());

        QSignalSpy loaded(preview, &PreviewController::pageLoaded);
        // downloadUpdate turns the view button into an enabled Cancel and loads getupdate.html
        // from the work root.
        HelpCommands::downloadUpdate(&w);
        QCOMPARE(w.viewButton()->text(), QStringLiteral("Cancel"));
        QVERIFY(w.viewButton()->isEnabled());
        const QString page = QDir(w.workRoot()).filePath(QStringLiteral("getupdate.html"));
        // The spy waits up to 60 seconds for pageLoaded, whose arguments are the loaded URL and a
        // success flag.
        QVERIFY(loaded.wait(60000));
        QCOMPARE(loaded.last().at(0).toUrl(), QUrl::fromLocalFile(page));
        QCOMPARE(loaded.last().at(1).toBool(), true);
        QVERIFY(preview->browserShown());
        QByteArray html;
        QVERIFY(Files::readAll(page, &html));
        QVERIFY(html.contains("?qmuname=my%20shop\""));
        // Deferred work after the load must leave the button as Cancel while the page is shown.
        w.runDeferredNow();
        QCOMPARE(w.viewButton()->text(), QStringLiteral("Cancel"));

        // Cancel: back to the design view; with no page the button is disabled again.
        w.viewButton()->click();
        QCOMPARE(w.viewButton()->text(), QStringLiteral("Preview"));
        QVERIFY(!preview->browserShown());
        w.runDeferredNow();
        // The button is disabled again only once the deferred work has run, since there is still
        // no page.
        QVERIFY(!w.viewButton()->isEnabled());
        QVERIFY(dialogs.messages.isEmpty());
    }
};

QTEST_MAIN(TestUpdatePageBrowser)
#include "test_updatepagebrowser.moc"
