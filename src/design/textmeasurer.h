#pragma once

#include <QByteArray>
#include <QString>

// The font of a paragraph as the measuring label copies it.
struct TextStyle
{
    QByteArray fontName = QByteArrayLiteral("Arial");
    float pointSize = 9;
    bool bold = false;
    bool italic = false;
    bool underline = false;

    bool operator==(const TextStyle &) const = default;
};

// Measures paragraph texts for the layout engine, the way the design window's
// self-sizing measuring labels do: the height in twips of a label that holds
// the text word-wrapped at the given width (in twips, the label's outer width),
// its thin single border counted. The text is plain text (no markup, no
// mnemonics); CR LF, and a lone CR or LF, break the line. An empty text is one
// line high. The engine hands over at most the first 1024 characters.
class TextMeasurer
{
public:
    virtual ~TextMeasurer();
    virtual float textHeight(const QString &text, const TextStyle &style, float widthTwips) const = 0;
};
