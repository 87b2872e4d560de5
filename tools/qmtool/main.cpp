/*
 * Runs the qmtool command named by the first argument with the remaining arguments and returns its
 * exit code; no argument or an unknown name gives code 2 and the list of registered commands on
 * stderr. Commands without needsFonts get a QCoreApplication here, the others make their own
 * FontApplication.
 */
#include "command.h"
#include "fontapplication.h"

#include "model/win1252.h"

#include <QCoreApplication>
#include <cstdio>
#include <memory>

namespace {
void setNames()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Quillmarket"));
    QCoreApplication::setApplicationName(QStringLiteral("Quillmarket"));
}
} // namespace

int main(int argc, char *argv[])
{
    // Stored before any command runs: FontApplication builds its QGuiApplication from these.
    FontApplication::setArguments(argc, argv);
    setNames();
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    // The commands, after the failure's line.
    auto listCommands = [] {
        for (const QmCommand &c : qmCommands())
            std::fprintf(stderr, "  qmtool %s %s\n", c.name, c.usage);
    };
    const QString usage = QStringLiteral("usage: qmtool COMMAND ARGS...");
    if (args.isEmpty()) {
        fail(usage);
        listCommands();
        // Code 2, not fail()'s 1, so a usage error differs from a command that failed.
        return 2;
    }
    const QString name = args.takeFirst();
    for (const QmCommand &c : qmCommands()) {
        if (name == QLatin1String(c.name)) {
            // A command that lays pages out starts its application itself
            // (FontApplication).
            std::unique_ptr<QCoreApplication> app;
            if (!c.needsFonts)
                app = std::make_unique<QCoreApplication>(argc, argv);
            int code = 1;
            try {
                code = c.run(args);
            } catch (const std::exception &e) {
                // An exception becomes fail()'s single stderr line and exit code 1.
                code = fail(QString::fromLocal8Bit(e.what()));
            }
            return code;
        }
    }
    fail(QStringLiteral("unknown command %1").arg(Win1252::shownInMessage(name)));
    std::fprintf(stderr, "%s\n", qPrintable(usage));
    listCommands();
    return 2;
}
