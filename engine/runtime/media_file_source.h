#pragma once
// Media bytes read through the engine's file system: a file found through a
// search order (plain file or archive entry) handed to the platform's media
// players through their read/seek interface.
#include <memory>
#include <string>

#include "platform/media/media_source.h"

namespace Orvo {

class GOBOrder;

// Null when no source of the order has the file. A null order is the default
// order.
std::unique_ptr<platform::media::MediaSource> openMediaFile(const std::wstring& name, GOBOrder* order = nullptr);

}  // namespace Orvo
