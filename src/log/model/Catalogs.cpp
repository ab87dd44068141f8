/*
 * Keeps the lakes and fish species as catalogs. Each entry is owned once in a vector that keeps
 * insertion order and is indexed in a map by its lower-cased key; one mutex guards both. Lookups
 * lower-case the given name and consult the map. FindOrAdd learns an unknown name by inserting it,
 * and Insert checks the map again under the lock, so two threads learning the same name end up
 * sharing one entry.
 */
#include "log/model/Catalogs.h"

#include <algorithm>

#include "platform/TextCase.h"

namespace norvalo {

const wchar_t* const kCarpFamilySpecies[] = {
    L"särki", L"seipi", L"lahna",   L"pasuri",  L"sulkava",     L"säyne",   L"sorva",
    L"salakka", L"turpa", L"toutain", L"ruutana", L"miekkasärki", L"suutari", L"",
};

bool IsCarpFamilySpecies(std::wstring_view speciesKey) {
    // The loop stops at the entry whose first character is zero, so the closing empty text is
    // never compared. Names are compared ignoring case.
    for (const wchar_t* const* name = kCarpFamilySpecies; **name; ++name)
        if (EqualsIgnoreCase(*name, speciesKey)) return true;
    return false;
}

// key is declared after name, so it is built from the member, which already holds the moved text.
CLake::CLake(std::wstring lakeName) : name(std::move(lakeName)), key(ToLower(name)) {}

// key is declared before logName, so ToLower reads the parameter before logName moves it away.
CFish::CFish(std::wstring name, std::wstring fishTitle)
    : title(std::move(fishTitle)), key(ToLower(name)), logName(std::move(name)) {}

template <typename Entry>
Entry* CCatalog<Entry>::Find(std::wstring_view name) const {
    // Lookups run once a log line: the lower-cased key goes to a reused buffer.
    thread_local std::wstring key;
    // The name is lower-cased before the lock is taken, into a buffer that belongs to this thread.
    ToLowerInto(name, key);
    std::lock_guard guard(lock_);
    const auto found = byKey_.find(key);
    return found == byKey_.end() ? nullptr : found->second;
}

template <typename Entry>
size_t CCatalog<Entry>::Count() const {
    std::lock_guard guard(lock_);
    return entries_.size();
}

template <typename Entry>
std::vector<Entry*> CCatalog<Entry>::Entries() const {
    std::lock_guard guard(lock_);
    std::vector<Entry*> out;
    out.reserve(entries_.size());
    for (const auto& entry : entries_) out.push_back(entry.get());
    return out;
}

template <typename Entry>
bool CCatalog<Entry>::IsChanged() const {
    std::lock_guard guard(lock_);
    return changed_;
}

template <typename Entry>
void CCatalog<Entry>::SetChanged(bool changed) {
    std::lock_guard guard(lock_);
    changed_ = changed;
}

template <typename Entry>
void CCatalog<Entry>::Clear() {
    std::lock_guard guard(lock_);
    // The changed flag is left as it was.
    byKey_.clear();
    entries_.clear();
}

template <typename Entry>
void CCatalog<Entry>::SortByKey() {
    std::lock_guard guard(lock_);
    // Only the vector's order changes; the map still points at the same entries.
    std::stable_sort(entries_.begin(), entries_.end(),
                     [](const auto& a, const auto& b) { return a->key < b->key; });
    changed_ = false;
}

template <typename Entry>
Entry* CCatalog<Entry>::Insert(std::unique_ptr<Entry> entry) {
    std::lock_guard guard(lock_);
    // Another thread may have learned the same name since our lookup.
    if (const auto found = byKey_.find(entry->key); found != byKey_.end()) return found->second;
    Entry* stored = entry.get();
    byKey_.emplace(stored->key, stored);
    entries_.push_back(std::move(entry));
    changed_ = true;
    return stored;
}

// The member templates are defined only in this file, so these two instantiations are the entry
// types callers can link against.
template class CCatalog<CLake>;
template class CCatalog<CFish>;

CLake* CLakeCollection::FindOrAdd(std::wstring_view name, bool create) {
    if (CLake* found = Find(name)) return found;
    if (!create) return nullptr;
    return Insert(std::make_unique<CLake>(std::wstring(name)));
}

CFish* CFishCollection::FindOrAdd(std::wstring_view name, std::wstring_view title, bool create) {
    if (CFish* found = Find(name)) return found;
    if (!create) return nullptr;
    // Find and Insert take the lock separately; Insert's recheck covers the gap between them. For
    // example, name "Ahven" with an empty title gets the title "Ahven" and the key "ahven".
    return Insert(std::make_unique<CFish>(std::wstring(name), std::wstring(title.empty() ? name : title)));
}

}  // namespace norvalo
