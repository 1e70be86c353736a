#pragma once
// Installed by: nothing yet (the texture system and screen manager will); tests install their own.
// What applying a quality level asks of the texture system and the screen
// manager. Installed from their side once they exist; until then the neutral
// host below does nothing.
class QualityApplyHost {
 public:
  virtual ~QualityApplyHost() = default;

  // The global anisotropic filtering mode.
  virtual void SetGlobalAnisotropy(int mode) { (void)mode; }
  // The global count of skipped top mip levels, re-uploading loaded textures.
  virtual void SetMasterTextureLimit(int limit, bool reuploadTextures) {
    (void)limit;
    (void)reuploadTextures;
  }
  // Stores the screen's current width, height, full-screen flag and refresh
  // rate as the requested resolution, so the surface is set up again.
  virtual void RequestCurrentResolution() {}
};

// The installed host (never null: the neutral host when none is installed).
QualityApplyHost& GetQualityApplyHost();
// Installs the host (not owned); null restores the neutral one.
void SetQualityApplyHost(QualityApplyHost* host);
