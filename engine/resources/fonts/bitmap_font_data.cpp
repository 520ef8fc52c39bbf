/*
 * Builds a glyph set from a description and answers look-ups by character. The textures are loaded
 * first, so that the default texture and the letters can find theirs by name; each usable LETTER
 * then becomes a glyph record that appendGlyph stores and enters in the table. A look-up goes from
 * the character through table_ to an index in glyphs_. Table entries start at 0, so a character
 * without a glyph of its own draws with the first one. The records hold plain pointers to textures
 * found in the object's own manager.
 */
#include "engine/resources/fonts/bitmap_font_data.h"

#include <algorithm>
#include <cmath>

#include "engine/core/logger.h"
#include "engine/core/xml_node.h"
#include "engine/resources/textures/texture_2d.h"
#include "engine/resources/textures/texture_description.h"
#include "engine/resources/textures/texture_manager.h"

namespace Orvo {

namespace {

// Splits at spaces and tabs and stops after count values. A shorter text gives a shorter list, so
// callers loop over the size of the result.
std::vector<float> readFloats(const XMLAttribute& attribute, size_t count) {
    std::vector<float> values;
    std::wstring piece;
    const std::wstring& text = attribute.getValue();
    for (size_t i = 0; i <= text.size() && values.size() < count; ++i) {
        // The step past the end acts as a blank, which flushes the last number: "1 2" yields its 2
        // at index 3.
        const wchar_t c = i < text.size() ? text[i] : L' ';
        if (c == L' ' || c == L'\t') {
            if (!piece.empty()) values.push_back(XMLProperty(piece).getFloat());
            piece.clear();
        } else {
            piece += c;
        }
    }
    return values;
}

int32_t clampToInt(int64_t value) { return int32_t(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX)); }

int32_t readInt(XMLNode& node, const wchar_t* key, int32_t fallback) {
    const XMLAttribute* attribute = node.findAttribute(key);
    return attribute ? attribute->getInt() : fallback;
}

// The character a LETTER stands for: the first unit of TYPE, else of the
// first free value of a TYPE child; false when neither gives one.
bool letterCharacter(XMLNode& letter, uint32_t& character) {
    // An empty TYPE attribute counts as missing, and the child is tried instead.
    if (const XMLAttribute* type = letter.findAttribute(L"TYPE"); type && !type->getValue().empty()) {
        // Keeps the low 16 bits, so the code fits the table; where wchar_t is wider, 0x1F600
        // becomes 0xF600.
        character = uint16_t(type->getValue()[0]);
        return true;
    }
    if (XMLNode* type = letter.getChild(L"TYPE")) {
        if (const XMLProperty* value = type->getValue(0); value && !value->getValue().empty()) {
            character = uint16_t(value->getValue()[0]);
            return true;
        }
    }
    return false;
}

}  // namespace

BitmapFontData::BitmapFontData() : table_(TABLE_SIZE, 0), textures_(std::make_unique<TextureManager>()) {}

BitmapFontData::BitmapFontData(XMLNode& node)
    : NamedObject(node), table_(TABLE_SIZE, 0), textures_(std::make_unique<TextureManager>()) {
    if (XMLNode* textures = node.getChild(L"TEXTUREN")) textures_->loadTextures(*textures, TextureSizeLimits());
    // Stays null without a TEXTUR attribute, and letters that name no texture then have none.
    Texture2D* defaultTexture = nullptr;
    if (const XMLAttribute* name = node.findAttribute(L"TEXTUR"))
        textures_->findTexture2D(name->getValue(), defaultTexture);
    if (const XMLAttribute* zero = node.findAttribute(L"ZERO_SIZE")) {
        const float size = zero->getFloat();
        // The reciprocal scales every quad; a size of 0 would make it infinite.
        if (size > 0.0f && std::isfinite(size)) {
            // A ZERO_SIZE of 32 gives 0.03125.
            zeroSize_ = 1.0f / size;
        } else {
            logMessage(LOG_PRIORITY_ERROR, LOG_KIND_ERROR,
                       L"BitmapFontData \"" + getName() + L"\": ZERO_SIZE \"" + zero->getValue() +
                           L"\" is not a positive size; 1 is used\n");
        }
    }
    if (const XMLAttribute* offsets = node.findAttribute(L"OFFSETS")) {
        const std::vector<float> values = readFloats(*offsets, 4);
        float* fields[] = {&offsets_.left, &offsets_.top, &offsets_.right, &offsets_.bottom};
        // Missing values leave their fields alone: "-1 -2" sets left and top and keeps right and
        // bottom.
        for (size_t i = 0; i < values.size(); ++i) *fields[i] = values[i];
    }
    // Straight over the children: large glyph sets would make indexed look-ups quadratic.
    for (const std::unique_ptr<XMLNode>& child : node.children)
        if (child->name == L"LETTER") readLetter(*child, defaultTexture);
    // Set even when no LETTER gave a glyph; findGlyph then returns null.
    valid_ = true;
}

