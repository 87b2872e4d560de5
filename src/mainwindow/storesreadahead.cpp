#include "mainwindow/storesreadahead.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Whether the file holds exactly `bytes`: read in large pieces and compared,
// stopping at the first difference.
bool fileHolds(const QString &path, const QByteArray &bytes)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat info;
    bool same = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && qint64(info.st_size) == bytes.size();
    constexpr qsizetype Piece = 256 * 1024;
    QByteArray buffer(std::min(Piece, bytes.size()), Qt::Uninitialized);
    qsizetype at = 0;
    while (same && at < bytes.size()) {
        const ssize_t n = ::read(fd, buffer.data(), size_t(std::min(Piece, bytes.size() - at)));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            same = false;
        else {
            same = std::memcmp(buffer.constData(), bytes.constData() + at, size_t(n)) == 0;
            at += n;
        }
    }
    // Nothing more than those bytes.
    char extra;
    same = same && ::read(fd, &extra, 1) == 0;
    ::close(fd);
    return same;
}

} // namespace

void StoresReadAhead::put(const QString &path, const QByteArray &bytes, const Files::Version &version)
{
    const QMutexLocker lock(&m_lock);
    m_stores.insert(path, Entry{bytes, version});
}

std::optional<QByteArray> StoresReadAhead::take(const QString &path)
{
    Entry entry;
    {
        const QMutexLocker lock(&m_lock);
        const auto it = m_stores.find(path);
        if (it == m_stores.end())
            return std::nullopt;
        entry = std::move(*it);
        m_stores.erase(it);
    }
    if (entry.version.size != entry.bytes.size() || Files::versionOf(path) != entry.version
        || !fileHolds(path, entry.bytes))
        return std::nullopt;
    return entry.bytes;
}

void StoresReadAhead::clear()
{
    const QMutexLocker lock(&m_lock);
    m_stores.clear();
}
