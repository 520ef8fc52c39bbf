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
    auto* d3d = new XMLNode(L"D3DINITPARAMS");
    d3d_.writeConfig(d3d);
    node.addChild(d3d);
    auto* sound = new XMLNode(L"SOUNDINITPARAMS");
    sound_.writeConfig(*sound);
    node.addChild(sound);
    auto* dinput = new XMLNode(L"DINPUTINITPARAMS");
    dinput_.writeConfig(dinput);
    node.addChild(dinput);
    auto* tex = new XMLNode(L"TEXINITPARAMS");
    tex_.writeConfig(tex);
    node.addChild(tex);
    return true;
}

}  // namespace Orvo
