// Combined matrices down a frame hierarchy.

#include <gtest/gtest.h>

#include <memory>

#include "engine/scene/frame_matrices.h"

namespace {

using platform::gfx::Frame;
using platform::math::Matrix;
using platform::math::matrixTranslation;

float translationX(const Frame& frame) { return frame.combinedMatrix.m[3][0]; }

TEST(FrameMatrices, SingleFrameTakesItsTransformation) {
    Frame frame;
    frame.transformation = matrixTranslation(4, 5, 6);
    Orvo::updateFrameMatrices(&frame, nullptr);
    EXPECT_EQ(frame.combinedMatrix, matrixTranslation(4, 5, 6));
    // Nothing happens for no frame.
    Orvo::updateFrameMatrices(nullptr, nullptr);
}

TEST(FrameMatrices, ChildrenAccumulateTheirParentsAndTheGivenMatrix) {
    // A root moved by 2 along x with two children each moved by 1, the
    // second child with a grandchild moved by 10.
    Frame root;
    root.transformation = matrixTranslation(2, 0, 0);
    root.firstChild = std::make_unique<Frame>();
    root.firstChild->transformation = matrixTranslation(1, 0, 0);
    root.firstChild->sibling = std::make_unique<Frame>();
    Frame& second = *root.firstChild->sibling;
    second.transformation = matrixTranslation(1, 0, 0);
    second.firstChild = std::make_unique<Frame>();
    second.firstChild->transformation = matrixTranslation(10, 0, 0);
    Orvo::updateFrameMatrices(&root, nullptr);
    EXPECT_EQ(translationX(*root.firstChild), 3.0f);
    EXPECT_EQ(translationX(second), 3.0f);
    EXPECT_EQ(translationX(*second.firstChild), 13.0f);
    // A world matrix at the top: scaled by 2, then moved by 100.
    const Matrix world = platform::math::matrixScaling(2, 2, 2) * matrixTranslation(100, 0, 0);
    Orvo::updateFrameMatrices(&root, &world);
    EXPECT_EQ(translationX(root), 104.0f);
    EXPECT_EQ(translationX(*second.firstChild), 126.0f);
}

}  // namespace
