/*
 * Hands DIR and OUT.qmp to WriteProjectFile; a wrong argument count or its error ends the run
 * through fail().
 */
#include "command.h"

#include "storage/projectfile.h"

namespace {

int pack(const QStringList &args)
{
    if (args.size() != 2)
        return fail(QStringLiteral("usage: qmtool pack DIR OUT.qmp"));
    QString error;
    if (!WriteProjectFile(args[0], args[1], &error))
        return fail(error);
    return 0;
}

QmCommandRegistrar reg{{"pack", "DIR OUT.qmp", pack}};

} // namespace
