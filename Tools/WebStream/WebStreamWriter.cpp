/*
 * Builds an uncompressed payload, compresses it with LZMA and wraps it in a header; a second
 * routine reads such a container back. The payload is an entry count, a directory of name, offset
 * and size per entry, and then the entry data back to back. The header records the format version,
 * two version texts, its own size, the level table and, from format version 2, the total size;
 * after it come the LZMA properties, the uncompressed size and the compressed bytes. Reading feeds
 * the bytes to the engine's WebStream decoder in chunks, waits for it to finish, then copies each
 * directory file out of the decoder's fixed-size blocks.
 */
#include "Tools/WebStream/WebStreamWriter.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include <lzma/LzmaEnc.h>

#include "Runtime/Misc/CompressedFileStreamMemory.h"
#include "Runtime/Misc/WebStream.h"
#include "Runtime/Threads/Thread.h"

namespace {

// Writes the most significant byte first; char() keeps only the low 8 bits of each shift.
void AppendBigEndian32(std::string& out, uint32_t value) {
  out += char(value >> 24);
  out += char(value >> 16);
  out += char(value >> 8);
  out += char(value);
}

void AppendString(std::string& out, const std::string& text) {
  out += text;
  out += '\0';
}

// Allocator handed to the LZMA encoder; a request for zero bytes yields null.
void* EncoderAlloc(void*, size_t size) { return size ? std::malloc(size) : nullptr; }
void EncoderFree(void*, void* address) { std::free(address); }
ISzAlloc gEncoderAllocator = {&EncoderAlloc, &EncoderFree};

}  // namespace

// The directory is 4 bytes for the count plus, per entry, name, NUL and 8 bytes. For "a" (10
// bytes) and "bc" (5 bytes) it is 4+10+11=25, so "a" lies at 25, "bc" at 35, and fileEnds gets 35
// and 40.
std::string BuildWebStreamPayload(const std::vector<WebStreamEntry>& entries, std::vector<uint32_t>* fileEnds) {
  size_t directorySize = 4;
  for (const WebStreamEntry& entry : entries) directorySize += entry.name.size() + 1 + 8;
  std::string payload;
  AppendBigEndian32(payload, uint32_t(entries.size()));
  uint32_t offset = uint32_t(directorySize);
  for (const WebStreamEntry& entry : entries) {
    AppendString(payload, entry.name);
    AppendBigEndian32(payload, offset);
    AppendBigEndian32(payload, uint32_t(entry.data.size()));
    offset += uint32_t(entry.data.size());
    if (fileEnds) fileEnds->push_back(offset);
  }
  // Data goes in the same order as the directory, so the offsets computed above hold.
  for (const WebStreamEntry& entry : entries) payload += entry.data;
  return payload;
}

bool WriteWebStreamContainer(const std::vector<WebStreamEntry>& entries, const WebStreamPackOptions& options,
                             std::string& container, std::string& error) {
  std::vector<uint32_t> fileEnds;
  const std::string payload = BuildWebStreamPayload(entries, &fileEnds);
  std::vector<uint32_t> levels;
  // Each level end becomes the payload offset where that entry's data ends; an index past the last
  // entry fails.
  for (size_t index : options.levelEnds) {
    if (index >= fileEnds.size()) {
      error = "a level ends after entry " + std::to_string(index) + ", which does not exist";
      return false;
    }
    levels.push_back(fileEnds[index]);
  }
  // With no level ends given, a single level covers the whole payload.
  if (levels.empty()) levels.push_back(uint32_t(payload.size()));
  return WriteWebStreamContainerFromPayload(payload, levels, options, container, error);
}

