#pragma once

#include "model/htmlcolor.h"
#include "model/paragraph.h"

#include <QByteArray>
#include <QString>
#include <array>
#include <optional>

// The section kind option of the Section Options dialog. NoKind: none of the
// four options is chosen (loading a section turns the shop-item and input
// options off without turning another on).
enum class KindOption { NoKind, Design, ShopItem, UserInput, PlainHtml };

// The image alignment option chosen (picleft, piccent, picright).
enum class ImageAlignOption { Left, Center, Right };

// One text-options row of the dialog; row k serves paragraph k + 1.
struct ParagraphOptions
{
    QByteArray fontName = QByteArrayLiteral("Arial"); // fontList(k)
    QByteArray sizeText = QByteArrayLiteral("3");     // sizeList(k), an HtmlFontSize 1..7 as text
    bool bold = false;                                // boldButton(k)
    bool italic = false;                              // italicButton(k)
    bool underline = false;                           // underlineButton(k)
    qint16 alignment = AlignLeft;                     // t1l(k), t1c(k), t1r(k)
    qint32 foreColor = Colors::Black;                 // tcol1(k)
    qint32 backColor = Colors::White;                 // bcol1(k)

    bool operator==(const ParagraphOptions &) const = default;
};

// Everything the Section Options dialog holds for one section between its
// load and OK. LoadSectionOptions fills it from a slot, ApplySectionOptions
// writes it into a slot; the arrangement commands use it to carry a section's
// options from one slot to another.
struct SectionOptionsState
{
    KindOption kind = KindOption::Design;
    bool cartShow = false;            // "Shopping Cart"
    bool underline = false;           // "Underline Section"
    ImageAlignOption imageAlignment = ImageAlignOption::Left;
    int paragraphCount = -1;          // para0..para3; -1 while none is chosen
    std::array<ParagraphOptions, 3> rows;
    QByteArray imageName;             // the dialog's image name: file name of the image, "" for none
    QString imageFolder;              // the folder the image is taken from
    bool okEnabled = false;
    bool removeEnabled = false;       // delimg

    ParagraphOptions &row(int paragraph) { return rows[std::size_t(paragraph - 1)]; }
    const ParagraphOptions &row(int paragraph) const { return rows[std::size_t(paragraph - 1)]; }

    bool operator==(const SectionOptionsState &) const = default;
};

namespace HtmlSizes {
// HtmlSizePoints: the point size of the dialog's sizes 1..7.
float points(int htmlSize);
// The size text a point size maps to (the set sizes as upper bounds); nullopt
// above 36 points, where the dialog keeps its text.
std::optional<QByteArray> sizeText(float points);
} // namespace HtmlSizes
