#pragma once

#include "model/files.h"
#include "model/workfolder.h"

#include <QByteArray>
#include <QHash>
#include <QMutex>
#include <QString>
#include <optional>

// Page stores read ahead of an output run's page switches by the threads that
// measure their texts: a switch takes one instead of reading the store again
// when the file on disk still holds exactly those bytes. Stores are named as
// in their working folder ("<name>.qmt") and read and looked at through it,
// as every working file is: nothing through a link in a store's place or in
// the folder's, and a pipe is not waited on.
class StoresReadAhead
{
public:
    // Reads the store `fileName` of `work` and keeps its bytes, with the
    // version of the file they were read from; nothing (and nothing kept)
    // when it gives no bytes of its own.
    std::optional<QByteArray> read(const WorkFolder &work, const QString &fileName);
    // Keeps the bytes read from the store, with the version of the file they
    // were read from.
    void put(const WorkFolder &work, const QString &fileName, const QByteArray &bytes, const Files::Version &version);
    // The bytes kept for the store (given out once), when the file holds them
    // now. A file whose version changed is not compared; one whose version
    // did not is, since its times may move only once per clock tick and a
    // change of the same size within one tick leaves the version as it was.
    std::optional<QByteArray> take(const WorkFolder &work, const QString &fileName);
    void clear();

private:
    struct Entry
    {
        QByteArray bytes;
        Files::Version version;
    };
    QMutex m_lock;
    QHash<QString, Entry> m_stores; // by the store's path
};
