/*
 * Parses URLs into URLParts, strips user information for logs and compares origins. Everything
 * rests on FindAuthority, which locates the text between "://" and the first "/", "?" or "#" after
 * it. Credentials are split off at the last "@" and the port at the last ":", except in a
 * bracketed host. Scheme and host are lower-cased, and missing ports fall back to 80 or 443 when
 * two origins are compared.
 */
#include "Runtime/Misc/URLUtility.h"

#include <cctype>
#include <cstdlib>

#include "Runtime/Utilities/HexDigits.h"

namespace {

std::string Lower(std::string text) {
  for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

std::string PercentDecode(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    // A "%" that is not followed by two hex digits is copied as it is.
    if (text[i] == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 && HexValue(text[i + 2]) >= 0) {
      out += char(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

// The authority's extent [begin, end) after "://"; npos when there is none.
bool FindAuthority(const std::string& url, size_t& begin, size_t& end) {
  const size_t separator = url.find("://");
  // A "://" at position 0 leaves no scheme and counts as no authority.
  if (separator == std::string::npos || separator == 0) return false;
  begin = separator + 3;
  end = url.find_first_of("/?#", begin);
  if (end == std::string::npos) end = url.size();
  return true;
}

int DefaultPort(const std::string& scheme) {
  if (scheme == "http") return 80;
  if (scheme == "https") return 443;
  return -1;
}

}  // namespace

bool ParseURL(const std::string& url, URLParts& parts) {
  // The parts are reset first, so a failed parse leaves every field at its default.
  parts = URLParts();
  size_t begin, end;
  if (!FindAuthority(url, begin, end)) return false;
  parts.scheme = Lower(url.substr(0, url.find("://")));
  std::string authority = url.substr(begin, end - begin);
  // The last "@" ends the user information: a password may hold an "@".
  const size_t at = authority.rfind('@');
  if (at != std::string::npos) {
    const std::string userInfo = authority.substr(0, at);
    const size_t colon = userInfo.find(':');
    parts.user = PercentDecode(userInfo.substr(0, colon));
    if (colon != std::string::npos) parts.password = PercentDecode(userInfo.substr(colon + 1));
    parts.hasCredentials = true;
    authority.erase(0, at + 1);
  }
  size_t portColon = std::string::npos;
  // In a bracketed host such as "[::1]:8080", only a colon directly after "]" starts the port, and
  // the brackets stay in the host.
  if (!authority.empty() && authority[0] == '[') {
    const size_t close = authority.find(']');
    if (close != std::string::npos && close + 1 < authority.size() && authority[close + 1] == ':') portColon = close + 1;
  } else {
    portColon = authority.rfind(':');
  }
  if (portColon != std::string::npos) {
    const std::string port = authority.substr(portColon + 1);
    // An empty port after the colon leaves the port at -1, but the colon is still removed.
    if (!port.empty()) parts.port = std::atoi(port.c_str());
    authority.erase(portColon);
  }
  parts.host = Lower(authority);
  return true;
}

std::string URLWithoutUserInfo(const std::string& url) {
  size_t begin, end;
  if (!FindAuthority(url, begin, end)) return url;
  const size_t at = url.rfind('@', end == 0 ? 0 : end - 1);
  if (at == std::string::npos || at < begin) return url;
  return url.substr(0, begin) + url.substr(at + 1);
}

bool IsSameOrigin(const URLParts& a, const URLParts& b) {
  const int portA = a.port >= 0 ? a.port : DefaultPort(a.scheme);
  const int portB = b.port >= 0 ? b.port : DefaultPort(b.scheme);
  return a.scheme == b.scheme && a.host == b.host && portA == portB;
}
