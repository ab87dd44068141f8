/*
 * Maps a results file type to its writer: kHtml gives the HTML page writer, kOds the spreadsheet
 * writer, and any other value a null pointer.
 */
#include "teamplay/TeamPlayWriter.h"

#include "teamplay/HTMLTeamPlayFile.h"
#include "teamplay/ODFTeamPlayFile.h"
#include "teamplay/TeamPlaySettings.h"

namespace norvalo {

std::unique_ptr<ITeamPlayWriter> CreateTeamPlayWriter(unsigned fileType) {
    switch (fileType) {
    case CTeamPlaySettings::kHtml: return std::make_unique<CHTMLTeamPlayFile>();
    case CTeamPlaySettings::kOds: return std::make_unique<CODFTeamPlayFile>();
    }
    return nullptr;
}

}  // namespace norvalo
