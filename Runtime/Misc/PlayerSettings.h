#pragma once
// PlayerSettings: the global manager (slot 0) with the project-wide player
// configuration shipped in "mainData": identity of the product, default
// screen size and orientation, the orientations auto-rotation may turn to,
// the default rendering path, platform switches and the supported aspect
// ratios. Changed at run time only through Application.runInBackground.
#include <string>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Serialize/SerializeTraitsBase.h"
#include "Runtime/Serialize/TransferMetaFlags.h"

// The aspect ratios a player supports ("Others" is held first, serialized last).
struct AspectRatios {
  DECLARE_SERIALIZE_RECORD(AspectRatios)

  bool others = true;
  bool ratio4x3 = true;
  bool ratio5x4 = true;
  bool ratio16x10 = true;
  bool ratio16x9 = true;
};

template <class TransferFunction>
void AspectRatios::Transfer(TransferFunction& transfer) {
  transfer.Transfer(ratio4x3, "4:3");
  transfer.Transfer(ratio5x4, "5:4");
  transfer.Transfer(ratio16x10, "16:10");
  transfer.Transfer(ratio16x9, "16:9");
  transfer.Transfer(others, "Others");
}

class PlayerSettings : public GlobalGameManager {
  REGISTER_DERIVED_CLASS(PlayerSettings, GlobalGameManager)
  DECLARE_OBJECT_SERIALIZE(PlayerSettings)

 public:
  // Orientation indices of the auto-rotation flags.
  enum { kPortrait = 0, kPortraitUpsideDown = 1, kLandscapeRight = 2, kLandscapeLeft = 3 };

  PlayerSettings(BaseAllocator* allocator, ObjectCreationMode mode) : GlobalGameManager(allocator, mode) {}
  ~PlayerSettings() override = default;

  void PostLoad(int mode) override;
  // Keeps the rendering path within 0..2.
  void CheckConsistency() override;

  // The allowedAutorotateTo* flag of an orientation index (kPortrait ..
  // kLandscapeLeft). Any other index reports "orientation out of range" and
  // answers false.
  bool GetAutorotationAllowed(int orientation) const;

  // 0 portrait, 1 portrait upside down, 2 landscape right, 3 landscape left,
  // 4 auto-rotation.
  int GetDefaultScreenOrientation() const { return m_DefaultScreenOrientation; }
  int GetTargetResolution() const { return m_TargetResolution; }
  int GetRenderingPath() const { return m_RenderingPath; }
  const std::string& GetCompanyName() const { return m_CompanyName; }
  const std::string& GetProductName() const { return m_ProductName; }
  bool GetUseOSAutorotation() const { return m_UseOSAutorotation; }
  bool GetUse32BitDisplayBuffer() const { return m_Use32BitDisplayBuffer; }
  bool GetRunInBackground() const { return m_RunInBackground; }
  void SetRunInBackground(bool runInBackground) { m_RunInBackground = runInBackground; }
  bool GetOverrideIPodMusic() const { return m_OverrideIPodMusic; }
  // The hosting page's URL and "src" value; empty on this platform.
  const std::string& GetAbsoluteURL() const { return m_AbsoluteURL; }
  const std::string& GetSrcValue() const { return m_SrcValue; }

 private:
  bool m_AndroidProfiler = false;
  int32_t m_DefaultScreenOrientation = 0;
  int32_t m_TargetDevice = 2;
  int32_t m_TargetPlatform = 1;
  int32_t m_TargetResolution = 0;
  std::string m_CompanyName;
  std::string m_ProductName;
  int32_t m_DefaultScreenWidth = 1024;
  int32_t m_DefaultScreenHeight = 768;
  int32_t m_DefaultScreenWidthWeb = 600;
  int32_t m_DefaultScreenHeightWeb = 450;
  int32_t m_RenderingPath = 1;
  int32_t m_DisplayResolutionDialog = 1;
  bool m_AllowedAutorotateToPortrait = true;
  bool m_AllowedAutorotateToPortraitUpsideDown = true;
  bool m_AllowedAutorotateToLandscapeRight = true;
  bool m_AllowedAutorotateToLandscapeLeft = true;
  bool m_UseOSAutorotation = true;
  bool m_Use32BitDisplayBuffer = false;
  bool m_DefaultIsFullScreen = false;
  bool m_UseAlphaInDashboard = false;
  bool m_RunInBackground = false;
  bool m_CaptureSingleScreen = false;
  bool m_OverrideIPodMusic = false;
  bool m_UsePlayerLog = true;
  bool m_XboxSkinOnGPU = true;
  AspectRatios m_SupportedAspectRatios;

  std::string m_AbsoluteURL;
  std::string m_SrcValue;
};

// The manager of slot 0; null before "mainData" has been preloaded.
PlayerSettings* GetPlayerSettings();

template <class TransferFunction>
void PlayerSettings::Transfer(TransferFunction& transfer) {
  Super::Transfer(transfer);
  transfer.Transfer(m_AndroidProfiler, "AndroidProfiler");
  transfer.Align();
  transfer.Transfer(m_DefaultScreenOrientation, "defaultScreenOrientation");
  transfer.Transfer(m_TargetDevice, "targetDevice");
  transfer.Transfer(m_TargetPlatform, "targetPlatform");
  transfer.Transfer(m_TargetResolution, "targetResolution");
  transfer.Align();
  transfer.Transfer(m_CompanyName, "companyName");
  transfer.Align();
  transfer.Transfer(m_ProductName, "productName");
  transfer.Align();
  transfer.Transfer(m_DefaultScreenWidth, "defaultScreenWidth");
  transfer.Transfer(m_DefaultScreenHeight, "defaultScreenHeight");
  transfer.Transfer(m_DefaultScreenWidthWeb, "defaultScreenWidthWeb");
  transfer.Transfer(m_DefaultScreenHeightWeb, "defaultScreenHeightWeb");
  transfer.Transfer(m_RenderingPath, "m_RenderingPath");
  transfer.Transfer(m_DisplayResolutionDialog, "displayResolutionDialog");
  transfer.Transfer(m_AllowedAutorotateToPortrait, "allowedAutorotateToPortrait");
  transfer.Transfer(m_AllowedAutorotateToPortraitUpsideDown, "allowedAutorotateToPortraitUpsideDown");
  transfer.Transfer(m_AllowedAutorotateToLandscapeRight, "allowedAutorotateToLandscapeRight");
  transfer.Transfer(m_AllowedAutorotateToLandscapeLeft, "allowedAutorotateToLandscapeLeft");
  transfer.Transfer(m_UseOSAutorotation, "useOSAutorotation");
  transfer.Transfer(m_Use32BitDisplayBuffer, "use32BitDisplayBuffer");
  transfer.Align();
  transfer.Transfer(m_DefaultIsFullScreen, "defaultIsFullScreen");
  transfer.Transfer(m_UseAlphaInDashboard, "useAlphaInDashboard");
  transfer.Transfer(m_RunInBackground, "runInBackground");
  transfer.Transfer(m_CaptureSingleScreen, "captureSingleScreen");
  transfer.Transfer(m_OverrideIPodMusic, "Override IPod Music");
  transfer.Transfer(m_UsePlayerLog, "usePlayerLog");
  transfer.Transfer(m_XboxSkinOnGPU, "xboxSkinOnGPU");
  transfer.Align();
  transfer.Transfer(m_SupportedAspectRatios, "m_SupportedAspectRatios");
  transfer.Align();
  // Marks the class node itself (after its fields, which do not inherit it).
  transfer.AddMetaFlag(kMetaKeepReference);
}
