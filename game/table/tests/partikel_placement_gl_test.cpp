// Emitters over a picture: their particles start on the opaque texels of a
// card's or a window's texture, read back from a real device, and move away
// from the picture's centre.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/config_format.h"
#include "engine/core/ref.h"
#include "engine/gui/gui_window.h"
#include "engine/resources/sprites/shapes_2d.h"
#include "engine/resources/sprites/sprite_draw_params.h"
#include "engine/resources/textures/texture_2d.h"
#include "game/table/particles/sol_partikel_emitter.h"
#include "game/table/particles/sol_partikel_manager.h"
#include "testing/gl_engine_device.h"

namespace {

using platform::math::Color;
using platform::math::Vector2;
using Solitaire::SolPartikel;
using Solitaire::SolPartikelEmitter;

// A 40 x 40 picture, opaque where the pattern says so.
template <class Pattern>
Orvo::Ref<Orvo::Texture2D> placementTexture(Pattern opaque) {
    // The size matches the 40 by 40 rectangle of PlacementPicture, so there one texel covers one
    // unit on the table, and texel column 20 begins at x = 120.
    auto texture = Orvo::makeRef<Orvo::Texture2D>();
    EXPECT_TRUE(texture->create(40, 40, 1, 0, 21, Orvo::TEXPOOL_MANAGED));
    platform::gfx::LockedRect bits;
    // The whole area is locked before the setPixel calls and unlocked after them. The writes
    // belong between the two, and the lock must not stay open when the texture is handed to an
    // emitter.
    EXPECT_TRUE(texture->lockRect(0, bits, Orvo::TexRect{0, 0, 40, 40}, 0));
    for (uint32_t y = 0; y < 40; ++y)
        for (uint32_t x = 0; x < 40; ++x)
            texture->setPixel(opaque(x, y) ? Color(1.0f, 1.0f, 1.0f, 1.0f) : Color(1.0f, 1.0f, 1.0f, 0.0f), x, y);
    EXPECT_TRUE(texture->unlockRect(0));
    return texture;
}

// A table object drawn with the picture over 100..140 x 200..240.
class PlacementPicture : public Solitaire::RenderObjekt {
public:
    explicit PlacementPicture(Orvo::Ref<Orvo::Texture2D> texture) : texture_(std::move(texture)) {}
    // The unrotated quad has its centre at 120, 220, the point the first test measures the outward
    // direction from.
    bool getPickShape(Orvo::My2DQuad& out) override {
        out = Orvo::makeSpriteQuad(
            Orvo::SpriteDrawParams(Orvo::FRect(100.0f, 200.0f, 140.0f, 240.0f), 0.0f, Vector2(), 0));
        return true;
    }
    Orvo::Texture2D* getTexture() override { return texture_.get(); }
    // The first test expects the particles one step above this value, at 8.
    float getDepth() override { return 7.0f; }

private:
    Orvo::Ref<Orvo::Texture2D> texture_;
};

class PartikelPlacementGlTest : public resourcetest::EngineDeviceTest {
protected:
    void SetUp() override {
        EngineDeviceTest::SetUp();
        // A fatal failure in the base SetUp returns from that function but not from this one, so
        // it has to be asked for here before anything else is set up.
        if (HasFatalFailure()) return;
        loadTemplates();
    }

