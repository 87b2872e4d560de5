#pragma once

#include <QString>

namespace ArrangementErrors {
// Adds a line to an error text the caller may not want (null).
inline void addError(QString *errors, const QString &text)
{
    if (!errors)
        return;
    if (!errors->isEmpty())
        errors->append(QLatin1Char('\n'));
    errors->append(text);
}
} // namespace ArrangementErrors
