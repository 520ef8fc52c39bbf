// Memory font registrations and family resolution (memory, then fontconfig).

#include "platform/gfx/text/font_registry.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <map>

#include "platform/gfx/text/freetype/font_freetype.h"
#include "platform/os/text.h"
#include "platform/os/test_reset.h"

namespace platform::gfx {

namespace detail {

// Keeps the fonts registered for the process and turns a family name, weight and slant into one
// concrete face. Registering opens the font's faces through FreeType, copies their names, weight,
// slant and size tables into plain entries and closes them again, so later lookups over registered
// fonts compare entries without opening a file. A request walks from registered fonts to
// fontconfig and back to registered substitutes, taking the first good enough answer. A result
// shares ownership of the bytes or source it came from, so it stays usable after its registration
// is gone.
FT_Library freeType() {
    // Never freed: faces made from it may live until the process ends.
    static FT_Library library = [] {
        FT_Library lib = nullptr;
        // The initialiser runs once, so a failure is remembered as null; both ways of registering
        // a font test for that and return 0.
        if (FT_Init_FreeType(&lib) != 0) lib = nullptr;
        return lib;
    }();
    return library;
}

// Works byte by byte, so the bytes of multi-byte UTF-8 characters (0x80 and up) pass through
// unchanged and accented letters are not folded.
std::string asciiLower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return text;
}

int faceWeight(FT_Face face) {
    auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    // FreeType marks an absent OS/2 table with version 0xFFFF. A class outside 1..1000 is ignored
    // too: a face with class 0 and the bold flag counts as 700.
    if (os2 && os2->version != 0xFFFFu && os2->usWeightClass >= 1 && os2->usWeightClass <= 1000)
        return os2->usWeightClass;
    return (face->style_flags & FT_STYLE_FLAG_BOLD) ? 700 : 400;
}

bool faceItalic(FT_Face face) { return (face->style_flags & FT_STYLE_FLAG_ITALIC) != 0; }

// Copies the values by value and in font units, so they outlive the FT_Face. Without a usable OS/2
// table `hasOs2` stays false and the win and average fields stay 0.
FaceSizeTables sizeTables(FT_Face face) {
    FaceSizeTables tables;
    tables.unitsPerEm = face->units_per_EM;
    tables.ascender = face->ascender;
    tables.descender = face->descender;
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    if (os2 && os2->version != 0xFFFFu) {
        tables.hasOs2 = true;
        tables.winAscent = os2->usWinAscent;
        tables.winDescent = os2->usWinDescent;
        tables.averageWidth = os2->xAvgCharWidth;
    }
    return tables;
}

namespace {

// FreeType's read callback: a count of 0 only moves (0 means done).
unsigned long fontSourceRead(FT_Stream stream, unsigned long offset, unsigned char* buffer, unsigned long count) {
    const auto* source = static_cast<const FontFileSource*>(stream->descriptor.pointer);
    // For a pure move the result is an error code, not a byte count; moving to exactly the end is
    // allowed.
    if (count == 0) return offset <= stream->size ? 0 : 1;
    if (offset >= stream->size) return 0;
    // Clamps to the end of the file: with a size of 100, asking for 20 bytes at offset 90 reads
    // 10. The subtraction cannot wrap, as offsets at or past the end have returned already.
    count = std::min<unsigned long>(count, stream->size - offset);
    return source->read(offset, buffer, count) ? count : 0;
}

}  // namespace

FT_Error openSourceFace(FT_Library library, const FontFileSource& source, FT_StreamRec& stream, FT_Long index,
                        FT_Face* face) {
    // Starts from a blank record, since listFaces passes the same one for each face it opens in
    // turn. The source is only borrowed: no close callback is set, so closing the face leaves it
    // alone.
    stream = FT_StreamRec{};
    stream.size = static_cast<unsigned long>(source.size());
    stream.descriptor.pointer = const_cast<FontFileSource*>(&source);
    stream.read = fontSourceRead;
    FT_Open_Args args{};
    args.flags = FT_OPEN_STREAM;
    args.stream = &stream;
    return FT_Open_Face(library, &args, index, face);
}

}  // namespace detail

