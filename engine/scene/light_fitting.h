#pragma once
// Fitting a light camera to what a viewer sees, for shadow rendering: the far
// distance a box needs, the corners of a viewer's frustum and the light's
// view and projection cropped to them.

#include "engine/core/bounding_volumes.h"
#include "platform/math/matrix.h"

namespace Orvo {

class Camera;

// The camera's near distance plus the largest view depth of the box's
// corners (never less than the near distance).
float calcBoxFarDistance(const Camera& camera, const AABB& box);

// Near corners (left bottom, left top, right top, right bottom), then the
// far ones, each moved away from their centroid by (scale - 1).
void calcFrustumCorners(platform::math::Vector3 (&corners)[8], const platform::math::Vector3& eye,
                        const platform::math::Vector3& lookAt, const platform::math::Vector3& up, float nearDistance,
                        float farDistance, float fovDegrees, float aspect, float scale);

// The up vector of a light camera looking along `direction`: (0, 1, 0), or
// (0, 0, 1) when it looks (nearly) straight down or up, where (0, 1, 0)
// would leave its view without a sideways axis.
platform::math::Vector3 lightCameraUp(const platform::math::Vector3& direction);

// The light's view (up from lightCameraUp), and a square perspective projection whose far distance
// reaches the farthest corner and whose x and y are cropped to the corners'
// extent inside the light's view (never widened), its depth made
// proportional to the view distance. When the corners have no extent in x or
// y the crop is left out.
void calcLightMatrices(platform::math::Matrix& view, platform::math::Matrix& projection, float& farOut,
                       const platform::math::Vector3& eye, const platform::math::Vector3& lookAt, float fovDegrees,
                       float nearDistance, float farDistance, const platform::math::Vector3 (&corners)[8]);

}  // namespace Orvo
