#include "editing/editingcontroller.h"

#include "appwindow/appwindow.h"
#include "colorselector/colorselector.h"
#include "design/designwindow.h"
#include "design/layoutengine.h"
#include "design/paragraphcountgroup.h"
#include "dialogs/userdialogs.h"
#include "editing/editrules.h"
#include "editing/formatcommands.h"
#include "editing/formattingtoolbar.h"
#include "editing/inplacelist.h"
#include "editing/inplacetexteditor.h"
#include "model/htmlcolor.h"
#include "model/sectionfiles.h"
#include "model/win1252.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextCursor>
#include <QTimer>

namespace {
constexpr const char *ControllerProperty = "qmEditingController";

const QString EmailMessage = QStringLiteral(
    "You already have an E-Mail Input section on this page. You can only have one per page.");

// Hands the events of one type that reach the watched objects to a handler
// first; the handler's true takes the event, so it never reaches them.
class EventHook : public QObject
{
public:
    using Handler = std::function<bool(QEvent *)>;

    EventHook(QObject *owner, QEvent::Type type, std::initializer_list<QObject *> watched, Handler handler)
        : QObject(owner), m_type(type), m_handler(std::move(handler))
    {
        for (QObject *o : watched)
            o->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override { return event->type() == m_type && m_handler(event); }

private:
    QEvent::Type m_type;
    Handler m_handler;
};

// Takes the events of a type from the watched objects where `takes` says so.
template<typename Event>
void takeEvents(QObject *owner, QEvent::Type type, std::initializer_list<QObject *> watched,
                std::function<bool(const Event &)> takes)
{
    new EventHook(owner, type, watched,
                  [takes = std::move(takes)](QEvent *e) { return takes(*static_cast<const Event *>(e)); });
}

// Runs `run` on the events of a type before they reach the watched objects.
template<typename Event>
void onEvents(QObject *owner, QEvent::Type type, std::initializer_list<QObject *> watched,
              std::function<void(const Event &)> run)
{
    new EventHook(owner, type, watched, [run = std::move(run)](QEvent *e) {
        run(*static_cast<const Event *>(e));
        return false;
    });
}

bool isEnter(const QKeyEvent &key)
{
    return key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter;
}

// A key that would step a toolbar list to another entry, or apply the entry
// its text box names, without a choice from the dropped-down list. Alt+Down
// drops the list down.
bool stepsWithoutAChoice(const QKeyEvent &key)
{
    switch (key.key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
        return !(key.modifiers() & Qt::AltModifier);
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        return true;
    default:
        return isEnter(key);
    }
}
} // namespace

// ---------------------------------------------------------------------------
// Installing.

EditingController *EditingController::install(AppWindow *window)
{
    if (EditingController *existing = of(window))
        return existing;
    return new EditingController(window);
}

EditingController *EditingController::of(const AppWindow *window)
{
    if (!window)
        return nullptr;
    return qobject_cast<EditingController *>(window->property(ControllerProperty).value<QObject *>());
}

EditingController::EditingController(AppWindow *window)
    : QObject(window), m_window(window)
{
    window->setProperty(ControllerProperty, QVariant::fromValue<QObject *>(this));
    DesignWindow *dw = window->designWindow();

    const struct { EditorKind kind; Qt::Alignment alignment; } texts[] = {
        {EditorKind::St, Qt::AlignLeft}, {EditorKind::Strit, Qt::AlignRight}, {EditorKind::Stcen, Qt::AlignHCenter}};
    for (const auto &t : texts) {
        auto *e = new InPlaceTextEditor(EditorKinds::objectName(t.kind), t.alignment, dw);
        m_editors[std::size_t(t.kind)] = e;
        const EditorKind kind = t.kind;
        connect(e, &QPlainTextEdit::textChanged, this, [this, kind] { textChanged(kind); });
        connect(e, &InPlaceTextEditor::focusGained, this, [this, kind] { textFocusGained(kind); });
        connect(e, &InPlaceTextEditor::keyPressed, this, [this] { keyPressed(); });
    }
    const struct { EditorKind kind; const QStringList &items; } lists[] = {
        {EditorKind::Intypes, EditRules::fieldKindItems()}, {EditorKind::Booly, EditRules::requiredFlagItems()}};
    for (const auto &l : lists) {
        auto *list = new InPlaceList(EditorKinds::objectName(l.kind), l.items, dw);
        m_editors[std::size_t(l.kind)] = list;
        const EditorKind kind = l.kind;
        connect(list, &QComboBox::currentIndexChanged, this, [this, kind] { listChosen(kind); });
        connect(list, &InPlaceList::focusGained, this, [this, kind] { listChosen(kind); });
        connect(list, &InPlaceList::focusLost, this, [this, kind] { listFocusLost(kind); });
    }

    // The formatting toolbar in its place on the strip.
    m_toolbar = new FormattingToolbar(window->toolbarHost());
    m_toolbar->move(0, 0);
    connect(m_toolbar->fontList(), &QComboBox::activated, this,
            [this](int index) { fontChosen(m_toolbar->fontList()->itemText(index)); });
    connect(m_toolbar->sizeList(), &QComboBox::activated, this,
            [this](int index) { sizeChosen(m_toolbar->sizeList()->itemText(index)); });
    connect(m_toolbar->boldButton(), &QPushButton::clicked, this, [this] { boldClicked(); });
    connect(m_toolbar->italicButton(), &QPushButton::clicked, this, [this] { italicClicked(); });
    connect(m_toolbar->underlineButton(), &QPushButton::clicked, this, [this] { underlineClicked(); });
    connect(m_toolbar->alignmentButtons(), &QButtonGroup::idToggled, this, [this](int id, bool on) {
        if (on)
            alignmentChosen(id);
    });
    connect(m_toolbar->textColorButton(), &QPushButton::clicked, this, [this] { textColorClicked(); });
    connect(m_toolbar->backColorButton(), &QPushButton::clicked, this, [this] { backColorClicked(); });
    watchToolbarAndStrip();

    connect(window->paragraphCountGroup(), &ParagraphCountGroup::countSelected, this,
            [this](int n) { paragraphCountChosen(n); });
    connect(dw, &DesignWindow::labelClicked, this, [this](int slot, int paragraph) { openParagraph(slot, paragraph); });

    MainWindowHooks &hooks = window->hooks();
    hooks.textEditorOpen = [this] { return textEditorOpen(); };
    hooks.syncToolbar = [this] { syncToolbar(); };
    // The selection the Edit menu and Link Selected Text look at is the
    // editor's in use, wherever the focus is (a toolbar list, a dialog).
    hooks.selectedTextLength = [this] {
        const InPlaceTextEditor *e = editorInUse();
        return e ? int(e->textCursor().selectedText().size()) : -1;
    };
    hooks.selectedText = [this] {
        const InPlaceTextEditor *e = editorInUse();
        return e ? e->textCursor().selectedText() : QString();
    };
    hooks.selectAll = [this] {
        if (InPlaceTextEditor *e = editorInUse())
            e->selectAll();
    };
    hooks.hideEditor = [this] { hideEditor(); };
    hooks.emptyTextEditors = [this] { emptyTextEditors(); };
    hooks.emptyCurrentEditor = [this] { emptyCurrentEditor(); };
    hooks.parkEditor = [this] { parkEditor(); };
    hooks.openParagraph = [this](int slot, int paragraph) { openParagraph(slot, paragraph); };
    window->refreshMenus();
}

QWidget *EditingController::editor(EditorKind kind) const
{
    return kind == EditorKind::None ? nullptr : m_editors[std::size_t(kind)];
}

InPlaceTextEditor *EditingController::textEditor(EditorKind kind) const
{
    return EditorKinds::isTextEditor(kind) ? static_cast<InPlaceTextEditor *>(editor(kind)) : nullptr;
}

InPlaceList *EditingController::list(EditorKind kind) const
{
    return EditorKinds::isList(kind) ? static_cast<InPlaceList *>(editor(kind)) : nullptr;
}

LayoutHooks EditingController::layoutHooks()
{
    LayoutHooks hooks = m_window->designWindow()->layoutHooks();
    hooks.afterCaptionChange = [this](int, int paragraph) {
        if (paragraph == 1)
            hideWidget(EditorKind::Intypes);
        else if (paragraph == 3)
            hideWidget(EditorKind::Booly);
    };
    return hooks;
}

// ---------------------------------------------------------------------------
// The editors' widgets.

QString EditingController::editorText(EditorKind kind) const
{
    if (InPlaceTextEditor *e = textEditor(kind))
        return e->typedText();
    if (InPlaceList *l = list(kind))
        return l->currentText();
    return QString();
}

void EditingController::setEditorText(EditorKind kind, const QString &text)
{
    // Setting the text an editor already holds runs nothing.
    if (InPlaceTextEditor *e = textEditor(kind)) {
        if (e->typedText() != text)
            e->setPlainText(text);
    } else if (InPlaceList *l = list(kind)) {
        l->selectText(text);
    }
}

void EditingController::hideWidget(EditorKind kind)
{
    QWidget *w = editor(kind);
    if (!w || w->isHidden())
        return;
    if (InPlaceList *l = list(kind))
        l->hidePopup();
    // The focus leaves the editor first (a list runs its focus-loss handling),
    // so it does not wander to another control of the window. An editor
    // given the focus while its window was not the active one (a page chosen
    // from the page list's own drop-down) only holds the window's focus for
    // later: it lets go of that too, or the window's next key would go to it
    // hidden.
    if (w->hasFocus() || w->window()->focusWidget() == w)
        w->clearFocus();
    w->hide();
}

void EditingController::placeWidget(EditorKind kind)
{
    QWidget *w = editor(kind);
    if (!w)
        return;
    const EditorBox &b = m_session.box(kind);
    const int height = EditorKinds::isList(kind) ? w->sizeHint().height() : DesignWindow::toPixels(b.height);
    const QRect r(DesignWindow::toPixels(b.left), DesignWindow::toPixels(b.top), DesignWindow::toPixels(b.width), height);
    if (w->geometry() != r)
        w->setGeometry(r);
}

void EditingController::styleWidget(EditorKind kind, int slot, int paragraph)
{
    QWidget *w = editor(kind);
    if (!w || !Page::isSlot(slot))
        return;
    const Paragraph &p = m_window->page().slot(slot).paragraph(paragraph);
    QPalette pal = w->palette();
    pal.setColor(QPalette::Text, Colors::toQColor(p.foreColor));
    pal.setColor(QPalette::ButtonText, Colors::toQColor(p.foreColor));
    pal.setColor(QPalette::Base, Colors::toQColor(p.backColor));
    pal.setColor(QPalette::Button, Colors::toQColor(p.backColor));
    w->setPalette(pal);
    QFont f(Win1252::toUnicode(p.fontName));
    f.setItalic(p.italic);
    f.setBold(p.bold);
    f.setUnderline(p.underline);
    if (p.fontSize > 0)
        f.setPointSizeF(p.fontSize);
    w->setFont(f);
}

void EditingController::reportWrite(bool ok, const QString &error)
{
    if (ok) {
        // Told again only once the working folder has caught up: a paragraph
        // left as it was (its file unchanged, or the text kept for it) is
        // no news.
        if (m_window->state().work.unwrittenFiles().isEmpty())
            m_writeErrorShown = false;
        return;
    }
    // Shown once until a write succeeds again, not at every key.
    if (m_writeErrorShown)
        return;
    m_writeErrorShown = true;
    UserDialogs::instance().message(m_window,
                                    QStringLiteral("The paragraph could not be saved in the working folder: %1")
                                        .arg(error),
                                    UserDialogs::WarningIcon);
}

void EditingController::reportUnread(int slot, const QString &failure)
{
    // The parking place's paragraph is opened by the program, never shown.
    if (slot == Slots::ParkingSlot || failure == m_unreadTold)
        return;
    m_unreadTold = failure;
    UserDialogs::instance().message(m_window, QStringLiteral("The paragraph could not be opened: %1").arg(failure),
                                    UserDialogs::WarningIcon);
}

void EditingController::layoutCurrent()
{
    LayoutSections(m_window->page(), m_window->state(), m_window->measurer(), layoutHooks());
    m_window->designWindow()->refresh();
}

// ---------------------------------------------------------------------------
// Opening a paragraph.

void EditingController::openParagraph(int slot, int paragraph)
{
    if (!Page::isSlot(slot) || paragraph < 1 || paragraph > 3)
        return;
    Page &page = m_window->page();
    ProgramState &state = m_window->state();
    DesignWindow *dw = m_window->designWindow();

    // 1. The section becomes the current one.
    state.currentSection = qint16(slot);

    // 2. The selection frame and the paragraph-count buttons follow it. A
    // count button selected here opens paragraph 1 of this slot first, through
    // this same operation; that open has finished before step 3.
    dw->parame(state, m_window->paragraphCountGroup());

    // 3. The section's box does not redraw while the editor is loaded,
    // dressed and placed; the rest of the window does (a message shown
    // meanwhile has the page drawn behind it).
    dw->setBoxRedraw(slot, false);

    // 4. Undo is off, and the editor opened last is hidden (a list with the
    // focus runs its focus-loss handling, the new slot already current).
    setUndoEnabled(false);
    hideWidget(m_session.currentEditBox);

    // 5. Paragraph 1 only: the field-kind list is hidden.
    if (paragraph == 1)
        hideWidget(EditorKind::Intypes);

    // 7 first: the paragraph's text, from its file ("" when there is none).
    // A file that cannot be read is not opened for typing, which would
    // write what was typed over the text it holds: nothing is loaded, no
    // editor writes, and the user hears which file and why.
    const WorkFileRead read = EditorSession::readParagraph(state.work, slot, paragraph);
    if (!read.givesText()) {
        m_session.loadingEditor = 0;
        m_session.editParagraph = 0;
        state.currentParagraph = qint16(paragraph);
        dw->setBoxRedraw(slot, true);
        dw->refresh();
        m_window->requestDeferred();
        reportUnread(slot, state.work.readFailure(SectionFiles::paragraphFile(slot, paragraph), read));
        return;
    }
    m_unreadTold.clear();

    // 6. Loading begins: the paragraph opened is the one the editor writes.
    m_session.loadingEditor = 1;
    state.currentSection = qint16(slot);
    state.currentParagraph = qint16(paragraph);
    m_session.editParagraph = qint16(paragraph);

    const QString text = EditRules::fromParagraphText(read.bytes);

    // 8, 9. The editor: the text editor of the label's alignment, or the list
    // of an input field's kind (paragraph 1) or required flag (paragraph 3).
    const EditorKind kind = EditRules::chooseEditor(page.slot(slot), paragraph);
    m_session.currentEditBox = kind;
    if (EditorKinds::isList(kind))
        m_session.listSlot = slot;

    // 10. The text goes in; a text editor whose text changes runs its change
    // pass at once. The edits of the paragraph opened before cannot be undone
    // into this one.
    setEditorText(kind, text);
    if (InPlaceTextEditor *e = textEditor(kind))
        e->document()->clearUndoRedoStacks();

    // 11. The label's colours and font.
    styleWidget(kind, slot, paragraph);

    // 12. Paragraphs 2 and 3 only: the editor over the label. Paragraph 1's
    // editor is fitted when it takes the focus.
    if (paragraph != 1) {
        m_session.fitOverLabel(page, kind, slot, paragraph);
        placeWidget(kind);
    }

    // 13. The size list shows the label's size.
    QComboBox *sizes = m_toolbar->sizeList();
    showInList(sizes, EditRules::sizeListText(page.slot(slot).paragraph(paragraph).fontSize, sizes->currentText()));

    // 14. The editor shown with the focus: its focus handling runs.
    showOpenedEditor(kind);

    // 15. The box redraws again; the design window shows the model as the
    // open left it.
    dw->setBoxRedraw(slot, true);
    dw->refresh();
    m_window->requestDeferred();
}

void EditingController::setUndoEnabled(bool on)
{
    if (QAction *undo = m_window->menuAction(QStringLiteral("undomenu")))
        undo->setEnabled(on);
}

void EditingController::showOpenedEditor(EditorKind kind)
{
    QWidget *w = editor(kind);
    w->show();
    w->raise();
    w->setFocus(Qt::OtherFocusReason);
    // A list drops its items down once the open has returned.
    if (InPlaceList *l = list(kind); l && m_dropDown) {
        QPointer<InPlaceList> guard(l);
        QTimer::singleShot(0, l, [guard] {
            if (guard && guard->isVisible())
                guard->showPopup();
        });
    }
}

void EditingController::hideEditor()
{
    hideWidget(m_session.currentEditBox);
    m_window->requestDeferred();
}

void EditingController::parkEditor()
{
    // A page load leaves the editors empty and hidden with nothing opened.
    for (EditorKind kind : {EditorKind::St, EditorKind::Strit, EditorKind::Stcen, EditorKind::Intypes, EditorKind::Booly}) {
        hideWidget(kind);
        QWidget *w = editor(kind);
        const QSignalBlocker block(w);
        if (InPlaceTextEditor *e = textEditor(kind))
            e->clear();
        else if (InPlaceList *l = list(kind))
            l->setCurrentIndex(-1);
    }
    m_session.reset();
    openParagraph(Slots::ParkingSlot, 1);
}

InPlaceTextEditor *EditingController::editorInUse() const
{
    InPlaceTextEditor *e = textEditor(m_session.currentEditBox);
    return e && !e->isHidden() ? e : nullptr;
}

bool EditingController::textEditorOpen() const
{
    for (EditorKind kind : {EditorKind::St, EditorKind::Strit, EditorKind::Stcen})
        if (!editor(kind)->isHidden())
            return true;
    return false;
}

void EditingController::emptyTextEditors()
{
    for (EditorKind kind : {EditorKind::St, EditorKind::Stcen, EditorKind::Strit})
        setEditorText(kind, QString());
}

void EditingController::emptyCurrentEditor()
{
    if (EditorKinds::isTextEditor(m_session.currentEditBox))
        setEditorText(m_session.currentEditBox, QString());
}

// ---------------------------------------------------------------------------
// The text editors' handlers.

void EditingController::textChanged(EditorKind kind)
{
    Page &page = m_window->page();
    ProgramState &state = m_window->state();
    const bool loading = m_session.loadingEditor == 1;

    // The editor shows the text as it is filed: a character Windows-1252
    // cannot hold is a "?" there too as soon as it comes in, typed or pasted.
    // The replacement runs a whole nested pass first.
    if (InPlaceTextEditor *e = textEditor(kind))
        showAsFiled(e);

    // The shop-item filter works on the editor opened last; replacing its
    // text runs a whole nested pass first.
    const EditorKind current = m_session.currentEditBox;
    if (EditorKinds::isTextEditor(current) && Page::isSlot(state.currentSection)) {
        const SectionSlot &slot = page.slot(state.currentSection);
        const QString typed = editorText(current);
        if (const std::optional<QString> kept = EditRules::filterShopItemInput(slot, state.currentParagraph, typed)) {
            // The caret stays where the removed characters were, so typing
            // goes on there.
            InPlaceTextEditor *e = textEditor(current);
            const QString before = typed.left(e->textCursor().position());
            const qsizetype caret =
                EditRules::filterShopItemInput(slot, state.currentParagraph, before).value_or(before).size();
            e->setPlainText(*kept);
            QTextCursor cursor = e->textCursor();
            cursor.setPosition(int(std::min(caret, kept->size())));
            e->setTextCursor(cursor);
        }
    }

    QString error;
    const bool ok = m_session.changePass(page, state, m_window->measurer(), layoutHooks(), kind, editorText(kind),
                                         loading, &error);
    placeWidget(kind);
    m_window->designWindow()->refresh();
    reportWrite(ok, error);
}

void EditingController::showAsFiled(InPlaceTextEditor *e)
{
    const QList<std::pair<qsizetype, qsizetype>> unstorable = EditRules::unstorableCharacters(e->typedText());
    if (unstorable.isEmpty())
        return;
    // Each such character becomes "?" in place: the caret and the selection
    // move with the text around them, and the replacement joins the edit
    // that brought the characters in, so one Undo takes back both.
    QTextCursor cursor(e->document());
    cursor.joinPreviousEditBlock();
    for (auto it = unstorable.crbegin(); it != unstorable.crend(); ++it) {
        cursor.setPosition(int(it->first));
        cursor.setPosition(int(it->first + it->second), QTextCursor::KeepAnchor);
        cursor.insertText(QStringLiteral("?"));
    }
    cursor.endEditBlock();
}

void EditingController::textFocusGained(EditorKind kind)
{
    InPlaceTextEditor *e = textEditor(kind);
    showInList(m_toolbar->fontList(), e->font().family());
    textChanged(kind);
    layoutCurrent();
    refitCurrentEditor();
    m_window->requestDeferred();
}

void EditingController::refitCurrentEditor()
{
    // The layout re-measures the label (a new font or size) but moves no
    // editor: the open editor is put back over its label.
    const ProgramState &state = m_window->state();
    const EditorKind kind = m_session.currentEditBox;
    if (!EditorKinds::isTextEditor(kind) || editor(kind)->isHidden())
        return;
    m_session.fitOverLabel(m_window->page(), kind, state.currentSection, state.currentParagraph);
    placeWidget(kind);
}

void EditingController::keyPressed()
{
    setUndoEnabled(true);
    m_window->state().modified = UnsavedChanges;
    m_window->requestDeferred();
}

// ---------------------------------------------------------------------------
// The list editors' handlers.

void EditingController::listChosen(EditorKind kind)
{
    QString error;
    const bool ok = m_session.listChoice(m_window->page(), m_window->state(), m_window->measurer(), layoutHooks(), kind,
                                         editorText(kind), &error);
    placeWidget(kind);
    m_window->designWindow()->refresh();
    reportWrite(ok, error);
    m_window->requestDeferred();
}

void EditingController::listFocusLost(EditorKind kind)
{
    if (m_inLostFocus)
        return;
    m_inLostFocus = true;
    hideWidget(kind);
    if (kind == EditorKind::Intypes && EditRules::countEmailFields(m_window->page()) >= 2) {
        UserDialogs::instance().message(m_window, EmailMessage, UserDialogs::InformationIcon);
        // The section the list was opened for becomes a text box.
        const int slot = m_session.listSlot;
        if (Page::isSlot(slot)) {
            const QByteArray textBox = QByteArrayLiteral("TEXTBOX");
            ProgramState &state = m_window->state();
            SetParagraphCaption(m_window->page(), state, m_window->measurer(), slot, 1, textBox, layoutHooks());
            {
                const QSignalBlocker block(list(kind));
                list(kind)->selectText(QString::fromLatin1(textBox));
            }
            QString error;
            reportWrite(EditorSession::fileParagraph(state, slot, 1, textBox, &error), error);
            state.modified = UnsavedChanges;
            m_window->designWindow()->refresh();
        }
    }
    m_inLostFocus = false;
    m_window->requestDeferred();
}

// ---------------------------------------------------------------------------
// The formatting toolbar.

void EditingController::reopen()
{
    const ProgramState &state = m_window->state();
    if (state.currentParagraph >= 1 && state.currentParagraph <= 3)
        openParagraph(state.currentSection, state.currentParagraph);
}

void EditingController::styleCommand(const std::function<void(QFont &)> &onEditor, const std::function<bool()> &onLabel)
{
    if (QWidget *w = editor(m_session.currentEditBox)) {
        QFont f = w->font();
        onEditor(f);
        w->setFont(f);
    }
    if (!onLabel())
        return;
    reopen();
    layoutCurrent();
    refitCurrentEditor();
    m_window->state().modified = UnsavedChanges;
    m_window->requestDeferred();
}

void EditingController::fontChosen(const QString &fontName)
{
    m_window->designWindow()->setSelection(Slots::NoSection);
    const QByteArray name = Win1252::fromUnicode(fontName);
    styleCommand([&](QFont &f) { f.setFamily(fontName); },
                 [&] { return FormatCommands::setFontName(m_window->page(), m_window->state(), name); });
}

void EditingController::sizeChosen(const QString &code)
{
    const std::optional<float> points = EditRules::sizeCodePoints(code);
    if (!points)
        return;
    styleCommand([&](QFont &f) { f.setPointSizeF(*points); },
                 [&] { return FormatCommands::setFontSize(m_window->page(), m_window->state(), *points); });
}

void EditingController::boldClicked()
{
    QPushButton *b = m_toolbar->boldButton();
    const bool on = b->isChecked();
    FormattingToolbar::showState(b, on);
    styleCommand([&](QFont &f) { f.setBold(on); },
                 [&] { return FormatCommands::setBold(m_window->page(), m_window->state(), on); });
}

void EditingController::italicClicked()
{
    QPushButton *b = m_toolbar->italicButton();
    const bool on = b->isChecked();
    FormattingToolbar::showState(b, on);
    styleCommand([&](QFont &f) { f.setItalic(on); },
                 [&] { return FormatCommands::setItalic(m_window->page(), m_window->state(), on); });
}

void EditingController::underlineClicked()
{
    QPushButton *b = m_toolbar->underlineButton();
    const bool on = b->isChecked();
    FormattingToolbar::showState(b, on);
    styleCommand([&](QFont &f) { f.setUnderline(on); },
                 [&] { return FormatCommands::setUnderline(m_window->page(), m_window->state(), on); });
}

void EditingController::alignmentChosen(int alignment)
{
    hideWidget(m_session.currentEditBox);
    if (FormatCommands::setAlignment(m_window->page(), m_window->state(), qint16(alignment)))
        reopen();
    m_window->requestDeferred();
}

std::optional<qint32> EditingController::chooseColor(const QString &heading, qint32 initial,
                                                     std::optional<qint32> transparent)
{
    if (m_colorChooser)
        return m_colorChooser(heading, initial, transparent);
    return ColorSelector::pick(m_window, heading, initial, transparent);
}

void EditingController::textColorClicked()
{
    QWidget *w = editor(m_session.currentEditBox);
    if (!w)
        return;
    const qint32 current = Colors::fromQColor(w->palette().color(QPalette::Text));
    const std::optional<qint32> chosen = chooseColor(QStringLiteral("Paragraph Text Color"), current, std::nullopt);
    if (!chosen)
        return;
    QPalette pal = w->palette();
    pal.setColor(QPalette::Text, Colors::toQColor(*chosen));
    w->setPalette(pal);
    FormatCommands::setTextColor(m_window->page(), m_window->state(), *chosen);
    m_window->state().modified = UnsavedChanges;
    m_window->designWindow()->refresh();
    m_window->requestDeferred();
}

void EditingController::backColorClicked()
{
    QWidget *w = editor(m_session.currentEditBox);
    if (!w)
        return;
    const qint32 current = Colors::fromQColor(w->palette().color(QPalette::Base));
    const std::optional<qint32> chosen = chooseColor(QStringLiteral("Paragraph Background Color"), current,
                                                     m_window->page().settings.backgroundColor);
    if (!chosen)
        return;
    QPalette pal = w->palette();
    pal.setColor(QPalette::Base, Colors::toQColor(*chosen));
    w->setPalette(pal);
    FormatCommands::setBackColor(m_window->page(), m_window->state(), *chosen);
    m_window->state().modified = UnsavedChanges;
    m_window->designWindow()->refresh();
    m_window->requestDeferred();
}

void EditingController::syncToolbar()
{
    const EditorKind kind = m_session.currentEditBox;
    InPlaceTextEditor *e = textEditor(kind);
    if (!e || e->isHidden())
        return;
    const QFont f = e->font();
    FormattingToolbar::showState(m_toolbar->boldButton(), f.bold());
    FormattingToolbar::showState(m_toolbar->italicButton(), f.italic());
    FormattingToolbar::showState(m_toolbar->underlineButton(), f.underline());
    const int alignment = kind == EditorKind::Strit ? AlignRight : kind == EditorKind::Stcen ? AlignCentre : AlignLeft;
    QRadioButton *button = m_toolbar->alignmentButton(alignment);
    if (!button->isChecked())
        button->setChecked(true); // runs the alignment command
}

// ---------------------------------------------------------------------------
// The paragraph-count buttons and the bare strip.

void EditingController::paragraphCountChosen(int count)
{
    Page &page = m_window->page();
    ProgramState &state = m_window->state();
    const int slot = state.currentSection;
    if (!Page::isSlot(slot))
        return;
    if (count >= 1) {
        FormatCommands::setParagraphCount(page, slot, count);
        if (state.busyState == Idle)
            state.modified = UnsavedChanges;
        openParagraph(slot, 1);
        m_window->designWindow()->refresh();
    } else {
        page.slot(slot).paragraph(2).visible = false;
        page.slot(slot).paragraph(3).visible = false;
        if (state.busyState == Idle)
            state.modified = UnsavedChanges;
        openParagraph(slot, 1);
        page.slot(slot).paragraph(1).visible = false;
        hideWidget(m_session.currentEditBox);
        m_window->paragraphCountGroup()->selectCount(0);
        m_window->designWindow()->refresh();
    }
    m_window->requestDeferred();
}

void EditingController::showInList(QComboBox *list, const QString &text)
{
    // The entry shown is the one chosen, so the dropped-down list starts at
    // it; showing runs no command.
    const QSignalBlocker block(list);
    list->setCurrentIndex(list->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive));
    list->setEditText(text);
}

