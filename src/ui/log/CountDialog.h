#pragma once
// "Määritä tiimipelien lukumäärä": how many games a team play started from a chosen competition
// counts, or all to the end of the log.
#include <QDialog>

class QCheckBox;
class QLineEdit;

namespace norvalo {

class CCountDialog : public QDialog {
    Q_OBJECT
public:
    CCountDialog(unsigned lastCount, QWidget* parent = nullptr);
    // The number of games, or 0 when counting to the end of the log.
    unsigned Count() const;
    // The number in the field (0 when it does not read as one), remembered for the next start.
    unsigned EnteredNumber() const;
    QLineEdit* NumberField() const { return number_; }
    QCheckBox* ToEndBox() const { return toEnd_; }

    // OK: closes at once when counting to the end; otherwise only for a number other than 0,
    // else the warning is shown and the dialog stays open.
    void accept() override;

private:
    QLineEdit* number_;
    QCheckBox* toEnd_;
};

}  // namespace norvalo
