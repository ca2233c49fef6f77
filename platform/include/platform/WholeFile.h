// Files replaced whole: Platform::CreateWholeFileW and Platform::CloseWholeFile,
// the one way the system writes a file over an old one.
//
// A whole file is a new file of a name of its own in the folder of the file it
// is to replace (its target), created exclusively: never through a link and
// never over anything that is there already. Its handle is a file handle open
// for writing (WriteFile, FlushFileBuffers, SetFilePointerEx); the first write
// that fails is remembered. CloseWholeFile ends it: its bytes are synced to
// the disk and it is renamed over its target in one step, then the target's
// folder is synced; or it is removed. So a crash or a power cut at any
// moment leaves the old file or the new one, and programs that replace one
// file at once each write a file of their own: each keeps its file whole,
// and the last rename wins. CloseHandle removes the file.
//
// The new file is what the old one was:
// - It has the old file's mode and owner (the owner where the host lets the
//   writer give it; root may, a user may give it a group of its own) from the
//   moment it is made, so it is never open to anyone the old file was not
//   open to. The mode is the permission bits: the set-user, set-group and
//   sticky bits are not kept, as a write by a user drops the first two. A file that was not there gets the mode an open
//   that makes it gives: 0666 less the umask.
// - A file the host's open for writing refuses (its mode, a file system
//   mounted read-only) is refused as that open refuses it, ERROR_ACCESS_DENIED
//   for a read-only file, and nothing is written. A folder is refused so too.
// - A target that is a symbolic link stays one: the file it leads to, at the
//   end of a chain of links too, is the one replaced, beside itself; a link to
//   no file makes that file, as an open does. A loop is refused as the open
//   refuses it; a link that another user left in a folder every user may
//   write to, which a host that guards such folders does not follow, is
//   never followed (ERROR_ACCESS_DENIED).
// - Where the folder takes no new file but the target itself may be written,
//   the target is written in place: the one case that cannot be whole. Its
//   bytes gather apart while they are written, and the target changes only
//   once they are kept and no write failed; room for them is taken first, so
//   a disk too full refuses them before an old byte changes. A crash, or a
//   failure while they are written over the target, can still leave it part
//   old and part new.
//
// A program killed while it writes leaves its file behind. Its writer holds
// an advisory lock on it while it is written, so the next whole file of the
// same target removes the files of the target that no writer holds, never
// one a live program is writing.
//
// The calls check the fault points of the file calls they stand for:
// "CreateFileW" when the file is made, "FlushFileBuffers" for the sync and
// "MoveFileExW" for the rename; and the points of their own steps:
// "WholeFileTemporary" when the file beside the target is made (armed with
// ERROR_ACCESS_DENIED, the folder takes no new file), "WholeFileMode" when it
// takes the target's owner and mode, "WholeFileInPlace" when the bytes are
// written over a target in place.
#pragma once

#include "platform/Types.h"

namespace Platform {

// The target's folder must exist. INVALID_HANDLE_VALUE, with the error, when
// the file cannot be made or the target is refused.
HANDLE CreateWholeFileW(LPCWSTR target);

// Closes the handle. With `keep` the file takes its target's place: TRUE when
// it did. FALSE when `keep` is FALSE or a write to the handle, the sync or the
// rename failed: the file is removed, the target is left as it was, and the
// last error is the first failure's (a failed write's also without `keep`;
// unchanged when nothing failed).
BOOL CloseWholeFile(HANDLE file, BOOL keep);

}  // namespace Platform
