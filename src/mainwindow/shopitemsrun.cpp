/*
 * Runs Export Shop Items and Import Shop Items over every page of a site through a ShopItemsSite.
 * Each run saves the shown page, shows the pages one by one with a status line and percentage, and
 * then shows the page it began on again. It returns a ShopItemsOutcome holding an error flag, the
 * number of items handled and the message to show. Export gathers every page's records into one
 * buffer and writes the file once at the end. Import reads the file only at the first shop-item
 * section and writes each matching record into that section's paragraph files.
 */
#include "mainwindow/shopitemsrun.h"

#include "mainwindow/shopitemsfile.h"
#include "model/files.h"
#include "model/page.h"
#include "model/sectionfiles.h"
#include "model/sectionkind.h"
#include "model/win1252.h"
#include "model/workfolder.h"

#include <QFile>
#include <optional>

namespace ShopItemsRun {

namespace {

// The page name is stored in Windows-1252, so it is decoded before being joined to the prefix and
// the trailing " ....".
QString statusLine(const char *prefix, const QByteArray &pageName)
{
    return QString::fromLatin1(prefix) + Win1252::toUnicode(pageName) + QStringLiteral(" ....");
}

// Ends the progress display before returning, so it is not left up after an error; the outcome
// carries the count reached so far.
ShopItemsOutcome failure(ShopItemsSite &site, const QString &text, int count)
{
    site.endProgress();
    return {true, count, text};
}

} // namespace

ShopItemsOutcome exportItems(ShopItemsSite &site, const QString &path)
{
    QString error;
    // A shown page (index >= 0) is saved first, so the pages read during the run include its
    // edits; a failed save stops the run before any progress is shown.
    if (site.shownPageIndex() >= 0 && !site.savePage(&error))
        return {true, 0, error};
    site.beginProgress(); // shows 1 percent
    // Remembered so the same page can be shown again once every page has been visited.
    const int shown = site.shownPageIndex();
    const int pages = site.pageCount();

    int count = 0;
    QByteArray bytes;
    // With no pages the loop is skipped, count stays 0 and the file is removed below.
    for (int i = 0; i < pages; ++i) {
        if (!site.showPage(i, &error))
            return failure(site, error, count);
        site.setStatus(statusLine("Exporting shop items on ", site.pageName(i)));
        bytes += ShopItemsFile::pageRecords(site.page(), &count);
        // With 4 pages the calls give 25, 50, 75 and finally 100.
        site.setPercent(100.0 / pages * (i + 1));
    }
    if (shown >= 0 && !site.showPage(shown, &error))
        return failure(site, error, count);
    site.endProgress();

    if (count == 0) {
        // The user agreed to replace the file; an empty export leaves none.
        QFile::remove(path);
        return {false, 0, ShopItemsFile::nothingExportedMessage()};
    }
    // Reached only when count > 0, so the file written always holds at least one record.
    if (!Files::writeAtomic(path, bytes, &error, Files::KeptFile))
        return {true, count, error};
    return {false, count, ShopItemsFile::exportedMessage(count, path)};
}

ShopItemsOutcome importItems(ShopItemsSite &site, const QString &path)
{
    QString error;
    if (site.shownPageIndex() >= 0 && !site.savePage(&error))
        return {true, 0, error};
    site.beginProgress(); // shows 1 percent
    const int shown = site.shownPageIndex();
    const int pages = site.pageCount();

    // Left empty until a shop-item section turns up, so a site without any never reads the file,
    // and an unreadable file is no error there.
    std::optional<ShopItemsFile::Records> file; // read at the first shop item
    int count = 0;
    for (int i = 0; i < pages; ++i) {
        if (!site.showPage(i, &error))
            return failure(site, error, count);
        site.setStatus(statusLine("Importing shop items on ", site.pageName(i)));
        // Only the section slots in use are scanned.
        const int used = site.page().sectionCount();
        for (int s = 0; s < used; ++s) {
            const SectionSlot &slot = site.page().slot(s);
            if (!SectionKinds::hasShopItemMark(slot))
                continue;
            if (!file) {
                QByteArray bytes;
                if (!Files::readAll(path, &bytes, &error))
                    return failure(site, error, count);
                file = ShopItemsFile::read(bytes);
            }
            // The code of a shop item is the caption of its paragraph 1; records with an empty
            // code never match, not even a section with an empty caption.
            const QByteArray code = slot.paragraph(1).caption;
            // Every record with this code is applied in file order, so a code that appears twice
            // is written twice and counted twice, and the last record wins.
            for (const ShopItemsFile::Record &r : file->records) {
                if (r.code.isEmpty() || r.code != code)
                    continue;
                ++count;
                const WorkFolder &work = site.workFolder();
                // Paragraph 2 takes the description and paragraph 3 the price.
                if (!Files::writeAtomic(work.filePath(SectionFiles::paragraphFile(s, 2)), r.description, &error)
                    || !Files::writeAtomic(work.filePath(SectionFiles::paragraphFile(s, 3)), r.price, &error))
                    return failure(site, error, count);
                // Each matching record is saved at once, so a later failure leaves the items
                // already imported saved.
                site.markModified();
                if (!site.savePage(&error))
                    return failure(site, error, count);
            }
            // Checked after this section's matches are applied, so the records the file did give
            // are written before the run stops with InvalidDataFormat.
            if (file->invalid)
                return failure(site, ShopItemsFile::InvalidDataFormat, count);
        }
        site.setPercent((i + 1) * (100.0 / pages));
    }
    if (shown >= 0 && !site.showPage(shown, &error))
        return failure(site, error, count);
    site.endProgress();

    // Nothing matched: no page was changed, so the shown page is not shown again.
    if (count == 0)
        return {false, 0, ShopItemsFile::nothingImportedMessage(path)};
    // Show the page again from its updated page store.
    if (shown >= 0 && !site.showPage(shown, &error))
        return {true, count, error};
    return {false, count, ShopItemsFile::importedMessage(count, path)};
}

} // namespace ShopItemsRun
