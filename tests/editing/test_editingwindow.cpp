#include "editingfixture.h"

#include "design/parame.h"
#include "design/layoutengine.h"
#include "editing/editrules.h"
#include "model/files.h"
#include "sectionoptionsdialog/sectionoptions.h"
#include "support/artefacts.h"

#include <QAbstractItemView>
#include <QAction>
#include <QClipboard>
#include <QDialog>
#include <QInputMethodEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QLabel>
#include <QLineEdit>
#include <QButtonGroup>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QtTest>
#include <qpa/qwindowsysteminterface.h>

using namespace EditingTest;

namespace {
// A turn of the mouse wheel at `at` in `w`, handed in by the window system as
// a user's wheel is (a spontaneous event: the application applies its wheel
// focus rules to it) and delivered before this returns.
void turnWheel(QWidget *w, const QPoint &at, int notches)
{
    QWidget *window = w->window();
    QVERIFY(window->windowHandle());
    QWindowSystemInterface::handleWheelEvent(window->windowHandle(), QPointF(w->mapTo(window, at)),
                                             QPointF(w->mapToGlobal(at)), QPoint(), QPoint(0, 120 * notches));
    QWindowSystemInterface::flushWindowSystemEvents();
}

// Text typed on the keyboard into `window`: for each character a key press
// and release carrying it, handed in by the window system to the control
// with the focus.
void typeOnKeyboard(QWidget *window, const QString &text)
{
    QVERIFY(window->windowHandle());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const bool pair = text.at(i).isHighSurrogate() && i + 1 < text.size();
        const QString character = text.mid(i, pair ? 2 : 1);
        const int key = pair ? int(Qt::Key_unknown) : int(text.at(i).toUpper().unicode());
        for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease})
            QWindowSystemInterface::handleKeyEvent<QWindowSystemInterface::SynchronousDelivery>(
                window->windowHandle(), type, key, Qt::NoModifier, character);
        if (pair)
            ++i;
    }
}

// One key pressed and released on the keyboard, handed in by the window system
// to the window that has the keyboard (a dropped-down list's own window, say).
void pressOnKeyboard(QWindow *window, Qt::Key key, const QString &text = QString())
{
    QVERIFY(window);
    for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease})
        QWindowSystemInterface::handleKeyEvent<QWindowSystemInterface::SynchronousDelivery>(window, type, key,
                                                                                              Qt::NoModifier, text);
}

// The font or the size list of the toolbar, the font list filled and
// paragraph 1 of slot 0 open.
QComboBox *toolbarListOverParagraph(EditingWindow &e, bool fontList)
{
    e.w->pageList()->hidePopup(); // dropped down by the open; it would take the keys
    e.toolbar()->fontList()->setFocus(); // fills the font list
    e.click(0, 1);
    return fontList ? e.toolbar()->fontList() : e.toolbar()->sizeList();
}

// An entry of that list other than the one paragraph 1 of slot 0 shows.
QString otherEntry(bool fontList)
{
    return fontList ? QStringLiteral("Liberation Mono") : QStringLiteral("5");
}
} // namespace

