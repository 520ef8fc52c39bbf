// Sized FreeType faces with GDI's sizing rules and synthetic styles.

#include "platform/gfx/text/font_face.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "platform/gfx/text/freetype/font_freetype.h"

namespace platform::gfx {

namespace {

constexpr int32_t kDefaultCellHeight = 16;
// Limits both the em height and the separately scaled em width.
constexpr float kMaxEmPixels = 2048.0f;
// The shear of a synthetic oblique, about 12 degrees, in 16.16.
constexpr FT_Fixed kObliqueShear = 0x0366A;

}  // namespace

// Holds the FreeType side of a font in one of two ways: with `face` set by create, or with `file`
// set and the face opened by get(). Code that needs the face goes through get() first; reading
// `face` directly is right only after loadGlyph has succeeded.
struct FontFace::Impl {
    FT_Face face = nullptr;
    FT_Pos boldStrength = 0;  // 26.6, added to every advance
    // Hinted advances in whole pixels by code point, emboldening included; a glyph that failed to
    // load is kept as 0.
    std::unordered_map<uint32_t, float> advances;
    // A face of a file read where it lies is made when first needed, on a
    // stream of the file at the character size found when it was created:
    // FreeType keeps the tables it looks things up in and reads a glyph's
    // outline when asked for that glyph, so the file is not held whole.
    std::shared_ptr<const FontFileSource> file;
    uint32_t faceIndex = 0;
    // The size in 26.6 pixels, kept only for a face still to be opened.
    FT_F26Dot6 charWidth = 0, charHeight = 0;
    FT_StreamRec stream{};  // the face reads through it
    // Set at the first attempt, so a file that failed is not opened again.
    bool opened = false;
    // The body runs before the members are destroyed, so the stream and file still exist while
    // FreeType closes the face.
    ~Impl() {
        if (face) FT_Done_Face(face);
    }
    // The face, made now if it is still to be made; null when it cannot be.
    FT_Face get() {
        if (face || !file || opened) return face;
        opened = true;
        FT_Library library = detail::freeType();
        // One read tells whether the file can be read at all; one that
        // cannot is not handed to each of FreeType's readers in turn.
        uint8_t tag[4];
        // The checks run in this order so that a file shorter than the tag is never read and an
        // unreadable one never reaches openSourceFace.
        if (!library || file->size() < sizeof tag || !file->read(0, tag, sizeof tag) ||
            detail::openSourceFace(library, *file, stream, FT_Long(faceIndex), &face) != 0) {
            face = nullptr;
            file.reset();
            return nullptr;
        }
        FT_Select_Charmap(face, FT_ENCODING_UNICODE);
        // At 72 dots per inch one point is one pixel, so the sizes passed here are pixels.
        if (FT_Set_Char_Size(face, charWidth, charHeight, 72, 72) != 0) {
            FT_Done_Face(face);
            face = nullptr;
            file.reset();
        }
        return face;
    }
};

FontFace::FontFace() : impl_(std::make_unique<Impl>()) {}
// Defaulted here and not in the class, because unique_ptr needs the complete Impl to delete it.
FontFace::~FontFace() = default;

// Resolves the description to a face, works out the em size from its tables, then sets the styles
// and average width. `out` is filled only at the very end and stays null on failure. For a
// deferred file, success does not mean the face opens: get() finds that out later, and glyph loads
// then fail.
Result FontFace::create(const FontDesc& desc, std::unique_ptr<FontFace>& out) {
    out.reset();
    FT_Library library = detail::freeType();
    if (!library) return RESULT_FAIL;
    std::unique_ptr<FontFace> font(new FontFace());
    font->desc_ = desc;
    // Zero or a negative weight means the normal 400; the rest is held to 1 to 1000.
    const int32_t weight = desc.weight <= 0 ? 400 : std::clamp(desc.weight, 1, 1000);
    if (!FontRegistry::instance().resolve(desc.faceName, weight, desc.italic, font->resolved_)) return RESULT_FAIL;
    const ResolvedFace& resolved = font->resolved_;
    Impl& impl = *font->impl_;
    // A file read where it lies is sized by the tables its registration
    // read; its face is made from the whole file when first needed.
    const bool deferred = !resolved.bytes && resolved.file;
    FaceSizeTables tables = resolved.tables;
    if (!deferred) {
        FT_Face face = nullptr;
        // FreeType reads a memory face from the given buffer without copying it, so the bytes must
        // outlive the face.
        const FT_Error error =
            resolved.bytes ? FT_New_Memory_Face(library, resolved.bytes->data(), FT_Long(resolved.bytes->size()),
                                                FT_Long(resolved.faceIndex), &face)
                           : FT_New_Face(library, resolved.path.c_str(), FT_Long(resolved.faceIndex), &face);
        if (error != 0 || !face) return RESULT_FAIL;
        // Stored at once, so that the failure returns below release the face through ~Impl.
        impl.face = face;
        if (!FT_IS_SCALABLE(face)) return RESULT_FAIL;
        FT_Select_Charmap(face, FT_ENCODING_UNICODE);
        tables = detail::sizeTables(face);
    }

    // GDI sizes TrueType fonts by the Windows ascent and descent of the OS/2
    // table: a positive height is their sum in pixels.
    const float unitsPerEm = float(tables.unitsPerEm ? tables.unitsPerEm : 2048);
    float cellUnits = 0.0f, ascentUnits = 0.0f;
    // The OS/2 values come first, then the face's own ascender and descender. The descender is
    // normally negative, hence the subtraction. If neither gives a positive height, the cell is
    // one em with 0.8 of it above the baseline.
    if (tables.hasOs2 && tables.winAscent + tables.winDescent > 0) {
        ascentUnits = float(tables.winAscent);
        cellUnits = float(tables.winAscent + tables.winDescent);
    } else {
        ascentUnits = float(tables.ascender);
        cellUnits = float(tables.ascender - tables.descender);
    }
    if (cellUnits <= 0.0f) {
        ascentUnits = unitsPerEm * 0.8f;
        cellUnits = unitsPerEm;
    }
    const int32_t height = desc.height == 0 ? kDefaultCellHeight : desc.height;
    // A positive height is the whole cell, a negative one the em itself. With 2048 units per em,
    // ascent 1900 and descent 500, height 24 gives em 24 * 2048 / 2400 = 20.48, ascent 19 and
    // descent 5; height -24 gives em 24. The 64-bit negation keeps the lowest int32 value from
    // overflowing.
    float em = height > 0 ? float(height) * unitsPerEm / cellUnits : float(-int64_t(height));
    em = std::clamp(em, 1.0f, kMaxEmPixels);
    font->emPixels_ = em;
    font->ascent_ = int32_t(std::lround(ascentUnits * em / unitsPerEm));
    // Taking the descent as the remainder makes ascent and descent add up to the requested height
    // exactly, which rounding both could miss by a pixel. At the em limit the height no longer
    // holds, so the descent is scaled by itself.
    if (height > 0 && em < kMaxEmPixels) {
        font->descent_ = height - font->ascent_;
    } else {
        font->descent_ = int32_t(std::lround((cellUnits - ascentUnits) * em / unitsPerEm));
    }

    float naturalAverage = 0.0f;
    if (tables.hasOs2 && tables.averageWidth > 0) naturalAverage = float(tables.averageWidth) * em / unitsPerEm;
    // A requested width stretches the glyphs sideways only. With em 16 and a natural average of 8,
    // width 4 gives an em width of 8 while the height stays 16.
    float emWidth = em;
    if (desc.width > 0 && naturalAverage > 0.0f)
        emWidth = std::clamp(em * float(desc.width) / naturalAverage, 1.0f, kMaxEmPixels);
    const FT_F26Dot6 charWidth = FT_F26Dot6(std::lround(emWidth * 64.0f));
    const FT_F26Dot6 charHeight = FT_F26Dot6(std::lround(em * 64.0f));
    if (deferred) {
        impl.file = resolved.file;
        impl.faceIndex = resolved.faceIndex;
        impl.charWidth = charWidth;
        impl.charHeight = charHeight;
    } else if (FT_Set_Char_Size(impl.face, charWidth, charHeight, 72, 72) != 0) {
        return RESULT_FAIL;
    }

    // Emboldens only when the face found is clearly lighter than asked: for 700, a face of 400 is
    // below 550 and is smeared, one of 600 is not.
    font->syntheticBold_ = weight >= 600 && resolved.weight < weight - 150;
    font->syntheticItalic_ = desc.italic && !resolved.italic;
    if (font->syntheticBold_) {
        // A whole-pixel smear, as GDI's emboldening widens each glyph.
        const FT_Pos strength = FT_Pos(std::lround(em * 64.0f / 24.0f));
        // Rounds to whole pixels in 26.6, at least one: em 48 gives 128, two pixels, and em 16
        // gives 43, raised to 64.
        impl.boldStrength = std::max<FT_Pos>(64, (strength + 32) & ~FT_Pos(63));
    }
    if (desc.width > 0) {
        font->averageWidth_ = desc.width;
    } else if (naturalAverage > 0.0f) {
        font->averageWidth_ = int32_t(std::lround(naturalAverage));
    } else {
        // This loads a glyph, so the character size and boldStrength must be set by now. For a
        // deferred file it also opens the face.
        font->averageWidth_ = int32_t(std::lround(font->advance('x')));
    }
    out = std::move(font);
    return RESULT_OK;
}

// Leaves the glyph, with synthetic styles applied, in the face's single glyph slot, where the next
// load overwrites it; callers must read it straight away. A character the font lacks has index 0,
// which loads the missing-glyph shape and still counts as success.
bool FontFace::loadGlyph(uint32_t codePoint, bool hinted) {
    FT_Face face = impl_->get();
    if (!face) return false;
    const FT_UInt index = FT_Get_Char_Index(face, codePoint);
    FT_Int32 flags = FT_LOAD_NO_BITMAP | (hinted ? FT_LOAD_DEFAULT : FT_LOAD_NO_HINTING);
    if (FT_Load_Glyph(face, index, flags) != 0) return false;
    FT_GlyphSlot slot = face->glyph;
    if (slot->format != FT_GLYPH_FORMAT_OUTLINE) return true;
    if (syntheticBold_ && slot->outline.n_points > 0) {
        const FT_Pos strength = impl_->boldStrength;
        // Only the outline is widened here; the slot's advance stays as it was, which is why the
        // callers add boldStrength themselves.
        FT_Outline_EmboldenXY(&slot->outline, strength, 0);
        // Emboldening grows the outline both ways; keep the left bearing.
        FT_Outline_Translate(&slot->outline, strength / 2, 0);
    }
    if (syntheticItalic_) {
        // Shifts each point sideways by about 0.21 of its height, so the baseline stays put and a
        // point 10 pixels up moves about 2 to the right.
        FT_Matrix shear{0x10000, kObliqueShear, 0, 0x10000};
        FT_Outline_Transform(&slot->outline, &shear);
    }
    return true;
}

float FontFace::advance(uint32_t codePoint) {
    auto it = impl_->advances.find(codePoint);
    if (it != impl_->advances.end()) return it->second;
    float value = 0.0f;
    if (loadGlyph(codePoint, true)) {
        FT_Pos adv = impl_->face->glyph->advance.x;
        // A zero advance, as combining marks have, stays zero so that emboldening does not push
        // them apart from their base.
        if (adv != 0) adv += impl_->boldStrength;
        // Rounds to the nearest whole pixel: 486 in 26.6, about 7.6 pixels, becomes 512, which is
        // 8.
        value = float((adv + 32) & ~FT_Pos(63)) / 64.0f;
    }
    impl_->advances.emplace(codePoint, value);
    return value;
}

// Returns the adjustment in pixels to add between the two characters, negative to draw them
// closer. It is 0 when the description did not ask for kerning, the face has none or the lookup
// fails.
float FontFace::kerning(uint32_t left, uint32_t right) {
    if (!desc_.kerning) return 0.0f;
    FT_Face face = impl_->get();
    if (!face || !FT_HAS_KERNING(face)) return 0.0f;
    FT_Vector delta{0, 0};
    if (FT_Get_Kerning(face, FT_Get_Char_Index(face, left), FT_Get_Char_Index(face, right), FT_KERNING_DEFAULT,
                       &delta) != 0)
        return 0.0f;
    return float(delta.x) / 64.0f;
}

// Although const, this may open a deferred face. Index 0 is the missing glyph, so it counts as
// absent.
bool FontFace::hasGlyph(uint32_t codePoint) const {
    FT_Face face = impl_->get();
    return face && FT_Get_Char_Index(face, codePoint) != 0;
}

// One entry per code point, so the entry for c is at c - first; a glyph that cannot be loaded
// keeps its default entry to hold that order.
std::vector<AbcWidths> FontFace::abcWidths(uint32_t first, uint32_t last) {
    std::vector<AbcWidths> result;
    if (last < first) return result;
    result.reserve(size_t(last - first) + 1);
    // The loop ends by comparing after the work, because a test of c <= last would never fail when
    // last is the highest uint32 value.
    for (uint32_t c = first;; ++c) {
        AbcWidths abc;
        if (loadGlyph(c, false)) {
            FT_GlyphSlot slot = impl_->face->glyph;
            // The linear advance is 16.16 and unrounded, unlike the whole pixels advance() gives,
            // so it is paired with an unhinted outline.
            float adv = float(slot->linearHoriAdvance) / 65536.0f;
            if (adv != 0.0f) adv += float(impl_->boldStrength) / 64.0f;
            if (slot->format == FT_GLYPH_FORMAT_OUTLINE && slot->outline.n_points > 0) {
                FT_BBox box;
                FT_Outline_Get_CBox(&slot->outline, &box);
                abc.a = float(box.xMin) / 64.0f;
                abc.b = float(box.xMax - box.xMin) / 64.0f;
            }
            // The remainder makes the three widths add up to the advance: 10 with a 1 and b 8
            // leaves 1, and with b 10 leaves -1, a glyph reaching past its advance.
            abc.c = adv - abc.a - abc.b;
        }
        result.push_back(abc);
        if (c == last) break;
    }
    return result;
}

std::vector<UnicodeRange> FontFace::unicodeRanges() const {
    std::vector<uint32_t> codes;
    FT_Face face = impl_->get();
    if (!face) return {};
    FT_UInt index = 0;
    for (FT_ULong c = FT_Get_First_Char(face, &index); index != 0; c = FT_Get_Next_Char(face, c, &index))
        if (c < 0x10000) codes.push_back(uint32_t(c));
    // Merging looks only at the last range, so the codes must be in ascending order without
    // repeats.
    std::sort(codes.begin(), codes.end());
    codes.erase(std::unique(codes.begin(), codes.end()), codes.end());
    std::vector<UnicodeRange> ranges;
    for (uint32_t c : codes) {
        // low + count is the first code after the range. Codes 65, 66, 67, 70 become {65, 3} and
        // {70, 1}.
        if (!ranges.empty() && ranges.back().low + ranges.back().count == c)
            ++ranges.back().count;
        else
            ranges.push_back({c, 1});
    }
    return ranges;
}

bool FontFace::rasterize(uint32_t codePoint, GlyphBitmap& out) {
    out = GlyphBitmap{};
    if (!loadGlyph(codePoint, true)) return false;
    FT_GlyphSlot slot = impl_->face->glyph;
    // Rounded in the same way as advance(), so the bitmap's advance agrees with the one used for
    // layout.
    FT_Pos adv = slot->advance.x;
    if (adv != 0) adv += impl_->boldStrength;
    out.advance = float((adv + 32) & ~FT_Pos(63)) / 64.0f;
    // A blank glyph such as a space is a success with its advance set and no pixels; callers tell
    // it by the zero width.
    if (slot->format == FT_GLYPH_FORMAT_OUTLINE && slot->outline.n_points == 0) return true;
    // Turns the slot's outline into a bitmap in place, so the bitmap fields are valid only from
    // here on.
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return false;
    const FT_Bitmap& bitmap = slot->bitmap;
    out.width = int32_t(bitmap.width);
    out.height = int32_t(bitmap.rows);
    out.left = slot->bitmap_left;
    out.top = slot->bitmap_top;
    // Rows are stored without the padding a pitch may add, width bytes each, which is what
    // GlyphAtlas::insert takes.
    out.coverage.assign(size_t(out.width) * size_t(out.height), 0);
    for (int32_t y = 0; y < out.height; ++y) {
        // A negative pitch stores the rows bottom-up.
        const unsigned char* row = bitmap.pitch >= 0
                                       ? bitmap.buffer + size_t(y) * size_t(bitmap.pitch)
                                       : bitmap.buffer + size_t(out.height - 1 - y) * size_t(-bitmap.pitch);
        for (int32_t x = 0; x < out.width; ++x) {
            uint8_t value = 0;
            if (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY) {
                // Fewer grey levels are stretched to the full range: with 17 levels, 8 becomes 8 *
                // 255 / 16 = 127.
                value = uint8_t(bitmap.num_grays == 256 ? row[x] : row[x] * 255 / std::max(1, bitmap.num_grays - 1));
            } else if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO) {
                // The leftmost pixel is the highest bit: x 10 is byte 1, mask 0x20.
                value = (row[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
            }
            out.coverage[size_t(y) * size_t(out.width) + size_t(x)] = value;
        }
    }
    return true;
}

}  // namespace platform::gfx
