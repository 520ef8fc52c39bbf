/*
 * Carries the device's start parameters between an XML node and D3DInitParams. Reading lays the
 * node over the current values, so what it does not mention keeps its default or earlier setting;
 * the presentation parameters are the exception, as their section starts again from zero. Lists
 * are replaced as a whole, not extended. Writing uses the same section names and stores the
 * previous mode while a change still waits for confirmation. The window's size is left to
 * AppWindow, which reads and writes its own section.
 */
#include "engine/runtime/d3d_init_params.h"

#include "engine/core/logger.h"
#include "engine/core/xml_node.h"
#include "engine/runtime/pixel_format.h"
#include "engine/runtime/app_window.h"

namespace Orvo {

namespace {

// Integers are stored signed: -1 is the "no limit" of the sizes and the
// immediate presentation interval reads back unchanged.
int32_t asStored(uint32_t value) { return static_cast<int32_t>(value); }

// The counterpart of asStored: a stored -1 becomes 0xFFFFFFFF again. An absent attribute leaves
// the target alone.
void readUInt(const XMLNode& node, const wchar_t* key, uint32_t& target) {
    if (const XMLAttribute* attribute = node.findAttribute(key)) target = static_cast<uint32_t>(attribute->getInt());
}

void readBool(const XMLNode& node, const wchar_t* key, bool& target) {
    if (const XMLAttribute* attribute = node.findAttribute(key)) target = attribute->getBool();
}

// Splits at spaces and keeps the order. Unknown names are logged and left out, so the result can
// be empty, and readConfig then puts that empty list in place of the defaults.
std::vector<uint32_t> readFormatList(XMLAttribute& attribute) {
    std::vector<uint32_t> formats;
    XMLValueList list(attribute, L' ');
    for (uint32_t i = 0; i < list.getItemCount(); ++i) {
        const std::wstring& name = list.getItem(i)->getValue();
        const uint32_t format = d3dFormatFromName(name);
        if (format == D3DFMT_UNKNOWN) {
            logMessage(LOG_PRIORITY_ERROR, LOG_KIND_WARNING, L"D3DINITPARAMS: unknown format " + name + L" ignored\n");
            continue;
        }
        formats.push_back(format);
    }
    return formats;
}

// Uses the separator that readFormatList splits at. It is added only once there is text, so the
// result does not start with a space.
std::wstring joinFormats(const std::vector<uint32_t>& formats) {
    std::wstring text;
    for (const uint32_t format : formats) {
        if (!text.empty()) text += L' ';
        text += d3dFormatToName(format);
    }
    return text;
}

void readResolutionList(const XMLNode& node, const wchar_t* childName, std::vector<ResolutionEntry>& target) {
    const uint32_t count = node.countChildren(childName);
    // No children means that the list was not given, not that it is empty, so the current entries
    // stay. With at least one child the old entries are dropped.
    if (count == 0) return;
    target.clear();
    for (uint32_t i = 0; i < count; ++i) {
        // The index is below the count taken for the same name, which is why the pointer is used
        // without a check.
        const XMLNode* child = node.getChild(childName, static_cast<int32_t>(i));
        // A new entry for each child, so a missing WIDTH or HEIGHT takes the type's default and
        // not the value of the entry before.
        ResolutionEntry entry;
        readUInt(*child, L"WIDTH", entry.width);
        readUInt(*child, L"HEIGHT", entry.height);
        target.push_back(entry);
    }
}

void writeResolutionList(XMLNode& node, const wchar_t* childName, const std::vector<ResolutionEntry>& list) {
    for (const ResolutionEntry& entry : list) {
        XMLNode& child = node.addChild(childName);
        child.addAttribute(L"WIDTH", asStored(entry.width));
        child.addAttribute(L"HEIGHT", asStored(entry.height));
    }
}

void readPresentParams(const XMLNode& node, PresentParams& params) {
    // Keys that are absent stay zero: a node without FULLSCREEN means full
    // screen, one without AUTO_DEPTH_STENCIL no depth buffer.
    params = PresentParams();
    // The file stores the opposite of the field: FULLSCREEN 1 makes windowed false.
    if (const XMLAttribute* fullscreen = node.findAttribute(L"FULLSCREEN")) params.windowed = !fullscreen->getBool();
    readUInt(node, L"BACKBUFFER_COUNT", params.backBufferCount);
    readUInt(node, L"PRESENTATION_INTERVAL", params.presentationInterval);
    readUInt(node, L"SWAP_EFFECT", params.swapEffect);
    if (const XMLNode* depth = node.getChild(L"AUTO_DEPTH_STENCIL")) {
        readBool(*depth, L"ENABLE", params.enableAutoDepthStencil);
        // An unknown name ends up as D3DFMT_UNKNOWN here, without the message that readFormatList
        // logs.
        if (const XMLAttribute* format = depth->findAttribute(L"FORMAT"))
            params.autoDepthStencilFormat = d3dFormatFromName(format->getValue());
    }
    if (const XMLNode* multisample = node.getChild(L"MULTISAMPLE")) {
        readUInt(*multisample, L"TYPE", params.multiSampleType);
        readUInt(*multisample, L"QUALITY", params.multiSampleQuality);
    }
}

// Writes both child nodes even when their features are off. The reader starts from zero, so each
// value that should survive has to be written out.
void writePresentParams(XMLNode& parent, const PresentParams& params) {
    XMLNode& node = parent.addChild(L"PRESENTER_PARAMS");
    node.addAttribute(L"FULLSCREEN", !params.windowed);
    node.addAttribute(L"BACKBUFFER_COUNT", asStored(params.backBufferCount));
    node.addAttribute(L"SWAP_EFFECT", asStored(params.swapEffect));
    node.addAttribute(L"PRESENTATION_INTERVAL", asStored(params.presentationInterval));
    node.addAttribute(L"FLAGS", asStored(params.flags));
    XMLNode& depth = node.addChild(L"AUTO_DEPTH_STENCIL");
    depth.addAttribute(L"ENABLE", static_cast<int32_t>(params.enableAutoDepthStencil ? 1 : 0));
    depth.addAttribute(L"FORMAT", d3dFormatToName(params.autoDepthStencilFormat));
    XMLNode& multisample = node.addChild(L"MULTISAMPLE");
    multisample.addAttribute(L"TYPE", asStored(params.multiSampleType));
    multisample.addAttribute(L"QUALITY", asStored(params.multiSampleQuality));
}

}  // namespace

// The values used when the configuration has no PRESENTER_PARAMS. They are not merged with such a
// node: one that holds only BACKBUFFER_COUNT 2 gives full screen, no depth buffer and a
// presentation interval of 0.
PresentParams PresentParams::defaults() {
    PresentParams params;
    params.windowed = true;
    params.backBufferCount = 1;
    params.swapEffect = D3DSWAPEFFECT_DISCARD;
    params.enableAutoDepthStencil = true;
    params.autoDepthStencilFormat = D3DFMT_D24S8;
    // In step with the display: a frame is never drawn faster than it can
    // be shown. A PRESENTATION_INTERVAL in "config.cfg" still decides.
    params.presentationInterval = D3DPRESENT_INTERVAL_ONE;
    return params;
}

std::vector<uint32_t> D3DInitParams::defaultSearchFormats() {
    return {D3DFMT_A2R10G10B10, D3DFMT_X8R8G8B8, D3DFMT_R5G6B5, D3DFMT_A8R8G8B8, D3DFMT_X1R5G5B5, D3DFMT_A1R5G5B5};
}

std::vector<uint32_t> D3DInitParams::defaultSkipAfterFormats() { return {D3DFMT_X8R8G8B8, D3DFMT_R5G6B5}; }

// The window may be null: readConfig then skips the WINDOW section, and writeConfig adds it
// without content.
D3DInitParams::D3DInitParams(AppWindow* window_)
    : window(window_), searchFormats(defaultSearchFormats()), skipAfterFormats(defaultSkipAfterFormats()) {}

// A missing node counts as success and changes nothing, unlike AppWindow::readConfig, which
// returns false for null.
bool D3DInitParams::readConfig(XMLNode* node) {
    if (!node) return true;
    // Sets only the window's requested size; the window itself changes when apply is called on it.
    if (XMLNode* windowNode = node->getChild(L"WINDOW"); windowNode && window) window->readConfig(windowNode);
    if (const XMLNode* mode = node->getChild(L"DISP_MODE")) {
        readUInt(*mode, L"RES_X", displayMode.width);
        readUInt(*mode, L"RES_Y", displayMode.height);
        readUInt(*mode, L"REFRESH_RATE", displayMode.refreshRate);
        // An absent FORMAT keeps the current format, but an unknown name overwrites it with
        // D3DFMT_UNKNOWN.
        if (const XMLAttribute* format = mode->findAttribute(L"FORMAT"))
            displayMode.format = d3dFormatFromName(format->getValue());
    }
    if (XMLNode* formats = node->getChild(L"BACKBUFFER_FORMATS")) {
        // The two lists are independent: giving one of them leaves the other at its current value.
        if (XMLAttribute* search = formats->findAttribute(L"SEARCH_FOR")) searchFormats = readFormatList(*search);
        if (XMLAttribute* skip = formats->findAttribute(L"SKIP_AFTER")) skipAfterFormats = readFormatList(*skip);
    }
    if (const XMLNode* sizes = node->getChild(L"BACKBUFFER_SIZES")) {
        readBool(*sizes, L"USE_LARGER_RES", useLargerRes);
        readBool(*sizes, L"USE_INCLUDE_RES_LIST", useIncludeList);
        readBool(*sizes, L"USE_EXCLUDE_RES_LIST", useExcludeList);
        // The lists are read whether or not their switches are on, so a list can be kept in the
        // file while it is turned off.
        readResolutionList(*sizes, L"INCLUDE_RES", includeList);
        readResolutionList(*sizes, L"EXCLUDE_RES", excludeList);
    }
    // The reset to zero happens inside this call, so without the section the current parameters
    // remain.
    if (const XMLNode* present = node->getChild(L"PRESENTER_PARAMS")) readPresentParams(*present, presentParams);
    if (XMLNode* misc = node->getChild(L"MISC")) {
        readUInt(*misc, L"MIN_RES_X", minWidth);
        readUInt(*misc, L"MIN_RES_Y", minHeight);
        readUInt(*misc, L"MAX_RES_X", maxWidth);
        readUInt(*misc, L"MAX_RES_Y", maxHeight);
        if (XMLAttribute* degrade = misc->findAttribute(L"AUTO_DEGRADE")) {
            XMLValueList values(*degrade, L' ');
            if (values.getItemCount() > 0) {
                // A single value serves both switches, and a second one overrides the display
                // change switch: "1" turns both on, while "1 0" leaves autoDegrade on and
                // degradeOnDisplayChange off. An attribute without values changes neither.
                autoDegrade = values.getItem(0)->getBool();
                degradeOnDisplayChange = autoDegrade;
            }
            if (values.getItemCount() > 1) degradeOnDisplayChange = values.getItem(1)->getBool();
        }
    }
    return true;
}

// Sections are added, not replaced, so the node should not already contain them. A null node
// counts as success here too.
bool D3DInitParams::writeConfig(XMLNode* node) const {
    if (!node) return true;
    // An unanswered mode change is never stored.
    const DisplayMode& mode = confirmPending ? previousDisplayMode : displayMode;
    const PresentParams& present = confirmPending ? previousPresentParams : presentParams;

    XMLNode& windowNode = node->addChild(L"WINDOW");
    // The section is added even without a window, but then has no attributes.
    if (window) window->writeConfig(&windowNode);

    XMLNode& modeNode = node->addChild(L"DISP_MODE");
    modeNode.addAttribute(L"RES_X", asStored(mode.width));
    modeNode.addAttribute(L"RES_Y", asStored(mode.height));
    modeNode.addAttribute(L"REFRESH_RATE", asStored(mode.refreshRate));
    modeNode.addAttribute(L"FORMAT", d3dFormatToName(mode.format));

    XMLNode& formats = node->addChild(L"BACKBUFFER_FORMATS");
    formats.addAttribute(L"SEARCH_FOR", joinFormats(searchFormats));
    formats.addAttribute(L"SKIP_AFTER", joinFormats(skipAfterFormats));

    XMLNode& sizes = node->addChild(L"BACKBUFFER_SIZES");
    sizes.addAttribute(L"USE_LARGER_RES", useLargerRes);
    sizes.addAttribute(L"USE_INCLUDE_RES_LIST", useIncludeList);
    sizes.addAttribute(L"USE_EXCLUDE_RES_LIST", useExcludeList);
    writeResolutionList(sizes, L"INCLUDE_RES", includeList);
    writeResolutionList(sizes, L"EXCLUDE_RES", excludeList);

    // Receives the parent node, because the function adds its own section. The parameters passed
    // match the mode chosen above, so mode and presentation come from the same state.
    writePresentParams(*node, present);

    XMLNode& misc = node->addChild(L"MISC");
    misc.addAttribute(L"MIN_RES_X", asStored(minWidth));
    misc.addAttribute(L"MIN_RES_Y", asStored(minHeight));
    misc.addAttribute(L"MAX_RES_X", asStored(maxWidth));
    misc.addAttribute(L"MAX_RES_Y", asStored(maxHeight));
    // Both switches are written each time, as in "1 0", so reading them back does not depend on
    // the rule for a single value.
    misc.addAttribute(L"AUTO_DEGRADE",
                      std::wstring(autoDegrade ? L"1" : L"0") + L" " + (degradeOnDisplayChange ? L"1" : L"0"));
    return true;
}

}  // namespace Orvo
