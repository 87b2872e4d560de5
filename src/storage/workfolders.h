#pragma once

#include "model/programstate.h"

#include <QString>

// A work name "base." + 1000..9999 whose folder does not exist in `workRoot`:
// a random number, and when the random draws keep meeting taken names, the
// first free number after a random start. Empty only when all 9000 are taken.
QString FreeWorkName(const QString &workRoot, const QString &baseName);

// Creates the open site's working folder at start-up and for a new site:
// WorkName becomes `baseName` + "." + a number 1000..9999 whose folder does not
// exist yet in `workRoot` (an existing folder is never reused), and the folder
// is created. On failure state.work is left as it was.
bool CreateFreshWorkFolder(ProgramState &state, const QString &workRoot, const QString &baseName = QStringLiteral("untitled"),
                           QString *error = nullptr);
