#pragma once
// A camera's chain of image filters and the full-screen blits they draw
// with. A camera with filters renders its scene into a pooled temporary
// texture; afterwards each filter reads the previous image and writes the
// next, ping-ponging between that texture and at most one more, and the last
// filter writes the camera's real target. Filters own nothing; the chain
// owns nothing but the temporaries it holds during one render. Main thread
// only.
#include <map>
#include <string>
#include <vector>

#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector2.h"

class Object;
class Material;
class RenderTexture;
class Texture;

// destination null: the screen.
typedef void (*ImageFilterRenderFunction)(Object* owner, RenderTexture* source, RenderTexture* destination);
typedef int (*ImageFilterOrderFunction)(Object* owner);

struct ImageFilter {
  Object* owner = nullptr;
  ImageFilterRenderFunction render = nullptr;
  ImageFilterOrderFunction order = nullptr;
  bool operator==(const ImageFilter& other) const {
    return owner == other.owner && render == other.render && order == other.order;
  }
};

// What one blit drew, as a test sees it: ids and sizes (0 for no source
// and for the screen), the material, the pass (-1 every pass),
// the multi-tap offsets and the values of the properties the recorder
// watches, read when the blit starts.
struct BlitRecord {
  int sourceID = 0, sourceWidth = 0, sourceHeight = 0;
  int destinationID = 0, destinationWidth = 0, destinationHeight = 0;
  int materialID = 0;
  std::string shaderName;
  int pass = -1;
  std::vector<Vector2f> taps;
  std::map<std::string, float> floats;
  std::map<std::string, ColorRGBA> colors;
  std::map<std::string, int> textureIDs;
  std::map<std::string, Matrix4x4f> matrices;
  // The source's anisotropic filtering level while it is drawn.
  int sourceAnisoLevel = 0;
};

// The test-only seam of the blits: while a recorder is installed every
// blit appends its record. None is installed by default; the recorder
// belongs to the caller and must outlive its installation.
class BlitRecorder {
 public:
  std::vector<std::string> watchedFloats, watchedColors, watchedTextures, watchedMatrices;
  std::vector<BlitRecord> records;
};
void SetBlitRecorder(BlitRecorder* recorder);

class ImageFilters {
 public:
  ImageFilters() = default;
  // Gives back a first target still held (a render cut short).
  ~ImageFilters();
  ImageFilters(const ImageFilters&) = delete;
  ImageFilters& operator=(const ImageFilters&) = delete;

  // Inserted after the last entry whose order is not greater (orders are
  // asked afresh), so equal orders keep the order they were added in.
  void AddImageFilter(const ImageFilter& filter);
  // Erases every entry equal in all three fields.
  void RemoveImageFilter(const ImageFilter& filter);
  const std::vector<ImageFilter>& GetFilters() const { return m_Filters; }

  // Before the scene: takes the chain's first target (camera size, 24-bit
  // depth) when there are filters and filters are supported; reports once
  // per run when they are not.
  void Prepare();
  // The texture the scene renders into instead of the camera's target;
  // null outside Prepare .. DoRender or without filters.
  RenderTexture* GetFirstTarget() const { return m_FirstTarget; }
  // Gives the first target back without running the chain.
  void ReleaseFirstTarget();
  // After the scene: runs the chain into destination (null: the screen)
  // and gives both temporaries back. Filters that are removed or whose owner
  // is destroyed while the chain runs are skipped; the image always reaches
  // the destination.
  void DoRender(RenderTexture* destination);

  // Render textures and at least limited non-power-of-two textures.
  static bool AreSupported();

  // Full-screen copies. source may be null (its "_MainTex" is then left as
  // it is); destination null is the screen.
  // Through the built-in copy material, every pass; draws nothing when the
  // built-in copy shader is missing.
  static void Blit(Texture* source, RenderTexture* destination);
  // pass -1: every pass in order; a pass outside the material's passes is
  // reported and nothing is drawn.
  static void BlitMaterial(Texture* source, RenderTexture* destination, Material* material, int pass);
  // Every pass with count taps; offsets holds count pairs. No offsets
  // (count below 1) is reported and nothing is drawn.
  static void BlitMultiTap(Texture* source, RenderTexture* destination, Material* material, int count,
                           const Vector2f* offsets);

  // The copy material of Blit, made on first use and kept for the run; null
  // without the built-in copy shader.
  static Material* GetBlitCopyMaterial();

 private:
  // An entry of the running chain and its owner's instance id when the
  // chain started.
  struct RunningEntry {
    ImageFilter filter;
    int ownerID;
  };
  bool IsStillListed(const RunningEntry& entry) const;

  std::vector<ImageFilter> m_Filters;
  // The snapshot DoRender walks, kept for its capacity from frame to frame.
  std::vector<RunningEntry> m_Running;
  RenderTexture* m_FirstTarget = nullptr;
};
