/*
 * Holds configuration data as a tree in which each value is kept only as text: setters format
 * numbers into it and getters parse it again on request. parse() fills a property or attribute
 * from a reader token, and toString() gives the form that both write methods send out. Nodes own
 * their items. Destroying or clearing a node goes through takeApart(), which either drops a whole
 * reading at once by its record or walks the subtree with XMLTreeTeardown. XMLValueList edits a
 * value as separate pieces and joins them back on destruction. Source file names sit in one
 * process-wide table behind a mutex, and nodes carry just an id into it.
 */
#include "engine/core/xml_node.h"

#include <cstdlib>
#include <deque>
#include <typeinfo>
#include <mutex>
#include <unordered_map>
#include <utility>
#include <ostream>

#include "engine/core/xml_node_pool.h"
#include "engine/core/xml_tree_access.h"
#include "platform/os/numbers.h"
#include "platform/os/text.h"

namespace Orvo {

namespace {

// The reader turns a run of k bars inside a value into k - 1, so every run
// gets one bar more; for a run at the very end the closing bar is that one.
std::wstring valueTextForm(std::wstring_view value) {
    std::wstring out;
    // The 4 extra characters are the opening quote and bar and the closing bar and quote.
    // Lengthened bar runs may still make the string grow.
    out.reserve(value.size() + 4);
    out += L"\"|";
    std::size_t i = 0;
    while (i < value.size()) {
        if (value[i] != L'|') {
            out += value[i++];
            continue;
        }
        std::size_t run = 0;
        while (i < value.size() && value[i] == L'|') {
            ++run;
            ++i;
        }
        // "a||b" has a run of 2 inside, so 3 bars are written. In "a||" the run reaches the end,
        // so 2 are written here and the closing bar below makes 3.
        out.append(i < value.size() ? run + 1 : run, L'|');
    }
    out += L"|\"";
    return out;
}

void writeUnits(std::ostream& out, const std::wstring& text) {
    std::string bytes;
    platform::os::appendUtf16le(bytes, text);
    // The count is in bytes, not characters, so it has to come from the converted buffer and not
    // from text.
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Like the C runtime's _gcvt: d significant digits, fixed notation for
// decimal exponents -1 .. d-1, trailing zeros dropped but the point kept.
std::wstring formatDigitsKeepPoint(double v, int digits) {
    // The original wrote into a 349-byte buffer; this many digits still fit.
    if (digits < 1) digits = 1;
    if (digits > 340) digits = 340;
    // One digit stands before the point in exponent notation, so digits - 1 decimals give the
    // wanted number of significant digits.
    std::wstring sci = platform::os::formatExponent(v, digits - 1);
    const std::size_t ePos = sci.find_first_of(L"eE");
    if (ePos == std::wstring::npos) return sci;  // inf, nan
    // The exponent is read from the rounded text, not worked out from v, so a carry is already
    // counted. If 9.96 at 2 digits becomes "1.0e+01", the exponent is 1 and the fixed form gets 2
    // - 1 - 1 = 0 decimals.
    const int exponent = std::wcstol(sci.c_str() + ePos + 1, nullptr, 10);

    auto stripZeros = [](std::wstring text) {
        // A text without a point gets one and keeps its zeros, since those belong to the whole
        // number: "100" becomes "100.". With a point present the loop below stops at it at the
        // latest, so "100.000" also ends as "100.".
        if (text.find(L'.') == std::wstring::npos) return text + L".";
        while (!text.empty() && text.back() == L'0') text.pop_back();
        return text;
    };
    if (exponent >= -1 && exponent <= digits - 1) {
        // The decimals are what the digits before the point leave over. With 6 digits, 123.456 has
        // exponent 2 and gets 3 decimals, while 0.5 has exponent -1 and gets 6, because its
        // leading zero is not a significant digit.
        return stripZeros(platform::os::formatFixed(v, digits - exponent - 1));
    }
    // Only the mantissa loses its zeros; those of the exponent must stay. "1.50000e+10" is cut at
    // the e and becomes "1.5" plus "e+10".
    return stripZeros(sci.substr(0, ePos)) + sci.substr(ePos);
}

// The pool's blocks are aligned to 8 bytes.
static_assert(alignof(XMLProperty) <= 8 && alignof(XMLAttribute) <= 8 && alignof(XMLNode) <= 8);

}  // namespace

// ---------------------------------------------------------------- XMLProperty

void* XMLProperty::operator new(std::size_t size) { return allocateXMLObject(size); }
// The destructor is virtual, so deleting through an XMLProperty pointer passes the size of the
// object's real type. An XMLAttribute therefore goes back to the pool with its own size.
void XMLProperty::operator delete(void* block, std::size_t size) noexcept { releaseXMLObject(block, size); }

XMLProperty::XMLProperty(const std::wstring& text) : value(text) {}
// A null pointer counts as empty text.
XMLProperty::XMLProperty(const wchar_t* text) : value(text ? text : L"") {}
XMLProperty::XMLProperty(int32_t v) { setInt(v); }
XMLProperty::XMLProperty(uint32_t v) { setUInt(v); }
XMLProperty::XMLProperty(float v) { setFloat(v); }
XMLProperty::XMLProperty(double v) { setDouble(v); }
XMLProperty::XMLProperty(bool v) { setBool(v); }
XMLProperty::XMLProperty(float v, short digits) { setFloatDigits(v, digits); }

bool XMLProperty::parse(const XMLTokenList& tokens, uint32_t index) {
    // The bounds test must come first, as it keeps an index past the end from reaching
    // tokens[index].
    if (index >= tokens.size() || tokens[index].kind != XML_TOKEN_VALUE) return false;
    value = tokens[index].text;
    return true;
}

bool XMLProperty::write(std::wostream& out) const {
    out << toString();
    return true;
}

bool XMLProperty::writeUTF16(std::ostream& out) const {
    writeUnits(out, toString());
    return true;
}

std::wstring XMLProperty::toString() const { return valueTextForm(value); }

bool XMLProperty::getBool() const { return getInt() != 0; }
// The numeric getters parse the text afresh on each call. Nothing is cached, so value may be
// changed directly without leaving a stale number behind.
int32_t XMLProperty::getInt() const { return platform::os::parseInt32(value, 10); }
uint32_t XMLProperty::getUInt() const { return platform::os::parseUInt32(value, 10); }
uint32_t XMLProperty::getHex() const { return platform::os::parseUInt32(value, 16); }
uint32_t XMLProperty::getUIntBase(int base) const { return platform::os::parseUInt32(value, base); }
float XMLProperty::getFloat() const { return static_cast<float>(getDouble()); }
double XMLProperty::getDouble() const { return platform::os::parseDouble(value); }

void XMLProperty::setBool(bool v) { value = v ? L"1" : L"0"; }
void XMLProperty::setInt(int32_t v) { value = platform::os::formatInt(v); }
void XMLProperty::setUInt(uint32_t v) { value = platform::os::formatUInt(v); }
void XMLProperty::setHex(uint32_t v) { value = platform::os::formatHex(v); }
void XMLProperty::setFloat(float v) { value = platform::os::formatGeneral(v, 6); }
// Uses the same precision as setFloat, so a double keeps no more digits in the text than a float
// does.
void XMLProperty::setDouble(double v) { value = platform::os::formatGeneral(v, 6); }
void XMLProperty::setFloatDigits(float v, short digits) {
    // With v = 2 and digits = 3 the scientific form is "2.00e+00", the fixed form "2.00" and the
    // stored text "2.". Digit counts below 1 are taken as 1 and those above 340 as 340.
    value = toWide(toNarrow(formatDigitsKeepPoint(static_cast<double>(v), digits)));
}

// The list can be neither copied nor moved, so it is built directly in the caller's object. Its
// write-back thus happens once, when the caller's object ends.
XMLValueList XMLProperty::getList(wchar_t separator) { return XMLValueList(*this, separator); }

// --------------------------------------------------------------- XMLAttribute

XMLAttribute::XMLAttribute(const std::wstring& n) : name(n) {}
// The value is left to the matching XMLProperty constructor here and below, so an attribute
// formats a number exactly as a free value does.
XMLAttribute::XMLAttribute(const std::wstring& n, const std::wstring& text) : XMLProperty(text), name(n) {}
XMLAttribute::XMLAttribute(const std::wstring& n, const wchar_t* text) : XMLProperty(text), name(n) {}
XMLAttribute::XMLAttribute(const std::wstring& n, int32_t v) : XMLProperty(v), name(n) {}
XMLAttribute::XMLAttribute(const std::wstring& n, uint32_t v) : XMLProperty(v), name(n) {}
XMLAttribute::XMLAttribute(const std::wstring& n, float v) : XMLProperty(v), name(n) {}
XMLAttribute::XMLAttribute(const std::wstring& n, double v) : XMLProperty(v), name(n) {}
XMLAttribute::XMLAttribute(const std::wstring& n, bool v) : XMLProperty(v), name(n) {}

bool XMLAttribute::parse(const XMLTokenList& tokens, uint32_t index) {
    if (index >= tokens.size() || tokens[index].kind != XML_TOKEN_ATTRIBUTE) return false;
    const std::wstring& text = tokens[index].text;
    // Only the first "=" separates, so later ones belong to the value: A="x=y" gives the name A
    // and the value x=y.
    const std::size_t equals = text.find(L'=');
    if (equals == std::wstring::npos) return false;

    std::wstring n = text.substr(0, equals);
    const std::size_t first = n.find_first_not_of(L' ');
    if (first == std::wstring::npos) {
        // A name that is missing or all blanks is accepted as an empty name; it does not make the
        // parse fail.
        n.clear();
    } else {
        // For " AB " first is 1 and the last non-blank is at 2, so 2 characters are kept. Only
        // spaces are trimmed here, not tabs.
        n = n.substr(first, n.find_last_not_of(L' ') - first + 1);
    }
    std::wstring v = text.substr(equals + 1);
    if (!v.empty() && v.front() == L'"') v.erase(0, 1);
    // Each quote is removed on its own, so a missing partner does no harm. A value that is a
    // single quote is already empty after the line above, which is why emptiness is tested again.
    if (!v.empty() && v.back() == L'"') v.pop_back();
    // The members are assigned only after every check has passed, so a failed parse leaves the old
    // name and value in place.
    name = std::move(n);
    value = std::move(v);
    return true;
}

bool XMLAttribute::write(std::wostream& out) const {
    out << toString();
    return true;
}

bool XMLAttribute::writeUTF16(std::ostream& out) const {
    writeUnits(out, toString());
    return true;
}

std::wstring XMLAttribute::toString() const { return name + L"=\"" + value + L"\""; }

// -------------------------------------------------------------------- XMLNode

void* XMLNode::operator new(std::size_t size) { return allocateXMLObject(size); }
void XMLNode::operator delete(void* block, std::size_t size) noexcept { releaseXMLObject(block, size); }

XMLNode::XMLNode(const std::wstring& n) : name(n) {}

// record_ is not copied. It describes the very objects a reading made, whereas the copy owns new
// ones and must be taken apart item by item.
XMLNode::XMLNode(const XMLNode& other) : name(other.name), fileId_(other.fileId_), line_(other.line_) {
    copyContentFrom(other);
}

XMLNode& XMLNode::operator=(const XMLNode& other) {
    if (this == &other) return *this;
    // Copy first: other may be a node inside this tree.
    XMLNode copy(other);
    // Also drops record_, which describes the old lists, and so has to run before the new lists
    // move in.
    clear();
    name = std::move(copy.name);
    attributes = std::move(copy.attributes);
    values = std::move(copy.values);
    children = std::move(copy.children);
    fileId_ = copy.fileId_;
    line_ = copy.line_;
    return *this;
}

XMLNode::~XMLNode() { takeApart(); }

void XMLNode::copyContentFrom(const XMLNode& other) {
    children.reserve(other.children.size());
    // Each child is copied by the copy constructor, which calls this method again, so the
    // recursion goes as deep as the tree. Each slot must hold an object; the add methods keep to
    // that by replacing null with an empty item.
    for (const auto& child : other.children) children.push_back(std::make_unique<XMLNode>(*child));
    values.reserve(other.values.size());
    // Copies share the text's blocks.
    for (const auto& v : other.values) {
        // The copy is a plain XMLProperty whatever the type of the source, so only the value text
        // carries over from a derived object.
        values.push_back(std::make_unique<XMLProperty>());
        values.back()->value = v->value;
    }
    attributes.reserve(other.attributes.size());
    for (const auto& a : other.attributes) {
        attributes.push_back(std::make_unique<XMLAttribute>());
        attributes.back()->name = a->name;
        attributes.back()->value = a->value;
    }
}

namespace {

// Takes whole subtrees apart without recursion, releasing their texts a
// page at a time and their objects under one hold of the pool's lock per
// batch rather than one by one. Objects of a type derived further than the
// tree's own are deleted as usual.
class XMLTreeTeardown {
public:
    // Empties node's attributes, values and children; its name stays.
    void takeContent(XMLNode& node) {
        strip(node);
        // The list works as a stack, which takes the place of recursion. For children A (with a
        // child A1) and B, B and then A are pushed; A is popped and pushes A1, so the nodes go in
        // the order A, A1, B.
        while (!pending_.empty()) {
            XMLNode* next = pending_.back();
            pending_.pop_back();
            destroy(next);
        }
    }

private:
    // Releases node's attributes and values, puts its children on the
    // pending list and empties its lists (so its destructor finds nothing
    // left to take apart). Marks nothing: the lists go with their node.
    void strip(XMLNode& node) {
        auto* attributes = XMLTreeAccess::items(node.attributes);
        // release() takes the object out of its slot before it is destroyed, so clearing the list
        // afterwards cannot delete it a second time.
        for (std::size_t i = 0, n = node.attributes.size(); i < n; ++i) property(attributes[i].release());
        XMLTreeAccess::clear(node.attributes);
        auto* values = XMLTreeAccess::items(node.values);
        for (std::size_t i = 0, n = node.values.size(); i < n; ++i) property(values[i].release());
        XMLTreeAccess::clear(node.values);
        // Has to come before the children list is cleared, because the nodes are reached through
        // its slots.
        pushChildren(node);
        XMLTreeAccess::clear(node.children);
    }

