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
// A program killed while it writes leaves its file behind. Its writer holds
// an advisory lock on it while it is written, so the next whole file of the
// same target removes the files of the target that no writer holds, never
// one a live program is writing.
//
// The calls check the fault points of the file calls they stand for:
// "CreateFileW" when the file is made, "FlushFileBuffers" for the sync and
// "MoveFileExW" for the rename.
#pragma once

#include "platform/Types.h"

namespace Platform {

// The target's folder must exist. INVALID_HANDLE_VALUE, with the error, when
// the file cannot be made.
HANDLE CreateWholeFileW(LPCWSTR target);

// Closes the handle. With `keep` the file takes its target's place: TRUE when
// it did. FALSE when `keep` is FALSE or a write to the handle, the sync or the
// rename failed: the file is removed, the target is left as it was, and the
// last error is the first failure's (a failed write's also without `keep`;
// unchanged when nothing failed).
BOOL CloseWholeFile(HANDLE file, BOOL keep);

}  // namespace Platform
