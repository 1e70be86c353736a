/*
 * Keeps the key window's view list in step with each View's back-pointer, opens http and https
 * URLs, and ends the process once. AddSubviewToKeyWindow and Remove update both sides of the link.
 * The View and Application destructors each clear it, so neither is left pointing at a destroyed
 * object. OpenURL uses the replaceable opener when one is set; otherwise it spawns xdg-open
 * directly.
 */
#include "Platform/Shell/Application.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>

extern char** environ;

namespace shell {

namespace {

bool OpenWithDesktop(const std::string& url) {
  const char* argv[] = {"xdg-open", url.c_str(), nullptr};
  pid_t child = 0;
  if (posix_spawnp(&child, "xdg-open", nullptr, nullptr, const_cast<char* const*>(argv), environ) != 0)
    return false;
  // xdg-open hands the URL on and returns; wait so that no zombie is left.
  int status = 0;
  // Blocks until xdg-open exits; a nonzero status or an abnormal end counts as failure.
  waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string SchemeOf(const std::string& url) {
  const size_t colon = url.find(':');
  // Without a colon the scheme is empty, and OpenURL refuses it.
  if (colon == std::string::npos) return std::string();
  std::string scheme = url.substr(0, colon);
  // Lowercased, so "HTTPS:" is treated as https.
  for (char& c : scheme) c = char(std::tolower(static_cast<unsigned char>(c)));
  return scheme;
}

}  // namespace

View::~View() { RemoveFromSuperview(); }

void View::RemoveFromSuperview() {
  if (m_Window) m_Window->Remove(*this);
}

Application::Application() = default;

Application::~Application() {
  for (View* view : m_Views) view->m_Window = nullptr;
}

void Application::AddSubviewToKeyWindow(View& view) {
  // Detaching first means a view added again is listed only once.
  view.RemoveFromSuperview();
  m_Views.push_back(&view);
  view.m_Window = this;
}

void Application::Remove(View& view) {
  m_Views.erase(std::remove(m_Views.begin(), m_Views.end(), &view), m_Views.end());
  view.m_Window = nullptr;
}

OpenURLResult Application::OpenURL(const std::string& url) {
  const std::string scheme = SchemeOf(url);
  if (scheme != "http" && scheme != "https") return OpenURLResult::kRefused;
  // A URL that starts with "-" would be an option to the opener.
  if (url.empty() || url[0] == '-') return OpenURLResult::kRefused;
  if (!m_WindowMode) return OpenURLResult::kNotInWindowMode;
  const bool opened = m_Opener ? m_Opener(url) : OpenWithDesktop(url);
  return opened ? OpenURLResult::kOpened : OpenURLResult::kFailed;
}

void Application::Terminate() {
  if (m_Terminating) return;
  // Set before the delegate runs, so a Terminate call from inside applicationWillTerminate returns
  // at once.
  m_Terminating = true;
  if (m_Delegate) m_Delegate->applicationWillTerminate();
  // Flushed here so buffered output is written whatever the exit handler does.
  std::fflush(stdout);
  std::fflush(stderr);
  if (m_Exit)
    m_Exit(0);
  else
    std::exit(0);
}

void Application::SetURLOpener(URLOpener opener) { m_Opener = std::move(opener); }

}  // namespace shell