    void destroy(XMLNode* node) {
        if (!node) return;
        // The order matters: the children are saved on the pending list and the name is handed
        // over while the node still exists, then the destructor runs, and the memory goes back
        // last.
        strip(*node);
        texts_.release(node->name);
        // Now empty: its destructor only gives back the lists' storage.
        node->~XMLNode();
        objects_.release(node, sizeof(XMLNode));
    }

    // Last first, so that nodes go in the order they were made (the order
    // of their memory, too).
    void pushChildren(XMLNode& node) {
        auto* children = XMLTreeAccess::items(node.children);
        for (std::size_t i = node.children.size(); i-- > 0;) pending_.push_back(children[i].release());
    }

    void property(XMLProperty* item) {
        if (!item) return;
        // The addresses of the type records are compared, without the
        // comparison of names that == may fall back on; should a type have
        // two records, the object just goes the usual way.
        const std::type_info* type = &typeid(*item);
        if (type == &typeid(XMLProperty)) {
            texts_.release(item->value);
            // The qualified call runs exactly this destructor without virtual dispatch. That is
            // right only because the test above found the exact type, which also makes
            // sizeof(XMLProperty) the true size of the block.
            item->XMLProperty::~XMLProperty();
            objects_.release(item, sizeof(XMLProperty));
        } else if (type == &typeid(XMLAttribute)) {
            auto* attribute = static_cast<XMLAttribute*>(item);
            texts_.release(attribute->name);
            texts_.release(attribute->value);
            attribute->XMLAttribute::~XMLAttribute();
            objects_.release(attribute, sizeof(XMLAttribute));
        } else {
            // The virtual destructor picks the real type, and the class's operator delete returns
            // the block with that type's size.
            delete item;
        }
    }

