#include "output/outputfile.h"

#include "model/workfolder.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
QString systemError(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}
} // namespace

namespace {

// Writes the whole of `bytes` to an open file and closes it.
bool writeAndClose(int fd, const QByteArray &bytes, int *code)
{
    if ((*code = Files::writeAll(fd, bytes)) != 0) {
        ::close(fd);
        return false;
    }
    if (::close(fd) != 0) {
        *code = errno;
        return false;
    }
    return true;
}

} // namespace

bool WriteOutputFile(const QString &path, const QByteArray &bytes, QString *error)
{
    const QByteArray target = QFile::encodeName(path);
    int code = 0;
    struct stat old;
    const bool exists = ::lstat(target.constData(), &old) == 0;
    if (!exists) {
        // A new file: nothing to keep whole, so it is written in place; a
        // failure removes what was written.
        const int fd = ::open(target.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            if (writeAndClose(fd, bytes, &code))
                return true;
            ::unlink(target.constData());
            if (error)
                *error = systemError(code);
            return false;
        }
        if (errno != EEXIST) {
            if (error)
                *error = systemError(errno);
            return false;
        }
        // Someone made it meanwhile: replace it as below.
    }

    QByteArray temporary;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temporary = target + ".qm" + QByteArray::number(QRandomGenerator::global()->generate(), 36) + ".part";
        fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0) {
        if (error)
            *error = systemError(errno);
        return false;
    }
    struct stat current;
    if (::stat(target.constData(), &current) == 0 && S_ISREG(current.st_mode))
        ::fchmod(fd, current.st_mode & 07777);
    if (!writeAndClose(fd, bytes, &code)) {
        ::unlink(temporary.constData());
        if (error)
            *error = systemError(code);
        return false;
    }
    if (::rename(temporary.constData(), target.constData()) != 0) {
        code = errno;
        ::unlink(temporary.constData());
        if (error)
            *error = systemError(code);
        return false;
    }
    return true;
}
