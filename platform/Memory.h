// Global memory: fixed blocks whose handle is their address.
#pragma once

#include "platform/Types.h"

inline constexpr UINT GMEM_FIXED = 0x0000;
inline constexpr UINT GMEM_MOVEABLE = 0x0002;
inline constexpr UINT GMEM_ZEROINIT = 0x0040;
inline constexpr UINT GPTR = GMEM_FIXED | GMEM_ZEROINIT;

// Answers the block's address (also for 0 bytes), or null with
// ERROR_NOT_ENOUGH_MEMORY. Moveable blocks never move here: the handle is
// their address as well.
HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes);
// Answers null on success (and for null); the block must come from GlobalAlloc.
HGLOBAL GlobalFree(HGLOBAL block);
