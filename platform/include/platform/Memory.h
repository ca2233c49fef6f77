// Global memory: blocks whose handle is their address.
#pragma once

#include "platform/Types.h"

inline constexpr UINT GMEM_FIXED = 0x0000;
inline constexpr UINT GMEM_MOVEABLE = 0x0002;
inline constexpr UINT GMEM_ZEROINIT = 0x0040;
inline constexpr UINT GHND = GMEM_MOVEABLE | GMEM_ZEROINIT;
inline constexpr UINT GPTR = GMEM_FIXED | GMEM_ZEROINIT;

// Answers the block's address (also for 0 bytes), or null with
// ERROR_NOT_ENOUGH_MEMORY. Moveable blocks never move while they are in
// use: the handle is their address as well, and locking answers it.
HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes);
// Answers null on success (and for null); the block must come from GlobalAlloc.
HGLOBAL GlobalFree(HGLOBAL block);
// The size the block was made with (0 for 0 bytes); 0 with
// ERROR_INVALID_HANDLE for anything that is not a block.
SIZE_T GlobalSize(HGLOBAL block);
// The block's address, counting the lock; null with ERROR_INVALID_HANDLE.
LPVOID GlobalLock(HGLOBAL block);
// TRUE while the block stays locked, FALSE (error 0) when the count reached 0.
BOOL GlobalUnlock(HGLOBAL block);
// Resizes a block that is not locked (GMEM_ZEROINIT clears what it grew by)
// and answers its handle, which may differ from the old one; null, with the
// old block unchanged, on failure.
HGLOBAL GlobalReAlloc(HGLOBAL block, SIZE_T bytes, UINT flags);
