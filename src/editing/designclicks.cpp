/*
 * Wires the design window's clicks to the main window: a box or image click makes that slot the
 * current section, hides the editor, redraws the selection feedback and requests deferred work,
 * while background and underline clicks only hide the editor.
 */
#include "editing/designclicks.h"

#include "appwindow/appwindow.h"
#include "design/designwindow.h"

#include <QPointer>

namespace DesignClicks {

void install(AppWindow *window)
{
    DesignWindow *design = window ? window->designWindow() : nullptr;
    if (!design)
        return;
    // The handlers hold a guarded pointer, so a click arriving after the main window is destroyed
    // does nothing.
    const QPointer<AppWindow> main(window);

    const auto hideEditor = [main] {
        if (main && main->hooks().hideEditor)
            main->hooks().hideEditor();
    };
    const auto select = [main, hideEditor](int slot) {
        // A slot that Page::isSlot rejects changes nothing.
        if (!main || !Page::isSlot(slot))
            return;
        main->state().currentSection = qint16(slot);
        hideEditor();
        if (DesignWindow *dw = main->designWindow())
            dw->parame(main->state(), main->paragraphCountGroup());
        main->requestDeferred();
    };

    QObject::connect(design, &DesignWindow::boxClicked, window, select);
    QObject::connect(design, &DesignWindow::imageClicked, window, select);
    QObject::connect(design, &DesignWindow::backgroundClicked, window, hideEditor);
    QObject::connect(design, &DesignWindow::underlineClicked, window, [hideEditor](int) { hideEditor(); });
}

} // namespace DesignClicks
