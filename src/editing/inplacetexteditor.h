#pragma once

#include <QPlainTextEdit>

// One of the three multi-line in-place text editors of the design window
// ("st", "strit", "stcen"): a vertical scroll bar, a fixed text alignment and a
// typing limit of 28000 characters of the paragraph file, where a line break
// is two (CR LF). It reports key presses (before the key takes effect) and the
// focus it gains.
class InPlaceTextEditor : public QPlainTextEdit
{
    Q_OBJECT

public:
    static constexpr int TypingLimit = 28000;

    InPlaceTextEditor(const QString &objectName, Qt::Alignment alignment, QWidget *parent = nullptr);
    Qt::Alignment textAlignment() const { return m_alignment; }
    // The text as typed, line breaks as "\n" (toPlainText() would turn each
    // non-breaking space into a blank).
    QString typedText() const;

Q_SIGNALS:
    void keyPressed();
    void focusGained();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void insertFromMimeData(const QMimeData *source) override;

private:
    qsizetype room() const; // file characters that may still be added (selection replaced)
    Qt::Alignment m_alignment;
};
