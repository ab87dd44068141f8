/*
 * Builds the program's encoder list from the formats Qt's image writer can write. Each MIME type
 * becomes one entry, with the format names Qt gives for it collected as its file extensions.
 * DetectEncoders stores that list in the process-wide encoder list and logs each entry.
 */
#include "desktop/QtImageEncoders.h"

#include <QImageWriter>
#include <QString>

#include <algorithm>

#include "base/AppLog.h"
#include "platform/TextCase.h"

namespace norvalo {

namespace {
std::wstring Wide(const QByteArray& bytes) {
    return QString::fromLatin1(bytes).toStdWString();
}

// Example: for formats listed as jpeg, jpg the extensions become "*.JPEG;*.JPG" in that order and
// the description is "JPEG". On a tie in length the first name wins, since only a strictly longer
// one replaces it.
CImageEncoderInfo EncoderOf(const QByteArray& mimeType, const QList<QByteArray>& formats) {
    CImageEncoderInfo info;
    info.mimeType = Wide(mimeType);
    QByteArray longest;
    for (const QByteArray& format : formats) {
        if (format.size() > longest.size()) longest = format;
        if (!info.fileExtensions.empty()) info.fileExtensions += L';';
        info.fileExtensions += L"*." + ToUpper(Wide(format));
    }
    info.formatDescription = ToUpper(Wide(longest));
    return info;
}
}  // namespace

std::vector<CImageEncoderInfo> QtImageEncoders() {
    std::vector<CImageEncoderInfo> encoders;
    for (const QByteArray& mimeType : QImageWriter::supportedMimeTypes()) {
        const QList<QByteArray> formats = QImageWriter::imageFormatsForMimeType(mimeType);
        if (formats.isEmpty()) continue;
        CImageEncoderInfo encoder = EncoderOf(mimeType, formats);
        if (!EqualsIgnoreCase(encoder.formatDescription, L"GIF")) encoders.push_back(std::move(encoder));
    }
    // stable_partition moves BMP to the front and keeps the others in Qt's order.
    std::stable_partition(encoders.begin(), encoders.end(),
                          [](const CImageEncoderInfo& e) { return e.formatDescription == L"BMP"; });
    return encoders;
}

void DetectEncoders() {
    auto& log = CAppLog::GetInstance();
    log.WriteLine(L"Detecting installed image encoders...");
    auto& list = CImageEncoderList::GetInstance();
    list.Set(QtImageEncoders());
    const auto entries = list.Entries();
    log.Print(L"Found %u encoders:\r\n", static_cast<unsigned>(entries.size()));
    for (const auto& entry : entries) log.Print(L"\t%s (%s)\r\n", entry->formatDescription, entry->fileExtensions);
}

}  // namespace norvalo
