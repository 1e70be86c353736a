/*
 * Receives a "KorvoWeb" container in pieces and decodes it on a background thread.
 * FeedDownloadData copies incoming bytes into pooled fixed-size chunks, queued under the queue
 * mutex. RunDecoder drains full chunks, or any chunk once the final bytes have arrived, and
 * DecodeChunk strips the header from the first chunk and feeds the rest to the decoder. On the
 * owner's thread, UpdateWebStreamFiles calls Update on a snapshot of the live list; Update
 * advances the completed-level count and, for memory streams, registers decoded files with the
 * persistent manager. A stream leaves the live list once every level is done, or when it is
 * destroyed.
 */
#include "Runtime/Misc/WebStream.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <list>

#include "Runtime/Misc/CompressedFileStreamDiskCache.h"
#include "Runtime/Misc/CompressedFileStreamMemory.h"
#include "Runtime/Serialize/PersistentManager.h"

const char* const kWebStreamHeaderError = "Invalid Korvo Web File (Can't parse header).";
const char* const kWebStreamBadLengthError = "Bad file length.";

namespace {

// The live streams; the mutex also guards every stream's reference count.
Mutex& StreamMutex() {
  static Mutex mutex;
  return mutex;
}
std::list<WebStream*>& LiveStreams() {
  static std::list<WebStream*> streams;
  return streams;
}

// Spare chunk buffers shared by all streams.
struct ChunkPool {
  Mutex mutex;
  std::vector<uint8_t*> spare;
  ~ChunkPool() {
    for (uint8_t* buffer : spare) delete[] buffer;
  }
};
ChunkPool& Pool() {
  static ChunkPool pool;
  return pool;
}

uint8_t* TakeChunkBuffer() {
  ChunkPool& pool = Pool();
  {
    Mutex::AutoLock lock(pool.mutex);
    if (!pool.spare.empty()) {
      uint8_t* buffer = pool.spare.back();
      pool.spare.pop_back();
      return buffer;
    }
  }
  // Allocated outside the pool lock. A new buffer's contents are unset, which does not matter
  // because only its first `used` bytes are ever read.
  return new uint8_t[WebStream::kChunkSize];
}

void ReturnChunkBuffer(uint8_t* buffer) {
  ChunkPool& pool = Pool();
  {
    Mutex::AutoLock lock(pool.mutex);
    // At most kMaxSpareChunks (4) buffers are kept, so a fifth returned buffer is deleted and idle
    // memory stays at or below 4 × 128 KB.
    if (pool.spare.size() < WebStream::kMaxSpareChunks) {
      pool.spare.push_back(buffer);
      return;
    }
  }
  delete[] buffer;
}

// Reads of the header; each fails when the bytes run out.
class HeaderCursor {
 public:
  HeaderCursor(const uint8_t* begin, const uint8_t* end) : m_Begin(begin), m_At(begin), m_End(end) {}
  bool ReadU32(uint32_t& value) {
    if (m_End - m_At < 4) return false;
    // Big-endian: the bytes 00 00 01 00 yield 256.
    value = (uint32_t(m_At[0]) << 24) | (uint32_t(m_At[1]) << 16) | (uint32_t(m_At[2]) << 8) | uint32_t(m_At[3]);
    m_At += 4;
    return true;
  }
  bool ReadString(std::string& value) {
    // A string must end in a NUL inside the range, and the cursor moves past that NUL, so "ab"
    // followed by a NUL consumes three bytes.
    const void* nul = std::memchr(m_At, 0, size_t(m_End - m_At));
    if (!nul) return false;
    const uint8_t* stop = static_cast<const uint8_t*>(nul);
    value.assign(reinterpret_cast<const char*>(m_At), size_t(stop - m_At));
    m_At = stop + 1;
    return true;
  }
  size_t Consumed() const { return size_t(m_At - m_Begin); }
  // Measured from begin rather than from the cursor, so it compares directly with a header size
  // that counts from the container's first byte.
  size_t Available() const { return size_t(m_End - m_Begin); }

 private:
  const uint8_t* m_Begin;
  const uint8_t* m_At;
  const uint8_t* m_End;
};

}  // namespace

