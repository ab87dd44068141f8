// Bitmaps in the three colour depths: the headers a reader goes by (size, offset, depth, layout by
// masks), the rows stored bottom first and padded to four bytes, and each pixel in its depth.
#include "capture/BmpWriter.h"

#include <gtest/gtest.h>

#include <vector>

namespace norvalo {
namespace {

uint32_t U32At(const std::vector<uint8_t>& bytes, size_t at) {
    return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | static_cast<uint32_t>(bytes[at + 3]) << 24;
}

uint16_t U16At(const std::vector<uint8_t>& bytes, size_t at) {
    return static_cast<uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

// Three pixels wide, so that every depth but 32 bits pads its rows; a spare pixel ends each row of
// the source to show that the stride is followed.
const uint32_t kPixels[] = {
    0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xDEADBEEF,  // top: red, green, blue
    0x80123456, 0xFFFFFFFF, 0xFF000000, 0xDEADBEEF,  // bottom: half-transparent odd colour, white, black
};

struct DepthCase {
    PixelDepth depth;
    uint16_t bits;
    uint32_t infoSize;
    uint32_t compression;
    uint32_t offset;
    uint32_t rowBytes;
    std::vector<uint8_t> bottomRow;  // as stored, padding included
    std::vector<uint8_t> topRow;
};

const DepthCase kDepths[] = {
    {PixelDepth::k16Bits,
     16,
     40,
     3,
     14 + 40 + 12,
     8,
     {0xAA, 0x11, 0xFF, 0xFF, 0x00, 0x00, 0, 0},
     {0x00, 0xF8, 0xE0, 0x07, 0x1F, 0x00, 0, 0}},
    {PixelDepth::k24Bits,
     24,
     40,
     0,
     14 + 40,
     12,
     {0x56, 0x34, 0x12, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0, 0, 0},
     {0x00, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0x00, 0, 0, 0}},
    {PixelDepth::k32Bits,
     32,
     124,
     3,
     14 + 124,
     12,
     {0x56, 0x34, 0x12, 0x80, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0xFF},
     {0x00, 0x00, 0xFF, 0xFF, 0x00, 0xFF, 0x00, 0xFF, 0xFF, 0x00, 0x00, 0xFF}},
};

TEST(BmpWriterTest, EachDepthIsWrittenAsChosen) {
    for (const DepthCase& c : kDepths) {
        SCOPED_TRACE(c.bits);
        const std::vector<uint8_t> file = EncodeBmp(3, 2, c.depth, kPixels, 4);
        ASSERT_EQ(file.size(), c.offset + 2 * c.rowBytes);
        EXPECT_EQ(file[0], 'B');
        EXPECT_EQ(file[1], 'M');
        EXPECT_EQ(U32At(file, 2), file.size());
        EXPECT_EQ(U32At(file, 10), c.offset);
        EXPECT_EQ(U32At(file, 14), c.infoSize);
        EXPECT_EQ(U32At(file, 18), 3u);
        EXPECT_EQ(U32At(file, 22), 2u);  // bottom row first
        EXPECT_EQ(U16At(file, 26), 1u);
        EXPECT_EQ(U16At(file, 28), c.bits);
        EXPECT_EQ(U32At(file, 30), c.compression);
        EXPECT_EQ(U32At(file, 34), 2 * c.rowBytes);
        const auto rows = file.begin() + c.offset;
        EXPECT_EQ(std::vector<uint8_t>(rows, rows + c.rowBytes), c.bottomRow);
        EXPECT_EQ(std::vector<uint8_t>(rows + c.rowBytes, rows + 2 * c.rowBytes), c.topRow);
    }
}

TEST(BmpWriterTest, TheMasksSayHowThePixelsAreLaidOut) {
    const std::vector<uint8_t> rgb565 = EncodeBmp(3, 2, PixelDepth::k16Bits, kPixels, 4);
    EXPECT_EQ(U32At(rgb565, 54), 0xF800u);
    EXPECT_EQ(U32At(rgb565, 58), 0x07E0u);
    EXPECT_EQ(U32At(rgb565, 62), 0x001Fu);

    const std::vector<uint8_t> argb = EncodeBmp(3, 2, PixelDepth::k32Bits, kPixels, 4);
    EXPECT_EQ(U32At(argb, 54), 0x00FF0000u);
    EXPECT_EQ(U32At(argb, 58), 0x0000FF00u);
    EXPECT_EQ(U32At(argb, 62), 0x000000FFu);
    EXPECT_EQ(U32At(argb, 66), 0xFF000000u);
    EXPECT_EQ(U32At(argb, 70), 0x73524742u);  // sRGB
}

}  // namespace
}  // namespace norvalo
