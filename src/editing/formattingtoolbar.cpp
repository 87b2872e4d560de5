/*
 * Builds the formatting toolbar's widgets at fixed pixel places and gives access to them; the
 * controller connects to their signals and writes their states back. showState updates a style
 * button without emitting, so a write-back does not run a command again. fillFontList fills the
 * font list once from the system font database, while keeping the text it showed.
 */
#include "editing/formattingtoolbar.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {
// The one font family used by the toolbar, at a given point size.
QFont arial(qreal points)
{
    QFont f(QStringLiteral("Arial"));
    f.setPointSizeF(points);
    return f;
}
} // namespace

FormattingToolbar::FormattingToolbar(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("formattingToolbar"));
    // 8.25 points is the toolbar's default font for every child that sets no font of its own.
    setFont(arial(8.25));

    m_fontList = new QComboBox(this);
    m_fontList->setObjectName(QStringLiteral("fontList"));
    m_fontList->setEditable(true);
    // NoInsert keeps typed text out of the list, so the list holds only the entries added to it.
    m_fontList->setInsertPolicy(QComboBox::NoInsert);
    // The font list stays empty until fillFontList runs, so only its edit text shows "Arial" at
    // first.
    m_fontList->setEditText(QStringLiteral("Arial"));
    m_fontList->setGeometry(0, 0, 150, 23);
    m_fontList->setToolTip(QStringLiteral("Font"));

    m_sizeList = new QComboBox(this);
    m_sizeList->setObjectName(QStringLiteral("fontSizeList"));
    m_sizeList->setEditable(true);
    m_sizeList->setInsertPolicy(QComboBox::NoInsert);
    for (int i = 1; i <= 7; ++i)
        m_sizeList->addItem(QString::number(i));
    // The entries 1 to 7 are size numbers, not points, and "2" is the size shown at start.
    m_sizeList->setEditText(QStringLiteral("2"));
    m_sizeList->setGeometry(154, 0, 45, 23);
    m_sizeList->setToolTip(QStringLiteral("Font size"));

    // Only a choice from a dropped-down list runs a command. An editable combo
    // box would also choose the entry its text box names when that box
    // finishes editing (the focus leaving it, or the list dropping down), so
    // its text box is cut off from that.
    for (QComboBox *list : {m_fontList, m_sizeList})
        QObject::disconnect(list->lineEdit(), SIGNAL(editingFinished()), list, nullptr);
    // A click or Tab gives a list the keys; the mouse wheel over it does not
    // (a combo box's own policy would take the focus from the paragraph
    // being typed, though the wheel changes nothing here).
    for (QComboBox *list : {m_fontList, m_sizeList})
        list->setFocusPolicy(Qt::StrongFocus);

    // Style buttons never take the focus, so clicking one leaves the keyboard in the paragraph
    // being edited.
    auto styleButton = [this](const char *name, const char *caption, int x) {
        auto *b = new QPushButton(QLatin1String(caption), this);
        b->setObjectName(QLatin1String(name));
        b->setCheckable(true);
        b->setFocusPolicy(Qt::NoFocus);
        b->setGeometry(x, 0, 23, 23);
        b->setFont(arial(9.75));
        return b;
    };
    m_bold = styleButton("b1", "B", 203);
    m_italic = styleButton("b2", "I", 228);
    m_underline = styleButton("b3", "U", 253);

    m_alignmentGroup = new QWidget(this);
    m_alignmentGroup->setObjectName(QStringLiteral("t1a"));
    m_alignmentGroup->setGeometry(282, 0, 86, 23);
    auto *heading = new QLabel(QStringLiteral("Left Center Right"), m_alignmentGroup);
    heading->setFont(arial(6));
    heading->setGeometry(0, 0, 86, 9);
    heading->setAlignment(Qt::AlignCenter);
    // Mouse events pass through the caption to the widgets under it.
    heading->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_alignments = new QButtonGroup(this);
    m_alignments->setExclusive(true);
    // The button ids are the alignment codes (0 left, 1 right, 2 centre), while the x places order
    // them left, centre, right on screen.
    const struct { const char *name; int alignment; int x; } alignments[] = {
        {"t1l", 0, 6}, {"t1c", 2, 35}, {"t1r", 1, 64}};
    for (const auto &a : alignments) {
        auto *r = new QRadioButton(m_alignmentGroup);
        r->setObjectName(QLatin1String(a.name));
        r->setFocusPolicy(Qt::NoFocus);
        r->setGeometry(a.x, 9, 16, 14);
        m_alignments->addButton(r, a.alignment);
    }
    // Left is checked at start, and the exclusive group keeps exactly one button checked after
    // that.
    alignmentButton(0)->setChecked(true);

    auto colorButton = [this](const char *name, const char *caption, int x) {
        auto *b = new QPushButton(QLatin1String(caption), this);
        b->setObjectName(QLatin1String(name));
        b->setFocusPolicy(Qt::NoFocus);
        b->setGeometry(x, 0, 68, 23);
        return b;
    };
    m_textColor = colorButton("tcol1", "Font Color", 372);
    m_backColor = colorButton("bcol1", "Back Color", 443);
    // 513 pixels is the right edge of the Back Color button (443 + 68) plus 2.
    resize(513, 23);
}

QRadioButton *FormattingToolbar::alignmentButton(int alignment) const
{
    // Returns nullptr for an id with no button, that is, any value other than 0, 1 or 2.
    return qobject_cast<QRadioButton *>(m_alignments->button(alignment));
}

void FormattingToolbar::showState(QPushButton *button, bool on)
{
    QFont f = button->font();
    // The style comes from the caption: "B" bold, "I" italic, and any other caption underline.
    if (button->text() == QLatin1String("B"))
        f.setBold(on);
    else if (button->text() == QLatin1String("I"))
        f.setItalic(on);
    else
        f.setUnderline(on);
    button->setFont(f);
    // Blocking every signal of the button means setChecked does not emit toggled, so the
    // controller's handler does not treat this as a click.
    const QSignalBlocker block(button);
    button->setChecked(on);
}

bool FormattingToolbar::state(const QPushButton *button)
{
    return button->isChecked();
}

void FormattingToolbar::fillFontList()
{
    // A non-empty list means it was already filled, which keeps the system query to one.
    if (m_fontList->count() > 0)
        return;
    QStringList families = QFontDatabase::families();
    // Sorting first puts exact duplicates next to each other for removeDuplicates; names that
    // differ only in case both stay.
    families.sort(Qt::CaseInsensitive);
    families.removeDuplicates();
    const QString shown = m_fontList->currentText();
    const QSignalBlocker block(m_fontList);
    m_fontList->addItems(families);
    // When the shown text is not a listed family, findText gives -1 and no entry is current;
    // setEditText then puts the text back either way.
    m_fontList->setCurrentIndex(m_fontList->findText(shown, Qt::MatchExactly | Qt::MatchCaseSensitive));
    m_fontList->setEditText(shown);
}
