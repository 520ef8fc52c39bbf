// Building a spline from its description: averaging two splines, control
// points, shapes from ASE (ASCII scene export) files and parameter groups.

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/file.h"
#include "engine/core/logger.h"
#include "engine/core/spline.h"
#include "platform/os/numbers.h"

namespace Orvo {

using platform::math::Vector3;

namespace {

// More averaged points than any path needs; a broken count stops here
// instead of exhausting memory.
constexpr int32_t MAX_AVERAGED_POINTS = 1 << 20;

// Runs of blanks and tabs count as one separator, so no word is ever empty: "  1\t2 " gives "1"
// and "2". Other characters, a carriage return included, stay part of the word.
std::vector<std::wstring> splitWords(std::wstring_view text) {
    std::vector<std::wstring> words;
    std::size_t pos = 0;
    while (pos < text.size()) {
        while (pos < text.size() && (text[pos] == L' ' || text[pos] == L'\t')) ++pos;
        std::size_t end = pos;
        while (end < text.size() && text[end] != L' ' && text[end] != L'\t') ++end;
        // After trailing blanks end equals pos, and nothing is added.
        if (end > pos) words.emplace_back(text.substr(pos, end - pos));
        pos = end;
    }
    return words;
}

// A missing attribute and a blank one both give an empty list, so callers need only one check.
std::vector<std::wstring> attributeWords(const XMLNode& node, const wchar_t* name) {
    const XMLAttribute* attribute = node.findAttribute(name);
    return attribute ? splitWords(attribute->getValue()) : std::vector<std::wstring>();
}

bool attributeBool(const XMLNode& node, const wchar_t* name, bool fallback) {
    const XMLAttribute* attribute = node.findAttribute(name);
    return attribute ? attribute->getBool() : fallback;
}

float attributeFloat(const XMLNode& node, const wchar_t* name, float fallback) {
    const XMLAttribute* attribute = node.findAttribute(name);
    return attribute ? attribute->getFloat() : fallback;
}

// Up to three numbers of an attribute over the defaults.
Vector3 attributeTriple(const XMLNode& node, const wchar_t* name, Vector3 value) {
    // A short list leaves the remaining defaults in place: "2 3" over (1, 1, 1) gives (2, 3, 1).
    // Words after the third are ignored.
    const std::vector<std::wstring> words = attributeWords(node, name);
    float* parts[] = {&value.x, &value.y, &value.z};
    for (std::size_t k = 0; k < words.size() && k < 3; ++k)
        *parts[k] = static_cast<float>(platform::os::parseDouble(words[k]));
    return value;
}

Vector3 midpoint(const Vector3& a, const Vector3& b) { return (a + b) / 2.0f; }

// The first "*SHAPEOBJECT" block naming the shape, or the whole text.
std::wstring_view selectShape(std::wstring_view text, const std::wstring& shapeName) {
    static constexpr std::wstring_view blockStart = L"*SHAPEOBJECT";
    // The closing quote belongs to the tag, so asking for "Path" does not match a node called
    // "Path01".
    const std::wstring nameTag = L"*NODE_NAME \"" + shapeName + L"\"";
    std::size_t start = text.find(blockStart);
    while (start != std::wstring_view::npos) {
        // The search starts behind the current marker, otherwise it would find the same block
        // again and the loop would not advance. The last block runs to the end of the text.
        const std::size_t next = text.find(blockStart, start + blockStart.size());
        const std::wstring_view block =
            text.substr(start, next == std::wstring_view::npos ? std::wstring_view::npos : next - start);
        if (block.find(nameTag) != std::wstring_view::npos) return block;
        start = next;
    }
    return text;
}

}  // namespace

// The order of the steps matters: control points come first, the ASE shape then moves them or
// supplies them, and parameter groups go last because they address points by their final index.
void Spline::readDescription(XMLNode& node) {
    if (XMLNode* averageNode = node.getChild(L"AVERAGE")) {
        // True means the average has supplied everything and the rest of the node is ignored. On
        // false, the loop and average values it set remain and serve as fallbacks for the
        // attributes read next.
        if (readAverage(*averageNode)) return;
    }

    loop = attributeBool(node, L"LOOP", loop);
    average = attributeBool(node, L"AVERAGE", average);

    XMLNode* defaults = node.getChild(L"DEFAULT");
    for (const auto& child : node.children) {
        if (child->name != L"CONTROLPOINT") continue;
        ControlPoint point;
        // Shared defaults are applied first so that the point's own element is read over them.
        if (defaults) point.readConfig(*defaults);
        point.readConfig(*child);
        points.push_back(point);
    }

    if (const XMLAttribute* aseFile = node.findAttribute(L"CREATE_FROM_ASE")) readAseShape(node, aseFile->getValue());

    for (const auto& child : node.children) {
        if (child->name != L"PARAM_GROUP") continue;
        // Indexes count from zero over all points read so far, and those outside the range are
        // skipped. With three points, "0 2 9" applies the group to the first and the last.
        for (const std::wstring& word : attributeWords(*child, L"CONTROL_POINTS")) {
            const int32_t index = platform::os::parseInt32(word);
            if (index >= 0 && static_cast<std::size_t>(index) < points.size())
                points[static_cast<std::size_t>(index)].readConfig(*child);
        }
    }
}

// Returns false, with no point added, unless both source splines are present. With both present it
// returns true even when the count is 0 and no point results.
bool Spline::readAverage(XMLNode& averageNode) {
    XMLNode* firstNode = averageNode.getChild(L"SPLINE1");
    XMLNode* secondNode = averageNode.getChild(L"SPLINE2");
    const std::unique_ptr<Spline> first = firstNode ? std::make_unique<Spline>(*firstNode) : nullptr;
    const std::unique_ptr<Spline> second = secondNode ? std::make_unique<Spline>(*secondNode) : nullptr;

    const bool takeFirst = attributeBool(averageNode, L"TAKE_FIRST_AS_DEFAULT", true);
    const float distScale = attributeFloat(averageNode, L"DIST_SCALE", 1.0f);
    const bool saveDist = attributeBool(averageNode, L"SAVE_DIST", false);
    const Spline* selected = takeFirst ? first.get() : second.get();
    // Set before the check for both sources, so these values also hold when the method gives up.
    // If the selected source is absent, they become false and true.
    loop = selected ? selected->loop : false;
    average = selected ? selected->average : true;
    if (!first || !second) return false;

    const int32_t firstCount = static_cast<int32_t>(first->points.size());
    const int32_t secondCount = static_cast<int32_t>(second->points.size());
    // Stays 0 without NUMPTS, and also when the mode is neither 1 nor -1 and no second number
    // follows.
    int32_t count = 0;
    const std::vector<std::wstring> numbers = attributeWords(averageNode, L"NUMPTS");
    if (!numbers.empty()) {
        // Mode 1 takes the larger point count and -1 the smaller; any other mode uses the second
        // number, so "0 50" asks for 50 points.
        const int32_t mode = platform::os::parseInt32(numbers[0]);
        if (mode == 1)
            count = std::max(firstCount, secondCount);
        else if (mode == -1)
            count = std::min(firstCount, secondCount);
        else if (numbers.size() > 1)
            count = platform::os::parseInt32(numbers[1]);
    }
    // Only the upper end needs a limit, since a negative count makes the loop below run zero
    // times.
    if (count > MAX_AVERAGED_POINTS) {
        logMessage(LOG_PRIORITY_ERROR, LOG_KIND_WARNING,
                   L"Spline " + getName() + L": NUMPTS " + std::to_wstring(count) + L" is too large, using " +
                       std::to_wstring(MAX_AVERAGED_POINTS) + L"\n");
        count = MAX_AVERAGED_POINTS;
    }

    for (int32_t k = 0; k < count; ++k) {
        const float at = static_cast<float>(k);
        // Both splines are sampled at the same fraction of their own point count, so they may
        // differ in length. With 8 and 4 points and a count of 4, the first is read at 0, 2, 4, 6
        // and the second at 0, 1, 2, 3.
        const ControlPoint p1 = first->getPoint(at * static_cast<float>(firstCount) / static_cast<float>(count));
        const ControlPoint p2 = second->getPoint(at * static_cast<float>(secondCount) / static_cast<float>(count));
        const ControlPoint& source = takeFirst ? p1 : p2;
        ControlPoint point;
        point.position = midpoint(p1.position, p2.position);
        point.normal = midpoint(p1.normal, p2.normal);
        point.binormal = midpoint(p1.binormal, p2.binormal);
        point.userData = midpoint(p1.userData, p2.userData);
        // Flags, interpolators, masks and parameters are not blended; they come whole from the
        // side chosen by TAKE_FIRST_AS_DEFAULT.
        point.flags = source.flags;
        point.interpolators = source.interpolators;
        point.interpolatorTypes = source.interpolatorTypes;
        point.masks = source.masks;
        point.params = source.params;
        if (saveDist) {
            const Vector3 d = p1.position - p2.position;
            // Overwrites the averaged x with the distance from the midpoint to either sample,
            // times the scale: samples 10 apart with DIST_SCALE 1 store 5. The other two
            // components keep their average.
            point.userData.x = platform::math::vec3Length(d) / 2.0f * distScale;
        }
        points.push_back(point);
    }
    return true;
}

// A file that cannot be opened costs only a warning; points already read stay as they are.
void Spline::readAseShape(XMLNode& node, const std::wstring& fileName) {
    File file(fileName);
    if (!file.open(fileName, nullptr)) {
        logMessage(LOG_PRIORITY_ERROR, LOG_KIND_WARNING,
                   L"Spline " + getName() + L": ASE file " + fileName + L" not found\n");
        return;
    }
    takeShapeFrom(file.readText(), node);
}

// Works in one of two ways: if the spline already has points, vertices only move them by index;
// otherwise each valid vertex line appends a new point in file order.
void Spline::takeShapeFrom(const std::wstring& fullText, XMLNode& node) {
    // The components of scale and offset follow the file's axes, not the engine's: the third
    // factor acts on the file's z, which ends up as the engine's y.
    const Vector3 scale = attributeTriple(node, L"ASE_FAKTOR", Vector3(1.0f, 1.0f, 1.0f));
    const Vector3 offset = attributeTriple(node, L"ASE_DISPLACE", Vector3(0.0f, 0.0f, 0.0f));
    const XMLAttribute* shape = node.findAttribute(L"USE_SHAPE");
    const bool withInterpolationVertices = attributeBool(node, L"LOAD_INTERP_TOO", false);

    std::wstring_view text = fullText;
    if (shape) text = selectShape(text, shape->getValue());
    // The shorter keyword is a prefix of the longer one, so it finds the knots as well as the
    // other vertex lines.
    const std::wstring_view keyword = withInterpolationVertices ? L"*SHAPE_VERTEX_" : L"*SHAPE_VERTEX_KNOT";

    XMLNode* defaults = node.getChild(L"DEFAULT");
    // Decided before the loop, because the first appended point would otherwise turn every later
    // vertex into a move.
    const bool movesExisting = !points.empty();
    const std::size_t existing = points.size();
    std::size_t pos = text.find(keyword);
    while (pos != std::wstring_view::npos) {
        std::size_t lineEnd = text.find(L'\n', pos);
        // The last line may end without a line break.
        if (lineEnd == std::wstring_view::npos) lineEnd = text.size();
        const std::vector<std::wstring> tokens = splitWords(text.substr(pos, lineEnd - pos));
        // Moves on before the line is checked, so that each continue below resumes at the next
        // vertex instead of repeating this one.
        pos = text.find(keyword, lineEnd);

        // The keyword itself is token 0, followed by the index and three coordinates, which makes
        // five.
        if (tokens.size() < 5) {
            logMessage(LOG_PRIORITY_ERROR, LOG_KIND_WARNING,
                       L"Spline " + getName() + L": ASE vertex line without index and x, y, z skipped\n");
            continue;
        }
        const int32_t index = platform::os::parseInt32(tokens[1]);
        const float fileX = static_cast<float>(platform::os::parseDouble(tokens[2]));
        const float fileY = static_cast<float>(platform::os::parseDouble(tokens[3]));
        const float fileZ = static_cast<float>(platform::os::parseDouble(tokens[4]));
        // The file's second and third axes are the engine's z and y.
        const Vector3 position(fileX * scale.x + offset.x, fileZ * scale.z + offset.z, fileY * scale.y + offset.y);
        if (movesExisting) {
            if (index >= 0 && static_cast<std::size_t>(index) < existing)
                points[static_cast<std::size_t>(index)].position = position;
            continue;
        }
        ControlPoint point;
        if (defaults) point.readConfig(*defaults);
        // Written after the defaults so that a position among them cannot replace the one from the
        // file.
        point.position = position;
        points.push_back(point);
    }
}

}  // namespace Orvo
