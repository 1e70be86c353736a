#pragma once
// The engine's web-request object as the platform's URL connection feeds it:
// it owns the received bytes (through its platform variant) and, when they
// are a compressed web-stream container, the WebStream that decodes them.
// Main thread.
#include <cstddef>
#include <cstdint>
#include <string>

class WebStream;

class WebDownload {
 public:
  WebDownload() = default;
  // Drops the stream reference.
  virtual ~WebDownload();
  WebDownload(const WebDownload&) = delete;
  WebDownload& operator=(const WebDownload&) = delete;

  // A capacity hint for the body buffer in bytes (0: none).
  virtual size_t GetCapacityHint() const { return 0; }
  // The received data, under its lock.
  virtual void LockData() {}
  virtual void UnlockData() {}
  virtual const uint8_t* GetData() const = 0;
  virtual size_t GetSize() const = 0;
  virtual std::string GetURL() const = 0;
  // True once the request has ended (successfully or not).
  virtual bool IsDone() const { return false; }

  // Shares of a download that is waited for (CallWhenDone): the creator
  // holds the first; the last Release deletes it. A download that was ever
  // retained must be released, not deleted, by its creator.
  void Retain() { ++m_ReferenceCount; }
  void Release() {
    if (--m_ReferenceCount == 0) delete this;
  }

  // After each block of data (final clear) and once at the end (final set):
  // parses the container header over what has arrived, creates the stream
  // once it is complete and feeds it what arrived since the last call.
  static void FeedStreamData(WebDownload* download, bool final);

  // Caching with a version; must be set before the first data arrives.
  void RequestCaching(int version) {
    m_CachingRequested = true;
    m_CacheVersion = version;
  }
  void SetLoadingPriority(int priority) { m_LoadingPriority = priority; }
  // The stream (null until a container header has been parsed; also null
  // for data that is not a container). Owned by the download.
  WebStream* GetStream() const { return m_Stream; }
  bool IsHeaderHandled() const { return m_HeaderHandled; }

 private:
  WebStream* m_Stream = nullptr;
  bool m_HeaderHandled = false;
  size_t m_FedBytes = 0;
  bool m_CachingRequested = false;
  int m_CacheVersion = 0;
  int m_LoadingPriority = 1;
  int m_ReferenceCount = 1;
};
