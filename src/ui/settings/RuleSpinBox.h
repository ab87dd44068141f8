#pragma once
// A number field with spin buttons whose text, when the user leaves it, is corrected by the field's
// own rule (EntryRules.h) instead of being refused while typed: "x" or 40 can be typed, and become
// what the rule says.
#include <QSpinBox>

#include <functional>
#include <string>

namespace norvalo {

class CRuleSpinBox : public QSpinBox {
    Q_OBJECT
public:
    using Rule = std::function<unsigned(const std::wstring&)>;
    CRuleSpinBox(int minimum, int maximum, int initial, Rule rule, QWidget* parent = nullptr);
    // The digits the field takes at most (0: no limit).
    void SetMaxLength(int length);

protected:
    QValidator::State validate(QString& text, int& position) const override;
    void fixup(QString& text) const override;

private:
    Rule rule_;
    int maxLength_ = 0;
};

}  // namespace norvalo
