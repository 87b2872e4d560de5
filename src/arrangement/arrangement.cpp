/*
 * Connects the Cut, Copy, Paste and Delete Section menu commands, and the deferred paste, to the
 * section clipboard and section arrangement routines. install attaches a single Arrangement to a
 * window, finds it again through a window property, and registers the four commands and the
 * pastePendingSection hook. Each command does the model work under a wait cursor, with hooks taken
 * fresh from the window. finish then unloads the section options, recomputes the page type,
 * redraws and refreshes the menus. A message box reports any error only after the window is back
 * in step.
 */
#include "arrangement/arrangement.h"

#include "appwindow/appwindow.h"
#include "arrangement/sectionclipboard.h"
#include "arrangement/sectionoptionscarrier.h"
#include "design/designwindow.h"
#include "design/pagetype.h"
#include "dialogs/userdialogs.h"
#include "widgets/waitcursor.h"

#include <QFile>

namespace {
// This window property holds the Arrangement, so install and of find the same object.
const char *const PropertyName = "quillmarketArrangement";
} // namespace

void Arrangement::showPasteError(AppWindow *window, const QString &error)
{
    // A clipboard without a section is reported as information, and any other refusal as a
    // warning.
    const bool noSection = error == SectionClipboard::noSectionMessage();
    UserDialogs::instance().message(window, error, noSection ? UserDialogs::InformationIcon : UserDialogs::WarningIcon,
                                    QStringLiteral("Paste Section"));
}

Arrangement::Arrangement(AppWindow *window)
    : QObject(window), m_window(window)
{
}

Arrangement *Arrangement::install(AppWindow *window)
{
    // A second install returns the existing object instead of registering the commands twice.
    if (Arrangement *existing = of(window))
        return existing;
    // The window is the parent, so the window deletes this object.
    auto *arrangement = new Arrangement(window);
    window->setProperty(PropertyName, QVariant::fromValue<QObject *>(arrangement));
    window->hooks().pastePendingSection = [arrangement] { arrangement->pastePendingSection(); };
    window->setCommand(QStringLiteral("mnuCopySection"), [arrangement] { arrangement->copySection(); });
    window->setCommand(QStringLiteral("mnuCutSection"), [arrangement] { arrangement->cutSection(); });
    window->setCommand(QStringLiteral("mnuPasteSection"), [arrangement] { arrangement->pasteSection(); });
    window->setCommand(QStringLiteral("mnuDeleteSection"), [arrangement] { arrangement->deleteSection(); });
    return arrangement;
}

Arrangement *Arrangement::of(const AppWindow *window)
{
    // Gives nullptr when the property is unset or holds some other kind of object.
    return qobject_cast<Arrangement *>(window->property(PropertyName).value<QObject *>());
}

ArrangementHooks Arrangement::hooksFor(AppWindow *window)
{
    // Built anew on each call, so each command sees the window's hooks and layout hooks as they
    // are now.
    ArrangementHooks hooks;
    hooks.layout = window->designWindow()->layoutHooks();
    hooks.hideEditor = window->hooks().hideEditor;
    hooks.emptyTextEditors = window->hooks().emptyTextEditors;
    hooks.emptyCurrentEditor = window->hooks().emptyCurrentEditor;
    // The options are applied through the same layout hooks that the rest of this set uses.
    hooks.applyOptions = applyThroughSectionOptions(window->measurer(), hooks.layout);
    return hooks;
}

void Arrangement::finish()
{
    if (m_window->hooks().unloadSectionOptions)
        m_window->hooks().unloadSectionOptions();
    // A section that came or went may have been the page's only shop item or
    // input field: the page type follows, as after closing the section options.
    m_window->pageType() = SetPageType(m_window->page());
    // The redraw, the menu refresh and the deferred pass come only after the model and page type
    // have settled.
    m_window->designWindow()->refresh();
    m_window->refreshMenus();
    m_window->requestDeferred();
}

