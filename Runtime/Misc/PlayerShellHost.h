#pragma once
// Installed by: Classes/EngineShellBindings.cpp (InstallAppShellHosts).
// What the player asks of the application shell: creating the window, the
// view, the OpenGL ES context and the drawing surface; presenting the
// surface; the root view controller; the movie-playing flag. The shell
// installs its implementation before it starts the engine; until then the
// neutral answers below apply: no window can be created (so no graphics
// device either), presenting does nothing, there is no root view controller.
// Main thread.

class PlayerShellHost {
 public:
  virtual ~PlayerShellHost() = default;

  // Creates the window, view, view controller, context and surface. Outputs
  // the window (owned by the shell), the surface's pixel size and the
  // context's API number. False when no window or context could be made.
  virtual bool CreateGLView(void*& window, int& width, int& height, int& api) {
    window = nullptr;
    width = 0;
    height = 0;
    api = 0;
    return false;
  }
  // Presents the drawing surface.
  virtual void PresentMainSurface() {}
  // The root view controller (owned by the shell), or null.
  virtual void* GetRootViewController() { return nullptr; }
  // Set while a full-screen movie shows its view.
  virtual void SetMoviePlayingFlag(bool playing) { (void)playing; }
};

// The installed host (never null: the neutral host when none is installed).
PlayerShellHost& GetPlayerShellHost();
// Installs the host (not owned); null restores the neutral one.
void SetPlayerShellHost(PlayerShellHost* host);
