#pragma once

// A main window with the in-place editing installed, shown and active (the
// editors need the focus), on a one-page site built for the editing tests.

#include "../mainwindow/mainwindowfixture.h"

#include "app/programparts.h"
#include "design/designwindow.h"
#include "design/paragraphcountgroup.h"
#include "editing/editingcontroller.h"
#include "editing/formattingtoolbar.h"
#include "editing/inplacelist.h"
#include "editing/inplacetexteditor.h"
#include "model/sectionfiles.h"
#include "support/uidriver.h"

#include <QApplication>
#include <functional>
#include <memory>

namespace EditingTest {

using MainWindowTest::Fixture;

// The page "index.html": design sections 0, 1 and 5 (slot 0 with a left, a
// centred and a right paragraph), a shop item in 2 and input fields in 3
// ("TEXTBOX") and 4 ("E-MAIL").
inline QByteArray indexPage()
{
    QTemporaryDir scratch;
    const WorkFolder files(scratch.path(), QStringLiteral("w.1000"));
    files.create();
    Page page = BlankPageStore::page();
    auto put = [&](int slot, int n, const QByteArray &text, qint16 alignment = AlignLeft) {
        SectionSlot &s = page.slot(slot);
        s.boxVisible = true;
        s.boxTop = float(slot * 1610);
        Paragraph &p = s.paragraph(n);
        p.visible = true;
        p.caption = text;
        p.alignment = alignment;
        QFile f(files.filePath(SectionFiles::paragraphFile(slot, n)));
        f.open(QIODevice::WriteOnly);
        f.write(text);
    };
    put(0, 1, "Welcome to the Quill Shop");
    put(0, 2, "Pens, nibs and ink for every hand.", AlignCentre);
    put(0, 3, "Open Monday to Saturday.", AlignRight);
    put(1, 1, "Below the welcome");
    put(2, 1, "AB12");
    put(2, 2, "Blue ink");
    put(2, 3, "4.50");
    page.slot(2).button.caption = Marks::ShopItemCaption;
    put(3, 1, "TEXTBOX");
    put(3, 2, "Your name");
    put(3, 3, "NO");
    put(4, 1, "E-MAIL");
    put(4, 2, "Your e-mail address");
    put(4, 3, "YES");
    put(5, 1, "The last section");
    return ComposePageStore(page, "index.html", files);
}

struct EditingWindow
{
    Fixture f;
    std::unique_ptr<MainWindow> w;
    EditingController *editing = nullptr;

    enum Build { EditingOnly, AsTheProgram };

    // AsTheProgram: every area installed as the program's main() does.
    // otherPages: page stores the site holds beside "index.html".
    explicit EditingWindow(Build build = EditingOnly, const QList<QByteArray> &otherPages = {})
    {
        const QString project = f.path(QStringLiteral("shop.qmp"));
        MainWindowTest::writeFile(project, MainWindowTest::projectBytes(QList<QByteArray>{indexPage()} + otherPages));
        w = std::make_unique<MainWindow>(project);
        if (build == AsTheProgram) {
            editing = ProgramParts::install(w.get()).editing;
        } else {
            editing = EditingController::install(w.get());
            editing->setDropDownLists(false);
        }
        w->show();
        if (!QTest::qWaitForWindowExposed(w.get()))
            qWarning("window not exposed");
        UiDriver::activate(w.get());
        w->selectPage(QStringLiteral("index.html"));
        w->runDeferredNow();
        w->state().modified = NotModified;
    }
    ~EditingWindow()
    {
        w->state().modified = NotModified; // no save question on close
        w.reset();
        QApplication::setActiveWindow(nullptr);
    }

    Page &page() { return w->page(); }
    DesignWindow *design() { return w->designWindow(); }
    FormattingToolbar *toolbar() { return editing->toolbar(); }
    InPlaceTextEditor *text(EditorKind kind) { return editing->textEditor(kind); }
    InPlaceList *list(EditorKind kind) { return editing->list(kind); }
    QWidget *current() { return editing->editor(editing->session().currentEditBox); }

    void click(int slot, int paragraph)
    {
        QTest::mouseClick(design(), Qt::LeftButton, {}, design()->paragraphRect(slot, paragraph).center());
    }
    QByteArray file(int slot, int paragraph)
    {
        return MainWindowTest::readFile(w->state().work.filePath(SectionFiles::paragraphFile(slot, paragraph)));
    }
    // The editor covers its label exactly.
    bool overLabel(QWidget *editor, int slot, int paragraph)
    {
        const QRect r = design()->paragraphRect(slot, paragraph);
        if (qobject_cast<QComboBox *>(editor))
            return editor->x() == r.x() && editor->y() == r.y() && editor->width() == r.width();
        return editor->geometry() == r;
    }
};

} // namespace EditingTest
