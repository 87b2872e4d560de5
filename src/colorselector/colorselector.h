#pragma once

#include <QDialog>
#include <optional>

class QLabel;
class QPushButton;
class ColorGridWidget;

// The colour selector (objectName "vcolor"): a 36 x 6 grid of colours, a swatch
// with the picked colour's hex text, OK and Cancel, and where the caller offers
// it a "Transparent" button that picks the page's own background colour.
// Colours are Windows colour values.
class ColorSelector : public QDialog
{
    Q_OBJECT
public:
    explicit ColorSelector(QWidget *parent = nullptr);

    // The heading above the grid ("Page Background Color", "Link Text Color", ...).
    void setHeading(const QString &heading);
    // The swatch's colour and its hex text.
    void setColor(qint32 color);
    qint32 color() const { return m_color; }
    // Shows "Transparent", which picks pageColor.
    void offerTransparent(qint32 pageColor);

    // Shows the dialog modally: the colour chosen with OK, nothing when
    // cancelled or closed any other way.
    std::optional<qint32> choose();

    static std::optional<qint32> pick(QWidget *parent, const QString &heading, qint32 initial,
                                      std::optional<qint32> transparentColor = std::nullopt);

protected:
    void showEvent(QShowEvent *event) override;

private:
    // The selector's top: centred over the window that opened it, inside the
    // screen's free area.
    int sensibleTop() const;

    qint32 m_color = 0;
    qint32 m_transparentColor = 0;
    QLabel *m_heading = nullptr;
    QLabel *m_swatch = nullptr;
    QLabel *m_hex = nullptr;
    QPushButton *m_transparent = nullptr;
    ColorGridWidget *m_grid = nullptr;
};
