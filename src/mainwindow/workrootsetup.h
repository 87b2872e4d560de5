#pragma once

#include <QString>
#include <QStringList>

// The user's application folder: WorkRoot ("bin") with the installed data and
// the version file, and the templates folder.
namespace WorkRootSetup {
// AppLocalDataLocation + "/bin" and + "/templates".
QString defaultWorkRoot();
QString defaultTemplateFolder();
// Writes every file of the resource folder ":/data" (sub-folders included)
// into workRoot where it is missing; files already there are left alone.
// Returns the files that could not be written.
QStringList installData(const QString &workRoot, const QString &resourceFolder = QStringLiteral(":/data"));
// Rewrites workRoot/version.dat with the program's version, no line end.
bool writeVersionFile(const QString &workRoot, QString *error = nullptr);
} // namespace WorkRootSetup
