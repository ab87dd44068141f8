#pragma once
// The user interface is written in Finnish; a translation file replaces its texts. Window texts are
// looked up by their resource id, program texts (messages, unit abbreviations, ...) by the Finnish
// text itself. With no translation chosen, ids give the built-in Finnish texts and program texts
// stay as written.
//
// A translation file "<locale>.lang" (UTF-8 XML) in the translation folder:
//     <translation>
//         <ui><item id="1011, 1034">Game type:</item> ...</ui>
//         <code><item text="Tuntematon järvi">Unknown lake</item> ...</code>
//     </translation>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace norvalo {

// One translation file the user can choose.
class CTranslationInfo {
public:
    std::filesystem::path path;
    std::wstring name;  // the system's name of the locale, "English (United States)"
    std::wstring code;  // the file name without its extension, in capitals: "EN_US"
};

class CTranslator {
public:
    // Their menu commands have room for no more.
    static constexpr size_t kMaxTranslations = 99;

    // The translations shipped in ShippedFilesFolder()/"i18n", named by the system's locales.
    CTranslator();
    // The same with a chosen folder and locale list (code in capitals to display name).
    CTranslator(std::filesystem::path folder, std::map<std::wstring, std::wstring> locales);
    CTranslator(const CTranslator&) = delete;
    CTranslator& operator=(const CTranslator&) = delete;

    // Makes `info` (one of GetTranslations()) the active translation, or the built-in Finnish texts
    // for null. On failure the previous choice stays current but its texts are gone until the next
    // successful selection: ids fall back to the callers' defaults, program texts stay Finnish.
    bool SelectTranslation(const CTranslationInfo* info);

    // The translation of a Finnish program text, or the text itself.
    std::wstring TranslateText(std::wstring_view text) const;
    // The text of a window, menu command or control, or `defaultText` when there is none.
    std::wstring TranslateId(unsigned id, std::wstring_view defaultText) const;

    // By locale code, in any letter case; null when there is no such translation.
    const CTranslationInfo* FindTranslation(std::wstring_view code) const;
    // In menu order: by display name, descending, ignoring case. Fixed for the translator's life.
    const std::vector<const CTranslationInfo*>& GetTranslations() const { return translations_; }
    const CTranslationInfo* GetCurrentTranslation() const;
    // Why the last selection failed; empty when the file had vanished.
    std::wstring GetLastErrorText() const;

    const std::filesystem::path& GetTranslationFolder() const { return folder_; }

private:
    void FindTranslations();
    // Fills the maps from the file and returns true, or sets the error text and returns false.
    bool LoadLocked(const CTranslationInfo& info);
    bool FailLocked(std::wstring errorText);

    std::filesystem::path folder_;
    std::map<std::wstring, std::wstring> locales_;
    std::map<std::wstring, std::unique_ptr<CTranslationInfo>> byCode_;
    std::vector<const CTranslationInfo*> translations_;
    std::map<unsigned, std::wstring> builtInTexts_;

    // Worker threads translate while the window thread selects a language.
    mutable std::mutex lock_;
    const CTranslationInfo* current_ = nullptr;
    std::map<unsigned, std::wstring> uiTexts_;
    std::map<std::wstring, std::wstring, std::less<>> codeTexts_;
    std::wstring lastError_;
};

// The translator of the process; set once at start-up, before any worker thread starts, and
// cleared before it is deleted. Null while none is installed (the command-line tool, tests).
void SetTranslator(CTranslator* translator);
CTranslator* GetTranslator();

// Through the process's translator; without one the text (or the default) is returned unchanged.
std::wstring TranslateText(std::wstring_view text);
std::wstring TranslateId(unsigned id, std::wstring_view defaultText);

}  // namespace norvalo
