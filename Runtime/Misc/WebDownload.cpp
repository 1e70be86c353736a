/*
 * Turns a download's growing byte buffer into WebStream input. Each call parses the container
 * header until it is complete or invalid, creates the stream once, and hands it only the bytes
 * that arrived after the previous call.
 */
#include "Runtime/Misc/WebDownload.h"

#include "Runtime/Misc/WebStream.h"

WebDownload::~WebDownload() {
  if (m_Stream) m_Stream->Release();
}

void WebDownload::FeedStreamData(WebDownload* download, bool final) {
  if (!download) return;
  WebDownload& self = *download;
  // While the header is incomplete, every call parses again from the start of the buffer. An
  // invalid header marks the download as handled without a stream, so all later calls return
  // early.
  if (!self.m_HeaderHandled) {
    self.LockData();
    WebStreamHeader header;
    const uint8_t* data = self.GetData();
    const WebStream::ParseResult result = WebStream::ParseHeader(header, data, data + self.GetSize());
    self.UnlockData();
    if (result == WebStream::kHeaderComplete) {
      const std::string url = self.GetURL();
      self.m_Stream = self.m_CachingRequested ? new WebStream(url.c_str(), self.m_CacheVersion) : new WebStream();
      self.m_Stream->SetDecoderPriority(self.m_LoadingPriority);
      // The download holds this reference until its destructor releases it.
      self.m_Stream->AddRef();
      self.m_HeaderHandled = true;
    } else if (result == WebStream::kHeaderInvalid) {
      self.m_HeaderHandled = true;
    }
  }
  if (!self.m_Stream) return;
  self.LockData();
  const size_t size = self.GetSize();
  // m_FedBytes counts the bytes already fed, so on the first feed the whole buffer, header
  // included, goes to the stream. A final call with no new bytes still signals the end with an
  // empty feed.
  if (size > self.m_FedBytes) self.m_Stream->FeedDownloadData(self.GetData() + self.m_FedBytes, size - self.m_FedBytes, final);
  else if (final) self.m_Stream->FeedDownloadData(nullptr, 0, true);
  self.m_FedBytes = size;
  self.UnlockData();
}
