#include "command.h"

#include "storage/projectfile.h"

#include <QDir>

namespace {

int unpack(const QStringList &args)
{
    if (args.size() != 2)
        return fail(QStringLiteral("usage: qmtool unpack IN.qmp DIR"));
    if (!QDir().mkpath(args[1]))
        return fail(QStringLiteral("cannot create %1").arg(shownPath(args[1])));
    QStringList warnings;
    QString error;
    ProjectCut cut;
    // DIR is the user's and stays whatever becomes of the run: a run that
    // is killed leaves no page store there that is cut short. A project file
    // that is cut short is unpacked as far as it goes, and the run fails.
    if (!UnpackProjectFile(args[0], args[1], &warnings, &error, UnpackFolder::Kept, &cut))
        return fail(error);
    for (const QString &w : warnings)
        printWarning(w);
    if (cut.isCut())
        return fail(QStringLiteral("%1: %2").arg(shownPath(args[0]), cut.message));
    return 0;
}

QmCommandRegistrar reg{{"unpack", "IN.qmp DIR", unpack}};

} // namespace
