#pragma once
// The image formats screenshots can be saved in, listed once at start-up. Entries are shared: a
// screenshot setting keeps its format even if the list is filled again.
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace norvalo {

struct CImageEncoderInfo {
    std::wstring formatDescription;  // "BMP", "JPEG", "PNG", "TIFF"; the settings name formats by it
    std::wstring fileExtensions;     // "*.BMP;*.DIB;*.RLE"
    std::wstring mimeType;           // "image/bmp"
};

using ImageEncoderPtr = std::shared_ptr<const CImageEncoderInfo>;

class CImageEncoderList {
public:
    static CImageEncoderList& GetInstance();

    // Replaces the list, keeping the given order. GIF is never offered: the program's screenshots have
    // always been saved without it, and a stored "gif" falls back to the first format.
    void Set(const std::vector<CImageEncoderInfo>& encoders);
    std::vector<ImageEncoderPtr> Entries() const;
    // The fallback format; null when the list is empty.
    ImageEncoderPtr First() const;
    // By format description, ignoring case; null when there is none.
    ImageEncoderPtr FindByFormat(std::wstring_view format) const;

private:
    mutable std::mutex lock_;
    std::vector<ImageEncoderPtr> entries_;
};

}  // namespace norvalo
