// Typing speed in the in-place editor on a page of 100 design sections with
// real fonts: one keystroke's change pass (paragraph file rewritten, caption
// set, the section laid out), beside the atomic rewrite of the same file
// alone; and a keystroke that adds a line (every section below re-flowed),
// beside one frame at 60 Hz.

#include "benchutil.h"

#include "design/layoutengine.h"
#include "design/qttextmeasurer.h"
#include "editing/editorsession.h"
#include "model/files.h"
#include "model/page.h"
#include "model/programstate.h"
#include "model/sectionfiles.h"

#include <QGuiApplication>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QtTextMeasurer measurer;
    QTemporaryDir root;
    const double frameMs = 1000.0 / 60.0;

    Page page;
    ProgramState state;
    state.work = WorkFolder(root.path(), QStringLiteral("untitled.1234"));
    state.work.create();
    const QByteArray sentence = "Fresh sourdough baked every morning with flour from the mill down our lane. ";
    for (int i = 0; i < 100; ++i) {
        SectionSlot &s = page.slot(i);
        s.boxVisible = true;
        for (int n = 1; n <= 2; ++n) {
            s.paragraph(n).visible = true;
            s.paragraph(n).caption = sentence.repeated(n == 1 ? 1 : 4);
        }
    }
    state.busyState = Busy;
    LayoutWholePage(page, state, measurer);
    state.busyState = Idle;

    // The editor is open on paragraph 2 of slot 50 and has the focus.
    EditorSession session;
    LayoutHooks hooks;
    hooks.focusHeight = [&]() -> std::optional<float> { return session.box(EditorKind::St).height; };
    state.currentSection = 50;
    state.currentParagraph = 2;
    session.editParagraph = 2;
    session.currentEditBox = EditorKind::St;
    session.fitOverLabel(page, EditorKind::St, 50, 2);

    // Characters that keep the paragraph on its lines: the text alternates
    // between two lengths that differ by one character.
    QString text = QString::fromLatin1(sentence.repeated(4));
    int typed = 0;
    const double sameHeight = Bench::medianMs(301, [&] {
        const QString now = (typed++ % 2) ? text : text + QLatin1Char('x');
        session.changePass(page, state, measurer, hooks, EditorKind::St, now, false);
    });
    const QString file = state.work.filePath(SectionFiles::paragraphFile(50, 2));
    const QByteArray bytes = text.toLatin1();
    const double writeFloor = Bench::medianMs(301, [&] { Files::writeAtomic(file, bytes); });
    bool ok = Bench::report("keystroke, paragraph keeps its height", sameHeight, writeFloor, 3.0);

    // A line break typed and taken back: the sections below move each time.
    const float below = page.slot(99).boxTop;
    session.changePass(page, state, measurer, hooks, EditorKind::St, text + QStringLiteral("\nmore"), false);
    if (page.slot(99).boxTop <= below) {
        std::printf("the sections below did not move\n");
        return 1;
    }
    session.changePass(page, state, measurer, hooks, EditorKind::St, text, false);
    int broken = 0;
    const double newLine = Bench::medianMs(101, [&] {
        const QString now = (broken++ % 2) ? text : text + QStringLiteral("\nmore");
        session.changePass(page, state, measurer, hooks, EditorKind::St, now, false);
    });
    ok = Bench::report("keystroke adding a line, 49 sections re-flowed", newLine, frameMs, 1.0) && ok;
    return ok ? 0 : 1;
}
