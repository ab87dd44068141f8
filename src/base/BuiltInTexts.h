#pragma once
// The Finnish texts of the windows, menus and controls, keyed by their resource ids. They are the
// texts shown while no translation is chosen, whatever the dialog resources themselves say.
#include <span>

namespace norvalo {

struct BuiltInText {
    unsigned id;
    const wchar_t* text;
};

// The rows in their table order; an id that appears again later is ignored by the translator.
std::span<const BuiltInText> BuiltInTexts();

}  // namespace norvalo
