#pragma once

#include "design/textmeasurer.h"

#include <QHash>

// A predictable measurer for tests of the layout and of its callers.
// Unless a height was given for a text with setHeight(), a text is wrapped
// at one character per 100 twips of the width less 30 (at least one character
// a line, no word boundaries), each line is pointSize x 20 twips high, and 30
// twips of border are added; an empty text is one line. It records its calls.
class FakeTextMeasurer : public TextMeasurer
{
public:
    float textHeight(const QString &text, const TextStyle &style, float widthTwips) const override;

    void setHeight(const QString &text, float height) { m_heights.insert(text, height); }
    void clearHeights() { m_heights.clear(); }

    mutable int calls = 0;
    mutable QString lastText;
    mutable TextStyle lastStyle;
    mutable float lastWidth = 0;

private:
    QHash<QString, float> m_heights;
};
