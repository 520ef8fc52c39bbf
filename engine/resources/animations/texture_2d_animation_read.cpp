// Reading an animation description: speed, play type, textures, frames,
// texture grids and frame order.
#include <algorithm>
#include <cmath>

#include "engine/core/config_format.h"
#include "engine/core/logger.h"
#include "engine/core/math_helpers.h"
#include "engine/core/term.h"
#include "engine/resources/textures/texture_2d.h"
#include "engine/resources/animations/texture_2d_animation.h"
#include "engine/resources/textures/texture_manager.h"
#include "engine/runtime/d3d_interface.h"

namespace Orvo {

namespace {

float toFloat(const std::wstring& text) { return XMLProperty(text).getFloat(); }
int32_t toInt(const std::wstring& text) { return XMLProperty(text).getInt(); }
uint32_t toUInt(const std::wstring& text) { return XMLProperty(text).getUInt(); }

bool attributeBool(XMLNode& node, const wchar_t* key, bool fallback) {
    const XMLAttribute* attribute = node.findAttribute(key);
    return attribute ? attribute->getBool() : fallback;
}

// One value sets both, a second value the second.
void readPair(XMLNode& node, const wchar_t* key, float& first, float& second) {
    // A missing attribute leaves both values as the caller set them, so the defaults of the frame
    // or part remain.
    const std::vector<std::wstring> words = attributeWords(node, key);
    if (!words.empty()) first = second = toFloat(words[0]);
    if (words.size() > 1) second = toFloat(words[1]);
}

// The textures of a description node: its first "TEXTURES" child and, when
// given, the file named by fileKey.
void loadDescriptionTextures(TextureManager& manager, XMLNode& node, const wchar_t* fileKey) {
    const TextureSizeLimits limits(0, 0, true, false);
    if (XMLNode* textures = node.getChild(L"TEXTURES")) manager.loadTextures(*textures, limits);
    if (!fileKey) return;
    // An empty file name counts as no file. A file that cannot be read is passed over here, and
    // the textures of the "TEXTURES" child remain.
    if (const XMLAttribute* file = node.findAttribute(fileKey); file && !file->getValue().empty()) {
        XMLNode loaded;
        if (loadConfig(loaded, file->getValue(), CONFIG_SOURCE_FILE)) manager.loadTextures(loaded, limits);
    }
}

}  // namespace

std::vector<std::wstring> attributeWords(XMLNode& node, const wchar_t* key) {
    const XMLAttribute* attribute = node.findAttribute(key);
    return attribute ? splitAtBlanks(attribute->getValue()) : std::vector<std::wstring>{};
}

AnimationFrame wholeRectFrame(Texture2D* texture, const TexRect& rect) {
    AnimationFrame frame;
    AnimationFramePart part;
    part.texture = AnimationTextureRef(texture);
    part.source = rect;
    frame.parts.push_back(part);
    frame.width = static_cast<float>(rect.width());
    frame.height = static_cast<float>(rect.height());
    frame.takeFirstPart();
    return frame;
}

Texture2D* Texture2DAnimation::findTexture(const std::wstring& name) const {
    Texture2D* found = nullptr;
    // Asked first, so that a texture loaded by this description wins over one of the same name
    // elsewhere. The manager exists while readConfig runs, and afterwards only with
    // reload-on-clone.
    if (privateTextures_ && privateTextures_->findTexture2D(name, found)) return found;
    if (TextureManager::getInstance()->findTexture2D(name, found)) return found;
    if (TextureManager* device = D3DInterface::getInstance().getTextureManager())
        if (device->findTexture2D(name, found)) return found;
    return nullptr;
}

// The steps depend on each other: textures are loaded before frames look them up, frames are
// complete before "ORDER" sorts them, and size and start position are taken from the sorted list.
void Texture2DAnimation::readConfig(XMLNode& node) {
    description_.clear();

    const std::vector<std::wstring> speed = attributeWords(node, L"ANIMSPEED");
    if (speed.size() == 1) speed_ = toFloat(speed[0]);
    // Two words are the bounds of a random speed, drawn once per reading: "10 20" gives each
    // animation that reads the description its own speed.
    if (speed.size() > 1) speed_ = randomFloat(toFloat(speed[0]), toFloat(speed[1]));

    if (const XMLAttribute* term = node.findAttribute(L"ANIMSPEED_TERM")) speedTerm_.reset(parseTerm(term->getValue()));

    reloadOnClone_ = attributeBool(node, L"RELOAD_ON_CLONE", false);
    // The description is kept only when a copy will have to read it again; otherwise the member
    // stays empty.
    if (reloadOnClone_) description_ = node;

    // The words add up: "ONCE FORWARD_BACKWARD" gives 3. Unknown words are ignored, and bits
    // already set are not cleared here.
    for (const std::wstring& word : attributeWords(node, L"PLAY_TYPE")) {
        if (word == L"ONCE") playType_ |= PLAY_ONCE;
        if (word == L"FORWARD_BACKWARD") playType_ |= PLAY_FORWARD_BACKWARD;
    }

    // A manager kept from an earlier reading is used again, so a repeated reading does not load
    // its texture files anew.
    if (!privateTextures_) {
        privateTextures_ = new TextureManager();
        loadDescriptionTextures(*privateTextures_, node, L"TEXTURE_FILE");
    }

    // All "FRAME" children come before all "FRAMES" grids, wherever they stand in the node. With 3
    // single frames and a grid of 8, "ORDER" below knows the grid's frames as 3 to 10.
    for (XMLNode& frame : node.childrenNamed(L"FRAME")) readFrame(frame);
    for (XMLNode& grid : node.childrenNamed(L"FRAMES")) addGridFrames(grid, frames_);
    if (const XMLNode* order = node.getChild(L"ORDER")) applyFrameOrder(*order, frames_);

    // The first frame after sorting sets the size, which may be another one than the first in the
    // description.
    if (!frames_.empty()) {
        width_ = static_cast<float>(frames_.front().source.width());
        height_ = static_cast<float>(frames_.front().source.height());
    }
    const std::vector<std::wstring> size = attributeWords(node, L"DESIRED_SIZE");
    // Unlike "FRAME_SIZE", a single word here changes the width alone and the height stays that of
    // the first frame.
    if (!size.empty()) width_ = toFloat(size[0]);
    if (size.size() > 1) height_ = toFloat(size[1]);

    // Called only when the attribute is there, so a description without it leaves the direction
    // alone, while an explicit false does reach setReverse.
    if (node.findAttribute(L"REVERSE")) setReverse(attributeBool(node, L"REVERSE", false));
    if (attributeBool(node, L"PLAY", false)) play();

    const std::vector<std::wstring> start = attributeWords(node, L"START_FRAME");
    const float count = static_cast<float>(frames_.size());
    // Limited by the number of frames after sorting. With 4 frames, "2 9" draws a position between
    // 2 and 4, so that animations started together can differ.
    if (!start.empty()) position_ = std::min(toFloat(start[0]), count);
    if (start.size() > 1) position_ = randomFloat(position_, std::min(toFloat(start[1]), count));

    // The frames hold their own texture references, so the manager is needed no longer once they
    // are built. With reload-on-clone it stays for the next reading.
    if (!reloadOnClone_ && privateTextures_) {
        privateTextures_->release();
        privateTextures_ = nullptr;
    }
}

void Texture2DAnimation::readFrame(XMLNode& node) {
    AnimationFrame frame;
    readPair(node, L"FRAME_SIZE", frame.width, frame.height);
    Texture2D* fallback = nullptr;
    // This texture serves the parts that name none of their own or one that cannot be found.
    if (const XMLAttribute* name = node.findAttribute(L"TEXTUR")) fallback = findTexture(name->getValue());
    for (XMLNode& partNode : node.childrenNamed(L"FRAME_PART")) {
        Texture2D* texture = fallback;
        if (const XMLAttribute* name = partNode.findAttribute(L"TEXTUR"))
            if (Texture2D* own = findTexture(name->getValue())) texture = own;
        // A part is added even when no texture was found for it; it then carries a null texture,
        // and the numbering of the parts does not shift.
        AnimationFramePart part;
        part.texture = AnimationTextureRef(texture);
        readPair(partNode, L"TL", part.topLeft.x, part.topLeft.y);
        readPair(partNode, L"RB", part.bottomRight.x, part.bottomRight.y);
        const std::vector<std::wstring> rect = attributeWords(partNode, L"TEX_RECT");
        // Each further word overrides what the earlier ones filled in: "0 0 64" gives the square 0
        // 0 64 64, and "0 0 64 32" the rectangle 0 0 64 32. Two words or fewer leave a rectangle
        // without area.
        if (!rect.empty()) part.source.left = part.source.right = truncateToInt(toFloat(rect[0]));
        if (rect.size() > 1) part.source.top = part.source.bottom = truncateToInt(toFloat(rect[1]));
        if (rect.size() > 2) part.source.right = part.source.bottom = truncateToInt(toFloat(rect[2]));
        if (rect.size() > 3) part.source.bottom = truncateToInt(toFloat(rect[3]));
        frame.parts.push_back(part);
    }
    frame.takeFirstPart();
    // The limit covers the whole animation, since single frames and grids go into the same list.
    if (frames_.size() >= MAX_ANIMATION_FRAMES) {
        logMessage(LOG_PRIORITY_ERROR, LOG_KIND_ERROR,
                   L"Animation \"" + getName() + L"\": more than 65536 frames; the rest is cut\n");
        return;
    }
    frames_.push_back(std::move(frame));
}

void Texture2DAnimation::addGridFrames(XMLNode& node, std::vector<AnimationFrame>& out) const {
    const XMLAttribute* named = node.findAttribute(L"TEXTUR");
    // Without a texture name the animation's own name is looked up, so the name has to be set
    // before the description is read.
    const std::wstring name = named && !named->getValue().empty() ? named->getValue().str() : getName();
    Texture2D* texture = findTexture(name);
    // An unknown texture adds no frames and raises no message here.
    if (!texture) return;
    const TexRect texRect = texture->getRect();

    XMLNode* params = node.getChild(L"FRAME_PARAMS");
    if (!params) {
        if (out.size() < MAX_ANIMATION_FRAMES) out.push_back(wholeRectFrame(texture, texRect));
        return;
    }
    const XMLAttribute* countAttr = params->findAttribute(L"ANZ_FRAMES");
    int32_t count = countAttr ? countAttr->getInt() : 1;
    // One damaged number must not make billions of frames: the animation
    // holds at most MAX_ANIMATION_FRAMES, whatever its grids ask for.
    const int32_t room = static_cast<int32_t>(MAX_ANIMATION_FRAMES - std::min(out.size(), MAX_ANIMATION_FRAMES));
    // Cut before anything is computed from the count, since the number of rows and the loop both
    // use it.
    if (count > room) {
        logMessage(LOG_PRIORITY_ERROR, LOG_KIND_ERROR,
                   L"Animation \"" + getName() + L"\": ANZ_FRAMES " + std::to_wstring(count) +
                       L" passes 65536 frames; the rest is cut\n");
        count = room;
    }
    const XMLAttribute* columnsAttr = params->findAttribute(L"SPALTEN");
    // Zero or negative columns would divide by zero below: one column then.
    const int32_t columns = std::max(1, columnsAttr ? columnsAttr->getInt() : 1);
    const bool reverse = attributeBool(*params, L"REVERSE", false);

    float left = static_cast<float>(texRect.left), top = static_cast<float>(texRect.top);
    float right = static_cast<float>(texRect.right), bottom = static_cast<float>(texRect.bottom);
    float scaleX = 1.0f, scaleY = 1.0f;
    // Two ways to get the first cell: "RECT_START" gives it directly, in pixels that still have to
    // be multiplied by the texture's load scale; otherwise the texture's real rectangle is divided
    // evenly and needs no scaling.
    if (params->findAttribute(L"RECT_START")) {
        const std::vector<std::wstring> r = attributeWords(*params, L"RECT_START");
        if (r.size() > 0) left = toFloat(r[0]);
        if (r.size() > 1) top = toFloat(r[1]);
        if (r.size() > 2) right = toFloat(r[2]);
        if (r.size() > 3) bottom = toFloat(r[3]);
        texture->getLoadScale(scaleX, scaleY);
    } else {
        // A last row that is only partly filled counts as a row: 10 frames in 4 columns make 3
        // rows, and a texture of 256 x 256 gets cells of 64 x 85.33.
        const int32_t rows = std::max(1, count / columns + (count % columns ? 1 : 0));
        right = left + (right - left) / static_cast<float>(columns);
        bottom = top + (bottom - top) / static_cast<float>(rows);
    }

    float cutLeft = 0.0f, cutTop = 0.0f, cutRight = 0.0f, cutBottom = 0.0f;
    const std::vector<std::wstring> cut = attributeWords(*params, L"CUT_RAND");
    // Later words override earlier ones: "2" cuts 2 on all sides, "2 1" cuts 2 left and right and
    // 1 at top and bottom; a third word sets the right side and a fourth the bottom.
    if (cut.size() > 0) cutLeft = cutTop = cutRight = cutBottom = toFloat(cut[0]);
    if (cut.size() > 1) cutTop = cutBottom = toFloat(cut[1]);
    if (cut.size() > 2) cutRight = toFloat(cut[2]);
    if (cut.size() > 3) cutBottom = toFloat(cut[3]);

    // The margins are scaled along with the cell. At a scale of 0.5 a cell 64 wide with a margin
    // of 2 becomes 32 wide with a margin of 1.
    if (scaleX != 1.0f) {
        left *= scaleX;
        right *= scaleX;
        cutLeft *= scaleX;
        cutRight *= scaleX;
    }
    if (scaleY != 1.0f) {
        top *= scaleY;
        bottom *= scaleY;
        cutTop *= scaleY;
        cutBottom *= scaleY;
    }

    // Measured before the margins come off, so cutting makes the frames smaller without moving the
    // cells closer together.
    const float cellW = right - left;
    const float cellH = bottom - top;
    std::vector<AnimationFrame> grid;
    for (int32_t k = 0; k < count; ++k) {
        const int32_t i = reverse ? count - 1 - k : k;
        const float c = static_cast<float>(i % columns);
        const float r = static_cast<float>(i / columns);
        // The edges are rounded, not the cell size, so errors do not pile up along a row and
        // neighbours share a border: heights of 85.33 give edges at 0, 85, 171 and 256.
        auto edge = [](float value) { return static_cast<float>(roundTo(value, 0)); };
        TexRect rect;
        rect.left = truncateToInt(edge(left + c * cellW) + cutLeft);
        rect.right = truncateToInt(edge(left + (c + 1.0f) * cellW) - cutRight);
        rect.top = truncateToInt(edge(top + r * cellH) + cutTop);
        rect.bottom = truncateToInt(edge(top + (r + 1.0f) * cellH) - cutBottom);
        grid.push_back(wholeRectFrame(texture, rect));
    }
    // Numbers in this "ORDER" count the cells of this grid from 0, because it works on the local
    // list before the cells join the others.
    if (const XMLNode* order = params->getChild(L"ORDER")) applyFrameOrder(*order, grid);
    for (AnimationFrame& frame : grid) out.push_back(std::move(frame));
}

// The result replaces the list: frames that are not named disappear, and an order without values
// leaves the list empty.
void applyFrameOrder(const XMLNode& order, std::vector<AnimationFrame>& frames) {
    std::vector<AnimationFrame> result;
    const uint32_t size = static_cast<uint32_t>(frames.size());
    for (uint32_t v = 0; v < order.getValueCount(); ++v) {
        const std::wstring& text = order.getValue(v)->getValue();
        const bool hasX = text.find(L'x') != std::wstring::npos;
        if (!hasX && text.find(L'-') == std::wstring::npos) {
            const uint32_t index = toUInt(text);
            if (index < size) result.push_back(frames[index]);
            continue;
        }
        // Numbers, "x" and "-" must stand apart with blanks. "0-7" is a single item and is taken
        // as a dash, not as two numbers.
        const std::vector<std::wstring> items = splitAtBlanks(text);
        size_t at = 0;
        int32_t count = 1;
        if (hasX) {
            bool random = false;
            int32_t bounds = 0, lower = 0, upper = 0;
            // Reads up to the "x". For "rand 2 5 x 4 - 1" it ends with the bounds 2 and 5; a
            // single number after "rand" serves as both bounds. Without "rand" the last number
            // before the "x" is the count.
            for (; at < items.size() && items[at].find(L'x') == std::wstring::npos; ++at) {
                if (items[at].find(L"rand") != std::wstring::npos) {
                    random = true;
                    bounds = 0;
                } else if (!random) {
                    count = toInt(items[at]);
                } else if (bounds == 0) {
                    lower = upper = toInt(items[at]);
                    bounds = 1;
                } else if (bounds == 1) {
                    upper = toInt(items[at]);
                    bounds = 2;
                }
            }
            if (random) count = randomInt(lower, upper);
            ++at;  // the "x" item
        }
        // One number sets both ends, which names one frame; a number after the dash moves only the
        // far end. "4 - 1" thus ends with first 4 and last 1.
        int32_t first = 0, last = 1, dashes = 0;
        for (; at < items.size(); ++at) {
            if (items[at].find(L'-') != std::wstring::npos) {
                ++dashes;
            } else if (dashes == 0) {
                first = last = toInt(items[at]);
            } else if (dashes == 1) {
                last = toInt(items[at]);
            }
        }
        // Only the part of the range that names frames is walked, so a huge
        // range in a broken file costs nothing.
        const int64_t top = static_cast<int64_t>(size) - 1;
        // A range may run downwards. With 8 frames, "0 - 100" is walked from 0 to 7, and "100 - 5"
        // from 7 down to 5.
        const bool up = first <= last;
        const int64_t from = up ? std::max<int64_t>(first, 0) : std::min<int64_t>(first, top);
        const int64_t to = up ? std::min<int64_t>(last, top) : std::max<int64_t>(last, 0);
        // A range that names no frame adds nothing, however often repeated.
        if (up ? from > to : from < to) continue;
        // A count of zero or less adds nothing.
        for (int32_t n = 0; n < count; ++n) {
            for (int64_t f = from; up ? f <= to : f >= to; f += up ? 1 : -1) {
                if (result.size() >= MAX_ANIMATION_FRAMES) {
                    logMessage(LOG_PRIORITY_ERROR, LOG_KIND_ERROR,
                               L"Frame order makes more than 65536 frames; the rest is cut\n");
                    // Even when the limit is hit, the frames ordered so far take the place of the
                    // old list.
                    frames = std::move(result);
                    return;
                }
                // Copied, not moved, because a later value or repetition may name the same frame
                // again.
                result.push_back(frames[static_cast<size_t>(f)]);
            }
        }
    }
    frames = std::move(result);
}

}  // namespace Orvo
