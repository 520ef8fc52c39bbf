// Font faces without a device: where a family resolves to (memory fonts
// first, installed fonts, substitutes, fallback), GDI's cell and character
// heights, synthetic styles and the glyph services of the bitmap-font
// generator. Uses the DejaVu fonts the project installs.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "platform/gfx/text/font_face.h"
#include "platform/gfx/text/font_registry.h"

namespace platform::gfx {
namespace {

// Reads the whole file unchanged, in binary mode. A file that cannot be opened, or an empty path,
// gives an empty vector instead of an error, so callers check the size or let the registry refuse
// the bytes.
std::vector<uint8_t> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A font file read through the source interface, counting the bytes read;
// every read fails once `failing` is set.
class FontFaceCountingSource : public FontFileSource {
public:
    explicit FontFaceCountingSource(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
    uint64_t size() const override { return bytes_.size(); }
    // Copies the full count or nothing at all. The offset is checked first, so the subtraction
    // cannot wrap below zero, and the count is compared with what remains, because offset + count
    // could overflow. With 1000 bytes, a read of 20 at offset 990 fails since 10 remain.
    bool read(uint64_t offset, void* out, size_t count) const override {
        ++readCalls;
        if (failing || offset > bytes_.size() || count > bytes_.size() - offset) return false;
        std::memcpy(out, bytes_.data() + offset, count);
        bytesRead += count;
        return true;
    }
    // The counters are mutable because the interface declares read as const.
    mutable uint64_t bytesRead = 0;
    mutable uint64_t readCalls = 0;  // failed ones too
    // Switched on by a test after a face exists, to act out a file that is lost while in use.
    bool failing = false;

private:
    std::vector<uint8_t> bytes_;
};

// The registry is one shared instance, so a font registered by one test would be found by the
// next. The reset before and after each test keeps them independent, and tests also call it
// halfway to start over with no memory fonts.
class FontFaceTest : public ::testing::Test {
protected:
    void SetUp() override { FontRegistry::resetForTests(); }
    void TearDown() override { FontRegistry::resetForTests(); }

    // The installed file of a family, or empty when it is not installed.
    static std::string installedFile(const std::wstring& family, int32_t weight = 400) {
        ResolvedFace face;
        // Resolving can also succeed with a memory font or a fallback, neither of which is the
        // installed file asked for. While the family is registered from memory this function
        // therefore returns an empty path, so tests look paths up before they register. A metric
        // substitute does count as installed.
        if (!FontRegistry::instance().resolve(family, weight, false, face) || face.source != FontSource::Installed)
            return {};
        return face.path;
    }
    // Registers the contents of a file and returns its handle, 0 on failure. The bytes are freed
    // on return while the font stays registered, so the registry must hold a copy of its own.
    FontMemoryHandle registerFile(const std::string& path, uint32_t& faces) {
        const std::vector<uint8_t> bytes = readFile(path);
        return FontRegistry::instance().addMemoryFont(bytes.data(), bytes.size(), faces);
    }
    // Uses EXPECT because a fatal assertion needs a function that returns void. After a failure
    // the result may be null, so callers assert on it before using the face.
    std::unique_ptr<FontFace> makeFace(FontDesc desc) {
        std::unique_ptr<FontFace> face;
        EXPECT_EQ(FontFace::create(desc, face), RESULT_OK);
        return face;
    }
};

TEST_F(FontFaceTest, InstalledFamiliesResolveWithoutRegardToCase) {
    for (const wchar_t* name : {L"DejaVu Sans", L"dejavu SANS"}) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(name)));
        ResolvedFace face;
        ASSERT_TRUE(FontRegistry::instance().resolve(name, 400, false, face));
        EXPECT_EQ(face.source, FontSource::Installed);
        // The name reported is the font's own spelling, not the one asked for.
        EXPECT_EQ(face.family, "DejaVu Sans");
        EXPECT_FALSE(face.path.empty());
        // An installed face is described by its path and carries no bytes; for a memory font the
        // bytes are set, as checked further below.
        EXPECT_FALSE(face.bytes);
    }
    ResolvedFace bold;
    ASSERT_TRUE(FontRegistry::instance().resolve(L"DejaVu Sans", 700, false, bold));
    EXPECT_EQ(bold.weight, 700);
}

