#pragma once
// An ETC1 encoder for the bundle builder's compressed textures: per block
// it tries both sub-block splits in individual and differential mode and
// keeps the one with the smallest squared error.
#include <cstdint>
#include <vector>

// Encodes one 4x4 block of RGBA pixels (row-major, alpha ignored) into its 8
// bytes; reconstructed (16 RGBA pixels, row-major, alpha 255) receives what
// the chosen encoding stands for, as the encoder computes it.
void EncodeETC1Block(const uint8_t* rgba, uint8_t* block, uint8_t* reconstructed = nullptr);

// A w x h RGBA image (rows w * 4 bytes apart) as ETC1 blocks in row-major
// block order; partial blocks repeat the image's last column and row.
std::vector<uint8_t> EncodeETC1Image(const uint8_t* rgba, int width, int height);
