#include "ui/settings/RuleSpinBox.h"

#include <QLineEdit>

namespace norvalo {

CRuleSpinBox::CRuleSpinBox(int minimum, int maximum, int initial, Rule rule, QWidget* parent)
    : QSpinBox(parent), rule_(std::move(rule)) {
    setRange(minimum, maximum);
    setValue(initial);
    setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
    setKeyboardTracking(false);
}

void CRuleSpinBox::SetMaxLength(int length) {
    maxLength_ = length;
    lineEdit()->setMaxLength(length > 0 ? length : 32767);
}

QValidator::State CRuleSpinBox::validate(QString& text, int&) const {
    if (maxLength_ > 0 && text.size() > maxLength_) return QValidator::Invalid;
    bool number = false;
    const int value = text.trimmed().toInt(&number);
    // A number the field's rule would change (1 players in a team, a 45-second time-out) is no
    // final value either.
    if (number && value >= minimum() && value <= maximum() && rule_(text.toStdWString()) == static_cast<unsigned>(value))
        return QValidator::Acceptable;
    // Anything else may be typed; leaving the field corrects it.
    return QValidator::Intermediate;
}

void CRuleSpinBox::fixup(QString& text) const {
    const unsigned corrected = rule_(text.toStdWString());
    text = QString::number(std::clamp<long long>(corrected, minimum(), maximum()));
}

}  // namespace norvalo
