/*
 * Picks an unused numbered name for a working folder and creates that folder. FreeWorkName tries
 * random numbers first and then sweeps all of them. CreateFreshWorkFolder makes the root, asks for
 * a name and creates the folder before it records it.
 */
#include "storage/workfolders.h"

#include "model/win1252.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>

QString FreeWorkName(const QString &workRoot, const QString &baseName)
{
    const auto free = [&](const QString &name) { return !QFileInfo::exists(workRoot + QLatin1Char('/') + name); };
    // Random draws can repeat, so when few numbers are free these tries may all miss.
    for (int attempt = 0; attempt < 20000; ++attempt) {
        const QString name = baseName + QLatin1Char('.') + QString::number(1000 + QRandomGenerator::global()->bounded(9000));
        if (free(name))
            return name;
    }
    // From a random start each of 1000..9999 is tried once, wrapping around: a start of 8998 gives
    // 9998, 9999, 1000 and so on.
    const int start = int(QRandomGenerator::global()->bounded(9000));
    for (int i = 0; i < 9000; ++i) {
        const QString candidate = baseName + QLatin1Char('.') + QString::number(1000 + (start + i) % 9000);
        if (free(candidate))
            return candidate;
    }
    return QString();
}

bool CreateFreshWorkFolder(ProgramState &state, const QString &workRoot, const QString &baseName, QString *error)
{
    if (workRoot.isEmpty() || baseName.isEmpty() || !QDir().mkpath(workRoot)) {
        if (error)
            *error = QStringLiteral("The folder %1 cannot be created.")
                .arg(Win1252::shownInMessage(QDir::toNativeSeparators(workRoot)));
        return false;
    }
    const QString name = FreeWorkName(workRoot, baseName);
    // Built before the empty-name check, but used only once a name exists.
    const WorkFolder folder(workRoot, name);
    if (name.isEmpty()) {
        if (error)
            *error = QStringLiteral("No free name for a working folder is left in %1.")
                .arg(Win1252::shownInMessage(QDir::toNativeSeparators(workRoot)));
        return false;
    }
    if (!folder.create(error))
        return false;
    state.work = folder;
    return true;
}
