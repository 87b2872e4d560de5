#include "command.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Quillmarket"));
    QCoreApplication::setApplicationName(QStringLiteral("Quillmarket"));
    QStringList args = app.arguments().mid(1);
    auto usage = [] {
        std::fprintf(stderr, "usage: qmtool COMMAND ARGS...\n");
        for (const QmCommand &c : qmCommands())
            std::fprintf(stderr, "  qmtool %s %s\n", c.name, c.usage);
    };
    if (args.isEmpty()) {
        usage();
        return 2;
    }
    const QString name = args.takeFirst();
    for (const QmCommand &c : qmCommands()) {
        if (name == QLatin1String(c.name)) {
            try {
                return c.run(args);
            } catch (const std::exception &e) {
                return fail(QString::fromLocal8Bit(e.what()));
            }
        }
    }
    fail(QStringLiteral("unknown command %1").arg(name));
    usage();
    return 2;
}
