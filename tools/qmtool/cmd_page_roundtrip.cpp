#include "command.h"

#include "model/sectionslot.h"
#include "storage/pagestoreloader.h"
#include "storage/pagestorereader.h"
#include "storage/pagestorewriter.h"

#include <QTemporaryDir>

namespace {

// The fixed geometry the layout gives a shop item: a store the program wrote
// holds it, so the round trip puts it back after the loader's preset.
void layOutShopItem(Page &page, ProgramState &, int slotIndex)
{
    SectionSlot &s = page.slot(slotIndex);
    const bool full = s.boxWidth == Geometry::FullBoxWidth;
    const float lefts[3] = {75, full ? 1215.f : 915.f, full ? 7770.f : 3520.f};
    const float widths[3] = {full ? 1155.f : 860.f, full ? 6575.f : 2620.f, full ? 1320.f : 1035.f};
    for (int n = 0; n < 3; ++n) {
        Paragraph &p = s.paragraphs[std::size_t(n)];
        p.left = lefts[n];
        p.width = widths[n];
        p.top = 590;
        p.height = 390;
        p.visible = true;
        p.alignment = AlignLeft;
    }
    s.image.visible = true;
    s.boxHeight = Geometry::FixedBoxHeight;
}

int pageRoundTrip(const QStringList &args)
{
    if (args.size() != 2)
        return fail(QStringLiteral("usage: qmtool page-roundtrip IN.qmt OUT.qmt"));
    QByteArray store;
    QString error;
    if (!Files::readAll(args[0], &store, &error))
        return fail(QStringLiteral("%1: %2").arg(args[0], error));

    QTemporaryDir scratch;
    if (!scratch.isValid())
        return fail(QStringLiteral("no scratch folder: %1").arg(scratch.errorString()));
    ProgramState state;
    state.work = WorkFolder(scratch.path(), QStringLiteral("roundtrip.1000"));
    if (!state.work.create(&error))
        return fail(error);

    // The page name is the store's first field.
    PageStoreReader reader(store);
    PageStoreReader::Field first;
    const QByteArray pageName = reader.next(first) ? first.text() : QByteArray();

    PageLoadHooks hooks;
    hooks.layoutSection = layOutShopItem;
    Page page;
    const QStringList warnings = LoadPageFromBytes(page, state, store, hooks);
    for (const QString &w : warnings)
        printOut("warning: " + w.toLocal8Bit().replace('\n', ' ') + '\n');

    state.pageToSave = QByteArrayLiteral("page");
    state.loadedPageName = pageName;
    if (!SavePageStore(page, state, &error))
        return fail(error);
    QByteArray saved;
    if (!Files::readAll(state.work.pageStorePath(state.pageToSave), &saved, &error)
        || !Files::writeAtomic(args[1], saved, &error))
        return fail(QStringLiteral("%1: %2").arg(args[1], error));
    return 0;
}

QmCommandRegistrar reg{{"page-roundtrip", "IN.qmt OUT.qmt", pageRoundTrip}};

} // namespace
