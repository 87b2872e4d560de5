#pragma once

#include <QDialog>
#include <optional>

// The colour selector (objectName "vcolor"): a 36 x 6 grid of colours with a hex
// text. Returns the chosen Windows colour value, or nothing when cancelled.
class ColorSelector : public QDialog
{
    Q_OBJECT
public:
    explicit ColorSelector(QWidget *parent = nullptr);

    // offerTransparent: show the "Transparent" choice (returns -1 for it... see implementation).
    static std::optional<qint32> pick(QWidget *parent, qint32 initial, bool offerTransparent = false);
};
