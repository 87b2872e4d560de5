#pragma once

#include "shopitems/shopitemsrun.h"
#include "site/sitepages.h"
#include "model/files.h"
#include "model/page.h"
#include "model/sectionfiles.h"
#include "model/workfolder.h"

#include <QDir>
#include <QStringList>
#include <vector>

// A site held in memory: page stores are Page values, the working folder is a
// real folder whose paragraph files the page switch rebuilds and the page save
// reads back, as the program's page switch and page store do. It records the
// progress display's calls and the modified marks as the program shows them.
class FakeSite : public SitePages, public ShopItemsHost
{
public:
    explicit FakeSite(const QString &root) : work(root, QStringLiteral("site.1234")) { work.create(); }

    WorkFolder work;
    std::vector<QByteArray> names;
    std::vector<Page> stores;
    Page shown;
    int shownIndex = -1;
    int saves = 0;
    int modifiedMarks = 0;
    int failLoadAt = -1;
    QStringList log; // progress display calls and page switches

    void addPage(const QByteArray &name, const Page &page)
    {
        names.push_back(name);
        stores.push_back(page);
    }

    int pageCount() const override { return int(names.size()); }
    QByteArray pageName(int index) const override { return names[std::size_t(index)]; }
    int shownPageIndex() const override { return shownIndex; }
    bool showPage(int index, QString *error) override
    {
        if (index == failLoadAt) {
            *error = QStringLiteral("load failed");
            return false;
        }
        log << QStringLiteral("show %1").arg(index);
        work.clearSectionFiles();
        shown = stores[std::size_t(index)];
        shownIndex = index;
        for (int s = 0; s < shown.sectionCount(); ++s)
            for (int p = 1; p <= 3; ++p)
                Files::writeAtomic(work.filePath(SectionFiles::paragraphFile(s, p)), shown.slot(s).paragraph(p).caption);
        return true;
    }
    const Page &page() const override { return shown; }
    const WorkFolder &workFolder() const override { return work; }
    bool saveShownPage(QString *) override
    {
        ++saves;
        Page stored = shown;
        for (int s = 0; s < stored.sectionCount(); ++s)
            for (int p = 1; p <= 3; ++p)
                stored.slot(s).paragraph(p).caption = work.read(SectionFiles::paragraphFile(s, p)).bytes;
        stores[std::size_t(shownIndex)] = stored;
        return true;
    }
    void markModified() override { ++modifiedMarks; }
    void beginProgress() override { log << QStringLiteral("begin"); }
    void setStatus(const QString &text) override { log << text; }
    void setPercent(double percent) override { log << QString::number(percent, 'f', 2); }
    void endProgress() override { log << QStringLiteral("end"); }
};

// A page whose first slots are shop items (code, description, price), followed
// by one design section.
inline Page shopPage(const std::vector<std::array<QByteArray, 3>> &items)
{
    Page page;
    int i = 0;
    for (const auto &item : items) {
        SectionSlot &s = page.slot(i++);
        s.boxVisible = true;
        s.button.caption = Marks::ShopItemCaption;
        for (int p = 1; p <= 3; ++p) {
            s.paragraph(p).visible = true;
            s.paragraph(p).caption = item[std::size_t(p - 1)];
        }
    }
    SectionSlot &design = page.slot(i);
    design.boxVisible = true;
    design.paragraph(1).caption = "Welcome";
    return page;
}
