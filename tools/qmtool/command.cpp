#include "command.h"

#include <cstdio>

std::vector<QmCommand> &qmCommands()
{
    static std::vector<QmCommand> commands;
    return commands;
}

int fail(const QString &message)
{
    const QByteArray line = message.toLocal8Bit().replace('\n', ' ');
    std::fprintf(stderr, "qmtool: %s\n", line.constData());
    return 1;
}

void printOut(const QByteArray &bytes)
{
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
}
