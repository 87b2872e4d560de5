// Clicks on the design window inside the program: a box or an image selects
// its section, the background and the underline bars only close the editor;
// the options buttons are push buttons, reached with Tab.

#include "editingfixture.h"

#include "editing/designclicks.h"
#include "sectionoptionsdialog/sectionoptions.h"
#include "sectionoptionsdialog/sectionoptionsdialog.h"

#include <QPushButton>
#include <QTest>

using EditingTest::EditingWindow;

class TestDesignClicks : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void selectsSection_data();
    void selectsSection();
    void hidesEditorOnly_data();
    void hidesEditorOnly();
    void optionsButtonsAreButtons();
};

void TestDesignClicks::selectsSection_data()
{
    QTest::addColumn<QString>("where"); // "box" or "image"
    QTest::addColumn<int>("slot");
    QTest::addColumn<int>("count"); // paragraph-count button; -1: the buttons are hidden
    // A paragraph-count button that becomes selected runs its command, which
    // opens paragraph 1 of the section again.
    QTest::addColumn<bool>("reopened");

    QTest::newRow("box of a design section") << "box" << 1 << 1 << false;
    QTest::newRow("box with three paragraphs") << "box" << 0 << 3 << true;
    QTest::newRow("box of a shop item") << "box" << 2 << -1 << false;
    QTest::newRow("image of a shop item") << "image" << 2 << -1 << false;
    QTest::newRow("image of an input field") << "image" << 3 << -1 << false;
}

void TestDesignClicks::selectsSection()
{
    QFETCH(QString, where);
    QFETCH(int, slot);
    QFETCH(int, count);
    QFETCH(bool, reopened);
    EditingWindow e;
    DesignClicks::install(e.w.get());

    // An editor is open on another section.
    e.click(5, 1);
    QVERIFY(e.current() && e.current()->isVisible());
    e.w->state().modified = NotModified;
    const Page before = e.page();

    const QRect box = e.design()->boxRect(slot);
    const QPoint at = where == "box" ? QPoint(box.right() - 2, box.top() + 2) : e.design()->imageRect(slot).center();
    QTest::mouseClick(e.design(), Qt::LeftButton, {}, at);

    QCOMPARE(e.w->state().currentSection, qint16(slot));
    if (reopened) {
        QVERIFY(e.current()->isVisible());
        QCOMPARE(e.w->state().currentParagraph, qint16(1));
    } else {
        QVERIFY(!e.current()->isVisible());
    }
    QCOMPARE(e.design()->selection(), slot);
    ParagraphCountGroup *group = e.w->paragraphCountGroup();
    QCOMPARE(group->isHidden(), count < 0);
    if (count >= 0)
        QCOMPARE(group->count(), count);
    QCOMPARE(e.w->state().busyState, qint16(Idle));
    // Selecting changes no section data and leaves the site unmodified.
    QCOMPARE(e.w->state().modified, qint16(NotModified));
    // (The command a newly selected count runs lays the section out again;
    // its paragraphs keep what they show.)
    for (int i = 0; i < 6; ++i) {
        if (!reopened) {
            QVERIFY(e.page().slot(i) == before.slot(i));
            continue;
        }
        for (int n = 1; n <= 3; ++n) {
            QCOMPARE(e.page().slot(i).paragraph(n).visible, before.slot(i).paragraph(n).visible);
            QCOMPARE(e.page().slot(i).paragraph(n).caption, before.slot(i).paragraph(n).caption);
        }
    }
}

void TestDesignClicks::hidesEditorOnly_data()
{
    QTest::addColumn<bool>("underline");
    QTest::newRow("background") << false;
    QTest::newRow("underline bar") << true;
}

void TestDesignClicks::hidesEditorOnly()
{
    QFETCH(bool, underline);
    EditingWindow e;
    DesignClicks::install(e.w.get());

    // Clicking before any paragraph was opened does nothing visible.
    const QPoint background(300, e.design()->height() - 5);
    QTest::mouseClick(e.design(), Qt::LeftButton, {}, background);

    e.page().slot(1).bar.visible = true;
    e.design()->refresh();
    e.click(0, 2);
    QVERIFY(e.current() && e.current()->isVisible());
    QCOMPARE(e.w->state().currentSection, qint16(0));

    QTest::mouseClick(e.design(), Qt::LeftButton, {},
                      underline ? e.design()->underlineRect(1).center() : background);
    QVERIFY(!e.current()->isVisible());
    QCOMPARE(e.w->state().currentSection, qint16(0)); // the selection stays
}

void TestDesignClicks::optionsButtonsAreButtons()
{
    EditingWindow e;
    DesignClicks::install(e.w.get());
    SectionOptions *so = SectionOptions::install(e.w.get());
    QList<int> opened; // the slot each shown Section Options dialog was for
    so->runModal = [&](QDialog *d) {
        opened << static_cast<SectionOptionsDialog *>(d)->openedSection();
        so->unload();
    };
    auto button = [&](int slot, std::source_location at = std::source_location::current()) {
        return UiDriver::child<QPushButton>(e.design(), QStringLiteral("optionsButton(%1)").arg(slot), at);
    };

    // One button per section, where the slot puts it, with the slot's caption.
    for (int slot = 0; slot < 6; ++slot) {
        QPushButton *b = button(slot);
        QVERIFY(b && b->isVisible());
        QCOMPARE(b->geometry(), e.design()->optionsButtonRect(slot));
        QCOMPARE(b->text(), slot == 2 ? QString(" Section Options ") : QString("Section Options"));
    }
    auto *seventh = e.design()->findChild<QPushButton *>(QStringLiteral("optionsButton(6)")); // may not be made
    QVERIFY(!seventh || !seventh->isVisible());

    // Tab from the page list reaches the buttons, and goes through them in
    // slot order.
    e.w->pageList()->setFocus();
    QList<int> reached;
    for (int tab = 0; tab < 40 && reached.size() < 6; ++tab) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        for (int slot = 0; slot < 6; ++slot) {
            if (QApplication::focusWidget() == button(slot))
                reached << slot;
        }
    }
    QCOMPARE(reached, QList<int>({0, 1, 2, 3, 4, 5}));

    // Space on the focused button opens the section's options.
    QTest::keyClick(button(5), Qt::Key_Space);
    QCOMPARE(opened, QList<int>{5});

    // A mouse press shows the button pressed; the release opens the options
    // and the open editor is put away first.
    e.click(0, 1);
    QVERIFY(e.current()->isVisible());
    QTest::mousePress(button(3), Qt::LeftButton);
    QVERIFY(button(3)->isDown());
    QTest::mouseRelease(button(3), Qt::LeftButton);
    QVERIFY(!button(3)->isDown());
    QCOMPARE(opened, QList<int>({5, 3}));
    QVERIFY(!e.current()->isVisible());
    QCOMPARE(e.w->state().currentSection, qint16(3));

    // The buttons follow the page: a section out of use loses its button, a
    // shop item's caption shows; the cover hides them all.
    e.page().slot(5).boxVisible = false;
    e.page().slot(1).button.caption = Marks::ShopItemCaption;
    e.design()->refresh();
    QVERIFY(button(5)->isHidden());
    QCOMPARE(button(1)->text(), QString(" Section Options "));
    e.design()->setCoverVisible(true);
    for (int slot = 0; slot < 6; ++slot)
        QVERIFY(button(slot)->isHidden());
}

QTEST_MAIN(TestDesignClicks)
#include "test_design_clicks.moc"
