#pragma once
// The program's message boxes. Tests put a recorder in their place that notes each text and gives
// a chosen answer, so a window's test states what the user would read without a modal dialog.
#include <QString>

#include <functional>

class QWidget;

namespace norvalo {

enum class MessageKind { Information, Warning, Error, Question };

// Shows the box; for a question true means Yes.
bool ShowMessage(QWidget* parent, MessageKind kind, const QString& text);

// Replaces the boxes (none restores them); the handler's result answers questions.
using MessageHandler = std::function<bool(MessageKind kind, const QString& text)>;
void SetMessageHandler(MessageHandler handler);

}  // namespace norvalo
