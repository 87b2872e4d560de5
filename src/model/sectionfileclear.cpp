#include "model/sectionfileclear.h"

#include "model/filestesting.h"

#include <QFile>

#include <cerrno>
#include <cstdio>
#include <utility>
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace Files::Testing {
StartWatch startWatch = ::inotify_init1;
} // namespace Files::Testing

namespace {

const QByteArray Suffix = QByteArrayLiteral(".tmp");

// Whether a name ends in ".tmp", letter case ignored.
bool isSectionFileName(const QByteArray &name)
{
    return name.size() >= Suffix.size()
        && qstrnicmp(name.constData() + name.size() - Suffix.size(), Suffix.constData(), Suffix.size()) == 0;
}

// A watch (inotify, not blocking) on the names made in the open folder
// `folder`, or -1 where there is none to be had.
int watchNamesMade(int folder)
{
    const int watch = Files::Testing::startWatch(IN_NONBLOCK | IN_CLOEXEC);
    if (watch < 0)
        return -1;
    // The folder itself, as it is open (a link put in its path's place
    // meanwhile is not watched).
    char self[40];
    std::snprintf(self, sizeof self, "/proc/self/fd/%d", folder);
    if (::inotify_add_watch(watch, self, IN_CREATE | IN_MOVED_TO | IN_ONLYDIR) < 0) {
        ::close(watch);
        return -1;
    }
    return watch;
}

} // namespace

bool SectionFileClear::seesEveryChange(int folder)
{
    // A watch sees what passes through this kernel's file systems. Those of
    // disks and memory of this machine are changed by nothing else. Not on
    // the list, and read whole at each clear: FUSE (its daemon changes the
    // files as it likes, a bindfs mount's source folder too), NFS, SMB and
    // CIFS, 9P, Ceph, AFS and the cluster file systems (other machines
    // change them), and overlay (its layers change beneath it unseen).
    // Whatever else is not known is not trusted either.
    static const quint32 Local[] = {
        0xEF53,     // ext2, ext3, ext4
        0x58465342, // xfs
        0x9123683E, // btrfs
        0x01021994, // tmpfs
        0x858458F6, // ramfs
        0xF2F52010, // f2fs
        0x3153464A, // jfs
        0x52654973, // reiserfs
        0xCA451A4E, // bcachefs
        0x2FC12FC1, // zfs
        0x4D44,     // vfat, msdos
        0x2011BAB0, // exfat
        0x5346544E, // ntfs
        0x7366746E, // ntfs3
        0x482B,     // hfsplus
        0x3434,     // nilfs2
    };
    struct statfs info;
    if (::fstatfs(folder, &info) != 0)
        return false;
    const quint32 type = quint32(info.f_type);
    for (const quint32 local : Local)
        if (type == local)
            return true;
    return false;
}

SectionFileClear::~SectionFileClear() { forgetListing(); }

void SectionFileClear::forget()
{
    const QMutexLocker lock(&m_mutex);
    forgetListing();
}

void SectionFileClear::forgetListing()
{
    if (m_watch >= 0)
        ::close(m_watch);
    m_watch = -1;
    m_listed.reset();
    m_sectionFiles.clear();
}

// Takes the names of section files the watch told were made into
// m_sectionFiles; false when the watch cannot tell them all (it fell
// behind, or the folder it watched is gone).
bool SectionFileClear::takeNamesMade()
{
    alignas(inotify_event) char buffer[64 * 1024];
    for (;;) {
        const ssize_t n = ::read(m_watch, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return errno == EAGAIN;
        if (n == 0)
            return false;
        for (ssize_t at = 0; at < n;) {
            const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
            at += ssize_t(sizeof(inotify_event) + event->len);
            if (event->mask & (IN_Q_OVERFLOW | IN_IGNORED | IN_UNMOUNT))
                return false;
            if (event->len == 0 || (event->mask & IN_ISDIR))
                continue;
            const QByteArray name(event->name); // padded with NULs
            if (isSectionFileName(name))
                m_sectionFiles.insert(name);
        }
    }
}

void SectionFileClear::removeSectionFiles(int work, const QSet<QString> &keep)
{
    const QMutexLocker lock(&m_mutex);
    const std::optional<Files::FolderKey> key = Files::folderKey(work);
    if (!m_listed || !key || *m_listed != *key || !takeNamesMade()) {
        forgetListing();
        // Watched from before the read on: a name made meanwhile is in the
        // read or told by the watch.
        m_watch = key && seesEveryChange(work) ? watchNamesMade(work) : -1;
        const std::optional<QSet<QByteArray>> left = Files::removeFilesReturningThoseLeft(work, Suffix, keep);
        if (m_watch >= 0 && left) {
            m_listed = key;
            m_sectionFiles = *left;
        } else {
            forgetListing();
        }
        return;
    }
    QSet<QByteArray> left;
    for (const QByteArray &name : std::as_const(m_sectionFiles)) {
        if (keep.contains(QFile::decodeName(name))) {
            left.insert(name);
            continue;
        }
        // Files and links of that name, as a read of the folder finds them;
        // one that cannot be looked at waits for the next clear.
        struct stat info;
        if (Files::Testing::lookUpEntry(work, name.constData(), &info) != 0) {
            if (errno != ENOENT)
                left.insert(name);
            continue;
        }
        if ((S_ISREG(info.st_mode) || S_ISLNK(info.st_mode)) && ::unlinkat(work, name.constData(), 0) != 0
            && errno != ENOENT)
            left.insert(name);
    }
    m_sectionFiles = std::move(left);
}
