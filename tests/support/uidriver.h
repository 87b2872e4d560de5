#pragma once

// Driving the program's widgets as a user does: modal dialogs, controls found
// by their objectName, clicks, and the pauses between two user actions.
// Header-only: it needs Qt Widgets and Qt Test, which the support library
// (linked by core-only programs too) does not link.

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <QWidget>
#include <QtTest>

#include <functional>
#include <memory>

namespace UiDriver {

// Runs `drive` on the application-modal dialog once it is up (the dialog's own
// event loop is running then); gives up after a few seconds.
inline void whenModalShown(std::function<void(QWidget *)> drive)
{
    auto *timer = new QTimer;
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, tries, drive] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal && ++*tries < 250)
            return;
        timer->stop();
        timer->deleteLater();
        if (!modal)
            return;
        drive(modal);
        // A driver that stopped early leaves the dialog up: cancel it so the
        // failure is reported instead of the run hanging.
        if (QApplication::activeModalWidget() == modal && modal->isVisible())
            if (auto *dialog = qobject_cast<QDialog *>(modal))
                dialog->reject();
    });
    timer->start(20);
}

// The control of `parent` with that objectName; null, with a warning that
// names it, when there is none (or no parent).
template <typename T>
T *child(QWidget *parent, const QString &name)
{
    T *w = parent ? parent->findChild<T *>(name) : nullptr;
    if (!w)
        qWarning("no control %s", qPrintable(name));
    return w;
}

// The shown top-level window with that objectName, or null.
inline QWidget *topLevel(const char *name)
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String(name) && w->isVisible())
            return w;
    return nullptr;
}

// A mouse click in the middle of a control the user can click: it must be
// there, shown and enabled.
inline void click(QWidget *w)
{
    QVERIFY(w);
    QVERIFY2(w->isVisible() && w->isEnabled(), qPrintable(w->objectName()));
    QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
}

// Lets the deferred work (a zero timer) and queued events run, as the
// program's event loop would between two user actions.
inline void settle() { QTest::qWait(30); }

// `window` in front and active, as the window manager makes it after it is
// shown or after a dialog over it closes.
inline void activate(QWidget *window)
{
    window->activateWindow();
    QApplication::setActiveWindow(window);
}

} // namespace UiDriver
