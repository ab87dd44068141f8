#include "ui/teamplay/TeamPlayDlg.h"

#include <QLabel>
#include <QVBoxLayout>

#include "base/AppLog.h"
#include "ui/controls/MessageBoxes.h"
#include "ui/controls/WindowTexts.h"

namespace norvalo {

namespace {
const wchar_t* const kNotHereYet = L"Tiimipeliä ei voi vielä aloittaa tästä ikkunasta; käytä komentoa norvalo-cli teamplay";
}

CTeamPlayDlg::CTeamPlayDlg(QWidget* parent) : QWidget(parent), text_(new QLabel) {
    auto* layout = new QVBoxLayout(this);
    text_->setAlignment(Qt::AlignCenter);
    text_->setWordWrap(true);
    layout->addWidget(text_);
    ApplyTexts();
}

void CTeamPlayDlg::ApplyTexts() {
    text_->setText(Tr(kNotHereYet) + QStringLiteral("."));
}

bool CTeamPlayDlg::StartTeamPlayFrom(int count, const CCompetition*) {
    CAppLog::GetInstance().Print(L"Team play from a chosen competition (%d games) turned down: not available in this window\n", count);
    ShowMessage(this, MessageKind::Information, Tr(kNotHereYet) + QStringLiteral("."));
    return false;
}

}  // namespace norvalo
