/*
 * Simulates the AR kit for the shell and tests. The camera calls keep small flags and append each
 * call to a log. The tracker follows a Scenario: Update takes the step in force at the time and
 * fills the trackable state only while tracker and camera run and the kit is not paused. Camera
 * pictures come from a folder of PNG files picked by frame number; otherwise a desk is drawn with
 * the target seen through the current video mode. ReadPicture samples that picture into the
 * requested size and format. Virtual buttons are kept per trackable name.
 */
#include "Platform/ARKit/SimulatedARKit.h"

#include <dirent.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"

namespace arkit {
namespace {

constexpr float kDegToRad = 3.14159265358979f / 180.0f;

// Case-insensitive, so "SHOT.PNG" matches.
bool EndsWithPng(const std::string& name) {
  if (name.size() < 4) return false;
  std::string tail = name.substr(name.size() - 4);
  std::transform(tail.begin(), tail.end(), tail.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return tail == ".png";
}

// A PNG file as RGB rows, top first; false when it cannot be read or is
// larger than the kit's bound.
bool ReadPng(const std::string& path, std::vector<uint8_t>& rgb, int& width, int& height) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  // The size is checked on the header alone, before any pixel memory is allocated.
  if (image.width == 0 || image.height == 0 || image.width > kMaxPictureSide || image.height > kMaxPictureSide) {
    png_image_free(&image);
    return false;
  }
  image.format = PNG_FORMAT_RGB;
  // With the RGB format the size is width x height x 3 bytes, rows packed.
  rgb.assign(PNG_IMAGE_SIZE(image), 0);
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) {
    png_image_free(&image);
    return false;
  }
  width = static_cast<int>(image.width);
  height = static_cast<int>(image.height);
  return true;
}

}  // namespace

const std::vector<VideoMode>& SimulatedARKit::VideoModes() {
  static const std::vector<VideoMode> modes = {{320, 480, 30.0f}, {640, 960, 30.0f}};
  return modes;
}

// The list is cleared first, so after a failure the picture falls back to the drawn desk.
bool SimulatedARKit::SetCameraFolder(const std::string& folder, std::string& error) {
  m_CameraFiles.clear();
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) {
    error = "the AR camera folder " + folder + " cannot be read";
    return false;
  }
  while (dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (EndsWithPng(name) && m_CameraFiles.size() < 100000) m_CameraFiles.push_back(folder + "/" + name);
  }
  ::closedir(dir);
  // Full paths sort as text, so "frame10.png" comes before "frame2.png".
  std::sort(m_CameraFiles.begin(), m_CameraFiles.end());
  if (m_CameraFiles.empty()) {
    error = "the AR camera folder " + folder + " holds no PNG pictures";
    return false;
  }
  return true;
}

void SimulatedARKit::QCARInit(const char* orientationName) { m_OrientationName = orientationName ? orientationName : ""; }

void SimulatedARKit::QCARNotifyCreated(int width, int height) {
  m_Background.size[0] = width;
  m_Background.size[1] = height;
}

// The tracker stops first. DeinitCamera also stops a running camera.
void SimulatedARKit::destroy() {
  StopTracker();
  DeinitCamera();
}

// Always succeeds and logs each call, even when repeated.
int SimulatedARKit::InitCamera() {
  m_CameraCalls.push_back("init");
  m_CameraInitialised = true;
  return 1;
}

// The log reads "deinit" and then "stop" when the camera was running.
int SimulatedARKit::DeinitCamera() {
  if (!m_CameraInitialised) return 0;
  m_CameraCalls.push_back("deinit");
  StopCamera();
  m_CameraInitialised = false;
  return 1;
}

int SimulatedARKit::StartCamera() {
  if (!m_CameraInitialised) return 0;
  m_CameraCalls.push_back("start");
  m_CameraStarted = true;
  return 1;
}

int SimulatedARKit::StopCamera() {
  if (!m_CameraStarted) return 0;
  m_CameraCalls.push_back("stop");
  m_CameraStarted = false;
  return 1;
}

int SimulatedARKit::SetFlashTorchMode(bool on) {
  m_CameraCalls.push_back(on ? "torch 1" : "torch 0");
  m_Torch = on;
  return 1;
}

int SimulatedARKit::StartAutoFocus() {
  m_CameraCalls.push_back("autofocus start");
  m_AutoFocus = true;
  return 1;
}

int SimulatedARKit::StopAutoFocus() {
  m_CameraCalls.push_back("autofocus stop");
  m_AutoFocus = false;
  return 1;
}