namespace {

using detail::asciiLower;

// Made on first use and again after a reset; a reference taken from instance() before a reset must
// not be used after it.
std::unique_ptr<FontRegistry> g_registry;

// The Windows family names (name id 1) of a face, decoded from UTF-16BE;
// GDI matches face names against these.
std::vector<std::string> windowsFamilyNames(FT_Face face) {
    std::vector<std::string> names;
    const FT_UInt count = FT_Get_Sfnt_Name_Count(face);
    for (FT_UInt i = 0; i < count; ++i) {
        FT_SfntName name;
        if (FT_Get_Sfnt_Name(face, i, &name) != 0) continue;
        if (name.name_id != TT_NAME_ID_FONT_FAMILY || name.platform_id != TT_PLATFORM_MICROSOFT) continue;
        std::string utf8;
        // The name is a counted byte string without a terminator. Stepping by pairs skips an odd
        // last byte; the bytes 0x00 0x41 give 'A'.
        for (FT_UInt k = 0; k + 1 < name.string_len; k += 2) {
            const unsigned unit = unsigned(name.string[k]) << 8 | name.string[k + 1];
            if (unit < 0x80)
                utf8 += char(unit);
            else
                utf8 += '?';  // only ASCII family names need to match exactly
        }
        if (!utf8.empty()) names.push_back(utf8);
    }
    return names;
}

// Lower is better. For weights within 1..1000 the difference is at most 999, so a wrong slant
// always costs more than a wrong weight: for 700 italic, an italic 400 scores 300 and an upright
// 700 scores 1000.
int styleScore(int32_t faceWeight, bool faceItalic, int32_t weight, bool italic) {
    return std::abs(faceWeight - weight) + (faceItalic != italic ? 1000 : 0);
}

// The string belongs to the pattern, so it is copied out before the pattern is destroyed. A
// missing value or an index past the last one gives an empty string, which callers use as an end
// mark.
std::string fcString(FcPattern* pattern, const char* object, int index = 0) {
    FcChar8* value = nullptr;
    if (FcPatternGetString(pattern, object, index, &value) != FcResultMatch || !value) return {};
    return reinterpret_cast<const char*>(value);
}

}  // namespace

FontRegistry& FontRegistry::instance() {
    if (!g_registry) g_registry.reset(new FontRegistry());
    return *g_registry;
}

// Handle numbers start again at 1 afterwards, so a handle kept from before may name a different
// font.
void FontRegistry::resetForTests() { g_registry.reset(); }

std::vector<std::string> FontRegistry::metricSubstitutes(const std::string& family) {
    // Keys and values are lower case, because the values are compared with stored lower-case
    // family names without further folding. Their order is the order in which resolve() tries
    // them.
    static const std::map<std::string, std::vector<std::string>> table = {
        {"arial", {"liberation sans", "arimo"}},
        {"helvetica", {"liberation sans", "arimo"}},
        {"arial narrow", {"liberation sans narrow"}},
        {"times new roman", {"liberation serif", "tinos"}},
        {"times", {"liberation serif", "tinos"}},
        {"courier new", {"liberation mono", "cousine"}},
        {"courier", {"liberation mono", "cousine"}},
        // Not metric-compatible, but the nearest free relatives.
        {"verdana", {"dejavu sans"}},
        {"tahoma", {"dejavu sans"}},
    };
    auto it = table.find(asciiLower(family));
    return it == table.end() ? std::vector<std::string>{} : it->second;
}

FontMemoryHandle FontRegistry::addMemoryFont(const void* data, size_t size, uint32_t& faceCount) {
    faceCount = 0;
    if (!data || size == 0) return 0;
    return addMemoryFont(
        std::vector<uint8_t>(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size), faceCount);
}

