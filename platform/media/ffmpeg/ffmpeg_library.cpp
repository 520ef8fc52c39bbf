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
};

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

bool loadFfmpeg(const std::vector<std::string>& libraries, FfmpegApi& api, std::string& error) {
    // Handles stay open for the life of the process: tables keep pointers
    // into the libraries.
    std::vector<void*> handles;
    for (const std::string& library : libraries) {
        void* handle = ::dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr) {
            const char* why = ::dlerror();
            error = why != nullptr ? why : library + ": cannot be opened";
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
        return false;
    }
    return true;
}

const FfmpegApi* ffmpeg() {
    FfmpegLibraryState& state = ffmpegLibraryState();
    const std::lock_guard lock(state.mutex);
    if (state.tried) return state.api;
    state.tried = true;
    const std::vector<std::string> libraries = state.libraries.empty() ? defaultFfmpegLibraries() : state.libraries;
    FfmpegApi loaded;
    std::string error;
    if (!loadFfmpeg(libraries, loaded, error)) {
        std::fprintf(stderr, "FFmpeg is not available, video and music are off: %s\n", error.c_str());
        return nullptr;
    }
    // A file that will not play is skipped without a word; FFmpeg would
    // otherwise explain every probe it tried on stderr.
    loaded.av_log_set_level(AV_LOG_FATAL);
    state.api = &state.tables.emplace_back(loaded);
    return state.api;
}

void setFfmpegLibrariesForTests(std::vector<std::string> libraries) {
    FfmpegLibraryState& state = ffmpegLibraryState();
    const std::lock_guard lock(state.mutex);
    state.libraries = std::move(libraries);
    state.tried = false;
    state.api = nullptr;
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
