// Chief header of the grafik library.
#pragma once

#include "Common/Grafik/ColorMath.h"
#include "Common/Grafik/ContextDescriptor.h"
#include "Common/Grafik/DirectXPage.h"
#include "Common/Grafik/Font.h"
#include "Common/Grafik/GDIPage.h"
#include "Common/Grafik/GFXPage.h"
#include "Common/Grafik/GfxImage.h"
#include "Common/Grafik/IFont.h"
#include "Common/Grafik/ImageData.h"
#include "Common/Grafik/Palette.h"
#include "Common/Grafik/PixelMemory.h"
#include "Common/Grafik/PixelPacking.h"
#include "core/Core.h"
