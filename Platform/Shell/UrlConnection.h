#pragma once
// The platform's URL connection: one HTTP(S) request whose progress reaches
// a delegate as callbacks, delivered on the thread that calls Poll (the main
// thread's run loop). libcurl does the transfer.
//
// Credentials: the connection never sends credentials written into the URL
// on its own; a server that asks (401) gets a challenge passed to the
// delegate, whose answer is used for the URL's own origin only. Redirects
// are followed by the connection itself (up to 10, http and https only);
// after a redirect to another scheme, host or port no credentials are sent
// and a further challenge there is cancelled.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace shell {

struct AuthenticationChallenge {
  // "NSURLAuthenticationMethodServerTrust" for a server whose certificate
  // is being judged; "NSURLAuthenticationMethodHTTPBasic" for a 401.
  std::string method;
  std::string host;
  int port = 0;
  // For server trust: whether the platform's default policy trusts it.
  bool serverTrusted = false;
};

enum class ChallengeAnswer { kCancel, kUseServerTrust, kUseCredential };

struct ChallengeResponse {
  ChallengeAnswer answer = ChallengeAnswer::kCancel;
  std::string user;
  std::string password;
};

struct UrlResponse {
  int statusCode = 0;
  int64_t expectedContentLength = -1;  // -1 when unknown
  std::string url;                     // the final URL, without user information
};

class UrlConnectionDelegate {
 public:
  virtual ~UrlConnectionDelegate() = default;
  virtual bool CanAuthenticateAgainstProtectionSpace(const AuthenticationChallenge&) { return true; }
  virtual ChallengeResponse DidReceiveAuthenticationChallenge(const AuthenticationChallenge&) { return {}; }
  virtual void DidReceiveResponse(const UrlResponse&) {}
  virtual void DidReceiveData(const uint8_t* bytes, size_t length) = 0;
  virtual void DidFinishLoading() = 0;
  virtual void DidFailWithError(const std::string& localizedDescription) = 0;
};

class UrlConnection {
 public:
  // The delegate is not owned and must outlive the connection (or Cancel it).
  UrlConnection(const std::string& url, UrlConnectionDelegate* delegate);
  ~UrlConnection();
  UrlConnection(const UrlConnection&) = delete;
  UrlConnection& operator=(const UrlConnection&) = delete;

  void Start();
  // Stops the transfer; no callback follows.
  void Cancel();
  // Runs the transfer as far as it can without blocking longer than
  // timeoutSeconds and delivers the callbacks. False once it has ended.
  bool Poll(double timeoutSeconds = 0.01);
  bool IsRunning() const;

 private:
  struct Transfer;
  std::unique_ptr<Transfer> m_Transfer;
};

}  // namespace shell
