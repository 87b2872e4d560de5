/*
 * Builds a WorkFileRead from WorkFolder::Reader: the reader's result becomes a status, with the
 * bytes and error text it gave and whether a folder on the way failed.
 */
#pragma once

// TEMPORARY, until the file layer's one read lands: the same answer built
// from WorkFolder::Reader. Removed at that merge.

#include "model/workfolder.h"

struct WorkFileRead
{
    enum class Status { Read, Missing, LinkInPlace, Failed };
    Status status = Status::Missing;
    QByteArray bytes;
    QString error;
    bool folderFailed = false;
    bool ok() const { return status == Status::Read || status == Status::Missing; }
};

inline WorkFileRead readWorkFile(const WorkFolder &work, const QString &fileName)
{
    WorkFileRead out;
    // An invalid working folder gives the default status, Missing, which ok() accepts as an empty
    // text.
    if (!work.isValid())
        return out;
    WorkFolder::Reader reader(work);
    switch (reader.read(fileName, &out.bytes, &out.error)) {
    case WorkFolder::Reader::Result::Read: out.status = WorkFileRead::Status::Read; break;
    case WorkFolder::Reader::Result::Missing: out.status = WorkFileRead::Status::Missing; break;
    case WorkFolder::Reader::Result::NotOwn: out.status = WorkFileRead::Status::LinkInPlace; break;
    case WorkFolder::Reader::Result::Failed: out.status = WorkFileRead::Status::Failed; break;
    }
    // folderFailed is set only for a read that did not succeed.
    out.folderFailed = out.status != WorkFileRead::Status::Read && reader.folderFailed();
    return out;
}