TEST_F(FontFaceTest, UnknownFamilyFallsBackToAUsableFace) {
    ResolvedFace face;
    // Resolving an unknown name still succeeds, and the source is what tells a fallback from a
    // real match.
    ASSERT_TRUE(FontRegistry::instance().resolve(L"No Such Family 4711", 400, false, face));
    EXPECT_EQ(face.source, FontSource::Fallback);
    EXPECT_FALSE(face.path.empty());
    FontDesc desc;
    desc.faceName = L"No Such Family 4711";
    desc.height = 20;
    auto font = makeFace(desc);
    ASSERT_TRUE(font);
    EXPECT_EQ(font->cellHeight(), 20);
}

TEST_F(FontFaceTest, MemoryFontsComeFirstUntilRemoved) {
    const std::string mono = installedFile(L"DejaVu Sans Mono");
    ASSERT_FALSE(mono.empty());
    uint32_t faces = 0;
    const FontMemoryHandle handle = registerFile(mono, faces);
    ASSERT_NE(handle, 0u);
    EXPECT_EQ(faces, 1u);

    ResolvedFace face;
    ASSERT_TRUE(FontRegistry::instance().resolve(L"DejaVu Sans Mono", 400, false, face));
    EXPECT_EQ(face.source, FontSource::Memory);
    EXPECT_TRUE(face.bytes);

    // A face made from memory keeps working after its registration is gone.
    FontDesc desc;
    desc.faceName = L"DejaVu Sans Mono";
    desc.height = 16;
    auto font = makeFace(desc);
    ASSERT_TRUE(font);
    // The face has to be made while the registration stands; the test is about what happens to it
    // afterwards.
    EXPECT_EQ(font->resolved().source, FontSource::Memory);

    // The first removal succeeds and the second is refused, since the handle is used up. 0 is the
    // failure value of registration and is never a valid handle.
    EXPECT_TRUE(FontRegistry::instance().removeMemoryFont(handle));
    EXPECT_FALSE(FontRegistry::instance().removeMemoryFont(handle));
    EXPECT_FALSE(FontRegistry::instance().removeMemoryFont(0));
    GlyphBitmap glyph;
    // The glyph is drawn after the removal, so the face must share ownership of the font bytes and
    // not merely point into the registry.
    EXPECT_TRUE(font->rasterize('M', glyph));
    EXPECT_GT(glyph.width, 0);

    // The same request goes back to the installed font once nothing in memory matches it.
    ASSERT_TRUE(FontRegistry::instance().resolve(L"DejaVu Sans Mono", 400, false, face));
    EXPECT_EQ(face.source, FontSource::Installed);
}

TEST_F(FontFaceTest, BrokenFontBytesAreRefused) {
    const std::vector<uint8_t> garbage(1000, 0x5A);
    // Starts at a value other than 0, so the check below proves that a failed call sets the count.
    uint32_t faces = 7;
    EXPECT_EQ(FontRegistry::instance().addMemoryFont(garbage.data(), garbage.size(), faces), 0u);
    EXPECT_EQ(faces, 0u);
    EXPECT_EQ(FontRegistry::instance().addMemoryFont(nullptr, 0, faces), 0u);
    // A truncated font file.
    std::vector<uint8_t> cut = readFile(installedFile(L"DejaVu Sans"));
    // If the font is not installed the vector is empty, and resize would then fill it with zeros
    // and test something else.
    ASSERT_GT(cut.size(), 100u);
    // Unlike the garbage above, this starts as a real font. A font file opens with a 12-byte
    // header and 16-byte table records, so 100 bytes hold five whole records and none of the
    // tables themselves.
    cut.resize(100);
    EXPECT_EQ(FontRegistry::instance().addMemoryFont(cut.data(), cut.size(), faces), 0u);
    EXPECT_EQ(FontRegistry::instance().memoryFontCount(), 0u);
}

