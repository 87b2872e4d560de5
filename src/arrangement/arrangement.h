#pragma once

#include "arrangement/sectionarrangement.h"

#include <QObject>

class AppWindow;

// The section arrangement commands of the main window: Cut, Copy, Paste and
// Delete Section, and the deferred paste of every pass of the deferred work.
// The operations run on the page model without a pause, so the design window
// never paints a half-moved page; the hourglass shows while they run.
class Arrangement : public QObject
{
    Q_OBJECT
public:
    // Installs the commands and the deferred paste; the main window owns it.
    static Arrangement *install(AppWindow *window);
    static Arrangement *of(const AppWindow *window);

    // The hooks the operations need in this window (layout hooks of the
    // design window, hiding the in-place editor).
    static ArrangementHooks hooksFor(AppWindow *window);
    // Tells why a paste changed nothing: a clipboard without a section as
    // information, anything else as a warning.
    static void showPasteError(AppWindow *window, const QString &error);

    void copySection();
    void cutSection();
    void pasteSection();
    void deleteSection();
    void pastePendingSection();

private:
    explicit Arrangement(AppWindow *window);
    // Deletes the current section; a refusal is told under `title`.
    void deleteSection(const QString &title);
    void finish();

    AppWindow *m_window;
};