    XMLTextReleaser texts_;
    XMLObjectReleaser objects_;
    // Owns its nodes although the pointers are raw: they were released from their lists, so
    // takeContent() must run until this is empty.
    std::vector<XMLNode*> pending_;
};

}  // namespace

void XMLNode::clear() {
    // The node lives on after clear() with changed lists, so a placed node marks its page. The
    // destructor calls takeApart() directly and leaves this out.
    if (XMLTreeAccess::isPlaced(*this)) markXMLReadingPage(this);
    takeApart();
    name.clear();
}

void XMLNode::takeApart() {
    if (record_) {
        // Still as it was read: its objects go with their pages unvisited.
        if (record_->untouched() && holdsItemsOf(*record_)) {
            record_->releaseAll();
            // releaseAll() has already given the objects back, so the lists must let go of their
            // pointers without deleting them.
            XMLTreeAccess::forget(attributes);
            XMLTreeAccess::forget(values);
            XMLTreeAccess::forget(children);
        }
        // The record goes in either case, as it cannot describe whatever the node holds from now
        // on.
        record_.reset();
    }
    // Reached with items only when there was no record or its checks failed; then every object is
    // visited.
    if (!children.empty() || !values.empty() || !attributes.empty()) {
        XMLTreeTeardown teardown;
        teardown.takeContent(*this);
    }
}

bool XMLNode::holdsItemsOf(const XMLReadRecord& record) const {
    // The counts must match before any pointer is compared, since the walk below steps through
    // rootItems without a bound of its own.
    if (attributes.size() != record.rootCounts[0] || values.size() != record.rootCounts[1] ||
        children.size() != record.rootCounts[2]) {
        return false;
    }
    // rootItems is one run in the order attributes, values, children. With counts 2, 1 and 3,
    // entries 0 and 1 are attributes, entry 2 is the value and entries 3 to 5 are children. Only
    // addresses are compared, so a change inside an item does not show here.
    const void* const* expected = record.rootItems.data();
    for (const auto& item : attributes) {
        if (item.get() != *expected++) return false;
    }
    for (const auto& item : values) {
        if (item.get() != *expected++) return false;
    }
    for (const auto& item : children) {
        if (item.get() != *expected++) return false;
    }
    return true;
}

XMLNode& XMLNode::addChild(const std::wstring& childName) { return addChild(std::make_unique<XMLNode>(childName)); }

XMLNode& XMLNode::addChild(std::unique_ptr<XMLNode> child) {
    // Null becomes an empty node, so the returned reference always has an object behind it. As the
    // list holds pointers, the reference stays good when more children are added.
    if (!child) child = std::make_unique<XMLNode>();
    children.push_back(std::move(child));
    return *children.back();
}

XMLAttribute& XMLNode::addAttribute(std::unique_ptr<XMLAttribute> attribute) {
    if (!attribute) attribute = std::make_unique<XMLAttribute>();
    attributes.push_back(std::move(attribute));
    return *attributes.back();
}

XMLProperty& XMLNode::addValue(std::unique_ptr<XMLProperty> value) {
    if (!value) value = std::make_unique<XMLProperty>();
    values.push_back(std::move(value));
    return *values.back();
}

const std::wstring& XMLNode::getFile() const { return configFileName(fileId_); }

std::wstring XMLNode::describeSource() const {
    if (line_ == 0) return getFile();
    const std::wstring line = L"line " + std::to_wstring(line_);
    return fileId_ == 0 ? line : getFile() + L", " + line;
}

// The look-ups read the lists through their const members, which mark no
// page: handing out an item changes no list.
XMLAttribute* XMLNode::findAttribute(const std::wstring& attributeName) {
    return const_cast<XMLAttribute*>(std::as_const(*this).findAttribute(attributeName));
}

const XMLAttribute* XMLNode::findAttribute(const std::wstring& attributeName) const {
    for (const auto& a : attributes) {
        if (a->name == attributeName) return a.get();
    }
    return nullptr;
}

XMLNode* XMLNode::getChild(const std::wstring& childName, int32_t n) {
    return const_cast<XMLNode*>(std::as_const(*this).getChild(childName, n));
}

const XMLNode* XMLNode::getChild(const std::wstring& childName, int32_t n) const {
    const std::size_t wanted = n < 0 ? 0 : static_cast<std::size_t>(n);
    if (childName.empty()) return wanted < children.size() ? children[wanted].get() : nullptr;
    std::size_t seen = 0;
    for (const auto& child : children) {
        if (child->name != childName) continue;
        // seen counts the matches before this one. For the names A, B, C, B and n = 1, the first B
        // compares 0 with 1 and goes on, and the second compares 1 with 1 and is returned.
        if (seen++ == wanted) return child.get();
    }
    return nullptr;
}

uint32_t XMLNode::countChildren(const std::wstring& childName) const {
    if (childName.empty()) return static_cast<uint32_t>(children.size());
    uint32_t count = 0;
    for (const auto& child : children) {
        if (child->name == childName) ++count;
    }
    return count;
}

XMLProperty* XMLNode::getValue(uint32_t index) {
    return const_cast<XMLProperty*>(std::as_const(*this).getValue(index));
}

const XMLProperty* XMLNode::getValue(uint32_t index) const {
    return index < values.size() ? values[index].get() : nullptr;
}

bool XMLNode::isEmpty() const { return children.empty() && values.empty() && attributes.empty(); }

// --------------------------------------------------------------- XMLValueList

XMLValueList::XMLValueList(XMLProperty& property, wchar_t sep) : separator(sep), target(&property.value) {
    // A view into the property's own text, so that text must not change while the loop runs. The
    // pieces are copied into separate properties, and edits to them reach the target only through
    // writeBack().
    const std::wstring_view rest = property.value.view();
    std::size_t start = 0;
    while (true) {
        const std::size_t end = rest.find(separator, start);
        const std::size_t stop = end == std::wstring_view::npos ? rest.size() : end;
        // Skips empty pieces. Splitting "a  b" at a blank gives "a" from 0 to 1, nothing from 2 to
        // 2 and "b" from 3 to 4. A separator at the very end likewise leaves an empty last piece,
        // which is dropped.
        if (stop > start) {
            items.push_back(std::make_unique<XMLProperty>());
            items.back()->value = rest.substr(start, stop - start);
        }
        if (end == std::wstring_view::npos) break;
        start = end + 1;
    }
}

// Writes back whether or not anything was edited, so a value set directly on the property while
// the list exists is overwritten.
XMLValueList::~XMLValueList() { writeBack(); }

XMLProperty* XMLValueList::getItem(const uint32_t& index) {
    return index < items.size() ? items[index].get() : nullptr;
}

void XMLValueList::insertItem(XMLProperty* item, const uint32_t& index) {
    // Null is ignored. Any other item must have been made with new and must have no other owner,
    // because the list deletes it.
    if (!item) return;
    if (index < items.size()) {
        items.emplace(items.begin() + index, item);
    } else {
        items.emplace_back(item);
    }
}

void XMLValueList::writeBack() {
    std::wstring joined;
    for (std::size_t i = 0; i < items.size(); ++i) {
        joined += items[i]->value.view();
        // Writing i + 1 on the left keeps the test right for an empty list, where size() - 1 would
        // wrap around. With no items the target becomes empty. An item whose text was emptied
        // still gets its separator, so "a", "" and "b" join with two in a row.
        if (i + 1 < items.size()) joined += separator;
    }
    *target = std::move(joined);
}

// ------------------------------------------------------------- source files

namespace {

// Names are never removed: a process reads a few dozen files, and a node
// may outlive any loader.
struct FileNames {
    // Guards both tables, which are each other's inverse: names[id] is the name that ids maps to
    // id.
    std::mutex mutex;
    // Starts with the empty name at position 0, matching the entry in ids, so id 0 is valid from
    // the start and real files begin at 1.
    std::deque<std::wstring> names{std::wstring()};
    std::unordered_map<std::wstring, uint32_t> ids{{std::wstring(), 0u}};
};

FileNames& fileNames() {
    // Made on first use, and the language guarantees that this happens once even when several
    // threads arrive together.
    static FileNames table;
    return table;
}

}  // namespace

uint32_t internConfigFileName(const std::wstring& fileName) {
    FileNames& table = fileNames();
    std::lock_guard lock(table.mutex);
    // The current size of names is the id a new name would get. For a known name try_emplace
    // changes nothing and the old id is returned.
    const auto [it, added] = table.ids.try_emplace(fileName, static_cast<uint32_t>(table.names.size()));
    // Must follow every insertion under the same lock, or later ids would point at the wrong
    // names.
    if (added) table.names.push_back(fileName);
    return it->second;
}

const std::wstring& configFileName(uint32_t fileId) {
    FileNames& table = fileNames();
    // Needed for reading too, since another thread may be adding a name and changing the deque's
    // bookkeeping. The returned reference is used after the lock is gone, which works because
    // names are neither removed nor changed.
    std::lock_guard lock(table.mutex);
    // Elements of a deque stay in place as it grows.
    return fileId < table.names.size() ? table.names[fileId] : table.names.front();
}

// ------------------------------------------------------------ text conversion

std::string toNarrow(const std::wstring& text) {
    std::string out = platform::os::wideToAnsi(text);
    const std::size_t zero = out.find('\0');
    // Text after an embedded zero is dropped, so the result reads the same as a C string and as a
    // std::string.
    if (zero != std::string::npos) out.resize(zero);
    return out;
}

std::wstring toWide(const std::string& text) {
    std::wstring out = platform::os::ansiToWide(text);
    const std::size_t zero = out.find(L'\0');
    if (zero != std::wstring::npos) out.resize(zero);
    return out;
}

bool readAttribute(const XMLNode& node, const wchar_t* key, int32_t& target) {
    // key is turned into a std::wstring for the look-up, so it must not be null.
    const XMLAttribute* attribute = node.findAttribute(key);
    // A missing attribute leaves target alone, so callers can set a default beforehand. The return
    // value tells only that the attribute exists, not that its text was a number.
    if (attribute) target = attribute->getInt();
    return attribute != nullptr;
}

bool readAttribute(const XMLNode& node, const wchar_t* key, uint32_t& target) {
    const XMLAttribute* attribute = node.findAttribute(key);
    if (attribute) target = attribute->getUInt();
    return attribute != nullptr;
}

bool readAttribute(const XMLNode& node, const wchar_t* key, float& target) {
    const XMLAttribute* attribute = node.findAttribute(key);
    if (attribute) target = attribute->getFloat();
    return attribute != nullptr;
}

bool readAttributeFlag(const XMLNode& node, const wchar_t* key, bool& target) {
    const XMLAttribute* attribute = node.findAttribute(key);
    // The same rule as getBool(): the text is read as an integer, so "2" switches the flag on.
    if (attribute) target = attribute->getInt() != 0;
    return attribute != nullptr;
}

std::vector<std::wstring> splitAtBlanks(const std::wstring& text) {
    std::vector<std::wstring> words;
    std::wstring word;
    for (wchar_t c : text) {
        if (c == L' ' || c == L'\t') {
            // A second blank in a row finds word empty and adds nothing. For "a \tb" the space
            // stores "a", the tab stores nothing, and "b" is left for the check after the loop.
            if (!word.empty()) words.push_back(word);
            word.clear();
        } else {
            word += c;
        }
    }
    // The last word has no blank after it to store it, so it is added here; after a trailing blank
    // word is empty and nothing is added.
    if (!word.empty()) words.push_back(word);
    return words;
}

}  // namespace Orvo
