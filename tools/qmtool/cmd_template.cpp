/*
 * Hands IN.qmt and OUT.qtp to WritePageTemplate; a wrong argument count or its error message ends
 * the run with exit code 1.
 */
#include "command.h"

#include "storage/pagetemplate.h"

namespace {

int makeTemplate(const QStringList &args)
{
    if (args.size() != 2)
        return fail(QStringLiteral("usage: qmtool template IN.qmt OUT.qtp"));
    QString error;
    if (!WritePageTemplate(args[0], args[1], &error))
        return fail(error);
    return 0;
}

QmCommandRegistrar reg{{"template", "IN.qmt OUT.qtp", makeTemplate}};

} // namespace