bool WriteWebStreamContainerFromPayload(const std::string& payload, const std::vector<uint32_t>& levels,
                                        const WebStreamPackOptions& options, std::string& container,
                                        std::string& error) {
  CLzmaEncProps properties;
  LzmaEncProps_Init(&properties);
  properties.level = options.compressionLevel;
  // The dictionary size is 1 << 23 bytes (8 MiB).
  properties.dictSize = 1u << 23;
  // compressedSize goes in as the buffer's capacity and comes back as the number of bytes written;
  // output that does not fit makes LzmaEncode return a non-OK code.
  SizeT compressedSize = payload.size() + payload.size() / 3 + 1024;
  std::string compressed(compressedSize, '\0');
  Byte encodedProperties[LZMA_PROPS_SIZE];
  SizeT propertiesSize = LZMA_PROPS_SIZE;
  const SRes result = LzmaEncode(reinterpret_cast<Byte*>(&compressed[0]), &compressedSize,
                                 reinterpret_cast<const Byte*>(payload.data()), payload.size(), &properties,
                                 encodedProperties, &propertiesSize, 0, nullptr, &gEncoderAllocator,
                                 &gEncoderAllocator);
  if (result != SZ_OK) {
    error = "LZMA compression failed (" + std::to_string(result) + ")";
    return false;
  }
  compressed.resize(compressedSize);

  std::string header;
  AppendString(header, "KorvoWeb");
  AppendBigEndian32(header, uint32_t(options.formatVersion));
  AppendString(header, options.versionText1);
  AppendString(header, options.versionText2);
  // A zero field, then a placeholder for the header size that is patched once the header is
  // complete.
  AppendBigEndian32(header, 0);
  const size_t headerSizeAt = header.size();
  AppendBigEndian32(header, 0);
  AppendBigEndian32(header, options.levelsNeeded);
  AppendBigEndian32(header, uint32_t(levels.size()));
  // Each level is written as its index followed by its end offset in the payload.
  for (size_t i = 0; i < levels.size(); ++i) {
    AppendBigEndian32(header, uint32_t(i));
    AppendBigEndian32(header, levels[i]);
  }
  // The total counts the header so far, 4 more for the total field itself from version 2, 13 bytes
  // for the properties and the 8-byte size, and the compressed data.
  const uint32_t total = uint32_t(header.size() + (options.formatVersion >= 2 ? 4 : 0) + 13 + compressed.size());
  if (options.formatVersion >= 2) AppendBigEndian32(header, total);
  const uint32_t headerSize = uint32_t(header.size());
  // Patches the final header size, total field included, big-endian into the placeholder.
  for (int i = 0; i < 4; ++i) header[headerSizeAt + size_t(i)] = char(headerSize >> (24 - 8 * i));

  container = header;
  container.append(reinterpret_cast<const char*>(encodedProperties), propertiesSize);
  const uint64_t size = payload.size();
  // The uncompressed size is written as 8 bytes, least significant first, unlike the big-endian
  // header fields.
  for (int i = 0; i < 8; ++i) container += char(size >> (8 * i));
  container += compressed;
  return true;
}

bool ReadWebStreamContainer(const uint8_t* data, size_t size, size_t chunkSize, std::vector<WebStreamEntry>& files,
                            std::string& error) {
  files.clear();
  WebStreamHeader header;
  // The header is checked before decoding, so a short or malformed header fails at once with a
  // fixed message.
  if (WebStream::ParseHeader(header, data, data + size) != WebStream::kHeaderComplete) {
    error = kWebStreamHeaderError;
    return false;
  }
  WebStream* stream = new WebStream();
  // Held by a reference for the whole read and released at the end on every path.
  stream->AddRef();
  chunkSize = std::max<size_t>(chunkSize, 1);
  // Feeds the data in slices and marks the last one as final; size 10000 with chunk 4096 feeds
  // 4096, 4096 and then 1808 as final. The loop that follows polls every millisecond until
  // decoding ends or an error is set.
  for (size_t at = 0; at < size; at += chunkSize) {
    const size_t take = std::min(chunkSize, size - at);
    stream->FeedDownloadData(data + at, take, at + take == size);
  }
  // With no data the loop never runs, so the final mark is sent alone.
  if (size == 0) stream->FeedDownloadData(nullptr, 0, true);
  while (!stream->IsDecodingFinished() && !stream->GetError()) Thread::Sleep(0.001);

  bool ok = stream->GetError() == nullptr;
  if (ok) {
    CompressedFileStreamMemory& decoder = static_cast<CompressedFileStreamMemory&>(stream->GetDecoder());
    // A directory that cannot be read, or missing blocks, fail with the decoder's own error, or a
    // fixed message when it has none.
    if (!decoder.ReadDirectoryFromBlocks() || !decoder.GetBlocks()) {
      ok = false;
      if (!decoder.GetError()) decoder.SetError(kWebStreamDirectoryError);
    } else {
      uint8_t** blocks = decoder.GetBlocks();
      for (const WebStreamFile& file : decoder.GetDirectory()) {
        WebStreamEntry entry;
        entry.name = file.name;
        // Copies across block boundaries: block is at / kBlockSize and within is the remainder,
        // taking up to the block's end or the file's end, whichever comes first.
        for (uint32_t at = file.startOffset; at < file.endOffset;) {
          const size_t block = at / CompressedFileStreamMemory::kBlockSize;
          const size_t within = at % CompressedFileStreamMemory::kBlockSize;
          const size_t take = std::min<size_t>(CompressedFileStreamMemory::kBlockSize - within, file.endOffset - at);
          entry.data.append(reinterpret_cast<const char*>(blocks[block] + within), take);
          at += uint32_t(take);
        }
        files.push_back(entry);
      }
    }
    // When decoding succeeded, the failure reason comes from the decoder rather than from the
    // stream.
    if (!ok) error = decoder.GetError();
  } else {
    error = stream->GetError();
  }
  stream->Release();
  return ok;
}
