// The glare and star libraries the HDR renderer selects from, and the copy
// of a preset into a renderer.

#include <gtest/gtest.h>

#include <numbers>

#include "engine/render/glare_presets.h"

namespace {

// Compares the star and glare preset tables, entry by entry, with values written out in the tests,
// which give angles in degrees where the library keeps radians. Both libraries are state shared by
// the whole process, so the fixture frees and rebuilds them around each test. Glares hold their
// own copy of a star, which is why the tests look at a star both in its library and through a
// glare. The last two tests cover the copying itself and the build and free cycle.
constexpr float kDegree = std::numbers::pi_v<float> / 180.0f;

class GlarePresetsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Freed first because an init call on a library that is already built does not start it
        // afresh.
        Orvo::freePresetLibraries();
        Orvo::initStarLibrary();
        Orvo::initGlareLibrary();
    }
    void TearDown() override { Orvo::freePresetLibraries(); }
};

TEST_F(GlarePresetsTest, StarShapesSpreadTheirLinesAroundTheCircle) {
    const auto& stars = Orvo::starLibrary();
    ASSERT_EQ(stars.size(), size_t(Orvo::STAR_LIBRARY_SIZE));
    struct Row {
        const wchar_t* name;
        int32_t lines;
        float attenuation;
        float inclinationDegrees;
        bool rotation;
    };
    // Rows stand in library order and are read by the same index as the stars, so a new star needs
    // its row at the same place.
    const Row rows[] = {{L"Disable", 0, 0.0f, 0.0f, false},     {L"Cross", 4, 0.85f, 0.0f, true},
                        {L"CrossFilter", 4, 0.95f, 0.0f, true}, {L"snowCross", 6, 0.96f, 20.0f, true},
                        {L"Vertical", 2, 0.96f, 0.0f, false},   {L"SunnyCross", 8, 0.95f, 0.0f, false}};
    for (size_t s = 0; s < stars.size(); ++s) {
        SCOPED_TRACE(s);
        const Orvo::StarDef& star = stars[s];
        EXPECT_EQ(star.name, rows[s].name);
        EXPECT_EQ(star.lineCount, rows[s].lines);
        // Has to stop the test on a mismatch, since the loop below indexes the lines up to the
        // star's count.
        ASSERT_EQ(star.lines.size(), size_t(rows[s].lines));
        EXPECT_FLOAT_EQ(star.inclination, rows[s].inclinationDegrees * kDegree);
        EXPECT_EQ(star.rotation, rows[s].rotation);
        for (int32_t i = 0; i < star.lineCount; ++i) {
            const Orvo::StarLine& line = star.lines[size_t(i)];
            EXPECT_EQ(line.passes, 3);
            EXPECT_FLOAT_EQ(line.sampleLength, 1.0f);
            EXPECT_NEAR(line.inclination, 360.0f / float(star.lineCount) * float(i) * kDegree, 1e-5f);
            // The sunny cross alternates long and short streaks.
            const float attenuation = (s == 5 && i % 2 == 1) ? 0.88f : rows[s].attenuation;
            EXPECT_FLOAT_EQ(line.attenuation, attenuation) << "line " << i;
        }
    }
    EXPECT_FLOAT_EQ(Orvo::chromaticAberrationColors()[2].x, 1.0f);
    EXPECT_FLOAT_EQ(Orvo::chromaticAberrationColors()[4].z, 1.0f);
}

