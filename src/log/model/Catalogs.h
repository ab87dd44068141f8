#pragma once
// The lakes and fish species the game names. Loaded from the settings file, learned from the log,
// never emptied by a new parse: records keep pointing at their entries across resets.
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "log/model/LogObject.h"

namespace norvalo {

class CLake : public CLogObject {
public:
    explicit CLake(std::wstring name);
    std::wstring name;
    std::wstring key;  // lower-cased name
};

class CFish : public CLogObject {
public:
    CFish(std::wstring logName, std::wstring title);
    std::wstring title;    // display text; the log name when the settings give no title
    std::wstring key;      // lower-cased log name
    std::wstring logName;  // as the log and the settings file write it
};

// Vector in catalog order plus a map by key; entries live as long as the catalog.
template <typename Entry>
class CCatalog {
public:
    Entry* Find(std::wstring_view name) const;
    size_t Count() const;
    // Entries in catalog order (a snapshot: the parse worker may add entries meanwhile).
    std::vector<Entry*> Entries() const;
    bool IsChanged() const;
    void SetChanged(bool changed);
    void Clear();
    // Sorts the entries by key (as after loading them from the settings) and clears `changed`.
    void SortByKey();

protected:
    Entry* Insert(std::unique_ptr<Entry> entry);

    mutable std::mutex lock_;
    std::vector<std::unique_ptr<Entry>> entries_;
    std::map<std::wstring, Entry*, std::less<>> byKey_;
    bool changed_ = false;
};

class CLakeCollection : public CCatalog<CLake> {
public:
    // Finds the lake by its lower-cased name; an unknown lake is learned (appended, `changed` set)
    // when `create` is true, else the result is null. An existing entry is never changed.
    CLake* FindOrAdd(std::wstring_view name, bool create);
};

class CFishCollection : public CCatalog<CFish> {
public:
    // As for lakes; a new species takes `title`, or its name when the title is empty.
    CFish* FindOrAdd(std::wstring_view name, std::wstring_view title, bool create);
};

// The carp-family species (särkikalat), as the log names them, ended by an empty text.
extern const wchar_t* const kCarpFamilySpecies[];
bool IsCarpFamilySpecies(std::wstring_view speciesKey);

}  // namespace norvalo
