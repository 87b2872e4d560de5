/*
 * Gives the base measurer its destructor and a byte measurement that decodes Windows-1252 first.
 */
#include "design/textmeasurer.h"

#include "model/win1252.h"

TextMeasurer::~TextMeasurer() = default;

float TextMeasurer::textHeightOfBytes(const QByteArray &text, const TextStyle &style, float widthTwips) const
{
    return textHeight(Win1252::toUnicode(text), style, widthTwips);
}
