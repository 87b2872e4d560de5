#pragma once

#include <QObject>
#include <functional>

class QTimer;
struct ProgramState;

// The deferred jobs that handlers leave in the program state (a pending paste,
// TimerRequest = RedrawAll or SavePage, Modified = JustOpened, BusyState =
// PageDeleted), served in one pass after the handler that asked for them has
// returned. A pass runs the jobs in a fixed order: the pending paste, the
// redraw, the page save, then menus, toolbar and selection frame, then the
// just-opened focus and the page-deleted mark, and last the toolbar's
// bold/italic/underline and alignment. Requests made while a pass runs are
// served by another pass.
class DeferredWork : public QObject
{
    Q_OBJECT
public:
    struct Jobs
    {
        std::function<void()> pastePendingSection; // acts only when a paste is pending
        std::function<void()> redrawAll;           // lays out every visible slot
        std::function<void()> savePage;            // SavePageStore for PageToSave
        std::function<void()> refreshMenus;        // menus, toolbar visibility, selection frame
        std::function<void()> justOpened;          // the page list takes the focus and drops down
        std::function<void()> syncToolbar;         // B, I, U and alignment follow the open editor
    };

    explicit DeferredWork(ProgramState &state, QObject *parent = nullptr);

    void setJobs(Jobs jobs) { m_jobs = std::move(jobs); }
    Jobs &jobs() { return m_jobs; }

    // Schedules one pass (several requests before it runs make one pass).
    void request();
    // Runs one pass now (a scheduled one then runs as well, finding little to do).
    void runNow();
    bool isScheduled() const;
    int passCount() const { return m_passes; }

private:
    void pass();

    ProgramState &m_state;
    Jobs m_jobs;
    QTimer *m_timer;
    bool m_running = false;
    bool m_again = false;
    int m_passes = 0;
};