// ---------------------------------------------------------------------------
// Presses, keys and focus on the toolbar and the strip.

void EditingController::watchToolbarAndStrip()
{
    QComboBox *fonts = m_toolbar->fontList();
    QComboBox *sizes = m_toolbar->sizeList();

    // Only a choice from a list runs its command (a click or Enter on an
    // entry of the dropped-down list): typing a name or a size and pressing
    // Enter, the mouse wheel and the arrow keys over a list apply nothing.
    takeEvents<QWheelEvent>(this, QEvent::Wheel, {fonts, sizes}, [](const QWheelEvent &) { return true; });
    takeEvents<QKeyEvent>(this, QEvent::KeyPress, {fonts, sizes}, stepsWithoutAChoice);
    takeEvents<QKeyEvent>(this, QEvent::KeyPress, {fonts->lineEdit(), sizes->lineEdit()}, isEnter);

    // The font list is filled when it first takes the focus.
    onEvents<QFocusEvent>(this, QEvent::FocusIn, {fonts}, [this](const QFocusEvent &) { m_toolbar->fillFontList(); });

    // A press on an alignment button or on the group's background marks the
    // site modified, even when the alignment stays as it is.
    onEvents<QMouseEvent>(this, QEvent::MouseButtonPress,
                          {m_toolbar->alignmentGroup(), m_toolbar->alignmentButton(0), m_toolbar->alignmentButton(1),
                           m_toolbar->alignmentButton(2)},
                          [this](const QMouseEvent &) { m_window->state().modified = UnsavedChanges; });

    onEvents<QMouseEvent>(this, QEvent::MouseButtonPress, {m_window->strip()},
                          [this](const QMouseEvent &press) { stripPressed(press.position().toPoint()); });
}

void EditingController::stripPressed(const QPoint &at)
{
    // A click on the bare strip closes the editor. A press on the background
    // of a group on the strip (the toolbar, the alignment or paragraph-count
    // group) reaches the strip too, as the groups leave it unhandled, but it
    // belongs to that group.
    const QWidget *child = m_window->strip()->childAt(at);
    if (!child || !child->isEnabled())
        hideEditor();
}
