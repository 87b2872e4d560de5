#pragma once

#include <QWidget>

class QButtonGroup;
class QRadioButton;

// The paragraph-count buttons of the main window's top strip (objectName
// "paragraphCountGroup"): the caption "Number of Paragraphs" over the option
// buttons "para0".."para3". Light grey, 1575 x 400 twips, hidden until a section whose
// paragraph count can be chosen is selected.
class ParagraphCountGroup : public QWidget
{
    Q_OBJECT

public:
    explicit ParagraphCountGroup(QWidget *parent = nullptr);

    // Selects the button of count n (0..3). Selecting a button that is not
    // selected emits countSelected; selecting the selected one emits nothing.
    void selectCount(int n);
    // The selected count, or -1 before any was selected.
    int count() const;
    QRadioButton *button(int n) const;

Q_SIGNALS:
    // A button became selected, by the user or by selectCount: the main
    // window runs the paragraph-count command for the current section.
    void countSelected(int n);

private:
    QButtonGroup *m_group;
};
