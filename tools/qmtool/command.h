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
    // Whether the command measures texts with real fonts (as the design view
    // lays pages out): it then starts the application itself, once its
    // arguments are checked (see FontApplication).
    bool needsFonts = false;
};

std::vector<QmCommand> &qmCommands();

struct QmCommandRegistrar
{
    explicit QmCommandRegistrar(QmCommand command) { qmCommands().push_back(std::move(command)); }
};

// A message as one line of output: each of its line breaks (CR LF, CR or LF)
// becomes a space, and a live scratch folder is named where it was made
// (ScratchFolder::namedAsMade). The names it holds are shown by the core's writer
// already, so it holds no other control byte; every byte of it is written.
QByteArray messageLine(const QString &message);
// A path as a message names it: native separators, through the core's writer.
QString shownPath(const QString &path);
// Prints one line on stderr and returns the exit code 1.
int fail(const QString &message);
// Prints "warning: " and the message as one line on stderr: standard output
// holds only what a command reports as done.
void printWarning(const QString &message);
// Prints a text on stdout as it stands (Windows-1252 bytes are written unchanged).
void printOut(const QByteArray &bytes);

// Puts the installed data (cart scripts and pictures, stock pictures) into a
// scratch work root, as WorkRootSetup::installData puts it into a fresh one but
// written plainly: the folder is thrown away at the end. Returns the files
// that could not be written, as a message names them.
QStringList installScratchData(const QString &workRoot);
