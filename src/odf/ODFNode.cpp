#include "odf/ODFNode.h"

#include "odf/ODFXmlText.h"

namespace norvalo {
namespace {

// Children sit this many blanks deeper than their element; an element's text one blank deeper.
constexpr int kChildIndent = 3;
constexpr int kTextIndent = 1;

// One element is assembled here and handed over before its children are written, so the whole
// tree shares one buffer per thread instead of allocating one per element.
std::string& ScratchBuffer() {
    thread_local std::string buffer;
    buffer.clear();
    return buffer;
}

void AppendIndent(std::string& out, int indent) { out.append(static_cast<size_t>(std::max(indent, 0)), ' '); }

void AppendParagraph(std::string& out, std::wstring_view text, int indent) {
    AppendIndent(out, indent);
    out += "<text:p>";
    AppendSpacedXmlText(out, text);
    out += "</text:p>\n";
}

}  // namespace

std::wstring CODFNode::GetQualifiedName() const { return prefix_.empty() ? name_ : prefix_ + L':' + name_; }

void CODFNode::AppendQualifiedName(std::string& out) const {
    if (!prefix_.empty()) {
        AppendXmlEscaped(out, prefix_, XmlContext::Text);
        out.push_back(':');
    }
    AppendXmlEscaped(out, name_, XmlContext::Text);
}

std::wstring CODFAttribute::GetText() const { return GetQualifiedName() + L"=\"" + GetValue() + L"\""; }

void CODFAttribute::AppendTo(std::string& out) const {
    out.push_back(' ');
    AppendQualifiedName(out);
    out += "=\"";
    AppendXmlEscaped(out, GetValue(), XmlContext::Attribute);
    out.push_back('"');
}

bool CODFAttribute::Write(CODFOutput& out, int /*indent*/) const {
    std::string& buffer = ScratchBuffer();
    AppendTo(buffer);
    return out.Write(buffer);
}

bool CODFElement::Write(CODFOutput& out, int indent) const {
    std::string& buffer = ScratchBuffer();
    AppendIndent(buffer, indent);
    buffer.push_back('<');
    AppendQualifiedName(buffer);
    for (const CODFAttribute* attribute : attributes_.Items()) attribute->AppendTo(buffer);

    const std::wstring& text = GetValue();
    if (children_.empty() && text.empty()) {
        buffer += " />\n";
        return out.Write(buffer);
    }
    buffer += ">\n";
    if (!text.empty()) AppendParagraph(buffer, text, indent + kTextIndent);
    if (!out.Write(buffer)) return false;

    for (const CODFElement* child : children_)
        if (!child->Write(out, indent + kChildIndent)) return false;

    std::string& end = ScratchBuffer();
    AppendIndent(end, indent);
    end += "</";
    AppendQualifiedName(end);
    end += ">\n";
    return out.Write(end);
}

CODFAttribute* CODFElement::AddAttribute(CODFAttribute* attribute) {
    if (attributes_.Add(attribute)) return attribute;
    if (!attributes_.Items().Contains(attribute)) delete attribute;
    return nullptr;
}

bool CODFElement::AddChild(CODFElement* child) {
    if (children_.Contains(child)) return false;
    children_.Append(child);
    return true;
}

}  // namespace norvalo
