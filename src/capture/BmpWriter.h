#pragma once
// Windows bitmaps in the three depths the screenshot settings offer: 16 bits as 5-6-5 RGB (the colour
// masks written after the header), 24 bits RGB, and 32 bits with alpha (a version 5 header that names
// the alpha mask). The image writers at hand make every bitmap 24-bit; this one keeps the depth the
// user chose.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/ScreenCapture.h"

namespace norvalo {

// The whole file. `pixels` holds `height` rows of `width` pixels, top row first, each 0xAARRGGBB; a
// row starts `stride` pixels after the one before.
std::vector<uint8_t> EncodeBmp(unsigned width, unsigned height, PixelDepth depth, const uint32_t* pixels,
                               size_t stride);

}  // namespace norvalo
