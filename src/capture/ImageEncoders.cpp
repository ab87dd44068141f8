/*
 * A process-wide format list guarded by a mutex. Set builds the filtered entries outside the lock
 * and swaps them in. Readers get copies of the shared pointers, so an entry a caller still holds
 * stays valid after the list is replaced.
 */
#include "capture/ImageEncoders.h"

#include "platform/TextCase.h"

namespace norvalo {

CImageEncoderList& CImageEncoderList::GetInstance() {
    static CImageEncoderList list;
    return list;
}

void CImageEncoderList::Set(const std::vector<CImageEncoderInfo>& encoders) {
    std::vector<ImageEncoderPtr> entries;
    for (const auto& encoder : encoders)
        if (!EqualsIgnoreCase(encoder.formatDescription, L"GIF")) entries.push_back(std::make_shared<CImageEncoderInfo>(encoder));
    std::lock_guard guard(lock_);
    entries_ = std::move(entries);
}

std::vector<ImageEncoderPtr> CImageEncoderList::Entries() const {
    std::lock_guard guard(lock_);
    // A copy, so the caller can go through it without holding the lock.
    return entries_;
}

ImageEncoderPtr CImageEncoderList::First() const {
    std::lock_guard guard(lock_);
    return entries_.empty() ? nullptr : entries_.front();
}

ImageEncoderPtr CImageEncoderList::FindByFormat(std::wstring_view format) const {
    std::lock_guard guard(lock_);
    for (const auto& entry : entries_)
        if (EqualsIgnoreCase(entry->formatDescription, format)) return entry;
    return nullptr;
}

}  // namespace norvalo
