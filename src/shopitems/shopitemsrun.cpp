#include "shopitems/shopitemsrun.h"

#include "model/files.h"
#include "model/page.h"
#include "model/sectionfiles.h"
#include "model/sectionkind.h"
#include "model/win1252.h"
#include "model/workfolder.h"
#include "shopitems/shopitemsfile.h"
#include "site/sitepages.h"

#include <QDir>
#include <QFileInfo>
#include <functional>
#include <optional>

namespace ShopItemsRun {

namespace {

QString statusLine(const char *prefix, const QByteArray &pageName)
{
    return QString::fromLatin1(prefix) + Win1252::shownInMessage(pageName) + QStringLiteral(" ....");
}

ShopItemsOutcome failure(ShopItemsHost &host, const QString &text, int count)
{
    host.endProgress();
    return {true, count, text};
}

// The walk both commands make: the page shown is saved, then every page is
// shown in list order under the progress display, its name in the status
// line, and `visit` works on it; then the page shown before is shown again.
// Gives the outcome of a failure that ended the walk (with the number of
// items `count` held then), or nothing when every page was visited; *shown
// gets the page shown before.
std::optional<ShopItemsOutcome> visitEveryPage(SitePages &site, ShopItemsHost &host, const char *statusPrefix,
                                               const int &count, int *shown,
                                               const std::function<bool(QString *error)> &visit)
{
    QString error;
    if (site.shownPageIndex() >= 0 && !site.saveShownPage(&error))
        return ShopItemsOutcome{true, 0, error};
    host.beginProgress(); // shows 1 percent
    *shown = site.shownPageIndex();
    const int pages = site.pageCount();
    for (int i = 0; i < pages; ++i) {
        if (!site.showPage(i, &error))
            return failure(host, error, count);
        host.setStatus(statusLine(statusPrefix, site.pageName(i)));
        if (!visit(&error))
            return failure(host, error, count);
        host.setPercent(100.0 / pages * (i + 1));
    }
    if (*shown >= 0 && !site.showPage(*shown, &error))
        return failure(host, error, count);
    host.endProgress();
    return std::nullopt;
}

} // namespace

ShopItemsOutcome exportItems(SitePages &site, ShopItemsHost &host, const QString &path)
{
    int count = 0;
    int shown = -1;
    QByteArray bytes;
    if (auto failed = visitEveryPage(site, host, "Exporting shop items on ", count, &shown, [&](QString *) {
            bytes += ShopItemsFile::pageRecords(site.page(), &count);
            return true;
        }))
        return *failed;

    if (count == 0) {
        // Nothing to write: the file is replaced only by records, so one the
        // user agreed to replace stays as it was, and no new one is made.
        return {false, 0, ShopItemsFile::nothingExportedMessage(QFileInfo::exists(path) ? path : QString())};
    }
    QString error;
    if (!Files::writeAtomic(path, bytes, &error, Files::KeptFile))
        return {true, count,
                QStringLiteral("%1 could not be written: %2")
                    .arg(Win1252::shownInMessage(QDir::toNativeSeparators(path)), error)};
    return {false, count, ShopItemsFile::exportedMessage(count, path)};
}

ShopItemsOutcome importItems(SitePages &site, ShopItemsHost &host, const QString &path)
{
    std::optional<ShopItemsFile::Records> file; // read at the first shop item
    int count = 0;
    int shown = -1;
    const auto importIntoPage = [&](QString *error) {
        const int used = site.page().sectionCount();
        for (int s = 0; s < used; ++s) {
            const SectionSlot &slot = site.page().slot(s);
            if (!SectionKinds::hasShopItemMark(slot))
                continue;
            if (!file) {
                QByteArray bytes;
                QString why;
                if (!Files::readAll(path, &bytes, &why)) {
                    *error = QStringLiteral("%1 could not be opened: %2")
                                 .arg(Win1252::shownInMessage(QDir::toNativeSeparators(path)), why);
                    return false;
                }
                file = ShopItemsFile::read(bytes);
            }
            const QByteArray code = slot.paragraph(1).caption;
            for (const ShopItemsFile::Record &r : file->records) {
                if (r.code.isEmpty() || r.code != code)
                    continue;
                // The item's description and price replace those of its
                // files, never a file that cannot be read.
                const WorkFolder &work = site.workFolder();
                const QString description = SectionFiles::paragraphFile(s, 2), price = SectionFiles::paragraphFile(s, 3);
                QString unread;
                if (!work.allGiveText({description, price}, &unread)) {
                    *error = unread;
                    return false;
                }
                ++count;
                if (!work.writeFile(description, r.description, WorkFolder::OnFailure::Refuse, error)
                    || !work.writeFile(price, r.price, WorkFolder::OnFailure::Refuse, error))
                    return false;
                host.markModified();
                if (!site.saveShownPage(error))
                    return false;
            }
            if (file->invalid) {
                *error = ShopItemsFile::InvalidDataFormat;
                return false;
            }
        }
        return true;
    };
    if (auto failed = visitEveryPage(site, host, "Importing shop items on ", count, &shown, importIntoPage)) {
        // Items before the failure stay updated in their files: the page
        // reached is loaded again from its store, as after an import that
        // ends well, so the screen shows what the files hold.
        const int reached = site.shownPageIndex();
        QString ignored;
        if (count > 0 && reached >= 0)
            site.showPage(reached, &ignored);
        return *failed;
    }

    if (count == 0)
        return {false, 0, ShopItemsFile::nothingImportedMessage(path)};
    // Show the page again from its updated page store.
    QString error;
    if (shown >= 0 && !site.showPage(shown, &error))
        return {true, count, error};
    return {false, count, ShopItemsFile::importedMessage(count, path)};
}

} // namespace ShopItemsRun
