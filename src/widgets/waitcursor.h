#pragma once

#include <QApplication>

// The hourglass for the lifetime of the object; restored on every way out.
class WaitCursor
{
public:
    explicit WaitCursor(bool on = true)
        : m_on(on)
    {
        if (m_on)
            QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~WaitCursor() { release(); }
    // Gives the normal pointer back early (before a dialog, for instance).
    void release()
    {
        if (m_on)
            QApplication::restoreOverrideCursor();
        m_on = false;
    }
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;

private:
    bool m_on;
};
