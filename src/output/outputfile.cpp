#include "output/outputfile.h"

#include "model/files.h"

bool WriteOutputFile(const QString &path, const QByteArray &bytes, QString *error)
{
    return Files::writeAtomic(path, bytes, error, Files::NewFileInPlace);
}
