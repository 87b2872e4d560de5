/*
 * Decides from a working-file read whether its text can be used, and reports the first file in a
 * list that cannot.
 */
#include "editing/unreadfile.h"

#include <QStringList>

namespace UnreadFile {

bool givesText(const WorkFileRead &read)
{
    return read.ok() || (read.status == WorkFileRead::Status::LinkInPlace && !read.folderFailed);
}

QString failure(const WorkFolder &work, const QString &fileName, const WorkFileRead &read)
{
    return work.readFailure(fileName, read);
}

bool allGiveText(const WorkFolder &work, const QStringList &fileNames, QString *error)
{
    for (const QString &name : fileNames) {
        const WorkFileRead read = work.read(name);
        if (!givesText(read)) {
            // An error already set is kept, so across several calls only the first failure is
            // reported.
            if (error && error->isEmpty())
                *error = failure(work, name, read);
            return false;
        }
    }
    return true;
}

} // namespace UnreadFile
