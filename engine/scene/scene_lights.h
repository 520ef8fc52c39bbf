#pragma once
// The lights a scene object carries on its light attach points come from the
// render pipeline's deferred renderer (its lights, Orvo::DeferredLight,
// derive from SceneLight): a template light by name, copied for each attach
// point and switched into the renderer's active set. The scene
// sees the renderer only through this host, which the renderer installs;
// without one no template is found and a light attach point is only marked on.

#include <string>

#include "engine/core/named_object.h"

namespace Orvo {

class AttachPoint;

class SceneLight : public NamedObject {
public:
    using NamedObject::NamedObject;
    // A new light with one reference for the caller.
    virtual SceneLight* clone() const = 0;
    // The light follows the attach point's world matrix.
    virtual void setAttachPoint(AttachPoint* point) = 0;
};

class SceneLightHost {
public:
    virtual ~SceneLightHost() = default;
    // The template light of that name, or null; no reference for the caller.
    virtual SceneLight* findLightTemplate(const std::wstring& name) = 0;
    // Into the active set (a light already there stays once); out of it.
    virtual void addLight(SceneLight* light) = 0;
    virtual void removeLight(SceneLight* light) = 0;
};

// The process-wide host; null until the renderer sets one.
SceneLightHost* getSceneLightHost();
void setSceneLightHost(SceneLightHost* host);

}  // namespace Orvo