BitmapFontData::~BitmapFontData() = default;

void BitmapFontData::readLetter(XMLNode& letter, Texture2D* defaultTexture) {
    uint32_t character = 0;
    if (!letterCharacter(letter, character)) return;
    BitmapGlyph glyph;
    glyph.texture = defaultTexture;
    // An unknown name keeps the default texture.
    if (const XMLAttribute* name = letter.findAttribute(L"TEXTUR"))
        textures_->findTexture2D(name->getValue(), glyph.texture);
    // Summed in 64 bits: absurd values give an absurd cell, not an overflow.
    const int64_t left = readInt(letter, L"L", 0);
    const int64_t top = readInt(letter, L"T", 0);
    // R and B win over W and H. With L 10 and W 20 the right edge is 30; adding R 25 makes it 25
    // and the width 15.
    const int64_t right = letter.findAttribute(L"R") ? readInt(letter, L"R", 0) : left + readInt(letter, L"W", 0);
    const int64_t bottom = letter.findAttribute(L"B") ? readInt(letter, L"B", 0) : top + readInt(letter, L"H", 0);
    glyph.cell = platform::gfx::Rect{int32_t(left), int32_t(top), clampToInt(right), clampToInt(bottom)};
    glyph.width = float(right - left);
    glyph.height = float(bottom - top);
    // Without ABC the ink fills the whole cell width, with no space on either side. A partial ABC
    // replaces just the leading values, so "1" changes a and keeps this b.
    glyph.b = glyph.width;
    if (const XMLAttribute* abc = letter.findAttribute(L"ABC")) {
        const std::vector<float> values = readFloats(*abc, 3);
        float* fields[] = {&glyph.a, &glyph.b, &glyph.c};
        for (size_t i = 0; i < values.size(); ++i) *fields[i] = values[i];
    }
    appendGlyph(character, glyph);
}

bool BitmapFontData::appendGlyph(uint32_t character, const BitmapGlyph& glyph) {
    // The highest number handed out is 0x7FFF, the largest an int16_t table entry can hold.
    if (glyphs_.size() >= MAX_GLYPHS) {
        logMessage(LOG_PRIORITY_ERROR, LOG_KIND_ERROR,
                   L"BitmapFontData \"" + getName() + L"\": more than " + std::to_wstring(MAX_GLYPHS) +
                       L" glyphs; character " + std::to_wstring(character) + L" is left out\n");
        return false;
    }
    // Unlike the full list, a code beyond the table is refused without a log line.
    if (character >= TABLE_SIZE) return false;
    // Read before the push, the size is the new glyph's index. A repeated character moves to the
    // newer glyph, while the older record stays in the list.
    table_[character] = int16_t(glyphs_.size());
    glyphs_.push_back(glyph);
    return true;
}

int16_t BitmapFontData::getGlyphNumber(uint32_t character) const {
    return character < table_.size() ? table_[character] : int16_t(0);
}

const BitmapGlyph* BitmapFontData::getGlyph(int32_t number) const {
    if (number < 0 || size_t(number) >= glyphs_.size()) return nullptr;
    // Points into the vector, so appending a glyph later may invalidate it.
    return &glyphs_[size_t(number)];
}

// Needs no test for unknown characters: their number 0 is the first glyph or, in an empty list,
// out of range for getGlyph.
const BitmapGlyph* BitmapFontData::findGlyph(uint32_t character) const { return getGlyph(getGlyphNumber(character)); }

}  // namespace Orvo
