#include "command.h"
#include "fontapplication.h"
#include "scratchfolder.h"

#include "design/pageswitch.h"
#include "design/qttextmeasurer.h"
#include "model/files.h"
#include "model/sectionfiles.h"
#include "model/workfolder.h"
#include "storage/pagestorereader.h"
#include "storage/pagestorewriter.h"


namespace {

// qmtool page-roundtrip IN.qmt OUT.qmt: loads a page store as the page switch
// does (the page laid out with real fonts and the installed stock pictures)
// and saves it again.
int pageRoundTrip(const QStringList &args)
{
    if (args.size() != 2)
        return fail(QStringLiteral("usage: qmtool page-roundtrip IN.qmt OUT.qmt"));
    QByteArray store;
    QString error;
    if (!Files::readAll(args[0], &store, &error))
        return fail(QStringLiteral("%1: %2").arg(shownPath(args[0]), error));

    // The scratch folder is made before the application starts: it is the
    // application's runtime folder where none is set (see FontApplication).
    const ScratchFolder scratch;
    if (!scratch.isValid())
        return fail(scratch.errorString());
    const FontApplication application(scratch);
    const QStringList notInstalled = installScratchData(scratch.path());
    if (!notInstalled.isEmpty())
        return fail(QStringLiteral("cannot install %1").arg(notInstalled.join(QLatin1String(", "))));
    ProgramState state;
    state.work = WorkFolder(scratch.path(), QStringLiteral("roundtrip.1000"));
    if (!state.work.create(&error))
        return fail(error);

    // The page name is the store's first field.
    PageStoreReader reader(store);
    PageStoreReader::Field first;
    const QByteArray pageName = reader.next(first) ? first.text() : QByteArray();

    const QtTextMeasurer measurer;
    Page page;
    const SwitchedPage switched = SwitchToStoredPage(page, state, pageName, store, measurer);
    for (const QString &w : switched.warnings)
        printWarning(w);
    // A page whose files are not all there would be saved without them.
    if (!switched.unwritten.isEmpty())
        return fail(QStringLiteral("%1: the page's working files could not be written: %2").arg(shownPath(args[0]), switched.unwritten));

    state.pageToSave = QByteArrayLiteral("page");
    if (!SavePageStore(page, state, &error))
        return fail(error);
    // The saved store is read back through the scratch working folder, as
    // every working file is.
    const QString storeFile = FileNames::pageStoreFile(state.pageToSave);
    const WorkFileRead saved = state.work.read(storeFile);
    if (saved.status != WorkFileRead::Status::Read)
        return fail(saved.status == WorkFileRead::Status::Missing
                        ? QStringLiteral("%1 was not saved").arg(shownPath(state.work.filePath(storeFile)))
                        : state.work.readFailure(storeFile, saved));
    if (!Files::writeAtomic(args[1], saved.bytes, &error))
        return fail(QStringLiteral("%1: %2").arg(shownPath(args[1]), error));
    return 0;
}

QmCommandRegistrar reg{{"page-roundtrip", "IN.qmt OUT.qmt", pageRoundTrip, true}};

} // namespace