TEST_F(FontFaceTest, MemoryFacesAreChosenByWeight) {
    // Both paths are fetched before anything is registered, because registered faces would hide
    // the installed ones.
    const std::string regular = installedFile(L"DejaVu Sans", 400), bold = installedFile(L"DejaVu Sans", 700);
    // Without an installed bold both lookups could give the same file, and the choice by weight
    // would prove nothing.
    ASSERT_NE(regular, bold);
    uint32_t faces = 0;
    ASSERT_NE(registerFile(regular, faces), 0u);
    ASSERT_NE(registerFile(bold, faces), 0u);
    // Both files belong to one family and come from memory, so the weight is all that can tell
    // them apart.
    for (int32_t weight : {400, 700}) {
        ResolvedFace face;
        ASSERT_TRUE(FontRegistry::instance().resolve(L"DejaVu Sans", weight, false, face));
        EXPECT_EQ(face.source, FontSource::Memory);
        EXPECT_EQ(face.weight, weight);
    }
}

TEST_F(FontFaceTest, ArialResolvesToAMetricSubstitute) {
    // Substitutes are listed in lower case, the preferred one first. A family without a metric
    // match gets an empty list.
    EXPECT_EQ(FontRegistry::metricSubstitutes("Arial").front(), "liberation sans");
    EXPECT_TRUE(FontRegistry::metricSubstitutes("Comic Sans MS").empty());
    ResolvedFace face;
    ASSERT_TRUE(FontRegistry::instance().resolve(L"Arial", 400, false, face));
    // With a real Arial there is nothing to substitute, so the rest of the test would not apply.
    if (face.family == "Arial") GTEST_SKIP() << "a real Arial is installed";
    const std::string liberation = installedFile(L"Liberation Sans");
    if (liberation.empty()) GTEST_SKIP() << "Liberation Sans is not installed";
    EXPECT_EQ(face.source, FontSource::Installed);
    // A registered substitute beats the installed one.
    uint32_t faces = 0;
    // The path was looked up above, before this call, while the installed file was still the one
    // found.
    ASSERT_NE(registerFile(liberation, faces), 0u);
    ASSERT_TRUE(FontRegistry::instance().resolve(L"arial", 400, false, face));
    EXPECT_EQ(face.source, FontSource::Memory);
    // The face reports the family it really comes from, not the Arial that was asked for.
    EXPECT_EQ(face.family, "Liberation Sans");
}

// A positive height fixes the whole cell, ascent plus descent, and the em size follows from it; a
// negative one fixes the em size. With 21 the cell is 21 pixels and the em smaller; with -21 the
// em is 21 and the cell larger.
TEST_F(FontFaceTest, PositiveHeightIsTheCellNegativeTheCharacter) {
    for (int32_t h : {8, 15, 21, 33, 64}) {
        SCOPED_TRACE(h);
        FontDesc desc;
        desc.faceName = L"DejaVu Sans";
        desc.height = h;
        auto cell = makeFace(desc);
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->cellHeight(), h);
        // The line height equals the cell height here, with no extra gap between lines.
        EXPECT_EQ(cell->lineHeight(), h);
        EXPECT_LT(cell->emPixels(), float(h));  // DejaVu's cell is taller than its em
        desc.height = -h;
        auto em = makeFace(desc);
        ASSERT_TRUE(em);
        EXPECT_FLOAT_EQ(em->emPixels(), float(h));
        EXPECT_GT(em->cellHeight(), h);
        EXPECT_GT(em->ascent(), em->descent());
    }
    FontDesc zero;
    zero.faceName = L"DejaVu Sans";
    zero.height = 0;
    // A height of 0 asks for the default size, a cell of 16 pixels.
    EXPECT_EQ(makeFace(zero)->cellHeight(), 16);
    FontDesc huge;
    huge.faceName = L"DejaVu Sans";
    huge.height = 1000000;
    auto big = makeFace(huge);
    ASSERT_TRUE(big);
    // An oversized request is reduced to an em of at most 2048 pixels instead of being refused.
    EXPECT_LE(big->emPixels(), 2048.0f);
}

