#pragma once
// TextAsset: an asset whose content is one block of text ("m_Script") and the
// path it came from ("m_PathName"). The base of the script and shader
// assets, which keep their source text in it.
#include <string>

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Serialize/TransferMetaFlags.h"

class TextAsset : public NamedObject {
  REGISTER_DERIVED_CLASS(TextAsset, NamedObject)
  DECLARE_OBJECT_SERIALIZE(TextAsset)

 public:
  TextAsset(BaseAllocator* allocator, ObjectCreationMode mode) : NamedObject(allocator, mode) {}
  ~TextAsset() override = default;

  void PostLoad(int mode) override;

  // Stores the text. Unless keepAllBytes is set, a text that is not valid
  // UTF-8 keeps only its bytes up to 126. Always answers true.
  virtual bool SetText(const std::string& text, bool keepAllBytes);
  // SetText without keeping all bytes (the shader asset also parses).
  virtual bool ReplaceText(const std::string& text);
  // The name the text gives itself: empty for a plain text asset.
  virtual const std::string& GetTextName() const;

  const std::string& GetScript() const { return m_Script; }
  // Plain assignment without the validity test.
  void SetScriptUnchecked(const std::string& text) { m_Script = text; }
  const std::string& GetPathName() const { return m_PathName; }
  void SetPathName(const std::string& pathName) { m_PathName = pathName; }

 protected:
  std::string m_Script;
  std::string m_PathName;
};

template <class TransferFunction>
void TextAsset::Transfer(TransferFunction& transfer) {
  Super::Transfer(transfer);
  transfer.Transfer(m_Script, "m_Script", kHideInEditorMask);
  transfer.Transfer(m_PathName, "m_PathName", kHideInEditorMask);
}
