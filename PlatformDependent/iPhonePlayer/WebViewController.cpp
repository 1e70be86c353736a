/*
 * Opens URLs through the installed shell and shows a web page over the player with a Close button.
 * Load adds both views to the key window and shows the status bar. Close runs Action, which
 * removes them, hides the status bar and resumes the player with pause state 0. A failed load
 * replaces the page with the escaped error text.
 */
#include "PlatformDependent/iPhonePlayer/WebViewController.h"

#include "Platform/Shell/Shell.h"
#include "PlatformDependent/iPhonePlayer/PlatformShell.h"
#include "PlatformDependent/iPhonePlayer/PlayerPause.h"
#include "Runtime/Misc/URLUtility.h"
#include "Runtime/Utilities/LogAssert.h"

void OpenURL(const char* url) {
  if (!url) return;
  const shell::OpenURLResult result = GetPlatformShell().GetApplication().OpenURL(url);
  if (result == shell::OpenURLResult::kOpened) return;
  // Logged without user info, as URLWithoutUserInfo strips it, so credentials in the URL stay out
  // of the console.
  const std::string shown = URLWithoutUserInfo(url);
  switch (result) {
    case shell::OpenURLResult::kNotInWindowMode:
      ConsolePrintf("OpenURL: %s (not opened: the player has no window)\n", shown.c_str());
      break;
    case shell::OpenURLResult::kRefused:
      ConsolePrintf("OpenURL: %s (not opened: only http and https URLs are opened)\n", shown.c_str());
      break;
    // Every other result shares this message.
    default:
      ConsolePrintf("OpenURL: %s (the desktop's opener failed)\n", shown.c_str());
      break;
  }
}

// Escapes the five HTML-special characters so error text shows literally inside the page; example:
// a<b becomes a&lt;b.
std::string EscapeHTML(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

WebViewController::WebViewController()
    : m_webView(new shell::WebView({0, 16, 320, 432})), m_closeButton(new shell::Button({0, 448, 320, 32})) {
  m_webView->SetScalesPageToFit(true);
  m_webView->SetDelegate(this);
  m_closeButton->SetTitle("Close");
  // The button calls back into this controller; the destructor takes it off screen.
  m_closeButton->SetAction([this] { Action(); });
}

WebViewController::~WebViewController() {
  // The delegate is cleared first so the web view stops calling into a controller being destroyed.
  m_webView->SetDelegate(nullptr);
  m_webView->RemoveFromSuperview();
  m_closeButton->RemoveFromSuperview();
}

void WebViewController::Load(const std::string& url) {
  shell::Application& application = GetPlatformShell().GetApplication();
  application.AddSubviewToKeyWindow(*m_webView);
  application.AddSubviewToKeyWindow(*m_closeButton);
  application.SetStatusBarHidden(false);
  m_webView->LoadRequest(url);
}

void WebViewController::WebViewDidFailLoadWithError(const std::string& description) {
  m_webView->LoadHTMLString("<html><center><font size=+5 color='red'>An error occurred:<br>" +
                                EscapeHTML(description) + "</font></center></html>",
                            std::string());
}

void WebViewController::Action() {
  m_webView->RemoveFromSuperview();
  m_closeButton->RemoveFromSuperview();
  GetPlatformShell().GetApplication().SetStatusBarHidden(true);
  // The controller stays alive after closing and can Load again.
  SetPlayerPause(0);
}
