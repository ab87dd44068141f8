#pragma once
// Window texts by control id: a widget, menu or action that carries an id gets its text from the
// translator (the built-in Finnish text of the id while no translation is chosen), and applying the
// texts again after a language switch reaches every such object under a window at once.
#include <QString>

class QObject;

namespace norvalo {

// Gives the object its id and remembers its text as created (the fallback when the id has no text).
void SetControlId(QObject* object, unsigned id, const QString& createdText);
// The id given with SetControlId, or 0.
unsigned ControlId(const QObject* object);
// The text of an id now: the translation, else the built-in text, else `createdText`.
QString TextOfId(unsigned id, const QString& createdText);
// Sets the text of every object with an id under `root` (root included).
void ApplyWindowTexts(QObject* root);
// Sets one object's text ("text" property, else "title", else "windowTitle").
void SetObjectText(QObject* object, const QString& text);

// Wide text of the core and Qt text.
QString Q(const std::wstring& text);
std::wstring W(const QString& text);
// A Finnish program text through the translator.
QString Tr(const wchar_t* finnish);

}  // namespace norvalo
