#pragma once

#include "design/layouthooks.h"
#include "editing/editorsession.h"

#include <QObject>
#include <array>
#include <functional>
#include <optional>

class FormattingToolbar;
class InPlaceList;
class InPlaceTextEditor;
class QComboBox;
class QPoint;
class AppWindow;
class QWidget;

// The in-place editing of the design window: the five editors over the
// paragraph labels, the formatting toolbar in the main window's strip and the
// paragraph-count buttons. It plugs itself into the main window's hooks
// (editor open, toolbar in step, hide, park, open a paragraph) and answers the
// design window's label clicks.
class EditingController : public QObject
{
    Q_OBJECT

public:
    static EditingController *install(AppWindow *window);
    static EditingController *of(const AppWindow *window);

    // Opens paragraph 1..3 of a slot in its editor (the label click).
    void openParagraph(int slot, int paragraph);
    // Hides the editor opened last.
    void hideEditor();
    // The design window as a page load leaves it, then paragraph 1 of the
    // parking slot opened.
    void parkEditor();
    // One of the three text editors is shown.
    bool textEditorOpen() const;
    // B, I, U and the alignment buttons follow the open text editor; an
    // alignment button selected here runs its command.
    void syncToolbar();
    // Sets the three text editors' texts to empty (each that held text runs its
    // change pass), as inserting a section does; emptyCurrentEditor only the
    // editor opened last.
    void emptyTextEditors();
    void emptyCurrentEditor();

    // The toolbar's commands.
    void fontChosen(const QString &fontName);
    void sizeChosen(const QString &code);
    void boldClicked();
    void italicClicked();
    void underlineClicked();
    void alignmentChosen(int alignment);
    void textColorClicked();
    void backColorClicked();
    // A paragraph-count button became selected.
    void paragraphCountChosen(int count);

    EditorSession &session() { return m_session; }
    QWidget *editor(EditorKind kind) const;
    InPlaceTextEditor *textEditor(EditorKind kind) const;
    InPlaceList *list(EditorKind kind) const;
    // The text editor in use when it is shown (the design window's active
    // control), else nullptr.
    InPlaceTextEditor *editorInUse() const;
    FormattingToolbar *toolbar() const { return m_toolbar; }
    // The layout hooks of the editors: the design window's, and a caption
    // change of paragraph 1 or 3 closes the list that edits it.
    LayoutHooks layoutHooks();

    // Tests: a stand-in for the colour selector (heading, starting colour,
    // the colour "Transparent" picks or nothing when it is not offered).
    using ColorChooser = std::function<std::optional<qint32>(const QString &, qint32, std::optional<qint32>)>;
    void setColorChooser(ColorChooser chooser) { m_colorChooser = std::move(chooser); }
    // Whether an opened list drops its items down (on by default).
    void setDropDownLists(bool on) { m_dropDown = on; }

private:
    explicit EditingController(AppWindow *window);
    void textChanged(EditorKind kind);
    void textFocusGained(EditorKind kind);
    // Puts "?" in the editor for each character Windows-1252 cannot hold.
    void showAsFiled(InPlaceTextEditor *e);
    void keyPressed();
    void listChosen(EditorKind kind);
    void listFocusLost(EditorKind kind);
    void hideWidget(EditorKind kind);
    void placeWidget(EditorKind kind);
    void styleWidget(EditorKind kind, int slot, int paragraph);
    void setEditorText(EditorKind kind, const QString &text);
    QString editorText(EditorKind kind) const;
    void setUndoEnabled(bool on);
    void showOpenedEditor(EditorKind kind);
    void watchToolbarAndStrip();
    void stripPressed(const QPoint &at);
    void reopen();
    void layoutCurrent();
    void refitCurrentEditor();
    void reportWrite(bool ok, const QString &error);
    void reportUnread(int slot, const QString &failure);
    static void showInList(QComboBox *list, const QString &text);
    void styleCommand(const std::function<void(QFont &)> &onEditor, const std::function<bool()> &onLabel);
    std::optional<qint32> chooseColor(const QString &heading, qint32 initial, std::optional<qint32> transparent);

    AppWindow *m_window;
    EditorSession m_session;
    std::array<QWidget *, EditorKinds::Count> m_editors{};
    FormattingToolbar *m_toolbar = nullptr;
    ColorChooser m_colorChooser;
    bool m_dropDown = true;
    bool m_inLostFocus = false;
    bool m_writeErrorShown = false;
    // The read failure told last, not told again before a paragraph opens
    // (a working folder that is a link fails every paragraph the same way).
    QString m_unreadTold;
};
