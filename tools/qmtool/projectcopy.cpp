#include "projectcopy.h"

#include <QFile>

#include <cerrno>
#include <new>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/sendfile.h>
#include <unistd.h>

ProjectCopy::~ProjectCopy()
{
    if (m_mapped)
        ::munmap(m_mapped, size_t(m_size));
}

bool ProjectCopy::read(QFile &file, QString *error, Failure *failure)
{
    *failure = Failure::None;
    const int copy = ::memfd_create("qmtool-project", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (copy >= 0) {
        off_t from = 0;
        ssize_t sent = 0;
        while ((sent = ::sendfile(copy, file.handle(), &from, 1 << 30)) > 0 || (sent < 0 && errno == EINTR)) {
        }
        const int code = errno;
        // Sealed before it is mapped: nothing can shrink it under the
        // mapping, or change it, from now on.
        if (sent == 0
            && ::fcntl(copy, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL) == 0) {
            void *mapped = from > 0 ? ::mmap(nullptr, size_t(from), PROT_READ, MAP_SHARED, copy, 0) : nullptr;
            if (mapped != MAP_FAILED) {
                ::close(copy);
                m_mapped = mapped;
                m_size = qsizetype(from);
                return true;
            }
        }
        ::close(copy);
        // A read that failed is told (the memory file is memory: no room in
        // it is no memory); a file the kernel cannot copy this way (nothing
        // of it copied yet) is read as any other, and so is one whose copy
        // cannot be mapped.
        if (sent < 0 && code != EINVAL && code != ENOSYS && code != EOPNOTSUPP) {
            *failure = code == ENOMEM || code == ENOSPC ? Failure::NoMemory : Failure::Unread;
            *error = qt_error_string(code);
            return false;
        }
    }
    if (!file.seek(0)) {
        *failure = Failure::Unread;
        *error = file.errorString();
        return false;
    }
    try {
        m_read = file.readAll();
    } catch (const std::bad_alloc &) {
        *failure = Failure::NoMemory;
        *error = qt_error_string(ENOMEM);
        return false;
    }
    if (file.error() != QFileDevice::NoError) {
        *failure = Failure::Unread;
        *error = file.errorString();
        return false;
    }
    m_size = m_read.size();
    return true;
}

QByteArray ProjectCopy::bytes() const
{
    return QByteArray::fromRawData(m_mapped ? static_cast<const char *>(m_mapped) : m_read.constData(), m_size);
}