TEST_F(GlarePresetsTest, GlareTypesCarryTheirOwnValuesAndStar) {
    const auto& glares = Orvo::glareLibrary();
    ASSERT_EQ(glares.size(), size_t(Orvo::GLARE_LIBRARY_SIZE));
    struct Row {
        int32_t index;
        const wchar_t* name;
        float ghostDistortion, starInclinationDegrees, sensitivity, ratio, luminance;
        const wchar_t* star;
    };
    // The index is written out because the table skips presets 4, 6 and 8. Presets 10 and 11 share
    // the "Vertical" star and differ here only in name and inclination, 90 against 0 degrees.
    const Row rows[] = {
        {0, L"Disable", 0.01f, 0.0f, 0.0f, 0.0f, 0.0f, L"Disable"},
        {1, L"Camera", 0.0f, 0.0f, 0.25f, 0.90f, 1.0f, L"Cross"},
        {2, L"Natural Bloom", 0.0f, 0.0f, 0.40f, 0.85f, 0.5f, L"Disable"},
        {3, L"Cheap Lens Camera", 0.05f, 0.0f, 0.18f, 0.95f, 1.0f, L"Cross"},
        {5, L"Spectral Cross Filter", 0.0f, 70.0f, 0.20f, 0.93f, 1.0f, L"CrossFilter"},
        {7, L"Spectral Snow Cross", 0.0f, 40.0f, 0.20f, 0.93f, 1.0f, L"snowCross"},
        {9, L"Spectral Sunny Cross", 0.0f, 45.0f, 0.20f, 0.93f, 1.0f, L"SunnyCross"},
        {10, L"Cine Camera Vertical Slits", 0.0f, 90.0f, 0.20f, 0.93f, 1.0f, L"Vertical"},
        {11, L"Cine Camera Horizontal Slits", 0.0f, 0.0f, 0.20f, 0.93f, 1.0f, L"Vertical"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.index);
        const Orvo::GlareDef& glare = glares[size_t(row.index)];
        EXPECT_EQ(glare.name, row.name);
        EXPECT_FLOAT_EQ(glare.ghostDistortion, row.ghostDistortion);
        EXPECT_FLOAT_EQ(glare.starInclination, row.starInclinationDegrees * kDegree);
        EXPECT_FLOAT_EQ(glare.afterImageSensitivity, row.sensitivity);
        EXPECT_FLOAT_EQ(glare.afterImageRatio, row.ratio);
        EXPECT_FLOAT_EQ(glare.afterImageLuminance, row.luminance);
        EXPECT_EQ(glare.star.name, row.star);
    }
    EXPECT_FLOAT_EQ(glares[5].chromaticAberration, 1.5f);
    EXPECT_FLOAT_EQ(glares[3].bloomLuminance, 2.0f);
}

TEST_F(GlarePresetsTest, ACopyOwnsItsStarLinesAndACopyOntoItselfKeepsEverything) {
    Orvo::GlareDef copy;
    Orvo::copyGlareDef(copy, Orvo::glareLibrary()[8]);
    EXPECT_EQ(copy.name, L"Sunny Cross Filter");
    ASSERT_EQ(copy.star.lines.size(), 8u);
    copy.star.lines[1].attenuation = 0.5f;
    // The library still reads 0.88 after the copy was set to 0.5, so the two do not share their
    // lines.
    EXPECT_FLOAT_EQ(Orvo::glareLibrary()[8].star.lines[1].attenuation, 0.88f);

    // With source and target the same object, clearing the target before reading the source would
    // lose the name and the lines. The edited 0.5 must survive too.
    Orvo::copyGlareDef(copy, copy);
    EXPECT_EQ(copy.name, L"Sunny Cross Filter");
    EXPECT_EQ(copy.star.lines.size(), 8u);
    EXPECT_FLOAT_EQ(copy.star.lines[1].attenuation, 0.5f);
}

TEST_F(GlarePresetsTest, BuildingTwiceKeepsOneLibraryAndFreeingEmptiesIt) {
    // SetUp has already built both libraries, so these are second builds; appending again would
    // give 12 stars and 24 glares.
    Orvo::initStarLibrary();
    Orvo::initGlareLibrary();
    EXPECT_EQ(Orvo::starLibrary().size(), 6u);
    EXPECT_EQ(Orvo::glareLibrary().size(), 12u);
    Orvo::freePresetLibraries();
    EXPECT_TRUE(Orvo::starLibrary().empty());
    EXPECT_TRUE(Orvo::glareLibrary().empty());
    // The glare library builds the stars it copies when they are missing.
    Orvo::initGlareLibrary();
    EXPECT_EQ(Orvo::glareLibrary()[4].star.name, L"CrossFilter");
}

}  // namespace
