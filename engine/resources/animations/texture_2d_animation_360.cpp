/*
 * Builds a list of frames for each viewing angle and plays the one that fits the current angle.
 * The constructor lets the base class read the plain animation first, then adds the sets of the
 * "ANGLE" and "LOAD_PARAMS" children, and picks a set last. setAngle copies the chosen set into
 * the base class's frames_, so playing and drawing go on there without knowing about angles.
 * angleSets_ owns the sets and currentSet_ points at one of them. angleFrameCount adds up the
 * stored sets, so that grids are cut against the frames of the whole animation.
 */
#include "engine/resources/animations/texture_2d_animation_360.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "engine/core/format.h"
#include "engine/core/logger.h"
#include "engine/resources/textures/texture_2d.h"
#include "engine/resources/textures/texture_description.h"

namespace Orvo {

namespace {

// Bounds on what a broken description can ask for: image files per series
// (frames per set are bound by MAX_ANIMATION_FRAMES).
constexpr uint64_t MAX_SERIES_FILES = 65536;
// File names made from a series pattern are cut to this length.
constexpr size_t MAX_SERIES_NAME = 1024;

// The fallback stands in for a missing attribute only; a value that is present is taken as the
// attribute converts it. The three helpers below follow the same rule.
int32_t intOr(XMLNode& node, const wchar_t* key, int32_t fallback) {
    const XMLAttribute* attribute = node.findAttribute(key);
    return attribute ? attribute->getInt() : fallback;
}

float floatOr(XMLNode& node, const wchar_t* key, float fallback) {
    const XMLAttribute* attribute = node.findAttribute(key);
    return attribute ? attribute->getFloat() : fallback;
}

uint32_t uintOr(XMLNode& node, const wchar_t* key, uint32_t fallback) {
    const XMLAttribute* attribute = node.findAttribute(key);
    return attribute ? attribute->getUInt() : fallback;
}

bool boolOr(XMLNode& node, const wchar_t* key, bool fallback) {
    const XMLAttribute* attribute = node.findAttribute(key);
    return attribute ? attribute->getBool() : fallback;
}

// A grid of whole-pixel cells, the first cell given; frames run along the
// rows, or backwards with reverse.
struct CellGrid {
    // Not checked on reading: with zero or a negative count the loops over the cells do not run
    // and no frame is made.
    int32_t count = 1;
    int32_t columns = 1;
    bool reverse = false;
    TexRect cell;
};

// missing is the cell used without "RECT_START". Its words replace the edges one by one, so with a
// missing cell of 0 0 256 256 the value "0 0 64" gives 0 0 64 256.
CellGrid readCellGrid(XMLNode& params, const TexRect& missing) {
    CellGrid grid;
    grid.count = intOr(params, L"ANZ_FRAMES", 1);
    // Zero or negative columns would divide by zero: one column then.
    grid.columns = std::max(1, intOr(params, L"SPALTEN", 1));
    grid.reverse = boolOr(params, L"REVERSE", false);
    grid.cell = missing;
    const std::vector<std::wstring> r = attributeWords(params, L"RECT_START");
    if (r.size() > 0) grid.cell.left = XMLProperty(r[0]).getInt();
    if (r.size() > 1) grid.cell.top = XMLProperty(r[1]).getInt();
    if (r.size() > 2) grid.cell.right = XMLProperty(r[2]).getInt();
    if (r.size() > 3) grid.cell.bottom = XMLProperty(r[3]).getInt();
    return grid;
}

// elsewhere: frames the animation holds outside out.
void appendCellGrid(Texture2D* texture, const CellGrid& grid, std::vector<AnimationFrame>& out, size_t elsewhere) {
    // In 64 bits: far cells of a broken description must not overflow.
    const int64_t w = static_cast<int64_t>(grid.cell.right) - grid.cell.left;
    const int64_t h = static_cast<int64_t>(grid.cell.bottom) - grid.cell.top;
    // Casting a 64-bit value that does not fit would wrap to an unrelated pixel position, so far
    // cells are held at the 32-bit limits instead.
    auto clamp32 = [](int64_t v) {
        return static_cast<int32_t>(
            std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
    };
    // The set holds at most MAX_ANIMATION_FRAMES, whatever its grids ask for.
    const int32_t room =
        static_cast<int32_t>(MAX_ANIMATION_FRAMES - std::min(out.size() + elsewhere, MAX_ANIMATION_FRAMES));
    // A negative count passes through min unchanged and ends the loop before its first turn.
    const int32_t count = std::min(grid.count, room);
    if (count < grid.count)
        logMessage(LOG_PRIORITY_ERROR, LOG_KIND_ERROR,
                   L"Angle animation: more than 65536 frames in one angle; the rest is cut\n");
    for (int32_t k = 0; k < count; ++k) {
        // Reverse counts from the full grid, not from the cut count: with 10 cells and room for 4
        // the frames are cells 9, 8, 7 and 6.
        const int32_t i = grid.reverse ? grid.count - 1 - k : k;
        // With 4 columns, cell 6 lies in column 2 of row 1; a first cell of 0 0 64 64 then gives
        // the rectangle 128 64 192 128.
        const int64_t c = i % grid.columns;
        const int64_t r = i / grid.columns;
        TexRect rect;
        rect.left = clamp32(grid.cell.left + c * w);
        rect.right = clamp32(grid.cell.left + (c + 1) * w);
        rect.top = clamp32(grid.cell.top + r * h);
        rect.bottom = clamp32(grid.cell.top + (r + 1) * h);
        out.push_back(wholeRectFrame(texture, rect));
    }
}

// The angle a file name is made with: truncated toward zero and taken as
// unsigned (a negative angle wraps, as the 32-bit conversion does).
uint32_t fileAngle(float angle) {
    if (!std::isfinite(angle)) return 0;
    // Converting a double that does not fit into 64 bits is undefined, so the value is limited
    // first. -10.5 becomes -10 and then 4294967286.
    const double limited = std::clamp(static_cast<double>(angle), -4294967295.0, 4294967295.0);
    return static_cast<uint32_t>(static_cast<int64_t>(limited));
}

}  // namespace

// Sets are searched in the order they are added here, so of two equally near ones an "ANGLE" child
// wins over a set from "LOAD_PARAMS".
Texture2DAnimation360::Texture2DAnimation360(XMLNode& node) : Texture2DAnimation(node) {
    for (XMLNode& child : node.childrenNamed(L"ANGLE")) readAngleSet(child);
    for (XMLNode& child : node.childrenNamed(L"LOAD_PARAMS")) loadAngleSeries(child);

    // Must follow both loops, since setAngle can only pick among sets already stored. Without the
    // attribute the plain frames of the base class stay in place.
    if (const XMLAttribute* angle = node.findAttribute(L"ANGLE")) setAngle(angle->getFloat());
    // Applied again although the base class has read it: readAngleSet has put the size of a set's
    // first frame over it. A single word changes the width alone.
    const std::vector<std::wstring> size = attributeWords(node, L"DESIRED_SIZE");
    if (!size.empty()) width_ = XMLProperty(size[0]).getFloat();
    if (size.size() > 1) height_ = XMLProperty(size[1]).getFloat();
}

Texture2DAnimation360::Texture2DAnimation360(const Texture2DAnimation360& other) : Texture2DAnimation(other) {
    angleSets_.reserve(other.angleSets_.size());
    for (const std::unique_ptr<AngleFrameSet>& set : other.angleSets_)
        angleSets_.push_back(std::make_unique<AngleFrameSet>(*set));
    // Searches the copied sets, so currentSet_ points into this object and not into the source,
    // which may be deleted earlier.
    setAngle(other.angle_);
}

Texture2DAnimation360::~Texture2DAnimation360() {
    currentSet_ = nullptr;
    angleSets_.clear();
    frames_.clear();
}

// The caller owns the new object.
Texture2DAnimation* Texture2DAnimation360::clone() const { return new Texture2DAnimation360(*this); }

void Texture2DAnimation360::setAngle(const float& angle) {
    // The remainder first: adding 360 until the angle is positive never ends
    // for huge negative values.
    float normalised = std::isfinite(angle) ? std::fmod(angle, 360.0f) : 0.0f;
    // fmod keeps the sign of its input: -450 leaves -90, which becomes 270 here.
    if (normalised < 0.0f) normalised += 360.0f;
    angle_ = std::fmod(normalised, 360.0f);  // -1e-9 + 360 rounds to 360

    AngleFrameSet* best = nullptr;
    float bestDistance = std::numeric_limits<float>::infinity();
    // The strict comparison keeps the first of equal distances. A set whose angle is NaN or
    // infinite is never picked, because its distance never compares as smaller.
    for (const std::unique_ptr<AngleFrameSet>& set : angleSets_) {
        const float distance = std::fabs(set->angle - angle_);
        if (distance < bestDistance) {
            bestDistance = distance;
            best = set.get();
        }
    }
    if (!best) return;
    // The sets are held by unique_ptr, so this pointer stays valid when angleSets_ grows and moves
    // its elements.
    currentSet_ = best;
    frames_ = best->frames;
}

void Texture2DAnimation360::readAngleSet(XMLNode& node) {
    auto set = std::make_unique<AngleFrameSet>();
    set->angle = floatOr(node, L"ANGLE", 0.0f);
    for (XMLNode& grid : node.childrenNamed(L"FRAMES")) addAngleGridFrames(grid, set->frames);
    // Each set with frames overwrites the size, so the last such "ANGLE" child decides it unless
    // "DESIRED_SIZE" does.
    if (!set->frames.empty()) {
        width_ = set->frames.front().width;
        height_ = set->frames.front().height;
    }
    // Stored even without frames, unlike the sets of a series; when such a set is nearest,
    // setAngle leaves the frame list empty.
    angleSets_.push_back(std::move(set));
}

void Texture2DAnimation360::addAngleGridFrames(XMLNode& node, std::vector<AnimationFrame>& out) const {
    const XMLAttribute* name = node.findAttribute(L"TEXTUR");
    if (!name) return;
    Texture2D* texture = findTexture(name->getValue());
    if (!texture) return;
    const TexRect whole = texture->getRect();
    XMLNode* params = node.getChild(L"FRAME_PARAMS");
    if (!params) {
        out.push_back(wholeRectFrame(texture, whole));
        return;
    }
    // The set being filled is not in angleSets_ yet, so out and angleFrameCount count different
    // frames and none twice.
    appendCellGrid(texture, readCellGrid(*params, whole), out, angleFrameCount());
}

// Covers the stored sets only; a caller that is still building a set has to add that set's own
// frames.
size_t Texture2DAnimation360::angleFrameCount() const {
    size_t count = 0;
    for (const std::unique_ptr<AngleFrameSet>& set : angleSets_) count += set->frames.size();
    return count;
}

void Texture2DAnimation360::loadAngleSeries(XMLNode& node) {
    const XMLAttribute* fileAttr = node.findAttribute(L"FILE");
    const std::wstring pattern = fileAttr ? fileAttr->getValue().str() : std::wstring();
    const float startAngle = floatOr(node, L"START_ANGLE", 0.0f);
    const float angleStep = floatOr(node, L"INC_ANGLE", 10.0f);
    const uint32_t angles = uintOr(node, L"ANZ_ANGLES", 36);
    const uint32_t framesPerAngle = uintOr(node, L"ANZ_FRAMES", 10);
    const XMLAttribute* canSuspend = node.findAttribute(L"CAN_SUSPEND");
    const std::vector<std::wstring> autoSuspend = attributeWords(node, L"AUTO_SUSPEND");
    const bool autoOn = autoSuspend.empty() ? true : XMLProperty(autoSuspend[0]).getBool();
    const uint32_t autoTime = autoSuspend.size() > 1 ? XMLProperty(autoSuspend[1]).getUInt() : 5000;
    XMLNode* params = node.getChild(L"FRAME_PARAMS");

    // Multiplied in 64 bits: 65536 angles of 65536 frames would give 0 in 32 bits and pass the
    // check. Exactly 65536 files are still allowed.
    if (static_cast<uint64_t>(angles) * framesPerAngle > MAX_SERIES_FILES) {
        logMessage(LOG_PRIORITY_ERROR, LOG_KIND_WARNING,
                   L"Angle animation: a file series of more than 65536 images is not loaded\n");
        return;
    }

    const TextureSizeLimits limits(0, 0, true, false);
    for (uint32_t a = 0; a < angles; ++a) {
        auto set = std::make_unique<AngleFrameSet>();
        // Multiplied afresh for each set instead of summed up, so rounding errors do not grow.
        // With the default step of 10 and start of 0, set 35 gets 350 degrees.
        set->angle = static_cast<float>(a) * angleStep + startAngle;
        for (uint32_t f = 0; f < framesPerAngle; ++f) {
            // The pattern receives the angle first and the frame number second, both unsigned;
            // frame numbers start at 0.
            const std::array<FormatArg, 2> args{FormatArg(fileAngle(set->angle)), FormatArg(f)};
            const std::wstring fileName = vformatWide(pattern, args, MAX_SERIES_NAME);
            auto* texture = new Texture2D();
            // A file that fails to load adds no frame and leaves no gap: the frames after it move
            // up.
            if (texture->loadFromFile(fileName, limits, Texture2DCreateParams())) {
                if (canSuspend) texture->setCanSuspend(canSuspend->getBool());
                // Without "AUTO_SUSPEND" the texture keeps its own setting; the defaults read
                // above fill in for the second word only.
                if (!autoSuspend.empty()) texture->setAutoSuspend(autoOn, autoTime);
                if (!params) {
                    set->frames.push_back(wholeRectFrame(texture, texture->getRect()));
                } else if (params->findAttribute(L"RECT_START")) {
                    // With "RECT_START" each file is itself a grid, and its cells follow those of
                    // the file before.
                    appendCellGrid(texture, readCellGrid(*params, TexRect{}), set->frames, angleFrameCount());
                } else {
                    // Without "RECT_START" the whole image is repeated, which shows it for longer:
                    // 3 files with an "ANZ_FRAMES" of 2 in "FRAME_PARAMS" give 6 frames.
                    const CellGrid grid = readCellGrid(*params, TexRect{});
                    const TexRect whole = texture->getRect();
                    for (int32_t k = 0; k < grid.count && set->frames.size() + angleFrameCount() < MAX_ANIMATION_FRAMES;
                         ++k)
                        set->frames.push_back(wholeRectFrame(texture, whole));
                }
            }
            // The frames hold the only references from here on.
            texture->release();
        }
        // An angle whose files all failed is dropped, so setAngle goes to a neighbour instead of
        // showing nothing.
        if (!set->frames.empty()) angleSets_.push_back(std::move(set));
        // Once the limit is reached no later file could add a frame, so the rest is not even
        // opened.
        if (angleFrameCount() >= MAX_ANIMATION_FRAMES) return;
    }
}

}  // namespace Orvo
