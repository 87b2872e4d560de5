#pragma once

// Driving the program's widgets as a user does: modal dialogs, controls found
// by their objectName, clicks, lists, the design window's section boxes, and
// the pauses between two user actions.
// Header-only: it needs Qt Widgets and Qt Test, which the support library
// (linked by core-only programs too) does not link.

#include "design/designwindow.h"
#include "mainwindow/mainwindow.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QPushButton>
#include <QFileDialog>
#include <QTimer>
#include <QWidget>
#include <QtTest>

#include <functional>
#include <memory>
#include <optional>
#include <source_location>
#include <type_traits>

namespace UiDriver {

// Lets the deferred work (a zero timer) and queued events run, as the
// program's event loop would between two user actions.
inline void settle() { QTest::qWait(30); }

// Runs `shown` on the program's file dialog once it is up, then cancels
// it; for as long as this lives, from inside the dialog's own event loop.
class FileDialogWatch
{
public:
    explicit FileDialogWatch(std::function<void(QFileDialog *)> shown)
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this, shown] {
            for (QWidget *w : QApplication::topLevelWidgets()) {
                auto *dialog = qobject_cast<QFileDialog *>(w);
                if (!dialog || !dialog->isVisible())
                    continue;
                m_timer.stop();
                shown(dialog);
                dialog->reject();
                return;
            }
        });
        m_timer.start(20);
    }

private:
    QTimer m_timer;
};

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

// What a failed lookup hands back: a hidden control of the type asked for
// (a child of `parent`, gone with it), so that the calls after the lookup do
// nothing instead of crashing the test program; null for a type that cannot
// be made so.
template <typename T>
T *standIn(QWidget *parent)
{
    if constexpr (std::is_default_constructible_v<T>) {
        T *w = new T;
        if (parent)
            w->setParent(parent);
        w->setObjectName(QStringLiteral("qm_lookup_stand_in"));
        w->hide();
        return w;
    } else {
        return nullptr;
    }
}

// The control of `parent` with that objectName. When there is none (or no
// parent) the test fails there, at the line that looked it up, naming the
// control; the caller gets a stand-in.
template <typename T>
T *child(QWidget *parent, const QString &name, std::source_location at = std::source_location::current())
{
    if (T *w = parent ? parent->findChild<T *>(name) : nullptr)
        return w;
    const QByteArray message = QStringLiteral("no control %1 (%2) in %3")
                                   .arg(name, QString::fromLatin1(T::staticMetaObject.className()),
                                        parent ? parent->objectName() : QStringLiteral("no window"))
                                   .toUtf8();
    QTest::qFail(message.constData(), at.file_name(), int(at.line()));
    return standIn<T>(parent);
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

// Chooses the entry `text` of a closed list with the arrow keys, as a user
// does, letting each step's handling run.
inline void chooseByKeys(QComboBox *list, const QString &text)
{
    const int target = list->findText(text);
    QVERIFY2(target >= 0, qPrintable(text));
    list->setFocus();
    while (list->currentIndex() != target) {
        const int before = list->currentIndex();
        QTest::keyClick(list, target < list->currentIndex() ? Qt::Key_Up : Qt::Key_Down);
        settle();
        QVERIFY(list->currentIndex() != before);
    }
}

// Clicks a section's bare box: a point inside it that no label, image,
// underline bar or options button covers.
inline void clickBareBox(DesignWindow *design, int slot)
{
    const QRect box = design->boxRect(slot);
    QVERIFY(!box.isEmpty());
    std::optional<QPoint> bare;
    for (int y = box.bottom() - 1; y > box.top() && !bare; y -= 2)
        for (int x = box.right() - 1; x > box.left() && !bare; x -= 2) {
            const QPoint p(x, y);
            bool covered = design->imageRect(slot).contains(p) || design->optionsButtonRect(slot).contains(p)
                           || design->underlineRect(slot).contains(p);
            for (int n = 1; n <= 3; ++n)
                covered = covered || design->paragraphRect(slot, n).contains(p);
            if (!covered)
                bare = p;
        }
    QVERIFY(bare);
    QTest::mouseClick(design, Qt::LeftButton, {}, *bare);
}

// `window` in front and active, as the window manager makes it after it is
// shown or after a dialog over it closes.
inline void activate(QWidget *window)
{
    window->activateWindow();
    QApplication::setActiveWindow(window);
}

// Runs the menu entry of that objectName, which must be enabled, as a click
// on it does.
inline void trigger(MainWindow &window, const char *menu)
{
    QAction *a = window.menuAction(QLatin1String(menu));
    QVERIFY2(a, menu);
    QVERIFY2(a->isEnabled(), menu);
    a->trigger();
}

// File > Add New Page with the page name it proposes, OK, then Page Options
// (which a new page opens) closed and the window active again.
inline void addProposedPage(MainWindow &window)
{
    trigger(window, "newpagemenu");
    QWidget *options = topLevel("inandout");
    QVERIFY(options);
    click(child<QPushButton>(options, "okButton"));
    settle();
    if (QWidget *still = topLevel("inandout"))
        click(child<QPushButton>(still, "closeButton"));
    QTRY_VERIFY(!topLevel("inandout"));
    activate(&window);
}

} // namespace UiDriver