TEST_F(FontFaceTest, WidthStretchesTheFace) {
    FontDesc desc;
    desc.faceName = L"DejaVu Sans";
    desc.height = 20;
    auto natural = makeFace(desc);
    // The width is the wanted average character width, not a factor, so the natural average is
    // measured first and then doubled.
    desc.width = natural->averageCharWidth() * 2;
    auto wide = makeFace(desc);
    EXPECT_EQ(wide->averageCharWidth(), desc.width);
    // Advances are whole pixels, and doubling the natural one doubles its rounding error as well,
    // hence the tolerance of 2.
    EXPECT_NEAR(wide->advance('m'), natural->advance('m') * 2.0f, 2.0f);
    EXPECT_EQ(wide->cellHeight(), 20);
}

TEST_F(FontFaceTest, MissingStylesAreSynthesised) {
    // Only the regular face is registered: bold and italic are made from it.
    uint32_t faces = 0;
    // The path is found before the registration takes effect. From then on the memory font hides
    // the installed family, so even a request for weight 700 gets the regular face and its style
    // has to be synthesised.
    ASSERT_NE(registerFile(installedFile(L"DejaVu Sans", 400), faces), 0u);
    FontDesc desc;
    desc.faceName = L"DejaVu Sans";
    desc.height = 30;
    auto regular = makeFace(desc);
    EXPECT_FALSE(regular->syntheticBold());
    EXPECT_FALSE(regular->syntheticItalic());
    desc.weight = 700;
    desc.italic = true;
    auto styled = makeFace(desc);
    EXPECT_TRUE(styled->syntheticBold());
    EXPECT_TRUE(styled->syntheticItalic());
    // The thicker stem needs room, so synthetic bold widens the advance by at least a pixel;
    // otherwise letters would run into each other.
    EXPECT_GE(styled->advance('l'), regular->advance('l') + 1.0f);

    GlyphBitmap plain, bold;
    ASSERT_TRUE(regular->rasterize('l', plain));
    ASSERT_TRUE(styled->rasterize('l', bold));
    // The stem is wider and slanted, so the image is wider.
    EXPECT_GT(bold.width, plain.width + 1);

    // An installed bold face is used as it is.
    FontRegistry::resetForTests();
    // The weight stays 700 from above. Italic is cleared so that this part depends on the bold
    // face alone.
    desc.italic = false;
    auto realBold = makeFace(desc);
    EXPECT_FALSE(realBold->syntheticBold());
    EXPECT_EQ(realBold->resolved().weight, 700);
}

