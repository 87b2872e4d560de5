#pragma once

#include "design/textmeasurer.h"

#include <QFont>
#include <QHash>

// Measures texts with Qt's own font metrics, as the design window draws them:
// at 15 twips per pixel (96 dots per inch), the font at a whole number of
// pixels, a one-pixel border on each side of the label. "Arial", "Times New
// Roman" and "Courier New" fall back to their metric twins when missing.
// Needs a QGuiApplication for real fonts; without one (a console tool) it
// estimates heights from the font size alone.
class QtTextMeasurer : public TextMeasurer
{
public:
    QtTextMeasurer();
    float textHeight(const QString &text, const TextStyle &style, float widthTwips) const override;

    // The font a paragraph is drawn and measured in (shared with the design window).
    static QFont fontFor(const TextStyle &style);
    // Whether a font is installed: the family itself or the twin it is drawn
    // with. Answered once per name (fontconfig is slow to ask) until the
    // application's font database changes. Needs a QGuiApplication.
    static bool fontInstalled(const QByteArray &fontName);
    // The text as the label shows it: every CR LF, CR or LF a line break.
    static QString displayText(const QString &text);
    static constexpr int BorderPixels = 1;

private:
    mutable QHash<QString, QFont> m_fonts;
    // Heights already measured (the whole-page layout measures every
    // paragraph several times); dropped whole when it grows large.
    mutable QHash<QString, float> m_heights;
};
