#include "output/outputfile.h"

#include "model/files.h"

bool WriteOutputFile(const QString &path, const QByteArray &bytes, QString *error)
{
    // Never in place, not even a new file: a run killed while writing would
    // leave a cut file under its final name.
    return Files::writeAtomic(path, bytes, error, Files::WriteOptions());
}
