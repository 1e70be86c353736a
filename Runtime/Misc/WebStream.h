#pragma once
// A compressed web-stream container arriving over the network: an
// uncompressed header (signature "KorvoWeb", versions, the level table) and
// one LZMA payload whose decompressed bytes start with a directory of named
// files. The downloading side queues received bytes in 128 KB chunks with
// FeedDownloadData; the stream's own decoder thread decompresses them into
// memory (or, for a cached download, into the download cache); once a frame
// UpdateWebStreamFiles tells which levels are complete and hands the
// completed files of a memory stream to the persistent manager.
//
// Ownership: a stream is reference-counted (AddRef / Release under the
// global stream mutex, which also guards the list of live streams); the last
// Release stops the decoder thread and deletes the stream.
//
// Threads: the owner's thread (creation, feeding, updates, release) and the
// decoder thread. Everything the decoder thread publishes for the owner (the
// header record, the counts, the flags, the error) is stored with release
// and read with acquire.
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Misc/CompressedFileStream.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/Thread.h"

struct WebStreamHeader {
  int32_t formatVersion = 0;
  std::string versionText1;
  std::string versionText2;
  uint32_t unnamed = 0;
  uint32_t headerSize = 0;
  uint32_t completeFileSize = 0;
  uint32_t levelsNeeded = 0;
  // (stored value, offset in the decompressed data at which the level is complete)
  std::vector<std::pair<uint32_t, uint32_t>> levels;
  bool complete = false;
};

class WebStream {
 public:
  static constexpr size_t kChunkSize = 0x20000;
  static constexpr size_t kMaxSpareChunks = 4;
  enum ParseResult { kHeaderComplete = 0, kHeaderNeedsMoreData = 1, kHeaderInvalid = 2 };

  // Parses the header from [begin, end). A level table that cannot lie
  // inside the header size is invalid.
  static ParseResult ParseHeader(WebStreamHeader& header, const uint8_t* begin, const uint8_t* end);

  // Starts the decoder thread. With a cache URL the decoder writes into the
  // download cache under (URL, version); else it decodes into memory. The
  // creator adds the first reference.
  // startDecoder false leaves the queue untouched (tests of the queue).
  explicit WebStream(const char* cacheURL = nullptr, int cacheVersion = 0, bool startDecoder = true);
  WebStream(const WebStream&) = delete;
  WebStream& operator=(const WebStream&) = delete;

  void AddRef();
  // Deletes the stream when the count drops to zero or below.
  void Release();

  // Queues bytes for the decoder thread; final marks the end of the data.
  void FeedDownloadData(const uint8_t* bytes, size_t count, bool final);
  // One frame's update (main thread); UpdateWebStreamFiles calls it.
  void Update();

  void SetRegisterFiles(bool registerFiles) { m_RegisterFiles = registerFiles; }
  void SetDecoderPriority(int level) { m_Thread.SetPriority(level); }

  const char* GetError() const { return m_Error.load(std::memory_order_acquire); }
  bool IsReady() const { return m_Ready; }
  int GetLevelsDone() const { return m_LevelsDone; }
  bool IsDecodingFinished() const { return m_DecodingFinished.load(std::memory_order_acquire); }
  uint32_t GetBytesDecoded() const { return m_BytesDecoded.load(std::memory_order_acquire); }
  CompressedFileStream& GetDecoder() { return *m_Decoder; }
  // The byte counts of the queued chunks, first to last (tests).
  std::vector<size_t> GetQueuedChunkSizes();

 private:
  struct Chunk {
    size_t used = 0;
    uint8_t* buffer = nullptr;
  };
  ~WebStream();
  static void* DecoderThreadEntry(void* stream);
  void RunDecoder();
  // Handles one chunk; false when the thread must end.
  bool DecodeChunk(Chunk chunk);
  void SetError(const char* message) { m_Error.store(message, std::memory_order_release); }
  void Unlink();

  int m_LevelsDone = 0;
  int m_ReferenceCount = 0;
  std::atomic<uint32_t> m_BytesDecoded{0};
  bool m_RegisterFiles = false;
  bool m_Ready = false;
  std::atomic<bool> m_HeaderSkipped{false};
  std::atomic<bool> m_Quit{false};
  std::atomic<bool> m_AllDataArrived{false};
  std::atomic<bool> m_DecodingFinished{false};
  std::atomic<const char*> m_Error{nullptr};
  WebStreamHeader m_Header;
  Thread m_Thread;
  bool m_ThreadStarted = false;
  bool m_Linked = false;
  std::unique_ptr<CompressedFileStream> m_Decoder;
  Mutex m_QueueMutex;
  std::deque<Chunk> m_Queue;
  // Wakes the decoder thread early when data arrives.
  std::mutex m_WakeMutex;
  std::condition_variable m_Wake;
  bool m_WakeRequested = false;
};

// Runs WebStream::Update for every live stream. Main thread, once a frame.
void UpdateWebStreamFiles();
// The number of live (not yet completed) streams.
size_t GetLiveWebStreamCount();
// The number of spare chunk buffers kept in the pool (tests).
size_t GetSpareWebStreamChunkCount();

extern const char* const kWebStreamHeaderError;      // "Invalid Korvo Web File (Can't parse header)."
extern const char* const kWebStreamBadLengthError;   // "Bad file length."
