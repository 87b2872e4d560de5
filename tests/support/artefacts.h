#pragma once

// Pictures that tests leave for a developer to look at. Each test program has
// its own folder, build/artefacts/<test program>/, so no two tests write the
// same file; a run replaces the pictures of the run before.

#include <QDir>
#include <QString>

#ifndef QM_ARTEFACTS_DIR
#error "QM_ARTEFACTS_DIR names the test program's artefact folder (set by qm_test)"
#endif

// The path of an artefact file; its folder is made when missing.
inline QString artefactPath(const QString &fileName)
{
    const QString folder = QStringLiteral(QM_ARTEFACTS_DIR);
    QDir().mkpath(folder);
    return folder + QLatin1Char('/') + fileName;
}
