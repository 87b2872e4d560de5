#include "fontapplication.h"

#include "scratchfolder.h"

#include <QFile>
#include <QGuiApplication>

namespace {
int *g_argc = nullptr;
char **g_argv = nullptr;
} // namespace

void FontApplication::setArguments(int &argc, char **argv)
{
    g_argc = &argc;
    g_argv = argv;
}

FontApplication::FontApplication(const ScratchFolder &scratch)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Named where it was made: the application takes no link (the name
    // of the open folder, path(), is one) for its runtime folder.
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR") && scratch.isValid())
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(scratch.madeAt()));
    m_app = std::make_unique<QGuiApplication>(*g_argc, g_argv);
}

FontApplication::~FontApplication() = default;
