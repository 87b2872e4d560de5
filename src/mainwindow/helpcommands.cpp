#include "mainwindow/helpcommands.h"

#include "dialogs/aboutbox.h"
#include "dialogs/helpwindow.h"
#include "mainwindow/mainwindow.h"
#include "output/previewcontroller.h"
#include "widgets/twiprect.h"

#include <QCoreApplication>
#include <QPushButton>

namespace HelpCommands {

namespace {
// How far right of the main window's left edge the about box opens (twips).
constexpr int AboutBesideMainLeft = 2000;

UpdatePageViewer &viewer()
{
    static UpdatePageViewer v;
    return v;
}
} // namespace

void contents(MainWindow *main)
{
    HelpWindow::of(main)->showContents();
}

void index(MainWindow *main)
{
    HelpWindow::of(main)->showIndex();
}

void printableManual(MainWindow *main)
{
    openManual(main->workRoot()); // a manual that cannot be opened: nothing happens
}

void about(MainWindow *main)
{
    // Each showing is a fresh box; it changes no state of the site or the editing.
    auto *box = new AboutBox(main);
    if (main)
        box->move(main->x() + px(AboutBesideMainLeft), main->y() + (main->height() - box->height()) / 2);
    box->show();
    box->raise();
    box->activateWindow();
}

void salesReport(MainWindow *main)
{
    startSalesReport(main, QCoreApplication::applicationDirPath());
}

void setUpdatePageViewer(UpdatePageViewer v)
{
    viewer() = std::move(v);
}

void downloadUpdate(MainWindow *main)
{
    QPushButton *button = main->viewButton();
    button->setText(QStringLiteral("Cancel"));
    button->setEnabled(true);
    const QString path = writeUpdatePage(main->workRoot());
    if (viewer())
        viewer()(main, path);
    else if (PreviewController *preview = PreviewController::of(main))
        preview->showUpdatePage(path);
    main->refreshMenus();
}

} // namespace HelpCommands
