#pragma once

#include "fakesite.h"
#include "model/files.h"
#include "storage/pagestorewriter.h"
#include "storage/projectfile.h"

#include <QDir>
#include <utility>
#include <vector>

// Writes a project file of the given pages (through their page stores, as the
// program writes them) into folder; returns its path, or "" on failure.
inline QString writeProject(const QString &folder, const std::vector<std::pair<QByteArray, Page>> &pages)
{
    const QString work = QDir(folder).filePath(QStringLiteral("stores.1000"));
    QDir().mkpath(work);
    FakeSite site(folder);
    for (const auto &[name, page] : pages) {
        site.addPage(name, page);
        site.showPage(int(site.names.size()) - 1, nullptr);
        if (!Files::writeAtomic(QDir(work).filePath(FileNames::pageStoreFile(name)),
                                ComposePageStore(site.shown, name, site.work)))
            return QString();
    }
    const QString project = QDir(folder).filePath(QStringLiteral("site.qmp"));
    return WriteProjectFile(work, project) ? project : QString();
}
