#pragma once
// Triangle strips as meshes keep them: the triangles (i, i+1, i+2) of a
// strip, every odd one with its winding reversed; a triangle with a
// repeated index is a seam and draws nothing.
#include <cstdint>
#include <vector>

// Non-degenerate triangles of a strip of count indices (0 below 3).
int CountStripTriangles(const uint16_t* strip, int count);
int CountStripTriangles32(const uint32_t* strip, int count);
// Appends the strip's non-degenerate triangles to the list, windings kept.
void StripToTriangles(const uint16_t* strip, int count, std::vector<uint32_t>& triangles);
// The single strip of a triangle list of count indices; false, with the
// output untouched, when the stripifier cannot make exactly one.
bool StripifyIndices(const uint32_t* triangles, int count, std::vector<uint32_t>& strip);