// The in-place editors, the formatting toolbar and the paragraph-count
// buttons in a running main window (offscreen).
class TestEditingWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QCoreApplication::setApplicationName(QStringLiteral("Quillmarket")); }

    void parkingAfterThePageSwitch()
    {
        EditingWindow e;
        QCOMPARE(e.editing->session().editParagraph, qint16(1));
        QCOMPARE(e.w->state().currentSection, qint16(Slots::NoSection));
        QVERIFY(!e.editing->textEditorOpen());
        QVERIFY(e.list(EditorKind::Intypes)->isHidden());
        QCOMPARE(e.design()->selection(), int(Slots::NoSection));
        QVERIFY(e.w->toolbarHost()->isHidden());
    }

    void clickOpensTheEditorOfTheLabel_data()
    {
        QTest::addColumn<int>("slot");
        QTest::addColumn<int>("paragraph");
        QTest::addColumn<QString>("editor");
        QTest::addColumn<QString>("text");
        QTest::newRow("left") << 0 << 1 << "st" << "Welcome to the Quill Shop";
        QTest::newRow("centred") << 0 << 2 << "stcen" << "Pens, nibs and ink for every hand.";
        QTest::newRow("right") << 0 << 3 << "strit" << "Open Monday to Saturday.";
        QTest::newRow("item code") << 2 << 1 << "st" << "AB12";
        QTest::newRow("field kind") << 3 << 1 << "intypes" << "TEXTBOX";
        QTest::newRow("prompt") << 3 << 2 << "st" << "Your name";
        QTest::newRow("required flag") << 4 << 3 << "booly" << "YES";
    }
    void clickOpensTheEditorOfTheLabel()
    {
        QFETCH(int, slot);
        QFETCH(int, paragraph);
        QFETCH(QString, editor);
        QFETCH(QString, text);
        EditingWindow e;
        e.click(slot, paragraph);
        QWidget *w = e.current();
        QVERIFY(w);
        QCOMPARE(w->objectName(), editor);
        QVERIFY(w->isVisible());
        QVERIFY(w->hasFocus());
        QVERIFY(e.overLabel(w, slot, paragraph));
        if (auto *t = qobject_cast<QPlainTextEdit *>(w))
            QCOMPARE(t->toPlainText(), text);
        else
            QCOMPARE(qobject_cast<QComboBox *>(w)->currentText(), text);
        QCOMPARE(e.w->state().currentSection, qint16(slot));
        QCOMPARE(e.w->state().currentParagraph, qint16(paragraph));
        QCOMPARE(e.editing->session().editParagraph, qint16(paragraph));
        QCOMPARE(e.editing->session().loadingEditor, qint16(0));
        // Opening alone changes no file and marks nothing for the text editors.
        QCOMPARE(e.file(slot, paragraph), text.toLatin1());
        QCOMPARE(e.w->state().modified, qint16(editor == QLatin1String("intypes") ? UnsavedChanges : NotModified));
        QVERIFY(!e.w->menuAction(QStringLiteral("undomenu"))->isEnabled());
        // Only one editor is shown, and the toolbar only with a text editor.
        int shown = 0;
        for (const char *name : {"st", "strit", "stcen", "intypes", "booly"})
            shown += e.design()->findChild<QWidget *>(QLatin1String(name))->isVisible() ? 1 : 0;
        QCOMPARE(shown, 1);
        e.w->runDeferredNow();
        QCOMPARE(e.w->toolbarHost()->isVisible(), qobject_cast<QPlainTextEdit *>(w) != nullptr);
        QCOMPARE(e.design()->selection(), slot);
    }

    void editorTakesTheLabelsFormat()
    {
        EditingWindow e;
        Paragraph &label = e.page().slot(1).paragraph(1);
        label.fontName = "Courier New";
        label.fontSize = 13.5f;
        label.italic = true;
        label.foreColor = 0x0000FF; // red
        label.backColor = 0x00FFFF; // yellow
        e.click(1, 1);
        QWidget *w = e.current();
        QCOMPARE(w->font().family(), QStringLiteral("Courier New"));
        QCOMPARE(w->font().pointSizeF(), 13.5);
        QVERIFY(w->font().italic());
        QCOMPARE(w->palette().color(QPalette::Text), QColor(255, 0, 0));
        QCOMPARE(w->palette().color(QPalette::Base), QColor(255, 255, 0));
        QCOMPARE(e.toolbar()->sizeList()->currentText(), QStringLiteral("4"));
        QCOMPARE(e.toolbar()->fontList()->currentText(), QStringLiteral("Courier New"));
        // A label above 36 points leaves the size list as it was.
        e.page().slot(5).paragraph(1).fontSize = 48;
        e.click(5, 1);
        QCOMPARE(e.toolbar()->sizeList()->currentText(), QStringLiteral("4"));
    }

    void typingRewritesTheFileAndTheCaptionAndReflows()
    {
        EditingWindow e;
        e.click(1, 1);
        auto *t = qobject_cast<QPlainTextEdit *>(e.current());
        t->moveCursor(QTextCursor::End);
        const float belowTop = e.page().slot(2).boxTop;
        QTest::keyClicks(t, QStringLiteral("!"));
        QCOMPARE(e.file(1, 1), QByteArray("Below the welcome!"));
        QCOMPARE(e.page().slot(1).paragraph(1).caption, QByteArray("Below the welcome!"));
        QCOMPARE(e.page().slot(2).boxTop, belowTop);
        QCOMPARE(e.w->state().modified, qint16(UnsavedChanges));
        QVERIFY(e.w->menuAction(QStringLiteral("undomenu"))->isEnabled());

        // Two more lines: the label grows, the sections below move, the editor follows.
        QTest::keyClick(t, Qt::Key_Return);
        QTest::keyClicks(t, QStringLiteral("second line"));
        QTest::keyClick(t, Qt::Key_Return);
        QTest::keyClicks(t, QStringLiteral("third"));
        QCOMPARE(e.file(1, 1), QByteArray("Below the welcome!\r\nsecond line\r\nthird"));
        QVERIFY(e.page().slot(2).boxTop > belowTop);
        QVERIFY(e.overLabel(t, 1, 1));

        // Undo through the Edit menu reaches the editor as the user's own key.
        e.w->menuAction(QStringLiteral("undomenu"))->trigger();
        QVERIFY(e.file(1, 1) != QByteArray("Below the welcome!\r\nsecond line\r\nthird"));
        QCOMPARE(e.page().slot(1).paragraph(1).caption, e.file(1, 1));
    }

    void undoStaysWithinTheParagraphOpened()
    {
        EditingWindow e;
        e.click(1, 1);
        auto *t = qobject_cast<QPlainTextEdit *>(e.current());
        t->moveCursor(QTextCursor::End);
        QTest::keyClicks(t, QStringLiteral("!"));
        // Another paragraph whose text is the same opens in the same editor.
        MainWindowTest::writeFile(e.w->state().work.filePath(SectionFiles::paragraphFile(5, 1)), "Below the welcome!");
        e.click(5, 1);
        QCOMPARE(e.current(), t);
        QTest::keyClick(t, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(e.file(5, 1), QByteArray("Below the welcome!"));
        QCOMPARE(e.file(1, 1), QByteArray("Below the welcome!"));
    }

    void keyWithoutChangeMarksTheSite()
    {
        EditingWindow e;
        e.click(5, 1);
        QCOMPARE(e.w->state().modified, qint16(NotModified));
        QTest::keyClick(e.current(), Qt::Key_Left);
        QCOMPARE(e.w->state().modified, qint16(UnsavedChanges));
        QCOMPARE(e.file(5, 1), QByteArray("The last section"));
    }

    void shopItemFieldsAreFiltered()
    {
        EditingWindow e;
        e.click(2, 1);
        auto *code = qobject_cast<QPlainTextEdit *>(e.current());
        code->moveCursor(QTextCursor::End);
        QTest::keyClicks(code, QStringLiteral("-"));
        QCOMPARE(code->toPlainText(), QStringLiteral("AB12"));
        QCOMPARE(code->textCursor().position(), 4); // the caret stays where the "-" was
        QTest::keyClicks(code, QStringLiteral("x"));
        QCOMPARE(code->textCursor().position(), 5);
        QCOMPARE(e.file(2, 1), QByteArray("AB12x"));

        e.click(2, 3);
        auto *price = qobject_cast<QPlainTextEdit *>(e.current());
        price->selectAll();
        price->insertPlainText(QStringLiteral("$12,5")); // pasted at once
        QCOMPARE(price->toPlainText(), QStringLiteral("125"));
        price->selectAll();
        QTest::keyClicks(price, QStringLiteral("12.5"));
        QCOMPARE(e.file(2, 3), QByteArray("12.50"));
        QCOMPARE(e.page().slot(2).paragraph(3).caption, QByteArray("12.5"));
    }

    // A filtered character is dropped where it was typed and the typing goes
    // on from there.
    void typingOnAfterAFilteredCharacter_data()
    {
        QTest::addColumn<int>("paragraph");
        QTest::addColumn<int>("from"); // where the typing starts; -1: over the whole text
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        QTest::addColumn<int>("caret"); // afterwards
        QTest::newRow("description") << 2 << -1 << "Green Sencha, 100 g tin" << "Green Sencha 100 g tin" << 22;
        QTest::newRow("two in a row") << 2 << -1 << "Abc,;def" << "Abcdef" << 6;
        QTest::newRow("inside the text") << 2 << 4 << ", light" << "Blue light ink" << 10;
        QTest::newRow("code") << 1 << 4 << "C-3" << "AB12C3" << 6;
        QTest::newRow("price") << 3 << 0 << "$9" << "94.50" << 1;
    }
    void typingOnAfterAFilteredCharacter()
    {
        QFETCH(int, paragraph);
        QFETCH(int, from);
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        QFETCH(int, caret);
        EditingWindow e(EditingWindow::AsTheProgram);
        e.click(2, paragraph);
        auto *editor = qobject_cast<QPlainTextEdit *>(e.current());
        QVERIFY(editor);
        QVERIFY(editor->hasFocus());
        if (from < 0) {
            editor->selectAll();
        } else {
            QTextCursor cursor = editor->textCursor();
            cursor.setPosition(from);
            editor->setTextCursor(cursor);
        }
        QTest::keyClicks(editor, typed);
        QCOMPARE(editor->toPlainText(), kept);
        QCOMPARE(editor->textCursor().position(), caret);
        QCOMPARE(e.page().slot(2).paragraph(paragraph).caption, kept.toLatin1());
    }

    void loadedShopItemTextIsFilteredAndFiledOnFocus()
    {
        EditingWindow e;
        MainWindowTest::writeFile(e.w->state().work.filePath(SectionFiles::paragraphFile(2, 2)), "Red, 'fine' ink");
        e.click(2, 2);
        QCOMPARE(qobject_cast<QPlainTextEdit *>(e.current())->toPlainText(), QStringLiteral("Red fine ink"));
        QCOMPARE(e.page().slot(2).paragraph(2).caption, QByteArray("Red fine ink"));
        QCOMPARE(e.file(2, 2), QByteArray("Red fine ink"));
    }

    void missingFileOpensEmpty()
    {
        EditingWindow e;
        QVERIFY(QFile::remove(e.w->state().work.filePath(SectionFiles::paragraphFile(5, 1))));
        e.click(5, 1);
        QCOMPARE(qobject_cast<QPlainTextEdit *>(e.current())->toPlainText(), QString());
        QCOMPARE(e.page().slot(5).paragraph(1).caption, QByteArray());
    }

    void styleButtons()
    {
        EditingWindow e;
        e.click(0, 1);
        e.w->runDeferredNow();
        QPushButton *bold = e.toolbar()->boldButton();
        QVERIFY(!bold->isChecked());
        QTest::mouseClick(bold, Qt::LeftButton);
        QVERIFY(e.page().slot(0).paragraph(1).bold);
        QVERIFY(e.current()->font().bold());
        QVERIFY(bold->font().bold());
        QCOMPARE(e.w->state().modified, qint16(UnsavedChanges));
        QVERIFY(e.current()->hasFocus()); // reopened
        // Bold again turns it off everywhere.
        QTest::mouseClick(bold, Qt::LeftButton);
        QVERIFY(!e.page().slot(0).paragraph(1).bold);
        QVERIFY(!e.current()->font().bold());
        e.w->runDeferredNow();
        QVERIFY(!bold->font().bold());

        QTest::mouseClick(e.toolbar()->italicButton(), Qt::LeftButton);
        QTest::mouseClick(e.toolbar()->underlineButton(), Qt::LeftButton);
        QVERIFY(e.page().slot(0).paragraph(1).italic);
        QVERIFY(e.page().slot(0).paragraph(1).underline);
        QCOMPARE(e.page().slot(0).paragraph(2).italic, false);
    }

    void fontAndSizeLists()
    {
        EditingWindow e;
        e.click(0, 1);
        const float heightBefore = e.page().slot(0).paragraph(1).height;
        const float sizeBefore = e.page().slot(0).paragraph(1).fontSize;
        QComboBox *sizes = e.toolbar()->sizeList();
        // Typed text is not applied.
        sizes->setFocus();
        sizes->lineEdit()->selectAll();
        QTest::keyClicks(sizes->lineEdit(), QStringLiteral("6"));
        QTest::keyClick(sizes->lineEdit(), Qt::Key_Return);
        QCOMPARE(e.page().slot(0).paragraph(1).fontSize, sizeBefore);
        e.click(0, 1);
        Q_EMIT sizes->activated(6); // "7"
        QCOMPARE(e.page().slot(0).paragraph(1).fontSize, 36.0f);
        QCOMPARE(sizes->currentText(), QStringLiteral("7"));
        QCOMPARE(e.current()->font().pointSizeF(), 36.0);
        QVERIFY(e.page().slot(0).paragraph(1).height > heightBefore);
        QVERIFY(e.overLabel(e.current(), 0, 1));

        // The font list is filled on its first focus, sorted and once.
        QComboBox *fonts = e.toolbar()->fontList();
        QCOMPARE(fonts->count(), 0);
        fonts->setFocus();
        const int count = fonts->count();
        QVERIFY(count > 0);
        e.click(0, 1);
        fonts->setFocus();
        QCOMPARE(fonts->count(), count);
        const int courier = fonts->findText(QStringLiteral("Liberation Mono"));
        QVERIFY(courier >= 0);
        Q_EMIT fonts->activated(courier);
        QCOMPARE(e.page().slot(0).paragraph(1).fontName, QByteArray("Liberation Mono"));
        QCOMPARE(e.current()->font().family(), QStringLiteral("Liberation Mono"));
        QCOMPARE(fonts->currentText(), QStringLiteral("Liberation Mono"));
    }

    // The font and size lists run their command only on a choice from the
    // dropped-down list (a click or Enter on an entry). The wheel over a list,
    // the arrow keys and a typed size with Enter change neither the paragraph
    // nor the site; opening a paragraph chooses the entries it shows.
    void toolbarListsRunOnlyAChoice()
    {
        EditingWindow e;
        e.w->pageList()->hidePopup(); // dropped down by the open; it would take the wheel
        QComboBox *sizes = e.toolbar()->sizeList();
        QComboBox *fonts = e.toolbar()->fontList();
        const auto clickEntry = [](QComboBox *list, int index) {
            list->showPopup();
            QAbstractItemView *v = list->view();
            QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, v->visualRect(list->model()->index(index, 0)).center());
        };
        const auto wheel = [](QWidget *w, int notches) { turnWheel(w, w->rect().center(), notches); };
        fonts->setFocus(); // fills the font list

        // "7" chosen on one paragraph, then a 9-point paragraph opened: "2" is
        // the entry chosen.
        e.click(0, 2);
        clickEntry(sizes, 6);
        QCOMPARE(e.page().slot(0).paragraph(2).fontSize, 36.0f);
        e.click(5, 1);
        QCOMPARE(sizes->currentText(), QStringLiteral("2"));
        QCOMPARE(sizes->currentIndex(), 1);
        QCOMPARE(fonts->currentIndex(), fonts->findText(fonts->currentText(), Qt::MatchExactly | Qt::MatchCaseSensitive));

        const Paragraph before = e.page().slot(5).paragraph(1);
        e.w->state().modified = NotModified;
        QTRY_VERIFY(sizes->isVisible() && fonts->isVisible()); // the toolbar beside the editor, to wheel over
        for (QComboBox *list : {sizes, fonts}) {
            QVERIFY(!list->hasFocus());
            const QString shown = list->currentText();
            wheel(list, 1);
            wheel(list, -2);
            QCOMPARE(list->currentText(), shown);
        }
        sizes->setFocus();
        for (Qt::Key key : {Qt::Key_Down, Qt::Key_Up, Qt::Key_PageDown})
            QTest::keyClick(sizes, key);
        sizes->lineEdit()->selectAll();
        QTest::keyClicks(sizes, QStringLiteral("5"));
        QTest::keyClick(sizes, Qt::Key_Return);
        const Paragraph &after = e.page().slot(5).paragraph(1);
        QCOMPARE(after.fontSize, before.fontSize);
        QCOMPARE(after.fontName, before.fontName);
        QCOMPARE(e.w->state().modified, qint16(NotModified));

        // A click on an entry applies it; so does Enter on an entry.
        e.click(5, 1);
        clickEntry(sizes, 3);
        QCOMPARE(e.page().slot(5).paragraph(1).fontSize, 13.5f);
        QCOMPARE(sizes->currentText(), QStringLiteral("4"));
        QCOMPARE(e.w->state().modified, qint16(UnsavedChanges));
        const int mono = fonts->findText(QStringLiteral("Liberation Mono"));
        QVERIFY(mono >= 0);
        fonts->showPopup();
        fonts->view()->setCurrentIndex(fonts->model()->index(mono, 0));
        QTest::keyClick(fonts->view(), Qt::Key_Return);
        QCOMPARE(e.page().slot(5).paragraph(1).fontName, QByteArray("Liberation Mono"));
        QCOMPARE(e.current()->font().family(), QStringLiteral("Liberation Mono"));
    }

    // Each key that would step a toolbar list to another entry, or apply the
    // entry named in its text box, whether the list or its text box has the
    // key, leaves the paragraph and the site alone; Alt+Down only drops the
    // list down.
    // The mouse wheel turned over the toolbar's font or size list while a
    // paragraph is being typed: the list keeps its entry and the keys stay
    // with the paragraph, so what is typed next goes on in it.
    void wheelOverAToolbarListLeavesTheKeysWithTheParagraph()
    {
        EditingWindow e(EditingWindow::AsTheProgram);
        QComboBox *sizes = toolbarListOverParagraph(e, false);
        QComboBox *fonts = e.toolbar()->fontList();
        auto *editor = qobject_cast<QPlainTextEdit *>(e.current());
        QVERIFY(editor && editor->hasFocus());
        // The toolbar is shown beside the open editor, and no list is dropped
        // down (the application would give that one the wheel).
        QTRY_VERIFY(sizes->isVisible() && fonts->isVisible());
        QTRY_VERIFY(!QApplication::activePopupWidget());
        // The wheel reaches the list, as the window system delivers it.
        struct WheelCount : QObject
        {
            int spontaneous = 0;
            bool eventFilter(QObject *, QEvent *event) override
            {
                if (event->type() == QEvent::Wheel && event->spontaneous())
                    ++spontaneous;
                return false;
            }
        } wheels;
        for (QComboBox *list : {sizes, fonts}) {
            list->installEventFilter(&wheels);
            list->lineEdit()->installEventFilter(&wheels);
        }
        editor->moveCursor(QTextCursor::End);
        const Paragraph before = e.page().slot(0).paragraph(1);
        QString typed = QString::fromLatin1(before.caption);
        for (QComboBox *list : {sizes, fonts}) {
            const QString shown = list->currentText();
            // Over the list's text box and over its arrow.
            for (const QPoint &at : {list->lineEdit()->geometry().center(), QPoint(list->width() - 4, list->height() / 2)}) {
                const int before = wheels.spontaneous;
                turnWheel(list, at, 1);
                turnWheel(list, at, -2);
                QVERIFY(wheels.spontaneous >= before + 2);
                QCOMPARE(QApplication::focusWidget(), editor);
                QCOMPARE(list->currentText(), shown);
            }
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("xyz"));
            typed += QStringLiteral("xyz");
            QCOMPARE(editor->toPlainText(), typed);
            QCOMPARE(list->currentText(), shown);
            QCOMPARE(list->lineEdit()->text(), shown);
        }
        QCOMPARE(e.file(0, 1), typed.toLatin1());
        QCOMPARE(e.page().slot(0).paragraph(1).caption, typed.toLatin1());
        QCOMPARE(e.page().slot(0).paragraph(1).fontSize, before.fontSize);
        QCOMPARE(e.page().slot(0).paragraph(1).fontName, before.fontName);
    }

    void toolbarListKeysApplyNothing_data()
    {
        QTest::addColumn<bool>("fontList");
        QTest::addColumn<bool>("toTextBox");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        const struct { const char *name; bool toTextBox; Qt::Key key; Qt::KeyboardModifiers modifiers; } keys[] = {
            {"up", false, Qt::Key_Up, Qt::NoModifier},
            {"down", false, Qt::Key_Down, Qt::NoModifier},
            {"page up", false, Qt::Key_PageUp, Qt::NoModifier},
            {"page down", false, Qt::Key_PageDown, Qt::NoModifier},
            {"return", false, Qt::Key_Return, Qt::NoModifier},
            {"keypad enter", false, Qt::Key_Enter, Qt::KeypadModifier},
            {"return in the text box", true, Qt::Key_Return, Qt::NoModifier},
            {"keypad enter in the text box", true, Qt::Key_Enter, Qt::KeypadModifier},
            {"alt+down", false, Qt::Key_Down, Qt::AltModifier},
        };
        for (bool font : {false, true})
            for (const auto &k : keys)
                QTest::addRow("%s list, %s", font ? "font" : "size", k.name)
                    << font << k.toTextBox << int(k.key) << int(k.modifiers.toInt());
    }
    void toolbarListKeysApplyNothing()
    {
        QFETCH(bool, fontList);
        QFETCH(bool, toTextBox);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        EditingWindow e;
        QComboBox *list = toolbarListOverParagraph(e, fontList);
        list->setFocus();
        // Enter would apply the entry the text box names: it names another one.
        QVERIFY(list->findText(otherEntry(fontList)) >= 0);
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            list->setEditText(otherEntry(fontList));
        const Paragraph before = e.page().slot(0).paragraph(1);
        const QFont editorFont = e.current()->font();
        e.w->state().modified = NotModified;

        QWidget *target = toTextBox ? static_cast<QWidget *>(list->lineEdit()) : list;
        QTest::keyClick(target, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        const bool dropsDown = modifiers & Qt::AltModifier;
        QCOMPARE(list->view()->isVisible(), dropsDown);
        list->hidePopup();

        const Paragraph &after = e.page().slot(0).paragraph(1);
        QCOMPARE(after.fontSize, before.fontSize);
        QCOMPARE(after.fontName, before.fontName);
        QCOMPARE(e.current()->font(), editorFont);
        QCOMPARE(e.w->state().modified, qint16(NotModified));
    }

    // Text typed into a toolbar list is not applied when the focus leaves the
    // list either, to the editor or to the list dropped down.
    void typedTextLeavingTheList_data()
    {
        QTest::addColumn<bool>("fontList");
        QTest::addColumn<bool>("dropDown");
        for (bool font : {false, true})
            for (bool dropDown : {false, true})
                QTest::addRow("%s list, %s", font ? "font" : "size", dropDown ? "dropped down" : "to the editor")
                    << font << dropDown;
    }
    void typedTextLeavingTheList()
    {
        QFETCH(bool, fontList);
        QFETCH(bool, dropDown);
        EditingWindow e;
        QComboBox *list = toolbarListOverParagraph(e, fontList);
        const Paragraph before = e.page().slot(0).paragraph(1);
        e.w->state().modified = NotModified;
        list->setFocus();
        list->lineEdit()->selectAll();
        QTest::keyClicks(list->lineEdit(), otherEntry(fontList));
        if (dropDown) {
            QTest::keyClick(list, Qt::Key_Down, Qt::AltModifier);
            QVERIFY(list->view()->isVisible());
            list->hidePopup();
        } else {
            e.current()->setFocus();
            QVERIFY(!list->hasFocus());
        }

        const Paragraph &after = e.page().slot(0).paragraph(1);
        QCOMPARE(after.fontSize, before.fontSize);
        QCOMPARE(after.fontName, before.fontName);
        QCOMPARE(e.w->state().modified, qint16(NotModified));
    }

    // The Edit menu's selection commands and Link Selected Text follow the
    // editor in use (the design window's active control), not whichever text
    // box has the focus: text selected in the toolbar's size box counts for
    // nothing.
    void selectionCommandsFollowTheEditorInUse()
    {
        EditingWindow e;
        SectionOptions *options = SectionOptions::install(e.w.get());
        QString linkText = QStringLiteral("<not shown>");
        options->runModal = [&](QDialog *dialog) {
            auto *text = dialog->findChild<QLineEdit *>(QStringLiteral("linkTextBox"));
            linkText = text ? text->text() : QStringLiteral("<no link text box>");
        };
        const auto enabled = [&](const char *entry) {
            e.w->refreshMenus();
            return e.w->menuAction(QLatin1String(entry))->isEnabled();
        };
        const auto selectionCommands = [&] {
            QStringList on;
            for (const char *entry : {"mnuEditCut", "mnuEditCopy", "mnuEditDelete", "linkmenu", "mnuEditSelectAll"})
                if (enabled(entry))
                    on << QLatin1String(entry);
            return on;
        };
        QComboBox *sizes = e.toolbar()->sizeList();
        const auto selectInSizeBox = [&] {
            sizes->setFocus();
            sizes->lineEdit()->selectAll();
            QVERIFY(sizes->lineEdit()->hasSelectedText());
        };

        // An editor open without a selection.
        e.click(0, 1);
        auto *editor = qobject_cast<QPlainTextEdit *>(e.current());
        QVERIFY(editor);
        selectInSizeBox();
        QCOMPARE(selectionCommands(), QStringList{"mnuEditSelectAll"});

        // A word selected in the editor, the focus still in the size box.
        QTextCursor c = editor->textCursor();
        c.setPosition(15);
        c.setPosition(20, QTextCursor::KeepAnchor);
        editor->setTextCursor(c);
        QVERIFY(sizes->hasFocus());
        QCOMPARE(selectionCommands(), (QStringList{"mnuEditCut", "mnuEditCopy", "mnuEditDelete", "linkmenu",
                                                   "mnuEditSelectAll"}));
        e.w->menuAction(QStringLiteral("linkmenu"))->trigger();
        QCOMPARE(linkText, QStringLiteral("Quill"));

        // Select All selects the editor's text, not the size box's.
        sizes->lineEdit()->deselect();
        e.w->menuAction(QStringLiteral("mnuEditSelectAll"))->trigger();
        QCOMPARE(editor->textCursor().selectedText(), QStringLiteral("Welcome to the Quill Shop"));
        QVERIFY(!sizes->lineEdit()->hasSelectedText());

        // No editor in use: nothing to select, cut or link.
        QTest::mouseClick(e.w->strip(), Qt::LeftButton, {}, QPoint(e.w->strip()->width() - 3, 3));
        QVERIFY(!e.editing->textEditorOpen());
        e.w->state().currentSection = 0;
        selectInSizeBox();
        QCOMPARE(selectionCommands(), QStringList());
    }

    void alignmentButtons()
    {
        EditingWindow e;
        e.click(0, 1);
        e.w->runDeferredNow();
        QVERIFY(e.toolbar()->alignmentButton(AlignLeft)->isChecked());
        e.w->state().modified = NotModified;
        // Pressing the selected button marks the site, though nothing changes.
        QTest::mouseClick(e.toolbar()->alignmentButton(AlignLeft), Qt::LeftButton);
        QCOMPARE(e.w->state().modified, qint16(UnsavedChanges));
        QCOMPARE(e.current()->objectName(), QStringLiteral("st"));

        QTest::mouseClick(e.toolbar()->alignmentButton(AlignCentre), Qt::LeftButton);
        QCOMPARE(e.page().slot(0).paragraph(1).alignment, qint16(AlignCentre));
        QCOMPARE(e.current()->objectName(), QStringLiteral("stcen"));
        QVERIFY(e.text(EditorKind::St)->isHidden());
        QCOMPARE(e.text(EditorKind::Stcen)->toPlainText(), QStringLiteral("Welcome to the Quill Shop"));

        // The toolbar follows the editor opened next.
        e.click(0, 3);
        e.w->runDeferredNow();
        QVERIFY(e.toolbar()->alignmentButton(AlignRight)->isChecked());
        QCOMPARE(e.current()->objectName(), QStringLiteral("strit"));
        QVERIFY(e.current()->isVisible());
    }

    void colours()
    {
        EditingWindow e;
        QStringList headings;
        std::optional<qint32> transparentOffered;
        std::optional<qint32> answer;
        e.editing->setColorChooser([&](const QString &heading, qint32, std::optional<qint32> transparent) {
            headings << heading;
            transparentOffered = transparent;
            return answer;
        });
        e.page().settings.backgroundColor = 0x00E0E0E0;
        e.click(2, 1); // the item code of the shop item
        e.w->runDeferredNow();

        // Cancelled: nothing changes.
        QTest::mouseClick(e.toolbar()->backColorButton(), Qt::LeftButton);
        QCOMPARE(e.w->state().modified, qint16(NotModified));
        QCOMPARE(transparentOffered, std::optional<qint32>(0x00E0E0E0));

        answer = 0x0000FF;
        QTest::mouseClick(e.toolbar()->textColorButton(), Qt::LeftButton);
        QVERIFY(!transparentOffered);
        QCOMPARE(e.page().slot(2).paragraph(1).foreColor, 0x0000FF);
        QCOMPARE(e.page().slot(2).paragraph(2).foreColor, qint32(Colors::Black));
        QCOMPARE(e.current()->palette().color(QPalette::Text), QColor(255, 0, 0));
        QCOMPARE(e.w->state().modified, qint16(UnsavedChanges));

        // The background of the code goes to the description too, not to the price.
        answer = 0x00E0E0E0; // "Transparent": the page colour
        QTest::mouseClick(e.toolbar()->backColorButton(), Qt::LeftButton);
        QCOMPARE(e.page().slot(2).paragraph(1).backColor, 0x00E0E0E0);
        QCOMPARE(e.page().slot(2).paragraph(2).backColor, 0x00E0E0E0);
        QVERIFY(e.page().slot(2).paragraph(3).backColor != 0x00E0E0E0);
        QCOMPARE(headings, (QStringList{"Paragraph Background Color", "Paragraph Text Color",
                                        "Paragraph Background Color"}));
    }

    void paragraphCountButtons()
    {
        EditingWindow e;
        ParagraphCountGroup *group = e.w->paragraphCountGroup();
        e.click(0, 2);
        QVERIFY(group->isVisible());
        QCOMPARE(group->count(), 3);
        QCOMPARE(e.w->state().modified, qint16(NotModified));

        const float belowTop = e.page().slot(1).boxTop;
        QTest::mouseClick(group->button(2), Qt::LeftButton);
        const SectionSlot &s = e.page().slot(0);
        QVERIFY(s.paragraph(1).visible && s.paragraph(2).visible && !s.paragraph(3).visible);
        QCOMPARE(e.w->state().modified, qint16(UnsavedChanges));
        QCOMPARE(e.current()->objectName(), QStringLiteral("st")); // paragraph 1 opened
        QCOMPARE(e.w->state().currentParagraph, qint16(1));
        QVERIFY(e.page().slot(1).boxTop < belowTop); // laid out with two paragraphs

        // Back to three: the hidden paragraph shows its old text.
        QTest::mouseClick(group->button(3), Qt::LeftButton);
        QVERIFY(s.paragraph(3).visible);
        QCOMPARE(s.paragraph(3).caption, QByteArray("Open Monday to Saturday."));

        QTest::mouseClick(group->button(0), Qt::LeftButton);
        QVERIFY(!s.paragraph(1).visible && !s.paragraph(2).visible && !s.paragraph(3).visible);
        QVERIFY(!e.editing->textEditorOpen());
        QCOMPARE(group->count(), 0);

        // Opening a section with another count selects its button and leaves Modified alone.
        e.w->state().modified = NotModified;
        e.click(5, 1);
        QCOMPARE(group->count(), 1);
        QCOMPARE(e.w->state().modified, qint16(NotModified));
        // Shop items and input fields have no choice of count.
        e.click(2, 1);
        QVERIFY(group->isHidden());
    }

    void requiredFlagList()
    {
        EditingWindow e;
        e.click(4, 3);
        InPlaceList *booly = e.list(EditorKind::Booly);
        QCOMPARE(e.current(), booly);
        QCOMPARE(e.w->state().modified, qint16(NotModified));
        booly->setCurrentIndex(0); // "NO"
        QCOMPARE(e.file(4, 3), QByteArray("NO"));
        QCOMPARE(e.page().slot(4).paragraph(3).caption, QByteArray("NO"));
        QVERIFY(booly->isHidden()); // the caption change closes the list
        QCOMPARE(e.w->state().modified, qint16(NotModified));
    }

    void oneEmailFieldPerPage()
    {
        EditingWindow e;
        e.click(3, 1);
        InPlaceList *intypes = e.list(EditorKind::Intypes);
        QCOMPARE(e.current(), intypes);
        intypes->setCurrentIndex(1); // "E-MAIL": written, then the list closes and the rule runs
        QCOMPARE(e.f.dialogs.messages,
                 QStringList{"You already have an E-Mail Input section on this page. You can only have one per page."});
        QCOMPARE(e.page().slot(3).paragraph(1).caption, QByteArray("TEXTBOX"));
        QCOMPARE(e.file(3, 1), QByteArray("TEXTBOX"));
        QCOMPARE(e.page().slot(4).paragraph(1).caption, QByteArray("E-MAIL"));
        QVERIFY(intypes->isHidden());

        // A kind that keeps one e-mail field passes silently.
        e.click(3, 1);
        intypes->setCurrentIndex(2); // "TEXT AREA"
        QCOMPARE(e.f.dialogs.messages.size(), 1);
        QCOMPARE(e.file(3, 1), QByteArray("TEXT AREA"));
        QCOMPARE(e.page().slot(3).paragraph(1).caption, QByteArray("TEXT AREA"));
    }

    // A page already holds two e-mail fields (after a paste, say) and the
    // field-kind list of a third field is open: a click on another paragraph
    // shows the one-e-mail message, puts the third field back to a text box
    // and still opens the paragraph clicked, though the message box took the
    // mouse button's release.
    void clickAfterTheEmailMessageOpensTheParagraph()
    {
        struct ModalMessages : MainWindowTest::FakeDialogs
        {
            bool buttonDown = false;
            void message(QWidget *parent, const QString &text, Icon icon, const QString &title) override
            {
                MainWindowTest::FakeDialogs::message(parent, text, icon, title);
                buttonDown = false; // the release goes to the box, as to any modal box up then
            }
        } dialogs;
        EditingWindow e;
        UserDialogs::setInstance(&dialogs);
        e.w->pageList()->hidePopup(); // dropped down by the open
        QVERIFY(Files::writeAtomic(e.w->state().work.filePath(SectionFiles::paragraphFile(5, 1)), "E-MAIL"));
        QVERIFY(SetParagraphCaption(e.page(), e.w->state(), e.w->measurer(), 5, 1, "E-MAIL"));
        QVERIFY(Files::writeAtomic(e.w->state().work.filePath(SectionFiles::paragraphFile(1, 1)), "E-MAIL"));
        QVERIFY(SetParagraphCaption(e.page(), e.w->state(), e.w->measurer(), 1, 1, "E-MAIL"));
        e.w->layoutWholePage();

        e.click(3, 1);
        InPlaceList *intypes = e.list(EditorKind::Intypes);
        QCOMPARE(e.current(), intypes);
        QVERIFY(intypes->hasFocus());

        const QPoint at = e.design()->paragraphRect(0, 2).center();
        dialogs.buttonDown = true;
        QTest::mousePress(e.design(), Qt::LeftButton, {}, at);
        if (dialogs.buttonDown) {
            dialogs.buttonDown = false;
            QTest::mouseRelease(e.design(), Qt::LeftButton, {}, at);
        }
        QCOMPARE(dialogs.messages,
                 QStringList{"You already have an E-Mail Input section on this page. You can only have one per page."});
        QCOMPARE(e.page().slot(3).paragraph(1).caption, QByteArray("TEXTBOX"));
        QCOMPARE(e.file(3, 1), QByteArray("TEXTBOX"));
        QVERIFY(intypes->isHidden());
        QCOMPARE(e.current(), e.text(EditorKind::Stcen));
        QVERIFY(e.current()->isVisible());
        QVERIFY(e.current()->hasFocus());
        QCOMPARE(e.w->state().currentSection, qint16(0));
        QCOMPARE(e.w->state().currentParagraph, qint16(2));
        UserDialogs::setInstance(&e.f.dialogs);
    }

    // The one-e-mail message comes up inside the opening of a paragraph:
    // behind it the design window is drawn whole, every section with its
    // "Section Options" button and the selection frame on the section being
    // opened; only that section's box keeps the picture it showed.
    void pageIsDrawnBehindTheEmailMessageOfAnOpen()
    {
        struct GrabbingDialogs : MainWindowTest::FakeDialogs
        {
            std::function<void()> onMessage;
            void message(QWidget *parent, const QString &text, Icon icon, const QString &title) override
            {
                if (onMessage)
                    onMessage();
                MainWindowTest::FakeDialogs::message(parent, text, icon, title);
            }
        } dialogs;
        EditingWindow e(EditingWindow::AsTheProgram);
        UserDialogs::setInstance(&dialogs);
        const auto restore = qScopeGuard([&e] { UserDialogs::setInstance(&e.f.dialogs); });
        e.w->pageList()->hidePopup(); // dropped down by the open
        // Two e-mail fields already (after a paste, say); a third field's kind list open.
        for (int slot : {1, 5}) {
            QVERIFY(Files::writeAtomic(e.w->state().work.filePath(SectionFiles::paragraphFile(slot, 1)), "E-MAIL"));
            QVERIFY(SetParagraphCaption(e.page(), e.w->state(), e.w->measurer(), slot, 1, "E-MAIL"));
        }
        e.w->layoutWholePage();
        e.click(3, 1);
        InPlaceList *intypes = e.list(EditorKind::Intypes);
        QCOMPARE(e.current(), intypes);
        QTRY_VERIFY(intypes->view()->isVisible()); // the list drops down, as it does for a user
        intypes->hidePopup();
        QVERIFY(intypes->hasFocus());

        // A click on paragraph 2 of slot 0 opens it; closing the list brings the message up.
        const auto grab = [](QWidget *w) { return w->grab().toImage().convertToFormat(QImage::Format_RGB32); };
        QImage behind;
        dialogs.onMessage = [&] { behind = grab(e.design()); };
        e.click(0, 2);
        QCOMPARE(dialogs.messages,
                 QStringList{"You already have an E-Mail Input section on this page. You can only have one per page."});
        QVERIFY(!behind.isNull());
        QVERIFY(behind.save(artefactPath(QStringLiteral("behind_email_message.png"))));

        int buttons = 0;
        for (int slot = 0; slot < Slots::Count; ++slot) {
            if (!e.page().slot(slot).boxVisible)
                continue;
            auto *button = e.design()->findChild<QPushButton *>(QStringLiteral("optionsButton(%1)").arg(slot));
            QVERIFY(button && button->isVisible());
            const QRect at = e.design()->optionsButtonRect(slot);
            QCOMPARE(button->geometry(), at);
            const QRect inside = button->rect().adjusted(2, 2, -2, -2); // its rounded corners show the box
            QVERIFY2(behind.copy(at).copy(inside) == grab(button).copy(inside),
                     qPrintable(QStringLiteral("options button of slot %1").arg(slot)));
            ++buttons;
        }
        QCOMPARE(buttons, 6);
        // The frame on slot 0, drawn before the open stopped the box's drawing.
        const QRect box = e.design()->boxRect(0);
        QCOMPARE(behind.pixelColor(box.left() + 1, box.center().y()), Colors::toQColor(Parame::FrameColor));
        // Another section's paragraph is drawn with its text on its colour.
        const QRect label = e.design()->paragraphRect(2, 2);
        QCOMPARE(behind.pixelColor(label.right() - 2, label.bottom() - 2),
                 Colors::toQColor(e.page().slot(2).paragraph(2).backColor));

        // The open goes on after OK: paragraph 2 of slot 0 is open.
        QCOMPARE(e.current(), e.text(EditorKind::Stcen));
        QVERIFY(e.current()->isVisible());
        QCOMPARE(e.page().slot(3).paragraph(1).caption, QByteArray("TEXTBOX"));
        // The sections the open left alone were drawn behind the message as
        // they are drawn now, texts and all.
        const QImage after = grab(e.design());
        for (int slot : {1, 2}) {
            const QRect box = e.design()->boxRect(slot);
            QVERIFY2(behind.copy(box) == after.copy(box), qPrintable(QStringLiteral("slot %1").arg(slot)));
        }
    }

    // A click on the page (not on a paragraph) leaves the keys to the view:
    // Page Down scrolls the page.
    void clickOnThePageLetsTheKeysScrollIt()
    {
        EditingWindow e;
        e.w->pageList()->hidePopup(); // dropped down by the open
        e.w->resize(800, 500);
        e.click(0, 1);
        QTest::mouseClick(e.design(), Qt::LeftButton, {}, QPoint(e.design()->width() - 5, e.design()->height() - 5));
        QVERIFY(!e.current()->hasFocus());
        QScrollBar *bar = e.w->designScrollArea()->verticalScrollBar();
        QVERIFY(bar->maximum() > 0);
        QCOMPARE(bar->value(), 0);
        QVERIFY(QApplication::focusWidget());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageDown);
        QVERIFY(bar->value() > 0);
    }

    void droppedDownListKeepsItsFocus()
    {
        // Opening and closing the field-kind list's own drop-down is no loss of focus.
        EditingWindow e;
        e.editing->setDropDownLists(true);
        e.click(3, 1);
        InPlaceList *intypes = e.list(EditorKind::Intypes);
        QTRY_VERIFY(intypes->view()->isVisible());
        intypes->hidePopup();
        QTRY_VERIFY(!intypes->view()->isVisible());
        QTest::qWait(20);
        QVERIFY(intypes->isVisible());
        QVERIFY(e.f.dialogs.messages.isEmpty());
        QCOMPARE(e.file(3, 1), QByteArray("TEXTBOX"));
    }

    // The typing limit counts the paragraph file: 28000 characters, a line
    // break two (CR LF). Keys and pastes that would go past it are cut.
    void typingLimit_data()
    {
        QTest::addColumn<QString>("start");   // the editor's text, the caret at its end
        QTest::addColumn<int>("selected");    // characters selected before the caret
        QTest::addColumn<QString>("typed");   // "\n" is the Return key
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QString>("ends");    // how the editor's text ends then
        QTest::addColumn<int>("fileLength");
        const int limit = InPlaceTextEditor::TypingLimit;
        const QString as(limit - 2, QLatin1Char('a'));
        QTest::newRow("characters up to the limit") << as << 0 << "bcd" << "" << "abc" << limit;
        QTest::newRow("a paste at the limit adds nothing") << as + "bc" << 0 << "" << "xyz" << "abc" << limit;
        QTest::newRow("a paste over a selection has its room") << as + "bc" << 1 << "" << "xyz" << "abx" << limit;
        QTest::newRow("a line break fits in two") << as << 0 << "\n" << "" << "a\n" << limit;
        QTest::newRow("a line break does not fit in one") << as + "b" << 0 << "\nc" << "" << "abc" << limit;
        QTest::newRow("after a line break, two less") << QString(limit - 4, QLatin1Char('a')) + "\n" << 0 << "bcd"
                                                      << "" << "\nbc" << limit;
        QTest::newRow("a pasted line break counts two") << as.left(limit - 5) << 0 << "" << "b\ncde" << "ab\ncd"
                                                        << limit;
        QTest::newRow("a pasted line break is not cut in two") << as << 0 << "" << "b\r\nc" << "ab" << limit - 1;
        QTest::newRow("a selected line break makes room for two") << as + "\n" << 1 << "bcd" << "" << "abc" << limit;
    }
    void typingLimit()
    {
        QFETCH(QString, start);
        QFETCH(int, selected);
        QFETCH(QString, typed);
        QFETCH(QString, pasted);
        QFETCH(QString, ends);
        QFETCH(int, fileLength);
        EditingWindow e;
        e.click(5, 1);
        auto *t = qobject_cast<QPlainTextEdit *>(e.current());
        t->setPlainText(start);
        t->moveCursor(QTextCursor::End);
        for (int i = 0; i < selected; ++i)
            t->moveCursor(QTextCursor::Left, QTextCursor::KeepAnchor);
        for (const QChar c : typed) {
            if (c == QLatin1Char('\n'))
                QTest::keyClick(t, Qt::Key_Return);
            else
                QTest::keyClicks(t, QString(c));
        }
        if (!pasted.isEmpty()) {
            QApplication::clipboard()->setText(pasted);
            t->paste();
        }
        QVERIFY2(t->toPlainText().endsWith(ends), qPrintable(t->toPlainText().right(8)));
        const QByteArray file = e.file(5, 1);
        QCOMPARE(file.size(), qsizetype(fileLength));
        QCOMPARE(file, EditRules::toParagraphText(t->toPlainText()));
    }

    // Characters Windows-1252 cannot hold, typed on the keyboard: the editor
    // shows at once the "?" its paragraph file holds, and the typing goes on
    // where the caret was.
    void typedCharactersAreShownAsFiled()
    {
        EditingWindow e(EditingWindow::AsTheProgram);
        e.w->pageList()->hidePopup(); // dropped down by the open
        e.click(5, 1);
        auto *t = qobject_cast<QPlainTextEdit *>(e.current());
        QVERIFY(t && t->hasFocus());
        t->selectAll();
        typeOnKeyboard(e.w.get(), QStringLiteral("\u03A9mega \u2192 \u6F22"));
        QCOMPARE(t->toPlainText(), QStringLiteral("?mega ? ?"));
        QCOMPARE(t->textCursor().position(), 9);
        QCOMPARE(e.file(5, 1), QByteArray("?mega ? ?"));
        QCOMPARE(e.page().slot(5).paragraph(1).caption, QByteArray("?mega ? ?"));

        // Inside the text: a character beyond the basic plane (two UTF-16
        // units) is one "?"; the euro sign and e acute are Windows-1252's own.
        QTextCursor caret = t->textCursor();
        caret.setPosition(1);
        t->setTextCursor(caret);
        typeOnKeyboard(e.w.get(), QStringLiteral("\U0001F35E\u20AC\u00E9"));
        typeOnKeyboard(e.w.get(), QStringLiteral("\u0416!"));
        QCOMPARE(t->toPlainText(), QStringLiteral("??\u20AC\u00E9?!mega ? ?"));
        QCOMPARE(t->textCursor().position(), 6);
        QCOMPARE(e.file(5, 1), QByteArray("??\x80\xE9?!mega ? ?"));
        QCOMPARE(e.page().slot(5).paragraph(1).caption, e.file(5, 1));

        // Undo takes a character back with its "?": the editor never shows
        // what the file does not hold.
        QTest::keyClick(t, Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(EditRules::unstorableCharacters(t->toPlainText()).isEmpty());
        QCOMPARE(e.file(5, 1), EditRules::toParagraphText(t->toPlainText()));

        // Pasted text is shown as filed too.
        t->selectAll();
        QApplication::clipboard()->setText(QStringLiteral("Caf\u00E9 \u2014 \u0141\u00F3d\u017A"));
        t->paste();
        QCOMPARE(t->toPlainText(), QStringLiteral("Caf\u00E9 \u2014 ?\u00F3d?"));
        QCOMPARE(e.file(5, 1), QByteArray("Caf\xE9 \x97 ?\xF3" "d?"));
    }

    // Typing or pasting a character Windows-1252 lacks is one edit with the
    // typing around it, as plain typing is: one Undo takes it all back, and
    // the file follows. An input method (a compose key, a character picker)
    // commits its text in one event; its "?" undoes as a character it can
    // hold does there: with the typing after it, leaving the typing before
    // (the editor's own rule for every commit).
    void undoTakesBackTypingWithAFiledCharacter_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("committed"); // then by the input method
        QTest::addColumn<QString>("typedAfter");
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QString>("shown");  // the text added, as the editor shows it
        QTest::addColumn<QString>("undone"); // what one Undo leaves of it
        QTest::newRow("plain typing") << " kz" << "" << "" << "" << " kz" << "";
        QTest::newRow("typed omega") << " k\u03A9z" << "" << "" << "" << " k?z" << "";
        QTest::newRow("typed arrow first") << "\u2192ab" << "" << "" << "" << "?ab" << "";
        QTest::newRow("typed beyond the basic plane") << "x\U0001F35E" << "" << "" << "" << "x?" << "";
        QTest::newRow("pasted") << "" << "" << "" << "x\u2014\u0141y" << "x\u2014?y" << "";
        QTest::newRow("input method, e acute") << " a" << "\u00E9" << "b" << "" << " a\u00E9b" << " a";
        QTest::newRow("input method, kanji") << " a" << "\u6F22" << "b" << "" << " a?b" << " a";
        QTest::newRow("input method, several") << " a" << "\u0416\u20AC\U0001F35E" << "b" << "" << " a?\u20AC?b" << " a";
        QTest::newRow("input method only") << "" << "\u03A9" << "" << "" << "?" << "";
        QTest::newRow("input method, then typing") << "" << "\u03A9" << "mega" << "" << "?mega" << "";
    }
    void undoTakesBackTypingWithAFiledCharacter()
    {
        QFETCH(QString, typed);
        QFETCH(QString, committed);
        QFETCH(QString, typedAfter);
        QFETCH(QString, pasted);
        QFETCH(QString, shown);
        QFETCH(QString, undone);
        EditingWindow e(EditingWindow::AsTheProgram);
        e.w->pageList()->hidePopup(); // dropped down by the open
        e.click(5, 1);
        auto *t = qobject_cast<QPlainTextEdit *>(e.current());
        QVERIFY(t && t->hasFocus());
        t->moveCursor(QTextCursor::End);
        if (!typed.isEmpty())
            typeOnKeyboard(e.w.get(), typed);
        if (!committed.isEmpty()) {
            QInputMethodEvent commit;
            commit.setCommitString(committed);
            QVERIFY(QCoreApplication::sendEvent(t, &commit));
        }
        if (!typedAfter.isEmpty())
            typeOnKeyboard(e.w.get(), typedAfter);
        if (!pasted.isEmpty()) {
            QApplication::clipboard()->setText(pasted);
            QTest::keyClick(t, Qt::Key_V, Qt::ControlModifier);
        }
        QCOMPARE(t->toPlainText(), QStringLiteral("The last section") + shown);
        QCOMPARE(e.file(5, 1), EditRules::toParagraphText(t->toPlainText()));

        QTest::keyClick(t, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(t->toPlainText(), QStringLiteral("The last section") + undone);
        QCOMPARE(e.file(5, 1), "The last section" + undone.toLatin1());
        QCOMPARE(e.page().slot(5).paragraph(1).caption, "The last section" + undone.toLatin1());
        // Redo brings the typing back whole, as the file holds it.
        t->redo();
        QCOMPARE(t->toPlainText(), QStringLiteral("The last section") + shown);
        QCOMPARE(e.file(5, 1), EditRules::toParagraphText(t->toPlainText()));
    }

    // A non-breaking space is a Windows-1252 character (A0): a paragraph file
    // that holds it opens with it and keeps it through the typing after; one
    // typed is filed as A0; and the saved project holds them.
    void nonBreakingSpacesStayAsTyped()
    {
        EditingWindow e(EditingWindow::AsTheProgram);
        e.w->pageList()->hidePopup(); // dropped down by the open
        QVERIFY(Files::writeAtomic(e.w->state().work.filePath(SectionFiles::paragraphFile(5, 1)),
                                   "Price:\xA0" "10\xA0kg"));
        e.click(5, 1);
        auto *t = qobject_cast<QPlainTextEdit *>(e.current());
        QVERIFY(t && t->hasFocus());
        QCOMPARE(e.file(5, 1), QByteArray("Price:\xA0" "10\xA0kg"));
        QCOMPARE(e.page().slot(5).paragraph(1).caption, QByteArray("Price:\xA0" "10\xA0kg"));

        t->moveCursor(QTextCursor::End);
        typeOnKeyboard(e.w.get(), QStringLiteral(" each"));
        QTest::keyClick(t, Qt::Key_Return);
        typeOnKeyboard(e.w.get(), QStringLiteral("2\u00A0for\u00A0" "15"));
        const QByteArray filed("Price:\xA0" "10\xA0kg each\r\n2\xA0" "for\xA0" "15");
        QCOMPARE(e.file(5, 1), filed);
        QCOMPARE(e.page().slot(5).paragraph(1).caption, filed);

        // Saved, the project holds the A0 bytes.
        e.f.dialogs.saveAnswers << e.f.path(QStringLiteral("saved.qmp"));
        e.w->menuAction(QStringLiteral("savemenu"))->trigger();
        QVERIFY(e.f.dialogs.messages.isEmpty());
        QCOMPARE(e.w->state().modified, qint16(NotModified));
        QVERIFY(MainWindowTest::readFile(e.f.path(QStringLiteral("saved.qmp"))).contains(filed));
    }

    void bareStripClickClosesTheEditor()
    {
        EditingWindow e;
        e.click(0, 1);
        e.w->runDeferredNow();
        QVERIFY(e.w->toolbarHost()->isVisible());
        QTest::mouseClick(e.w->strip(), Qt::LeftButton, {}, QPoint(e.w->strip()->width() - 3, 3));
        QVERIFY(!e.editing->textEditorOpen());
        e.w->runDeferredNow();
        QVERIFY(e.w->toolbarHost()->isHidden());
    }

    // A click on the bare part of a group on the strip is a click on that
    // group, not on the strip: the editor stays open.
    void clickOnAGroupOfTheStripKeepsTheEditor_data()
    {
        QTest::addColumn<QString>("group");
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<bool>("marksModified");
        QTest::newRow("alignment group background") << QStringLiteral("t1a") << QPoint(2, 2) << true;
        QTest::newRow("formatting toolbar gap") << QStringLiteral("toolbarHost") << QPoint(201, 10) << false;
        QTest::newRow("paragraph-count heading") << QStringLiteral("paragraphCountGroup") << QPoint(4, 4) << false;
    }
    void clickOnAGroupOfTheStripKeepsTheEditor()
    {
        QFETCH(QString, group);
        QFETCH(QPoint, at);
        QFETCH(bool, marksModified);
        EditingWindow e;
        e.click(0, 1);
        e.w->runDeferredNow();
        QWidget *target = e.w->strip()->findChild<QWidget *>(group);
        QVERIFY(target);
        QVERIFY(target->isVisible());
        // The widget under the point: a heading or the background of a group.
        QWidget *hit = target->childAt(at);
        QVERIFY(!qobject_cast<QAbstractButton *>(hit) && !qobject_cast<QComboBox *>(hit));
        QWidget *receiver = hit ? hit : target;
        e.w->state().modified = NotModified;
        QTest::mouseClick(receiver, Qt::LeftButton, {}, hit ? hit->mapFrom(target, at) : at);
        QVERIFY(e.editing->textEditorOpen());
        QCOMPARE(e.w->state().modified == UnsavedChanges, marksModified);
        e.w->runDeferredNow();
        QVERIFY(e.w->toolbarHost()->isVisible());
    }

    // The page list taking the focus drops the chosen section; the editor in
    // use goes with it, so nothing typed afterwards is lost or reaches another
    // paragraph: the user opens the paragraph again and types on.
    void pageListTakingTheFocusKeepsTypedText()
    {
        EditingWindow e;
        e.click(1, 1);
        auto *t = qobject_cast<QPlainTextEdit *>(e.current());
        QVERIFY(t);
        t->selectAll();
        QTest::keyClicks(t, QStringLiteral("Typed first"));
        const QByteArray before0 = e.file(0, 1);

        e.w->pageList()->setFocus(Qt::TabFocusReason);
        QCOMPARE(e.w->state().currentSection, qint16(Slots::NoSection));
        e.w->runDeferredNow(); // the page is saved; the toolbar follows the editor
        QVERIFY(e.w->toolbarHost()->isHidden());

        // The user clicks the paragraph (whatever is shown there) and types on.
        const QPoint at = e.design()->paragraphRect(1, 1).center();
        QWidget *under = e.design()->childAt(at);
        QWidget *target = under ? under : e.design();
        QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(e.design(), at));
        t = qobject_cast<QPlainTextEdit *>(QApplication::focusWidget());
        QVERIFY(t);
        t->moveCursor(QTextCursor::End);
        QTest::keyClicks(t, QStringLiteral(", then more"));
        QCOMPARE(e.file(1, 1), QByteArray("Typed first, then more"));
        QCOMPARE(e.page().slot(1).paragraph(1).caption, QByteArray("Typed first, then more"));

        // Another paragraph opened: the text stays, and no other paragraph changed.
        e.click(5, 1);
        QCOMPARE(e.page().slot(1).paragraph(1).caption, QByteArray("Typed first, then more"));
        QCOMPARE(e.file(1, 1), QByteArray("Typed first, then more"));
        QCOMPARE(e.file(0, 1), before0);
        QCOMPARE(e.file(5, 1), QByteArray("The last section"));
        QVERIFY(!QFile::exists(e.w->state().work.filePath(SectionFiles::paragraphFile(Slots::ParkingSlot, 1))));
    }

    // Choosing a page from the dropped-down page list is no edit, by the
    // keys as by the mouse: the site stays unmodified, Exit asks nothing, and
    // the keys typed after it reach no hidden editor.
    void choosingAPageIsNoEdit_data()
    {
        QTest::addColumn<bool>("byKeys");
        QTest::newRow("Down and Return") << true;
        QTest::newRow("a click") << false;
    }
    void choosingAPageIsNoEdit()
    {
        QFETCH(bool, byKeys);
        EditingWindow e(EditingWindow::AsTheProgram, {MainWindowTest::pageStore("shop.html", {"Our range"})});
        QComboBox *pages = e.w->pageList();
        pages->hidePopup(); // dropped down by the open
        QTRY_VERIFY(!pages->view()->isVisible());
        // The user opens a paragraph, then goes to the page list without typing.
        e.click(0, 1);
        QVERIFY(e.current()->hasFocus());
        QTest::mouseClick(pages, Qt::LeftButton, {}, pages->rect().center());
        QTRY_VERIFY(pages->view()->isVisible());
        e.w->runDeferredNow();
        QCOMPARE(e.w->state().modified, qint16(NotModified));

        QWindow *popup = pages->view()->window()->windowHandle();
        QCOMPARE(QGuiApplication::focusWindow(), popup);
        // As on an X server: while its dropped-down list has the keyboard,
        // the main window is not the active one, so the switch that the
        // choice runs cannot give the focus to any control of it for real.
        QApplication::setActiveWindow(nullptr);
        if (byKeys) {
            pressOnKeyboard(popup, Qt::Key_Down);
            pressOnKeyboard(popup, Qt::Key_Return, QStringLiteral("\r"));
        } else {
            QAbstractItemView *view = pages->view();
            const QPoint at = view->visualRect(view->model()->index(1, 0)).center();
            QTest::mouseMove(view->viewport(), at);
            QTest::qWait(QApplication::doubleClickInterval()); // a release this soon would be the opening click's
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
        }
        QTRY_VERIFY(!pages->view()->isVisible());
        QCOMPARE(pages->currentText(), QStringLiteral("shop.html"));
        QCOMPARE(e.page().slot(0).paragraph(1).caption, QByteArray("Our range"));
        e.w->runDeferredNow();
        QCOMPARE(e.w->state().modified, qint16(NotModified));

        // The window system hands the next key to the main window, the list
        // closed (on an X server the very Return that chose the page comes
        // there that way): it goes to no hidden editor.
        typeOnKeyboard(e.w.get(), QStringLiteral("q"));
        e.w->runDeferredNow();
        QCOMPARE(e.w->state().modified, qint16(NotModified));
        for (EditorKind kind : {EditorKind::St, EditorKind::Strit, EditorKind::Stcen})
            QVERIFY(e.text(kind)->toPlainText().isEmpty());

        e.w->menuAction(QStringLiteral("exitmenu"))->trigger();
        QCOMPARE(e.f.dialogs.questions, QStringList());
    }

    // Adding a section empties the in-place editors. An editor that held
    // text writes it back to no section: the moved section keeps its text and
    // file, the new one gets an empty paragraph.
    void insertingASectionEmptiesTheEditors_data()
    {
        QTest::addColumn<QString>("arrow");
        QTest::addColumn<int>("fresh");
        QTest::newRow("below") << "down" << 1;
        QTest::newRow("above") << "up" << 0;
        QTest::newRow("left") << "toleft" << 0;
        QTest::newRow("right") << "toright" << 1;
    }
    void insertingASectionEmptiesTheEditors()
    {
        QFETCH(QString, arrow);
        QFETCH(int, fresh);
        EditingWindow e;
        SectionOptions *options = SectionOptions::install(e.w.get());
        options->runModal = [&](QDialog *dialog) {
            for (const QString &name : {QStringLiteral("addbut"), arrow}) {
                auto *button = dialog->findChild<QPushButton *>(name);
                QVERIFY2(button && button->isEnabled(), qPrintable(name));
                button->click();
            }
        };
        // Typing in the last section, then the first section's options.
        e.click(5, 1);
        auto *t = qobject_cast<QPlainTextEdit *>(e.current());
        QVERIFY(t);
        t->moveCursor(QTextCursor::End);
        QTest::keyClicks(t, QStringLiteral(", typed"));
        QTest::mouseClick(e.design(), Qt::LeftButton, {}, e.design()->optionsButtonRect(0).center());

        QCOMPARE(e.page().sectionCount(), 7);
        for (EditorKind kind : {EditorKind::St, EditorKind::Stcen, EditorKind::Strit})
            QCOMPARE(e.text(kind)->toPlainText(), QString());
        QCOMPARE(e.page().slot(6).paragraph(1).caption, QByteArray("The last section, typed"));
        QCOMPARE(e.file(6, 1), QByteArray("The last section, typed"));
        QCOMPARE(e.page().slot(fresh).paragraph(1).caption, QByteArray());
        const QByteArray freshFile = e.file(fresh, 1);
        QVERIFY2(freshFile.isEmpty() || freshFile == "<missing>", freshFile.constData());
        QCOMPARE(e.file(1 - fresh, 1), QByteArray("Welcome to the Quill Shop"));
    }

    void switchingPagesKeepsTypedText()
    {
        EditingWindow e;
        e.click(1, 1);
        auto *t = qobject_cast<QPlainTextEdit *>(e.current());
        t->selectAll();
        QTest::keyClicks(t, QStringLiteral("Saved with the page"));
        QVERIFY(e.w->saveShownPage());
        e.w->selectPage(QStringLiteral("index.html"));
        QCOMPARE(e.page().slot(1).paragraph(1).caption, QByteArray("Saved with the page"));
        QCOMPARE(e.file(1, 1), QByteArray("Saved with the page"));
        QVERIFY(!e.editing->textEditorOpen());
    }

    // The window as the user sees it, saved as an artefact: an open editor is
    // drawn over its label, the toolbar only beside a text editor, and the
    // selection frame around the section being edited.
    void screenshot()
    {
        EditingWindow e;
        e.w->resize(900, 600);
        // A steady text cursor: the window and the editor are drawn alike.
        const int flashTime = QApplication::cursorFlashTime();
        QApplication::setCursorFlashTime(0);
        const auto restore = qScopeGuard([flashTime] { QApplication::setCursorFlashTime(flashTime); });
        const auto grab = [](QWidget *w) { return w->grab().toImage().convertToFormat(QImage::Format_RGB32); };
        // Where a child of the window is drawn in a grab of the window.
        const auto placeOf = [&](QWidget *child) { return QRect(child->mapTo(e.w.get(), QPoint(0, 0)), child->size()); };
        const auto frameDrawn = [&](const QImage &shot, int slot) {
            const QRect box = e.design()->boxRect(slot);
            const QPoint at = e.design()->mapTo(e.w.get(), QPoint(box.left() + 1, box.center().y()));
            return shot.pixelColor(at) == Colors::toQColor(Parame::FrameColor);
        };

        e.click(0, 2);
        e.w->runDeferredNow();
        QTest::qWait(20);
        QImage shot = grab(e.w.get());
        QVERIFY(shot.save(artefactPath(QStringLiteral("open_editor.png"))));
        QWidget *editor = e.current();
        QVERIFY(e.overLabel(editor, 0, 2));
        QCOMPARE(shot.copy(placeOf(editor)), grab(editor));
        QCOMPARE(shot.copy(placeOf(e.w->toolbarHost())), grab(e.w->toolbarHost()));
        QVERIFY(frameDrawn(shot, 0));
        QVERIFY(!frameDrawn(shot, 3));

        e.click(3, 1);
        e.w->runDeferredNow();
        shot = grab(e.w.get());
        QVERIFY(shot.save(artefactPath(QStringLiteral("open_list.png"))));
        QWidget *list = e.current();
        QVERIFY(list != editor);
        QVERIFY(e.overLabel(list, 3, 1));
        const QRect inside = list->rect().adjusted(2, 2, -2, -2); // its rounded corners show what lies behind
        QCOMPARE(shot.copy(placeOf(list)).copy(inside), grab(list).copy(inside));
        // The toolbar's place shows the bare strip.
        const QRect toolbar = placeOf(e.w->toolbarHost());
        QCOMPARE(shot.pixelColor(toolbar.center()), shot.pixelColor(toolbar.right() + 10, toolbar.center().y()));
        QVERIFY(frameDrawn(shot, 3));
        QVERIFY(!frameDrawn(shot, 0));
    }
};

QTEST_MAIN(TestEditingWindow)
#include "test_editingwindow.moc"
