#pragma once
// A pass that renders the six faces of a named cube texture from one point:
// the camera's eye, the centre of every object of a name, or a fixed point.
// Each face is drawn by the pass itself or by the passes named in its
// RENDERPASSES list, with a square 90-degree camera looking along the axis.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/ref.h"
#include "engine/render/render_pass.h"
#include "platform/gfx/render_to_surface.h"
#include "platform/gfx/types.h"
#include "platform/math/vector.h"

namespace Orvo {

class LookAtCamera;
class TextureCube;

class RenderPassCubeMap : public RenderPass {
public:
    enum PositionMode : int32_t { POSITION_CAMERA = 0, POSITION_OBJEKT = 1, POSITION_POINT = 2 };

    // A RENDERPASS entry of TYPE "CUBE_MAP": CUBE_MAP (the cube texture's
    // name), RENDERPASSES, OBJEKT, POSITION ("x y z"), USE_POSITION
    // ("CAMERA", "OBJEKT", anything else the point), Z_MAX, Z_MIN and
    // CLEAR_PARAMS (CLEAR_COLOR, CLEAR_STENCIL, CLEAR_ZBUFFER, CLEAR).
    RenderPassCubeMap(XMLNode& node, RenderHost* manager);
    ~RenderPassCubeMap() override;

    // Stores the graph, makes the targets and looks the sub-passes up again
    // among the render manager's passes. A name of this pass, or of a cube
    // pass that leads back to it, is skipped.
    void setSceneGraph(SceneGraph* graph) override;
    // For this pass and every sub-pass.
    void copyRenderSettings(const RenderSettings& settings) override;
    void render(Camera* camera) override;

    // Where each face camera looks from the point p: +X, -X, +Y, -Y, +Z, -Z
    // (the up vector is always +Y, so the vertical faces look a hair off
    // the axis).
    static platform::math::Vector3 faceLookAt(int face, const platform::math::Vector3& p);
    // The cull mode a face draws with, set before each face whatever the
    // device held (the device's own comes back after the faces): back faces
    // are culled, so a point inside an object, such as the centre of a
    // reflecting object, sees past the object's inner side.
    static uint32_t faceCullMode(int face);

    TextureCube* getCubeTexture() const { return cubeTexture.get(); }
    const std::wstring& getObjectName() const { return objectName; }
    const platform::math::Vector3& getPosition() const { return position; }
    void setPosition(const platform::math::Vector3& point) { position = point; }
    int32_t getPositionMode() const { return positionMode; }
    double getZMin() const { return zMin; }
    double getZMax() const { return zMax; }
    uint32_t getClearFlags() const { return clearFlags; }
    uint32_t getClearColor() const { return clearColor; }
    int32_t getClearStencil() const { return clearStencil; }
    float getClearZ() const { return clearZ; }
    const std::vector<std::wstring>& getSubPassNames() const { return subPassNames; }
    const std::vector<RenderPass*>& getSubPasses() const { return subPasses; }
    // Whether the pass is among the sub-passes, or theirs, and so on.
    bool leadsTo(const RenderPass* pass) const;
    bool areTargetsReady() const { return targetsReady; }
    int32_t getCubeSize() const { return cubeSize; }
    const LookAtCamera& getFaceCamera(int face) const { return *faceCameras[size_t(face)]; }

protected:
    void onActivationChanged(const bool& active) override;

private:
    void createTargets();
    void releaseTargets();
    void releaseSubPasses();
    void renderFaces(const platform::math::Vector3& point);
    void onDeviceLost();
    void onDeviceReset();

    Ref<TextureCube> cubeTexture;
    std::array<std::unique_ptr<LookAtCamera>, 6> faceCameras;
    std::wstring objectName;
    platform::math::Vector3 position{0.0f, 0.0f, 0.0f};
    std::vector<std::wstring> subPassNames;
    RefList<RenderPass> subPasses;
    // One use of each sub-pass while this pass is in use.
    std::vector<PassUse> subPassUses;
    int32_t positionMode = POSITION_CAMERA;
    double zMin = 0.1;
    double zMax = 50.0;
    bool targetsReady = false;
    std::unique_ptr<platform::gfx::RenderToSurface> renderToSurface;
    platform::gfx::Viewport targetViewport;
    uint32_t clearFlags = 2;
    uint32_t clearColor = 0xffffffffu;
    int32_t clearStencil = 0;
    float clearZ = 1.0f;
    int32_t cubeSize = -1;
    platform::gfx::Format cubeFormat = platform::gfx::FMT_UNKNOWN;
};

}  // namespace Orvo