// Opens index -1 first only to learn the number of faces, then each face in turn. Faces that fail
// to open, have no family name or are not scalable are skipped, while the others keep their index
// in the file. The result counts faces, not entries: a face with two names adds two entries but
// counts once.
template <class OpenFace>
uint32_t FontRegistry::listFaces(OpenFace openFace, MemoryFont& font) {
    FT_Face probe = nullptr;
    if (openFace(-1, &probe) != 0) return 0;
    const FT_Long faces = probe->num_faces;
    FT_Done_Face(probe);
    uint32_t faceCount = 0;
    for (FT_Long index = 0; index < faces; ++index) {
        FT_Face face = nullptr;
        if (openFace(index, &face) != 0) continue;
        if (face->family_name && FT_IS_SCALABLE(face)) {
            // The face's own name comes first, then Windows names that differ from it. A name
            // repeated for several languages adds equal entries, which cannot change a lookup,
            // since ties keep the first.
            std::vector<std::string> names{face->family_name};
            for (std::string& name : windowsFamilyNames(face))
                if (asciiLower(name) != asciiLower(names.front())) names.push_back(name);
            for (const std::string& name : names) {
                MemoryFace entry;
                entry.family = asciiLower(name);
                entry.displayFamily = face->family_name;
                entry.faceIndex = uint32_t(index);
                entry.weight = detail::faceWeight(face);
                entry.italic = detail::faceItalic(face);
                entry.tables = detail::sizeTables(face);
                font.faces.push_back(entry);
            }
            ++faceCount;
        }
        FT_Done_Face(face);
    }
    return faceCount;
}

FontMemoryHandle FontRegistry::add(MemoryFont&& font) {
    // 0 means "nothing registered", so the counter skips it when it wraps: after 0xFFFFFFFF comes
    // 1.
    font.handle = nextHandle_++;
    if (nextHandle_ == 0) nextHandle_ = 1;
    memory_.push_back(std::move(font));
    return memory_.back().handle;
}

FontMemoryHandle FontRegistry::addMemoryFont(std::vector<uint8_t>&& data, uint32_t& faceCount) {
    faceCount = 0;
    FT_Library library = detail::freeType();
    if (!library || data.empty()) return 0;
    // FT_New_Memory_Face does not copy the data, so the buffer must outlive faces opened on it;
    // shared ownership lets resolved faces keep it. The caller's vector is emptied here even if no
    // usable face is found.
    auto bytes = std::make_shared<std::vector<uint8_t>>(std::move(data));
    MemoryFont font;
    faceCount = listFaces(
        [&](FT_Long index, FT_Face* face) {
            return FT_New_Memory_Face(library, bytes->data(), FT_Long(bytes->size()), index, face);
        },
        font);
    if (faceCount == 0) return 0;
    font.bytes = std::move(bytes);
    return add(std::move(font));
}

FontMemoryHandle FontRegistry::addFontFile(std::shared_ptr<const FontFileSource> source, uint32_t& faceCount) {
    faceCount = 0;
    FT_Library library = detail::freeType();
    // FreeType's stream holds its size in an unsigned long, which is 32 bits wide on some
    // platforms; a larger file is refused rather than cut short.
    if (!library || !source || source->size() == 0 || source->size() > std::numeric_limits<unsigned long>::max())
        return 0;
    MemoryFont font;
    // Declared outside the lambda because it must outlive the face opened on it. One record is
    // enough: listFaces closes each face before it opens the next.
    FT_StreamRec stream{};
    faceCount = listFaces(
        [&](FT_Long index, FT_Face* face) { return detail::openSourceFace(library, *source, stream, index, face); },
        font);
    if (faceCount == 0) return 0;
    font.file = std::move(source);
    return add(std::move(font));
}

bool FontRegistry::removeMemoryFont(FontMemoryHandle handle) {
    if (handle == 0) return false;
    for (auto it = memory_.begin(); it != memory_.end(); ++it) {
        if (it->handle == handle) {
            memory_.erase(it);
            return true;
        }
    }
    return false;
}

// `family` must already be lower case. `out` is written only on success.
bool FontRegistry::resolveMemory(const std::string& family, int32_t weight, bool italic, ResolvedFace& out) const {
    const MemoryFont* bestFont = nullptr;
    const MemoryFace* bestFace = nullptr;
    int bestScore = 0;
    for (const MemoryFont& font : memory_) {
        for (const MemoryFace& face : font.faces) {
            if (face.family != family) continue;
            const int score = styleScore(face.weight, face.italic, weight, italic);
            // Strictly less, so among equal scores the font registered first wins.
            if (!bestFace || score < bestScore) {
                bestFont = &font;
                bestFace = &face;
                bestScore = score;
            }
        }
    }
    if (!bestFace) return false;
    out = ResolvedFace{};
    out.source = FontSource::Memory;
    out.family = bestFace->displayFamily;
    out.faceIndex = bestFace->faceIndex;
    out.bytes = bestFont->bytes;
    out.file = bestFont->file;
    out.tables = bestFace->tables;
    out.weight = bestFace->weight;
    out.italic = bestFace->italic;
    return true;
}

