#include "odf/ODFNode.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>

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

CODFName::CODFName(std::wstring_view name, std::wstring_view prefix)
    : name_(name),
      prefix_(prefix),
      key_(ToLower(name)),
      qualified_(prefix.empty() ? name_ : prefix_ + L':' + name_),
      qualifiedXml_(XmlEscaped(qualified_, XmlContext::Text)) {}

namespace {

// One record per key for the life of the process: the keys are the program's fixed vocabulary
// (element and attribute names, style names, keywords). Each thread remembers the records it has
// met and asks the shared registry, under its lock, only for a new one.
template <typename Record, typename Make>
const Record& Interned(const std::wstring& key, Make make) {
    thread_local std::unordered_map<std::wstring, const Record*> known;
    if (const auto found = known.find(key); found != known.end()) return *found->second;

    static std::mutex lock;
    // Never destroyed: other threads may hold its records until the very end of the process.
    static auto* const records = new std::unordered_map<std::wstring, std::unique_ptr<Record>>();
    std::lock_guard guard(lock);
    auto& record = (*records)[key];
    if (!record) record = make();
    known.emplace(key, record.get());
    return *record;
}

}  // namespace

const CODFName& CODFName::Get(std::wstring_view name, std::wstring_view prefix) {
    // The program names its nodes with literals: a small cache by their addresses answers most
    // calls; the texts are still compared, so a reused address can never give a wrong name.
    struct Slot {
        const wchar_t* name = nullptr;
        const wchar_t* prefix = nullptr;
        const CODFName* record = nullptr;
    };
    thread_local Slot cache[64];
    Slot& slot = cache[(reinterpret_cast<std::uintptr_t>(name.data()) / sizeof(wchar_t) +
                        reinterpret_cast<std::uintptr_t>(prefix.data()) / sizeof(wchar_t) * 7) % std::size(cache)];
    if (slot.record && slot.name == name.data() && slot.prefix == prefix.data() && slot.record->Name() == name &&
        slot.record->Prefix() == prefix)
        return *slot.record;

    thread_local std::wstring key;
    key.assign(prefix);
    key.push_back(L'\n');  // never part of a name
    key.append(name);
    const CODFName& record = Interned<CODFName>(key, [&] { return std::make_unique<CODFName>(name, prefix); });
    slot = {name.data(), prefix.data(), &record};
    return record;
}

const std::wstring& CODFNode::SharedText(std::wstring_view text) {
    thread_local std::wstring key;
    key.assign(text);
    return Interned<std::wstring>(key, [&] { return std::make_unique<std::wstring>(text); });
}

void* CODFArena::Allocate(size_t size) {
    constexpr size_t kAlign = alignof(std::max_align_t);
    size = (size + kAlign - 1) / kAlign * kAlign;
    if (size > left_) {
        const size_t blockSize = std::max(size, kBlockSize);
        const size_t units = (blockSize + sizeof(std::max_align_t) - 1) / sizeof(std::max_align_t);
        blocks_.push_back(std::make_unique_for_overwrite<std::max_align_t[]>(units));
        next_ = reinterpret_cast<std::byte*>(blocks_.back().get());
        left_ = blockSize;
    }
    void* memory = next_;
    next_ += size;
    left_ -= size;
    return memory;
}

namespace {
// Before every node: the arena it came from, or null for the heap. Keeps the node aligned.
constexpr size_t kNodeHeader = alignof(std::max_align_t);

CODFArena*& ArenaOf(std::byte* block) { return *reinterpret_cast<CODFArena**>(block); }
}  // namespace

CODFNode::CODFNode(CODFElement* parent, std::wstring_view name, std::wstring_view prefix)
    : parent_(parent), childArena_(parent ? parent->ChildArena() : nullptr), name_(&CODFName::Get(name, prefix)) {}

void* CODFNode::Allocate(size_t size, CODFArena* arena) {
    void* memory = arena ? arena->Allocate(size + kNodeHeader) : ::operator new(size + kNodeHeader);
    auto* block = static_cast<std::byte*>(memory);
    ArenaOf(block) = arena;
    return block + kNodeHeader;
}

void CODFNode::Free(void* memory) {
    std::byte* block = static_cast<std::byte*>(memory) - kNodeHeader;
    if (!ArenaOf(block)) ::operator delete(block);
}

void CODFNode::operator delete(CODFNode* node, std::destroying_delete_t) {
    void* memory = dynamic_cast<void*>(node);  // the whole object, wherever the node part sits in it
    node->~CODFNode();
    Free(memory);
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
