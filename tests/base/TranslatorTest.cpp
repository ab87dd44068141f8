// The translator: which files are offered and in which order, how a translation file is read,
// what a failed selection leaves behind, the lookups with and without a translation, and the
// English translation that ships with the program.
#include "base/Translator.h"

#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <atomic>
#include <set>
#include <string>
#include <thread>

#include "base/AppLog.h"
#include "base/BuiltInTexts.h"
#include "platform/CodePage.h"
#include "platform/ProgramPaths.h"
#include "platform/WideFormat.h"
#include "support/SourceTree.h"
#include "support/TempFolder.h"

namespace norvalo {
namespace {

using Locales = std::map<std::wstring, std::wstring>;

// Keys are upper-case locale codes. A file is listed only when its name matches one of these keys.
// DE_DE has no file in the first test: there de_DE.lang is a folder.
const Locales kLocales = {
    {L"DE_DE", L"Deutsch (Deutschland)"},
    {L"EN_US", L"English (United States)"},
    {L"FI_FI", L"suomi (Suomi)"},
};

// The ui and code fragments are pasted in raw, so callers pass ready XML. Items under ui are keyed
// by an id attribute and items under code by a text attribute.
std::string Translation(const std::string& ui, const std::string& code) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<translation>\n<ui>" + ui + "</ui>\n<code>" + code +
           "</code>\n</translation>\n";
}

// Each test gets its own temporary folders for translation files and for the log. The log
// singleton is opened at a new file in SetUp and closed in TearDown, so LogText sees only what
// this test wrote.
class TranslatorTest : public testing::Test {
protected:
    void SetUp() override {
        // The i18n folder is created before any translator scans it, even when a test writes no
        // file into it.
        std::filesystem::create_directory(Folder());
        ASSERT_TRUE(CAppLog::GetInstance().OpenAt(logs_.Path() / "Norvalo.log"));
    }
    void TearDown() override { CAppLog::GetInstance().Close(); }

    std::filesystem::path Folder() const { return files_.Path() / "i18n"; }
    // Returns the full path of the written file, which tests compare with the path the translator
    // lists.
    std::filesystem::path Write(const std::string& name, const std::string& contents) const {
        return files_.Write("i18n/" + name, contents);
    }
    std::string LogText() const { return logs_.Read("Norvalo.log"); }

    // A translator over the folder holding one file, en_US.lang, with that selected.
    std::unique_ptr<CTranslator> Selected(const std::string& contents) {
        Write("en_US.lang", contents);
        // The constructor scans the folder, so the file has to be written before this line.
        auto translator = std::make_unique<CTranslator>(Folder(), kLocales);
        const CTranslationInfo* info = translator->FindTranslation(L"EN_US");
        EXPECT_NE(info, nullptr);
        // On failure the translator's own error text is printed.
        EXPECT_TRUE(translator->SelectTranslation(info)) << ToUtf8(translator->GetLastErrorText());
        return translator;
    }

