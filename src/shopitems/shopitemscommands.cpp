#include "shopitems/shopitemscommands.h"

#include "appwindow/appwindow.h"
#include "dialogs/userdialogs.h"
#include "model/win1252.h"
#include "progress/progressdisplay.h"
#include "shopitems/shopitemsfile.h"
#include "shopitems/shopitemsrun.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>

namespace ShopItemsCommands {

namespace {

// The main window's modified flag and the progress display in its strip.
class MainWindowHost final : public ShopItemsHost
{
public:
    explicit MainWindowHost(AppWindow *main) : m(main) {}

    void markModified() override { m->state().modified = UnsavedChanges; }
    void beginProgress() override
    {
        if (ProgressDisplay *p = m->progressDisplay())
            p->begin();
    }
    void setStatus(const QString &text) override
    {
        if (ProgressDisplay *p = m->progressDisplay())
            p->setStatus(text);
    }
    void setPercent(double percent) override
    {
        if (ProgressDisplay *p = m->progressDisplay())
            p->setPercent(percent);
    }
    void endProgress() override
    {
        m->pageList()->setEnabled(true);
        if (ProgressDisplay *p = m->progressDisplay())
            p->end();
    }

private:
    AppWindow *m;
};

// Runs fn with the normal pointer when the caller has set the hourglass, so
// that dialogs and messages do not show it.
template <typename Fn>
auto withNormalPointer(Fn fn)
{
    const bool hourglass = QApplication::overrideCursor() != nullptr;
    if (hourglass)
        QApplication::restoreOverrideCursor();
    auto result = fn();
    if (hourglass)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    return result;
}

QString chooseFile(AppWindow *main, bool forExport)
{
    FileDialogRequest request;
    request.title = forExport ? QStringLiteral("Export Shop Items") : QStringLiteral("Import Shop Items");
    request.filter = ShopItemsFile::DialogFilter;
    request.confirmOverwrite = false; // the export asks itself, below
    request.startFolder = main->fileDialogFolder();
    const QString chosen = withNormalPointer([&] {
        UserDialogs &dialogs = UserDialogs::instance();
        return forExport ? dialogs.chooseFileToSave(main, request) : dialogs.chooseFileToOpen(main, request);
    });
    main->fileDialogUsed(request, chosen);
    // A file of that name is replaced only when the user says so, asked by
    // the program, which names it through the message writer (the dialog's
    // own question would show it raw).
    if (forExport && !chosen.isEmpty()
        && !withNormalPointer([&] { return UserDialogs::instance().replaceAllowed(main, chosen); }))
        return QString();
    return chosen;
}

void show(AppWindow *main, const ShopItemsOutcome &outcome)
{
    if (outcome.message.isEmpty())
        return;
    withNormalPointer([&] {
        UserDialogs::instance().message(main, outcome.message,
                                        outcome.failed ? UserDialogs::NoIcon : UserDialogs::InformationIcon);
        return 0;
    });
}

void run(AppWindow *main, bool forExport)
{
    if (main->hooks().hideEditor)
        main->hooks().hideEditor();
    const QString path = chooseFile(main, forExport);
    if (path.isEmpty())
        return; // cancelled: nothing has changed
    MainWindowHost host(main);
    SitePages &pages = main->sitePages();
    const ShopItemsOutcome outcome =
        forExport ? ShopItemsRun::exportItems(pages, host, path) : ShopItemsRun::importItems(pages, host, path);
    main->refreshMenus();
    show(main, outcome);
}

} // namespace

void exportItems(AppWindow *main)
{
    run(main, true);
}

void importItems(AppWindow *main)
{
    run(main, false);
}

} // namespace ShopItemsCommands