// Returns NeedsMoreData whenever a read runs past end, so the caller can retry with a longer
// range. Only a wrong signature, fewer levels than needed, or a table too large for the header is
// Invalid. Fields are stored as they are read, so a partial parse leaves the record partly filled.
WebStream::ParseResult WebStream::ParseHeader(WebStreamHeader& header, const uint8_t* begin, const uint8_t* end) {
  if (!begin || end < begin) return kHeaderNeedsMoreData;
  HeaderCursor cursor(begin, end);
  std::string signature;
  if (!cursor.ReadString(signature)) return kHeaderNeedsMoreData;
  if (signature != "KorvoWeb") return kHeaderInvalid;
  uint32_t formatVersion;
  if (!cursor.ReadU32(formatVersion) || !cursor.ReadString(header.versionText1) ||
      !cursor.ReadString(header.versionText2) || !cursor.ReadU32(header.unnamed) || !cursor.ReadU32(header.headerSize))
    return kHeaderNeedsMoreData;
  header.formatVersion = int32_t(formatVersion);
  // The whole header must be present before the level table is read, which also guarantees that
  // DecodeChunk's skip by headerSize stays inside the chunk.
  if (cursor.Available() < header.headerSize) return kHeaderNeedsMoreData;
  uint32_t levelCount;
  if (!cursor.ReadU32(header.levelsNeeded) || !cursor.ReadU32(levelCount)) return kHeaderNeedsMoreData;
  if (levelCount < header.levelsNeeded) return kHeaderInvalid;
  // The whole header lies below header size: a table that cannot fit there
  // is invalid, not a reason to wait (or to reserve) for more.
  const uint64_t tableBytes = uint64_t(levelCount) * 8 + (header.formatVersion >= 2 ? 4 : 0);
  // Example: 3 levels at format version 2 need 3 × 8 + 4 = 28 more bytes. The 64-bit sum keeps a
  // huge level count from wrapping past the check.
  if (cursor.Consumed() + tableBytes > header.headerSize) return kHeaderInvalid;
  header.levels.assign(levelCount, std::make_pair(0u, 0u));
  for (auto& level : header.levels)
    if (!cursor.ReadU32(level.first) || !cursor.ReadU32(level.second)) return kHeaderNeedsMoreData;
  header.completeFileSize = 0;
  if (header.formatVersion >= 2 && !cursor.ReadU32(header.completeFileSize)) return kHeaderNeedsMoreData;
  // Set only on this success path.
  header.complete = true;
  return kHeaderComplete;
}

// The decoder exists before the thread starts, since the thread uses it at once.
WebStream::WebStream(const char* cacheURL, int cacheVersion, bool startDecoder) {
  if (cacheURL)
    m_Decoder.reset(new CompressedFileStreamDiskCache(cacheURL, cacheVersion));
  else
    m_Decoder.reset(new CompressedFileStreamMemory());
  if (startDecoder) {
    m_Thread.Run(&WebStream::DecoderThreadEntry, this);
    m_ThreadStarted = true;
  }
  // Linking comes last, so UpdateWebStreamFiles only ever sees a fully constructed stream.
  Mutex::AutoLock lock(StreamMutex());
  LiveStreams().push_back(this);
  m_Linked = true;
}

// Reached only from Release once the count drops to zero or below.
WebStream::~WebStream() {
  // Raising quit and waking the thread lets a thread sleeping in its 50 ms wait exit at once.
  m_Quit.store(true, std::memory_order_release);
  {
    std::lock_guard<std::mutex> lock(m_WakeMutex);
    m_WakeRequested = true;
  }
  m_Wake.notify_all();
  if (m_Thread.IsRunning() || m_ThreadStarted) m_Thread.WaitForExit();
  // The thread is joined first because it uses both the decoder and the queued buffers freed here.
  m_Decoder.reset();
  for (const Chunk& chunk : m_Queue) ReturnChunkBuffer(chunk.buffer);
  m_Queue.clear();
  Unlink();
}

void WebStream::AddRef() {
  Mutex::AutoLock lock(StreamMutex());
  ++m_ReferenceCount;
}

void WebStream::Release() {
  Mutex::AutoLock lock(StreamMutex());
  // The count starts at zero, so the creator must AddRef; a Release without one deletes the stream
  // immediately.
  if (--m_ReferenceCount <= 0) delete this;
}

void WebStream::Unlink() {
  Mutex::AutoLock lock(StreamMutex());
  if (!m_Linked) return;
  LiveStreams().remove(this);
  m_Linked = false;
}

