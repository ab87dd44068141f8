#pragma once
// The team play page of the main window. For now it only says that team play is run from the
// command line (norvalo-cli teamplay) and turns down requests to start one here.
#include <QWidget>

class QLabel;

namespace norvalo {

class CCompetition;

class CTeamPlayDlg : public QWidget {
    Q_OBJECT
public:
    explicit CTeamPlayDlg(QWidget* parent = nullptr);
    // A team play from the chosen competition, `count` games (0: to the end of the log). False: the
    // page does not take it (nothing changes).
    bool StartTeamPlayFrom(int count, const CCompetition* competition);
    void ApplyTexts();

private:
    QLabel* text_;
};

}  // namespace norvalo
