#pragma once

#include "model/files.h"

#include <QByteArray>
#include <QHash>
#include <QMutex>
#include <QString>
#include <optional>

// Page stores read ahead of an output run's page switches by the threads that
// measure their texts: a switch takes one instead of reading the store again
// when the file on disk still holds exactly those bytes.
class StoresReadAhead
{
public:
    // Keeps the bytes read from `path`, with the version of the file they
    // were read from.
    void put(const QString &path, const QByteArray &bytes, const Files::Version &version);
    // The bytes kept for `path` (given out once), when the file holds them
    // now. A file whose version changed is not compared; one whose version
    // did not is, since its times may move only once per clock tick and a
    // change of the same size within one tick leaves the version as it was.
    std::optional<QByteArray> take(const QString &path);
    void clear();

private:
    struct Entry
    {
        QByteArray bytes;
        Files::Version version;
    };
    QMutex m_lock;
    QHash<QString, Entry> m_stores;
};
