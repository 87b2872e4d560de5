#pragma once

// Runs one test function of the calling test program again, in a child
// process on a fresh Xvfb (optionally with a window manager), for the tests
// that need a real X server: window hints the server holds, exposures and
// what the screen shows. Header-only, for the widget tests.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QtTest>

namespace XServerRun {

// Runs `function` of this program in a child on a fresh Xvfb of the given
// screen size ("1024x768x24"), under the given window manager (none when
// empty), and passes when the child's run of it passes. Skips where Xvfb or
// the manager is missing or the server does not start, and when this
// program itself is not on the offscreen platform (the child's own run).
// Call it as the last statement of a test function: a skip returns from here.
inline void runChild(const char *function, const QString &screen, const QString &managerName = QString())
{
    if (QGuiApplication::platformName() != QLatin1String("offscreen"))
        QSKIP("runs only as the parent of the X server run");
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (xvfb.isEmpty())
        QSKIP("Xvfb is not installed");
    const QString manager = managerName.isEmpty() ? QString() : QStandardPaths::findExecutable(managerName);
    if (!managerName.isEmpty() && manager.isEmpty())
        QSKIP("the window manager is not installed");
    QProcess server;
    // -displayfd: the server picks a free display and writes its number.
    server.start(xvfb, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                        QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"), screen});
    if (!server.waitForStarted(10000))
        QSKIP("Xvfb does not start");
    QProcess windowManager;
    const auto stop = qScopeGuard([&] {
        if (windowManager.state() != QProcess::NotRunning) {
            windowManager.terminate();
            if (!windowManager.waitForFinished(5000))
                windowManager.kill();
        }
        server.terminate();
        if (!server.waitForFinished(5000))
            server.kill();
    });
    QByteArray number;
    QElapsedTimer waited;
    waited.start();
    while (!number.contains('\n') && waited.elapsed() < 20000 && server.state() == QProcess::Running) {
        server.waitForReadyRead(500);
        number += server.readAllStandardOutput();
    }
    if (!number.contains('\n'))
        QSKIP("Xvfb gave no display number");

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), QLatin1Char(':') + QString::fromLatin1(number.trimmed()));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("XAUTHORITY"));
    if (!manager.isEmpty()) {
        windowManager.setProcessEnvironment(env);
        windowManager.start(manager, {});
        QVERIFY(windowManager.waitForStarted(10000));
        QTest::qWait(1500); // the manager takes the screen
    }

    QProcess child;
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(function)});
    const bool finished = child.waitForFinished(90000);
    if (!finished)
        child.kill();
    const QByteArray output = child.readAll();
    if (!finished || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        qWarning().noquote() << output;
    QVERIFY(finished);
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 0);
    // The child ran the function (each row of its table) and it passed: a
    // skip is no pass.
    const QByteArray name = "::" + QByteArray(function) + "(";
    bool found = false;
    bool skipped = false;
    for (const QByteArray &line : output.split('\n')) {
        found |= line.startsWith("PASS   : ") && line.contains(name);
        skipped |= line.startsWith("SKIP   : ") && line.contains(name);
    }
    found &= !skipped;
    QVERIFY2(found, output.constData());
}

} // namespace XServerRun
