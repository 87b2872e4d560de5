#pragma once

// A pipe (FIFO) handed to a read that must never wait on it, for tests: while
// one of these is alive, a reader that does wait (in its open, for a writer,
// or in a read) is let go once `bound` has passed: a writer opens the pipe
// and closes it again, so the open returns and the read ends with no bytes.
// released() then says the reader waited, and the test fails there instead
// of hanging. The reader may be this process (the test's own thread, blocked
// in the program's code) or another one (a command the test runs).
//
//     PipeLetGo letGo(pipe);
//     ... the read ...
//     QVERIFY(!letGo.released());

#include <QFile>
#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <fcntl.h>
#include <unistd.h>

class PipeLetGo
{
public:
    explicit PipeLetGo(const QString &pipe, std::chrono::milliseconds bound = std::chrono::seconds(5))
        : m_pipe(QFile::encodeName(pipe))
    {
        m_thread = std::thread([this, bound] {
            std::unique_lock<std::mutex> guard(m_lock);
            if (m_changed.wait_for(guard, bound, [this] { return m_stop; }))
                return;
            // A writer for every reader that waits by now, until the test is done.
            while (!m_stop) {
                const int fd = ::open(m_pipe.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                if (fd >= 0) {
                    ::close(fd);
                    m_released = true;
                }
                m_changed.wait_for(guard, std::chrono::milliseconds(50), [this] { return m_stop; });
            }
        });
    }
    PipeLetGo(const PipeLetGo &) = delete;
    PipeLetGo &operator=(const PipeLetGo &) = delete;
    ~PipeLetGo()
    {
        {
            const std::lock_guard<std::mutex> guard(m_lock);
            m_stop = true;
        }
        m_changed.notify_all();
        m_thread.join();
    }

    // Whether a reader waited on the pipe and had to be let go.
    bool released() const { return m_released; }

private:
    QByteArray m_pipe;
    std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_stop = false;
    std::atomic<bool> m_released{false};
    std::thread m_thread;
};