// The request is logged even when the mode is out of range and rejected.
int SimulatedARKit::SetAutoFocusMode(int mode) {
  m_CameraCalls.push_back("focus mode " + std::to_string(mode));
  if (mode < 0 || mode > 4) return 0;  // normal, trigger-auto, continuous-auto, infinity, macro
  m_FocusMode = mode;
  return 1;
}

bool SimulatedARKit::GetVideoMode(int index, VideoMode& mode) const {
  if (index < 0 || index >= GetNumVideoModes()) return false;
  mode = Turned(VideoModes()[static_cast<size_t>(index)]);
  return true;
}

int SimulatedARKit::SelectVideoMode(int index) {
  if (index < 0 || index >= GetNumVideoModes()) return 0;
  m_VideoMode = index;
  return 1;
}

// A scenario with an init-error code makes every start fail.
int SimulatedARKit::StartTracker() {
  if (m_Scenario.initError < 0) return 0;
  m_TrackerStarted = true;
  return 1;
}

int SimulatedARKit::StopTracker() {
  if (!m_TrackerStarted) return 0;
  m_TrackerStarted = false;
  return 1;
}

// The trackable state is reset on each call, so a stale status or pose never carries over. A step
// without a pose still sets its status. The rotation is stored as x, y, z, w.
void SimulatedARKit::Update(double seconds, int frame) {
  m_Frame = frame;
  m_Step = m_Scenario.StepAt(seconds);
  m_Trackable = TrackableState();
  if (!m_TrackerStarted || !m_CameraStarted || m_Paused || !m_Step) return;
  m_Trackable.status = m_Step->status;
  if (!m_Step->hasPose) return;
  const Pose& pose = m_Step->pose;
  std::copy(pose.position, pose.position + 3, m_Trackable.position);
  const Quaternionf q = EulerToQuaternion(
      Vector3f(pose.eulerDegrees[0] * kDegToRad, pose.eulerDegrees[1] * kDegToRad, pose.eulerDegrees[2] * kDegToRad));
  m_Trackable.rotation[0] = q.x;
  m_Trackable.rotation[1] = q.y;
  m_Trackable.rotation[2] = q.z;
  m_Trackable.rotation[3] = q.w;
}

int SimulatedARKit::BitsPerPixel(int format) {
  switch (format) {
    case kFormatRGB888: return 24;
    case kFormatRGBA8888: return 32;
    case kFormatGrayscale: return 8;
    default: return 0;
  }
}

// Sizes are computed in size_t so the product cannot overflow int. Example: 640 x 960 in RGBA8888
// gives 2,457,600 bytes. An unknown format gives 0.
size_t SimulatedARKit::BufferSize(int width, int height, int format) {
  if (width < 1 || height < 1 || width > kMaxPictureSide || height > kMaxPictureSide) return 0;
  return static_cast<size_t>(width) * static_cast<size_t>(height) * static_cast<size_t>(BitsPerPixel(format)) / 8;
}

