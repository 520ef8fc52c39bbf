/*
 * Moves the input settings between a config node and the record that DirectInputInterface binds.
 * Reading changes just the fields whose attribute is present. Writing first refreshes the record
 * from the live state block if it is the bound one, then stores the fields under the keys that
 * reading looks for.
 */
#include "engine/runtime/input/dinput_init_params.h"

#include "engine/core/xml_node.h"
#include "engine/runtime/input/direct_input_interface.h"

namespace Orvo {

namespace {

void readBool(XMLNode& node, const wchar_t* key, bool& target) {
    if (const XMLAttribute* attribute = node.findAttribute(key)) target = attribute->getBool();
}

void readUInt(XMLNode& node, const wchar_t* key, uint32_t& target) {
    if (const XMLAttribute* attribute = node.findAttribute(key)) target = static_cast<uint32_t>(attribute->getInt());
}

}  // namespace

// A null node counts as success and changes nothing, the same result as a node without attributes.
bool DInputInitParams::readConfig(XMLNode* node) {
    if (!node) return true;
    if (const XMLAttribute* attribute = node->findAttribute(L"MOUSE_SENSITIVITY"))
        mouseSensitivity = attribute->getFloat();
    readBool(*node, L"SCAN_DBL_CLICKS", scanDoubleClicks);
    // Read as a number, not through readBool, because -1 has its own meaning beside 0 and 1.
    if (const XMLAttribute* attribute = node->findAttribute(L"SWAP_MOUSE")) swapMouse = attribute->getInt();
    readBool(*node, L"USE_WINAPI", useWinApi);
    readBool(*node, L"USE_HW_CURSOR", useHardwareCursor);
    readBool(*node, L"BUFFERED_KEYBOARD", bufferedKeyboard);
    readUInt(*node, L"MAX_POLL_RATE_KEYBOARD", keyboardPollInterval);
    readBool(*node, L"BUFFERED_MOUSE", bufferedMouse);
    readUInt(*node, L"MAX_POLL_RATE_MOUSE", mousePollInterval);
    if (XMLAttribute* attribute = node->findAttribute(L"KEY_REPEAT_RATE")) {
        // One value sets delay and interval; a second one the interval.
        XMLAttribute copy(*attribute);
        XMLValueList values = copy.getList(L' ');
        // The first value fills both fields, so it has to be handled before the second. "500 200"
        // gives delay 500 and interval 200, while "300" alone gives 300 for both.
        if (const XMLProperty* first = values.getItem(0))
            keyRepeatDelay = keyRepeatInterval = static_cast<uint32_t>(first->getInt());
        if (const XMLProperty* second = values.getItem(1)) keyRepeatInterval = static_cast<uint32_t>(second->getInt());
    }
    return true;
}

// Saving can change the record itself, since live values are copied into it before the attributes
// are added.
bool DInputInitParams::writeConfig(XMLNode* node) {
    if (!node) return true;
    // The settings may have changed since init (options menu): while these
    // parameters are the bound ones, the state block holds the current values.
    // Unbound parameters write what they hold, so a read-then-write keeps
    // the file's values.
    if (DirectInputInterface::hasInstance() && DirectInputInterface::getInstance().getParams() == this) {
        const DirectInputState& current = DirectInputInterface::getInstance().getState();
        // The unscaled value is saved. With sensitivity 1.5 and scale 2, storing the effective 3.0
        // would make the next init scale it again to 6.0.
        mouseSensitivity = current.sensitivity;
        // This is the setting, not the resolved answer of isSwapMouse, so -1 goes back to the file
        // and keeps following the system.
        swapMouse = current.swapMouse;
        keyboardPollInterval = current.keyboardPollInterval;
        mousePollInterval = current.mousePollInterval;
        keyRepeatDelay = current.keyRepeatDelay;
        keyRepeatInterval = current.keyRepeatInterval;
    }
    node->addAttribute(L"MOUSE_SENSITIVITY", mouseSensitivity);
    node->addAttribute(L"SWAP_MOUSE", swapMouse);
    node->addAttribute(L"USE_WINAPI", useWinApi);
    node->addAttribute(L"USE_HW_CURSOR", useHardwareCursor);
    node->addAttribute(L"SCAN_DBL_CLICKS", scanDoubleClicks);
    node->addAttribute(L"BUFFERED_KEYBOARD", bufferedKeyboard);
    node->addAttribute(L"BUFFERED_MOUSE", bufferedMouse);
    node->addAttribute(L"MAX_POLL_RATE_KEYBOARD", keyboardPollInterval);
    node->addAttribute(L"MAX_POLL_RATE_MOUSE", mousePollInterval);
    // Delay comes first and interval second, separated by one space, which is the order and
    // separator readConfig splits on.
    node->addAttribute(L"KEY_REPEAT_RATE", std::to_wstring(keyRepeatDelay) + L" " + std::to_wstring(keyRepeatInterval));
    return true;
}

}  // namespace Orvo
