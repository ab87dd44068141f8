#pragma once
// "Määritä tiimipelien lukumäärä": how many games a team play started from a chosen competition
// counts, or all to the end of the log.
#include <QDialog>

class QCheckBox;
class QSpinBox;

namespace norvalo {

class CCountDialog : public QDialog {
    Q_OBJECT
public:
    CCountDialog(int lastCount, QWidget* parent = nullptr);
    // The number of games, or 0 when counting to the end of the log.
    int Count() const;
    int EnteredNumber() const;
    QSpinBox* NumberField() const { return number_; }
    QCheckBox* ToEndBox() const { return toEnd_; }

private:
    QSpinBox* number_;
    QCheckBox* toEnd_;
};

}  // namespace norvalo
