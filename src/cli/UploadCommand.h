#pragma once
#include <iosfwd>
#include <string>
#include <vector>

namespace norvalo {

// norvalo-cli upload [--settings FILE] LOCALFILE
//     Uploads the file to the team play's FTP server (the server, folder and file name of the
//     settings' `teamplay/uploadtoserver`); the local file is kept.
// norvalo-cli ftp-test [--settings FILE]
//     The connection test of the server settings page, with its reports printed.
// `command` is "upload" or "ftp-test". Without --settings, the program's own settings file.
// Exit code 0 on success, 1 when the settings do not load or the transfer or test fails, 2 on bad
// usage.
int RunUploadCommand(const std::string& command, const std::vector<std::string>& args, std::ostream& out,
                     std::ostream& err);

}  // namespace norvalo
