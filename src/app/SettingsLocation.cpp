/*
 * Chooses where the settings file lives and, when it is missing, creates it from the template
 * shipped with the program.
 */
#include "app/SettingsLocation.h"

#include <fstream>
#include <iterator>
#include <string>

#include "platform/FileReplace.h"
#include "platform/ProgramPaths.h"

namespace norvalo {

std::filesystem::path DefaultSettingsFilePath() {
    const auto programFolder = ProgramFolder();
    // Portable only when the shipped files sit in the executable's own folder and that folder can
    // be written; otherwise the user's configuration folder is used.
    const bool portable = ShippedFilesFolder() == programFolder && IsWritableFolder(programFolder);
    return (portable ? programFolder : UserConfigFolder()) / kSettingsFileName;
}

std::filesystem::path ShippedSettingsTemplate() {
    return ShippedFilesFolder() / kSettingsFileName;
}

bool SeedSettingsFile(const std::filesystem::path& settingsFile, const std::filesystem::path& shippedTemplate) {
    std::error_code error;
    // exists with an error_code gives false when the check itself fails, so that case also leads
    // to a copy attempt.
    if (std::filesystem::exists(settingsFile, error)) return true;
    std::ifstream in(shippedTemplate, std::ios::binary);
    if (!in) return false;
    const std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A read that failed for any reason other than reaching the end of the file refuses to seed.
    if (!in.good() && !in.eof()) return false;
    // The result of create_directories is not checked here; the write below decides what is
    // returned.
    std::filesystem::create_directories(settingsFile.parent_path(), error);
    // The file will hold the FTP password: only its owner reads it.
    return ReplaceFileContent(settingsFile, content, 0600);
}

}  // namespace norvalo
