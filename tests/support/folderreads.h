#pragma once

// Counts the reads of folders that the file layer makes to look for the
// leftovers of killed writers, by folder (its canonical path), while alive.

#include "model/filestesting.h"

#include <QFile>
#include <QHash>
#include <QString>

#include <cstdio>

class FolderReads
{
public:
    FolderReads() : m_real(Files::Testing::openListing)
    {
        counts().clear();
        Files::Testing::openListing = +[](int folder) {
            char link[64];
            std::snprintf(link, sizeof link, "/proc/self/fd/%d", folder);
            ++counts()[QFile::symLinkTarget(QString::fromLatin1(link))];
            return ::fdopendir(folder);
        };
    }
    FolderReads(const FolderReads &) = delete;
    FolderReads &operator=(const FolderReads &) = delete;
    ~FolderReads() { Files::Testing::openListing = m_real; }

    // How many times `folder` (a canonical path) was read; how many folders were.
    int of(const QString &folder) const { return counts().value(folder); }
    qsizetype folders() const { return counts().size(); }
    void clear() { counts().clear(); }

private:
    static QHash<QString, int> &counts()
    {
        static QHash<QString, int> reads;
        return reads;
    }
    Files::Testing::OpenListing m_real;
};
