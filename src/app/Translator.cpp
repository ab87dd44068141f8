/*
 * Loads the program's UI translations and answers text lookups from them. The constructor gathers
 * the built-in texts, then scans the folder for ".lang" files whose upper-cased stem is a known
 * locale code, and keeps a capped list of them ordered by name. SelectTranslation loads one file's
 * `ui` items (keyed by resource id) and `code` items (keyed by source text) under lock_.
 * TranslateText and TranslateId read those maps under the same lock. The process-wide translator
 * pointer lets the free functions translate, and they return the input unchanged while none is
 * set.
 */
#include "app/Translator.h"

#include <algorithm>
#include <atomic>
#include <system_error>

#include "app/AppLog.h"
#include "app/BuiltInTexts.h"
#include "app/SettingsXml.h"
#include "platform/CodePage.h"
#include "platform/PathText.h"
#include "platform/Locales.h"
#include "platform/ProgramPaths.h"
#include "platform/TextCase.h"

namespace norvalo {

namespace {

// The ids of a `ui` item: "1011, 1034". Parts that hold no number are passed over.
std::vector<unsigned> ParseIds(std::wstring_view text) {
    // Splits at each comma and trims each part. For "1011, ,1034" the empty middle part is
    // skipped, giving {1011, 1034}.
    std::vector<unsigned> ids;
    for (;;) {
        const size_t comma = text.find(L',');
        const std::wstring_view part = TrimView(text.substr(0, comma));
        if (!part.empty())
            if (const auto id = settingsxml::ScanUnsigned(part)) ids.push_back(*id);
        // The part after the last comma has just been handled, so the list is complete.
        if (comma == std::wstring_view::npos) return ids;
        text.remove_prefix(comma + 1);
    }
}

// A missing attribute gives an empty text, which yields no ids for a `ui` item and an empty key
// for a `code` item.
std::wstring AttributeText(const tinyxml2::XMLElement& element, const char* name) {
    const char* value = element.Attribute(name);
    return value ? FromUtf8(value) : std::wstring{};
}

}  // namespace

// Uses the "i18n" folder under the shipped files and the system's locale table.
CTranslator::CTranslator() : CTranslator(ShippedFilesFolder() / "i18n", SystemLocales()) {}

CTranslator::CTranslator(std::filesystem::path folder, std::map<std::wstring, std::wstring> locales)
    : folder_(std::move(folder)), locales_(std::move(locales)) {
    // emplace never overwrites, so the first row for an id is the one kept.
    for (const auto& row : BuiltInTexts()) builtInTexts_.emplace(row.id, row.text);
    FindTranslations();
}

void CTranslator::FindTranslations() {
    std::error_code error;
    std::vector<std::filesystem::path> files;
    // With the error_code overloads, a missing or unreadable folder ends the loop instead of
    // throwing, which leaves no translations.
    for (std::filesystem::directory_iterator it(folder_, error), end; !error && it != end; it.increment(error)) {
        const auto& path = it->path();
        // The extension matches in any case, so "FI.LANG" counts. A directory named "x.lang" is
        // skipped.
        if (EqualsIgnoreCase(PathToText(path.extension()), L".lang") && it->is_regular_file(error))
            files.push_back(path);
    }
    // The directory's own order differs between file systems; which files make the cut must not.
    std::sort(files.begin(), files.end());
    for (const auto& path : files) {
        // The cap is applied after sorting, so the lowest paths fill it.
        if (translations_.size() >= kMaxTranslations) break;
        // "fi.lang" and "FI.lang" both give "FI". Path order puts "FI.lang" first, so it is kept
        // and the other is skipped as a duplicate.
        std::wstring code = ToUpper(PathToText(path.stem()));
        const auto locale = locales_.find(code);
        if (locale == locales_.end() || byCode_.contains(code)) continue;
        // byCode_ owns each entry. The raw pointer is taken before the move and stays valid,
        // because moving the unique_ptr does not move the object.
        auto info = std::make_unique<CTranslationInfo>(CTranslationInfo{path, locale->second, code});
        translations_.push_back(info.get());
        byCode_.emplace(std::move(code), std::move(info));
    }
    // The larger name by CompareIgnoreCase comes first. stable_sort keeps the path order among
    // equal names.
    std::stable_sort(translations_.begin(), translations_.end(), [](const auto* a, const auto* b) {
        return CompareIgnoreCase(a->name, b->name) > 0;
    });
}

bool CTranslator::SelectTranslation(const CTranslationInfo* info) {
    std::lock_guard guard(lock_);
    uiTexts_.clear();
    codeTexts_.clear();
    lastError_.clear();
    if (!info) {
        current_ = nullptr;
        return true;
    }
    std::error_code error;
    // A missing file is only logged as a warning, so lastError_ stays empty.
    if (!std::filesystem::exists(info->path, error)) {
        CAppLog::GetInstance().PrintWarning(L"Could not load translation %s. File not found\n", PathToText(info->path));
        return false;
    }
    if (!LoadLocked(*info)) return false;
    current_ = info;
    return true;
}

bool CTranslator::LoadLocked(const CTranslationInfo& info) {
    settingsxml::XMLDocument document;
    std::error_code readError;
    // An I/O failure sets readError and gets a read error text. Otherwise the parse error is
    // described from the document.
    if (const auto result = settingsxml::LoadDocument(document, info.path, &readError); result != tinyxml2::XML_SUCCESS)
        return FailLocked(readError ? settingsxml::XmlReadErrorText(result, info.path, readError)
                                    : settingsxml::XmlErrorText(document));

    const tinyxml2::XMLElement* root = document.RootElement();
    // A root named other than "translation" is handled as no root at all.
    if (root && std::string_view(root->Name()) != "translation") root = nullptr;
    const tinyxml2::XMLElement* ui = settingsxml::Child(root, "ui");
    if (!ui) return FailLocked(L"Could not load translation. translation/ui-element not found");
    for (auto* item = ui->FirstChildElement("item"); item; item = item->NextSiblingElement("item")) {
        const std::wstring text = settingsxml::ElementText(item);
        // Each item's text goes to every id in its list.
        for (unsigned id : ParseIds(AttributeText(*item, "id"))) uiTexts_.emplace(id, text);  // the first one wins
    }

    const tinyxml2::XMLElement* code = settingsxml::Child(root, "code");
    // Failing here also discards the `ui` texts already loaded.
    if (!code) return FailLocked(L"Could not load translation. translation/code-element not found");
    for (auto* item = code->FirstChildElement("item"); item; item = item->NextSiblingElement("item")) {
        std::wstring key = AttributeText(*item, "text");
        // For a repeated key the first text is kept and the later one is only logged.
        if (codeTexts_.contains(key))
            CAppLog::GetInstance().PrintWarning(L"Translation item already exists: %s\n", key);
        else
            codeTexts_.emplace(std::move(key), settingsxml::ElementText(item));
    }
    return true;
}

// Records and logs the error, then empties both maps so a half-loaded file is never used. It
// always returns false, so callers can return its result.
bool CTranslator::FailLocked(std::wstring errorText) {
    lastError_ = std::move(errorText);
    CAppLog::GetInstance().WriteErrorLine(lastError_);
    uiTexts_.clear();
    codeTexts_.clear();
    return false;
}

std::wstring CTranslator::TranslateText(std::wstring_view text) const {
    // Returns early without taking the lock. An empty text is never looked up.
    if (text.empty()) return {};
    std::lock_guard guard(lock_);
    if (current_)
        if (const auto found = codeTexts_.find(text); found != codeTexts_.end()) return found->second;
    return std::wstring(text);
}

std::wstring CTranslator::TranslateId(unsigned id, std::wstring_view defaultText) const {
    std::lock_guard guard(lock_);
    // An id the chosen file lacks gets defaultText, not the built-in text.
    const auto& texts = current_ ? uiTexts_ : builtInTexts_;
    const auto found = texts.find(id);
    return found != texts.end() ? found->second : std::wstring(defaultText);
}

const CTranslationInfo* CTranslator::FindTranslation(std::wstring_view code) const {
    // Keys were stored upper-cased, so any case of the code matches. No lock is taken here.
    const auto found = byCode_.find(ToUpper(code));
    return found != byCode_.end() ? found->second.get() : nullptr;
}

const CTranslationInfo* CTranslator::GetCurrentTranslation() const {
    std::lock_guard guard(lock_);
    return current_;
}

std::wstring CTranslator::GetLastErrorText() const {
    std::lock_guard guard(lock_);
    return lastError_;
}

namespace {
// The slot only points to the translator and does not own it.
std::atomic<CTranslator*> processTranslator{nullptr};
}  // namespace

void SetTranslator(CTranslator* translator) {
    processTranslator.store(translator);
}

CTranslator* GetTranslator() {
    return processTranslator.load();
}

std::wstring TranslateText(std::wstring_view text) {
    const CTranslator* translator = GetTranslator();
    return translator ? translator->TranslateText(text) : std::wstring(text);
}

std::wstring TranslateId(unsigned id, std::wstring_view defaultText) {
    const CTranslator* translator = GetTranslator();
    return translator ? translator->TranslateId(id, defaultText) : std::wstring(defaultText);
}

}  // namespace norvalo
