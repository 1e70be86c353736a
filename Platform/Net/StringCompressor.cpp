/*
 * Implements the fixed Huffman string coder. A table of code lengths and canonical codes is built
 * once from per-byte weights and shared by both directions. The encoder writes a 32-bit total bit
 * count, then each byte's code with its most significant bit first. The decoder reads one bit at a
 * time and matches the growing code against per-length code ranges until the count is used up, so
 * both ends produce identical bytes only while they share the same weights.
 */
#include "Platform/Net/StringCompressor.h"

#include <algorithm>
#include <array>
#include <queue>
#include <vector>

#include "Platform/Net/BitStream.h"

namespace net {

namespace {

// Relative weights of the byte values: English letters by their usual
// frequency, then space, digits and punctuation; every other value weighs 1
// so that any byte string can be coded.
std::array<uint32_t, 256> CodeWeights() {
  // Every byte value starts at weight 1, so each one gets a leaf and a finite code, including
  // bytes that never occur in text.
  std::array<uint32_t, 256> w;
  w.fill(1);
  static const char kLetters[] = "etaoinshrdlcumwfgypbvkjxqz";
  static const uint32_t kLetterWeights[] = {1270, 906, 817, 751, 697, 675, 633, 609, 599, 425, 403, 278, 276,
                                            241,  236, 223, 202, 197, 193, 149, 98,  77,  15,  15,  10,  7};
  for (int i = 0; i < 26; ++i) {
    // Lowercase letters get four times their listed weight and uppercase letters half of it plus
    // 8, so lowercase codes come out shorter.
    w[static_cast<uint8_t>(kLetters[i])] = kLetterWeights[i] * 4;
    w[static_cast<uint8_t>(kLetters[i] - 'a' + 'A')] = kLetterWeights[i] / 2 + 8;
  }
  w[' '] = 7000;
  for (int d = '0'; d <= '9'; ++d) w[d] = 300;
  for (char c : std::string("._-:/,()[]'\"!?=+*#@&%;<>|\\$^~`{}")) w[static_cast<uint8_t>(c)] = 60;
  // These two are set after the punctuation loop, so they override the weight of 60 it gave them.
  w['_'] = 400;
  w['.'] = 300;
  return w;
}

// Canonical Huffman code built once from the weights: lengths from the tree
// (ties broken by the lower symbol), codes assigned in (length, symbol) order.
struct CodeTable {
  // Code length in bits and code value for each byte value, indexed by the byte.
  std::array<uint32_t, 256> length{};
  std::array<uint32_t, 256> code{};
  // Canonical decoding: per length, the first code and the index of its
  // first symbol in `ordered`.
  std::array<uint32_t, 33> firstCode{};
  // Number of symbols that have each code length. Zero means no code of that length exists, which
  // the decoder checks before comparing ranges.
  std::array<uint32_t, 33> count{};
  std::array<uint32_t, 33> firstIndex{};
  // Symbols in (length, symbol) order, the order in which the canonical codes were handed out.
  std::array<uint8_t, 256> ordered{};
  uint32_t maxLength = 0;

