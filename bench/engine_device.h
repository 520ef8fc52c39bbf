#pragma once
// The engine's graphics device for the drawing benchmarks: an offscreen
// application window of 640 x 480, the device interface's device on it, the
// shipped archive (ORVO_TEST_DATA/brannik.gob) mounted and the effects loaded,
// made once and kept for the whole run. Also a minimal batched raw-GL sprite
// draw on the same context, the reference the engine's renderers are held to.
#include <epoxy/gl.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/config_format.h"
#include "engine/core/file_system.h"
#include "engine/core/gob_file.h"
#include "engine/core/xml_node.h"
#include "engine/resources/effects/effect_manager.h"
#include "engine/resources/resource_parts.h"
#include "engine/runtime/app_window.h"
#include "engine/runtime/d3d_interface.h"
#include "platform/gfx/device.h"
#include "platform/gfx/texture.h"
#include "platform/os/folders.h"
#include "platform/window/window.h"

namespace bench {

class EngineDevice {
public:
    // Null (with the reason in `error`) when no device could be made.
    static EngineDevice* get(std::string& error) {
        static EngineDevice* instance = [] {
            auto* d = new EngineDevice();  // kept to the end: GL goes down with the process
            d->start();
            return d;
        }();
        error = instance->error_;
        return instance->device_ ? instance : nullptr;
    }

    // The device for a benchmark with its back buffer cleared (the device
    // binds it for the clear, so a raw draw after it lands there too); null,
    // the benchmark skipped with the reason, when there is none.
    static EngineDevice* forBenchmark(benchmark::State& state) {
        std::string error;
        EngineDevice* d = get(error);
        if (!d) {
            state.SkipWithError(error.c_str());
            return nullptr;
        }
        d->device().clear(0, nullptr, platform::gfx::CLEAR_TARGET, 0xFF000000u, 1.0f, 0);
        return d;
    }

    platform::gfx::Device& device() { return *device_; }
    uint32_t width() const { return 640; }
    uint32_t height() const { return 480; }

    std::shared_ptr<platform::gfx::Texture> solidTexture(uint32_t argb, uint32_t size) {
        std::shared_ptr<platform::gfx::Texture> t;
        if (platform::gfx::failed(
                device_->createTexture(size, size, 1, 0, platform::gfx::FMT_A8R8G8B8, platform::gfx::POOL_MANAGED, t)))
            return nullptr;
        platform::gfx::LockedRect locked;
        if (platform::gfx::failed(t->lockRect(0, locked, nullptr, 0))) return nullptr;
        for (uint32_t y = 0; y < size; ++y) {
            auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.bits) + y * locked.pitch);
            for (uint32_t x = 0; x < size; ++x) row[x] = argb;
        }
        t->unlockRect(0);
        return t;
    }

private:
    void start() {
        const std::optional<std::string> run = platform::os::getEnvironment("ORVO_TEST_DATA");
        if (!run) {
            error_ = "ORVO_TEST_DATA is not set (bench/run.sh sets it)";
            return;
        }
        platform::window::setHeadlessMode(false);
        // The device object builds the engine's sprite renderers only when
        // the resource layer has filled its slots.
        Orvo::installResourceParts();
        window_ = std::make_unique<Orvo::AppWindow>();
        params_ = std::make_unique<Orvo::D3DInitParams>(window_.get());
        params_->displayMode = {640, 480, 0, Orvo::D3DFMT_X8R8G8B8};
        params_->presentParams.windowed = true;
        if (!Orvo::D3DInterface::getInstance().createDevice(params_.get())) {
            error_ = "no graphics device";
            return;
        }
        Orvo::getFileSystem().addGOB(
            new Orvo::GOBFile(L"BASEGOB", platform::os::fromNativePath(*run + "/brannik.gob"), 0));
        Orvo::getFileSystem().buildDefaultOrder(0);
        Orvo::EffectManager::setCacheUse(false);
        Orvo::XMLNode root;
        if (!Orvo::loadConfig(root, L"data\\FX\\effecte.fxf", Orvo::CONFIG_SOURCE_FILE)) {
            error_ = "data\\FX\\effecte.fxf not found in " + *run + "/brannik.gob";
            return;
        }
        Orvo::EffectManager::getInstance().loadEffects(root);
        device_ = Orvo::D3DInterface::getInstance().getDevice();
        if (!device_) error_ = "no graphics device";
    }

    std::unique_ptr<Orvo::AppWindow> window_;
    std::unique_ptr<Orvo::D3DInitParams> params_;
    platform::gfx::Device* device_ = nullptr;
    std::string error_;
};

// CPU time of the calling thread (the submitting one; llvmpipe rasterises on
// its own threads), in nanoseconds.
inline double threadCpuNs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e9 + double(t.tv_nsec);
}

inline double wallNs() {
    return double(
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
}

}  // namespace bench
