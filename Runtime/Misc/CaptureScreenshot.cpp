#include "Runtime/Misc/CaptureScreenshot.h"

#include <cstdio>
#include <memory>
#include <vector>

#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Utilities/ApplicationFolders.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/LogAssert.h"

namespace {

// The queued file; none while empty.
std::unique_ptr<std::string>& QueuedPath() {
  static std::unique_ptr<std::string> path;
  return path;
}

// pixels: RGBA, bottom row first (as read back); the file shows the screen upright.
bool WriteRGBPng(const std::string& path, const std::vector<unsigned char>& pixels, int width, int height) {
  std::vector<unsigned char> rgb(static_cast<size_t>(width) * height * 3);
  for (size_t i = 0, n = static_cast<size_t>(width) * height; i < n; ++i)
    for (int c = 0; c < 3; ++c) rgb[i * 3 + c] = pixels[i * 4 + c];
  // The image's last row becomes the file's top row.
  std::vector<uint8_t> png;
  if (!EncodeImagePNG(ImageReference(width, height, width * 3, kTexFormatRGB24, rgb.data()), png)) return false;
  // The path as given: a relative one is relative to the working folder
  // (the player's --out), not to the engine's base folder.
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  const bool written = std::fwrite(png.data(), 1, png.size(), file) == png.size();
  const bool closed = std::fclose(file) == 0;
  return written && closed;
}

// Whether one of the name's components climbs out of the folder it is joined to.
bool LeavesFolder(const std::string& name) {
  size_t start = 0;
  while (start <= name.size()) {
    size_t end = name.find('/', start);
    if (end == std::string::npos) end = name.size();
    if (name.compare(start, end - start, "..") == 0) return true;
    start = end + 1;
  }
  return false;
}

}  // namespace

void RequestScreenshot(const std::string& fileName) {
  const std::string documents = GetDocumentsDirectoryPath();
  if (documents.empty() || LeavesFolder(fileName)) {
    ErrorString("Screenshot not taken: the file name must stay inside the Documents folder: " + fileName);
    return;
  }
  QueueScreenshot(AppendPathName(documents, fileName));
}

void QueueScreenshot(const std::string& path) { QueuedPath() = std::make_unique<std::string>(path); }

bool HasQueuedScreenshot() { return QueuedPath() != nullptr; }

void TakeQueuedScreenshot() {
  std::unique_ptr<std::string> path = std::move(QueuedPath());
  if (!path) return;
  const RenderManager* renderManager = GetRenderManager();
  const Rectf rect = renderManager ? renderManager->GetWindowRect() : Rectf();
  const int x = static_cast<int>(rect.x), y = static_cast<int>(rect.y);
  const int width = static_cast<int>(rect.width), height = static_cast<int>(rect.height);
  // An empty rectangle would make an image no PNG can hold.
  std::vector<unsigned char> pixels;
  if (width <= 0 || height <= 0 || !IsGfxDevice()) {
    ErrorString("Failed to capture screen shot");
    return;
  }
  pixels.resize(static_cast<size_t>(width) * height * 4);
  if (!GetGfxDevice().ReadPixels(x, y, width, height, pixels.data())) {
    ErrorString("Failed to capture screen shot");
    return;
  }
  if (!WriteRGBPng(*path, pixels, width, height)) ErrorString("Failed to store screen shot");
}
