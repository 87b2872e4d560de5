#pragma once

#include <QWidget>

class QButtonGroup;
class QComboBox;
class QPushButton;
class QRadioButton;

// The controls of the formatting toolbar, laid out from left to right in the
// main window's toolbar place ("toolbarHost"): the font list "fontList", the
// size list "fontSizeList", "b1" B, "b2" I, "b3" U, the alignment buttons
// "t1l", "t1c", "t1r" in the group "t1a" under "Left Center Right", and "tcol1"
// Font Color and "bcol1" Back Color. It holds no format: the editing controller
// reads and sets its controls.
class FormattingToolbar : public QWidget
{
    Q_OBJECT

public:
    explicit FormattingToolbar(QWidget *parent = nullptr);

    QComboBox *fontList() const { return m_fontList; }
    QComboBox *sizeList() const { return m_sizeList; }
    QPushButton *boldButton() const { return m_bold; }
    QPushButton *italicButton() const { return m_italic; }
    QPushButton *underlineButton() const { return m_underline; }
    QWidget *alignmentGroup() const { return m_alignmentGroup; }
    // 0 left, 1 right, 2 centre.
    QRadioButton *alignmentButton(int alignment) const;
    QButtonGroup *alignmentButtons() const { return m_alignments; }
    QPushButton *textColorButton() const { return m_textColor; }
    QPushButton *backColorButton() const { return m_backColor; }

    // Shows a style state in the button's own caption font.
    static void showState(QPushButton *button, bool on);
    static bool state(const QPushButton *button);

    // Fills the font list with the system's font names, sorted, once.
    void fillFontList();

private:
    QComboBox *m_fontList;
    QComboBox *m_sizeList;
    QPushButton *m_bold;
    QPushButton *m_italic;
    QPushButton *m_underline;
    QWidget *m_alignmentGroup;
    QButtonGroup *m_alignments;
    QPushButton *m_textColor;
    QPushButton *m_backColor;
};
