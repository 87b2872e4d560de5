#pragma once

#include <QStringList>

#include <functional>
#include <vector>

// A qmtool command: run() gets the arguments after the command name and returns
// the exit code. Errors are one line on stderr (see fail()).
struct QmCommand
{
    const char *name;
    const char *usage;
    std::function<int(const QStringList &args)> run;
};

std::vector<QmCommand> &qmCommands();

struct QmCommandRegistrar
{
    explicit QmCommandRegistrar(QmCommand command) { qmCommands().push_back(std::move(command)); }
};

// Prints one line on stderr and returns the exit code 1.
int fail(const QString &message);
// Prints a text on stdout as it stands (Windows-1252 bytes are written unchanged).
void printOut(const QByteArray &bytes);
