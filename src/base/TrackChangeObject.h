#pragma once
// Base of every settings object: values change only through these setters, which mark the object
// changed when the new value differs. The settings pages and the exit question rely on the mark.
#include <concepts>
#include <string>
#include <vector>

#include "platform/TextCase.h"

namespace norvalo {

class CTrackChangeObject {
public:
    virtual ~CTrackChangeObject() = default;

    // Objects that own other settings objects also report their changes.
    virtual bool IsChanged() const { return changed_; }
    void SetChanged(bool changed) { changed_ = changed; }

protected:
    template <std::integral Value>
    void SetValue(Value& member, Value value) {
        if (member != value) {
            member = value;
            changed_ = true;
        }
    }

    void SetBool(bool& member, bool value) { SetValue(member, value); }

    // Texts compare ignoring letter case: a text that differs only in case is neither stored nor
    // marked, so "EN_US" does not replace "en_US".
    void SetText(std::wstring& member, const std::wstring& value) {
        if (!EqualsIgnoreCase(member, value)) {
            member = value;
            changed_ = true;
        }
    }

    // For values where case matters (a password): any difference is stored and marked.
    void SetExactText(std::wstring& member, const std::wstring& value) {
        if (member != value) {
            member = value;
            changed_ = true;
        }
    }

    // Lists are replaced whole and always marked.
    void AssignNumbers(std::vector<unsigned>& member, std::vector<unsigned> values) {
        member = std::move(values);
        changed_ = true;
    }
    void AssignTexts(std::vector<std::wstring>& member, std::vector<std::wstring> values) {
        member = std::move(values);
        changed_ = true;
    }

private:
    bool changed_ = false;
};

}  // namespace norvalo
