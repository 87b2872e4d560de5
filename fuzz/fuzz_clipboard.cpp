// Section clipboard reader: any bytes paste into a section without a crash,
// a hang or a file written outside the working folder, and the pasted section
// can be copied again as a whole record.

#include "arrangement/sectionclipboard.h"
#include "support/faketextmeasurer.h"
#include "model/page.h"
#include "model/programstate.h"
#include "storage/pagestorereader.h"

#include <QCoreApplication>
#include <QDir>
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
    state.work = WorkFolder(scratch->path() + QStringLiteral("/bin"), QStringLiteral("fuzz.1000"));
    state.work.create();
    FakeTextMeasurer measurer;
    Page page;
    page.slot(1).boxVisible = true;
    page.slot(1).boxLeft = 4620;
    page.slot(1).boxWidth = 4620;
    page.slot(0).boxWidth = 4620;
    state.currentSection = 1;
    SectionClipboard::PasteRecord(page, state, measurer, bytes);
    if (page.sectionCount() != 2)
        __builtin_trap(); // a paste never adds or removes a section

    // Nothing was written beside the working folder.
    const QStringList outside = QDir(scratch->path() + QStringLiteral("/bin")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    if (outside != QStringList{QStringLiteral("fuzz.1000")})
        __builtin_trap();

    const QByteArray again = SectionClipboard::compose(page, 1, state.work);
    PageStoreReader reader(again, PageStoreReader::Start::Records);
    PageStoreReader::Field field;
    int fields = 0;
    while (reader.next(field) && field.record == 0)
        ++fields;
    if (fields != 59)
        __builtin_trap();

    state.work.removeAll();
    return 0;
}