void SimulatedARKit::DrawDesk(int width, int height, const Pose* target, uint8_t* rgb) {
  // A plain wooden desk: a warm brown, lighter towards the top, with faint grain.
  Vector3f planePoint, normal, axisU, axisV;
  // The target's local y axis is the plane normal, and its x and z axes span the printed face.
  if (target) {
    const Quaternionf q = EulerToQuaternion(Vector3f(target->eulerDegrees[0] * kDegToRad,
                                                     target->eulerDegrees[1] * kDegToRad,
                                                     target->eulerDegrees[2] * kDegToRad));
    planePoint = Vector3f(target->position[0], target->position[1], target->position[2]);
    normal = RotateVectorByQuaternion(q, Vector3f(0, 1, 0));
    axisU = RotateVectorByQuaternion(q, Vector3f(1, 0, 0));
    axisV = RotateVectorByQuaternion(q, Vector3f(0, 0, 1));
  }
  // A pixel centre maps to a ray through z = 1, spread by the half-angle tangent and the aspect
  // ratio.
  const float tanHalf = std::tan(kVerticalFieldOfViewDegrees * 0.5f * kDegToRad);
  const float aspect = static_cast<float>(width) / static_cast<float>(height);
  for (int row = 0; row < height; ++row) {
    for (int column = 0; column < width; ++column) {
      uint8_t* pixel = rgb + (static_cast<size_t>(row) * width + column) * 3;
      const int grain = ((column * 7 + row / 3) % 23) < 2 ? 12 : 0;
      const int shade = 40 * (height - row) / height;
      pixel[0] = static_cast<uint8_t>(130 + shade - grain);
      pixel[1] = static_cast<uint8_t>(90 + shade / 2 - grain);
      pixel[2] = static_cast<uint8_t>(55 + shade / 4 - grain / 2);
      if (!target) continue;
      // The pixel's ray from the camera (x right, y up, looking along z).
      const float x = (2.0f * (column + 0.5f) / width - 1.0f) * tanHalf * aspect;
      const float y = (1.0f - 2.0f * (row + 0.5f) / height) * tanHalf;
      const Vector3f ray(x, y, 1.0f);
      const float facing = Dot(ray, normal);
      if (std::fabs(facing) < 1e-6f) continue;
      // The ray hits the plane at ray * t. A t of 0 or less means the plane lies behind the
      // camera.
      const float t = Dot(planePoint, normal) / facing;
      if (t <= 0) continue;
      const Vector3f local = ray * t - planePoint;
      // Offsets from the target centre are divided by its size and shifted by 0.5, so the face
      // spans 0 to 1 in u and v.
      const float u = Dot(local, axisU) / kTargetSize + 0.5f;
      const float v = Dot(local, axisV) / kTargetSize + 0.5f;
      if (u < 0 || u > 1 || v < 0 || v > 1) continue;
      // The printed target: a black frame round a 4 x 4 checker of white and grey.
      uint8_t value = 20;
      if (u > 0.1f && u < 0.9f && v > 0.1f && v < 0.9f) {
        // The inner 0.8 is split into four cells of 0.2 each way. Parity of the cell sum
        // alternates the shades.
        const int cell = static_cast<int>((u - 0.1f) / 0.2f) + static_cast<int>((v - 0.1f) / 0.2f);
        value = (cell % 2) == 0 ? 235 : 110;
      }
      pixel[0] = pixel[1] = pixel[2] = value;
    }
  }
}

void SimulatedARKit::RenderPicture() {
  // Repeated calls within one frame reuse the picture.
  if (m_PictureFrame == m_Frame && !m_Picture.empty()) return;
  m_PictureFrame = m_Frame;
  if (!m_CameraFiles.empty()) {
    // Negative frames use the first file, and frames past the end use the last.
    const size_t index = std::min(static_cast<size_t>(std::max(m_Frame, 0)), m_CameraFiles.size() - 1);
    // An unreadable or oversized file falls through to the drawn desk.
    if (ReadPng(m_CameraFiles[index], m_Picture, m_PictureWidth, m_PictureHeight)) return;
  }
  const VideoMode mode = CurrentVideoMode();
  m_PictureWidth = mode.width;
  m_PictureHeight = mode.height;
  m_Picture.assign(static_cast<size_t>(mode.width) * mode.height * 3, 0);
  const Pose* target = m_Step && m_Step->hasPose ? &m_Step->pose : nullptr;
  DrawDesk(mode.width, mode.height, target, m_Picture.data());
}

bool SimulatedARKit::ReadPicture(int width, int height, int format, uint8_t* out, size_t outSize) {
  const size_t size = BufferSize(width, height, format);
  if (size == 0 || !out || outSize < size) return false;
  RenderPicture();
  const int bytes = BitsPerPixel(format) / 8;
  for (int row = 0; row < height; ++row) {
    // Nearest-neighbour sampling: a 640-wide picture read at 320 wide takes every second source
    // column.
    const int sourceRow = row * m_PictureHeight / height;
    for (int column = 0; column < width; ++column) {
      const int sourceColumn = column * m_PictureWidth / width;
      const uint8_t* source = &m_Picture[(static_cast<size_t>(sourceRow) * m_PictureWidth + sourceColumn) * 3];
      uint8_t* target = out + (static_cast<size_t>(row) * width + column) * bytes;
      if (format == kFormatGrayscale) {
        // The weights sum to 256, so white (255, 255, 255) stays 255 after the shift.
        target[0] = static_cast<uint8_t>((source[0] * 77 + source[1] * 150 + source[2] * 29) >> 8);
      } else {
        std::copy(source, source + 3, target);
        if (bytes == 4) target[3] = 255;
      }
    }
  }
  return true;
}

