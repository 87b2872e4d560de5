#pragma once

// For tests: while alive, no watch of a folder can be had (as when the
// user's inotify instances are all taken); counts the tries.

#include "model/filestesting.h"

#include <cerrno>

class NoWatch
{
public:
    NoWatch() : m_real(Files::Testing::startWatch)
    {
        tries() = 0;
        Files::Testing::startWatch = [](int) {
            ++tries();
            errno = EMFILE;
            return -1;
        };
    }
    NoWatch(const NoWatch &) = delete;
    NoWatch &operator=(const NoWatch &) = delete;
    ~NoWatch() { Files::Testing::startWatch = m_real; }
    static int &tries()
    {
        static int n = 0;
        return n;
    }

private:
    Files::Testing::StartWatch m_real;
};
