#pragma once
// The parts of a URL that web requests and their logs need. A URL here is
// "scheme://[user[:password]@]host[:port][/path][?query][#fragment]"; text
// without "://" has no scheme, authority or credentials.
#include <string>

struct URLParts {
  std::string scheme;    // lower-cased ("http")
  std::string user;      // percent-decoded; empty without credentials
  std::string password;  // percent-decoded
  std::string host;      // lower-cased
  int port = -1;         // -1 when the URL names none
  bool hasCredentials = false;
};

// False when the text has no "scheme://" authority.
bool ParseURL(const std::string& url, URLParts& parts);
// The URL with its user information ("user:password@") removed, for logs.
std::string URLWithoutUserInfo(const std::string& url);
// Whether two URLs name the same origin (scheme, host and effective port).
bool IsSameOrigin(const URLParts& a, const URLParts& b);
