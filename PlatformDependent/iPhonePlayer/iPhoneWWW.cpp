/*
 * Implements the callbacks of one platform URL connection and the engine-side accessors that read
 * them. ParseUserAndPassword runs before the connection starts and records the URL's credentials
 * and origin; DidReceiveAuthenticationChallenge later offers those credentials only to a challenge
 * from that host and port. DidReceiveResponse records the expected size and the status.
 * DidReceiveData grows the buffer, updates the ETA and feeds each block to the attached iPhoneWWW.
 * DidFinishLoading turns a status of 400 or above into error text before the final feed, and
 * iPhoneWWW reads the delegate's fields for its progress, error and completion.
 */
#include "PlatformDependent/iPhonePlayer/iPhoneWWW.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "PlatformDependent/iPhonePlayer/DeviceInfo.h"
#include "Runtime/Misc/URLUtility.h"
#include "Runtime/Utilities/LogAssert.h"

namespace {

// Statuses without their own text get a generic one, e.g. 418 gives "418 HTTP error".
std::string HTTPErrorText(int status) {
  switch (status) {
    case 400: return "400 Bad Request";
    case 401: return "401 Unauthorized";
    case 403: return "403 Forbidden";
    case 404: return "404 Not Found";
    case 500: return "500 Internal Server Error";
    case 503: return "503 Service Unavailable";
    default: return std::to_string(status) + " HTTP error";
  }
}

int EffectivePort(const URLParts& parts) {
  if (parts.port >= 0) return parts.port;
  return parts.scheme == "https" ? 443 : parts.scheme == "http" ? 80 : -1;
}

}  // namespace

ConnectionDelegate::~ConnectionDelegate() {
  www = nullptr;
  std::free(m_Data);
  std::free(m_Error);
}

void ConnectionDelegate::SetError(const std::string& text) {
  std::free(m_Error);
  // If the allocation fails m_Error stays null, and iPhoneWWW::GetError then reports an empty
  // string.
  m_Error = static_cast<char*>(std::malloc(text.size() + 1));
  if (m_Error) std::memcpy(m_Error, text.c_str(), text.size() + 1);
}

void ConnectionDelegate::ParseUserAndPassword(const char* url) {
  // Resets the credentials first, so a null or unparsable URL or one without user information
  // leaves none to offer.
  user.clear();
  passwd.clear();
  m_HasCredentials = false;
  URLParts parts;
  if (!url || !ParseURL(url, parts)) return;
  m_OriginHost = parts.host;
  m_OriginPort = EffectivePort(parts);
  if (!parts.hasCredentials) return;
  // The platform's credential fields hold up to 255 bytes each.
  user = parts.user.substr(0, 255);
  passwd = parts.password.substr(0, 255);
  m_HasCredentials = true;
}

shell::ChallengeResponse ConnectionDelegate::DidReceiveAuthenticationChallenge(
    const shell::AuthenticationChallenge& challenge) {
  shell::ChallengeResponse response;
  // Server-trust challenges follow the platform's trust verdict and never receive the URL's
  // credentials; an untrusted server cancels.
  if (challenge.method == "NSURLAuthenticationMethodServerTrust") {
    response.answer = challenge.serverTrusted ? shell::ChallengeAnswer::kUseServerTrust : shell::ChallengeAnswer::kCancel;
    return response;
  }
  // The URL's credentials answer its own origin only.
  if (m_HasCredentials && challenge.host == m_OriginHost && challenge.port == m_OriginPort) {
    response.answer = shell::ChallengeAnswer::kUseCredential;
    response.user = user;
    response.password = passwd;
  }
  return response;
}

void ConnectionDelegate::DidReceiveResponse(const shell::UrlResponse& response) {
  // A length of zero or less (unknown) leaves estimated_size as it was, so GetProgress stays 0
  // until the load finishes; larger lengths are clamped to 32 bits.
  if (response.expectedContentLength > 0)
    estimated_size = uint32_t(std::min<int64_t>(response.expectedContentLength, UINT32_MAX));
  statusCode = response.statusCode;
  uploadFinished = true;
}

