#pragma once

// Driving a QWebEnginePage from a test: loading a page and running a script
// in it, each waiting for its end. Header-only like uidriver.h: it needs Qt
// WebEngine, which the core-only support library does not link.

#include <QEventLoop>
#include <QObject>
#include <QStringList>
#include <QTimer>
#include <QUrl>
#include <QVariant>
#include <QWebEnginePage>

namespace WebPage {

// A page that keeps the texts of the alerts its scripts show and of the
// messages they log, errors (an uncaught exception among them) also apart.
class RecordingPage : public QWebEnginePage
{
public:
    using QWebEnginePage::QWebEnginePage;
    QStringList alerts;
    QStringList consoleMessages; // every message, in the order logged
    QStringList consoleErrors;   // "source:line: message" of each error

protected:
    void javaScriptAlert(const QUrl &, const QString &msg) override { alerts << msg; }
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString &message, int line,
                                  const QString &source) override
    {
        consoleMessages << message;
        if (level == ErrorMessageLevel)
            consoleErrors << QStringLiteral("%1:%2: %3").arg(source).arg(line).arg(message);
        QWebEnginePage::javaScriptConsoleMessage(level, message, line, source);
    }
};

// Loads `url` in `page`: whether it loaded, false when it did not finish
// within 20 s.
inline bool load(QWebEnginePage &page, const QUrl &url)
{
    QEventLoop loop;
    bool ok = false;
    const auto finished = QObject::connect(&page, &QWebEnginePage::loadFinished, &loop, [&](bool done) {
        ok = done;
        loop.quit();
    });
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);
    page.load(url);
    loop.exec();
    QObject::disconnect(finished);
    return ok;
}

// Runs `script` in the loaded page and waits up to 10 s for its result (an
// invalid QVariant when none came).
inline QVariant runScript(QWebEnginePage &page, const QString &script)
{
    QEventLoop loop;
    QVariant result;
    bool done = false;
    page.runJavaScript(script, [&](const QVariant &v) {
        result = v;
        done = true;
        loop.quit();
    });
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    if (!done)
        loop.exec();
    return result;
}

} // namespace WebPage
