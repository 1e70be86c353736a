/*
 * Walks a parsed description tree and, for each object of class "Shader" that carries
 * "shaderFile", reads that text and checks it with the pixwright parser for the GLES platform. It
 * then rewrites the object so its fields hold the text as m_Script. ResolveShaderSources recurses
 * through arrays and objects, and ResolveShader does the work for one object. The walk stops at
 * the first failure, and objects resolved before it stay rewritten.
 */
#include "Tools/BundleBuilder/ShaderSources.h"

#include "External/pixwright/Library/RunParser.h"
#include "External/pixwright/Library/ShaderErrors.h"
#include "External/pixwright/Library/ShaderPlatform.h"
#include "Runtime/Utilities/File.h"

namespace {

bool ResolveShader(OrderedJson& object, const std::string& folder, std::string& error) {
  const OrderedJson& file = object["shaderFile"];
  if (!file.is_string()) {
    error = "\"shaderFile\" must be a path";
    return false;
  }
  const std::string path = file.get<std::string>();
  // An absolute path, an empty path or an empty folder leaves the path as given; otherwise it is
  // joined to folder, e.g. folder "assets" and "resources/a.shader" give
  // "assets/resources/a.shader".
  const std::string fullPath = path.empty() || path[0] == '/' || folder.empty() ? path : folder + "/" + path;
  std::string text;
  if (!ReadStringFromFile(&text, fullPath)) {
    error = "cannot read the shader text '" + fullPath + "'";
    return false;
  }
  Pixwright::ShaderErrors errors;
  const auto parsed = Pixwright::RunParser(text.data(), text.size(), Pixwright::kProgramPlatformGLES, errors);
  // Warnings share the error entries, so any warnings are listed beside the errors; a parse that
  // yields nothing and records no entry still fails, marked "(no message)".
  if (!parsed || errors.HasErrors()) {
    error = "shader text '" + fullPath + "' does not parse:";
    for (const auto& entry : errors.GetEntries())
      error += "\n  line " + std::to_string(entry.line) + ": " + (entry.warning ? "warning: " : "") + entry.message;
    if (errors.IsEmpty()) error += " (no message)";
    return false;
  }
  // Working on a copy lets a non-object "fields" be refused before object is changed.
  OrderedJson fields = object.contains("fields") ? object["fields"] : OrderedJson::object();
  if (!fields.is_object()) {
    error = "\"fields\" must be an object";
    return false;
  }
  fields["m_Script"] = text;
  // A name given in the fields wins over the name the parsed text declares.
  if (!fields.contains("m_Name")) fields["m_Name"] = parsed->name;
  object["fields"] = fields;
  object.erase("shaderFile");
  return true;
}

}  // namespace

bool ResolveShaderSources(OrderedJson& description, const std::string& folder, std::string& error) {
  if (description.is_array()) {
    for (OrderedJson& element : description)
      if (!ResolveShaderSources(element, folder, error)) return false;
    return true;
  }
  if (!description.is_object()) return true;
  // A resolved object is not searched further, so a "shaderFile" nested inside it stays as it is;
  // a "shaderFile" on any other class is walked like ordinary data.
  if (description.contains("shaderFile") && description.value("class", std::string()) == "Shader") {
    if (!ResolveShader(description, folder, error)) return false;
    return true;
  }
  for (auto it = description.begin(); it != description.end(); ++it)
    if (!ResolveShaderSources(it.value(), folder, error)) return false;
  return true;
}
