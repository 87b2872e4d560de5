#include "mainwindow/storesreadahead.h"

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
        || !Files::holds(path, entry.bytes))
        return std::nullopt;
    return entry.bytes;
}

void StoresReadAhead::clear()
{
    const QMutexLocker lock(&m_lock);
    m_stores.clear();
}
