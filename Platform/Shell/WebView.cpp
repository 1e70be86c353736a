/*
 * Runs a load synchronously. The delegate hears the start, the scheme decides the outcome, and the
 * finish or failure reaches it before LoadRequest returns.
 */
#include "Platform/Shell/WebView.h"

#include <sys/stat.h>

namespace shell {

void WebView::LoadRequest(const std::string& url) {
  m_URL = url;
  m_HTML.clear();
  m_Loading = true;
  if (m_Delegate) m_Delegate->WebViewDidStartLoad();
  std::string error;
  if (url.compare(0, 7, "http://") == 0 || url.compare(0, 8, "https://") == 0) {
    // Not fetched: the stand-in shows nothing.
  } else if (url.compare(0, 7, "file://") == 0) {
    struct stat st;
    if (stat(url.c_str() + 7, &st) != 0 || !S_ISREG(st.st_mode)) error = "The requested file could not be found.";
  } else {
    error = "unsupported URL";
  }
  // Cleared before the callbacks, so the delegate sees IsLoading false.
  m_Loading = false;
  if (!m_Delegate) return;
  if (error.empty())
    m_Delegate->WebViewDidFinishLoad();
  else
    m_Delegate->WebViewDidFailLoadWithError(error);
}

void WebView::LoadHTMLString(const std::string& html, const std::string&) {
  // Sends no delegate callbacks, and the base URL is ignored.
  m_URL.clear();
  m_HTML = html;
}

}  // namespace shell