// Example: 300000 bytes fed into an empty queue become chunks of 131072, 131072 and 37856 bytes,
// and a later feed tops up the 37856-byte chunk first.
void WebStream::FeedDownloadData(const uint8_t* bytes, size_t count, bool final) {
  while (count > 0) {
    Chunk chunk;
    {
      Mutex::AutoLock lock(m_QueueMutex);
      // The partial tail is taken out of the queue while it is filled. The decoder only dequeues
      // from the front, so it never sees a buffer that is being written.
      if (!m_Queue.empty() && m_Queue.back().used < kChunkSize) {
        chunk = m_Queue.back();
        m_Queue.pop_back();
      }
    }
    if (!chunk.buffer) chunk.buffer = TakeChunkBuffer();
    const size_t take = std::min(count, kChunkSize - chunk.used);
    std::memcpy(chunk.buffer + chunk.used, bytes, take);
    chunk.used += take;
    bytes += take;
    count -= take;
    // The lock is retaken for each chunk, so the decoder can dequeue between pieces.
    Mutex::AutoLock lock(m_QueueMutex);
    m_Queue.push_back(chunk);
  }
  // Final is published after the last chunk is queued, so a decoder that sees the flag also sees
  // every chunk.
  if (final) m_AllDataArrived.store(true, std::memory_order_release);
  {
    std::lock_guard<std::mutex> lock(m_WakeMutex);
    m_WakeRequested = true;
  }
  m_Wake.notify_one();
}

std::vector<size_t> WebStream::GetQueuedChunkSizes() {
  Mutex::AutoLock lock(m_QueueMutex);
  std::vector<size_t> sizes;
  for (const Chunk& chunk : m_Queue) sizes.push_back(chunk.used);
  return sizes;
}

void* WebStream::DecoderThreadEntry(void* stream) {
  static_cast<WebStream*>(stream)->RunDecoder();
  return nullptr;
}

// The entire header must lie in the first chunk handed over. Otherwise ParseHeader does not
// complete, the header error is set and the thread ends.
bool WebStream::DecodeChunk(Chunk chunk) {
  const uint8_t* bytes = chunk.buffer;
  size_t count = chunk.used;
  bool keepGoing = true;
  if (!m_HeaderSkipped.load(std::memory_order_relaxed)) {
    if (ParseHeader(m_Header, bytes, bytes + count) != kHeaderComplete) {
      SetError(kWebStreamHeaderError);
      m_Quit.store(true, std::memory_order_release);
      count = 0;
      keepGoing = false;
    } else {
      // ParseHeader completes only when the range holds headerSize bytes, so this subtraction
      // cannot go below zero.
      bytes += m_Header.headerSize;
      count -= m_Header.headerSize;
      m_HeaderSkipped.store(true, std::memory_order_release);
    }
  }
  if (keepGoing && count > 0) {
    m_Decoder->Feed(bytes, count);
    if (const char* error = m_Decoder->GetError()) {
      SetError(error);
      keepGoing = false;
    }
  }
  // Counts only payload bytes, header excluded; a header failure adds zero.
  m_BytesDecoded.fetch_add(uint32_t(count), std::memory_order_acq_rel);
  // The buffer goes back to the pool on every path.
  ReturnChunkBuffer(chunk.buffer);
  return keepGoing;
}

void WebStream::RunDecoder() {
  while (!m_Quit.load(std::memory_order_acquire)) {
    // Read before draining. If the final bytes arrive mid-drain, this pass still leaves the last
    // partial chunk, and the next pass decodes it.
    const bool allArrived = m_AllDataArrived.load(std::memory_order_acquire);
    bool queueEmpty = false;
    for (;;) {
      Chunk chunk;
      {
        Mutex::AutoLock lock(m_QueueMutex);
        if (m_Queue.empty()) {
          queueEmpty = true;
          break;
        }
        // Until all data has arrived, only full chunks are decoded, so a partial chunk at the
        // front waits for FeedDownloadData to top it up.
        if (!allArrived && m_Queue.front().used < kChunkSize) break;
        chunk = m_Queue.front();
        m_Queue.pop_front();
      }
      // On a decoding error the thread ends without setting decoding finished.
      if (!DecodeChunk(chunk)) return;
      if (m_Quit.load(std::memory_order_acquire)) return;
    }
    if (queueEmpty && allArrived) {
      CompressedFileStream& decoder = *m_Decoder;
      // The payload counts as complete only when the decoder was initialized and produced exactly
      // the uncompressed size it announced. Otherwise the bad-length error is set, unless an
      // earlier error is already present.
      if (decoder.IsInitialized() && decoder.GetDecompressedBytes() == decoder.GetUncompressedSize()) {
        decoder.Finish();
        if (const char* error = decoder.GetError()) SetError(error);
      } else if (!GetError()) {
        SetError(kWebStreamBadLengthError);
      }
      m_DecodingFinished.store(true, std::memory_order_release);
      return;
    }
    // Sleeps up to 50 ms, or until a feed or the destructor sets the wake flag. The flag is
    // cleared afterwards, so the next wait blocks again.
    std::unique_lock<std::mutex> lock(m_WakeMutex);
    m_Wake.wait_for(lock, std::chrono::milliseconds(50), [this] { return m_WakeRequested; });
    m_WakeRequested = false;
  }
}

