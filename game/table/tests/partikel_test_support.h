#pragma once
// Particle tests: particle files as text loaded into the library, a strip
// texture with animations over it (no graphics device), a sprite that notes
// the particles' draws and a console that keeps the log.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/config_format.h"
#include "engine/core/logger.h"
#include "engine/core/ref.h"
#include "engine/core/xml_node.h"
#include "engine/resources/sprites/sprite_draw_params.h"
#include "engine/resources/textures/texture_2d.h"
#include "engine/resources/textures/texture_manager.h"
#include "game/table/particles/sol_partikel.h"
#include "game/table/particles/sol_partikel_emitter.h"
#include "game/table/particles/sol_partikel_manager.h"
#include "testing/recording_sprite.h"
#include "testing/reset.h"
#include "testing/config_test_helpers.h"

namespace partikeltest {

inline Orvo::XMLNode parsePartikelText(const std::wstring& text) { return orvotest::parse(text); }

// Keeps what the log would have shown on a console.
class PartikelLogConsole : public Orvo::LogConsole {
public:
    void setTextAttribute(uint16_t) override {}
    void write(std::wstring_view text) override { text_ += text; }
    void show(bool) override {}

    // How often the text appears in the log so far.
    size_t count(const std::wstring& part) {
        Orvo::MyLogger_buff::getInstance().pubsync();
        size_t n = 0;
        for (size_t at = text_.find(part); at != std::wstring::npos; at = text_.find(part, at + part.size())) ++n;
        return n;
    }

private:
    std::wstring text_;
};

// Notes every textured rectangle a particle draws.
class PartikelDrawRecorder : public orvo::testing::RecordingSprite {
public:
    struct Draw {
        Orvo::Texture2D* texture;
        Orvo::TexRect source;
        Orvo::SpriteDrawParams params;
        uint32_t modeX, modeY, color;
    };
    bool drawTexture(Orvo::Texture2D* texture, const platform::gfx::Rect* source, const Orvo::SpriteDrawParams* params,
                     uint32_t modeX, uint32_t modeY, const uint32_t* color) override {
        draws.push_back({texture, source ? *source : Orvo::TexRect{}, *params, modeX, modeY, color ? *color : 0u});
        return true;
    }
    std::vector<Draw> draws;
};

class PartikelTest : public ::testing::Test {
protected:
    void SetUp() override {
        orvo::testing::resetAllForTests();
        Orvo::MyLogger_buff::getInstance().setConsole(&log);
    }
    void TearDown() override {
        Orvo::MyLogger_buff::getInstance().setConsole(nullptr);
        orvo::testing::resetAllForTests();
    }

    Solitaire::SolPartikelManager& library() { return Solitaire::SolPartikelManager::getInstance(); }

    // A particle file's root as text: <PAR> ... </PAR>.
    void load(const std::wstring& content) {
        Orvo::XMLNode root = parsePartikelText(L"<PAR>" + content + L"</PAR>");
        library().load(root);
    }

    // A clone of a loaded template, started at the point and held by the
    // test (not live in the library).
    Orvo::Ref<Solitaire::SolPartikel> started(const std::wstring& name,
                                              const platform::math::Vector2& at = platform::math::Vector2(),
                                              const platform::math::Vector2* direction = nullptr) {
        Solitaire::SolPartikel* found = library().findTemplate(name);
        EXPECT_NE(found, nullptr) << "no template";
        if (!found) return nullptr;
        auto clone = Orvo::Ref<Solitaire::SolPartikel>::adopt(found->clone());
        clone->start(at, direction);
        return clone;
    }

    // A 64 x 16 texture "strip" without device data, and animations over
    // it: "Spark" of four 16 x 16 frames at 8 frames a second, "Glow" of
    // two frames.
    void addAnimations() {
        auto* texture = new Orvo::Texture2D();
        texture->setName(L"strip");
        texture->suspend();
        EXPECT_TRUE(texture->create(64, 16, 1, 0, 21, 1));
        Orvo::TextureManager& textures = *Orvo::TextureManager::getInstance();
        EXPECT_TRUE(textures.addTexture(texture, true));
        Orvo::XMLNode animations = parsePartikelText(
            LR"(<ANIMATIONS>
            <ANIMATION_2D NAME="Spark" ANIMSPEED="8">
                <FRAMES TEXTUR="strip"><FRAME_PARAMS ANZ_FRAMES="4" SPALTEN="4"/></FRAMES>
            </ANIMATION_2D>
            <ANIMATION_2D NAME="Glow" ANIMSPEED="8">
                <FRAMES TEXTUR="strip"><FRAME_PARAMS ANZ_FRAMES="2" SPALTEN="2"/></FRAMES>
            </ANIMATION_2D>
        </ANIMATIONS>)");
        textures.loadAnimations(animations);
    }

    PartikelLogConsole log;
};

}  // namespace partikeltest
