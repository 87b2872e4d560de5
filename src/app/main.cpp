#include "arrangement/arrangement.h"
#include "design/designclicks.h"
#include "editing/editingcontroller.h"
#include "mainwindow/mainwindow.h"
#include "output/previewcontroller.h"
#include "sectionoptions/sectionoptions.h"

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
    PreviewController::install(&window); // the view button, Output Website and Output Single Page
    EditingController::install(&window); // the in-place editors, the formatting toolbar, the paragraph count
    Arrangement::install(&window);       // Cut, Copy, Paste and Delete Section, the deferred paste
    SectionOptions::install(&window);    // the section options dialog, the image and link commands
    DesignClicks::install(&window);      // selecting a section by its box or image
    window.show();
    return app.exec();
}
