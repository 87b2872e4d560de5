#include "output/outputfile.h"

#include "model/workfolder.h"

bool WriteOutputFile(const QString &path, const QByteArray &bytes, QString *error)
{
    return Files::writeAtomic(path, bytes, error, Files::NewFileInPlace);
}
