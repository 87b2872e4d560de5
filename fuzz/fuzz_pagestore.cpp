// Page store reader and loader: any bytes load in part or whole, without a
// crash or a hang, and what loads can be written again.

#include "model/page.h"
#include "model/programstate.h"
#include "storage/pagestoreloader.h"
#include "storage/pagestorereader.h"
#include "storage/pagestorewriter.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <cstdint>

namespace {
QTemporaryDir *scratch = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication app(*argc, *argv);
    scratch = new QTemporaryDir;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));

    ProgramState state;
    state.work = WorkFolder(scratch->path(), QStringLiteral("fuzz.1000"));
    state.work.create();
    PageLoadHooks hooks;
    hooks.fontExists = [](const QByteArray &name) { return name == "Arial"; };
    hooks.captionChanged = [](Page &page, ProgramState &, int slot, int paragraph) {
        (void)page.slot(slot).paragraph(paragraph).caption.size();
    };
    hooks.layoutSection = [](Page &page, ProgramState &, int slot) { page.slot(slot).boxHeight = 1120; };

    Page page;
    LoadPageFromBytes(page, state, bytes, hooks);
    const QByteArray again = ComposePageStore(page, QByteArrayLiteral("fuzz.html"), state.work);
    if (again.isEmpty())
        __builtin_trap(); // a written store always holds its header

    // The same bytes as headerless records (the section clipboard).
    PageStoreReader records(bytes, PageStoreReader::Start::Records);
    PageStoreReader::Field field;
    int count = 0;
    while (records.next(field) && count < 100000)
        ++count;
    return 0;
}
