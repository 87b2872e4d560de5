#include "mainwindow/helpcommands.h"

#include "mainwindow/aboutbox.h"
#include "mainwindow/helpwindow.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/programsettings.h"
#include "mainwindow/twiprect.h"
#include "mainwindow/updatepage.h"
#include "mainwindow/userdialogs.h"
#include "model/files.h"
#include "output/previewcontroller.h"
#include "platform/systeminfo.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>
#include <QUrl>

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

bool openManual(const QString &workRoot)
{
    const QString path = QDir(workRoot).filePath(QStringLiteral("manual.html"));
    if (!QFileInfo::exists(path)) {
        QByteArray bytes;
        if (!Files::readAll(QStringLiteral(":/data/manual.html"), &bytes) || !Files::writeAtomic(path, bytes))
            return false;
    }
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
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

QString salesReportMissingMessage()
{
    return QStringLiteral("The sales report component is missing from this setup of Quillmarket. "
                          "Please run setup again.\n\n"
                          "If you do not have this component, it can be downloaded free from ")
        + ProgramSettings::productPageAddress();
}

bool startSalesReport(QWidget *parent, const QString &programFolder)
{
    const QString program = QDir(programFolder).filePath(QStringLiteral("sales"));
    if (QFileInfo(program).isFile() && QProcess::startDetached(program, {}, programFolder))
        return true;
    UserDialogs::instance().message(parent, salesReportMissingMessage(), UserDialogs::InformationIcon);
    return false;
}

void salesReport(MainWindow *main)
{
    startSalesReport(main, QCoreApplication::applicationDirPath());
}

void systemInfo(QWidget *parent)
{
    if (!SystemInfo::StartSysInfo(SystemInfo::DesktopLookup()))
        UserDialogs::instance().message(parent, SystemInfo::UnavailableMessage);
}

void setUpdatePageViewer(UpdatePageViewer v)
{
    viewer() = std::move(v);
}

QString writeUpdatePage(const QString &workRoot)
{
    const QByteArray page = UpdatePage::html(
        UpdatePage::updateAddress(ProgramSettings::updateHost(), ProgramSettings::hostedAccountName()));
    // A page that cannot be written shows as missing in the browser.
    UpdatePage::write(workRoot, page);
    return QDir(workRoot).filePath(UpdatePage::FileName);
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
