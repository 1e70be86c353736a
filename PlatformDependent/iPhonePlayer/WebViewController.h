#pragma once
// Web content for scripts: OpenURL hands a URL to the platform (the
// desktop's opener in window mode; headless, the URL is only logged), and
// WebViewController shows a page over the game with a Close button that
// returns to the game. Main thread.
#include <memory>
#include <string>

#include "Platform/Shell/WebView.h"

// Opens url in another application; logged (without its user information)
// when it is not opened.
void OpenURL(const char* url);

// Text made safe to place inside HTML: & < > " ' become entities.
std::string EscapeHTML(const std::string& text);

class WebViewController : public shell::WebViewDelegate {
 public:
  // Builds the views (not shown yet).
  WebViewController();
  // Removes both views from the window.
  ~WebViewController() override;
  WebViewController(const WebViewController&) = delete;
  WebViewController& operator=(const WebViewController&) = delete;

  // Shows the views, the status bar, and loads the page.
  void Load(const std::string& url);
  // The Close button: removes the views, hides the status bar, resumes the player.
  void Action();

  void WebViewDidStartLoad() override {}
  void WebViewDidFinishLoad() override {}
  // Shows the error page with the (escaped) error text.
  void WebViewDidFailLoadWithError(const std::string& description) override;

  shell::WebView& GetWebView() { return *m_webView; }
  shell::Button& GetCloseButton() { return *m_closeButton; }

 private:
  std::unique_ptr<shell::WebView> m_webView;
  std::unique_ptr<shell::Button> m_closeButton;
};