TEST_F(FontFaceTest, AbcWidthsAddUpToTheAdvance) {
    FontDesc desc;
    desc.faceName = L"DejaVu Sans";
    desc.height = 24;
    auto font = makeFace(desc);
    // Both ends are included, which makes 95 entries, and character c is found at index c - 0x20.
    const std::vector<AbcWidths> abc = font->abcWidths(0x20, 0x7E);
    ASSERT_EQ(abc.size(), size_t(0x7E - 0x20 + 1));
    // Starts after the space, which has no ink and would fail the check on b.
    for (uint32_t c = 0x21; c <= 0x7E; ++c) {
        SCOPED_TRACE(c);
        const AbcWidths& w = abc[c - 0x20];
        EXPECT_GT(w.b, 0.0f);
        // Unhinted sum against the hinted whole-pixel advance as drawn.
        EXPECT_NEAR(w.a + w.b + w.c, font->advance(c), 1.0f);
    }
    const AbcWidths& space = abc[0];
    // A blank glyph has no ink to measure from, so its whole advance is put into c and the sum
    // still matches.
    EXPECT_EQ(space.a, 0.0f);
    EXPECT_EQ(space.b, 0.0f);
    EXPECT_NEAR(space.c, font->advance(' '), 1.0f);
    // 'W' is wider than 'i', and 'i' has ink on both sides of it.
    EXPECT_GT(abc['W' - 0x20].b, abc['i' - 0x20].b);
    EXPECT_GT(abc['i' - 0x20].a, 0.0f);
    EXPECT_GT(abc['i' - 0x20].c, 0.0f);
    // A range whose end lies before its start gives an empty list.
    EXPECT_TRUE(font->abcWidths(10, 9).empty());
}

TEST_F(FontFaceTest, UnicodeRangesCoverLatin1AndAreMerged) {
    FontDesc desc;
    desc.faceName = L"DejaVu Sans";
    auto font = makeFace(desc);
    const std::vector<UnicodeRange> ranges = font->unicodeRanges();
    ASSERT_FALSE(ranges.empty());
    // A range is half open: low + count is the first code point after it.
    auto covered = [&](uint32_t c) {
        return std::any_of(ranges.begin(), ranges.end(),
                           [c](const UnicodeRange& r) { return c >= r.low && c < r.low + r.count; });
    };
    for (uint32_t c = 0x20; c <= 0x7E; ++c) EXPECT_TRUE(covered(c)) << c;
    // Starts at 0xA0 because 0x7F to 0x9F are control codes, for which a font need not have
    // glyphs.
    for (uint32_t c = 0xA0; c <= 0xFF; ++c) EXPECT_TRUE(covered(c)) << c;
    EXPECT_TRUE(covered(0x20AC));  // euro sign
    EXPECT_TRUE(covered(0x221E));  // infinity
    for (size_t i = 1; i < ranges.size(); ++i) {
        // Sorted, and neighbours are not adjacent (else they would be one run).
        EXPECT_GT(ranges[i].low, ranges[i - 1].low + ranges[i - 1].count);
    }
    // Nothing beyond 0xFFFF is listed, even if the font has glyphs there.
    EXPECT_LE(ranges.back().low + ranges.back().count, 0x10000u);
    // This code point is for private use and may or may not be in the font; what matters is that
    // both queries agree.
    EXPECT_EQ(covered(0xE000), font->hasGlyph(0xE000));
}

TEST_F(FontFaceTest, RasterisedGlyphs) {
    FontDesc desc;
    desc.faceName = L"DejaVu Sans";
    desc.height = 32;
    auto font = makeFace(desc);
    GlyphBitmap a;
    ASSERT_TRUE(font->rasterize('A', a));
    EXPECT_GT(a.width, 10);
    EXPECT_GT(a.height, 15);
    // One coverage byte per pixel, with rows packed and no padding at their ends.
    ASSERT_EQ(a.coverage.size(), size_t(a.width) * size_t(a.height));
    EXPECT_EQ(*std::max_element(a.coverage.begin(), a.coverage.end()), 255);
    // Sits on the baseline and reaches up to about the cap height.
    EXPECT_EQ(a.top, a.height);
    EXPECT_LE(a.top, font->ascent());
    EXPECT_EQ(a.advance, font->advance('A'));

    GlyphBitmap g;
    ASSERT_TRUE(font->rasterize('g', g));
    EXPECT_LT(g.top, g.height);  // descends below the baseline

    GlyphBitmap space;
    // Drawing a blank succeeds with an empty image, so callers must take false as a failure and
    // not as "nothing to draw".
    ASSERT_TRUE(font->rasterize(' ', space));
    EXPECT_EQ(space.width, 0);
    EXPECT_TRUE(space.coverage.empty());
    EXPECT_GT(space.advance, 0.0f);
}

