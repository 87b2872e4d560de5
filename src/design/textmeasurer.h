#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>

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
    // The same for a text given as its Windows-1252 bytes, as the page holds
    // it (a measurer that keeps heights may keep them by those bytes).
    virtual float textHeightOfBytes(const QByteArray &text, const TextStyle &style, float widthTwips) const;

    // One text to measure, as textHeight takes it.
    struct Request
    {
        QString text;
        TextStyle style;
        float widthTwips = 0;
    };
    // A hint that these texts are about to be measured: a measurer that keeps
    // what it measured may measure them now, side by side. Changes no result.
    virtual void measureAhead(const QList<Request> &requests) const { Q_UNUSED(requests); }
    // The same for texts that will be measured later: `produce` gives them on
    // a worker thread (it must only read files and its own data).
    virtual void measureInBackground(std::function<QList<Request>()> produce) const { Q_UNUSED(produce); }
};
