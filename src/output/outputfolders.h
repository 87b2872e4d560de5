#pragma once

#include <QString>

// The rules of the output folder: what the folder dialog accepts and how the
// chosen folder is made ready before an output run writes into it.
namespace OutputFolders {

// The dialog's OK button is enabled only for a text longer than three
// characters, so the root of the file system cannot be chosen.
bool okEnabled(const QString &typed);

enum class Verdict {
    Accept, // the folder may be used
    Refuse, // show the message and keep the dialog open
};

struct Choice
{
    Verdict verdict = Verdict::Refuse;
    QString folder;  // the accepted folder, cleaned ("/a/b", no final "/")
    QString message; // why it was refused
};

// Checks the text typed in the dialog against the folder selected in its tree.
// The text must name that folder or a new folder one level below it (letter
// case counts); anything else is refused with "Cannot create the directory "
// and the text. The working folder of the open site, and any folder inside it,
// is refused as well: writing the site there would overwrite its pictures.
Choice checkTyped(const QString &treeFolder, const QString &typed, const QString &workFolder);

// True when folder is the working folder or lies inside it (symbolic links
// followed where the folders exist).
bool isInsideWorkFolder(const QString &folder, const QString &workFolder);

// The message for a folder inside the working folder.
QString workFolderRefusal(const QString &folder);

enum class MakeResult {
    Created,       // the folder did not exist and was made
    AlreadyExists, // an existing folder the run can write into: ask first
    Failed,        // cannot be made or written into; error names the folder
};

struct MakeOutcome
{
    MakeResult result = MakeResult::Failed;
    QString error;
};

// Makes the output folder (one level: its parent must exist). An existing
// folder is reported only when files can really be written into it; an
// existing file of that name, a missing parent or a folder that refuses a
// test file are failures.
MakeOutcome makeOutputFolder(const QString &folder);

// The question asked before the run writes into an existing folder.
QString alreadyExistsQuestion(const QString &folder);

} // namespace OutputFolders
