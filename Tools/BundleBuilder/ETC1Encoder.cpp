/*
 * Encodes RGBA images into ETC1 blocks. For each 4x4 block, TryEncoding tries the four
 * combinations of sub-block split and base-colour mode and keeps the candidate with the smallest
 * summed squared RGB error. Each try averages the two sub-blocks into base colours and quantises
 * them. ChooseTable then picks, per sub-block, the modifier table and per-pixel position that
 * minimise error. The winning words are stored big-endian, and the candidate also keeps the pixels
 * it reconstructs.
 */
#include "Tools/BundleBuilder/ETC1Encoder.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "Runtime/Graphics/TextureDecoder.h"

namespace {

// Table position -> the pixel's two index bits.
const int kPositionToIndex[4] = {3, 2, 0, 1};

struct SubBlockChoice {
  int table = 0;
  int positions[8] = {};
  // Starting at INT_MAX lets the first table tried in ChooseTable always replace a default choice.
  int error = INT_MAX;
};

int Clamp(int v) { return std::clamp(v, 0, 255); }

// The best table for the pixels of one sub-block around base (8-bit colour).
SubBlockChoice ChooseTable(const int (*pixels)[3], int count, const int base[3]) {
  SubBlockChoice best;
  for (int table = 0; table < 8; ++table) {
    SubBlockChoice choice;
    choice.table = table;
    choice.error = 0;
    for (int p = 0; p < count; ++p) {
      int bestError = INT_MAX;
      for (int position = 0; position < 4; ++position) {
        const int modifier = kETC1ModifierTable[table][position];
        int error = 0;
        for (int c = 0; c < 3; ++c) {
          // Base plus modifier is clamped to 0..255 before comparing, the same way TryEncoding
          // rebuilds the pixel.
          const int d = Clamp(base[c] + modifier) - pixels[p][c];
          error += d * d;
        }
        if (error < bestError) {
          bestError = error;
          choice.positions[p] = position;
        }
      }
      choice.error += bestError;
    }
    if (choice.error < best.error) best = choice;
  }
  return best;
}

struct Candidate {
  int error = INT_MAX;
  uint32_t word1 = 0, word2 = 0;
  // These are 16 RGBA pixels in row-major order, filled for the candidate's own encoding.
  uint8_t reconstructed[64] = {};
};

// Pixel (x, y) of the block belongs to sub-block 0 or 1.
int SubBlockOf(bool flip, int x, int y) { return flip ? (y >= 2) : (x >= 2); }

void TryEncoding(const uint8_t* rgba, bool flip, bool differential, Candidate& best) {
  int pixels[2][8][3];
  int coordinates[2][8][2];
  int counts[2] = {0, 0};
  int sums[2][3] = {};
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) {
      const int sub = SubBlockOf(flip, x, y);
      const int n = counts[sub]++;
      for (int c = 0; c < 3; ++c) {
        pixels[sub][n][c] = rgba[(y * 4 + x) * 4 + c];
        sums[sub][c] += pixels[sub][n][c];
      }
      coordinates[sub][n][0] = x;
      coordinates[sub][n][1] = y;
    }
  int quantised[2][3], base[2][3];
  for (int sub = 0; sub < 2; ++sub)
    for (int c = 0; c < 3; ++c) {
      // Each sub-block holds 8 pixels, so adding 4 rounds to nearest; for example, a sum of 1004
      // gives (1004+4)/8 = 126.
      const int average = (sums[sub][c] + 4) / 8;
      if (differential) {
        // Differential mode keeps 5 bits per channel; for example, an average of 126 gives
        // (126*31+127)/255 = 15.
        quantised[sub][c] = std::clamp((average * 31 + 127) / 255, 0, 31);
      } else {
        // Individual mode keeps 4 bits, and multiplying by 17 widens them back to 8 bits; for
        // example, 126 gives (126+8)/17 = 7 and a base of 119.
        quantised[sub][c] = std::clamp((average + 8) / 17, 0, 15);
        base[sub][c] = quantised[sub][c] * 17;
      }
    }
  if (differential) {
    for (int c = 0; c < 3; ++c) {
      // The second colour is stored as a 3-bit signed offset from the first, so it is pulled into
      // -4..3 before the bases are derived; for example, 15 and 21 become 15 and 18.
      const int difference = std::clamp(quantised[1][c] - quantised[0][c], -4, 3);
      quantised[1][c] = quantised[0][c] + difference;
      // This widens 5 bits to 8 by repeating the top bits; for example, 15 gives 120 | 3 = 123.
      for (int sub = 0; sub < 2; ++sub) base[sub][c] = (quantised[sub][c] << 3) | (quantised[sub][c] >> 2);
    }
  }
  Candidate candidate;
  candidate.error = 0;
  // Bit 1 is the differential flag and bit 0 the flip flag; colours fill the top 24 bits, one byte
  // per channel with red highest.
  uint32_t word1 = (differential ? 2u : 0u) | (flip ? 1u : 0u);
  for (int c = 0; c < 3; ++c) {
    if (differential) {
      word1 |= static_cast<uint32_t>(quantised[0][c]) << (27 - 8 * c);
      // Masking with 7 keeps the two's-complement low three bits, so an offset of -1 is stored as
      // 7.
      word1 |= static_cast<uint32_t>((quantised[1][c] - quantised[0][c]) & 7) << (24 - 8 * c);
    } else {
      word1 |= static_cast<uint32_t>(quantised[0][c]) << (28 - 8 * c);
      word1 |= static_cast<uint32_t>(quantised[1][c]) << (24 - 8 * c);
    }
  }
  uint32_t word2 = 0;
  for (int sub = 0; sub < 2; ++sub) {
    const SubBlockChoice choice = ChooseTable(pixels[sub], counts[sub], base[sub]);
    candidate.error += choice.error;
    // Table indices go to bits 5-7 for sub-block 0 and to bits 2-4 for sub-block 1.
    word1 |= static_cast<uint32_t>(choice.table) << (sub == 0 ? 5 : 2);
    for (int p = 0; p < counts[sub]; ++p) {
      const int x = coordinates[sub][p][0], y = coordinates[sub][p][1];
      const int index = kPositionToIndex[choice.positions[p]];
      // Pixel bits are numbered column by column (x*4+y); the high index bit goes to the upper
      // half-word and the low bit to the lower half-word.
      const int bit = x * 4 + y;
      word2 |= static_cast<uint32_t>(index >> 1) << (16 + bit);
      word2 |= static_cast<uint32_t>(index & 1) << bit;
      const int modifier = kETC1ModifierTable[choice.table][choice.positions[p]];
      uint8_t* out = candidate.reconstructed + (y * 4 + x) * 4;
      for (int c = 0; c < 3; ++c) out[c] = static_cast<uint8_t>(Clamp(base[sub][c] + modifier));
      out[3] = 255;
    }
  }
  candidate.word1 = word1;
  candidate.word2 = word2;
  // A strict comparison keeps the earlier try on a tie, so the unflipped individual encoding wins
  // equal errors.
  if (candidate.error < best.error) best = candidate;
}

