#pragma once

// Stand-ins for system calls of the file layer whose failures a test cannot
// bring about on a local disk (a sync or a close that reports a lost write,
// a file system that cannot make an unnamed file, keep permissions, rename
// without replacing or make links, a read error of a file that is there,
// which root meets no permission for), the calls a test counts: the folder
// read that looks for leftovers, and the open of a file read in an open
// folder (readAt), which tells a missing file, and the call before which a
// test makes a file where a rename goes; the entries of the reads of a
// folder, which a test gives as a file system without entry types does, and
// the look-ups of such entries, which a test makes fail; and the watch of
// the working folder's section files, which a test makes impossible.
// The program never sets them; a test replaces one, runs a write and puts the
// real call back.
#include <dirent.h>
#include <sys/types.h>

struct stat;

namespace Files::Testing {
using SystemCall = int (*)(int fd);
extern SystemCall syncData;  // ::fdatasync
extern SystemCall closeFile; // ::close of a written file
// ::openat(at, folder, O_TMPFILE | O_WRONLY | O_CLOEXEC, mode): an unnamed
// file in the folder, or -1 (EOPNOTSUPP and the like where the file system
// has none).
using OpenUnnamed = int (*)(int at, const char *folder, mode_t mode);
extern OpenUnnamed openUnnamed;
using ReadCall = long (*)(int fd, void *buffer, unsigned long size);
extern ReadCall readData; // ::read of a file read whole
using OpenListing = DIR *(*)(int folder);
extern OpenListing openListing; // ::fdopendir of a folder read for the leftovers of killed writers
using OpenAt = int (*)(int folder, const char *name, int flags);
extern OpenAt openFileAt; // ::openat of the file readAt reads
using ChangeMode = int (*)(int fd, mode_t mode);
extern ChangeMode changeMode; // ::fchmod of a Replacement's new file
// ::renameat2(fromFolder, from, toFolder, to, RENAME_NOREPLACE) of
// renameNoReplace (EINVAL where the file system cannot), and ::linkat(...,
// 0) of its way without it (EPERM where the file system makes no links).
using RenameCall = int (*)(int fromFolder, const char *from, int toFolder, const char *to);
extern RenameCall renameExclusive;
extern RenameCall linkName;
// ::readdir of every read of a folder's entries (Files::readEntries).
using ReadEntry = struct dirent *(*)(DIR *listing);
extern ReadEntry listEntry;
// ::fstatat(folder, name, info, AT_SYMLINK_NOFOLLOW) of an entry whose type
// a read of the folder's entries does not give, and of a section file the
// clear of the section files remembers.
using LookAt = int (*)(int folder, const char *name, struct stat *info);
extern LookAt lookUpEntry;
// ::inotify_init1 of the watch of the clear of the section files.
using StartWatch = int (*)(int flags);
extern StartWatch startWatch;
} // namespace Files::Testing