bool FontRegistry::resolveInstalled(const std::string& family, int32_t weight, bool italic, ResolvedFace& out,
                                    bool& exact) const {
    exact = false;
    FcPattern* pattern = FcPatternCreate();
    if (!pattern) return false;
    if (!family.empty()) FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    // Fontconfig has its own weight scale (regular is 80, bold is 200), so weights are converted
    // on the way in and back on the way out.
    FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFromOpenType(weight));
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    // The configuration's rules and then the defaults must be applied before FcFontMatch, which
    // expects a completed pattern.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match) return false;
    bool found = false;
    const std::string path = fcString(match, FC_FILE);
    if (!path.empty()) {
        out = ResolvedFace{};
        out.path = path;
        out.family = fcString(match, FC_FAMILY);
        int index = 0;
        // The low 16 bits are the face's index in its file; the upper ones select a named instance
        // of a variable font and are dropped: 0x00020001 gives face 1.
        if (FcPatternGetInteger(match, FC_INDEX, 0, &index) == FcResultMatch && index >= 0)
            out.faceIndex = uint32_t(index & 0xFFFF);
        int fcWeight = 0;
        out.weight =
            FcPatternGetInteger(match, FC_WEIGHT, 0, &fcWeight) == FcResultMatch ? FcWeightToOpenType(fcWeight) : 400;
        int slant = 0;
        out.italic = FcPatternGetInteger(match, FC_SLANT, 0, &slant) == FcResultMatch && slant != FC_SLANT_ROMAN;
        // Installed when any of the face's family names is the one asked for
        // or one of its metric substitutes; else fontconfig merely guessed.
        std::vector<std::string> accepted{family};
        for (std::string& s : metricSubstitutes(family)) accepted.push_back(s);
        // Stays a fallback unless one of the names below is accepted. A substitute makes it
        // Installed but not exact: "arial" answered by Liberation Sans leaves `exact` false, so
        // resolve() looks at registered substitutes first.
        out.source = FontSource::Fallback;
        for (int i = 0;; ++i) {
            const std::string name = fcString(match, FC_FAMILY, i);
            if (name.empty()) break;
            for (const std::string& a : accepted)
                if (!a.empty() && asciiLower(name) == a) out.source = FontSource::Installed;
            if (!family.empty() && asciiLower(name) == family) exact = true;
        }
        found = true;
    }
    FcPatternDestroy(match);
    return found;
}

bool FontRegistry::resolve(const std::wstring& family, int32_t weight, bool italic, ResolvedFace& out) {
    if (weight <= 0) weight = 400;
    const std::string name = asciiLower(platform::os::wideToUtf8(family));
    if (resolveMemory(name, weight, italic, out)) return true;
    // Held apart from `out`, because an inexact answer is used only after the registered
    // substitutes have been tried.
    ResolvedFace installed;
    bool exact = false;
    const bool haveInstalled = resolveInstalled(name, weight, italic, installed, exact);
    if (haveInstalled && exact) {
        out = installed;
        return true;
    }
    // A registered substitute beats an inexact installed answer, so a font the program brings
    // along is preferred to whatever the system offers in its place.
    for (const std::string& substitute : metricSubstitutes(name))
        if (resolveMemory(substitute, weight, italic, out)) return true;
    if (haveInstalled) {
        out = installed;
        return true;
    }
    // No fontconfig answer: any registered face is better than none.
    if (!memory_.empty() && !memory_.front().faces.empty()) {
        // Cannot fail: the family comes from an entry that is in the list. The source is then
        // changed from Memory to Fallback, since the family is not the one asked for, while
        // `bytes` or `file` still says where the data is.
        resolveMemory(memory_.front().faces.front().family, weight, italic, out);
        out.source = FontSource::Fallback;
        return true;
    }
    return false;
}

}  // namespace platform::gfx

ORVO_REGISTER_TEST_RESET(Platform, platform::gfx::FontRegistry::resetForTests)
