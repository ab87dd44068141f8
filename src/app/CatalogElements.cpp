/*
 * Reads the lake and species catalogs from the settings root and writes them back. Each loader
 * takes its required element from RequiredElement and passes every non-blank, trimmed name to the
 * catalog's FindOrAdd. FinishLoading then refuses an empty catalog and sorts the rest by key. Both
 * failure paths write the English text to the application log and raise CAppSettingsException with
 * the translated user text. The savers put fixed comments ahead of each element and write the
 * entries in the order the catalog gives them.
 */
#include "app/CatalogElements.h"

#include "base/AppLog.h"
#include "base/AppSettingsException.h"
#include "base/SettingsXml.h"
#include "base/Translator.h"
#include "platform/TextCase.h"
#include "platform/WideFormat.h"

namespace norvalo {
namespace {

using namespace settingsxml;

// Shared by both savers; the blanks at each end keep the text apart from the comment delimiters
// when it is printed.
constexpr const char* kInternalNamesComment = " THESE NAMES IS USED INTERNALLY BY NORVALO ";

// Never returns null: a missing element, or a null root (Child gives null then), logs logText with
// the element name in place of %s and throws.
const XMLElement* RequiredElement(const XMLElement* root, const char* name, const wchar_t* logText,
                                  const wchar_t* userText) {
    const XMLElement* element = Child(root, name);
    if (!element) {
        CAppLog::GetInstance().WriteErrorLine(FormatWide(logText, FromUtf8(name)));
        throw CAppSettingsException(TranslateText(userText));
    }
    return element;
}

// The count is checked only after every entry has been tried, so an element whose names are all
// blank fails just like an element with none. The catalog is sorted only when it has at least one
// entry.
template <typename Catalog>
void FinishLoading(Catalog& catalog, const wchar_t* logText, const wchar_t* userText) {
    if (catalog.Count() == 0) {
        CAppLog::GetInstance().WriteErrorLine(logText);
        throw CAppSettingsException(TranslateText(userText));
    }
    catalog.SortByKey();
}

}  // namespace

void LoadLakes(const tinyxml2::XMLElement* root, CLakeCollection& lakes) {
    const XMLElement* element = RequiredElement(root, "lakes",
                                                L"Could not load lake names!!! Required element not found: <%s>",
                                                L"SK2 Järvien parsinta epäonnistui: osiota ei löydy");
    // Only direct children with exactly this name are read; any other child of <lakes> is ignored.
    for (const XMLElement* lake = element->FirstChildElement("lake"); lake; lake = lake->NextSiblingElement("lake")) {
        const std::wstring name = Trim(ElementText(lake));
        if (!name.empty()) lakes.FindOrAdd(name, true);
    }
    FinishLoading(lakes, L"No lake names found!!!", L"Yhtään järven nimeä ei löytynyt");
}

void LoadFishes(const tinyxml2::XMLElement* root, CFishCollection& fishes) {
    const XMLElement* element = RequiredElement(root, "fishes",
                                                L"Could not load species!!! Required element not found: <%s>",
                                                L"SK2 kalojen parsinta epäonnistui: osiota ei löydy");
    for (const XMLElement* fish = element->FirstChildElement("fish"); fish; fish = fish->NextSiblingElement("fish")) {
        const std::wstring name = Trim(ElementText(fish));
        const char* titleAttribute = fish->Attribute("title");
        // The title comes only from the attribute and is trimmed; a missing attribute gives an
        // empty title.
        std::wstring title = titleAttribute ? Trim(FromUtf8(titleAttribute)) : std::wstring{};
        // A title equal to the log name, ignoring case, is dropped, so <fish
        // title="HAUKI">hauki</fish> loads with an empty title.
        if (EqualsIgnoreCase(title, name)) title.clear();
        // The name is checked after the title is worked out, so an entry with a title but a blank
        // name is skipped entirely.
        if (!name.empty()) fishes.FindOrAdd(name, title, true);
    }
    FinishLoading(fishes, L"No species found!!!", L"Yhtään kalanlajia ei löytynyt");
}

void SaveLakes(tinyxml2::XMLElement* root, const CLakeCollection& lakes) {
    AddComment(root, " Lakes [REQUIRED] ");
    AddComment(root, " NB!!! TO NOT LOCALIZE OR EDIT/REMOVE LAKE NAMES ");
    AddComment(root, kInternalNamesComment);
    XMLElement* element = AddElement(root, "lakes");
    for (const CLake* lake : lakes.Entries()) AddText(element, "lake", lake->name);
}

void SaveFishes(tinyxml2::XMLElement* root, const CFishCollection& fishes) {
    AddComment(root, " Fishes [REQUIRED] ");
    AddComment(root, " NB!!! TO NOT LOCALIZE OR EDIT/REMOVE FISH NAMES ");
    AddComment(root, kInternalNamesComment);
    XMLElement* element = AddElement(root, "fishes");
    for (const CFish* fish : fishes.Entries()) {
        XMLElement* entry = AddText(element, "fish", fish->logName);
        // The title attribute is written only when it differs from the log name, ignoring case,
        // which matches the check LoadFishes makes on reading.
        if (!EqualsIgnoreCase(fish->title, fish->logName)) entry->SetAttribute("title", ToUtf8(fish->title).c_str());
    }
}

}  // namespace norvalo
