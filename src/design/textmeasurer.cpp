#include "design/textmeasurer.h"

TextMeasurer::~TextMeasurer() = default;
