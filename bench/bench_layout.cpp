// Layout speed with real fonts on a page of 100 design sections: one typed
// character in slot 0 with the re-flow of every slot below, and the
// whole-page layout of a page switch. Printed beside one frame at 60 Hz.

#include "benchutil.h"

#include "design/layoutengine.h"
#include "design/qttextmeasurer.h"
#include "model/page.h"
#include "model/programstate.h"

#include <QGuiApplication>
#include <QRandomGenerator>
#include <QStringList>

namespace {

Page designPage()
{
    QRandomGenerator random(7);
    Page page;
    for (int i = 0; i < 100; ++i) {
        SectionSlot &s = page.slot(i);
        s.boxVisible = true;
        if (i % 5 == 1 || i % 5 == 2) { // some half-width pairs
            s.boxWidth = 4620;
            s.boxLeft = i % 5 == 2 ? 4620 : 0;
        }
        const int shown = 1 + random.bounded(3);
        for (int n = 1; n <= 3; ++n) {
            Paragraph &p = s.paragraph(n);
            p.visible = n <= shown;
            p.width = s.boxWidth - 200;
            p.fontSize = n == 1 ? 13.5f : 9.0f;
            p.bold = n == 1;
            p.caption = Bench::words(random, n == 1 ? 6 : 20 + random.bounded(120));
        }
    }
    return page;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QtTextMeasurer measurer;
    const double frameMs = 1000.0 / 60.0;

    Page page = designPage();
    ProgramState state;
    state.busyState = Busy;
    LayoutWholePage(page, state, measurer);
    state.busyState = Idle;

    // One character typed into slot 0's first paragraph (a text not measured
    // before each time): the slot is laid out and every slot below re-flowed.
    const QByteArray base = page.slot(0).paragraph(1).caption;
    int typedCount = 0;
    const double typed = Bench::medianMs(201, [&] {
        page.setCaption(0, 1, base + ' ' + QByteArray::number(++typedCount));
        state.currentSection = 0;
        state.activeControlHeight = ForceReflow;
        LayoutSections(page, state, measurer);
    });
    Bench::report("one character in slot 0, re-flow of 100 sections", typed, frameMs, 1.0);

    // A page switch: nothing measured yet.
    const double whole = Bench::medianMs(21, [&] {
        const QtTextMeasurer fresh;
        state.busyState = Busy;
        LayoutWholePage(page, state, fresh);
        state.busyState = Idle;
    });
    Bench::report("whole-page layout of 100 design sections", whole, frameMs, 1.0);
    std::printf("(floor: one frame at 60 Hz, %.2f ms)\n", frameMs);
    return 0;
}
