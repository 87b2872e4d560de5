#include "command.h"

#include "model/win1252.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <cstdio>
#include <memory>

namespace {
int g_argc = 0;
char **g_argv = nullptr;
std::unique_ptr<QCoreApplication> g_app;

void setNames()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Quillmarket"));
    QCoreApplication::setApplicationName(QStringLiteral("Quillmarket"));
}
} // namespace

void startFontApplication()
{
    if (g_app)
        return;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    g_app = std::make_unique<QGuiApplication>(g_argc, g_argv);
}

int main(int argc, char *argv[])
{
    g_argc = argc;
    g_argv = argv;
    setNames();
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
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
            // A command that lays pages out starts its application itself.
            if (!c.needsFonts)
                g_app = std::make_unique<QCoreApplication>(g_argc, g_argv);
            int code = 1;
            try {
                code = c.run(args);
            } catch (const std::exception &e) {
                code = fail(QString::fromLocal8Bit(e.what()));
            }
            g_app.reset();
            return code;
        }
    }
    fail(QStringLiteral("unknown command %1").arg(Win1252::shownInMessage(name)));
    usage();
    return 2;
}
