#include "engine/core/named_object.h"

#include "engine/core/xml_node.h"
#include "platform/os/test_reset.h"

namespace Orvo {

namespace {

// Process-wide, so ids are never reused within a run; only tests start it
// again, so every case sees the same ids whatever ran before it.
uint32_t nextId = 0;

uint32_t takeId() { return nextId++; }

}  // namespace

NamedObject::NamedObject(XMLNode& node) : id(takeId()) {
    const XMLAttribute* nameAttribute = node.findAttribute(L"NAME");
    name = nameAttribute ? nameAttribute->getValue().str() : std::to_wstring(id);
}

NamedObject::NamedObject(const std::wstring& name) : name(name), id(takeId()) {}

NamedObject::NamedObject() : id(takeId()) { name = std::to_wstring(id); }

NamedObject::NamedObject(const NamedObject& other)
    : sigslot::has_slots<sigslot::single_threaded>(other),
      destroyed(),
      nameChanged(),
      words(other.words),
      name(other.name),
      id(takeId()) {}

NamedObject& NamedObject::operator=(const NamedObject& other) {
    name = other.name;
    return *this;
}

NamedObject::~NamedObject() { destroyed.emit(this); }

void NamedObject::setName(const std::wstring& newName) {
    // Slots get copies: one of them may rename the object again.
    const std::wstring oldName = name;
    const std::wstring currentName = newName;
    name = currentName;
    nameChanged.emit(this, currentName, oldName);
}

int32_t NamedObject::release() {
    if (refCount == 0) return 0;
    if (--refCount == 0) {
        delete this;
        return 0;
    }
    return refCount;
}

void NamedObject::readConfig(XMLNode& node) {
    if (const XMLAttribute* nameAttribute = node.findAttribute(L"NAME")) name = nameAttribute->getValue();
}

void NamedObject::writeConfig(XMLNode& node) { node.addAttribute(L"NAME", name); }

bool NamedObject::lessByName(const NamedObject* a, const NamedObject* b) { return a->name < b->name; }

}  // namespace Orvo

ORVO_REGISTER_TEST_RESET(EngineState, [] { Orvo::nextId = 0; })
