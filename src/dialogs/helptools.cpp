/*
 * Carries out the help commands that need only a parent widget and some folders. Each one finds or
 * writes a file and hands it to the desktop, a detached process or the system information tool.
 * When that fails, it shows a message or returns false. The manual and the update page go into the
 * work root; the sales program is looked for in the given program folder.
 */
#include "dialogs/helptools.h"

#include "dialogs/updatepage.h"
#include "dialogs/userdialogs.h"
#include "model/files.h"
#include "platform/programsettings.h"
#include "platform/systeminfo.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

namespace HelpCommands {

bool openManual(const QString &workRoot)
{
    const QString path = QDir(workRoot).filePath(QStringLiteral("manual.html"));
    // An existing manual is opened as it stands, so the work root copy is written once and never
    // refreshed from the resource.
    if (!QFileInfo::exists(path)) {
        QByteArray bytes;
        // Failing either to read the resource or to write the copy returns false before anything
        // is opened.
        if (!Files::readAll(QStringLiteral(":/data/manual.html"), &bytes) || !Files::writeAtomic(path, bytes))
            return false;
    }
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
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
    // The isFile check keeps a folder or a missing path from being started; that case and a failed
    // start both fall through to the same message.
    if (QFileInfo(program).isFile() && QProcess::startDetached(program, {}, programFolder))
        return true;
    UserDialogs::instance().message(parent, salesReportMissingMessage(), UserDialogs::InformationIcon);
    return false;
}

void systemInfo(QWidget *parent)
{
    if (!SystemInfo::StartSysInfo(SystemInfo::DesktopLookup()))
        UserDialogs::instance().message(parent, SystemInfo::UnavailableMessage);
}

QString writeUpdatePage(const QString &workRoot)
{
    const QByteArray page = UpdatePage::html(
        UpdatePage::updateAddress(ProgramSettings::updateHost(), ProgramSettings::hostedAccountName()));
    // A page that cannot be written shows as missing in the browser.
    UpdatePage::write(workRoot, page);
    // This is built the same way UpdatePage::write builds its path, so it names the written file
    // whenever the write succeeded.
    return QDir(workRoot).filePath(UpdatePage::FileName);
}

} // namespace HelpCommands
