#include "Runtime/Misc/CompressedFileStream.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>

#include <lzma/LzmaDec.h>

#include "Runtime/Utilities/PathNameUtility.h"

const char* const kWebStreamPropertiesError = "Invalid Korvo Web File (Couldn't Decode Properties).";
const char* const kWebStreamDecompressionError = "Invalid Korvo Web File (Decompression Failure).";
const char* const kWebStreamDirectoryError = "Invalid Korvo Web File (Can't read Directory).";
const char* const kWebStreamUnsafeNameError = "Invalid Korvo Web File (Directory names a file outside its folder).";
const char* const kWebStreamFileRangeError = "Invalid Korvo Web File (Directory names bytes outside the data).";

namespace {

void* LzmaAlloc(void*, size_t size) { return size ? std::malloc(size) : nullptr; }
void LzmaFree(void*, void* address) { std::free(address); }
ISzAlloc gLzmaAllocator = {&LzmaAlloc, &LzmaFree};

uint32_t ReadBigEndian32(const uint8_t* p) {
  return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

}  // namespace

// The LZMA SDK's types stay in this file.
// The dictionary buffer starts small and doubles, before the decoder first
// wraps around in it, until it reaches the dictionary size: the header's
// sizes come from outside, so memory follows the bytes actually produced.
struct CompressedFileStream::DecoderState {
  CLzmaDec lzma;
  bool allocated = false;
  size_t dictionaryTarget = 0;
  DecoderState() {
    LzmaDec_Construct(&lzma);
    lzma.dicBufSize = 0;
  }
  ~DecoderState() {
    if (allocated) LzmaDec_Free(&lzma, &gLzmaAllocator);
  }
  // Doubles the buffer, up to the dictionary size; false when the memory
  // cannot be had. Only called before the first wrap, so the bytes decoded
  // so far lie contiguously at the buffer's start and stay valid.
  bool GrowDictionary() {
    const size_t size = std::min(dictionaryTarget, std::max<size_t>(lzma.dicBufSize * 2, kInitialDictionary));
    Byte* grown = static_cast<Byte*>(std::realloc(lzma.dic, size));
    if (!grown) return false;
    lzma.dic = grown;
    lzma.dicBufSize = size;
    return true;
  }
  // LzmaDec_DecodeToBuf, but growing the buffer instead of wrapping while it
  // is below the dictionary size.
  SRes Decode(Byte* out, SizeT* outLength, const Byte* in, SizeT* inLength, ELzmaFinishMode finishMode,
              ELzmaStatus* status) {
    SizeT outLeft = *outLength;
    SizeT inLeft = *inLength;
    *outLength = *inLength = 0;
    for (;;) {
      if (lzma.dicPos == lzma.dicBufSize) {
        if (lzma.dicBufSize < dictionaryTarget) {
          if (!GrowDictionary()) return SZ_ERROR_MEM;
        } else {
          lzma.dicPos = 0;
        }
      }
      const SizeT start = lzma.dicPos;
      SizeT limit = start + outLeft;
      ELzmaFinishMode mode = finishMode;
      if (outLeft > lzma.dicBufSize - start) {
        limit = lzma.dicBufSize;
        mode = LZMA_FINISH_ANY;
      }
      SizeT consumed = inLeft;
      const SRes result = LzmaDec_DecodeToDic(&lzma, limit, in, &consumed, mode, status);
      in += consumed;
      inLeft -= consumed;
      *inLength += consumed;
      const SizeT produced = lzma.dicPos - start;
      std::memcpy(out, lzma.dic + start, produced);
      out += produced;
      outLeft -= produced;
      *outLength += produced;
      if (result != SZ_OK) return result;
      if (produced == 0 || outLeft == 0) return SZ_OK;
    }
  }
  static constexpr size_t kInitialDictionary = 1u << 16;
};

CompressedFileStream::CompressedFileStream() = default;
CompressedFileStream::~CompressedFileStream() = default;

void CompressedFileStream::Finish() {
  m_Output.reset();
  m_Decoder.reset();
}

bool CompressedFileStream::Initialize(const uint8_t*& bytes, size_t& count) {
  if (count < kPayloadPrefixSize) {
    SetError(kWebStreamPropertiesError);
    return false;
  }
  m_UncompressedSize = uint32_t(bytes[5]) | (uint32_t(bytes[6]) << 8) | (uint32_t(bytes[7]) << 16) |
                       (uint32_t(bytes[8]) << 24);
  // The properties may name a dictionary of up to 4 GB. No match reaches
  // back beyond the data produced, so a dictionary of the uncompressed size
  // serves; the buffer itself grows only as output is produced.
  Byte properties[LZMA_PROPS_SIZE];
  std::memcpy(properties, bytes, LZMA_PROPS_SIZE);
  const uint32_t declared = uint32_t(properties[1]) | (uint32_t(properties[2]) << 8) |
                            (uint32_t(properties[3]) << 16) | (uint32_t(properties[4]) << 24);
  const uint32_t needed = std::max<uint32_t>(m_UncompressedSize, 1u << 12);
  if (declared > needed)
    for (int i = 0; i < 4; ++i) properties[1 + i] = Byte(needed >> (8 * i));
  auto decoder = std::make_unique<DecoderState>();
  if (LzmaDec_AllocateProbs(&decoder->lzma, properties, LZMA_PROPS_SIZE, &gLzmaAllocator) != SZ_OK) {
    SetError(kWebStreamPropertiesError);
    return false;
  }
  decoder->allocated = true;
  decoder->dictionaryTarget = decoder->lzma.prop.dicSize;
  if (!decoder->GrowDictionary()) {
    SetError(kWebStreamPropertiesError);
    return false;
  }
  LzmaDec_Init(&decoder->lzma);
  m_Output.reset(new (std::nothrow) uint8_t[kOutputBufferSize]);
  if (!m_Output) {
    SetError(kWebStreamDecompressionError);
    return false;
  }
  m_Decoder = std::move(decoder);
  m_Initialized = true;
  bytes += kPayloadPrefixSize;
  count -= kPayloadPrefixSize;
  return true;
}

void CompressedFileStream::Feed(const uint8_t* bytes, size_t count) {
  if (GetError()) return;
  if (!m_Initialized && !Initialize(bytes, count)) return;
  while (count > 0 && m_Decoder) {
    const uint32_t done = m_Decompressed.load(std::memory_order_relaxed);
    const size_t remaining = m_UncompressedSize - done;
    if (remaining == 0) return;  // trailing input after the whole payload is ignored
    SizeT outSize = remaining < kOutputBufferSize ? remaining : kOutputBufferSize;
    const ELzmaFinishMode mode = remaining <= kOutputBufferSize ? LZMA_FINISH_END : LZMA_FINISH_ANY;
    SizeT inSize = count;
    ELzmaStatus status;
    if (m_Decoder->Decode(m_Output.get(), &outSize, bytes, &inSize, mode, &status) != SZ_OK) {
      SetError(kWebStreamDecompressionError);
      return;
    }
    bytes += inSize;
    count -= inSize;
    if (outSize > 0) {
      ProcessDecompressedData(outSize);
      // Published after the storage holds the bytes.
      m_Decompressed.store(done + uint32_t(outSize), std::memory_order_release);
      if (GetError()) return;
    }
    // A stream whose end mark comes early stops producing: the rest is
    // either more input needed or nothing at all.
    if (inSize == 0 && outSize == 0) return;
    if (status == LZMA_STATUS_FINISHED_WITH_MARK) return;
  }
}

bool CompressedFileStream::ReadDirectory(const uint8_t* bytes, size_t count) {
  m_Directory.clear();
  const uint8_t* p = bytes;
  const uint8_t* end = bytes + count;
  if (end - p < 4) {
    SetError(kWebStreamDirectoryError);
    return false;
  }
  const uint32_t fileCount = ReadBigEndian32(p);
  p += 4;
  for (uint32_t i = 0; i < fileCount; ++i) {
    const uint8_t* nul = static_cast<const uint8_t*>(std::memchr(p, 0, size_t(end - p)));
    if (!nul || end - (nul + 1) < 8) {
      SetError(kWebStreamDirectoryError);
      return false;
    }
    std::string name(reinterpret_cast<const char*>(p), size_t(nul - p));
    const uint32_t offset = ReadBigEndian32(nul + 1);
    const uint32_t size = ReadBigEndian32(nul + 5);
    p = nul + 9;
    if (!IsPlainRelativePath(name)) {
      SetError(kWebStreamUnsafeNameError);
      return false;
    }
    if (uint64_t(offset) + size > m_UncompressedSize) {
      SetError(kWebStreamFileRangeError);
      return false;
    }
    AddFile(name, offset, offset + size);
  }
  return true;
}
