/*
 * Turns a shader's text into a runtime shader through the shader library, with one shared error
 * shader, built from the library's default source, standing in whenever that fails. Threaded
 * loading leaves a shader pending with a null runtime shader until PostLoad parses it on the main
 * thread; SetText reparses at any time. Parse deletes the previous runtime shader unless it is the
 * error shader, which only CleanupErrorShader deletes, after the hidden default shader that shares
 * it.
 */
#include "Runtime/Shaders/Shader.h"

#include <memory>

#include "External/pixwright/Library/DefaultShaderSource.h"
#include "External/pixwright/Library/IntShader.h"
#include "External/pixwright/Library/properties.h"
#include "External/pixwright/Library/RunParser.h"
#include "External/pixwright/Library/ShaderBuilder.h"
#include "External/pixwright/Library/ShaderErrors.h"
#include "External/pixwright/Library/ShaderPass.h"
#include "External/pixwright/Library/ShaderTags.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Serialize/ObjectSerialize.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

IMPLEMENT_CLASS(Shader)
IMPLEMENT_OBJECT_SERIALIZE(Shader)

namespace {

// Null until first needed with a graphics device present, and null again after CleanupErrorShader.
Pixwright::IntShader* g_ErrorShader = nullptr;
Shader* g_DefaultShader = nullptr;

void CreateErrorShader() {
  // Tools describe shaders without a device; they never parse.
  if (!IsGfxDevice()) return;
  Pixwright::Initialize();
  Pixwright::ShaderErrors errors;
  std::unique_ptr<Pixwright::ParserShader> parsed;
  // The source is a character array, so sizeof minus one leaves out its terminating zero.
  g_ErrorShader = Pixwright::CreateShaderFromSource(Pixwright::kDefaultShaderSource,
                                                    sizeof(Pixwright::kDefaultShaderSource) - 1, parsed, errors);
  if (!errors.IsEmpty()) ErrorString("Default Shader has errors! Something is wrong.");
  if (g_ErrorShader) g_ErrorShader->ChooseSubShaders();
}

// The first pass, in subshader then pass order, whose LIGHTMODE tag names lightMode in any letter
// case; null when none has it.
Pixwright::Pass* FindPassWithLightMode(Pixwright::IntShader& shader, const char* lightMode) {
  const int lightModeTag = Pixwright::GetTagID("LIGHTMODE");
  for (const auto& sub : shader.subShaders) {
    for (Pixwright::Pass* pass : sub->passes) {
      const auto found = pass->tags.find(lightModeTag);
      if (found != pass->tags.end() && StrICmp(Pixwright::GetTagName(found->second).c_str(), lightMode) == 0)
        return pass;
    }
  }
  return nullptr;
}

}  // namespace

Shader::Shader(BaseAllocator* allocator, ObjectCreationMode mode) : TextAsset(allocator, mode) {
  if (!g_ErrorShader) CreateErrorShader();
  m_Shader = g_ErrorShader;
  // Loading threads skip this; PostLoad finds the passes later on the main thread.
  if (mode != kCreateObjectFromNonMainThread) FindShadowPasses();
}

Shader::~Shader() {
  if (m_Shader != g_ErrorShader) delete m_Shader;
  m_Shader = nullptr;
  // Only shaders not loaded from a file leave the script mapper, which is null before the global
  // managers exist.
  if (!IsPersistent()) {
    if (ScriptMapper* mapper = GetScriptMapper()) mapper->RemoveShader(this);
  }
  m_Users.Clear();
  // Keeps GetDefault from handing out a destroyed shader.
  if (g_DefaultShader == this) g_DefaultShader = nullptr;
}

void Shader::PostLoad(int mode) {
  TextAsset::PostLoad(mode);
  Parse(m_Script.data(), m_Script.size());
  FindShadowPasses();
}

void Shader::PostLoadThreaded() {
  // A shader with its own runtime shader keeps it; one on the error shader becomes pending, to be
  // parsed by PostLoad or by a lookup through FindIntShader.
  if (m_Shader != g_ErrorShader) return;
  m_Shader = nullptr;
  m_ShadowCasterPass = m_ShadowCollectorPass = nullptr;
  m_ParsePending = true;
}

bool Shader::SetText(const std::string& text, bool keepAllBytes) {
  TextAsset::SetText(text, keepAllBytes);
  m_ShadowCasterPass = m_ShadowCollectorPass = nullptr;
  Parse(m_Script.data(), m_Script.size());
  FindShadowPasses();
  return IsSupported();
}

bool Shader::SetScript(const std::string& text) { return SetText(text, true); }

void Shader::Parse(const char* text, size_t length) {
  m_ParsePending = false;
  // The pointer goes before the runtime shader does: a UsePass or fallback
  // that leads back here during the build must find nothing, not freed memory.
  Pixwright::IntShader* previous = m_Shader;
  m_Shader = nullptr;
  m_ShadowCasterPass = m_ShadowCollectorPass = nullptr;
  if (previous != g_ErrorShader) delete previous;

  // Without a graphics device nothing is built; the shader stays on the error shader.
  if (!IsGfxDevice()) {
    m_Shader = g_ErrorShader;
    return;
  }
  Pixwright::ShaderErrors errors;
  std::unique_ptr<Pixwright::ParserShader> parsed;
  Pixwright::IntShader* built = Pixwright::CreateShaderFromSource(text, length, parsed, errors);
  parsed.reset();
  // The name is read from the library before errors are reported, so that the reports carry it.
  m_ShaderName = Pixwright::GetParsingShaderName();
  ReportParseErrors(errors);

  // Without fixed function, a first subshader left with only shadow passes gets the error shader's
  // first pass in front so its objects still draw; this is logged, yet IsSupported stays true.
  if (!GetGraphicsCaps().hasFixedFunction && built && g_ErrorShader && !built->subShaders.empty() &&
      built->subShaders[0]->onlyShadowPassesLeft && !g_ErrorShader->subShaders.empty() &&
      !g_ErrorShader->subShaders[0]->passes.empty()) {
    ConsolePrintf("Unsupported: %s\n", m_ShaderName.c_str());
    built->subShaders[0]->InsertPassFront(g_ErrorShader->subShaders[0]->passes[0]);
  }
  // A failed build falls back to the shared error shader, which IsSupported reports as false.
  if (!built) {
    ConsolePrintf("Unsupported: %s\n", m_ShaderName.c_str());
    built = g_ErrorShader;
  } else if (built->subShaders.empty()) {
    ReportLogMessageString(Format("No valid subshaders in '%.255s'.shader", m_ShaderName.c_str()), 0, KORVO_FILE,
                           __LINE__, kError, GetInstanceID());
    delete built;
    built = g_ErrorShader;
  }
  m_Shader = built;
}

