// Loads arbitrary bytes as the settings file. Whatever loads must survive a save and a reload with
// every value unchanged, and saving the reloaded settings must give the same bytes again.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "base/AppLog.h"
#include "app/AppSettings.h"
#include "base/AppSettingsException.h"
#include "capture/ImageEncoders.h"

namespace {

using norvalo::CAppSettings;
using norvalo::CFishCollection;
using norvalo::CLakeCollection;

// The process id in the name keeps parallel fuzzing processes from sharing a file.
std::filesystem::path TempPath(const char* name) {
    return std::filesystem::temp_directory_path() /
           ("norvalo-fuzz-" + std::to_string(::getpid()) + "-" + name + ".settings");
}

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    // Reads the whole file as raw bytes. A file that cannot be opened yields an empty string.
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Aborting is how a broken invariant becomes a crash the fuzzer records.
void Require(bool condition) {
    if (!condition) std::abort();
}

// Both catalogs must hold the same number of entries, with equal keys in the same order.
template <typename Catalog>
void RequireSameNames(const Catalog& a, const Catalog& b) {
    const auto left = a.Entries();
    const auto right = b.Entries();
    Require(left.size() == right.size());
    for (size_t i = 0; i < left.size(); ++i) Require(left[i]->key == right[i]->key);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    norvalo::CAppLog::GetInstance().Close();
    // Fixes the image encoder list to BMP and PNG for the whole process before any input is
    // loaded, so every input meets the same list.
    norvalo::CImageEncoderList::GetInstance().Set({{L"BMP", L"*.BMP", L"image/bmp"}, {L"PNG", L"*.PNG", L"image/png"}});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Built once per process, since it depends only on the process id.
    static const auto input = TempPath("input");
    {
        std::ofstream file(input, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    CAppSettings original(input);
    CLakeCollection lakes;
    CFishCollection fishes;
    try {
        // Only a `CAppSettingsException` marks the input as rejected; any other exception escapes
        // as a finding.
        original.Load(lakes, fishes);
    } catch (const norvalo::CAppSettingsException&) {
        return 0;
    }
    // The save replaces the input: the file the settings were loaded from.
    Require(original.Save(lakes, fishes));

    // A fresh object and fresh catalogs mean this `Load` is a first load too, so lakes and fishes
    // are read back from the saved file.
    CAppSettings reloaded(input);
    CLakeCollection reloadedLakes;
    CFishCollection reloadedFishes;
    reloaded.Load(reloadedLakes, reloadedFishes);  // an exception here is a finding too
    Require(!reloaded.DiffersFrom(original));
    // The server password and stored title are compared on their own in addition to `DiffersFrom`.
    Require(reloaded.GetTeamPlaySettings().GetServer().GetPassword() ==
            original.GetTeamPlaySettings().GetServer().GetPassword());
    Require(reloaded.GetTeamPlaySettings().GetStoredTitle() == original.GetTeamPlaySettings().GetStoredTitle());
    RequireSameNames(lakes, reloadedLakes);
    RequireSameNames(fishes, reloadedFishes);

    // The first save rewrote `input`, so `first` holds those bytes. Saving the reloaded settings
    // must reproduce them exactly.
    const std::string first = ReadFile(input);
    Require(reloaded.Save(reloadedLakes, reloadedFishes));
    Require(ReadFile(input) == first);
    return 0;
}
