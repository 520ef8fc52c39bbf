// "config.cfg": the engine parameters and the game's own part.
#include <cstdint>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "engine/core/config_format.h"
#include "engine/core/logger.h"
#include "engine/core/xml_node.h"
#include "engine/runtime/orvo_engine.h"
#include "platform/os/folders.h"
#include "platform/os/test_reset.h"

namespace Orvo {

namespace {

// The settings file is a few kilobytes; a larger file is not read.
constexpr std::uintmax_t ENGINE_PARAMS_MAX_BYTES = 1u << 20;

// A file that was not read and could not be moved aside: writing over it at
// exit would lose it, so it is left alone.
std::wstring& engineParamsKeptPath() {
    static std::wstring path;
    return path;
}

// Moves an unusable settings file out of the way, so that the file written
// at exit does not replace it; logs what happened.
void keepEngineParamsAside(const std::wstring& path, const std::wstring& reason) {
    if (const std::optional<std::wstring> kept = platform::os::keepFileAside(path)) {
        logMessage(LOG_PRIORITY_ERROR, LOG_KIND_ERROR,
                   L"Engine parameters not read: \"" + path + L"\" " + reason + L"; kept as \"" + *kept + L"\"\n");
        return;
    }
    engineParamsKeptPath() = path;
    logMessage(LOG_PRIORITY_ERROR, LOG_KIND_ERROR,
               L"Engine parameters not read: \"" + path + L"\" " + reason +
                   L"; the file stays as it is and is not overwritten\n");
}

bool readEngineParamsBytes(const std::wstring& path, std::string& bytes) {
    std::ifstream in(platform::os::toNativePath(path), std::ios::binary);
    if (!in) return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

}  // namespace

bool OrvoEngine::readEngineParams(const std::wstring& path) {
    if (const std::optional<std::uintmax_t> size = platform::os::fileSize(path);
        size && *size > ENGINE_PARAMS_MAX_BYTES) {
        keepEngineParamsAside(path, L"is too large (" + std::to_wstring(*size) + L" bytes, at most " +
                                        std::to_wstring(ENGINE_PARAMS_MAX_BYTES) + L" are read)");
        return false;
    }
    if (!platform::os::fileExists(path)) {
        logMessage(100, LOG_KIND_INFO, L"Engine parameters not read: " + path + L"\n");
        return false;
    }
    // The program writes the file whole; one it cannot read whole (cut
    // off, no tree, unreadable) is damaged. Its values are not used and
    // the file is kept, so the one written at exit does not replace it.
    std::string bytes;
    XMLNode root;
    if (!readEngineParamsBytes(path, bytes) || !loadWholeConfigText(root, decodeConfigBytes(bytes), path)) {
        keepEngineParamsAside(path, L"is damaged");
        return false;
    }
    bool ok = true;
    if (XMLNode* engineParams = root.getChild(L"ENGINE_PARAMS")) ok = initParams.readConfig(*engineParams);
    if (XMLNode* apiParams = root.getChild(L"API_PARAMS"); apiParams && userGlobals_)
        ok = userGlobals_->readParams(*apiParams) && ok;
    return ok;
}

bool OrvoEngine::writeEngineParams(const std::wstring& path) {
    if (!engineParamsKeptPath().empty() && engineParamsKeptPath() == path) {
        logMessage(LOG_PRIORITY_ERROR, LOG_KIND_ERROR,
                   L"Engine parameters not saved: \"" + path + L"\" was not read and is kept\n");
        return true;
    }
    XMLNode root(L"MyEngineParams");
    XMLNode& apiParams = root.addChild(L"API_PARAMS");
    if (userGlobals_) userGlobals_->writeParams(apiParams);
    initParams.writeConfig(root.addChild(L"ENGINE_PARAMS"));
    // A failed save has logged itself; the caller has nothing to do about it.
    saveConfig(root, path, true);
    return true;
}

}  // namespace Orvo

ORVO_REGISTER_TEST_RESET(EngineState, [] { Orvo::engineParamsKeptPath().clear(); })
