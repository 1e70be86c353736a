#pragma once
// The decoder of a web stream's payload: the LZMA SDK decoder over the bytes
// after the container header (5 property bytes, an 8-byte little-endian
// uncompressed size of which the low 32 bits count, then the LZMA data),
// producing at most kOutputBufferSize bytes per step into one reused buffer
// that the storage variant (memory blocks or the download cache) takes away.
//
// Threads: Feed, ProcessDecompressedData and Finish run on the stream's
// decoder thread. The decompressed count and the error message are published
// with release stores, so a reader on another thread that loads them with
// acquire (GetDecompressedBytes, GetError) also sees every byte stored before.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct WebStreamFile {
  std::string name;
  uint32_t endOffset = 0;  // offset + size in the decompressed data
  uint8_t** data = nullptr;  // the memory decoder's block array; null for the disk cache
  uint32_t startOffset = 0;
};

class CompressedFileStream {
 public:
  static constexpr size_t kOutputBufferSize = 0x40000;
  static constexpr size_t kPayloadPrefixSize = 13;
  enum StorageKind { kMemoryStorage = 0, kDiskCacheStorage = 1 };

  CompressedFileStream();
  virtual ~CompressedFileStream();
  CompressedFileStream(const CompressedFileStream&) = delete;
  CompressedFileStream& operator=(const CompressedFileStream&) = delete;

  // Takes the count new bytes at the front of the output buffer; they start
  // at GetDecompressedBytes() in the decompressed data.
  virtual void ProcessDecompressedData(size_t count) = 0;
  // One entry of the directory (ReadDirectory has checked it).
  virtual void AddFile(const std::string& name, uint32_t start, uint32_t end) = 0;
  // All data is decoded: releases the output buffer and the LZMA state.
  virtual void Finish();
  virtual StorageKind GetStorageKind() const = 0;

  // Decodes the next bytes of the payload. Nothing once an error is set;
  // bytes beyond the uncompressed size are ignored.
  void Feed(const uint8_t* bytes, size_t count);

  // Reads the directory at the start of the decompressed data. Entries whose
  // name would leave the folder it is written to, or whose range lies
  // outside the uncompressed size, make the whole directory invalid. False
  // with the error set when the bytes run out or an entry is refused.
  bool ReadDirectory(const uint8_t* bytes, size_t count);

  const char* GetError() const { return m_Error.load(std::memory_order_acquire); }
  void SetError(const char* message) { m_Error.store(message, std::memory_order_release); }
  bool IsInitialized() const { return m_Initialized; }
  uint32_t GetUncompressedSize() const { return m_UncompressedSize; }
  uint32_t GetDecompressedBytes() const { return m_Decompressed.load(std::memory_order_acquire); }
  const std::vector<WebStreamFile>& GetDirectory() const { return m_Directory; }

 protected:
  const uint8_t* GetOutputBuffer() const { return m_Output.get(); }
  std::vector<WebStreamFile> m_Directory;

 private:
  struct DecoderState;
  bool Initialize(const uint8_t*& bytes, size_t& count);

  bool m_Initialized = false;
  std::unique_ptr<DecoderState> m_Decoder;
  uint32_t m_UncompressedSize = 0;
  std::atomic<uint32_t> m_Decompressed{0};
  std::unique_ptr<uint8_t[]> m_Output;
  std::atomic<const char*> m_Error{nullptr};
};

// The stream's error texts.
extern const char* const kWebStreamPropertiesError;     // "Invalid Korvo Web File (Couldn't Decode Properties)."
extern const char* const kWebStreamDecompressionError;  // "Invalid Korvo Web File (Decompression Failure)."
extern const char* const kWebStreamDirectoryError;      // "Invalid Korvo Web File (Can't read Directory)."
extern const char* const kWebStreamUnsafeNameError;     // a directory name that would leave its folder
extern const char* const kWebStreamFileRangeError;      // a directory entry outside the data