    // ASSERT_TRUE needs a function returning void. If the text cannot be parsed it leaves this
    // function before the manager gets an empty tree.
    static void loadTemplates() {
        Orvo::XMLNode root;
        ASSERT_TRUE(Orvo::loadConfigText(root,
                                         LR"(<PAR>
            <PARTIKEL_VORLAGE NAME="Dot" LIFETIME="100" SPEED="10"/>
            <EMITTER_VORLAGE NAME="Spray" PPS="1000" MAXPARTIKEL="200" LIFETIME="-1"><PARTIKEL>"|Dot|"</PARTIKEL>
            </EMITTER_VORLAGE>
            <EMITTER_VORLAGE NAME="Ring" PPS="1000" LIFETIME="-1">
                <VORLAGE NAME="Dot" CIRCLE="1" MAX_ANZ="8"/>
            </EMITTER_VORLAGE>
        </PAR>)"));
        Solitaire::SolPartikelManager::getInstance().load(root);
    }

    // Every live particle's start point (it moves in a straight line).
    static std::vector<Vector2> startPoints() {
        std::vector<Vector2> points;
        // Going back by velocity times age is exact just as long as the velocity stays constant.
        // That holds for Dot, which names neither gravity nor a path: at speed 10 and age 0.2 it
        // is 2 units from its start.
        for (const auto& particle : Solitaire::SolPartikelManager::getInstance().getLiveParticles())
            points.push_back(particle->position - particle->velocity * particle->age);
        return points;
    }
};

TEST_F(PartikelPlacementGlTest, ParticlesOnAnObjectStartOnItsOpaqueTexelsMovingOutwards) {
    // Opaque on the right half only.
    auto picture = Orvo::makeRef<PlacementPicture>(placementTexture([](uint32_t x, uint32_t) { return x >= 20; }));
    SolPartikelEmitter* spray = Solitaire::spawnEmitterOn(L"Spray", picture.get());
    ASSERT_NE(spray, nullptr);
    // At 1000 a second, 0.3 seconds would allow about 300 emissions. MAXPARTIKEL stops them at
    // 200, which makes the count below exact and independent of rounding.
    Solitaire::SolPartikelManager::getInstance().update(0.3f, -1);
    const auto& particles = Solitaire::SolPartikelManager::getInstance().getLiveParticles();
    ASSERT_EQ(particles.size(), 200u);
    const Vector2 centre(120.0f, 220.0f);
    bool upper = false, lower = false;
    for (const auto& particle : particles) {
        const Vector2 start = particle->position - particle->velocity * particle->age;
        // The opaque columns 20 to 39 cover x from 120 to 140. A start left of 120 would lie on a
        // transparent texel.
        EXPECT_GE(start.x, 120.0f);
        EXPECT_LE(start.x, 140.0f);
        EXPECT_GE(start.y, 200.0f);
        EXPECT_LE(start.y, 240.0f);
        // These are the top and bottom quarters of the height. With 200 starts spread over the
        // rows, both are practically certain to be hit.
        upper = upper || start.y < 210.0f;
        lower = lower || start.y > 230.0f;
        // Away from the picture's centre, at the particle's speed.
        const Vector2 out = start - centre;
        // A positive dot product means that less than a right angle lies between the velocity and
        // the line from the centre to the start.
        EXPECT_GT(out.x * particle->velocity.x + out.y * particle->velocity.y, 0.0f);
        EXPECT_NEAR(platform::math::vec2Length(particle->velocity), 10.0f, 1e-3f);
        EXPECT_FLOAT_EQ(particle->depth, 8.0f);
    }
    EXPECT_TRUE(upper && lower) << "the whole height of the opaque half is used";
    // Placing the particles has left the list of opaque texels on the texture. It holds 20 columns
    // of 40 rows, so 800 entries, and the transparent half adds none.
    ASSERT_TRUE(picture->getTexture()->hasPixelList());
    EXPECT_EQ(picture->getTexture()->getPixelList().size(), 20u * 40u);

    // A circle over an object starts still.
    Solitaire::SolPartikelManager::getInstance().clear();
    loadTemplates();
    ASSERT_NE(Solitaire::spawnEmitterOn(L"Ring", picture.get()), nullptr);
    // The rate would allow about 50 emissions here, but MAX_ANZ stops the circle at 8.
    Solitaire::SolPartikelManager::getInstance().update(0.05f, -1);
    ASSERT_EQ(Solitaire::SolPartikelManager::getInstance().getLiveParticles().size(), 8u);
    for (const auto& particle : Solitaire::SolPartikelManager::getInstance().getLiveParticles())
        EXPECT_EQ(particle->velocity, Vector2());
}

TEST_F(PartikelPlacementGlTest, ParticlesOverAWindowUseItsPictureInsideTheDrawersSourceRectangle) {
    // Opaque in the top-left and the bottom-right quarter.
    auto texture = placementTexture([](uint32_t x, uint32_t y) { return (x < 10 && y < 10) || (x >= 30 && y >= 30); });
    auto window = Orvo::makeRef<Orvo::GUIWindow>(std::wstring(L"Panel"));
    window->getDrawOptions().texNormal = texture;
    Orvo::GUIRectParams& place = window->getRectParams();
    place.position.x_off = 300.0f;
    place.position.y_off = 100.0f;
    place.size.x_off = 80.0f;
    place.size.y_off = 40.0f;
    // The screen rectangle is worked out from the offsets set above, so this has to follow them.
    // The checks then measure against the resulting rectangle instead of assuming 300 and 100.
    window->calcScreenRect();
    const Orvo::FRect rect = window->getScreenRect();
    // Both extents are divisors in share, so an empty rectangle must stop the test here.
    ASSERT_GT(rect.x_max - rect.x_min, 0.0f);
    ASSERT_GT(rect.y_max - rect.y_min, 0.0f);
    // The share of the window's rectangle a point lies at.
    const auto share = [&rect](const Vector2& p) {
        return Vector2((p.x - rect.x_min) / (rect.x_max - rect.x_min), (p.y - rect.y_min) / (rect.y_max - rect.y_min));
    };

    SolPartikelEmitter* whole = Solitaire::spawnEmitterAt(L"Spray", Vector2());
    ASSERT_NE(whole, nullptr);
    // The window is set before the first update, because the particles are placed while that
    // update emits them.
    whole->setWindow(window.get());
    Solitaire::SolPartikelManager::getInstance().update(0.3f, -1);
    std::vector<Vector2> points = startPoints();
    ASSERT_EQ(points.size(), 200u);
    for (const Vector2& p : points) {
        const Vector2 s = share(p);
        const bool topLeft = s.x < 0.25f && s.y<0.25f, bottomRight = s.x> 0.75f && s.y > 0.75f;
        EXPECT_TRUE(topLeft || bottomRight) << s.x << " " << s.y;
    }
    for (const auto& particle : Solitaire::SolPartikelManager::getInstance().getLiveParticles())
        EXPECT_FLOAT_EQ(particle->depth, 10000.0f);

    // With the drawer's source rectangle on the bottom-right quarter, only
    // the texels there count, stretched over the whole window.
    Solitaire::SolPartikelManager::getInstance().update(0.0f, -1);
    for (const auto& particle : Solitaire::SolPartikelManager::getInstance().getLiveParticles()) particle->setEnded(1);
    // The override alone leaves the particles in the list; this update removes them. Otherwise the
    // 200 old ones would mix with the new ones and the count would be wrong.
    Solitaire::SolPartikelManager::getInstance().update(0.0f, -1);
    window->getDrawOptions().frontRect.rect = Orvo::TexRect{20, 20, 40, 40};
    window->getDrawOptions().frontRect.inUse = true;
    SolPartikelEmitter* part = Solitaire::spawnEmitterAt(L"Spray", Vector2());
    ASSERT_NE(part, nullptr);
    part->setWindow(window.get());
    Solitaire::SolPartikelManager::getInstance().update(0.3f, -1);
    points = startPoints();
    ASSERT_EQ(points.size(), 200u);
    for (const Vector2& p : points) {
        const Vector2 s = share(p);
        // Inside the source rectangle 20 to 40 the opaque block begins at texel 30, so at (30 -
        // 20) / 20 = 0.5 of the window. Measured over the whole picture it would begin at 0.75.
        EXPECT_GT(s.x, 0.5f);
        EXPECT_GT(s.y, 0.5f);
        EXPECT_LT(s.x, 1.0f);
        EXPECT_LT(s.y, 1.0f);
    }
}

}  // namespace
