#pragma once
// The platform's web view, standing in for the UI framework's: it shows
// nothing, but follows a web view's states and tells its delegate that a
// load started and finished or failed. http and https pages "load" without
// being fetched; a "file://" page loads when the file exists; anything else
// fails. HTML handed to LoadHTMLString is kept as the shown page.
// Callbacks are delivered from within the load calls. Main thread.
#include <functional>
#include <string>

#include "Platform/Shell/Application.h"

namespace shell {

class WebViewDelegate {
 public:
  virtual ~WebViewDelegate() = default;
  virtual void WebViewDidStartLoad() {}
  virtual void WebViewDidFinishLoad() {}
  virtual void WebViewDidFailLoadWithError(const std::string& description) = 0;
};

class WebView : public View {
 public:
  explicit WebView(const Rect& frame) : View(frame) {}

  void SetDelegate(WebViewDelegate* delegate) { m_Delegate = delegate; }
  void SetScalesPageToFit(bool scales) { m_ScalesPageToFit = scales; }
  bool GetScalesPageToFit() const { return m_ScalesPageToFit; }

  void LoadRequest(const std::string& url);
  void LoadHTMLString(const std::string& html, const std::string& baseURL);

  const std::string& GetURL() const { return m_URL; }
  const std::string& GetHTML() const { return m_HTML; }
  bool IsLoading() const { return m_Loading; }

 private:
  WebViewDelegate* m_Delegate = nullptr;
  bool m_ScalesPageToFit = false;
  bool m_Loading = false;
  std::string m_URL;
  std::string m_HTML;
};

// A button of the key window with a title and a touch-up-inside action.
class Button : public View {
 public:
  explicit Button(const Rect& frame) : View(frame) {}
  void SetTitle(const std::string& title) { m_Title = title; }
  const std::string& GetTitle() const { return m_Title; }
  void SetAction(std::function<void()> action) { m_Action = std::move(action); }
  // A touch that ends inside the button.
  void TouchUpInside() {
    if (m_Action) m_Action();
  }

 private:
  std::string m_Title;
  std::function<void()> m_Action;
};

}  // namespace shell
