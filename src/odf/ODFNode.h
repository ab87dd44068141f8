#pragma once
// A small write-only XML model for OpenDocument files: a tree of elements, each with its
// attributes in the order they were added, its children, and an optional text that is written as
// one "text:p" paragraph. Every part of a spreadsheet (styles, documents, tables, cells) derives
// from these classes and is written by CODFElement::Write.
//
// Ownership: an element owns its attributes and its children; a node's parent pointer does not own.
#include <boost/container/small_vector.hpp>

#include <algorithm>
#include <cstddef>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "platform/TextCase.h"

namespace norvalo {

// Where a document goes: the serialiser hands it UTF-8 chunks in order.
class CODFOutput {
public:
    virtual ~CODFOutput() = default;
    // False when the chunk was not taken whole; the writer then stops.
    virtual bool Write(std::string_view bytes) = 0;
};

// Collects a document in one string.
class CODFStringOutput : public CODFOutput {
public:
    bool Write(std::string_view bytes) override {
        bytes_.append(bytes);
        return true;
    }
    const std::string& Bytes() const { return bytes_; }

private:
    std::string bytes_;
};

// Collects a document in memory in blocks: a large sheet is never copied or moved while it grows.
class CODFBlockOutput : public CODFOutput {
public:
    bool Write(std::string_view bytes) override {
        if (blocks_.empty() || blocks_.back().size() + bytes.size() > blocks_.back().capacity()) {
            blocks_.emplace_back();
            blocks_.back().reserve(std::max(kBlockSize, bytes.size()));
        }
        blocks_.back().append(bytes);
        return true;
    }
    std::vector<std::string> TakeBlocks() { return std::move(blocks_); }

private:
    static constexpr size_t kBlockSize = size_t{1} << 20;
    std::vector<std::string> blocks_;
};

// A growable list of pointers that deletes its items when it owns them (the default).
template <typename T>
class CPointerList {
public:
    explicit CPointerList(bool owns = true) : owns_(owns) {}
    ~CPointerList() { Clear(); }
    CPointerList(const CPointerList&) = delete;
    CPointerList& operator=(const CPointerList&) = delete;

    void Append(T* item) { items_.push_back(item); }
    bool Contains(const T* item) const { return std::find(items_.begin(), items_.end(), item) != items_.end(); }
    // Takes the pointer out of the list and deletes the item when the list owns it.
    bool Remove(T* item) {
        const auto found = std::find(items_.begin(), items_.end(), item);
        if (found == items_.end()) return false;
        items_.erase(found);
        if (owns_) delete item;
        return true;
    }
    void Clear() {
        if (owns_)
            for (T* item : items_) delete item;
        items_.clear();
    }

    bool Owns() const { return owns_; }
    void SetOwns(bool owns) { owns_ = owns; }
    size_t size() const { return items_.size(); }
    bool empty() const { return items_.empty(); }
    T* operator[](size_t index) const { return items_[index]; }
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

private:
    bool owns_;
    // A cell holds up to three attributes and no children: its lists need no allocation of their own.
    boost::container::small_vector<T*, 3> items_;
};

// Items in the order of adding, found by their local name in lower case (the prefix takes no part).
// An element holds a handful of attributes, so a search of the list is the quickest lookup.
template <typename T>
class CODFCollection {
public:
    // Adopts the item unless its key or the same pointer is already there; the first item of a
    // local name wins. A rejected item is not adopted: it stays the caller's.
    bool Add(T* item) {
        if (FindKey(item->GetKey()) != nullptr || items_.Contains(item)) return false;
        items_.Append(item);
        return true;
    }
    bool Remove(T* item) { return items_.Remove(item); }
    void Clear() { items_.Clear(); }
    // By local name in any letter case.
    T* Find(std::wstring_view localName) const { return FindKey(ToLower(localName)); }
    const CPointerList<T>& Items() const { return items_; }
    size_t size() const { return items_.size(); }

private:
    T* FindKey(std::wstring_view key) const {
        for (T* item : items_)
            if (item->GetKey() == key) return item;
        return nullptr;
    }

    CPointerList<T> items_;
};

// A node's prefix and local name. Every node of the same name shares one: a large sheet has
// hundreds of thousands of cells but a few dozen names, and a name is written many times.
class CODFName {
public:
    // The one record of this prefix and name; it lives as long as the process.
    static const CODFName& Get(std::wstring_view name, std::wstring_view prefix);

    const std::wstring& Name() const { return name_; }
    const std::wstring& Prefix() const { return prefix_; }
    // The local name in lower case: what tells an element's attributes apart.
    const std::wstring& Key() const { return key_; }
    // "prefix:name", or the name alone without a prefix.
    const std::wstring& Qualified() const { return qualified_; }
    // The qualified name as written into the file.
    const std::string& QualifiedXml() const { return qualifiedXml_; }

    CODFName(std::wstring_view name, std::wstring_view prefix);

private:
    std::wstring name_;
    std::wstring prefix_;
    std::wstring key_;
    std::wstring qualified_;
    std::string qualifiedXml_;
};

// Memory for the nodes of one document. A sheet of many games has a million nodes that are made
// together and die together: they are carved from large blocks, which go back all at once.
class CODFArena {
public:
    CODFArena() = default;
    CODFArena(const CODFArena&) = delete;
    CODFArena& operator=(const CODFArena&) = delete;
    // Aligned for any object.
    void* Allocate(size_t size);

private:
    static constexpr size_t kBlockSize = size_t{256} << 10;
    std::vector<std::unique_ptr<std::max_align_t[]>> blocks_;
    std::byte* next_ = nullptr;
    size_t left_ = 0;
};

class CODFElement;

class CODFNode {
public:
    CODFNode(std::wstring_view name, std::wstring_view prefix) : name_(&CODFName::Get(name, prefix)) {}
    CODFNode(CODFElement* parent, std::wstring_view name, std::wstring_view prefix);
    virtual ~CODFNode() = default;
    CODFNode(const CODFNode&) = delete;
    CODFNode& operator=(const CODFNode&) = delete;

