#include "arrangement/arrangement.h"

#include "arrangement/sectionclipboard.h"
#include "arrangement/sectionoptionscarrier.h"
#include "design/designwindow.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/waitcursor.h"
#include "model/sectionfiles.h"

#include <QFile>
#include <QMessageBox>

namespace {
const char *const PropertyName = "quillmarketArrangement";
}

Arrangement::Arrangement(MainWindow *window)
    : QObject(window), m_window(window)
{
}

Arrangement *Arrangement::install(MainWindow *window)
{
    if (Arrangement *existing = of(window))
        return existing;
    auto *arrangement = new Arrangement(window);
    window->setProperty(PropertyName, QVariant::fromValue<QObject *>(arrangement));
    window->hooks().pastePendingSection = [arrangement] { arrangement->pastePendingSection(); };
    window->setCommand(QStringLiteral("mnuCopySection"), [arrangement] { arrangement->copySection(); });
    window->setCommand(QStringLiteral("mnuCutSection"), [arrangement] { arrangement->cutSection(); });
    window->setCommand(QStringLiteral("mnuPasteSection"), [arrangement] { arrangement->pasteSection(); });
    window->setCommand(QStringLiteral("mnuDeleteSection"), [arrangement] { arrangement->deleteSection(); });
    return arrangement;
}

Arrangement *Arrangement::of(const MainWindow *window)
{
    return qobject_cast<Arrangement *>(window->property(PropertyName).value<QObject *>());
}

ArrangementHooks Arrangement::hooksFor(MainWindow *window)
{
    ArrangementHooks hooks;
    hooks.layout = window->designWindow()->layoutHooks();
    hooks.hideEditor = window->hooks().hideEditor;
    hooks.applyOptions = applyThroughSectionOptions(window->measurer(), hooks.layout);
    return hooks;
}

void Arrangement::finish()
{
    if (m_window->hooks().unloadSectionOptions)
        m_window->hooks().unloadSectionOptions();
    m_window->designWindow()->refresh();
    m_window->refreshMenus();
    m_window->requestDeferred();
}

void Arrangement::copySection()
{
    QString error;
    if (!SectionClipboard::CopySection(m_window->page(), m_window->state(), &error))
        QMessageBox::warning(m_window, QStringLiteral("Copy Section"), error);
}

void Arrangement::deleteSection()
{
    if (m_window->hooks().hideEditor)
        m_window->hooks().hideEditor();
    QString error;
    {
        WaitCursor wait;
        SectionArrangement::DeleteSection(m_window->page(), m_window->state(), m_window->measurer(),
                                          hooksFor(m_window), &error);
    }
    finish();
    if (!error.isEmpty())
        QMessageBox::warning(m_window, QStringLiteral("Delete Section"), error);
}

void Arrangement::cutSection()
{
    if (m_window->hooks().hideEditor)
        m_window->hooks().hideEditor();
    QString error;
    // The section is deleted only once it is safely on the clipboard.
    if (!SectionClipboard::CopySection(m_window->page(), m_window->state(), &error)) {
        QMessageBox::warning(m_window, QStringLiteral("Cut Section"), error);
        return;
    }
    deleteSection();
}

void Arrangement::pasteSection()
{
    ProgramState &state = m_window->state();
    if (state.work.isValid() && Page::isSlot(state.currentSection))
        QFile::remove(state.work.filePath(SectionFiles::linkFile(state.currentSection)));
    QString error;
    {
        WaitCursor wait;
        SectionClipboard::PasteSection(m_window->page(), state, m_window->measurer(), hooksFor(m_window), &error);
    }
    state.modified = UnsavedChanges;
    finish();
}

void Arrangement::pastePendingSection()
{
    ProgramState &state = m_window->state();
    if (state.pastePending != PasteRequested)
        return;
    {
        WaitCursor wait;
        SectionClipboard::PastePendingSection(m_window->page(), state, m_window->measurer(), hooksFor(m_window));
    }
    if (m_window->hooks().unloadSectionOptions)
        m_window->hooks().unloadSectionOptions();
    m_window->designWindow()->refresh();
}
