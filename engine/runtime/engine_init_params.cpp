#include "engine/runtime/engine_init_params.h"

#include "engine/core/xml_node.h"

namespace Orvo {

EngineInitParams::EngineInitParams(AppWindow* window) : d3d_(window) { dinput_.window = window; }

EngineInitParams::~EngineInitParams() = default;

bool EngineInitParams::readConfig(XMLNode& node) {
    // The blocks' own results do not matter: a block that could not be read
    // keeps its values.
    if (XMLNode* d3d = node.getChild(L"D3DINITPARAMS")) d3d_.readConfig(d3d);
    if (XMLNode* sound = node.getChild(L"SOUNDINITPARAMS")) sound_.readConfig(*sound);
    if (XMLNode* dinput = node.getChild(L"DINPUTINITPARAMS")) dinput_.readConfig(dinput);
    if (XMLNode* tex = node.getChild(L"TEXINITPARAMS")) tex_.readConfig(tex);
    return true;
}

bool EngineInitParams::writeConfig(XMLNode& node) {
    d3d_.writeConfig(&node.addChild(L"D3DINITPARAMS"));
    sound_.writeConfig(node.addChild(L"SOUNDINITPARAMS"));
    dinput_.writeConfig(&node.addChild(L"DINPUTINITPARAMS"));
    tex_.writeConfig(&node.addChild(L"TEXINITPARAMS"));
    return true;
}

}  // namespace Orvo
