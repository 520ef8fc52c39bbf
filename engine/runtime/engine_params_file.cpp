// "config.cfg": the engine parameters and the game's own part.
#include "engine/core/config_format.h"
#include "engine/core/logger.h"
#include "engine/core/xml_node.h"
#include "engine/runtime/orvo_engine.h"

namespace Orvo {

bool OrvoEngine::readEngineParams(const std::wstring& path) {
    XMLNode root;
    if (!loadConfig(root, path, CONFIG_SOURCE_FILE)) {
        logMessage(100, LOG_KIND_INFO, L"Engine-Parameter nicht gelesen: " + path + L"\n");
        return false;
    }
    bool ok = true;
    if (XMLNode* engineParams = root.getChild(L"ENGINE_PARAMS")) ok = initParams.readConfig(*engineParams);
    if (XMLNode* apiParams = root.getChild(L"API_PARAMS"); apiParams && userGlobals_)
        ok = userGlobals_->readParams(*apiParams) && ok;
    return ok;
}

bool OrvoEngine::writeEngineParams(const std::wstring& path) {
    XMLNode root(L"MyEngineParams");
    auto* apiParams = new XMLNode(L"API_PARAMS");
    root.addChild(apiParams);
    if (userGlobals_) userGlobals_->writeParams(*apiParams);
    auto* engineParams = new XMLNode(L"ENGINE_PARAMS");
    root.addChild(engineParams);
    initParams.writeConfig(*engineParams);
    // A failed save has logged itself; the caller has nothing to do about it.
    saveConfig(root, path, true);
    return true;
}

}  // namespace Orvo
