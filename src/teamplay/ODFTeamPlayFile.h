#pragma once
// The team play's results as an OpenDocument spreadsheet: a results sheet with the standings (and
// the players' scoreboard, which gets a sheet of its own in a public competition), then one sheet
// per counted game with its results and each player's catch.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "odf/ODFDocument.h"
#include "odf/ODFPackage.h"
#include "teamplay/TeamPlayWriter.h"

namespace norvalo {

class CCompetition;

class CODFTeamPlayFile : public ITeamPlayWriter {
public:
    // `meta` fixes what meta.xml says (tests give the moment of the save).
    explicit CODFTeamPlayFile(ODFMetaInfo meta = {}) : meta_(std::move(meta)) {}

    bool WriteResults(const std::filesystem::path& path, const CTeamPlay& teamPlay,
                      const CTeamPlaySettings& settings) override;

private:
    // Forgets the styles of a save when it ends, whichever way it ends.
    class CStyleHolder {
    public:
        explicit CStyleHolder(CODFTeamPlayFile& file) : file_(file) {}
        virtual ~CStyleHolder();
        CStyleHolder(const CStyleHolder&) = delete;
        CStyleHolder& operator=(const CStyleHolder&) = delete;

    private:
        CODFTeamPlayFile& file_;
    };

    bool Build(CODFOutput& stylesOut, CODFOutput& contentOut, const CTeamPlay& teamPlay,
               const CTeamPlaySettings& settings);
    static bool WriteStyles(CODFOutput& out);
    void AddContentStyles(CODFDocumentContent& content);

    void WriteResultsSheet(const CTeamPlay& teamPlay, const CTeamPlaySettings& settings);
    void WriteScoreboard(const CTeamPlay& teamPlay, const CTeamPlaySettings& settings);
    void WriteGameSheet(const CCompetition& competition, unsigned number, const CTeamPlaySettings& settings);

    // The sheet's building blocks; every row starts with an empty cell in the first column. A skip
    // index of -1 skips no column.
    void AddSheet(std::wstring_view title, std::uint32_t valueColumns, unsigned number);
    void AddEmptyRows(std::uint32_t columns, std::uint32_t rows);
    void AddTitleRow(std::wstring_view style, std::wstring_view text, std::uint32_t columns, std::uint32_t emptyRows);
    void AddHeaderRow(const std::vector<std::wstring>& titles, int count, int skip);
    void AddValueRow(std::vector<std::wstring> values, int count, bool normal, int skip);

    ODFMetaInfo meta_;
    std::map<std::wstring, CODFCellStyle*> cellStyles_;
    CODFTableStyle* tableStyle_ = nullptr;
    CODFColumnStyle* columnStyle_ = nullptr;
    CODFRowStyle* rowStyle_ = nullptr;
    int columnCount_ = 0;
    // The save's spreadsheet and the sheet being written.
    CODFSpreadSheet* spreadSheet_ = nullptr;
    CODFTable* sheet_ = nullptr;
};

}  // namespace norvalo
