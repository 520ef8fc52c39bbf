// The game's own effects (data\FX\effecte.fxf, from the built archive) with
// the compiled-effect cache on, as the program starts them: loading links no
// program; the first start compiles the GLSL of each pass it draws with and
// keeps the driver's linked programs in the user folder; a second start
// builds every effect without compiling a stage. A kept program the driver
// refuses (a damaged entry) is built from the source.

#include <fstream>
#include <iterator>
#include <optional>

#include "effect_test_support.h"
#include "engine/core/gob_file.h"
#include "platform/os/text.h"

namespace effecttest {
namespace {

class ShippedEffectCacheTest : public EffectFixture {
protected:
    void SetUp() override {
        EffectFixture::SetUp();
        const std::optional<std::string> run = platform::os::getEnvironment("ORVO_TEST_DATA");
        ASSERT_TRUE(run.has_value());
        Orvo::getFileSystem().addGOB(
            new Orvo::GOBFile(L"BASEGOB", platform::os::fromNativePath(*run + "/brannik.gob"), 0));
        Orvo::getFileSystem().buildDefaultOrder(0);
        platform::os::setEnvironmentSource([this](const std::string& name) -> std::optional<std::string> {
            if (name == "XDG_DATA_HOME") return (folder / "user").string();
            return std::nullopt;
        });
        Orvo::getAppInfo().setUserPathMode(Orvo::AppInfo::APPLICATION_DATA);
        Orvo::getAppInfo().setSavePath(L"Game");
    }

    // One start's loading of the effects; the stages it compiled.
    uint64_t start() {
        Orvo::EffectManager::resetForTests();
        Orvo::EffectManager::setDevice(device.get());
        Orvo::EffectManager::setCacheUse(true);
        Orvo::XMLNode root;
        EXPECT_TRUE(Orvo::loadConfig(root, L"data\\FX\\effecte.fxf", Orvo::CONFIG_SOURCE_FILE));
        const uint64_t before = platform::gfx::Effect::stagesCompiled();
        const uint64_t programsBefore = platform::gfx::Effect::programsMade();
        manager().loadEffects(root);
        EXPECT_EQ(platform::gfx::Effect::programsMade(), programsBefore) << "loading linked programs";
        // The sprite effect, and the terrain's and the trees' of their bundles.
        EXPECT_NE(manager().getEffect(L"Sprite"), nullptr);
        EXPECT_GE(manager().getEffects().size(), 3u);
        for (const Orvo::Effect* effect : manager().getEffects()) {
            EXPECT_TRUE(effect->isLoaded()) << platform::os::wideToUtf8(effect->getName());
            if (effect->isLoaded()) {
                EXPECT_GT(effect->getD3DXEffect()->techniqueCount(), 0u);
                drawWithEveryPass(*effect->getD3DXEffect());
            }
        }
        EXPECT_GT(platform::gfx::Effect::programsMade(), programsBefore);
        return platform::gfx::Effect::stagesCompiled() - before;
    }

    // Begins every pass of every technique, which links its program.
    static void drawWithEveryPass(platform::gfx::Effect& effect) {
        for (uint32_t t = 0; t < effect.techniqueCount(); ++t) {
            ASSERT_EQ(effect.setTechnique(effect.getTechnique(t)), platform::gfx::RESULT_OK);
            uint32_t passes = 0;
            ASSERT_EQ(effect.begin(passes, 0), platform::gfx::RESULT_OK);
            for (uint32_t p = 0; p < passes; ++p) {
                EXPECT_EQ(effect.beginPass(p), platform::gfx::RESULT_OK)
                    << effect.getTechniqueDesc(effect.getTechnique(t))->name;
                effect.endPass();
            }
            effect.end();
        }
    }

    std::filesystem::path cacheFolder() const { return folder / "user" / "Game" / "FXCache"; }
};

TEST_F(ShippedEffectCacheTest, ASecondStartCompilesNoStageAndADamagedProgramIsBuiltAgain) {
    const uint64_t first = start();
    EXPECT_GT(first, 0u);
    ASSERT_TRUE(std::filesystem::exists(cacheFolder() / "Sprite_sprite.fxo"));
    EXPECT_EQ(start(), 0u) << "the second start compiled effects from their source";

    // The sprite effect's programs damaged in place (header intact): they
    // are built from the source again, the entry is written anew, and the
    // start after that compiles nothing again.
    const std::filesystem::path sprite = cacheFolder() / "Sprite_sprite.fxo";
    std::string bytes;
    {
        std::ifstream in(sprite, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    const size_t body = bytes.find("\n\n");
    ASSERT_NE(body, std::string::npos);
    for (size_t i = body + 2; i < bytes.size(); i += 7) bytes[i] = static_cast<char>(bytes[i] ^ 0x5A);
    std::ofstream(sprite, std::ios::binary) << bytes;
    EXPECT_GT(start(), 0u);
    EXPECT_EQ(start(), 0u);
    EXPECT_TRUE(messageBoxes.empty());
}

}  // namespace
}  // namespace effecttest