// Each entry of the build's error list once, so that the author learns why
// a shader is unsupported; warnings as warnings.
void Shader::ReportParseErrors(const Pixwright::ShaderErrors& errors) const {
  const std::string name = m_ShaderName.empty() ? std::string(GetName()) : m_ShaderName;
  for (const Pixwright::ShaderErrors::Entry& entry : errors.GetEntries()) {
    std::string message = std::string(entry.warning ? "Shader warning in '" : "Shader error in '") + name + "': " +
                          entry.message;
    if (entry.line > 0) message += " at line " + std::to_string(entry.line);
    ReportLogMessageString(message, 0, KORVO_FILE, __LINE__, entry.warning ? kAssetImportWarning : kAssetImportError,
                           GetInstanceID());
  }
}

bool Shader::IsSupported() const { return m_Shader != g_ErrorShader; }

void Shader::FindShadowPasses() {
  if (!m_Shader) return;
  m_Shader->ChooseSubShaders();
  m_ShadowCasterPass = FindPassWithLightMode(*m_Shader, "SHADOWCASTER");
  m_ShadowCollectorPass = FindPassWithLightMode(*m_Shader, "SHADOWCOLLECTOR");
}

const ChannelBindingSet* Shader::SetPass(int subShaderIndex, int passIndex, Pixwright::PropertySheet* sheet) {
  // A shader whose parse is still pending has nothing to apply yet.
  if (!m_Shader) return nullptr;
  return m_Shader->GetSubShader(subShaderIndex).passes[size_t(passIndex)]->ApplyPass(sheet);
}

Pixwright::PropertySheet* Shader::CreatePropertySheetCopy() const {
  Pixwright::PropertySheet* copy = new Pixwright::PropertySheet();
  if (m_Shader && m_Shader->properties) copy->CopyFrom(*m_Shader->properties);
  return copy;
}

void Shader::SetMaximumLOD(int level) {
  // Null while pending; setting the current level again changes nothing, not even the queues.
  if (!m_Shader || level == m_Shader->GetMaximumLevel()) return;
  m_Shader->SetMaximumLevel(level);
  // Materials whose raw queue has the top bit set keep it; the rest take the shader's queue for
  // the new level.
  for (Material& material : m_Users)
    if (!(unsigned(material.GetRawRenderQueue()) & 0x80000000u)) material.FreezeRenderQueue(m_Shader->queue);
}

int Shader::GetMaximumLOD() const { return m_Shader ? m_Shader->GetMaximumLevel() : -1; }

int Shader::FindSubShaderWithTag(int nameID, int valueID) const {
  if (!m_Shader) return -1;
  for (int i = 0; i < m_Shader->GetSubShaderCount(); ++i)
    if (m_Shader->GetSubShader(i).GetTag(nameID) == valueID) return i;
  return -1;
}

std::vector<int> Shader::GetReferencedShaderIDs() const {
  return m_Shader ? m_Shader->referencedShaders : std::vector<int>();
}

std::string Shader::GetFallbackName() const { return m_Shader ? m_Shader->fallbackName : std::string(); }

int Shader::FindFallbackShaderID() const {
  ScriptMapper* mapper = GetScriptMapper();
  // 0 when there is no script mapper, the parse is pending or no shader has the fallback name.
  Shader* fallback = mapper && m_Shader ? mapper->FindShader(m_Shader->fallbackName) : nullptr;
  return fallback ? fallback->GetInstanceID() : 0;
}

Shader* Shader::GetDefault() {
  if (g_DefaultShader) return g_DefaultShader;
  Shader* shader = static_cast<Shader*>(Object::CreateInstance(ClassID(Shader)));
  shader->Reset();
  // Whatever runtime shader the new object holds is deleted, unless it is already the error
  // shader.
  if (shader->m_Shader != g_ErrorShader && shader->m_Shader) delete shader->m_Shader;
  shader->m_Shader = g_ErrorShader;
  shader->FindShadowPasses();
  // Hide flags 13: FindShader returns it for its name only when no other shader matches.
  shader->SetHideFlags(13);
  g_DefaultShader = shader;
  return shader;
}

Pixwright::IntShader* Shader::GetErrorShader() {
  if (!g_ErrorShader) CreateErrorShader();
  return g_ErrorShader;
}

void Shader::CleanupErrorShader() {
  // The default shader goes first since it points at the error shader; the library is cleaned up
  // last.
  if (g_DefaultShader) {
    DestroySingleObject(g_DefaultShader);
    g_DefaultShader = nullptr;
  }
  delete g_ErrorShader;
  g_ErrorShader = nullptr;
  Pixwright::Cleanup();
}
