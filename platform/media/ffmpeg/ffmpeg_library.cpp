#include "platform/media/ffmpeg/ffmpeg_library.h"

#include <dlfcn.h>

#include <cstdio>
#include <deque>
#include <mutex>

#include "platform/os/test_reset.h"

namespace platform::media::detail {

namespace {

struct FfmpegLibraryState {
    std::mutex mutex;
    bool tried = false;
    const FfmpegApi* api = nullptr;
    std::vector<std::string> libraries;  // empty: the default sonames
    // Every table ever handed out; readers keep pointers into it.
    std::deque<FfmpegApi> tables;
    // The handles of the current table's libraries, in load order.
    std::vector<void*> handles;
    int holders = 0;
};

}  // namespace

void unloadFfmpeg(std::vector<void*>& handles) {
    // Dependents first.
    for (auto handle = handles.rbegin(); handle != handles.rend(); ++handle) ::dlclose(*handle);
    handles.clear();
}

bool loadFfmpeg(const std::vector<std::string>& libraries, FfmpegApi& api, std::vector<void*>& handles,
                std::string& error) {
    handles.clear();
    for (const std::string& library : libraries) {
        void* handle = ::dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr) {
            const char* why = ::dlerror();
            error = why != nullptr ? why : library + ": cannot be opened";
            unloadFfmpeg(handles);
            return false;
        }
        handles.push_back(handle);
    }
    const auto find = [&handles](const char* name) -> void* {
        for (void* handle : handles) {
            if (void* symbol = ::dlsym(handle, name)) return symbol;
        }
        return nullptr;
    };
    std::string missing;
#define ORVO_FFMPEG_RESOLVE(name)                                 \
    api.name = reinterpret_cast<decltype(api.name)>(find(#name)); \
    if (api.name == nullptr) missing += missing.empty() ? #name : ", " #name;
    ORVO_FFMPEG_FUNCTIONS(ORVO_FFMPEG_RESOLVE)
#undef ORVO_FFMPEG_RESOLVE
    if (!missing.empty()) {
        error = "missing functions: " + missing;
        unloadFfmpeg(handles);
        return false;
    }
    return true;
}

namespace {

// ffmpeg() with the state's mutex held.
const FfmpegApi* ffmpegLocked(FfmpegLibraryState& state) {
    if (state.tried) return state.api;
    state.tried = true;
    const std::vector<std::string> libraries = state.libraries.empty() ? defaultFfmpegLibraries() : state.libraries;
    FfmpegApi loaded;
    std::string error;
    if (!loadFfmpeg(libraries, loaded, state.handles, error)) {
        std::fprintf(stderr, "FFmpeg is not available, video and music are off: %s\n", error.c_str());
        return nullptr;
    }
    // A file that will not play is skipped without a word; FFmpeg would
    // otherwise explain every probe it tried on stderr.
    loaded.av_log_set_level(AV_LOG_FATAL);
    state.api = &state.tables.emplace_back(loaded);
    return state.api;
}

FfmpegLibraryState& ffmpegLibraryState() {
    static FfmpegLibraryState state;
    return state;
}

}  // namespace

std::vector<std::string> defaultFfmpegLibraries() {
    // Dependencies first, so each library finds what it needs already
    // loaded.
    return {
        "libavutil.so." AV_STRINGIFY(LIBAVUTIL_VERSION_MAJOR),
        "libswresample.so." AV_STRINGIFY(LIBSWRESAMPLE_VERSION_MAJOR),
        "libswscale.so." AV_STRINGIFY(LIBSWSCALE_VERSION_MAJOR),
        "libavcodec.so." AV_STRINGIFY(LIBAVCODEC_VERSION_MAJOR),
        "libavformat.so." AV_STRINGIFY(LIBAVFORMAT_VERSION_MAJOR),
    };
}

const FfmpegApi* ffmpeg() {
    FfmpegLibraryState& state = ffmpegLibraryState();
    const std::lock_guard lock(state.mutex);
    return ffmpegLocked(state);
}

const FfmpegApi* acquireFfmpeg() {
    FfmpegLibraryState& state = ffmpegLibraryState();
    const std::lock_guard lock(state.mutex);
    const FfmpegApi* api = ffmpegLocked(state);
    if (api != nullptr) ++state.holders;
    return api;
}

void releaseFfmpeg(const FfmpegApi* api) {
    FfmpegLibraryState& state = ffmpegLibraryState();
    const std::lock_guard lock(state.mutex);
    // A table the tests made the process forget counts no longer.
    if (api != nullptr && api == state.api && state.holders > 0) --state.holders;
}

bool unloadFfmpegIfUnused() {
    FfmpegLibraryState& state = ffmpegLibraryState();
    const std::lock_guard lock(state.mutex);
    if (!FFMPEG_CAN_UNLOAD || state.holders > 0 || state.handles.empty()) return false;
    unloadFfmpeg(state.handles);
    state.tried = false;
    state.api = nullptr;
    return true;
}

void setFfmpegLibrariesForTests(std::vector<std::string> libraries) {
    FfmpegLibraryState& state = ffmpegLibraryState();
    const std::lock_guard lock(state.mutex);
    state.libraries = std::move(libraries);
    state.tried = false;
    state.api = nullptr;
    // A table still held stays valid: its libraries are then left open.
    if (state.holders == 0) unloadFfmpeg(state.handles);
    state.handles.clear();
    state.holders = 0;
}

}  // namespace platform::media::detail

ORVO_REGISTER_TEST_RESET(Platform, [] {
    // Only a test that chose other libraries loads again; the usual table is
    // kept across cases.
    platform::media::detail::FfmpegLibraryState& state = platform::media::detail::ffmpegLibraryState();
    bool chosen = false;
    {
        const std::lock_guard lock(state.mutex);
        chosen = !state.libraries.empty();
    }
    if (chosen) platform::media::detail::setFfmpegLibrariesForTests({});
})
