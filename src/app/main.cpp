#include "app/programparts.h"
#include "mainwindow/mainwindow.h"

#include <QApplication>
#include <QStringList>

#include <unistd.h>

int main(int argc, char *argv[])
{
    // The embedded browser's sandbox cannot start for the root user; run as root
    // (as on a bare build machine) the preview would otherwise take the program down.
    if (geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Quillmarket"));
    QApplication::setApplicationName(QStringLiteral("Quillmarket"));
    // The only argument is the path of a project file to open; the whole rest
    // of the command line is taken as that path.
    const QString commandLine = QApplication::arguments().mid(1).join(QLatin1Char(' '));
    MainWindow window(commandLine);
    ProgramParts::install(&window);
    window.show();
    return app.exec();
}
