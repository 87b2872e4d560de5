#pragma once

// A read error of a file that is there, for tests (root meets no permission
// check, so a chmod makes no read fail for it): while alive, every read of a
// file whose path ends in "/<name>" fails with EIO, as on a disk with a bad
// sector. The open works; only the read fails.

#include "model/filestesting.h"

#include <QByteArray>

#include <cerrno>
#include <unistd.h>

class FailingReads
{
public:
    explicit FailingReads(const QByteArray &name) : m_real(Files::Testing::readData)
    {
        failing() = '/' + name;
        Files::Testing::readData = [](int fd, void *buffer, unsigned long size) -> long {
            char target[4096];
            const ssize_t length =
                ::readlink(("/proc/self/fd/" + QByteArray::number(fd)).constData(), target, sizeof target);
            if (length > 0 && QByteArray(target, int(length)).endsWith(failing())) {
                errno = EIO;
                return -1;
            }
            return ::read(fd, buffer, size);
        };
    }
    FailingReads(const FailingReads &) = delete;
    FailingReads &operator=(const FailingReads &) = delete;
    ~FailingReads() { Files::Testing::readData = m_real; }

private:
    static QByteArray &failing()
    {
        static QByteArray name;
        return name;
    }
    Files::Testing::ReadCall m_real;
};
