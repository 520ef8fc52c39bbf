#pragma once
// In-memory form of the engine's configuration files: a tree of nodes, each
// with a name, attributes (name and value), free values and child nodes.
// Every name and value is an XMLText (xml_text.h), which reads like a
// const std::wstring; the typed accessors convert on demand. Reading and
// writing the text form lives in config_format.h.
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/xml_list.h"
#include "engine/core/xml_node_pool.h"
#include "engine/core/xml_text.h"

namespace Orvo {

// One token of the configuration reader. Kinds 3 and 4 are never produced;
// the tree builder skips them.
struct XMLToken {
    std::wstring text;
    int32_t kind = 0;
};
using XMLTokenList = std::vector<XMLToken>;

constexpr int32_t XML_TOKEN_TAG = 0;           // opening or closing tag
constexpr int32_t XML_TOKEN_VALUE = 1;         // free value
constexpr int32_t XML_TOKEN_ATTRIBUTE = 2;     // name="value"
constexpr int32_t XML_TOKEN_SELF_CLOSING = 5;  // <A/>

class XMLValueList;
class XMLNode;

// The children of a node that bear one name (all of them for an empty
// name), in their order, found in one walk over the list. Node is XMLNode
// or const XMLNode. The range keeps the name and hands out views of it, so
// it is neither copied nor moved; its iterators last as long as the range
// and the list stay as they are.
template <class Node>
class XMLChildRange {
    using Slot = const std::unique_ptr<XMLNode>*;

public:
    class iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = Node;
        using difference_type = std::ptrdiff_t;
        using pointer = Node*;
        using reference = Node&;

        iterator() = default;
        iterator(Slot at, Slot end, std::wstring_view name) : at_(at), end_(end), name_(name) { skipOthers(); }
        Node& operator*() const { return **at_; }
        Node* operator->() const { return at_->get(); }
        iterator& operator++() {
            ++at_;
            skipOthers();
            return *this;
        }
        iterator operator++(int) {
            iterator before = *this;
            ++*this;
            return before;
        }
        bool operator==(const iterator& other) const { return at_ == other.at_; }

    private:
        void skipOthers();

        Slot at_ = nullptr;
        Slot end_ = nullptr;
        std::wstring_view name_;
    };

    XMLChildRange(Slot first, Slot last, std::wstring_view name) : first_(first), last_(last), name_(name) {}
    XMLChildRange(const XMLChildRange&) = delete;
    XMLChildRange& operator=(const XMLChildRange&) = delete;

    iterator begin() const { return iterator(first_, last_, name_); }
    iterator end() const { return iterator(last_, last_, name_); }

private:
    Slot first_;
    Slot last_;
    std::wstring name_;
};

// A free value of a node. Also the base of XMLAttribute.
class XMLProperty {
public:
    XMLProperty() = default;
    explicit XMLProperty(const std::wstring& text);
    // Without this a string literal would pick the bool constructor.
    explicit XMLProperty(const wchar_t* text);
    explicit XMLProperty(int32_t value);
    explicit XMLProperty(uint32_t value);
    explicit XMLProperty(float value);
    explicit XMLProperty(double value);
    explicit XMLProperty(bool value);
    XMLProperty(float value, short digits);
    XMLProperty(const XMLProperty&) = default;
    XMLProperty& operator=(const XMLProperty&) = default;
    virtual ~XMLProperty() = default;
    // Values and attributes live in the tree's pooled storage (xml_node_pool.h).
    static void* operator new(std::size_t size);
    static void operator delete(void* block, std::size_t size) noexcept;

    // Takes the token at index: true when it is a value token, whose text
    // then becomes the value; otherwise the value stays as it was.
    virtual bool parse(const XMLTokenList& tokens, uint32_t index);
    // The text form as it stands in a file: "|value|" (a run of bars inside
    // the value is written with one bar more, which the reader takes back).
    virtual bool write(std::wostream& out) const;
    // The same characters as UTF-16LE code units.
    virtual bool writeUTF16(std::ostream& out) const;
    virtual std::wstring toString() const;

    const XMLText& getValue() const { return value; }
    std::wstring copyValue() const { return value.str(); }
    void setValue(std::wstring_view text) { value = text; }
    void setValue(const XMLText& text) { value = text; }

