#pragma once
// Fonts baked by the bundle builder: an object entry of class "Font" may
// carry "bake" instead of its glyph fields; the builder rasterises the face
// with FreeType and writes three objects, the font, its 8-bit alpha atlas
// and the material that draws it:
//
//   {"class": "Font", "pathID": 10102, "fields": {"m_Name": "Arial"},
//    "bake": {"face": "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
//             "size": 16,                      // pixels per em
//             "extraCharacters": "€…",         // beyond Latin-1 (UTF-8)
//             "texture": 10103, "material": 10100,
//             "shader": {"m_FileID": 0, "m_PathID": 10101}}}
//
// Characters: 32..126 and 160..255, then the extra ones. Each glyph's
// rectangle (vert) is x = its left bearing, y = its top minus the face's
// ascender (0 at the line's top, negative downward), width and height
// (negative) its bitmap's size; uv the same pixels in the atlas (rows from
// the bottom); width its advance. Line spacing is the face's line height,
// pair kerning is every non-zero pair the face's kerning table gives.
//
// "glyphTable": a path id adds a TextAsset (named after the font with
// " glyphs") holding the same records as text for scripts that lay out
// glyphs themselves: a line "glyphs LINE-SPACING", then per glyph
// "CODE UVX UVY UVW UVH X Y W H ADVANCE" (C-locale numbers that read back
// as the stored floats).
#include <string>

#include "Tools/Shared/TypeTreeValueCodec.h"

// Whether an entry of objects asks for a baked font.
bool HasBakedFonts(const OrderedJson& objects);
// Replaces each baked font entry of objects by the font, texture and material
// entries. False with a reason for an unreadable face or a bad description.
bool ExpandBakedFonts(OrderedJson& objects, std::string& error);
