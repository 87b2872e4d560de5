#include "shopitems/shopitemscommands.h"

#include "appwindow/appwindow.h"
#include "dialogs/userdialogs.h"
#include "model/sectionfiles.h"
#include "progress/progressdisplay.h"
#include "shopitems/shopitemsfile.h"
#include "shopitems/shopitemsrun.h"

#include <QApplication>
#include <QComboBox>

namespace ShopItemsCommands {

namespace {

// The open site as the main window holds it: the page list, the page switch,
// the page shown and its page store, and the progress display in the strip.
class MainWindowSite final : public ShopItemsSite
{
public:
    explicit MainWindowSite(AppWindow *main) : m(main) {}

    int pageCount() const override { return m->pageList()->count(); }
    QByteArray pageName(int index) const override { return FileNames::toBytes(m->pageList()->itemText(index)); }
    int shownPageIndex() const override
    {
        return m->pageList()->currentText().isEmpty() ? -1 : m->pageList()->currentIndex();
    }
    bool showPage(int index, QString *error) override
    {
        m->selectPage(index);
        if (m->pageList()->currentIndex() == index)
            return true;
        if (!m->lastLoadFailure().isEmpty())
            error->clear(); // the page switch has told why it could not load the page
        else
            *error = QStringLiteral("The page %1 could not be shown.").arg(m->pageList()->itemText(index));
        return false;
    }
    const Page &page() const override { return m->page(); }
    const WorkFolder &workFolder() const override { return m->state().work; }
    bool savePage(QString *error) override
    {
        error->clear(); // the main window has shown what went wrong
        return m->saveShownPage();
    }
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
    request.confirmOverwrite = forExport;
    const QString chosen = withNormalPointer([&] {
        UserDialogs &dialogs = UserDialogs::instance();
        return forExport ? dialogs.saveFile(main, request) : dialogs.openFile(main, request);
    });
    main->fileDialogUsed(request, chosen);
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
    MainWindowSite site(main);
    const ShopItemsOutcome outcome =
        forExport ? ShopItemsRun::exportItems(site, path) : ShopItemsRun::importItems(site, path);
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