    // Only integers count: "true" reads as false, "2" as true.
    bool getBool() const;
    int32_t getInt() const;
    uint32_t getUInt() const;
    uint32_t getHex() const;
    uint32_t getUIntBase(int base) const;
    float getFloat() const;
    double getDouble() const;

    void setBool(bool v);
    void setInt(int32_t v);
    void setUInt(uint32_t v);
    void setHex(uint32_t v);
    void setFloat(float v);
    void setDouble(double v);
    // d significant digits; trailing zeros go but the point stays ("2.").
    void setFloatDigits(float v, short digits);

    // A view of the value split at separator; written back when the view
    // is destroyed. The view must not outlive this property.
    XMLValueList getList(wchar_t separator);

    XMLText value;
};

class XMLAttribute : public XMLProperty {
public:
    XMLAttribute() = default;
    explicit XMLAttribute(const std::wstring& name);
    XMLAttribute(const std::wstring& name, const std::wstring& text);
    XMLAttribute(const std::wstring& name, const wchar_t* text);
    XMLAttribute(const std::wstring& name, int32_t v);
    XMLAttribute(const std::wstring& name, uint32_t v);
    XMLAttribute(const std::wstring& name, float v);
    XMLAttribute(const std::wstring& name, double v);
    XMLAttribute(const std::wstring& name, bool v);

    // Takes an attribute token: name before the first "=" (blanks trimmed),
    // value after it without its surrounding double quotes.
    bool parse(const XMLTokenList& tokens, uint32_t index) override;
    // NAME="value", nothing escaped.
    bool write(std::wostream& out) const override;
    bool writeUTF16(std::ostream& out) const override;
    std::wstring toString() const override;

    XMLText name;
};

class XMLNode {
public:
    XMLNode() = default;
    explicit XMLNode(const std::wstring& name);
    XMLNode(const XMLNode& other);
    XMLNode(XMLNode&&) noexcept = default;
    XMLNode& operator=(const XMLNode& other);
    XMLNode& operator=(XMLNode&&) noexcept = default;
    ~XMLNode();
    // Nodes made with new live in the tree's pooled storage (xml_node_pool.h).
    static void* operator new(std::size_t size);
    static void operator delete(void* block, std::size_t size) noexcept;

    // Deletes children, values and attributes and empties the name. A tree
    // still as it was read goes with its reading's pages, its objects
    // unvisited (XMLReadRecord).
    void clear();
    void setName(std::wstring_view newName) { name = newName; }

    // Each adds a new last item and returns it; the node owns it.
    XMLNode& addChild(const std::wstring& childName);
    XMLNode& addChild(std::unique_ptr<XMLNode> child);
    template <class T>
    requires std::is_constructible_v<XMLAttribute, const std::wstring&, T> XMLAttribute& addAttribute(
        const std::wstring& attributeName, T value) {
        return addAttribute(std::make_unique<XMLAttribute>(attributeName, value));
    }
    XMLAttribute& addAttribute(std::unique_ptr<XMLAttribute> attribute);
    template <class T>
    requires(std::is_constructible_v<XMLProperty, T> &&
             !std::is_convertible_v<T, XMLProperty*>) XMLProperty& addValue(T value) {
        return addValue(std::make_unique<XMLProperty>(value));
    }
    XMLProperty& addValue(std::unique_ptr<XMLProperty> value);

    // Where the node was read from, so loaders can name the place of wrong
    // data: the file (empty for text read directly or a node made in code)
    // and the line of its tag (0 when made in code). Copies keep it.
    const std::wstring& getFile() const;
    uint32_t getLine() const { return line_; }
    uint32_t getFileId() const { return fileId_; }
    // fileId from internConfigFileName, 0 for none.
    void setSource(uint32_t fileId, uint32_t line) {
        fileId_ = fileId;
        line_ = line;
    }
    // "file, line 12" / "line 12"; empty for a node made in code.
    std::wstring describeSource() const;

