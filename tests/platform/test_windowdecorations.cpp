#include "platform/windowdecorations.h"

#include <QGuiApplication>
#include <QWindow>
#include <QtTest>

using namespace WindowDecorations;

Q_DECLARE_METATYPE(WindowDecorations::Hints)

class TestWindowDecorations : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The five values asked of an X window manager for a window's flags.
    void hintsFor_data()
    {
        QTest::addColumn<int>("flags");
        QTest::addColumn<bool>("resizable");
        QTest::addColumn<Hints>("expected");

        const quint32 both = HasFunctions | HasDecorations;
        const quint32 titled = DecorationBorder | DecorationTitle;
        const int titleOnly = int(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

        // Page Options: a title without buttons, fixed size. Qt's own request
        // for these flags names the functions only, and managers that read
        // the decorations then draw every button.
        QTest::newRow("title only, fixed") << titleOnly << false << Hints{both, FunctionMove, titled, 0, 0};
        QTest::newRow("title only, resizable")
            << titleOnly << true << Hints{both, FunctionMove | FunctionResize, titled | DecorationResizeHandle, 0, 0};
        QTest::newRow("stays on top changes nothing")
            << int(titleOnly | Qt::WindowStaysOnTopHint) << false << Hints{both, FunctionMove, titled, 0, 0};
        // Each button and the menu only when asked for.
        QTest::newRow("close and menu")
            << int(titleOnly | Qt::WindowCloseButtonHint | Qt::WindowSystemMenuHint) << false
            << Hints{both, FunctionMove | FunctionClose, titled | DecorationMenu, 0, 0};
        QTest::newRow("all buttons")
            << int(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint
                   | Qt::WindowCloseButtonHint)
            << true
            << Hints{both,
                     FunctionMove | FunctionResize | FunctionMinimize | FunctionMaximize | FunctionClose,
                     titled | DecorationResizeHandle | DecorationMenu | DecorationMinimize | DecorationMaximize, 0, 0};
        // No title asked for, or no frame at all: no decorations.
        QTest::newRow("customized without title")
            << int(Qt::Dialog | Qt::CustomizeWindowHint) << false << Hints{both, FunctionMove, 0, 0, 0};
        QTest::newRow("frameless")
            << int(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowTitleHint) << false
            << Hints{both, FunctionMove, 0, 0, 0};
    }

    void hintsFor()
    {
        QFETCH(int, flags);
        QFETCH(bool, resizable);
        QFETCH(Hints, expected);
        QCOMPARE(WindowDecorations::hintsFor(Qt::WindowFlags(flags), resizable), expected);
    }

    // Away from X11 the layer leaves the window alone.
    void applyIsANoOpOffX11()
    {
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("offscreen"));
        QVERIFY(!WindowDecorations::apply(nullptr, false));
        QWindow window;
        window.setFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
        QVERIFY(!WindowDecorations::apply(&window, false)); // no native window yet
        window.create();
        QVERIFY(!WindowDecorations::apply(&window, false));
    }
};

QTEST_MAIN(TestWindowDecorations)
#include "test_windowdecorations.moc"
