#pragma once

#include <QComboBox>

// One of the two drop-down list editors of an input field ("intypes",
// "booly"): only a listed item can be chosen. It reports the focus it gains
// and loses; opening and closing its own drop-down list is neither.
class InPlaceList : public QComboBox
{
    Q_OBJECT

public:
    InPlaceList(const QString &objectName, const QStringList &items, QWidget *parent = nullptr);
    // Selects the item equal to text (exact, case-sensitive); no item when none is.
    void selectText(const QString &text);
    void showPopup() override;
    void hidePopup() override;

Q_SIGNALS:
    void focusGained();
    void focusLost();

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    bool m_popupShown = false;
};