// What a face gives, to compare a face read from a source with one read
// from memory.
struct FontFaceReadings {
    int32_t ascent = 0, descent = 0, averageWidth = 0;
    float em = 0.0f;
    bool bold = false, italic = false;
    std::vector<float> advances;
    std::vector<std::vector<uint8_t>> images;
    std::vector<int32_t> placements;
    std::vector<float> abc;
    std::vector<UnicodeRange> ranges;
    // Compares all members exactly, floats included, so two readings are equal only if the faces
    // behave alike to the last bit. A new member is covered without further code.
    bool operator==(const FontFaceReadings&) const = default;
};

FontFaceReadings fontFaceReadings(FontFace& face) {
    FontFaceReadings r;
    r.ascent = face.ascent();
    r.descent = face.descent();
    r.averageWidth = face.averageCharWidth();
    r.em = face.emPixels();
    r.bold = face.syntheticBold();
    r.italic = face.syntheticItalic();
    // A capital, a letter with a descender, a blank and two characters outside ASCII, so that
    // different parts of the font's tables are used.
    for (uint32_t c : {uint32_t('A'), uint32_t('g'), uint32_t(' '), 0xE4u, 0x20ACu}) {
        r.advances.push_back(face.advance(c));
        GlyphBitmap glyph;
        EXPECT_TRUE(face.rasterize(c, glyph));
        r.images.push_back(glyph.coverage);
        r.placements.insert(r.placements.end(), {glyph.width, glyph.height, glyph.left, glyph.top});
    }
    for (const AbcWidths& w : face.abcWidths('a', 'f')) r.abc.insert(r.abc.end(), {w.a, w.b, w.c});
    r.ranges = face.unicodeRanges();
    return r;
}

TEST_F(FontFaceTest, FacesOfAFileReadWhereItLiesMatchFacesReadFromMemory) {
    const std::vector<uint8_t> bytes = readFile(installedFile(L"DejaVu Sans"));
    // Guards against a missing font and makes sure that half the file, the limit used below, is a
    // large amount.
    ASSERT_GT(bytes.size(), 100000u);
    FontDesc regular;
    regular.faceName = L"DejaVu Sans";
    regular.height = 20;
    // Only the regular face gets registered, so this one has synthetic bold and italic, and it is
    // sized by its em. Together with the plain and the stretched one it covers the ways a face can
    // be altered.
    FontDesc styled = regular;
    styled.height = -31;
    styled.weight = 700;
    styled.italic = true;
    FontDesc stretched = regular;
    stretched.width = 17;
    const FontDesc descs[] = {regular, styled, stretched};

    // The test keeps its own pointer to the source it hands to the registry, to go on reading the
    // counters.
    auto source = std::make_shared<FontFaceCountingSource>(bytes);
    uint32_t faces = 0;
    ASSERT_NE(FontRegistry::instance().addFontFile(source, faces), 0u);
    EXPECT_EQ(faces, 1u);
    ResolvedFace resolved;
    ASSERT_TRUE(FontRegistry::instance().resolve(L"DejaVu Sans", 400, false, resolved));
    EXPECT_EQ(resolved.source, FontSource::Memory);
    EXPECT_TRUE(resolved.file);

    // Registering reads a few tables, sizing a face nothing more.
    const uint64_t registered = source->bytesRead;
    EXPECT_LT(registered, bytes.size() / 2);
    std::vector<std::unique_ptr<FontFace>> fromSource;
    for (const FontDesc& desc : descs) fromSource.push_back(makeFace(desc));
    ASSERT_TRUE(fromSource.back());
    // All three faces were sized without a single further byte, so what sizing needs must be kept
    // from the registration.
    EXPECT_EQ(source->bytesRead, registered);
    // The first glyphs read the tables looked things up in and their own
    // outlines, not the whole file (the face holds what it read, not the
    // file).
    const uint64_t beforeGlyphs = source->bytesRead;
    // The readings are taken now, while the source is registered, and kept for comparison with the
    // second set of faces.
    std::vector<FontFaceReadings> lazy;
    for (auto& face : fromSource) lazy.push_back(fontFaceReadings(*face));
    EXPECT_GT(source->bytesRead, beforeGlyphs);
    EXPECT_LT(source->bytesRead - beforeGlyphs, bytes.size() / 2);

    // Without the reset the source would still be registered, and the faces made below might come
    // from it rather than from the plain bytes.
    FontRegistry::resetForTests();
    ASSERT_NE(FontRegistry::instance().addMemoryFont(bytes.data(), bytes.size(), faces), 0u);
    for (size_t i = 0; i < std::size(descs); ++i) {
        SCOPED_TRACE(i);
        auto eager = makeFace(descs[i]);
        ASSERT_TRUE(eager);
        // A mismatch shows which of the three descriptions differs, through the trace, but not
        // which reading.
        EXPECT_TRUE(lazy[i] == fontFaceReadings(*eager));
    }
}

