#pragma once
// Shader: a text asset whose text is shader source, and the runtime shader
// built from it. It parses on load and whenever it is given new text; text
// that cannot be used leaves it on the shared magenta error shader. It
// keeps the list of materials whose runtime sheets were built from it.
//
// States: fresh (constructed, on the error shader), pending (the loading
// thread dropped the error shader; no runtime shader until parsed), built
// (its own runtime shader) and failed (the error shader). Parsing is main
// thread only; the first Shader must be constructed before loading threads
// construct others (start-up does it through Shader::GetDefault).
#include <string>
#include <vector>

#include "Runtime/BaseClasses/IntrusiveList.h"
#include "Runtime/Misc/TextAsset.h"
#include "Runtime/Serialize/ClassIDPPtr.h"

namespace Pixwright {
class IntShader;
class Pass;
class PropertySheet;
class ShaderErrors;
}  // namespace Pixwright
struct ChannelBindingSet;
class Material;

typedef List<Material> MaterialList;
typedef ListNode<Material> MaterialListNode;

class Shader : public TextAsset {
  REGISTER_DERIVED_CLASS(Shader, TextAsset)
  DECLARE_OBJECT_SERIALIZE(Shader)

 public:
  Shader(BaseAllocator* allocator, ObjectCreationMode mode);
  // Deletes its own runtime shader (never the error shader), leaves the
  // script mapper when it is not from a file and unlinks its materials.
  ~Shader() override;

  // Parses "m_Script", then finds the shadow passes.
  void PostLoad(int mode) override;
  // A shader still on the error shader drops it and marks its parse pending.
  void PostLoadThreaded() override;
  const char* GetName() const override { return m_ShaderName.c_str(); }
  const std::string& GetTextName() const override { return m_ShaderName; }
  // Stores the text, parses it and answers IsSupported.
  bool SetText(const std::string& text, bool keepAllBytes) override;
  bool SetScript(const std::string& text);

  // Builds the runtime shader from text; on failure the error shader.
  void Parse(const char* text, size_t length);
  bool IsParsePending() const { return m_ParsePending; }
  // Whether the runtime shader is not the error shader (true while pending).
  bool IsSupported() const;
  // The runtime shader: null only while the parse is pending or running.
  Pixwright::IntShader* GetIntShader() const { return m_Shader; }
  const std::string& GetShaderName() const { return m_ShaderName; }
  Pixwright::Pass* GetShadowCasterPass() const { return m_ShadowCasterPass; }
  Pixwright::Pass* GetShadowCollectorPass() const { return m_ShadowCollectorPass; }
  void FindShadowPasses();

  // Applies pass passIndex of subshader subShaderIndex with the sheet (no
  // range check); the channels to draw with, null when nothing is drawn.
  const ChannelBindingSet* SetPass(int subShaderIndex, int passIndex, Pixwright::PropertySheet* sheet);
  // A deep copy of the property defaults; the caller owns it.
  Pixwright::PropertySheet* CreatePropertySheetCopy() const;
  void AddMaterialUser(MaterialListNode& node) { m_Users.PushBack(node); }
  MaterialList& GetMaterialUsers() { return m_Users; }
  // Chooses the subshaders again below level and fixes the render queue of
  // the materials that follow the shader's.
  void SetMaximumLOD(int level);
  int GetMaximumLOD() const;
  // The first subshader whose tag nameID has the value valueID; -1 when none.
  int FindSubShaderWithTag(int nameID, int valueID) const;

  // The hidden shader of materials without one (its runtime shader is the
  // error shader); made on first use.
  static Shader* GetDefault();
  static Pixwright::IntShader* GetErrorShader();
  // Shutdown: deletes the error shader and cleans up the shader library.
  static void CleanupErrorShader();

 private:
  void ReportParseErrors(const Pixwright::ShaderErrors& errors) const;
  // The remap transfer's view of the runtime shader.
  std::vector<int> GetReferencedShaderIDs() const;
  std::string GetFallbackName() const;
  int FindFallbackShaderID() const;

  Pixwright::IntShader* m_Shader = nullptr;
  Pixwright::Pass* m_ShadowCasterPass = nullptr;
  Pixwright::Pass* m_ShadowCollectorPass = nullptr;
  MaterialList m_Users;
  std::string m_ShaderName;
  bool m_ParsePending = false;
};

typedef ClassIDPPtr<ClassID(Shader)> ShaderPPtr;

template <class TransferFunction>
void Shader::Transfer(TransferFunction& transfer) {
  Super::Transfer(transfer);
  if (!transfer.IsRemapPPtrTransfer()) return;
  // The shaders this one builds on, so that they load and stay with it.
  std::vector<ShaderPPtr> used;
  std::vector<int> referenced = GetReferencedShaderIDs();
  for (int id : referenced) used.push_back(ShaderPPtr(id));
  transfer.Transfer(used, "usedScriptsPPtrHack", kHideInEditorMask);
  const std::string fallbackName = GetFallbackName();
  if (!fallbackName.empty()) {
    ShaderPPtr fallback(FindFallbackShaderID());
    transfer.Transfer(fallback, "m_Fallback", kHideInEditorMask);
  }
}
