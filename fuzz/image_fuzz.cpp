// Image files as the texture loader decodes them on the CPU: the header
// information and the decoded pixels (stb_image formats and DDS).
#include "platform/gfx/image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    platform::gfx::ImageInfo info;
    platform::gfx::getImageInfo(data, size, info);
    platform::gfx::Image image;
    platform::gfx::decodeImage(data, size, image);
    return 0;
}
