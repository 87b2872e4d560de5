/*
 * Shared by every qmtool command: the command list the registrars fill, the one-line stderr
 * reports of fail() and printWarning(), and copying the data under :/data into a scratch work
 * root.
 */
#include "command.h"

#include "scratchfolder.h"

#include "model/files.h"
#include "model/win1252.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

#include <cstdio>

// The installed data compiled into the core (cart scripts and pictures).
static void initInstalledData()
{
    Q_INIT_RESOURCE(resources);
}

std::vector<QmCommand> &qmCommands()
{
    // A function-local static is built on its first call, so registrars in other files' static
    // initializers can push into it in whatever order they run.
    static std::vector<QmCommand> commands;
    return commands;
}

QByteArray messageLine(const QString &message)
{
    // CR LF is replaced first, so it becomes one space rather than two.
    return ScratchFolder::namedAsMade(message).toLocal8Bit().replace("\r\n", " ").replace('\r', ' ').replace('\n', ' ');
}

QString shownPath(const QString &path)
{
    return Win1252::shownInMessage(QDir::toNativeSeparators(path));
}

int fail(const QString &message)
{
    const QByteArray line = "qmtool: " + messageLine(message) + '\n';
    std::fwrite(line.constData(), 1, std::size_t(line.size()), stderr);
    return 1;
}

void printWarning(const QString &message)
{
    const QByteArray line = "warning: " + messageLine(message) + '\n';
    std::fwrite(line.constData(), 1, std::size_t(line.size()), stderr);
}

void printOut(const QByteArray &bytes)
{
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
}

QStringList installScratchData(const QString &workRoot)
{
    initInstalledData();
    const QString resources = QStringLiteral(":/data");
    QStringList failed;
    QDirIterator it(resources, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        // Example: ":/data/x/y" becomes workRoot + "/x/y"; the +1 drops the slash after ":/data".
        const QString target = workRoot + QLatin1Char('/') + source.mid(resources.size() + 1);
        QByteArray bytes;
        // A file that fails is listed, and the copy goes on with the rest.
        if (!QDir().mkpath(QFileInfo(target).absolutePath()) || !Files::readAll(source, &bytes)
            || !Files::overwrite(target, bytes))
            failed << Win1252::shownInMessage(QDir::toNativeSeparators(target));
    }
    return failed;
}
