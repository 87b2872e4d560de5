#pragma once

// What a folder holds, to compare before and after the program has been at
// it: every entry under it by its path from the folder, a file with its
// bytes, a folder as "folder" and a link as "link to <target>" (never
// followed). A file that cannot be read shows as "<missing>".

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QString>

inline QMap<QString, QByteArray> folderSnapshot(const QString &folder)
{
    QMap<QString, QByteArray> entries;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info = it.nextFileInfo();
        const QString name = info.filePath().mid(folder.size());
        if (info.isSymLink()) {
            entries.insert(name, "link to " + info.symLinkTarget().toUtf8());
        } else if (info.isFile()) {
            QFile f(info.filePath());
            entries.insert(name, f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>"));
        } else {
            entries.insert(name, "folder");
        }
    }
    return entries;
}