    // First attribute with exactly this name, or null.
    XMLAttribute* findAttribute(const std::wstring& attributeName);
    const XMLAttribute* findAttribute(const std::wstring& attributeName) const;
    // The (n+1)-th child named childName; with an empty name the child at
    // position n. Null when there are not enough; a negative n counts as 0.
    XMLNode* getChild(const std::wstring& childName, int32_t n = 0);
    const XMLNode* getChild(const std::wstring& childName, int32_t n = 0) const;
    // Children named childName, or all children for an empty name.
    uint32_t countChildren(const std::wstring& childName) const;
    // The same children to walk through in order, in one pass:
    //   for (XMLNode& object : root.childrenNamed(L"OBJEKT")) ...
    // (a loop over getChild(name, i) walks the list from its start for
    // every i). Like getChild, the walk marks no page of a reading.
    XMLChildRange<XMLNode> childrenNamed(std::wstring_view childName);
    XMLChildRange<const XMLNode> childrenNamed(std::wstring_view childName) const;
    XMLProperty* getValue(uint32_t index);
    const XMLProperty* getValue(uint32_t index) const;
    uint32_t getValueCount() const { return static_cast<uint32_t>(values.size()); }
    // No child, value or attribute (the name does not count).
    bool isEmpty() const;

    XMLText name;
    // The first few items of each list are kept inside the node (most
    // nodes of the data have no more): three attributes, two values and
    // one child, in the room three empty vectors took.
    XMLList<XMLAttribute, 3> attributes;
    XMLList<XMLProperty, 2> values;
    XMLList<XMLNode, 1> children;

private:
    friend class XMLTreeAccess;

    void copyContentFrom(const XMLNode& other);
    // Deletes children, values and attributes, marking nothing.
    void takeApart();
    // Whether the lists hold the items the record's reading left in them.
    bool holdsItemsOf(const XMLReadRecord& record) const;

    uint32_t fileId_ = 0;
    uint32_t line_ = 0;
    // Set on the node a reading filled, while that may still hold.
    std::unique_ptr<XMLReadRecord> record_;
};

template <class Node>
void XMLChildRange<Node>::iterator::skipOthers() {
    if (name_.empty()) return;
    while (at_ != end_ && (*at_)->name.view() != name_) ++at_;
}

inline XMLChildRange<const XMLNode> XMLNode::childrenNamed(std::wstring_view childName) const {
    return {children.begin(), children.end(), childName};
}

// A node handed out to change marks no page, as with getChild.
inline XMLChildRange<XMLNode> XMLNode::childrenNamed(std::wstring_view childName) {
    const XMLList<XMLNode, 1>& list = children;
    return {list.begin(), list.end(), childName};
}

// A small number standing for a file name, the same for equal names for the
// life of the process, so nodes carry their file in four bytes. 0 is the
// empty name.
uint32_t internConfigFileName(const std::wstring& fileName);
const std::wstring& configFileName(uint32_t fileId);

// A value split at a separator into its non-empty pieces. On destruction the
// pieces are joined back into the target, so "a  b" viewed at ' ' becomes
// "a b" even when nothing was edited.
class XMLValueList {
public:
    XMLValueList(XMLProperty& property, wchar_t separator);
    XMLValueList(const XMLValueList&) = delete;
    XMLValueList& operator=(const XMLValueList&) = delete;
    ~XMLValueList();

    XMLProperty* getItem(const uint32_t& index);
    uint32_t getItemCount() const { return static_cast<uint32_t>(items.size()); }
    // Inserts before index; appends when index is past the end (callers
    // pass 4294967295 to append). The list takes ownership.
    void insertItem(XMLProperty* item, const uint32_t& index);
    void writeBack();

    std::vector<std::unique_ptr<XMLProperty>> items;
    wchar_t separator;

private:
    XMLText* target;
};

// Wide <-> 8-bit text in the ANSI code page (Windows-1252). Characters the
// code page lacks become blanks; the result ends at the first zero.
std::string toNarrow(const std::wstring& text);
std::wstring toWide(const std::string& text);

// Attribute readers for descriptions: each stores the attribute's value
// when the node has the attribute and says whether it did.
bool readAttribute(const XMLNode& node, const wchar_t* key, int32_t& target);
bool readAttribute(const XMLNode& node, const wchar_t* key, uint32_t& target);
bool readAttribute(const XMLNode& node, const wchar_t* key, float& target);
// A flag written as a number: any value but 0 is on.
bool readAttributeFlag(const XMLNode& node, const wchar_t* key, bool& target);

// The words of a value: the pieces between blanks (spaces and tabs), empty
// ones dropped.
std::vector<std::wstring> splitAtBlanks(const std::wstring& text);

}  // namespace Orvo
