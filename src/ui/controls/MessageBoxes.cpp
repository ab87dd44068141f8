/*
 * Shows the program's message boxes and writes every text to the application log first. Two
 * function-local statics hold the handlers that tests install through SetMessageHandler and
 * SetChoiceHandler. ShowMessage goes to the message handler when one is set. AskYesNoCancel tries
 * the choice handler first, then the message handler (which can only answer Yes or No), and builds
 * a real box only when neither is set. Every answer button gets a translated Finnish caption.
 */
#include "ui/controls/MessageBoxes.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

#include "base/AppLog.h"
#include "ui/controls/WindowTexts.h"

namespace norvalo {

namespace {
// A function-local static is built on first use, so a handler can be set before or after any other
// static starts up.
MessageHandler& Handler() {
    static MessageHandler handler;
    return handler;
}

ChoiceHandler& Choices() {
    static ChoiceHandler handler;
    return handler;
}

// What the user was told stays in the application log too (for support, and for tests that
// watch the program from outside).
void LogMessage(const QString& text) {
    CAppLog::GetInstance().Print(L"Message box: %s\n", text.toStdWString());
}

// The answer buttons speak the program's language, as the rest of the box does.
QPushButton* AddAnswer(QMessageBox& box, QMessageBox::StandardButton button, const wchar_t* finnish) {
    QPushButton* added = box.addButton(button);
    added->setText(Tr(finnish));
    return added;
}
}  // namespace

void SetMessageHandler(MessageHandler handler) {
    Handler() = std::move(handler);
}

void SetChoiceHandler(ChoiceHandler handler) {
    Choices() = std::move(handler);
}

bool ShowMessage(QWidget* parent, MessageKind kind, const QString& text) {
    LogMessage(text);
    // With a handler set, no box is shown, and the handler's result is returned for every kind,
    // not only for questions.
    if (Handler()) return Handler()(kind, text);
    const QString title = QApplication::applicationDisplayName();
    switch (kind) {
    case MessageKind::Information: QMessageBox::information(parent, title, text); return true;
    case MessageKind::Warning: QMessageBox::warning(parent, title, text); return true;
    case MessageKind::Error: QMessageBox::critical(parent, title, text); return true;
    case MessageKind::Question: {
        // A plain question uses the warning icon and makes No the default, so pressing Enter
        // answers No.
        QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::NoButton, parent);
        AddAnswer(box, QMessageBox::Yes, L"Kyllä");
        box.setDefaultButton(AddAnswer(box, QMessageBox::No, L"Ei"));
        return box.exec() == QMessageBox::Yes;
    }
    }
    // Reached only for a kind value outside the four enumerators.
    return false;
}

Choice AskYesNoCancel(QWidget* parent, const QString& text) {
    return AskYesNoCancel(parent, text, L"Kyllä", L"Ei");
}

Choice AskYesNoCancel(QWidget* parent, const QString& text, const wchar_t* yes, const wchar_t* no) {
    LogMessage(text);
    if (Choices()) return Choices()(text);
    // A message handler can answer only true or false, so on this path the answer is never Cancel.
    if (Handler()) return Handler()(MessageKind::Question, text) ? Choice::Yes : Choice::No;
    QMessageBox box(QMessageBox::Question, QApplication::applicationDisplayName(), text, QMessageBox::NoButton, parent);
    // Yes is the default button here, unlike ShowMessage's plain question, which defaults to No.
    box.setDefaultButton(AddAnswer(box, QMessageBox::Yes, yes));
    AddAnswer(box, QMessageBox::No, no);
    // Esc presses the escape button, which gives Cancel; closing the box, or any other result,
    // also falls into the default branch below.
    box.setEscapeButton(AddAnswer(box, QMessageBox::Cancel, L"Peruuta"));
    switch (box.exec()) {
        case QMessageBox::Yes: return Choice::Yes;
        case QMessageBox::No: return Choice::No;
        default: return Choice::Cancel;
    }
}

}  // namespace norvalo
