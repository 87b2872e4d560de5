#include "command.h"

#include "storage/pagetemplate.h"

namespace {

// Exit 0 when the template header is accepted, 1 when it is refused.
int checkTemplate(const QStringList &args)
{
    if (args.size() != 1)
        return fail(QStringLiteral("usage: qmtool check-template IN.qtp"));
    QString error;
    if (!CheckTemplateFile(args[0], &error))
        return fail(error);
    return 0;
}

QmCommandRegistrar reg{{"check-template", "IN.qtp", checkTemplate}};

} // namespace
