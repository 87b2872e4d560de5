#pragma once

// A FUSE file system for tests, as root: bindfs over a folder. FUSE has no
// O_TMPFILE, keeps a removed file that is still open as ".fuse_hidden*",
// and with options shows other modes or owners than the files have.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <cerrno>
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

// The file system, unmounted when it goes.
class BindfsMount
{
public:
    BindfsMount() = default;
    BindfsMount(const BindfsMount &) = delete;
    BindfsMount &operator=(const BindfsMount &) = delete;
    ~BindfsMount()
    {
        if (!m_target.isEmpty())
            ::umount2(QFile::encodeName(m_target).constData(), MNT_DETACH);
    }

    // `source` at `target` (both made when missing), with bindfs's
    // `options`: empty once mounted, else why not (*missing when the machine
    // has no FUSE or bindfs for it, or the test is not root: the test skips
    // then).
    QString mount(const QString &source, const QString &target, const QStringList &options, bool *missing)
    {
        *missing = true;
        if (::geteuid() != 0)
            return QStringLiteral("mounts a file system: needs root");
        const QString bindfs = QStandardPaths::findExecutable(QStringLiteral("bindfs"));
        if (bindfs.isEmpty())
            return QStringLiteral("bindfs is not installed (scripts/deps.sh installs it)");
        const int device = ::open("/dev/fuse", O_RDWR | O_CLOEXEC);
        if (device < 0) {
            const int code = errno;
            return QStringLiteral("no FUSE here: /dev/fuse %1").arg(qt_error_string(code));
        }
        ::close(device);
        *missing = false;
        if (!QDir().mkpath(source) || !QDir().mkpath(target))
            return QStringLiteral("the folders could not be made");
        QProcess mount;
        mount.setProcessChannelMode(QProcess::MergedChannels);
        mount.start(bindfs, options + QStringList{source, target});
        if (!mount.waitForFinished(60000)) {
            mount.kill();
            mount.waitForFinished();
            return QStringLiteral("timed out after 60 s waiting for bindfs");
        }
        if (mount.exitStatus() != QProcess::NormalExit || mount.exitCode() != 0)
            return QStringLiteral("bindfs failed: ") + QString::fromLocal8Bit(mount.readAll());
        m_target = target;
        return QString();
    }

    // Unmounted now, not lazily: false while something still holds it.
    bool unmount()
    {
        if (m_target.isEmpty() || ::umount2(QFile::encodeName(m_target).constData(), 0) != 0)
            return false;
        m_target.clear();
        return true;
    }

private:
    QString m_target;
};
