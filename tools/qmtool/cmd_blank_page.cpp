/*
 * Registers the qmtool command "blank-page", which writes the bytes from BlankPageStore to the
 * single output path it is given and fails with the usage line on any other argument count.
 */
#include "command.h"

#include "model/files.h"
#include "storage/blankpagestore.h"

namespace {

// Writes the installed blank page store (resources/data/blank1.dat).
int blankPage(const QStringList &args)
{
    if (args.size() != 1)
        return fail(QStringLiteral("usage: qmtool blank-page OUT.dat"));
    QString error;
    if (!Files::writeAtomic(args[0], BlankPageStore::bytes(), &error))
        return fail(QStringLiteral("%1: %2").arg(shownPath(args[0]), error));
    return 0;
}

QmCommandRegistrar reg{{"blank-page", "OUT.dat", blankPage}};

} // namespace
