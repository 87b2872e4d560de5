#include "mainwindow/deferredwork.h"

#include "model/programstate.h"

#include <QTimer>

DeferredWork::DeferredWork(ProgramState &state, QObject *parent)
    : QObject(parent), m_state(state), m_timer(new QTimer(this))
{
    m_timer->setSingleShot(true);
    m_timer->setInterval(0);
    connect(m_timer, &QTimer::timeout, this, &DeferredWork::runNow);
}

void DeferredWork::request()
{
    if (m_running) {
        m_again = true;
        return;
    }
    if (!m_timer->isActive())
        m_timer->start();
}

bool DeferredWork::isScheduled() const
{
    return m_timer->isActive();
}

void DeferredWork::runNow()
{
    if (m_running) { // asked from inside a pass (a nested event loop): go round once more
        m_again = true;
        return;
    }
    m_timer->stop();
    m_running = true;
    int rounds = 0;
    do {
        m_again = false;
        pass();
    } while (m_again && ++rounds < 4);
    m_running = false;
    if (m_again) { // still asked for: leave it to the event loop rather than spin
        m_again = false;
        m_timer->start();
    }
}

void DeferredWork::pass()
{
    ++m_passes;

    // 1. The pending paste.
    if (m_jobs.pastePendingSection)
        m_jobs.pastePendingSection();

    // 2. The redraw job.
    if (m_state.timerRequest == RedrawAll) {
        if (m_jobs.redrawAll)
            m_jobs.redrawAll();
        m_state.timerRequest = NoRequest;
        m_state.currentSection = Slots::NoSection;
    }

    // 3. The page save job (never in the same pass as a redraw: the redraw has
    // cleared the request).
    if (m_state.timerRequest == SavePage) {
        if (m_jobs.savePage)
            m_jobs.savePage();
        m_state.pageToSave.clear();
        m_state.timerRequest = NoRequest;
    }

    // 4. Menus, toolbar visibility and the selection frame.
    if (m_jobs.refreshMenus)
        m_jobs.refreshMenus();

    // 5. A site just opened: the page list takes the focus and drops down.
    if (m_state.modified == JustOpened) {
        m_state.modified = NotModified;
        if (m_jobs.justOpened)
            m_jobs.justOpened();
    }

    // 6. A page just deleted marks the site modified.
    if (m_state.busyState == PageDeleted) {
        m_state.busyState = Idle;
        m_state.modified = UnsavedChanges;
    }

    // 7. The toolbar follows the open editor.
    if (m_jobs.syncToolbar)
        m_jobs.syncToolbar();
}
