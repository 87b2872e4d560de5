#pragma once

#include "model/files.h"

#include <QByteArray>
#include <QMutex>
#include <QSet>
#include <QString>

#include <optional>

// The clear of a working folder's section files ("*.tmp", letter case
// ignored) at each page switch, which must not read a folder of thousands of
// page stores every time. The first clear reads the folder whole; from
// before that read on, where this kernel sees every change of the folder
// (a local file system), a watch (inotify) tells the names made in it by
// anyone, so a later clear deletes only the files the read or a clear since
// left and those made meanwhile. Elsewhere (FUSE, network and overlay file
// systems, whose folders change without this kernel seeing it), where no
// watch can be had, when the watch fell behind, or when another folder took
// the working folder's place, each clear reads the folder whole. Links of
// those names are deleted, never what they point to; a folder of such a
// name stays. Shared by the copies of one working folder; thread-safe.
class SectionFileClear
{
public:
    SectionFileClear() = default;
    ~SectionFileClear();
    SectionFileClear(const SectionFileClear &) = delete;
    SectionFileClear &operator=(const SectionFileClear &) = delete;

    // Deletes the section files of the open working folder `work` but those
    // named in `keep`. A file that could not be deleted, could not be looked
    // at, or was spared is remembered and tried again at the next clear.
    void removeSectionFiles(int work, const QSet<QString> &keep);
    // Forgets the folder read and stops watching it: the next clear reads
    // the folder whole.
    void forget();

    // Whether a watch of the open folder `folder` sees every change of it:
    // the folder is on a file system of this machine's own that only this
    // kernel changes.
    static bool seesEveryChange(int folder);

private:
    void forgetListing();
    bool takeNamesMade();

    QMutex m_mutex;
    // The working folder read whole and watched since the read began; none
    // while it is to be read again.
    std::optional<Files::FolderKey> m_listed;
    int m_watch = -1;
    // The section files that may be in it: those the read or a clear since
    // left (not deleted, not looked at, spared) and those the watch told
    // were made.
    QSet<QByteArray> m_sectionFiles;
};
