#pragma once
// Where font faces come from: font files registered from memory for the
// process (the engine's font resources), then the fonts installed on the
// system, found through fontconfig. One registry per process; tests reset it.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace platform::gfx {

// A registration of font file bytes; 0 means nothing was registered.
using FontMemoryHandle = uint32_t;

// A font file read where it lies (a font packed in an archive): registering
// it reads only the tables that name and size its faces, and a face made
// from it reads the file as FreeType asks when it first needs a glyph: the
// tables it looks things up in, and each glyph's outline when that glyph is
// first drawn. Faces may read it from several threads at once.
class FontFileSource {
public:
    virtual ~FontFileSource() = default;
    virtual uint64_t size() const = 0;
    // Reads `count` bytes at `offset`; false when they cannot all be read.
    virtual bool read(uint64_t offset, void* out, size_t count) const = 0;
};

enum class FontSource {
    Memory,     // a registered font file of the requested family
    Installed,  // an installed font of the family, or a metric-compatible substitute
    Fallback,   // fontconfig's best guess for an unknown family
};

// The size tables of a face as FreeType reads them: what sizes a FontFace
// without opening the face's file.
struct FaceSizeTables {
    uint16_t unitsPerEm = 0;
    int16_t ascender = 0, descender = 0;
    bool hasOs2 = false;  // an OS/2 table of a known version
    uint16_t winAscent = 0, winDescent = 0;
    int16_t averageWidth = 0;  // OS/2 xAvgCharWidth
};

// The face a font request resolved to. `bytes` is set for memory fonts (and
// keeps them alive for the face, also after they are unregistered), `file`
// instead for those registered from a FontFileSource; `path` for installed
// ones.
struct ResolvedFace {
    FontSource source = FontSource::Fallback;
    std::string family;  // UTF-8, as the face names itself
    std::string path;
    uint32_t faceIndex = 0;
    std::shared_ptr<const std::vector<uint8_t>> bytes;
    std::shared_ptr<const FontFileSource> file;
    FaceSizeTables tables;  // memory fonts
    int32_t weight = 400;   // of the face itself (100..900)
    bool italic = false;    // the face is italic or oblique itself
};

class FontRegistry {
public:
    static FontRegistry& instance();
    // Drops every memory registration. Tests.
    static void resetForTests();

    // Registers a font file (TrueType, OpenType, a collection) from memory;
    // the bytes are copied. Returns 0 when FreeType cannot read it; else
    // `faceCount` is the number of faces it holds.
    FontMemoryHandle addMemoryFont(const void* data, size_t size, uint32_t& faceCount);
    // The same, keeping the given bytes instead of a copy.
    FontMemoryHandle addMemoryFont(std::vector<uint8_t>&& data, uint32_t& faceCount);
    // The same for a file read where it lies: only the tables naming its
    // faces are read now, the rest when a face made from it needs glyphs.
    FontMemoryHandle addFontFile(std::shared_ptr<const FontFileSource> source, uint32_t& faceCount);
    // False for 0 or an unknown handle. Fonts already made from it stay usable.
    bool removeMemoryFont(FontMemoryHandle handle);
    size_t memoryFontCount() const { return memory_.size(); }

    // Resolves a family name (UTF-16 as the engine holds it, compared
    // without regard to A-Z case) for a weight (100..900) and italic: the
    // memory fonts first (the family itself, then its metric-compatible
    // substitutes, e.g. "Liberation Sans" for "Arial"), then fontconfig.
    // Among faces of a family the closest weight and matching slant win.
    // False only when no face at all can be found.
    bool resolve(const std::wstring& family, int32_t weight, bool italic, ResolvedFace& out);

    // Families known to share metrics with `family` (lower-case ASCII),
    // nearest first; empty for others.
    static std::vector<std::string> metricSubstitutes(const std::string& family);

private:
    struct MemoryFace {
        std::string family;  // lower case, for matching
        std::string displayFamily;
        uint32_t faceIndex = 0;
        int32_t weight = 400;
        bool italic = false;
        FaceSizeTables tables;
    };
    struct MemoryFont {
        FontMemoryHandle handle = 0;
        std::shared_ptr<const std::vector<uint8_t>> bytes;
        std::shared_ptr<const FontFileSource> file;
        std::vector<MemoryFace> faces;
    };
    FontRegistry() = default;
    // Lists the scalable faces `openFace` (a face index, or -1 for the
    // file's face count) can open into `font`; their number.
    template <class OpenFace>
    static uint32_t listFaces(OpenFace openFace, MemoryFont& font);
    FontMemoryHandle add(MemoryFont&& font);
    bool resolveMemory(const std::string& family, int32_t weight, bool italic, ResolvedFace& out) const;
    bool resolveInstalled(const std::string& family, int32_t weight, bool italic, ResolvedFace& out, bool& exact) const;

    std::vector<MemoryFont> memory_;
    FontMemoryHandle nextHandle_ = 1;
};

}  // namespace platform::gfx