    // A node comes from the heap or from its document's arena; a small header before the node
    // says which, so that `delete` gives heap memory back and leaves arena memory to the arena.
    static void* operator new(size_t size) { return Allocate(size, nullptr); }
    static void* operator new(size_t size, CODFArena* arena) { return Allocate(size, arena); }
    static void operator delete(CODFNode* node, std::destroying_delete_t);
    // For a constructor that throws.
    static void operator delete(void* memory) { Free(memory); }
    static void operator delete(void* memory, CODFArena*) { Free(memory); }

    CODFElement* GetParent() const { return parent_; }
    const std::wstring& GetValue() const { return shared_ ? *shared_ : value_; }
    void SetValue(std::wstring_view value) {
        value_.assign(value);
        shared_ = nullptr;
    }
    void SetValue(const wchar_t* value) { SetValue(std::wstring_view(value ? value : L"")); }
    // Takes the text over without a copy (a sheet sets hundreds of thousands of cell texts).
    void SetValue(std::wstring&& value) {
        value_ = std::move(value);
        shared_ = nullptr;
    }
    // A value of the program's fixed vocabulary (a style name, a keyword), shared by every node
    // that holds it instead of copied into each.
    void SetSharedValue(std::wstring_view value) {
        shared_ = &SharedText(value);
        value_.clear();
    }
    // The one copy of a fixed text; it lives as long as the process.
    static const std::wstring& SharedText(std::wstring_view text);
    virtual std::wstring GetText() const = 0;
    // "prefix:name", or the name alone when there is no prefix.
    const std::wstring& GetQualifiedName() const { return name_->Qualified(); }
    const std::wstring& GetName() const { return name_->Name(); }
    const std::wstring& GetPrefix() const { return name_->Prefix(); }
    // The local name in lower case.
    const std::wstring& GetKey() const { return name_->Key(); }

    // Writes the node at `indent` blanks; false as soon as one chunk was not taken.
    virtual bool Write(CODFOutput& out, int indent) const = 0;

protected:
    void AppendQualifiedName(std::string& out) const { out += name_->QualifiedXml(); }
    // Where the attributes and children made through this node come from (null: the heap).
    CODFArena* ChildArena() const { return childArena_; }
    void SetChildArena(CODFArena* arena) { childArena_ = arena; }

private:
    static void* Allocate(size_t size, CODFArena* arena);
    static void Free(void* memory);

    CODFElement* parent_ = nullptr;
    CODFArena* childArena_ = nullptr;
    const CODFName* name_;
    const std::wstring* shared_ = nullptr;  // the value when it is shared, else null
    std::wstring value_;
};

class CODFAttribute : public CODFNode {
public:
    CODFAttribute(CODFElement* parent, std::wstring_view name, std::wstring_view prefix, std::wstring_view value = {})
        : CODFNode(parent, name, prefix) {
        SetValue(value);
    }
    // The attribute as held: qualified name="value" (unescaped).
    std::wstring GetText() const override;
    // One blank and the attribute, its value escaped for XML.
    bool Write(CODFOutput& out, int indent) const override;
    // The same into a buffer that the element writes in one piece.
    void AppendTo(std::string& out) const;
};

class CODFElement : public CODFNode {
public:
    CODFElement(std::wstring_view name, std::wstring_view prefix) : CODFNode(name, prefix) {}
    CODFElement(CODFElement* parent, std::wstring_view name, std::wstring_view prefix)
        : CODFNode(parent, name, prefix) {}

    // An element has no "name=value" form of its own.
    std::wstring GetText() const override { return {}; }
    // The start tag with the attributes, the text as one paragraph, then the children three blanks
    // deeper; an element with neither text nor children closes itself.
    bool Write(CODFOutput& out, int indent) const override;

    // Adopts the attribute unless one of the same local name is already there (the first wins);
    // a rejected attribute is deleted and null returned.
    CODFAttribute* AddAttribute(CODFAttribute* attribute);
    template <typename T, typename... Args>
    T* NewAttribute(Args&&... args) {
        T* attribute = new (ChildArena()) T(this, std::forward<Args>(args)...);
        return AddAttribute(attribute) ? attribute : nullptr;
    }
    // Removes and deletes the attribute; false when it is not one of this element's.
    bool RemoveAttribute(CODFAttribute* attribute) { return attributes_.Remove(attribute); }
    CODFAttribute* FindAttribute(std::wstring_view localName) const { return attributes_.Find(localName); }
    const CODFCollection<CODFAttribute>& Attributes() const { return attributes_; }

    // Adopts the child and appends it; adding a pointer that is already a child changes nothing.
    bool AddChild(CODFElement* child);
    template <typename T, typename... Args>
    T* NewChild(Args&&... args) {
        T* child = new (ChildArena()) T(this, std::forward<Args>(args)...);
        AddChild(child);
        return child;
    }
    const CPointerList<CODFElement>& Children() const { return children_; }

protected:
    // Deletes the attributes and children now (a document does so before its arena goes).
    void DeleteContents() {
        children_.Clear();
        attributes_.Clear();
    }

private:
    CODFCollection<CODFAttribute> attributes_;
    CPointerList<CODFElement> children_;
};

}  // namespace norvalo
