#include "ui/controls/MessageBoxes.h"

#include <QApplication>
#include <QMessageBox>

#include "app/AppLog.h"


namespace norvalo {

namespace {
MessageHandler& Handler() {
    static MessageHandler handler;
    return handler;
}
}  // namespace

void SetMessageHandler(MessageHandler handler) {
    Handler() = std::move(handler);
}

bool ShowMessage(QWidget* parent, MessageKind kind, const QString& text) {
    // What the user was told stays in the application log too (for support, and for tests that
    // watch the program from outside).
    CAppLog::GetInstance().Print(L"Message box: %s\n", text.toStdWString());
    if (Handler()) return Handler()(kind, text);
    const QString title = QApplication::applicationDisplayName();
    switch (kind) {
    case MessageKind::Information: QMessageBox::information(parent, title, text); return true;
    case MessageKind::Warning: QMessageBox::warning(parent, title, text); return true;
    case MessageKind::Error: QMessageBox::critical(parent, title, text); return true;
    case MessageKind::Question:
        return QMessageBox::warning(parent, title, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) ==
               QMessageBox::Yes;
    }
    return false;
}

}  // namespace norvalo