void StoreBigEndian(uint32_t word, uint8_t* out) {
  out[0] = static_cast<uint8_t>(word >> 24);
  out[1] = static_cast<uint8_t>(word >> 16);
  out[2] = static_cast<uint8_t>(word >> 8);
  out[3] = static_cast<uint8_t>(word);
}

}  // namespace

void EncodeETC1Block(const uint8_t* rgba, uint8_t* block, uint8_t* reconstructed) {
  Candidate best;
  for (int flip = 0; flip < 2; ++flip)
    for (int differential = 0; differential < 2; ++differential) TryEncoding(rgba, flip, differential, best);
  StoreBigEndian(best.word1, block);
  StoreBigEndian(best.word2, block + 4);
  // The reconstructed pixels are copied only when the caller asks for them.
  if (reconstructed) std::memcpy(reconstructed, best.reconstructed, sizeof(best.reconstructed));
}

std::vector<uint8_t> EncodeETC1Image(const uint8_t* rgba, int width, int height) {
  // Sizes below 1 still give one block, and partial blocks round up; for example, a width of 10
  // gives 3 blocks.
  const int blocksWide = (std::max(width, 1) + 3) / 4, blocksHigh = (std::max(height, 1) + 3) / 4;
  std::vector<uint8_t> out(static_cast<size_t>(blocksWide) * blocksHigh * 8);
  uint8_t pixels[64];
  for (int by = 0; by < blocksHigh; ++by)
    for (int bx = 0; bx < blocksWide; ++bx) {
      for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
          const int sx = std::min(bx * 4 + x, width - 1), sy = std::min(by * 4 + y, height - 1);
          std::memcpy(pixels + (y * 4 + x) * 4, rgba + (static_cast<size_t>(sy) * width + sx) * 4, 4);
        }
      // Each block takes 8 bytes at its row-major block index.
      EncodeETC1Block(pixels, &out[(static_cast<size_t>(by) * blocksWide + bx) * 8]);
    }
  return out;
}
