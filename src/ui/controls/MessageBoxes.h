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

// A question that can also be called off: Yes, No or Cancel (Esc and closing the box cancel).
enum class Choice { Yes, No, Cancel };
Choice AskYesNoCancel(QWidget* parent, const QString& text);
// The same with answer buttons that name what they do (Finnish, translated when shown): `yes`
// answers Yes and is the default, `no` answers No.
Choice AskYesNoCancel(QWidget* parent, const QString& text, const wchar_t* yes, const wchar_t* no);

// Replaces the boxes (none restores them); the handler's result answers questions.
using MessageHandler = std::function<bool(MessageKind kind, const QString& text)>;
void SetMessageHandler(MessageHandler handler);

// Answers the questions that can be called off. Without one, a message handler answers them
// (true Yes, false No), as it answers the plain questions.
using ChoiceHandler = std::function<Choice(const QString& text)>;
void SetChoiceHandler(ChoiceHandler handler);

}  // namespace norvalo
