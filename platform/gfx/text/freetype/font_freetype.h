#pragma once
// Inside the platform layer only: the process's FreeType library and small
// helpers shared by the font files.

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_SFNT_NAMES_H
#include FT_TRUETYPE_IDS_H
#include FT_TRUETYPE_TABLES_H

#include <string>

namespace platform::gfx {
class FontFileSource;
struct FaceSizeTables;
}  // namespace platform::gfx

namespace platform::gfx::detail {

// Made on first use, kept for the process (faces may outlive any owner).
FT_Library freeType();

// A-Z mapped to a-z only, as every name comparison of the engine does.
std::string asciiLower(std::string text);

// The face's weight class (OS/2 usWeightClass, else 700 for bold faces,
// else 400) and whether it is italic or oblique itself.
int faceWeight(FT_Face face);
bool faceItalic(FT_Face face);

// The face's size tables.
FaceSizeTables sizeTables(FT_Face face);

// A face read through `source` as FreeType asks for its parts; `stream`
// (filled here) must outlive the face.
FT_Error openSourceFace(FT_Library library, const FontFileSource& source, FT_StreamRec& stream, FT_Long index,
                        FT_Face* face);

}  // namespace platform::gfx::detail
