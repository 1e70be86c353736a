#pragma once
// Software decoders for compressed texture data the device lacks (and for
// reading such textures on the CPU): ETC1, both PVRTC variants and the
// three DXT formats, into 32-bit pixels: bytes R, G, B, A, except DXT3 and
// DXT5, whose pixels come as A, B, G, R (the device upload reverses them).
#include <cstddef>
#include <cstdint>

// Decodes one level. ETC1 and DXT write whole 4x4 blocks into rows
// destinationWidth pixels apart (the destination must hold ceil(height / 4)
// * 4 such rows);
// PVRTC writes width x height pixels without gaps. False, writing nothing,
// for formats without a decoder and for PVRTC sizes that are not powers of
// two (their block addressing is only defined for those).
bool DecodeCompressedImage(int format, int width, int height, const uint8_t* source, int destinationWidth,
                           int destinationHeight, uint8_t* destination);

// PVRTC 4 and 2 bits per pixel: the source holds the level's whole block
// grid (at least 2 x 2 blocks). Sizes must be powers of two.
bool DecodePVRTC4(const uint8_t* source, int width, int height, uint8_t* destination);
bool DecodePVRTC2(const uint8_t* source, int width, int height, uint8_t* destination);

// One ETC1 block (its two words read big-endian) at columns x..x+3 and rows
// y..y+3 of a destination whose rows are rowLength pixels apart.
void DecodeETC1Block(uint32_t word1, uint32_t word2, uint8_t* destination, int rowLength, int x, int y);

// Bytes a decode of a w x h level needs: whole 4x4 blocks (at least one) of RGBA32.
size_t DecodedLevelBytes(int width, int height);
// Decodes one compressed level into RGBA32 and leaves its own w x h pixels
// packed at the start of destination (DecodedLevelBytes long). source holds
// the level's stored size (CalculateImageSize); nothing past it is read: an
// ETC level whose sides are not multiples of 4 stores fewer bytes than its
// whole blocks take (8 x 6: 24 of 32), and the missing bytes decode as zero
// blocks (near-black pixels). Formats
// without a decoder, and sizes a decoder refuses, come out opaque white
// rather than undefined.
void DecodeCompressedLevel(int format, const uint8_t* source, int width, int height, uint8_t* destination);

// The ETC1 intensity modifier table.
extern const int kETC1ModifierTable[8][4];
