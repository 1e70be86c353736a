// Web requests against a small HTTP server on 127.0.0.1 run by the test:
// progress, a 404, redirects, credentials only for the URL's own origin, the
// buffer's growth, and URLs in logs.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "PlatformDependent/iPhonePlayer/iPhoneWWW.h"
#include "Runtime/Misc/CompressedFileStreamMemory.h"
#include "Runtime/Misc/URLUtility.h"
#include "Runtime/Misc/WebStream.h"
#include "Runtime/Threads/Thread.h"
#include "Tools/WebStream/WebStreamWriter.h"

namespace {

struct Request {
  std::string path;
  std::string host;
  std::string authorization;
};

// One connection at a time; each request is answered and the connection closed.
class TestServer {
 public:
  explicit TestServer(std::string body) : m_Body(std::move(body)) {
    m_Socket = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    ::bind(m_Socket, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    socklen_t length = sizeof(address);
    ::getsockname(m_Socket, reinterpret_cast<sockaddr*>(&address), &length);
    m_Port = ntohs(address.sin_port);
    ::listen(m_Socket, 8);
    m_Thread = std::thread([this] { Serve(); });
  }
  ~TestServer() {
    m_Stop = true;
    ::shutdown(m_Socket, SHUT_RDWR);
    ::close(m_Socket);
    m_Thread.join();
  }
  int Port() const { return m_Port; }
  std::string URL(const std::string& path, const std::string& userInfo = "") const {
    return "http://" + userInfo + "127.0.0.1:" + std::to_string(m_Port) + path;
  }
  std::vector<Request> Requests() {
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Requests;
  }

 private:
  static std::string Header(const std::string& head, const std::string& name) {
    const std::string key = "\r\n" + name + ": ";
    const size_t at = head.find(key);
    if (at == std::string::npos) return std::string();
    const size_t start = at + key.size();
    return head.substr(start, head.find("\r\n", start) - start);
  }

  void Serve() {
    while (!m_Stop) {
      const int client = ::accept(m_Socket, nullptr, nullptr);
      if (client < 0) return;
      std::string head;
      char buffer[4096];
      while (head.find("\r\n\r\n") == std::string::npos) {
        const ssize_t got = ::recv(client, buffer, sizeof(buffer), 0);
        if (got <= 0) break;
        head.append(buffer, size_t(got));
      }
      Request request;
      const size_t space = head.find(' ');
      request.path = head.substr(space + 1, head.find(' ', space + 1) - space - 1);
      request.host = Header(head, "Host");
      request.authorization = Header(head, "Authorization");
      {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Requests.push_back(request);
      }
      Answer(client, request);
      ::close(client);
    }
  }

  void Answer(int client, const Request& request) {
    std::string status = "200 OK", extra, body = m_Body;
    const std::string port = std::to_string(m_Port);
    if (request.path == "/missing") {
      status = "404 Not Found";
      body = "no such thing";
    } else if (request.path == "/redirect") {
      status = "302 Found";
      extra = "Location: /data\r\n";
      body.clear();
    } else if (request.path == "/redirect-other-host") {
      status = "302 Found";
      extra = "Location: http://localhost:" + port + "/auth\r\n";
      body.clear();
    } else if (request.path == "/auth" && request.authorization.empty()) {
      status = "401 Unauthorized";
      extra = "WWW-Authenticate: Basic realm=\"test\"\r\n";
      body = "who are you";
    }
    std::string response = "HTTP/1.1 " + status + "\r\nContent-Length: " + std::to_string(body.size()) +
                           "\r\nConnection: close\r\n" + extra + "\r\n" + body;
    size_t sent = 0;
    while (sent < response.size()) {
      const ssize_t n = ::send(client, response.data() + sent, response.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) break;
      sent += size_t(n);
    }
  }

  std::string m_Body;
  int m_Socket = -1;
  int m_Port = 0;
  std::atomic<bool> m_Stop{false};
  std::mutex m_Mutex;
  std::vector<Request> m_Requests;
  std::thread m_Thread;
};

void RunToEnd(iPhoneWWW& www) {
  for (int i = 0; i < 2000 && www.Poll(0.01); ++i) {
  }
}

}  // namespace

TEST(WebRequest, DownloadsWithProgressAndFeedsAContainerToItsStream) {
  std::string container, error;
  ASSERT_TRUE(WriteWebStreamContainer({{"mainData", std::string(400000, 'q')}}, {}, container, error));
  TestServer server(container);
  iPhoneWWW www(server.URL("/data"));
  EXPECT_FALSE(www.IsUploadFinished());
  RunToEnd(www);
  ASSERT_TRUE(www.IsDone());
  EXPECT_EQ("", www.GetError());
  EXPECT_TRUE(www.IsUploadFinished());
  EXPECT_EQ(container.size(), www.GetSize());
  EXPECT_EQ(container.size(), www.GetDelegate().estimated_size);
  EXPECT_EQ(1.0f, www.GetProgress());
  EXPECT_EQ(0.0, www.GetETA());
  EXPECT_EQ(container, std::string(reinterpret_cast<const char*>(www.GetData()), www.GetSize()));
  WebStream* stream = www.GetStream();
  ASSERT_NE(nullptr, stream);
  while (!stream->IsDecodingFinished() && !stream->GetError()) Thread::Sleep(0.001);
  EXPECT_EQ(nullptr, stream->GetError());
  EXPECT_EQ(400000u + 4 + 9 + 8, stream->GetDecoder().GetDecompressedBytes());  // directory of "mainData"
}

TEST(WebRequest, NotFoundAndRedirects) {
  TestServer server("the body");
  iPhoneWWW missing(server.URL("/missing"));
  RunToEnd(missing);
  EXPECT_EQ("404 Not Found", missing.GetError());
  EXPECT_EQ(nullptr, missing.GetStream());

  iPhoneWWW redirected(server.URL("/redirect"));
  RunToEnd(redirected);
  EXPECT_EQ("", redirected.GetError());
  EXPECT_EQ("the body", std::string(reinterpret_cast<const char*>(redirected.GetData()), redirected.GetSize()));

  iPhoneWWW refused("ftp://127.0.0.1/file");
  RunToEnd(refused);
  EXPECT_NE("", refused.GetError());
}

TEST(WebRequest, CredentialsGoOnlyToTheURLsOwnOrigin) {
  TestServer server("secret page");
  iPhoneWWW www(server.URL("/auth", "player:pa%40ss@"));
  EXPECT_EQ("player", www.GetDelegate().user);
  EXPECT_EQ("pa@ss", www.GetDelegate().passwd);
  RunToEnd(www);
  EXPECT_EQ("", www.GetError());
  std::vector<Request> requests = server.Requests();
  ASSERT_EQ(2u, requests.size());
  EXPECT_EQ("", requests[0].authorization);  // nothing sent before the server asks
  EXPECT_EQ("Basic cGxheWVyOnBhQHNz", requests[1].authorization);

  // After a redirect to another host the credentials stay behind.
  TestServer other("x");
  iPhoneWWW redirected(other.URL("/redirect-other-host", "player:pw@"));
  RunToEnd(redirected);
  requests = other.Requests();
  ASSERT_GE(requests.size(), 2u);
  for (const Request& request : requests) EXPECT_EQ("", request.authorization) << request.host << request.path;
  EXPECT_EQ("401 Unauthorized", redirected.GetError());
}

TEST(WebRequest, NoCredentialsWithoutUserInformation) {
  ConnectionDelegate delegate;
  delegate.ParseUserAndPassword("http://example.com:8080/path");
  EXPECT_EQ("", delegate.user);
  EXPECT_EQ("", delegate.passwd);
  shell::AuthenticationChallenge challenge;
  challenge.method = "NSURLAuthenticationMethodHTTPBasic";
  challenge.host = "example.com";
  challenge.port = 8080;
  EXPECT_EQ(shell::ChallengeAnswer::kCancel, delegate.DidReceiveAuthenticationChallenge(challenge).answer);
  challenge.method = "NSURLAuthenticationMethodServerTrust";
  challenge.serverTrusted = false;
  EXPECT_EQ(shell::ChallengeAnswer::kCancel, delegate.DidReceiveAuthenticationChallenge(challenge).answer);
  challenge.serverTrusted = true;
  EXPECT_EQ(shell::ChallengeAnswer::kUseServerTrust, delegate.DidReceiveAuthenticationChallenge(challenge).answer);
}

TEST(WebRequest, BufferGrowsByHalfAgainWithoutAHint) {
  ConnectionDelegate delegate;
  std::vector<uint32_t> capacities;
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(delegate.Reserve(1000, 0));
    delegate.size += 1000;
    capacities.push_back(delegate.alloc_size);
  }
  EXPECT_EQ((std::vector<uint32_t>{1000, 2500, 4750}), capacities);
  ASSERT_TRUE(delegate.Reserve(5000, 100000));
  EXPECT_EQ(100000u, delegate.alloc_size);
}

TEST(WebRequest, URLsInLogsLoseTheirUserInformation) {
  const struct {
    const char* url;
    const char* shown;
  } cases[] = {
      {"http://user:pw@example.com/a?b=c", "http://example.com/a?b=c"},
      {"https://user@example.com", "https://example.com"},
      {"http://example.com/path@with-at", "http://example.com/path@with-at"},
      {"http://u:p@ss@example.com:81/", "http://example.com:81/"},
      {"no scheme@here", "no scheme@here"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.shown, URLWithoutUserInfo(c.url)) << c.url;
}