TEST_F(FontFaceTest, AFileThatCannotBeReadLaterLeavesItsFacesBlank) {
    const std::vector<uint8_t> bytes = readFile(installedFile(L"DejaVu Sans"));
    auto source = std::make_shared<FontFaceCountingSource>(bytes);
    uint32_t faces = 0;
    ASSERT_NE(FontRegistry::instance().addFontFile(source, faces), 0u);
    FontDesc desc;
    desc.faceName = L"DejaVu Sans";
    desc.height = 20;
    auto font = makeFace(desc);
    ASSERT_TRUE(font);
    // Set only after the face exists, so registration and sizing have already succeeded.
    source->failing = true;
    const uint64_t callsBefore = source->readCalls;
    // The sizes stay; glyphs are not there, and asking again reads nothing.
    EXPECT_EQ(font->cellHeight(), 20);
    for (int round = 0; round < 2; ++round) {
        GlyphBitmap glyph;
        EXPECT_FALSE(font->rasterize('A', glyph));
        // Asks for a different letter than the line above: the failure must be remembered for the
        // whole face, not for single glyphs.
        EXPECT_EQ(font->advance('B'), 0.0f);
        EXPECT_FALSE(font->hasGlyph('A'));
        EXPECT_TRUE(font->unicodeRanges().empty());
        // The list keeps one entry per requested character even when nothing can be read, so
        // callers may still index it by character.
        EXPECT_EQ(font->abcWidths('a', 'b').size(), 2u);
    }
    // Two rounds of five queries cost one failed read in all; after that the face answers without
    // touching the file.
    EXPECT_EQ(source->readCalls, callsBefore + 1);
    // A file that cannot be read, or is no font, is not registered.
    FontRegistry::resetForTests();
    // The source is still set to fail, so registration is refused; the count, 1 since the first
    // registration, goes back to 0.
    EXPECT_EQ(FontRegistry::instance().addFontFile(source, faces), 0u);
    EXPECT_EQ(faces, 0u);
    // This source can be read but holds no font, the next one has no bytes at all, and after that
    // the pointer itself is null. All of them are refused with 0 and leave nothing registered.
    auto garbage = std::make_shared<FontFaceCountingSource>(std::vector<uint8_t>(1000, 0x5A));
    EXPECT_EQ(FontRegistry::instance().addFontFile(garbage, faces), 0u);
    auto empty = std::make_shared<FontFaceCountingSource>(std::vector<uint8_t>{});
    EXPECT_EQ(FontRegistry::instance().addFontFile(empty, faces), 0u);
    EXPECT_EQ(FontRegistry::instance().addFontFile(nullptr, faces), 0u);
    EXPECT_EQ(FontRegistry::instance().memoryFontCount(), 0u);
}

}  // namespace
}  // namespace platform::gfx
