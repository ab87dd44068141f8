/*
 * Builds a whole Windows bitmap file in memory. LayoutOf works out the header size, the padded row
 * length and the pixel data size for the chosen depth. WriteHeaders writes the file header and the
 * info header, followed by the 16-bit masks or the version 5 fields. EncodeBmp then writes the
 * rows bottom first, each pixel converted by WritePixel and each row padded to four bytes. Every
 * multi-byte value goes through ByteWriter, which writes it little-endian.
 */
#include "capture/BmpWriter.h"

namespace norvalo {

namespace {

constexpr uint32_t kFileHeaderSize = 14;
constexpr uint32_t kInfoHeaderSize = 40;
constexpr uint32_t kV5HeaderSize = 124;
constexpr uint32_t kColourMasksSize = 12;    // red, green and blue masks after a plain header
constexpr uint32_t kBitFields = 3;           // the pixels are laid out by the masks
constexpr uint32_t kPixelsPerMetre = 3780;   // 96 dots per inch
constexpr uint32_t kSrgbSpace = 0x73524742;  // 'sRGB'
constexpr uint32_t kPictureIntent = 4;       // match the look of pictures, as a photo viewer does

// Appends to the caller's vector, low byte first as the format stores numbers: U32(0x12345678)
// appends 78 56 34 12.
class ByteWriter {
public:
    explicit ByteWriter(std::vector<uint8_t>& out) : out_(out) {}
    void U8(uint8_t value) { out_.push_back(value); }
    void U16(uint16_t value) {
        U8(static_cast<uint8_t>(value));
        U8(static_cast<uint8_t>(value >> 8));
    }
    void U32(uint32_t value) {
        U16(static_cast<uint16_t>(value));
        U16(static_cast<uint16_t>(value >> 16));
    }
    void Zeros(size_t count) { out_.insert(out_.end(), count, 0); }

private:
    std::vector<uint8_t>& out_;
};

unsigned BitsOf(PixelDepth depth) {
    switch (depth) {
        case PixelDepth::k16Bits: return 16;
        case PixelDepth::k24Bits: return 24;
        case PixelDepth::k32Bits: return 32;
    }
    // Reached only for a value outside the three enumerators, which is then treated as 24 bits.
    return 24;
}

struct Layout {
    unsigned bits;
    uint32_t headerSize;  // the info header with the masks that follow it
    uint32_t rowBytes;    // rows are padded to four bytes
    uint32_t pixelBytes;
};

Layout LayoutOf(unsigned width, unsigned height, PixelDepth depth) {
    Layout layout;
    layout.bits = BitsOf(depth);
    // The 124-byte version 5 header holds its own masks. A 16-bit file gets the 40-byte header
    // plus 12 bytes of masks, and a 24-bit file the header alone, so its pixels start at 14 + 40 =
    // 54.
    layout.headerSize = depth == PixelDepth::k32Bits   ? kV5HeaderSize
                        : depth == PixelDepth::k16Bits ? kInfoHeaderSize + kColourMasksSize
                                                       : kInfoHeaderSize;
    // Bits per row are rounded up to a multiple of 32 and turned into bytes. For width 3 at 24
    // bits, (72 + 31) / 32 * 4 = 12 bytes: 9 of pixels and 3 of padding.
    layout.rowBytes = (width * layout.bits + 31) / 32 * 4;
    layout.pixelBytes = layout.rowBytes * height;
    return layout;
}

void WriteHeaders(ByteWriter& out, unsigned width, unsigned height, PixelDepth depth, const Layout& layout) {
    const uint32_t offset = kFileHeaderSize + layout.headerSize;
    out.U8('B');
    out.U8('M');
    // The whole file size. A 24-bit 3 by 2 image gives 54 + 2 * 12 = 78.
    out.U32(offset + layout.pixelBytes);
    out.U32(0);
    out.U32(offset);

    // The header's own size field. The 16-bit masks are not counted here, though layout.headerSize
    // counts them for the pixel offset.
    out.U32(depth == PixelDepth::k32Bits ? kV5HeaderSize : kInfoHeaderSize);
    out.U32(width);
    out.U32(height);  // positive: the bottom row comes first
    out.U16(1);
    out.U16(static_cast<uint16_t>(layout.bits));
    // Plain RGB for 24 bits. The other depths are read through the masks that follow.
    out.U32(depth == PixelDepth::k24Bits ? 0 : kBitFields);
    out.U32(layout.pixelBytes);
    out.U32(kPixelsPerMetre);
    out.U32(kPixelsPerMetre);
    out.U32(0);  // no palette
    out.U32(0);
    if (depth == PixelDepth::k16Bits) {
        // Matches WritePixel's 5-6-5 packing: red in the top five bits, blue in the bottom five.
        out.U32(0xF800);
        out.U32(0x07E0);
        out.U32(0x001F);
    } else if (depth == PixelDepth::k32Bits) {
        // Red, green, blue and alpha masks. After the 40 common bytes the version 5 fields add 16
        // of masks, 4 of colour space, 48, 4 of intent and 12, which makes the 124 given as its
        // size.
        out.U32(0x00FF0000);
        out.U32(0x0000FF00);
        out.U32(0x000000FF);
        out.U32(0xFF000000);
        out.U32(kSrgbSpace);
        out.Zeros(36 + 12);  // end points and gamma, unused with sRGB
        out.U32(kPictureIntent);
        out.Zeros(12);  // no profile
    }
}

void WritePixel(ByteWriter& out, uint32_t argb, PixelDepth depth) {
    const uint8_t blue = static_cast<uint8_t>(argb), green = static_cast<uint8_t>(argb >> 8),
                  red = static_cast<uint8_t>(argb >> 16), alpha = static_cast<uint8_t>(argb >> 24);
    switch (depth) {
        case PixelDepth::k16Bits:
            // Keeps the top bits of each channel. 0xFFFF8000 gives red 31 << 11, green 32 << 5 and
            // blue 0, which is 0xFC00.
            out.U16(static_cast<uint16_t>((red >> 3) << 11 | (green >> 2) << 5 | blue >> 3));
            return;
        case PixelDepth::k24Bits:
            // The format stores each pixel blue first.
            out.U8(blue);
            out.U8(green);
            out.U8(red);
            return;
        // Writes the input value unchanged, alpha included; the masks in the version 5 header say
        // where each channel lies.
        case PixelDepth::k32Bits: out.U32(static_cast<uint32_t>(alpha) << 24 | (argb & 0xFFFFFF)); return;
    }
}

}  // namespace

std::vector<uint8_t> EncodeBmp(unsigned width, unsigned height, PixelDepth depth, const uint32_t* pixels,
                               size_t stride) {
    const Layout layout = LayoutOf(width, height, depth);
    std::vector<uint8_t> file;
    file.reserve(kFileHeaderSize + layout.headerSize + layout.pixelBytes);
    ByteWriter out(file);
    WriteHeaders(out, width, height, depth, layout);
    // Exact for all three depths, since each pixel is a whole number of bytes.
    const size_t rowPadding = layout.rowBytes - (width * layout.bits / 8);
    // Counts down because the positive height means the bottom row comes first. The `row-- > 0`
    // form writes no rows for height 0, and `stride` is counted in pixels, not bytes.
    for (unsigned row = height; row-- > 0;) {
        const uint32_t* line = pixels + row * stride;
        for (unsigned x = 0; x < width; ++x) WritePixel(out, line[x], depth);
        out.Zeros(rowPadding);
    }
    return file;
}

}  // namespace norvalo