void Arrangement::copySection()
{
    QString error;
    if (!SectionClipboard::CopySection(m_window->page(), m_window->state(), &error))
        UserDialogs::instance().message(m_window, error, UserDialogs::WarningIcon, QStringLiteral("Copy Section"));
}

void Arrangement::deleteSection()
{
    deleteSection(QStringLiteral("Delete Section"));
}

void Arrangement::deleteSection(const QString &title)
{
    // Hides the in-place editor before the section under it is removed.
    if (m_window->hooks().hideEditor)
        m_window->hooks().hideEditor();
    QString error;
    {
        // The wait cursor covers only the model work, so it is restored before finish and before
        // any message box.
        WaitCursor wait;
        SectionArrangement::DeleteSection(m_window->page(), m_window->state(), m_window->measurer(),
                                          hooksFor(m_window), &error);
    }
    // finish runs even when the delete fails, and the error is shown after the redraw.
    finish();
    if (!error.isEmpty())
        UserDialogs::instance().message(m_window, error, UserDialogs::WarningIcon, title);
}

void Arrangement::cutSection()
{
    if (m_window->hooks().hideEditor)
        m_window->hooks().hideEditor();
    QString error;
    // The section is deleted only once it is safely on the clipboard.
    if (!SectionClipboard::CopySection(m_window->page(), m_window->state(), &error)) {
        UserDialogs::instance().message(m_window, error, UserDialogs::WarningIcon, QStringLiteral("Cut Section"));
        return;
    }
    // Reuses the delete path with this title, so its errors are headed Cut Section.
    deleteSection(QStringLiteral("Cut Section"));
}

void Arrangement::pasteSection()
{
    ProgramState &state = m_window->state();
    Page &page = m_window->page();
    QByteArray record;
    QString error;
    // When the clipboard cannot be read, the page is left untouched and finish is skipped.
    if (!SectionClipboard::readRecord(state.work, &record, &error)) {
        UserDialogs::instance().message(m_window, error, UserDialogs::WarningIcon, QStringLiteral("Paste Section"));
        return;
    }
    // Nothing of the section is given up unless the whole record is a section.
    if (!SectionClipboard::checkRecord(record, &error)) {
        showPasteError(m_window, error);
        return;
    }
    // pasted stays false when PasteRecord refuses the record, and then state.modified keeps its
    // value.
    bool pasted = false;
    {
        WaitCursor wait;
        // The target's links go first, whatever the record holds.
        pasted = SectionClipboard::PasteRecord(page, state, m_window->measurer(), record, hooksFor(m_window), &error,
                                               SectionClipboard::TargetLinkFile::Deleted);
    }
    // Only a successful paste marks the page unsaved, but finish runs either way.
    if (pasted)
        state.modified = UnsavedChanges;
    finish();
    // One message: why nothing was pasted, or what the working folder keeps.
    if (!error.isEmpty())
        UserDialogs::instance().message(m_window, error, UserDialogs::WarningIcon, QStringLiteral("Paste Section"));
}

void Arrangement::pastePendingSection()
{
    ProgramState &state = m_window->state();
    // Returns at once unless a paste was requested, so this hook costs nothing on the other
    // deferred passes.
    if (state.pastePending != PasteRequested)
        return;
    QString error;
    {
        WaitCursor wait;
        SectionClipboard::PastePendingSection(m_window->page(), state, m_window->measurer(), hooksFor(m_window),
                                              &error);
    }
    // Unlike finish, this path neither refreshes the menus nor schedules another deferred pass.
    if (m_window->hooks().unloadSectionOptions)
        m_window->hooks().unloadSectionOptions();
    m_window->pageType() = SetPageType(m_window->page());
    m_window->designWindow()->refresh();
    // The new section stays blank when the clipboard held no whole section:
    // said once the paste is over, as the Paste command says it.
    if (!error.isEmpty())
        showPasteError(m_window, error);
}