    test::TempFolder files_;
    test::TempFolder logs_;
};

// Four things are left out of the list: xx_YY is not a known locale, en_US.txt has the wrong
// extension, README has none, and de_DE.lang is a directory. Only fi_FI.lang is listed, under its
// upper-case code and the locale's display name.
TEST_F(TranslatorTest, ListsOnlyFilesNamedAfterASystemLocale) {
    const auto finnish = Write("fi_FI.lang", Translation("", ""));
    Write("xx_YY.lang", Translation("", ""));
    Write("en_US.txt", Translation("", ""));
    Write("README", "");
    std::filesystem::create_directory(Folder() / "de_DE.lang");  // a folder, not a file

    const CTranslator translator(Folder(), kLocales);
    ASSERT_EQ(translator.GetTranslations().size(), 1u);
    const CTranslationInfo* info = translator.GetTranslations()[0];
    EXPECT_EQ(info->code, L"FI_FI");
    EXPECT_EQ(info->name, L"suomi (Suomi)");
    EXPECT_EQ(info->path, finnish);
    // Lookup by code ignores case and returns the same pointer as the list entry.
    EXPECT_EQ(translator.FindTranslation(L"fi_fi"), info);
    EXPECT_EQ(translator.FindTranslation(L"FI_FI"), info);
    EXPECT_EQ(translator.FindTranslation(L"XX_YY"), nullptr);
    // EN_US is a known locale, but its only file has the .txt extension, so nothing is found.
    EXPECT_EQ(translator.FindTranslation(L"EN_US"), nullptr);
    EXPECT_EQ(translator.FindTranslation(L""), nullptr);
    // Constructing a translator selects nothing.
    EXPECT_EQ(translator.GetCurrentTranslation(), nullptr);
}

TEST_F(TranslatorTest, MenuOrderIsByDisplayNameDescendingIgnoringCase) {
    for (const char* name : {"de_DE.lang", "en_US.lang", "fi_FI.lang"}) Write(name, Translation("", ""));
    // Display names are given here without the country part, so the expected order depends only on
    // these three names.
    const CTranslator translator(Folder(), {{L"DE_DE", L"Deutsch"}, {L"EN_US", L"English"}, {L"FI_FI", L"suomi"}});
    std::vector<std::wstring> names;
    for (const auto* info : translator.GetTranslations()) names.push_back(info->name);
    EXPECT_EQ(names, (std::vector<std::wstring>{L"suomi", L"English", L"Deutsch"}));
}

// A folder that does not exist gives an empty list and no failure. The built-in id table still
// answers.
TEST_F(TranslatorTest, MissingFolderListsNothing) {
    const CTranslator translator(files_.Path() / "nowhere", kLocales);
    EXPECT_TRUE(translator.GetTranslations().empty());
    EXPECT_EQ(translator.TranslateId(210, L"Sinivihreä"), L"Aqua");
}

// With 120 candidate files and a cap of kMaxTranslations, the test checks that the cut always
// falls on the same files, chosen by name order.
TEST_F(TranslatorTest, AtMost99TranslationsAndAlwaysTheSameOnes) {
    Locales locales;
    for (int i = 0; i < 120; ++i) {
        // AA_BA, AA_BB, ... AE_BP: name order is creation order.
        const std::string code = {'A', char('A' + i / 26), '_', 'B', char('A' + i % 26)};
        Write(code + ".lang", Translation("", ""));
        locales.emplace(FromUtf8(code), FromUtf8("Language " + code));
    }
    const CTranslator translator(Folder(), locales);
    // The 99th and 100th checks below assume this cap is 99.
    ASSERT_EQ(translator.GetTranslations().size(), CTranslator::kMaxTranslations);
    // The files are taken in name order: the first 99 names make it, the last 21 do not.
    EXPECT_NE(translator.FindTranslation(L"AA_BA"), nullptr);
    EXPECT_NE(translator.FindTranslation(L"AD_BU"), nullptr);  // the 99th
    EXPECT_EQ(translator.FindTranslation(L"AD_BV"), nullptr);  // the 100th
    EXPECT_EQ(translator.FindTranslation(L"AE_BP"), nullptr);  // the last
}

TEST_F(TranslatorTest, DefaultConstructionLooksInTheShippedFilesWithTheSystemsLocaleNames) {
    std::filesystem::create_directory(files_.Path() / "data");
    Write("fi_FI.lang", Translation("", ""));
    Write("xx_YY.lang", Translation("", ""));
    // With no arguments, the translator takes its folder from the program folder (the i18n folder
    // under it) and takes its names from the system's locales instead of a given map.
    OverrideProgramFolder(files_.Path());
    const CTranslator translator;
    // The override is undone at once so later tests see the real program folder. The translator
    // keeps the folder it read at construction.
    OverrideProgramFolder({});
    EXPECT_EQ(translator.GetTranslationFolder(), Folder());
    ASSERT_EQ(translator.GetTranslations().size(), 1u);
    EXPECT_EQ(translator.GetTranslations()[0]->code, L"FI_FI");
    // xx_YY.lang is not listed because the system has no such locale.
    EXPECT_EQ(translator.GetTranslations()[0]->name, L"Finnish (Finland)");  // the tests run under LANG=C
}

// With no translation selected, an id in the built-in table gets the table's text whatever the
// caller passes. An id not in the table (4242, 0) gets the caller's text.
TEST_F(TranslatorTest, BuiltInTextsAnswerIdsWhileNoTranslationIsActive) {
    const CTranslator translator(Folder(), kLocales);
    EXPECT_EQ(translator.TranslateId(210, L"Sinivihreä"), L"Aqua");
    EXPECT_EQ(translator.TranslateId(1013, L"Lake"), L"Järvi:");
    EXPECT_EQ(translator.TranslateId(65284, L""), L"Asetukset");
    EXPECT_EQ(translator.TranslateId(12321, L""), L"Aseta");
    EXPECT_EQ(translator.TranslateId(4242, L"oma teksti"), L"oma teksti");
    EXPECT_EQ(translator.TranslateId(0, L""), L"");

    // The table has 162 rows, from id 202 up to 65284, and no id appears twice. Every row must
    // come back through TranslateId, so a lookup that misses some row would fail here.
    const auto rows = BuiltInTexts();
    ASSERT_EQ(rows.size(), 162u);
    EXPECT_EQ(rows.front().id, 202u);
    EXPECT_EQ(rows.back().id, 65284u);
    std::set<unsigned> ids;
    for (const auto& row : rows) {
        EXPECT_TRUE(ids.insert(row.id).second) << row.id;
        EXPECT_EQ(translator.TranslateId(row.id, L"?"), row.text) << row.id;
    }
}

// Without a translation, program texts are returned as given, the empty text included.
TEST_F(TranslatorTest, ProgramTextsStayAsWrittenWithoutATranslation) {
    const CTranslator translator(Folder(), kLocales);
    EXPECT_EQ(translator.TranslateText(L"Tuntematon järvi"), L"Tuntematon järvi");
    EXPECT_EQ(translator.TranslateText(L""), L"");
}

// The id attribute is a comma-separated list. Spaces around numbers are allowed, and empty pieces,
// non-numbers and a trailing comma are skipped. When an id appears twice, the first text wins. An
// item with no id, and any element that is not item, adds nothing.
TEST_F(TranslatorTest, ReadsIdListsAndKeepsTheFirstTextOfAnId) {
    const auto translator = Selected(Translation(
        R"(<item id="1011, 1034">Game type:</item>)"
        R"(<item id="1011">Later</item>)"
        R"(<item id=" 1040 ,, x, 1041,">Season:</item>)"
        R"(<item id="1050"/>)"
        R"(<item>No id</item>)"
        R"(<other id="1060">Not an item</other>)",
        ""));
    EXPECT_EQ(translator->TranslateId(1011, L"d"), L"Game type:");
    EXPECT_EQ(translator->TranslateId(1034, L"d"), L"Game type:");
    EXPECT_EQ(translator->TranslateId(1040, L"d"), L"Season:");
    EXPECT_EQ(translator->TranslateId(1041, L"d"), L"Season:");
    EXPECT_EQ(translator->TranslateId(1050, L"d"), L"");  // an item without text blanks the control
    // 1060 sits in an "other" element, so the caller's default is returned.
    EXPECT_EQ(translator->TranslateId(1060, L"d"), L"d");
    EXPECT_EQ(translator->GetLastErrorText(), L"");
    EXPECT_EQ(LogText(), "");  // repeated ids are not worth a warning
}

// While a translation is active, ids it lacks fall back to the caller's text, not to the built-in
// table. This holds even for ids the table has, such as 1011 and 210.
TEST_F(TranslatorTest, AnActiveTranslationLackingAnIdGivesTheCallersText) {
    const auto translator = Selected(Translation(R"(<item id="1034">Lake:</item>)", ""));
    EXPECT_EQ(translator->TranslateId(1011, L"Pelin tyyppi"), L"Pelin tyyppi");  // not the built-in "Pelin tyyppi:"
    EXPECT_EQ(translator->TranslateId(210, L"Sinivihreä"), L"Sinivihreä");
}

// Code items are keyed by the exact text attribute. Entities are decoded in both the key and the
// content. An item with a key but no content translates to an empty string, and an item without a
// text attribute is ignored.
TEST_F(TranslatorTest, TranslatesProgramTextsByTheirExactFinnishText) {
    const auto translator = Selected(Translation(
        "", R"(<item text="Tuntematon järvi">Unknown lake</item>)"
            R"(<item text="A &amp; &lt;B&gt; &quot;C&quot;">Escaped &amp; &lt;kept&gt;</item>)"
            R"(<item text="Tyhjä"/>)"
            R"(<item>Without a key</item>)"));
    // Finding the entry by its lower-case code gives the same pointer as the current selection.
    EXPECT_EQ(translator->GetCurrentTranslation(), translator->FindTranslation(L"en_us"));
    EXPECT_EQ(translator->TranslateText(L"Tuntematon järvi"), L"Unknown lake");
    EXPECT_EQ(translator->TranslateText(L"tuntematon järvi"), L"tuntematon järvi");  // case matters
    EXPECT_EQ(translator->TranslateText(L"A & <B> \"C\""), L"Escaped & <kept>");
    EXPECT_EQ(translator->TranslateText(L"Tyhjä"), L"");
    EXPECT_EQ(translator->TranslateText(L"Ei käännöstä"), L"Ei käännöstä");
    EXPECT_EQ(translator->TranslateText(L""), L"");
}

// A repeated code key keeps the first text and logs a warning naming the key. Repeated ids under
// ui log nothing, as shown above.
TEST_F(TranslatorTest, RepeatedCodeKeyKeepsTheFirstAndWarns) {
    const auto translator = Selected(Translation(
        "", R"(<item text="Virhe">Error</item><item text="Virhe">Failure</item>)"));
    EXPECT_EQ(translator->TranslateText(L"Virhe"), L"Error");
    EXPECT_NE(LogText().find("] WARNING: Translation item already exists: Virhe\n"), std::string::npos) << LogText();
}

TEST_F(TranslatorTest, SelectingNoneReturnsToTheBuiltInTexts) {
    const auto translator = Selected(Translation(R"(<item id="210">Aqua blue</item>)",
                                                 R"(<item text="Virhe">Error</item>)"));
    EXPECT_EQ(translator->TranslateId(210, L""), L"Aqua blue");
    // Selecting nullptr succeeds and clears the selection. Ids then come from the built-in table
    // again, and texts pass through unchanged.
    EXPECT_TRUE(translator->SelectTranslation(nullptr));
    EXPECT_EQ(translator->GetCurrentTranslation(), nullptr);
    EXPECT_EQ(translator->TranslateId(210, L""), L"Aqua");
    EXPECT_EQ(translator->TranslateText(L"Virhe"), L"Virhe");
}

// The file is deleted after it was selected, then selected again.
TEST_F(TranslatorTest, VanishedFileKeepsTheCurrentChoiceWithEmptyTexts) {
    const auto translator = Selected(Translation(R"(<item id="1011">Game type:</item>)",
                                                 R"(<item text="Virhe">Error</item>)"));
    const CTranslationInfo* info = translator->GetCurrentTranslation();
    ASSERT_NE(info, nullptr);
    std::filesystem::remove(info->path);

    // The reload fails, yet the entry stays current and no error text is set. Both tables are
    // emptied, so ids get the caller's text (a translation is still current, so the built-in table
    // is not used) and texts pass through. Only a warning with the path reaches the log.
    EXPECT_FALSE(translator->SelectTranslation(info));
    EXPECT_EQ(translator->GetCurrentTranslation(), info);
    EXPECT_EQ(translator->GetLastErrorText(), L"");
    EXPECT_EQ(translator->TranslateId(1011, L"Pelin tyyppi"), L"Pelin tyyppi");  // neither old nor built-in
    EXPECT_EQ(translator->TranslateText(L"Virhe"), L"Virhe");
    const std::string expected = "] WARNING: Could not load translation " + info->path.string() + ". File not found\n";
    EXPECT_NE(LogText().find(expected), std::string::npos) << LogText();
}

// Each case gives the en_US.lang contents and the exact error expected. The name becomes the
// test's suffix.
struct BrokenFileCase {
    const char* name;
    std::string contents;
    std::wstring error;  // empty: an XML reader error
};

// The parameterized fixture inherits the folders and the log from TranslatorTest.
class BrokenTranslationTest : public TranslatorTest, public testing::WithParamInterface<BrokenFileCase> {};

// A good Finnish file is selected first, so the test shows what a failed switch does to a working
// selection. The selection stays on Finnish, but both tables end up empty.
TEST_P(BrokenTranslationTest, FailsWithTheErrorLoggedAndNothingTranslated) {
    const auto& c = GetParam();
    Write("fi_FI.lang", Translation(R"(<item id="1011">Pelin laji:</item>)", R"(<item text="Virhe">Vika</item>)"));
    Write("en_US.lang", c.contents);
    CTranslator translator(Folder(), kLocales);
    const CTranslationInfo* finnish = translator.FindTranslation(L"FI_FI");
    ASSERT_TRUE(translator.SelectTranslation(finnish));

    // Both the Finnish and the English entry come from one scan, so the broken file is still
    // listed and the failure happens at selection.
    EXPECT_FALSE(translator.SelectTranslation(translator.FindTranslation(L"EN_US")));
    const std::wstring error = translator.GetLastErrorText();
    if (c.error.empty())
        EXPECT_EQ(error.rfind(L"XMLDocument error: id=", 0), 0u) << ToUtf8(error);
    else
        EXPECT_EQ(error, c.error);
    // Load errors are logged at ERROR level, each line ending in CRLF.
    EXPECT_NE(LogText().find("] ERROR: " + ToUtf8(error) + "\r\n"), std::string::npos) << LogText();
    EXPECT_EQ(translator.GetCurrentTranslation(), finnish);
    // Even items read before the failure are gone.
    EXPECT_EQ(translator.TranslateId(1011, L"oletus"), L"oletus");
    // 1034 is in the broken file's ui section in the NotWellFormed and NoCode cases.
    EXPECT_EQ(translator.TranslateId(1034, L"oletus"), L"oletus");
    EXPECT_EQ(translator.TranslateText(L"Virhe"), L"Virhe");

    // The next good selection clears the error.
    EXPECT_TRUE(translator.SelectTranslation(finnish));
    EXPECT_EQ(translator.GetLastErrorText(), L"");
    // Selecting Finnish again reloads its file, so its texts return.
    EXPECT_EQ(translator.TranslateText(L"Virhe"), L"Vika");
}

// Exact messages when the root lacks a direct ui or code child.
const std::wstring kNoUi = L"Could not load translation. translation/ui-element not found";
const std::wstring kNoCode = L"Could not load translation. translation/code-element not found";

// Empty and mismatched tags fail in the XML reader. The ui element must be a direct child of a
// root named translation, so ui placed deeper, or a root with another name, reports a missing ui.
// NoCode has a good ui and fails only on code, after its items were read.
INSTANTIATE_TEST_SUITE_P(
    Files, BrokenTranslationTest,
    testing::Values(
        BrokenFileCase{"NotWellFormed", "<translation><ui><item id=\"1034\">Lake</ui></translation>", L""},
        BrokenFileCase{"Empty", "", L""},
        BrokenFileCase{"NoUi", "<translation><code/></translation>", kNoUi},
        BrokenFileCase{"UiDeeperDown", "<translation><x><ui/></x><code/></translation>", kNoUi},
        BrokenFileCase{"OtherRoot", "<language><ui/><code/></language>", kNoUi},
        BrokenFileCase{"NoCode", "<translation><ui><item id=\"1034\">Lake</item></ui></translation>", kNoCode}),
    [](const testing::TestParamInfo<BrokenFileCase>& info) { return std::string(info.param.name); });

// One thread looks up a text and an id while the main thread switches between no translation and
// the English one 200 times. Each answer must match one state or the other, like "Error" or
// "Virhe", and "Game type:" or the built-in "Pelin tyyppi:". The check looks at each answer alone,
// not at whether the two came from the same state.
TEST_F(TranslatorTest, LookupsStaySoundWhileAnotherThreadSwitchesLanguage) {
    const auto translator = Selected(Translation(R"(<item id="1011">Game type:</item>)",
                                                 R"(<item text="Virhe">Error</item>)"));
    const CTranslationInfo* info = translator->GetCurrentTranslation();
    std::atomic<bool> done{false};
    // Bad answers are counted in an atomic and checked after the join, because the two threads
    // share it.
    std::atomic<int> wrong{0};
    std::thread reader([&] {
        while (!done) {
            const std::wstring text = translator->TranslateText(L"Virhe");
            const std::wstring id = translator->TranslateId(1011, L"x");
            if (text != L"Error" && text != L"Virhe") ++wrong;
            if (id != L"Game type:" && id != L"Pelin tyyppi:") ++wrong;
        }
    });
    for (int i = 0; i < 200; ++i) {
        EXPECT_TRUE(translator->SelectTranslation(nullptr));
        EXPECT_TRUE(translator->SelectTranslation(info));
    }
    // The reader is stopped and joined before the count is read, so every lookup is counted.
    done = true;
    reader.join();
    EXPECT_EQ(wrong, 0);
}

// The free functions forward to the installed translator. With none installed, they return the
// caller's text even for ids in the built-in table.
TEST_F(TranslatorTest, ProcessWideLookupsGoThroughTheInstalledTranslator) {
    // This relies on no earlier test leaving a translator installed.
    ASSERT_EQ(GetTranslator(), nullptr);
    EXPECT_EQ(TranslateText(L"Virhe"), L"Virhe");
    EXPECT_EQ(TranslateId(210, L"Sinivihreä"), L"Sinivihreä");  // no translator, no built-in table

    const auto translator =
        Selected(Translation(R"(<item id="210">Teal</item>)", R"(<item text="Virhe">Error</item>)"));
    SetTranslator(translator.get());
    EXPECT_EQ(GetTranslator(), translator.get());
    EXPECT_EQ(TranslateText(L"Virhe"), L"Error");
    EXPECT_EQ(TranslateId(210, L"Sinivihreä"), L"Teal");
    // The translator is uninstalled before it is destroyed at the end of the test.
    SetTranslator(nullptr);
    EXPECT_EQ(TranslateText(L"Virhe"), L"Virhe");
}

// --- the shipped English translation ---------------------------------------------------------

std::filesystem::path ShippedTranslations() {
    // These are the translation files kept in the source tree, not copies made for the test.
    return test::SourceTreePath("data/i18n");
}

// The file is read directly with tinyxml2 because TranslateText returns unknown texts unchanged,
// so a non-empty result alone cannot show that a key exists. An item without a text attribute adds
// the empty key.
std::set<std::wstring> CodeKeys(const std::filesystem::path& file) {
    tinyxml2::XMLDocument document;
    // If loading fails, the set stays empty and every key check below fails.
    EXPECT_EQ(document.LoadFile(file.c_str()), tinyxml2::XML_SUCCESS);
    std::set<std::wstring> keys;
    const auto* code = document.RootElement() ? document.RootElement()->FirstChildElement("code") : nullptr;
    for (auto* item = code ? code->FirstChildElement("item") : nullptr; item; item = item->NextSiblingElement("item"))
        keys.insert(FromUtf8(item->Attribute("text") ? item->Attribute("text") : ""));
    return keys;
}

TEST_F(TranslatorTest, ShippedEnglishCoversEveryBuiltInIdAndProgramText) {
    CTranslator translator(ShippedTranslations(), {{L"EN_US", L"English (United States)"}});
    const CTranslationInfo* english = translator.FindTranslation(L"en_US");
    ASSERT_NE(english, nullptr) << ShippedTranslations();
    // Selecting the shipped file must log nothing, which means it has no repeated code keys.
    ASSERT_TRUE(translator.SelectTranslation(english)) << ToUtf8(translator.GetLastErrorText());
    EXPECT_EQ(LogText(), "");  // no repeated keys

    for (const auto& row : BuiltInTexts()) {
        // DEL is used as the default because no real text equals it, so getting it back means the
        // id is missing.
        const std::wstring text = translator.TranslateId(row.id, L"\x7f");
        EXPECT_NE(text, L"\x7f") << "no English text for id " << row.id;
        EXPECT_FALSE(text.empty()) << row.id;
    }
    EXPECT_EQ(translator.TranslateId(210, L"Sinivihreä"), L"Aqua");
    EXPECT_EQ(translator.TranslateId(1034, L""), L"Lake:");
    EXPECT_EQ(translator.TranslateText(L"H"), L"h");
    EXPECT_EQ(translator.TranslateText(L"Tuntematon järvi"), L"Unknown lake");
    EXPECT_EQ(translator.TranslateText(L"Pelin aloitusmerkintä \"New competition started\" ei löytynyt"),
              L"Competition start entry \"New competition started\" not found");

    const std::set<std::wstring> keys = CodeKeys(english->path);
    const wchar_t* const programTexts[] = {
        L"P", L"H", L"min", L"sek", L"kg", L"g", L"kpl", L"lajia",
        L"Tuntematon tai virheellinen asetustiedosto", L"SK2 Järvien parsinta epäonnistui: osiota ei löydy",
        L"Yhtään järven nimeä ei löytynyt", L"SK2 kalojen parsinta epäonnistui: osiota ei löydy",
        L"Yhtään kalanlajia ei löytynyt", L"Ohjelman asetusten lataus epäonnistui",
        L"Ohjelman asetukset ovat muuttuneet", L"Haluatko tallentaa muutokset",
        L"Tiedosto", L"Näytä", L"Ohjelman kieli", L"Ohjelman ulkonäkö", L"Ohje",
        L"Julkinen kilpailu", L"Tiimin sisäinen kilpailu", L"Tiimipeli",
        L"Kokoruutu", L"Aktiivinen ikkuna", L"Aktiivisen ikkunan asiakasalue", L"65536 väriä (16bit)",
        L"16,7 milj. väriä (24bit)", L"True Color (32bit)",
        L"Lataus palvelimelle epäonnistui", L"FTP-kirjaston alustus epäonnistui", L"Virhe FTP-kirjaston alustuksessa",
        L"Lataus peruutettu", L"Virhe",
        L"Login parsinta epäonnistui", L"Login parsinta peruutettu", L"Virheellinen aika",
        L"Virheellinen päivämäärä/aika pelin tiedoissa", L"Virheelliset pelin tiedot. Väärä kenttien lukumäärä",
        L"Virheelliset pelin aloitustiedot", L"Tuntematon järvi", L"Pelaajaa ei löytynyt",
        L"Tuntematon pelin tyyppi", L"Tuntematon kisatyyppi", L"Tuntematon vuodenaika",
        L"Tuntematon vuorokauden aika", L"Tuntematon vaikeustaso", L"Tuntematon jään tyyppi",
        L"Pelaajan tulosmerkintä löytyi ilman vastaavaa pelin aloitusmerkintää",
        L"Oman pelaajan tulokset esiintyvät jo pelin tuloslistauksessa (Oma pelaaja merkattu kahteen kertaan "
        L"tuloslisassa?)",
        L"Pelaajan henkilökohtaisten tulosten aloitusmerkintä löytyi ilman vastaavaa pelaajan tulosmerkintää",
        L"Kyseisen kalalajin tulokset esiintyvät jo pelaajan tuloksissa",
        L"Pelaajan henkilökohtaisten tulosten merkintä löytyi ilman pelin aloitusmerkintää",
        L"Harjoituspelin lopetusmerkintää \"Practice ended\" ei löytynyt",
        L"Pelin lopetusmerkintää \"Competition finished. Results:\" ei löytynyt",
        L"Pelaajan henkilökohtaisten tulosten nimeä ei löytynyt",
        L"Pelisession lopetusmerkintä \"GAME EXIT\" löytyi ilman vastaavaa pelisession aloitusmerkintää "
        L"\"NEW GAME STARTS\"",
        L"Pelin aloitusmerkintä \"New competition started\" löytyi ilman vastaavaa pelisession aloitusmerkintää",
        L"Harjoitussession lopetusmerkintä \"Practice ended\" löytyi ilman vastaavaa pelin aloitusmerkintää",
        L"Peli keskeytetty \"Competition aborted\" löytyi ilman pelin aloitusmerkintää",
        L"Pelin normaali lopetusmerkintä \"Competition finished. Results:\" löytyi ilman vastaavaa pelin "
        L"aloitusmerkintää",
    };
    // Each program text must be a key in the file and must not translate to an empty string.
    for (const wchar_t* text : programTexts) {
        EXPECT_TRUE(keys.contains(text)) << "no English text for \"" << ToUtf8(text) << "\"";
        EXPECT_FALSE(translator.TranslateText(text).empty()) << ToUtf8(text);
    }
}

}  // namespace
}  // namespace norvalo
