#include "mainwindow/colorselector.h"

ColorSelector::ColorSelector(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("vcolor"));
}

std::optional<qint32> ColorSelector::pick(QWidget *, qint32, bool)
{
    return std::nullopt;
}
