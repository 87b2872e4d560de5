#pragma once

#include <QComboBox>

// The page list (objectName "pagename"): a drop-down list without typing whose
// entries stay sorted (letter case ignored, as the list of the original did).
// It reports when it takes the focus and whether the user has opened it since
// the chosen entry last changed, so that choosing the same entry again still
// switches pages.
class PageListBox : public QComboBox
{
    Q_OBJECT
public:
    explicit PageListBox(QWidget *parent = nullptr);

    // Inserts a name in its sorted place; returns its index.
    int addSorted(const QString &name);
    // Replaces the entries with `names`, sorted once into the order addSorted
    // keeps, and put in all together; no entry is chosen.
    void setNamesSorted(QStringList names);
    // The index of a name (exact match), or -1.
    int indexOfName(const QString &name) const;
    QStringList names() const;

    static bool lessThan(const QString &a, const QString &b);

    void showPopup() override;

Q_SIGNALS:
    // The focus moved to the list (not when it comes back with the window
    // or from the list's own drop-down).
    void gotFocus();
    void popupShown();

protected:
    void focusInEvent(QFocusEvent *event) override;
};
