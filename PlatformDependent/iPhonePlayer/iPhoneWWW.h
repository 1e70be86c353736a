#pragma once
// The platform side of a web request: ConnectionDelegate receives the
// callbacks of one URL connection, collects the body in a growing buffer,
// answers authentication challenges with the credentials written in the URL
// (for that URL's own origin only; the connection never sends them
// elsewhere), keeps the progress figures and feeds every block to the
// engine's web-request object (iPhoneWWW), which turns a compressed
// web-stream container into a WebStream. Main thread.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "Platform/Shell/UrlConnection.h"
#include "Runtime/Misc/WebDownload.h"

class ConnectionDelegate;

// The engine's web-request object on this platform: the delegate's buffer
// is its data. Owns its connection and delegate.
class iPhoneWWW : public WebDownload {
 public:
  // Starts the request at once; Poll drives it.
  explicit iPhoneWWW(const std::string& url, size_t capacityHint = 0);
  ~iPhoneWWW() override;

  size_t GetCapacityHint() const override { return m_CapacityHint; }
  const uint8_t* GetData() const override;
  size_t GetSize() const override;
  std::string GetURL() const override { return m_URL; }

  // Runs the connection for up to timeoutSeconds; false once it has ended.
  bool Poll(double timeoutSeconds = 0.01);
  bool IsDone() const override;
  // Empty on success.
  std::string GetError() const;
  float GetProgress() const;
  double GetETA() const;
  bool IsUploadFinished() const;
  // Asks the delegate to stop the connection at its next block.
  void Abort();
  ConnectionDelegate& GetDelegate() { return *m_Delegate; }

 private:
  std::string m_URL;
  size_t m_CapacityHint;
  std::unique_ptr<ConnectionDelegate> m_Delegate;
  std::unique_ptr<shell::UrlConnection> m_Connection;
};

class ConnectionDelegate : public shell::UrlConnectionDelegate {
 public:
  ConnectionDelegate() = default;
  // Clears www and frees the buffer and the error text.
  ~ConnectionDelegate() override;
  ConnectionDelegate(const ConnectionDelegate&) = delete;
  ConnectionDelegate& operator=(const ConnectionDelegate&) = delete;

  // Takes the credentials from the URL's user information: user and
  // password when present, both empty otherwise (no user name is made up
  // from the host). Remembers the URL's origin for the challenges.
  void ParseUserAndPassword(const char* url);

  bool CanAuthenticateAgainstProtectionSpace(const shell::AuthenticationChallenge&) override { return true; }
  shell::ChallengeResponse DidReceiveAuthenticationChallenge(const shell::AuthenticationChallenge& challenge) override;
  void DidReceiveResponse(const shell::UrlResponse& response) override;
  void DidReceiveData(const uint8_t* bytes, size_t length) override;
  void DidFinishLoading() override;
  void DidFailWithError(const std::string& localizedDescription) override;

  // Set by the owner.
  iPhoneWWW* www = nullptr;
  double startTime = 0;
  shell::UrlConnection* connection = nullptr;

  bool finished = false;
  bool uploadFinished = false;
  bool aborted = false;
  std::string user;
  std::string passwd;
  double eta = 0;
  uint32_t estimated_size = 0;
  uint32_t alloc_size = 0;
  uint32_t size = 0;
  int statusCode = 0;

  const uint8_t* GetData() const { return m_Data; }
  const char* GetError() const { return m_Error; }
  // Grows the buffer for len more bytes (the capacity rule below); false
  // when the memory cannot be had.
  bool Reserve(uint32_t len, size_t capacityHint);

 private:
  uint8_t* m_Data = nullptr;
  char* m_Error = nullptr;
  bool m_HasCredentials = false;
  std::string m_OriginHost;
  int m_OriginPort = -1;
  void SetError(const std::string& text);
};