bool ConnectionDelegate::Reserve(uint32_t len, size_t capacityHint) {
  // Growth rule: a hint too small for alloc_size + len is ignored. For example, alloc_size 1000,
  // len 200 and hint 0 give 200 + 1.5 × 1000 = 1700, while a hint of 10000 gives 10000. Capacities
  // above 32 bits, and failed reallocations, keep the old buffer.
  if (uint64_t(size) + len <= alloc_size) return true;
  uint64_t capacity;
  if (capacityHint < uint64_t(alloc_size) + len)
    capacity = uint64_t(double(len) + 1.5 * double(alloc_size));
  else
    capacity = capacityHint;
  if (capacity > UINT32_MAX) return false;
  void* grown = std::realloc(m_Data, size_t(capacity));
  if (!grown) return false;
  m_Data = static_cast<uint8_t*>(grown);
  alloc_size = uint32_t(capacity);
  return true;
}

void ConnectionDelegate::DidReceiveData(const uint8_t* bytes, size_t length) {
  if (!bytes) return;
  // With no attached request (its owner is being destroyed), the data is dropped and the
  // connection cancelled.
  if (!www) {
    if (connection) connection->Cancel();
    return;
  }
  if (length > UINT32_MAX || !Reserve(uint32_t(length), www->GetCapacityHint())) {
    ReportLogMessage("WWW: out of memory", 0, "PlatformDependent/iPhonePlayer/iPhoneWWW", 118, kError);
    if (connection) connection->Cancel();
    return;
  }
  std::memcpy(m_Data + size, bytes, length);
  size += uint32_t(length);
  // Elapsed time has a floor of 0.1 s. Example: 50000 of 150000 bytes after 2 s gives 25000 B/s,
  // so eta = 100000 / 25000 = 4 s.
  const double elapsed = std::max(GetTimeSinceStartup() - startTime, 0.1);
  const double remaining = estimated_size > size ? double(estimated_size - size) : 0.0;
  eta = remaining / (double(size) / elapsed);
  WebDownload::FeedStreamData(www, false);
  // Abort only sets a flag, so the block that arrived is still fed before the connection is
  // cancelled here.
  if (aborted && connection) connection->Cancel();
}

void ConnectionDelegate::DidFinishLoading() {
  // A server's error page is not the download that was asked for.
  if (statusCode >= 400) SetError(HTTPErrorText(statusCode));
  finished = true;
  // The final feed passes true, and happens only if the request is still attached.
  if (www) WebDownload::FeedStreamData(www, true);
}

void ConnectionDelegate::DidFailWithError(const std::string& localizedDescription) {
  // A failure sets finished without a final feed, so IsDone turns true with whatever data has
  // arrived.
  SetError(localizedDescription);
  finished = true;
}

iPhoneWWW::iPhoneWWW(const std::string& url, size_t capacityHint)
    : m_URL(url), m_CapacityHint(capacityHint), m_Delegate(new ConnectionDelegate()) {
  // The delegate is fully set up (owner, start time, credentials) before the connection is made
  // and started.
  m_Delegate->www = this;
  m_Delegate->startTime = GetTimeSinceStartup();
  m_Delegate->ParseUserAndPassword(url.c_str());
  m_Connection.reset(new shell::UrlConnection(url, m_Delegate.get()));
  m_Delegate->connection = m_Connection.get();
  m_Connection->Start();
}

iPhoneWWW::~iPhoneWWW() {
  // Detaches the delegate first, then destroys the connection; the delegate, declared earlier, is
  // destroyed after it.
  m_Delegate->www = nullptr;
  m_Connection.reset();
}

const uint8_t* iPhoneWWW::GetData() const { return m_Delegate->GetData(); }
size_t iPhoneWWW::GetSize() const { return m_Delegate->size; }
bool iPhoneWWW::Poll(double timeoutSeconds) { return m_Connection->Poll(timeoutSeconds); }
bool iPhoneWWW::IsDone() const { return m_Delegate->finished || !m_Connection->IsRunning(); }
std::string iPhoneWWW::GetError() const { return m_Delegate->GetError() ? m_Delegate->GetError() : std::string(); }
bool iPhoneWWW::IsUploadFinished() const { return m_Delegate->uploadFinished; }
double iPhoneWWW::GetETA() const { return m_Delegate->eta; }
void iPhoneWWW::Abort() { m_Delegate->aborted = true; }

float iPhoneWWW::GetProgress() const {
  // Example: 30000 of an expected 120000 bytes gives 0.25; the value is capped at 1, and an
  // unknown size gives 0 until finished.
  if (m_Delegate->finished) return 1.0f;
  if (m_Delegate->estimated_size == 0) return 0.0f;
  return std::min(1.0f, float(m_Delegate->size) / float(m_Delegate->estimated_size));
}