// A column-major perspective matrix from the field of view and the current video mode. Example:
// near 1 and far 3 give depth -2, element 10 = -2 and element 14 = -3.
void SimulatedARKit::GetProjection(float nearPlane, float farPlane, float matrix[16]) const {
  const VideoMode mode = CurrentVideoMode();
  const float aspect = static_cast<float>(mode.width) / static_cast<float>(mode.height);
  const float f = 1.0f / std::tan(kVerticalFieldOfViewDegrees * 0.5f * kDegToRad);
  std::fill(matrix, matrix + 16, 0.0f);
  matrix[0] = f / aspect;
  matrix[5] = f;
  const float depth = nearPlane - farPlane;
  // With near equal to far, only the focal terms are set.
  if (depth == 0) return;
  matrix[10] = (farPlane + nearPlane) / depth;
  matrix[11] = -1.0f;
  matrix[14] = 2.0f * farPlane * nearPlane / depth;
}

void SimulatedARKit::SetFrameFormat(int format, bool enabled) {
  // Formats without a pixel size are ignored.
  if (BitsPerPixel(format) == 0) return;
  if (enabled)
    m_Formats.insert(format);
  else
    m_Formats.erase(format);
}

int SimulatedARKit::SetHint(int hint, int value) {
  // At most 64 distinct hints are kept; an existing hint can always be updated.
  if (m_Hints.size() >= 64 && m_Hints.count(hint) == 0) return 0;
  m_Hints[hint] = value;
  return 1;
}

VirtualButton* SimulatedARKit::FindButton(const std::string& trackable, const std::string& button) {
  auto found = m_Buttons.find(trackable);
  if (found == m_Buttons.end()) return nullptr;
  auto entry = found->second.find(button);
  return entry == found->second.end() ? nullptr : &entry->second;
}

const VirtualButton* SimulatedARKit::FindButton(const std::string& trackable, const std::string& button) const {
  // Shares the lookup with the non-const overload.
  return const_cast<SimulatedARKit*>(this)->FindButton(trackable, button);
}

int SimulatedARKit::GetNumVirtualButtons(const std::string& trackable) const {
  auto found = m_Buttons.find(trackable);
  return found == m_Buttons.end() ? 0 : static_cast<int>(found->second.size());
}

// The id is the button's position in the iteration order of its trackable's buttons, so it can
// change as buttons are created or destroyed.
int SimulatedARKit::GetVirtualButtonId(const std::string& trackable, const std::string& button) const {
  auto found = m_Buttons.find(trackable);
  if (found == m_Buttons.end()) return -1;
  int id = 0;
  for (const auto& entry : found->second) {
    if (entry.first == button) return id;
    ++id;
  }
  return -1;
}

int SimulatedARKit::CreateVirtualButton(const std::string& trackable, const std::string& button, const float area[4]) {
  if (GetTrackableId(trackable) < 0 || button.empty() || button.size() > kMaxTrackableNameLength) return 0;
  // The trackable's button map is created on first use.
  auto& buttons = m_Buttons[trackable];
  // Duplicate names and a 65th button on one trackable are refused.
  if (buttons.count(button) || buttons.size() >= 64) return 0;
  VirtualButton& created = buttons[button];
  // Without an area the button keeps its default area.
  if (area) std::copy(area, area + 4, created.area);
  return 1;
}

int SimulatedARKit::DestroyVirtualButton(const std::string& trackable, const std::string& button) {
  auto found = m_Buttons.find(trackable);
  // erase returns the number of buttons removed, so an unknown button gives 0.
  return found != m_Buttons.end() && found->second.erase(button) ? 1 : 0;
}

int SimulatedARKit::SetVirtualButtonEnabled(const std::string& trackable, const std::string& button, bool enabled) {
  VirtualButton* found = FindButton(trackable, button);
  if (!found) return 0;
  found->enabled = enabled;
  return 1;
}

int SimulatedARKit::IsVirtualButtonEnabled(const std::string& trackable, const std::string& button) const {
  const VirtualButton* found = FindButton(trackable, button);
  return found && found->enabled ? 1 : 0;
}

int SimulatedARKit::SetVirtualButtonSensitivity(const std::string& trackable, const std::string& button, int sensitivity) {
  VirtualButton* found = FindButton(trackable, button);
  // Sensitivity must be 0, 1 or 2.
  if (!found || sensitivity < 0 || sensitivity > 2) return 0;
  found->sensitivity = sensitivity;
  return 1;
}

int SimulatedARKit::SetVirtualButtonArea(const std::string& trackable, const std::string& button, const float area[4]) {
  VirtualButton* found = FindButton(trackable, button);
  if (!found || !area) return 0;
  std::copy(area, area + 4, found->area);
  return 1;
}

void SimulatedARKit::SetEngineVersion(int major, int minor, int change) {
  m_EngineVersion[0] = major;
  m_EngineVersion[1] = minor;
  m_EngineVersion[2] = change;
}

}  // namespace arkit
