#pragma once

#include "model/htmlcolor.h"

#include <QByteArray>

// One paragraph label of a section slot: what the stored record and the
// layout know of it.
struct Paragraph
{
    bool visible = false;
    float top = 390;
    float left = 75;
    float width = 9045;
    float height = 390; // set by the layout, never stored
    qint32 backColor = Colors::White;
    qint32 foreColor = Colors::Black;
    QByteArray fontName = QByteArrayLiteral("Arial");
    float fontSize = 9;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    qint16 alignment = 0; // 0 left, 1 right, 2 centre
    QByteArray caption;   // mirrors the paragraph file

    bool operator==(const Paragraph &) const = default;
};

enum TextAlignment : qint16 { AlignLeft = 0, AlignRight = 1, AlignCentre = 2 };
