/*
 * Keeps a control id and the text an object was created with as dynamic Qt properties, so the text
 * can be fetched again through the translator later. SetControlId stores both and sets the text at
 * once. ApplyWindowTexts walks a root and all its descendants and sets the text again on each
 * object that has a nonzero id. Q and W convert between the translator's wide strings and Qt
 * strings.
 */
#include "ui/controls/WindowTexts.h"

#include <QVariant>

#include "base/Translator.h"

namespace norvalo {

namespace {
constexpr const char* kIdProperty = "norvaloControlId";
constexpr const char* kCreatedTextProperty = "norvaloCreatedText";
}  // namespace

QString Q(const std::wstring& text) {
    return QString::fromStdWString(text);
}

std::wstring W(const QString& text) {
    return text.toStdWString();
}

QString Tr(const wchar_t* finnish) {
    return Q(TranslateText(finnish));
}

void SetControlId(QObject* object, unsigned id, const QString& createdText) {
    object->setProperty(kIdProperty, id);
    object->setProperty(kCreatedTextProperty, createdText);
    SetObjectText(object, TextOfId(id, createdText));
}

unsigned ControlId(const QObject* object) {
    const QVariant id = object->property(kIdProperty);
    // An id of 0 means no id, so ApplyWindowTexts skips the object and 0 cannot serve as a real
    // id.
    return id.isValid() ? id.toUInt() : 0;
}

QString TextOfId(unsigned id, const QString& createdText) {
    return Q(TranslateId(id, W(createdText)));
}

void SetObjectText(QObject* object, const QString& text) {
    // Only the first of these properties that the object's class declares is set. An object with
    // none of them keeps its text unchanged.
    for (const char* name : {"text", "title", "windowTitle"}) {
        if (object->metaObject()->indexOfProperty(name) >= 0) {
            object->setProperty(name, text);
            return;
        }
    }
}

void ApplyWindowTexts(QObject* root) {
    auto apply = [](QObject* object) {
        if (const unsigned id = ControlId(object))
            SetObjectText(object, TextOfId(id, object->property(kCreatedTextProperty).toString()));
    };
    apply(root);
    for (QObject* child : root->findChildren<QObject*>()) apply(child);
}

}  // namespace norvalo
