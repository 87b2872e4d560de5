// The program on a real display (run under Xvfb): opened on the fixture project
// as its command line names it, a page is chosen, the view button is clicked,
// and the embedded browser must finish loading the written page and show it.
#include "previewtestsession.h"

#include "design/designwindow.h"

#include <QScrollArea>
#include <QSignalSpy>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QtTest>

class TestPreviewEndToEnd : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_home;
    QString m_project;

    static QVariant evaluate(QWebEngineView *view, const QString &script)
    {
        QVariant result;
        bool done = false;
        view->page()->runJavaScript(script, [&](const QVariant &value) {
            result = value;
            done = true;
        });
        if (!QTest::qWaitFor([&] { return done; }, 30000))
            qWarning("the script gave no result within 30 s");
        return result;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(PreviewTest::prepareEnvironment(m_home, &m_project));
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    }

    void previewShowsTheWrittenPage()
    {
        PreviewTest::Session s(m_project);
        s.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(s.window.get()));
        s.show(QStringLiteral("home.html"));
        QCOMPARE(s.pageList()->currentText(), QStringLiteral("home.html"));

        QSignalSpy loaded(s.preview, &PreviewController::pageLoaded);
        QTest::mouseClick(s.viewButton(), Qt::LeftButton);
        QCOMPARE(s.viewButton()->text(), QStringLiteral("Design"));
        QVERIFY(loaded.wait(120000));
        const QString file = s.state().work.filePath(QStringLiteral("home.html"));
        QCOMPARE(loaded.last().at(0).toUrl(), QUrl::fromLocalFile(file));
        QVERIFY(loaded.last().at(1).toBool());

        // The browser is on screen in the design window, stretched over the
        // main window, and shows the page.
        QWebEngineView *browser = s.preview->browser();
        QVERIFY(browser->isVisible());
        QCOMPARE(browser->parentWidget(), s.window->designWindow());
        QCOMPARE(s.window->designWindow()->x(), 0);
        QCOMPARE(browser->pos(), QPoint(-3, -3));
        QCOMPARE(evaluate(browser, QStringLiteral("document.title")).toString(), QStringLiteral("Home"));
        QVERIFY(evaluate(browser, QStringLiteral("document.body.innerText")).toString()
                    .contains(QLatin1String("Welcome to the shop")));
        QVERIFY(evaluate(browser, QStringLiteral("document.images.length")).toInt() >= 1);

        // Back to the design view.
        QTest::mouseClick(s.viewButton(), Qt::LeftButton);
        QCOMPARE(s.viewButton()->text(), QStringLiteral("Preview"));
        QVERIFY(!browser->isVisible());
        QVERIFY(s.pageList()->isEnabled());
    }
};

QTEST_MAIN(TestPreviewEndToEnd)
#include "test_preview_e2e.moc"
