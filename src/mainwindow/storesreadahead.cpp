/*
 * Caches page-store bytes read ahead, keyed by the store's path in its working folder, each with
 * the file version seen when it was read. read and put can run on the measuring threads while take
 * runs on a page switch, so the hash is guarded by m_lock. take hands each entry out once and only
 * while the file still matches it.
 */
#include "mainwindow/storesreadahead.h"

std::optional<QByteArray> StoresReadAhead::read(const WorkFolder &work, const QString &fileName)
{
    Files::Version version;
    WorkFileRead store = work.read(fileName, &version);
    // Any status other than Read gives nothing and caches nothing.
    if (store.status != WorkFileRead::Status::Read)
        return std::nullopt;
    put(work, fileName, store.bytes, version);
    return std::move(store.bytes);
}

void StoresReadAhead::put(const WorkFolder &work, const QString &fileName, const QByteArray &bytes,
                          const Files::Version &version)
{
    const QMutexLocker lock(&m_lock);
    m_stores.insert(work.filePath(fileName), Entry{bytes, version});
}

std::optional<QByteArray> StoresReadAhead::take(const WorkFolder &work, const QString &fileName)
{
    Entry entry;
    {
        const QMutexLocker lock(&m_lock);
        // Keyed by the full path, so stores of the same name in two folders stay apart.
        const auto it = m_stores.find(work.filePath(fileName));
        if (it == m_stores.end())
            return std::nullopt;
        entry = std::move(*it);
        // Erased before the checks, so a stale entry is dropped rather than kept for a later try.
        m_stores.erase(it);
    }
    // Checked outside the lock, so other threads are not held up by the file access: first the
    // size, then the version, and finally the bytes themselves.
    if (entry.version.size != entry.bytes.size() || work.version(fileName) != entry.version
        || !WorkFolder::Writer(work).holds(fileName, {entry.bytes}))
        return std::nullopt;
    return entry.bytes;
}

void StoresReadAhead::clear()
{
    const QMutexLocker lock(&m_lock);
    m_stores.clear();
}