// Main-thread step that does nothing until the decoder has skipped the header.
void WebStream::Update() {
  if (GetError()) return;
  if (!m_HeaderSkipped.load(std::memory_order_acquire)) return;
  const int levelCount = int(m_Header.levels.size());
  // Without level records nothing is complete before the whole container is.
  if (levelCount == 0 && !IsDecodingFinished()) return;
  if (m_LevelsDone >= levelCount && levelCount > 0) return;
  // Example: level offsets 1000 and 5000 with 3000 bytes decompressed give done = 1; at 5000 or
  // more, both levels are complete.
  const uint32_t decompressed = m_Decoder->GetDecompressedBytes();
  int done = m_LevelsDone;
  while (done < levelCount && m_Header.levels[size_t(done)].second <= decompressed) ++done;
  // Without progress, the directory is not reread and no files are registered.
  if (done == m_LevelsDone && levelCount > 0) return;

  // A memory stream rereads its directory from the blocks decoded so far whenever a level
  // completes. A disk-cache stream counts its levels only once decoding has finished, and then all
  // at once.
  if (m_Decoder->GetStorageKind() == CompressedFileStream::kMemoryStorage) {
    CompressedFileStreamMemory& memory = static_cast<CompressedFileStreamMemory&>(*m_Decoder);
    if (!memory.ReadDirectoryFromBlocks()) {
      SetError(memory.GetError());
      return;
    }
    PersistentManager* manager = GetPersistentManager();
    if (m_RegisterFiles && manager) {
      // Each registered file holds a reference: the decoded blocks it reads
      // from stay while it is open, whoever releases the stream first.
      AddRef();
      // hold gives back the AddRef when it and every copy kept by LoadExternalStream are gone. If
      // no file is loaded, that happens at the end of this block.
      const std::shared_ptr<void> hold(this, [](void* stream) { static_cast<WebStream*>(stream)->Release(); });
      manager->Lock();
      for (const WebStreamFile& file : memory.GetDirectory())
        if (!manager->IsStreamLoaded(file.name))
          manager->LoadExternalStream(file.name, file.data, file.startOffset, file.endOffset, hold);
      manager->Unlock();
    }
    m_LevelsDone = done;
  } else {
    if (!IsDecodingFinished()) return;
    m_LevelsDone = done;
  }
  m_Ready = uint32_t(m_LevelsDone) >= m_Header.levelsNeeded;
  // With every level done, the stream leaves the live list and later frames skip it. With no level
  // records, levelsNeeded must be zero, so a finished stream becomes ready and unlinks on its
  // first pass here.
  if (m_LevelsDone >= levelCount) Unlink();
}

void UpdateWebStreamFiles() {
  // The streams are updated outside the list's mutex: an update registers
  // files under the persistent manager's mutex, and a stream is released
  // under the object mutex (by its asset bundle's destruction), so holding
  // the list's mutex here would order it both before and after those.
  std::vector<WebStream*> streams;
  {
    Mutex::AutoLock lock(StreamMutex());
    // Each snapshot entry takes a reference, so a concurrent Release cannot delete it before its
    // update.
    streams.assign(LiveStreams().begin(), LiveStreams().end());
    for (WebStream* stream : streams) stream->AddRef();
  }
  for (WebStream* stream : streams) {
    stream->Update();
    // This may be the last reference and delete the stream.
    stream->Release();
  }
}

size_t GetLiveWebStreamCount() {
  Mutex::AutoLock lock(StreamMutex());
  return LiveStreams().size();
}

size_t GetSpareWebStreamChunkCount() {
  ChunkPool& pool = Pool();
  Mutex::AutoLock lock(pool.mutex);
  return pool.spare.size();
}
