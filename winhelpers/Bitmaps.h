// Win::Helpers: packed device-independent bitmaps in global memory blocks
// (a 40-byte header, the colour table, for bit fields three colour masks,
// then the rows, bottom-up for a positive height) to and from image data.
#pragma once

#include <cstdint>

#include "Common/Grafik/ImageData.h"
#include "platform/GdiIcons.h"
#include "platform/Types.h"

namespace Win::Helpers {

// The colour table's size in bytes: colours used × 4, or 8, 64 or 1024 for
// 1, 4 and 8 bits; a 12-byte core header has 3-byte entries.
std::uint16_t DIBPaletteSize(const void* header);
// The image as a block owned by the caller; null for depths other than 1, 4,
// 8, 15, 16, 24 and 32 bits. 5-6-5 (and 4-4-4-4) pixels are written with
// their colour masks (bit fields); 5-5-5 pixels as plain 16 bits.
HGLOBAL CreateHDIBFromImage(const Vek::Graphic::ImageData& image);
// The block's pixels; empty image data for a null block and for a block that
// is shorter than its header says, has a header shorter than 40 bytes, or is
// compressed other than plainly (0) or with bit fields (3). 16-bit rows come
// back as 5-5-5, those with the 5-6-5 masks converted, except that rows with
// the 4-4-4-4 masks come back as 4-4-4-4 values unchanged.
Vek::Graphic::ImageData HDIBToImage(HGLOBAL block);

}  // namespace Win::Helpers

namespace Win::Helpers {

// An icon (owned by the caller) of a bitmap: pixels of the transparent
// colour (0x00BBGGRR) are transparent in its mask and black in its colours.
HICON IconFromBitmap(HDC dc, HBITMAP bitmap, COLORREF transparent);
// The same two bitmaps (owned by the caller) in an icon-information record:
// icon flag set, hot spot (0, 0); always true.
bool IconInfoFromBitmap(HDC dc, HBITMAP bitmap, ICONINFO* info, COLORREF transparent);
// A region (owned by the caller) of the bitmap's pixels that differ from the
// transparent pixel value (0x00RRGGBB); null for a null bitmap.
HRGN RegionFromBitmap(HBITMAP bitmap, std::uint32_t transparent);
// A grey copy of an icon (owned by the caller): black stays, every other
// pixel becomes grey 128 (flat) or its brightness.
HICON GrayedIcon(HICON icon, std::uint8_t flat);

}  // namespace Win::Helpers
