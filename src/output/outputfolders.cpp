/*
 * Checks the folder the output dialog offers and readies it for a run. checkTyped cleans the typed
 * text and refuses it unless it names the tree's selected folder or a new folder one level below.
 * It then refuses anything inside the working folder through isInsideWorkFolder, which compares
 * cleaned paths first and link-resolved paths second. makeOutputFolder either creates the folder
 * or probes an existing one with a temporary file, and alreadyExistsQuestion gives the text to ask
 * before writing into an existing folder.
 */
#include "output/outputfolders.h"

#include "model/win1252.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

namespace OutputFolders {

namespace {

// "/a//b/" -> "/a/b"; an empty result for a text with "." or ".." parts, which
// could lead outside the folder they seem to name.
QString cleanFolder(const QString &path)
{
    // Only whole parts are checked, so "a..b" or ".site" pass. "/a/../b" gives an empty result,
    // which checkTyped refuses because it does not start with "/".
    const QStringList parts = path.split(QLatin1Char('/'));
    for (const QString &part : parts) {
        if (part == QLatin1String(".") || part == QLatin1String(".."))
            return QString();
    }
    return QDir::cleanPath(path);
}

// The folder's real path: symbolic links resolved for the part that exists.
QString realPath(const QString &path)
{
    // A relative path is made absolute against the current folder first, so the walk up below
    // always ends at "/".
    const QString clean = QDir::cleanPath(QDir::isAbsolutePath(path) ? path : QDir::current().absoluteFilePath(path));
    QString existing = clean;
    QString rest;
    // This walks up to the nearest existing ancestor. For example, "/x/new/sub" with only "/x"
    // existing ends with existing "/x" and rest "new/sub". A slash at position 0 keeps "/" rather
    // than an empty string.
    while (!existing.isEmpty() && !QFileInfo::exists(existing)) {
        const int slash = existing.lastIndexOf(QLatin1Char('/'));
        if (slash < 0)
            return clean;
        const QString name = existing.mid(slash + 1);
        rest = rest.isEmpty() ? name : name + QLatin1Char('/') + rest;
        existing = slash == 0 ? QStringLiteral("/") : existing.left(slash);
    }
    // canonicalFilePath gives an empty string when it fails, and the uncanonical path is kept
    // then.
    QString canonical = QFileInfo(existing).canonicalFilePath();
    if (canonical.isEmpty())
        canonical = existing;
    if (rest.isEmpty())
        return canonical;
    return QDir::cleanPath(canonical + QLatin1Char('/') + rest);
}

bool sameOrInside(const QString &path, const QString &folder)
{
    if (path == folder)
        return true;
    // The added "/" keeps "/a/bc" from counting as inside "/a/b".
    const QString prefix = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    return path.startsWith(prefix);
}

QString cannotCreate(const QString &text)
{
    return QStringLiteral("Cannot create the directory ") + Win1252::shownInMessage(text);
}

} // namespace

bool okEnabled(const QString &typed)
{
    // "/abc" has four characters and enables OK, while "/" and "/ab" do not.
    return typed.size() > 3;
}

bool isInsideWorkFolder(const QString &folder, const QString &workFolder)
{
    if (folder.isEmpty() || workFolder.isEmpty())
        return false;
    // The cleaned texts are compared first, which needs no file system access. realPath then
    // catches a folder reached through a link.
    if (sameOrInside(QDir::cleanPath(folder), QDir::cleanPath(workFolder)))
        return true;
    return sameOrInside(realPath(folder), realPath(workFolder));
}

QString workFolderRefusal(const QString &folder)
{
    return QStringLiteral("The folder ") + Win1252::shownInMessage(folder)
        + QStringLiteral(" is the working folder of the open site or lies inside it.\r\n\r\n"
                         "Please choose another folder for the output.");
}

Choice checkTyped(const QString &treeFolder, const QString &typed, const QString &workFolder)
{
    Choice choice;
    const QString tree = QDir::cleanPath(treeFolder);
    const QString folder = cleanFolder(typed);
    const bool absolute = folder.startsWith(QLatin1Char('/'));
    // QFileInfo::path gives the parent. With tree "/home/u", "/home/u/site" passes, but
    // "/home/u/a/b" has parent "/home/u/a" and is refused. Empty or relative text fails here too.
    const bool oneLevel = absolute && !tree.isEmpty()
        && (folder == tree || QFileInfo(folder).path() == tree);
    if (!oneLevel) {
        choice.message = cannotCreate(typed);
        return choice;
    }
    if (isInsideWorkFolder(folder, workFolder)) {
        choice.message = workFolderRefusal(folder);
        return choice;
    }
    choice.verdict = Verdict::Accept;
    choice.folder = folder;
    return choice;
}

MakeOutcome makeOutputFolder(const QString &folder)
{
    MakeOutcome outcome;
    const QFileInfo info(folder);
    // isSymLink catches a link whose target is missing, which exists() reports as absent, so mkdir
    // is not tried in its place. Such a link then fails isDir.
    if (info.exists() || info.isSymLink()) {
        if (!info.isDir()) {
            outcome.error = cannotCreate(folder);
            return outcome;
        }
        // A test file tells what the permission bits do not (read-only mounts,
        // access lists, special file systems).
        QTemporaryFile probe(QDir(folder).filePath(QStringLiteral(".quillmarket-XXXXXX")));
        if (!probe.open()) {
            outcome.error =
                QStringLiteral("The folder ") + Win1252::shownInMessage(folder) + QStringLiteral(" cannot be written to.");
            return outcome;
        }
        probe.close();
        probe.remove();
        outcome.result = MakeResult::AlreadyExists;
        return outcome;
    }
    // mkdir makes one level only, so a missing parent fails here.
    if (!QDir().mkdir(folder)) {
        outcome.error = cannotCreate(folder);
        return outcome;
    }
    outcome.result = MakeResult::Created;
    return outcome;
}

QString alreadyExistsQuestion(const QString &folder)
{
    return QStringLiteral("The folder ") + Win1252::shownInMessage(folder)
        + QStringLiteral(" already exists.\r\n\r\nAny files with the same name will be overwritten.");
}

} // namespace OutputFolders
