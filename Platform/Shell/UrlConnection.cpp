/*
 * Runs one HTTP or HTTPS fetch on libcurl's multi interface and tells the delegate of the
 * response, data, finish or failure. Start parses the URL and begins the first attempt. Each Poll
 * lets libcurl work, and once an attempt completes, OnDone either begins a new attempt on a fresh
 * easy handle (a redirect or a retry with credentials) or ends the fetch. libcurl's own redirect
 * following is off, so each hop's origin is recomputed here and credentials go only to the first
 * URL's origin.
 */
#include "Platform/Shell/UrlConnection.h"

#include <curl/curl.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace shell {

namespace {

void EnsureCurlInitialized() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct Origin {
  std::string scheme, host, port;
  bool operator==(const Origin& other) const {
    return scheme == other.scheme && host == other.host && port == other.port;
  }
};

std::string Lower(std::string text) {
  for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// The URL without its user information, and its origin; false when libcurl
// cannot parse it or it is not http or https.
bool SplitURL(const std::string& url, std::string& clean, Origin& origin) {
  CURLU* handle = curl_url();
  if (!handle) return false;
  bool ok = curl_url_set(handle, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK;
  char* part = nullptr;
  if (ok && curl_url_get(handle, CURLUPART_SCHEME, &part, 0) == CURLUE_OK) {
    origin.scheme = Lower(part);
    curl_free(part);
  } else {
    ok = false;
  }
  if (ok && curl_url_get(handle, CURLUPART_HOST, &part, 0) == CURLUE_OK) {
    origin.host = Lower(part);
    curl_free(part);
  } else {
    ok = false;
  }
  // CURLU_DEFAULT_PORT fills in the scheme's port when the URL names none; a failure here does not
  // reject the URL.
  if (ok && curl_url_get(handle, CURLUPART_PORT, &part, CURLU_DEFAULT_PORT) == CURLUE_OK) {
    origin.port = part;
    curl_free(part);
  }
  ok = ok && (origin.scheme == "http" || origin.scheme == "https");
  if (ok) {
    curl_url_set(handle, CURLUPART_USER, nullptr, 0);
    curl_url_set(handle, CURLUPART_PASSWORD, nullptr, 0);
    ok = curl_url_get(handle, CURLUPART_URL, &part, 0) == CURLUE_OK;
    if (ok) {
      clean = part;
      curl_free(part);
    }
  }
  curl_url_cleanup(handle);
  return ok;
}

}  // namespace

// The whole connection's state, kept at one heap address because libcurl's callbacks receive this
// pointer.
struct UrlConnection::Transfer {
  enum class Attempt { kDeliver, kRedirect, kRetryWithCredential, kCancelled };

  UrlConnectionDelegate* delegate = nullptr;
  std::string originalURL;
  std::string url;  // the current attempt's, without user information
  Origin origin;    // of the first URL: the only one credentials go to
  Origin current;
  CURLM* multi = nullptr;
  CURL* easy = nullptr;
  bool running = false;
  bool ended = false;
  bool inCurl = false;  // inside curl_multi_perform: handles must not be freed
  int redirects = 0;
  // Only the first 401 carrying a challenge asks the delegate; a later 401 is delivered as the
  // answer.
  bool credentialTried = false;
  ChallengeResponse credential;

  // Per attempt.
  Attempt attempt = Attempt::kDeliver;
  long status = 0;
  int64_t contentLength = -1;
  bool headersDone = false;
  bool responseDelivered = false;
  std::string location;
  bool asksForAuth = false;
  long authScheme = 0;  // what the 401 offered; kept for the retry

  ~Transfer() { Stop(); }

  // Removes the easy handle from the multi handle before freeing either; the pointers are nulled,
  // so repeated calls do nothing. ended is left to the caller.
  void Stop() {
    if (easy) {
      curl_multi_remove_handle(multi, easy);
      curl_easy_cleanup(easy);
      easy = nullptr;
    }
    if (multi) {
      curl_multi_cleanup(multi);
      multi = nullptr;
    }
    running = false;
  }

  // Handles are freed and ended is set before the delegate hears, so a Start called from the
  // callback returns at once.
  void Fail(const std::string& description) {
    Stop();
    ended = true;
    delegate->DidFailWithError(description);
  }

  // After a redirect to another scheme, host or port, current differs from origin and the
  // credential is not sent.
  bool SendsCredential() const {
    return credential.answer == ChallengeAnswer::kUseCredential && current == origin;
  }

  // Resets the per-attempt fields and replaces the easy handle; authScheme and the credential
  // carry over, so a retry answers the 401 it follows.
  void BeginAttempt() {
    attempt = Attempt::kDeliver;
    status = 0;
    contentLength = -1;
    headersDone = false;
    responseDelivered = false;
    location.clear();
    asksForAuth = false;
    if (easy) {
      curl_multi_remove_handle(multi, easy);
      curl_easy_cleanup(easy);
    }
    easy = curl_easy_init();
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    // Redirects come back as 3xx responses, so OnDone can follow them itself.
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Transfer::OnHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Transfer::OnBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, 30L);
    if (SendsCredential()) {
      // Only the scheme the server offered: a choice of schemes would make
      // libcurl probe first.
      curl_easy_setopt(easy, CURLOPT_HTTPAUTH, authScheme ? authScheme : long(CURLAUTH_BASIC));
      curl_easy_setopt(easy, CURLOPT_USERNAME, credential.user.c_str());
      curl_easy_setopt(easy, CURLOPT_PASSWORD, credential.password.c_str());
    }
    curl_multi_add_handle(multi, easy);
    running = true;
  }

  void DeliverResponse() {
    if (responseDelivered) return;
    responseDelivered = true;
    UrlResponse response;
    response.statusCode = int(status);
    response.expectedContentLength = contentLength;
    response.url = url;
    delegate->DidReceiveResponse(response);
  }

  // At the end of a response's headers: whether its body is the answer.
  void DecideAttempt() {
    headersDone = true;
    // A 3xx without Location is not a redirect; its body is delivered as the answer.
    if (status >= 300 && status < 400 && !location.empty()) {
      attempt = Attempt::kRedirect;
      return;
    }
    if (status == 401 && asksForAuth && !credentialTried) {
      credentialTried = true;
      AuthenticationChallenge challenge;
      challenge.method = "NSURLAuthenticationMethodHTTPBasic";
      challenge.host = current.host;
      challenge.port = std::atoi(current.port.c_str());
      // Credentials belong to the first URL's origin; elsewhere the
      // challenge is not offered and the 401 is the answer.
      if (current == origin && delegate->CanAuthenticateAgainstProtectionSpace(challenge)) {
        credential = delegate->DidReceiveAuthenticationChallenge(challenge);
        if (credential.answer == ChallengeAnswer::kUseCredential) {
          attempt = Attempt::kRetryWithCredential;
          return;
        }
      }
    }
    // Any other response, including a declined challenge, has its body delivered to the delegate.
    attempt = Attempt::kDeliver;
  }

  // libcurl calls this once per header line, the status line and the closing blank line included,
  // and for interim responses too.
  static size_t OnHeader(char* data, size_t size, size_t count, void* self) {
    Transfer& t = *static_cast<Transfer*>(self);
    const std::string line(data, size * count);
    if (line.compare(0, 5, "HTTP/") == 0) {
      // A new response (after "100 Continue" and the like).
      t.headersDone = false;
      t.location.clear();
      t.asksForAuth = false;
      t.contentLength = -1;
      const size_t space = line.find(' ');
      // For "HTTP/1.1 404 Not Found", atol reads from "404 Not Found" and gives 404.
      t.status = space == std::string::npos ? 0 : std::atol(line.c_str() + space + 1);
    } else if (line == "\r\n" || line == "\n") {
      // The blank line after a 1xx interim response decides nothing; status 0 means no status line
      // was understood.
      if (t.status >= 200 || t.status == 0) t.DecideAttempt();
    } else {
      const size_t colon = line.find(':');
      if (colon != std::string::npos) {
        const std::string name = Lower(line.substr(0, colon));
        std::string value = line.substr(colon + 1);
        while (!value.empty() && (value[0] == ' ' || value[0] == '\t')) value.erase(0, 1);
        while (!value.empty() && (value.back() == '\r' || value.back() == '\n')) value.pop_back();
        if (name == "content-length") t.contentLength = std::atoll(value.c_str());
        if (name == "location") t.location = value;
        if (name == "www-authenticate") {
          t.asksForAuth = true;
          // The scheme is the header's first word. Digest replaces Basic in either order, and
          // Basic is taken only when no scheme is set yet.
          const std::string scheme = Lower(value.substr(0, value.find(' ')));
          if (scheme == "digest") t.authScheme = long(CURLAUTH_DIGEST);
          else if (scheme == "basic" && t.authScheme == 0) t.authScheme = long(CURLAUTH_BASIC);
        }
      }
    }
    return size * count;
  }

  // Returning anything other than length makes libcurl abort the transfer, which is how a Cancel
  // inside Poll takes effect through running.
  static size_t OnBody(char* data, size_t size, size_t count, void* self) {
    Transfer& t = *static_cast<Transfer*>(self);
    const size_t length = size * count;
    if (!t.running) return 0;
    if (t.attempt != Attempt::kDeliver) return length;  // a redirect's or challenge's body
    // The response goes out just before the first body bytes, once per attempt.
    t.DeliverResponse();
    if (!t.running) return 0;  // cancelled from a callback
    t.delegate->DidReceiveData(reinterpret_cast<const uint8_t*>(data), length);
    return t.running ? length : 0;
  }

  void OnDone(CURLcode result) {
    // On a certificate failure the delegate is shown a server-trust challenge, but its answer is
    // not read and the connection fails either way.
    if (result == CURLE_PEER_FAILED_VERIFICATION || result == CURLE_SSL_CACERT_BADFILE) {
      AuthenticationChallenge challenge;
      challenge.method = "NSURLAuthenticationMethodServerTrust";
      challenge.host = current.host;
      challenge.port = std::atoi(current.port.c_str());
      challenge.serverTrusted = false;
      if (delegate->CanAuthenticateAgainstProtectionSpace(challenge)) delegate->DidReceiveAuthenticationChallenge(challenge);
      Fail("The certificate for this server is invalid.");
      return;
    }
    if (result != CURLE_OK) {
      Fail(curl_easy_strerror(result));
      return;
    }
    if (attempt == Attempt::kRedirect) {
      char* next = nullptr;
      // libcurl resolves Location against the current URL even with following turned off; the
      // string stays libcurl's.
      curl_easy_getinfo(easy, CURLINFO_REDIRECT_URL, &next);
      std::string clean;
      Origin nextOrigin;
      if (!next || !SplitURL(next, clean, nextOrigin)) {
        Fail("The redirect leads to an unsupported URL.");
        return;
      }
      // Ten redirects are followed; the eleventh fails.
      if (++redirects > 10) {
        Fail("Too many redirects.");
        return;
      }
      url = clean;
      current = nextOrigin;
      BeginAttempt();
      return;
    }
    // The same URL again, now with the credential the delegate gave.
    if (attempt == Attempt::kRetryWithCredential) {
      BeginAttempt();
      return;
    }
    // Delivers the response here when the body was empty and OnBody never ran.
    DeliverResponse();
    Stop();
    ended = true;
    delegate->DidFinishLoading();
  }
};

// Nothing touches the network until Start.
UrlConnection::UrlConnection(const std::string& url, UrlConnectionDelegate* delegate)
    : m_Transfer(new Transfer()) {
  m_Transfer->delegate = delegate;
  m_Transfer->originalURL = url;
}

UrlConnection::~UrlConnection() = default;

void UrlConnection::Start() {
  Transfer& t = *m_Transfer;
  // A connection runs once: one that is running or has ended, whether cancelled or finished, is
  // not restarted.
  if (t.running || t.ended) return;
  EnsureCurlInitialized();
  if (!SplitURL(t.originalURL, t.url, t.origin)) {
    t.ended = true;
    t.delegate->DidFailWithError("unsupported URL");
    return;
  }
  t.current = t.origin;
  t.multi = curl_multi_init();
  t.BeginAttempt();
}

void UrlConnection::Cancel() {
  Transfer& t = *m_Transfer;
  t.ended = true;
  if (t.inCurl)
    t.running = false;  // the write callback refuses the rest; Poll frees the handles
  else
    t.Stop();
}

bool UrlConnection::IsRunning() const { return m_Transfer->running; }

bool UrlConnection::Poll(double timeoutSeconds) {
  Transfer& t = *m_Transfer;
  if (!t.running) return false;
  int active = 0;
  // inCurl marks the span in which a callback's Cancel only clears running.
  t.inCurl = true;
  curl_multi_perform(t.multi, &active);
  if (active > 0 && t.running) {
    // Waits up to the timeout for socket activity; 0.05 seconds becomes 50 milliseconds.
    curl_multi_poll(t.multi, nullptr, 0, int(timeoutSeconds * 1000), nullptr);
    curl_multi_perform(t.multi, &active);
  }
  t.inCurl = false;
  // A cancel during libcurl's work frees the handles only now, after libcurl has returned.
  if (!t.running) {
    t.Stop();
    return false;
  }
  int queued = 0;
  while (CURLMsg* message = curl_multi_info_read(t.multi, &queued)) {
    // Only the completion of the current easy handle matters; other messages are passed over.
    if (message->msg != CURLMSG_DONE || message->easy_handle != t.easy) continue;
    t.OnDone(message->data.result);
    break;  // a new attempt has replaced the handle the queue spoke of
  }
  return t.running;
}

}  // namespace shell