  CodeTable() {
    const std::array<uint32_t, 256> weights = CodeWeights();
    struct Node {
      uint64_t weight;
      int order;  // lowest symbol below the node, for stable ties
      int left, right, symbol;
    };
    std::vector<Node> nodes;
    // Min-heap ordering: a smaller weight pops first, and on equal weights the node holding the
    // lower symbol pops first. This makes the tree, and therefore the codes, the same on every
    // build.
    auto greater = [&nodes](int a, int b) {
      if (nodes[a].weight != nodes[b].weight) return nodes[a].weight > nodes[b].weight;
      return nodes[a].order > nodes[b].order;
    };
    std::priority_queue<int, std::vector<int>, decltype(greater)> queue(greater);
    for (int s = 0; s < 256; ++s) {
      nodes.push_back({weights[s], s, -1, -1, s});
      queue.push(s);
    }
    // The two lightest nodes are merged until one remains. With 256 leaves this adds 255 internal
    // nodes, and the survivor is the root.
    while (queue.size() > 1) {
      const int a = queue.top();
      queue.pop();
      const int b = queue.top();
      queue.pop();
      nodes.push_back({nodes[a].weight + nodes[b].weight, std::min(nodes[a].order, nodes[b].order), a, b, -1});
      queue.push(static_cast<int>(nodes.size()) - 1);
    }
    // Depth of every leaf, iteratively.
    std::vector<std::pair<int, uint32_t>> stack = {{queue.top(), 0}};
    while (!stack.empty()) {
      const auto [n, depth] = stack.back();
      stack.pop_back();
      // A leaf's depth is its code length. With 256 leaves the root is always internal, so every
      // length is at least 1.
      if (nodes[n].symbol >= 0) {
        length[nodes[n].symbol] = depth;
      } else {
        stack.push_back({nodes[n].left, depth + 1});
        stack.push_back({nodes[n].right, depth + 1});
      }
    }
    for (uint32_t l : length) maxLength = std::max(maxLength, l);
    // Canonical assignment.
    std::vector<int> symbols(256);
    for (int s = 0; s < 256; ++s) symbols[s] = s;
    // stable_sort keeps equal-length symbols in ascending symbol order, which is the canonical tie
    // rule the decoder's ranges depend on.
    std::stable_sort(symbols.begin(), symbols.end(), [this](int a, int b) { return length[a] < length[b]; });
    // The first shift is by zero because previousLength starts at the shortest length, so the
    // first symbol gets code 0.
    uint32_t next = 0, previousLength = length[symbols[0]];
    for (int i = 0; i < 256; ++i) {
      const int s = symbols[i];
      // The canonical step: when the length grows, the running code shifts left by the difference.
      // For lengths 2, 2, 3, 3 the codes are 00 and 01, then next=2 shifts to 100, then 101.
      next <<= (length[s] - previousLength);
      previousLength = length[s];
      code[s] = next++;
      ordered[i] = static_cast<uint8_t>(s);
      // The first time a length appears, this records its first code and its first slot in
      // ordered. Later symbols of that length follow contiguously.
      if (count[length[s]]++ == 0) {
        firstCode[length[s]] = code[s];
        firstIndex[length[s]] = static_cast<uint32_t>(i);
      }
    }
  }
};

// A function-local static, so the table is built on first use and only once, with initialization
// that the language makes thread-safe.
const CodeTable& Table() {
  static const CodeTable table;
  return table;
}

}  // namespace

uint32_t StringCompressor::CodeLength(uint8_t value) { return Table().length[value]; }
uint32_t StringCompressor::CodeBits(uint8_t value) { return Table().code[value]; }

void StringCompressor::EncodeString(const std::string& text, size_t maxChars, BitStream& output) {
  const CodeTable& table = Table();
  // Bytes past maxChars are neither counted nor written.
  const size_t n = std::min(text.size(), maxChars);
  uint64_t bits = 0;
  // The total is summed in 64 bits, so a long string cannot wrap around before the limit check.
  for (size_t i = 0; i < n; ++i) bits += table.length[static_cast<uint8_t>(text[i])];
  if (bits > BitStream::kMaxBits) bits = 0;  // cannot be carried; send the empty string
  output.Write(static_cast<uint32_t>(bits));
  if (bits == 0) return;
  for (size_t i = 0; i < n; ++i) {
    const uint8_t c = static_cast<uint8_t>(text[i]);
    const uint32_t length = table.length[c];
    const uint32_t code = table.code[c];
    // b counts down from length-1 to 0, writing each code most significant bit first, the same
    // order in which the decoder shifts bits in.
    for (uint32_t b = length; b-- > 0;) output.WriteBit((code >> b) & 1);
  }
}

bool StringCompressor::DecodeString(std::string& text, size_t maxChars, BitStream& input) {
  const CodeTable& table = Table();
  // Every failure path rewinds to this offset, which lies before the bit count.
  const uint32_t start = input.GetReadOffset();
  uint32_t bits = 0;
  if (!input.Read(bits)) return false;
  if (bits > input.GetNumberOfUnreadBits()) {
    input.SetReadOffset(start);
    return false;
  }
  std::string decoded;
  // Each byte takes at least one bit, and bits has already been checked against the stream, so a
  // large claimed count cannot force a large reservation.
  decoded.reserve(std::min<size_t>(maxChars, bits));
  uint32_t used = 0;
  while (used < bits) {
    uint32_t code = 0;
    bool found = false;
    // The code grows by one bit per length until it falls inside a length's range. The loop also
    // stops when the count runs out part-way through a code, which leaves found false.
    for (uint32_t length = 1; length <= table.maxLength && used < bits; ++length) {
      bool bit = false;
      input.ReadBit(bit);
      ++used;
      code = (code << 1) | (bit ? 1u : 0u);
      // A code of length l is valid when it lies in [firstCode[l], firstCode[l]+count[l]). Its
      // symbol sits at ordered[firstIndex[l] + code - firstCode[l]].
      if (table.count[length] && code >= table.firstCode[length] && code - table.firstCode[length] < table.count[length]) {
        // Bytes past maxChars are still decoded but dropped, so the read position ends after the
        // whole string.
        if (decoded.size() < maxChars)
          decoded.push_back(static_cast<char>(table.ordered[table.firstIndex[length] + code - table.firstCode[length]]));
        found = true;
        break;
      }
    }
    // Leftover bits that do not complete a code fail the whole string, and the rewind leaves the
    // stream as it was.
    if (!found) {
      input.SetReadOffset(start);
      return false;
    }
  }
  // The caller's text is replaced only on success.
  text.swap(decoded);
  return true;
}

}  // namespace net
