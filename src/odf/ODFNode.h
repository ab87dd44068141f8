#pragma once
// A small write-only XML model for OpenDocument files: a tree of elements, each with its
// attributes in the order they were added, its children, and an optional text that is written as
// one "text:p" paragraph. Every part of a spreadsheet (styles, documents, tables, cells) derives
// from these classes and is written by CODFElement::Write.
//
// Ownership: an element owns its attributes and its children; a node's parent pointer does not own.
#include <algorithm>
#include <map>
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

// Collects the document in memory (the package is zipped from memory).
class CODFStringOutput : public CODFOutput {
public:
    bool Write(std::string_view bytes) override {
        bytes_.append(bytes);
        return true;
    }
    const std::string& Bytes() const { return bytes_; }
    std::string Take() { return std::move(bytes_); }

private:
    std::string bytes_;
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
    std::vector<T*> items_;
};

// Items in the order of adding, found by their local name in lower case (the prefix takes no part).
// An element holds a handful of attributes, so the keys are searched in a small list.
template <typename T>
class CODFCollection {
public:
    // Adopts the item unless its key or the same pointer is already there; the first item of a
    // local name wins. A rejected item is not adopted: it stays the caller's.
    bool Add(T* item) {
        std::wstring key = KeyOf(*item);
        if (FindKey(key) != nullptr || items_.Contains(item)) return false;
        items_.Append(item);
        keys_.push_back(std::move(key));
        return true;
    }
    bool Remove(T* item) {
        const auto found = std::find(keys_.begin(), keys_.end(), KeyOf(*item));
        if (found == keys_.end() || items_[static_cast<size_t>(found - keys_.begin())] != item) return false;
        keys_.erase(found);
        return items_.Remove(item);
    }
    void Clear() {
        items_.Clear();
        keys_.clear();
    }
    // By local name in any letter case.
    T* Find(std::wstring_view localName) const { return FindKey(ToLower(localName)); }
    const CPointerList<T>& Items() const { return items_; }
    size_t size() const { return items_.size(); }

private:
    static std::wstring KeyOf(const T& item) { return ToLower(item.GetName()); }
    T* FindKey(const std::wstring& key) const {
        for (size_t i = 0; i < keys_.size(); ++i)
            if (keys_[i] == key) return items_[i];
        return nullptr;
    }

    CPointerList<T> items_;
    std::vector<std::wstring> keys_;  // keys_[i] belongs to items_[i]
};

class CODFElement;

class CODFNode {
public:
    CODFNode(std::wstring name, std::wstring prefix) : name_(std::move(name)), prefix_(std::move(prefix)) {}
    CODFNode(CODFElement* parent, std::wstring name, std::wstring prefix)
        : parent_(parent), name_(std::move(name)), prefix_(std::move(prefix)) {}
    virtual ~CODFNode() = default;
    CODFNode(const CODFNode&) = delete;
    CODFNode& operator=(const CODFNode&) = delete;

    CODFElement* GetParent() const { return parent_; }
    const std::wstring& GetValue() const { return value_; }
    virtual void SetValue(std::wstring_view value) { value_.assign(value); }
    virtual std::wstring GetText() const = 0;
    // "prefix:name", or the name alone when there is no prefix.
    std::wstring GetQualifiedName() const;
    const std::wstring& GetName() const { return name_; }
    const std::wstring& GetPrefix() const { return prefix_; }

    // Writes the node at `indent` blanks; false as soon as one chunk was not taken.
    virtual bool Write(CODFOutput& out, int indent) const = 0;

protected:
    void AppendQualifiedName(std::string& out) const;

private:
    CODFElement* parent_ = nullptr;
    std::wstring name_;
    std::wstring prefix_;
    std::wstring value_;
};

class CODFAttribute : public CODFNode {
public:
    CODFAttribute(CODFElement* parent, std::wstring name, std::wstring prefix, std::wstring_view value = {})
        : CODFNode(parent, std::move(name), std::move(prefix)) {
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
    CODFElement(std::wstring name, std::wstring prefix) : CODFNode(std::move(name), std::move(prefix)) {}
    CODFElement(CODFElement* parent, std::wstring name, std::wstring prefix)
        : CODFNode(parent, std::move(name), std::move(prefix)) {}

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
        T* attribute = new T(this, std::forward<Args>(args)...);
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
        T* child = new T(this, std::forward<Args>(args)...);
        AddChild(child);
        return child;
    }
    const CPointerList<CODFElement>& Children() const { return children_; }

private:
    CODFCollection<CODFAttribute> attributes_;
    CPointerList<CODFElement> children_;
};

}  // namespace norvalo
