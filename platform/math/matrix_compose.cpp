/*
 * Builds combined scale, rotation and translation matrices and splits such a matrix again. The 3D
 * and 2D builders turn their optional arguments into plain matrices and share compose, which
 * multiplies the steps in order. The affine variant carries out the reduced 2D sequence on six
 * floats, so a change to the order of steps in one must be made in the other too.
 */
#include <cmath>

#include "platform/math/matrix.h"

namespace platform::math {

namespace {

Matrix translationTo(const Vector3& v) { return matrixTranslation(v.x, v.y, v.z); }

// Scaling in a frame turned by scalingRotation about scalingCenter, then
// rotation about rotationCenter, then translation.
Matrix compose(const Vector3& scalingCenter, const Matrix& scalingRotation, const Vector3* scaling,
               const Vector3& rotationCenter, const Matrix* rotation, const Vector3* translation) {
    Matrix m;
    if (scaling) {
        // The transpose serves as the inverse of the scaling rotation, which holds for a pure
        // rotation and so needs a unit quaternion. Without rotation, scaling x by 2 about 10 takes
        // 12 to 2, 4 and then 14. When scaling is null, its centre and frame have no effect.
        m = translationTo(-scalingCenter) * matrixTranspose(scalingRotation) *
            matrixScaling(scaling->x, scaling->y, scaling->z) * scalingRotation * translationTo(scalingCenter);
    }
    if (rotation) {
        // The centre is subtracted after scaling, so it is given in already scaled coordinates.
        m = m * translationTo(-rotationCenter) * *rotation * translationTo(rotationCenter);
    }
    if (translation) {
        m = m * translationTo(*translation);
    }
    return m;
}

Vector3 lift(const Vector2* v) { return v ? Vector3(v->x, v->y, 0.0f) : Vector3(); }

}  // namespace

Matrix matrixTransformation(const Vector3* scalingCenter, const Quaternion* scalingRotation, const Vector3* scaling,
                            const Vector3* rotationCenter, const Quaternion* rotation, const Vector3* translation) {
    const Matrix scalingFrame = scalingRotation ? matrixRotationQuaternion(*scalingRotation) : Matrix();
    const Matrix rotationMatrix = rotation ? matrixRotationQuaternion(*rotation) : Matrix();
    return compose(scalingCenter ? *scalingCenter : Vector3(), scalingFrame, scaling,
                   rotationCenter ? *rotationCenter : Vector3(), rotation ? &rotationMatrix : nullptr, translation);
}

Matrix matrixTransformation2D(const Vector2* scalingCenter, float scalingRotation, const Vector2* scaling,
                              const Vector2* rotationCenter, float rotation, const Vector2* translation) {
    // A z scale of 1 keeps the matrix invertible when x and y are nonzero.
    const Vector3 scaling3 = scaling ? Vector3(scaling->x, scaling->y, 1.0f) : Vector3();
    const Vector3 translation3 = lift(translation);
    const Matrix rotationMatrix = matrixRotationZ(rotation);
    return compose(lift(scalingCenter), matrixRotationZ(scalingRotation), scaling ? &scaling3 : nullptr,
                   lift(rotationCenter), &rotationMatrix, translation ? &translation3 : nullptr);
}

Affine2D affineTransformation2D(const Vector2* scaling, const Vector2* rotationCenter, float rotation,
                                const Vector2* translation) {
    // The same steps as the matrix product: scale, move the rotation centre
    // to the origin, turn, move it back, translate.
    Affine2D m;
    if (scaling) {
        m.a = scaling->x;
        m.d = scaling->y;
    }
    // At angle 0 moving to the centre and back cancels out, so the step and its sine and cosine
    // can be skipped.
    if (rotation != 0.0f) {
        const Vector2 centre = rotationCenter ? *rotationCenter : Vector2();
        const float co = std::cos(rotation), si = std::sin(rotation);
        m.tx -= centre.x;
        m.ty -= centre.y;
        // The new values each mix several old ones, so they are read from a copy. With scale 2,
        // centre (10, 0) and a quarter turn, (10, 0) scales to (20, 0), shifts to (10, 0), turns
        // to (0, 10) and lands on (10, 10).
        const Affine2D s = m;
        m.a = s.a * co - s.b * si;
        m.b = s.a * si + s.b * co;
        m.c = s.c * co - s.d * si;
        m.d = s.c * si + s.d * co;
        m.tx = s.tx * co - s.ty * si + centre.x;
        m.ty = s.tx * si + s.ty * co + centre.y;
    }
    if (translation) {
        m.tx += translation->x;
        m.ty += translation->y;
    }
    return m;
}

bool matrixDecompose(const Matrix& m, Vector3& scale, Quaternion& rotation, Vector3& translation) {
    Vector3 rows[3];
    for (int i = 0; i < 3; ++i) {
        rows[i] = {m.m[i][0], m.m[i][1], m.m[i][2]};
    }
    // In scale * rotation * translation each of the upper rows is a unit rotation row times its
    // scale, so the row lengths are the scales.
    Vector3 s(vec3Length(rows[0]), vec3Length(rows[1]), vec3Length(rows[2]));
    if (s.x == 0.0f || s.y == 0.0f || s.z == 0.0f) return false;
    // A mirror cannot be a rotation: put the reflection into the x scale.
    if (vec3Dot(vec3Cross(rows[0], rows[1]), rows[2]) < 0.0f) s.x = -s.x;

    Matrix pure;
    // Dividing by the signed x scale flips the first row of a mirror. A scale of (1, -1, 1)
    // therefore comes back as (-1, 1, 1) with a half turn about z, which multiplies out to the
    // same matrix.
    const float divisors[3] = {s.x, s.y, s.z};
    for (int i = 0; i < 3; ++i) {
        const Vector3 row = rows[i] / divisors[i];
        pure.m[i][0] = row.x;
        pure.m[i][1] = row.y;
        pure.m[i][2] = row.z;
    }
    scale = s;
    rotation = quaternionNormalize(quaternionRotationMatrix(pure));
    translation = {m.m[3][0], m.m[3][1], m.m[3][2]};
    return true;
}

}  // namespace platform::math
