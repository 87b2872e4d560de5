#include "command.h"
#include "scratchfolder.h"

#include "support/faketextmeasurer.h"
#include "design/layoutengine.h"
#include "mainwindow/workrootsetup.h"
#include "model/sectionfiles.h"
#include "model/win1252.h"
#include "shopitems/shopitemsrun.h"
#include "site/sitepages.h"
#include "storage/pagestoreloader.h"
#include "storage/pagestorewriter.h"
#include "storage/projectfile.h"

#include <algorithm>
#include <memory>

// The installed data compiled into the core (the stock pictures).
static void initResources()
{
    Q_INIT_RESOURCE(resources);
}

namespace {

// A project file unpacked into a scratch working folder, its pages in the page
// list's order and switched by loading their page stores, as the program does.
class ProjectSite final : public SitePages
{
public:
    bool open(const QString &projectPath, QString *error)
    {
        if (!m_root.isValid()) {
            *error = m_root.errorString();
            return false;
        }
        // The stock pictures the shop items show.
        initResources();
        WorkRootSetup::installData(m_root.path());
        m_state.work = WorkFolder(m_root.path(), QStringLiteral("items.1000"));
        if (!m_state.work.create(error))
            return false;
        QStringList warnings;
        ProjectCut cut;
        if (!UnpackProjectFile(projectPath, m_state.work.path(), &warnings, error, UnpackFolder::ThrownAway, &cut))
            return false;
        for (const QString &w : warnings)
            printWarning(w);
        // A page cut short would be exported from, or packed again as a
        // page that looks whole: nothing is made from such a project.
        if (cut.isCut()) {
            *error = QStringLiteral("%1: %2").arg(shownPath(projectPath), cut.message);
            return false;
        }
        for (QString file : PageStoreFiles(m_state.work.path())) {
            file.chop(4); // ".qmt"
            m_names << file;
        }
        // The page list's order: letter case ignored first.
        std::sort(m_names.begin(), m_names.end(), [](const QString &a, const QString &b) {
            const int c = QString::compare(a, b, Qt::CaseInsensitive);
            return c != 0 ? c < 0 : QString::compare(a, b, Qt::CaseSensitive) < 0;
        });
        // Shop items get their fixed layout after loading; no text is measured.
        m_hooks.layoutSection = makeLayoutSectionHook(m_measurer);
        m_hooks.stockPictureFolder = m_root.path();
        return true;
    }

    bool pack(const QString &projectPath, QString *error) const
    {
        return WriteProjectFile(m_state.work, projectPath, error);
    }

    int pageCount() const override { return int(m_names.size()); }
    QByteArray pageName(int index) const override { return FileNames::toBytes(m_names.at(index)); }
    int shownPageIndex() const override { return m_shown; }
    bool showPage(int index, QString *error) override
    {
        const QByteArray name = pageName(index);
        m_page = Page();
        QString unwritten;
        LoadPage(m_page, m_state, name, m_hooks, &unwritten);
        if (!unwritten.isEmpty()) {
            // Not shown: a save would compose its store without the files missing.
            m_state.work.clearSectionFiles();
            m_state.work.clearImages();
            m_state.loadedPageName.clear();
            m_shown = -1;
            *error = QStringLiteral("The page %1 could not be loaded: %2").arg(Win1252::shownInMessage(name), unwritten);
            return false;
        }
        m_state.loadedPageName = name;
        m_shown = index;
        return true;
    }
    const Page &page() const override { return m_page; }
    const WorkFolder &workFolder() const override { return m_state.work; }
    bool saveShownPage(QString *error) override
    {
        m_state.pageToSave = m_state.loadedPageName;
        const bool ok = SavePageStore(m_page, m_state, error);
        m_state.pageToSave.clear();
        return ok;
    }

private:
    ScratchFolder m_root;
    ProgramState m_state;
    Page m_page;
    QStringList m_names;
    int m_shown = -1;
    FakeTextMeasurer m_measurer;
    PageLoadHooks m_hooks;
};

// A run's result on standard output; a failure as every command's (fail()).
int report(const ShopItemsOutcome &outcome)
{
    if (outcome.failed)
        return fail(outcome.message);
    printOut(ScratchFolder::namedAsMade(outcome.message).toLocal8Bit() + '\n');
    return 0;
}

int exportItems(const QStringList &args)
{
    if (args.size() != 2)
        return fail(QStringLiteral("usage: qmtool export-items IN.qmp OUT.txt"));
    ProjectSite site;
    QString error;
    if (!site.open(args[0], &error))
        return fail(error);
    ShopItemsHost nothingShown;
    return report(ShopItemsRun::exportItems(site, nothingShown, args[1]));
}

int importItems(const QStringList &args)
{
    if (args.size() != 3)
        return fail(QStringLiteral("usage: qmtool import-items IN.qmp ITEMS.txt OUT.qmp"));
    ProjectSite site;
    QString error;
    if (!site.open(args[0], &error))
        return fail(error);
    ShopItemsHost nothingShown;
    const ShopItemsOutcome outcome = ShopItemsRun::importItems(site, nothingShown, args[1]);
    if (outcome.failed)
        return report(outcome);
    if (!site.pack(args[2], &error))
        return fail(error);
    return report(outcome);
}

QmCommandRegistrar exportReg{{"export-items", "IN.qmp OUT.txt", exportItems}};
QmCommandRegistrar importReg{{"import-items", "IN.qmp ITEMS.txt OUT.qmp", importItems}};

} // namespace
