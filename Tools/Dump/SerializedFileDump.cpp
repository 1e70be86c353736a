/*
 * Opens a serialized file through a block cache and either prints it as indented text or builds an
 * ordered JSON description of it. Both paths first call PrepareScripts, which decodes the file's
 * MonoScript objects and may switch the shared ClassLayoutCache over to script layouts. After
 * that, LayoutFor picks each object's layout, and the object's bytes are read into one reused
 * buffer for DecodeObjectBytes. The text path notes an object it cannot decode in place and
 * carries on. The description path stops at the first object it cannot express, and a string that
 * is not UTF-8 counts as such an object.
 */
#include "Tools/Dump/SerializedFileDump.h"

#include <fstream>
#include <map>
#include <set>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Serialize/CacheBase.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Utilities/File.h"
#include "Runtime/Utilities/GUID.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Tools/Shared/ClassLayout.h"
#include "Tools/Shared/TextureFormatNames.h"

namespace {

// The reader's cache holds 16 blocks of 16 KiB, so 256 KiB of the file is held at once.
constexpr int kDumpBlockSize = 16 * 1024;
constexpr int kDumpBlockCount = 16;

// Where the object's bytes start in the file's container; the reader aligns
// relative to it.
size_t ObjectStreamPosition(const SerializedFile& file, const ObjectEntry& entry) {
  // byteStart counts from the container's base offset. An entry at byteStart 64 in a container
  // whose base offset is 4096 starts at stream position 4160.
  return file.GetBaseOffset() + size_t(entry.byteStart);
}

// The one buffer is resized for each object and reused by every caller, so after the call it holds
// exactly byteSize bytes.
bool ReadObjectBytes(SerializedFile& file, const ObjectEntry& entry, std::vector<uint8_t>& bytes) {
  // The table check at opening keeps every entry inside the file.
  bytes.resize(static_cast<size_t>(entry.byteSize));
  // A zero-byte entry counts as read and does not touch the cache.
  return bytes.empty() ||
         ReadThroughBlocks(*file.GetCache(), bytes.data(), ObjectStreamPosition(file, entry), bytes.size());
}
// Whether the file has a resource image beside it (arrays may lie there).
bool HasResourceImage(const std::string& path) {
  // Either companion file is enough; the answer goes to the decoder as imagePlaces.
  return std::ifstream(path + ".resourceImage").good() || std::ifstream(path + ".streamingResourceImage").good();
}


// The script assets of the file by path id, as decoded fields. When the
// file's folder holds the script assemblies ("Managed"), script behaviours
// are decoded with their script class's fields.
std::map<int64_t, OrderedJson> PrepareScripts(SerializedFile& file, const std::string& path, ClassLayoutCache& layouts) {
  // Path id maps to the decoded MonoScript fields; LayoutFor reads it to find a behaviour's
  // script.
  std::map<int64_t, OrderedJson> scripts;
  std::vector<uint8_t> bytes;
  std::set<std::string> assemblies;
  for (const ObjectEntry& entry : file.GetObjects()) {
    // Big-endian scripts are skipped, as elsewhere in this file no big-endian object data is
    // decoded.
    if (entry.classID != ClassID(MonoScript) || file.IsBigEndian()) continue;
    std::string reason;
    const ClassLayout* layout = layouts.Get(entry.classID, reason);
    OrderedJson fields;
    // A script with no layout, unreadable bytes or a failed decode is left out silently, and
    // behaviours that point to it keep their class layout.
    if (!layout || !ReadObjectBytes(file, entry, bytes) ||
        !DecodeObjectBytes(layout->tree, bytes.data(), bytes.size(), fields, reason, ObjectStreamPosition(file, entry)))
      continue;
    if (fields.contains("m_AssemblyName") && fields["m_AssemblyName"].is_string())
      assemblies.insert(fields["m_AssemblyName"].get<std::string>());
    scripts[entry.pathID] = std::move(fields);
  }
  const std::string folder = DeleteLastPathNameComponent(path);
  // Script layouts are switched on only once, and only when the file has at least one script and
  // the folder holds the engine assembly.
  if (!scripts.empty() && !layouts.AreScriptLayoutsEnabled() && IsFileCreated(folder + "/Managed/KorvoEngine.dll")) {
    // The two engine assemblies come first, then each other assembly name in the set's sorted
    // order without duplicates. A file naming Game.dll and KorvoEngine.dll gives KorvoEngine.dll,
    // KorvoEditor.dll, Game.dll.
    std::vector<std::string> names = {"KorvoEngine.dll", "KorvoEditor.dll"};
    for (const std::string& assembly : assemblies)
      if (assembly != names[0] && assembly != names[1]) names.push_back(assembly);
    // A bare file name leaves no folder part, so "." stands for the working folder.
    layouts.EnableScriptLayouts(folder.empty() ? "." : folder, names);
  }
  return scripts;
}

// The layout an object decodes with: a script behaviour's comes from its
// script class when that can be found, every other object's from its class.
const ClassLayout* LayoutFor(SerializedFile& file, const ObjectEntry& entry, ClassLayoutCache& layouts,
                             const std::map<int64_t, OrderedJson>& scripts, std::string& reason) {
  const ClassLayout* layout = layouts.Get(entry.classID, reason);
  // The class layout is kept for non-behaviours, for big-endian files and while script layouts are
  // off.
  if (!layout || entry.classID != ClassID(MonoBehaviour) || !layouts.AreScriptLayoutsEnabled() ||
      file.IsBigEndian())
    return layout;
  std::vector<uint8_t> bytes;
  OrderedJson own;
  std::string ignored;
  ScriptClassName name;
  // Only the leading fields are decoded with the class layout, enough to find the script
  // reference. Their error is thrown away, because any failure here just falls back to the class
  // layout.
  if (!ReadObjectBytes(file, entry, bytes) ||
      !DecodeObjectPrefix(layout->tree, bytes.data(), bytes.size(), own, ignored, ObjectStreamPosition(file, entry)) ||
      !FindScriptClassName(own, scripts, name))
    return layout;
  // A script class whose layout cannot be built also falls back. Any reason set here is then not
  // seen, since a layout is still returned.
  const ClassLayout* script = layouts.GetScript(name, reason);
  return script ? script : layout;
}

// Never throws: text that is not UTF-8 is shown with replacement characters.
std::string DumpJson(const OrderedJson& value, int indent = -1) {
  // An indent of -1 gives one line, which Quoted and Inline rely on.
  return value.dump(indent, ' ', false, OrderedJson::error_handler_t::replace);
}

std::string Quoted(const std::string& text) { return DumpJson(OrderedJson(text)); }

// Well-formed UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
bool IsUTF8(const std::string& text) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text.data());
  const unsigned char* end = p + text.size();
  while (p < end) {
    const unsigned c = *p++;
    int more;
    unsigned minimum;
    unsigned value;
    if (c < 0x80) continue;
    // The lead byte sets how many continuation bytes follow and the smallest value allowed. For E2
    // 82 AC: E2 gives 2 more bytes and value 2, then (2<<6)|0x02 = 0x82, then (0x82<<6)|0x2C =
    // 0x20AC, which is at least 0x800 and so valid.
    if ((c & 0xE0) == 0xC0) {
      more = 1, minimum = 0x80, value = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      more = 2, minimum = 0x800, value = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      more = 3, minimum = 0x10000, value = c & 0x07;
    } else {
      // A stray continuation byte (80 to BF) or a byte from F8 to FF cannot start a character.
      return false;
    }
    // A sequence cut off by the end of the string is rejected.
    if (end - p < more) return false;
    for (int i = 0; i < more; ++i) {
      if ((p[i] & 0xC0) != 0x80) return false;
      value = (value << 6) | (p[i] & 0x3F);
    }
    p += more;
    // The overlong C0 80 decodes to 0, below the minimum of 0x80, and is rejected.
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return false;
  }
  return true;
}

// The first field path holding a string that is not UTF-8, or empty.
std::string FindNonUTF8(const OrderedJson& value, const std::string& path) {
  if (value.is_string()) return IsUTF8(value.get_ref<const std::string&>()) ? std::string() : path;
  if (value.is_array()) {
    for (size_t i = 0; i < value.size(); ++i) {
      std::string found = FindNonUTF8(value[i], path + "[" + std::to_string(i) + "]");
      if (!found.empty()) return found;
    }
  } else if (value.is_object()) {
    for (auto it = value.begin(); it != value.end(); ++it) {
      // Paths read like m_List[2].m_Text; a top-level key gets no leading dot.
      std::string found = FindNonUTF8(it.value(), path.empty() ? it.key() : path + "." + it.key());
      if (!found.empty()) return found;
    }
  }
  return std::string();
}

bool IsScalar(const OrderedJson& value) { return !value.is_object() && !value.is_array(); }

bool IsFlat(const OrderedJson& value) {
  // Up to 16 scalars fit on one line. Empty containers count as flat, so they print as [] or {}.
  if (value.size() > 16) return false;
  for (const auto& item : value)
    if (!IsScalar(item)) return false;
  return true;
}

std::string Inline(const OrderedJson& value) {
  if (IsScalar(value)) return DumpJson(value);
  std::string text = value.is_object() ? "{" : "[";
  bool first = true;
  for (auto it = value.begin(); it != value.end(); ++it) {
    if (!first) text += ", ";
    first = false;
    // Keys are written without quotes and values as JSON, as in {a: 1, b: "x"}.
    if (value.is_object()) text += it.key() + ": ";
    text += DumpJson(it.value());
  }
  return text + (value.is_object() ? "}" : "]");
}

void PrintValue(std::ostream& out, const std::string& label, const OrderedJson& value, int depth) {
  const std::string indent(static_cast<size_t>(depth) * 2, ' ');
  if (IsScalar(value) || IsFlat(value)) {
    out << indent << label << ": " << Inline(value) << "\n";
    return;
  }
  // An array of 20 objects prints "label: 20 elements", then one "[i]" entry per element one level
  // deeper.
  if (value.is_array()) {
    out << indent << label << ": " << value.size() << " elements\n";
    for (size_t i = 0; i < value.size(); ++i) PrintValue(out, "[" + std::to_string(i) + "]", value[i], depth + 1);
    return;
  }
  out << indent << label << ":\n";
  for (auto it = value.begin(); it != value.end(); ++it) PrintValue(out, it.key(), it.value(), depth + 1);
}

// A texture's pixels are summarised (size, format, levels, bytes) instead of
// printed: the JSON form keeps them whole.
void SummarizeTexture(OrderedJson& fields, std::ostream& out) {
  const auto data = fields.find("image data");
  if (data == fields.end() || !data->is_string()) return;
  // The string holds two characters per byte, so its length is halved. The field is then replaced
  // by "N bytes", so the field listing printed after this summary does not print the pixels.
  const size_t bytes = data->get_ref<const std::string&>().size() / 2;
  const int width = fields.value("m_Width", 0), height = fields.value("m_Height", 0);
  const int format = fields.value("m_TextureFormat", 0);
  const bool mipMaps = fields.value("m_MipMap", false);
  // Without mip maps a texture counts one level; with them, CalculateMipMapCount derives the
  // number of levels from the size.
  out << "  texture: " << width << "x" << height << " " << TextureFormatName(format) << " (" << format << "), "
      << (mipMaps ? CalculateMipMapCount(width, height) : 1) << " levels, " << fields.value("m_ImageCount", 0)
      << " images, " << bytes << " bytes of image data\n";
  *data = std::to_string(bytes) + " bytes";
}

void PrintHeader(const std::string& path, const SerializedFile& file, std::ostream& out) {
  const SerializedFileHeaderInfo& header = file.GetHeaderInfo();
  out << "file: " << path << "\n";
  out << "header: metadata size " << header.metadataSize << ", file size " << header.fileSize << ", format version "
      << header.formatVersion << ", data offset " << header.dataOffset << ", "
      << (file.IsBigEndian() ? "big-endian" : "little-endian") << "\n";
  // Strings go through Quoted, so empty text shows as "" and odd bytes cannot break the line.
  out << "metadata: engine version " << Quoted(header.engineVersion) << ", build target " << file.GetBuildTarget()
      << ", type trees " << header.typeTreeCount << ", " << (header.longPathIDs ? "8" : "4") << "-byte path ids"
      << ", trailing string " << Quoted(file.GetTrailingString()) << "\n";
}

void PrintExternals(const SerializedFile& file, std::ostream& out) {
  const std::vector<FileIdentifier>& externals = file.GetExternals();
  out << "externals: " << externals.size() << "\n";
  for (size_t i = 0; i < externals.size(); ++i) {
    const FileIdentifier& external = externals[i];
    // File ids are counted from 1, so the first external is file id 1.
    out << "  file id " << i + 1 << ": path " << Quoted(external.pathName) << ", guid "
        << GUIDToString(external.guid) << ", type " << external.type << ", auxiliary " << Quoted(external.auxiliary)
        << "\n";
  }
}

void PrintObjectTable(const SerializedFile& file, std::ostream& out) {
  const std::vector<ObjectEntry>& objects = file.GetObjects();
  out << "objects: " << objects.size() << "\n";
  for (const ObjectEntry& entry : objects) {
    const std::string& name = Object::ClassIDToString(entry.classID);
    // A class id with no registered name shows as "?".
    out << "  path id " << entry.pathID << ": class " << entry.classID << " (" << (name.empty() ? "?" : name)
        << "), type id " << entry.typeID << ", bytes " << entry.byteStart << " + " << entry.byteSize
        << (entry.destroyed ? ", destroyed" : "") << "\n";
  }
}

// Prints one object's fields. False, with the problem, when its bytes do not
// decode; a class without a layout and big-endian data are noted in place.
bool PrintObjectFields(SerializedFile& file, const ObjectEntry& entry, ClassLayoutCache& layouts,
                       const std::map<int64_t, OrderedJson>& scripts, bool imagePlaces, std::vector<uint8_t>& bytes,
                       std::ostream& out, std::string& problem) {
  out << "object path id " << entry.pathID << ":\n";
  std::string reason;
  const ClassLayout* layout = LayoutFor(file, entry, layouts, scripts, reason);
  // A missing layout is only noted, and the dump still counts as successful.
  if (!layout) {
    // Not decodable here, but not a fault of the file.
    out << "  (" << reason << "; " << entry.byteSize << " bytes not shown)\n";
    return true;
  }
  if (file.IsBigEndian()) {
    out << "  (big-endian object data is not decoded)\n";
    return true;
  }
  OrderedJson fields;
  // An unreadable object and a failed decode end the same way, with the reason put into problem.
  if (!ReadObjectBytes(file, entry, bytes)) {
    reason = "its bytes could not be read";
  } else if (DecodeObjectBytes(layout->tree, bytes.data(), bytes.size(), fields, reason,
                               ObjectStreamPosition(file, entry), imagePlaces)) {
    // The summary is printed first and also shortens the image data before the fields are listed.
    if (entry.classID == ClassID(Texture2D)) SummarizeTexture(fields, out);
    for (auto it = fields.begin(); it != fields.end(); ++it) PrintValue(out, it.key(), it.value(), 1);
    return true;
  }
  problem = "object path id " + std::to_string(entry.pathID) + " (" + Object::ClassIDToString(entry.classID) +
            ") does not decode: " + reason;
  out << "  ERROR: " << problem << "\n";
  return false;
}

// The externals as description entries; false when one holds text that is
// not UTF-8.
bool DescribeExternals(const SerializedFile& file, OrderedJson& externals, std::string& error) {
  externals = OrderedJson::array();
  for (const FileIdentifier& external : file.GetExternals()) {
    OrderedJson entry = OrderedJson::object();
    entry["path"] = external.pathName;
    entry["guid"] = GUIDToString(external.guid);
    entry["type"] = external.type;
    entry["auxiliary"] = external.auxiliary;
    externals.push_back(std::move(entry));
  }
  // The check runs after every entry is built, so the path it reports names the entry, for example
  // externals[1].auxiliary.
  const std::string nonUTF8 = FindNonUTF8(externals, "externals");
  if (!nonUTF8.empty()) {
    error = nonUTF8 + " holds text that is not UTF-8";
    return false;
  }
  return true;
}

// One object as a description entry; false with the reason when a
// description cannot express it.
bool DescribeObject(SerializedFile& file, const ObjectEntry& entry, ClassLayoutCache& layouts,
                    const std::map<int64_t, OrderedJson>& scripts, bool imagePlaces, std::vector<uint8_t>& bytes,
                    OrderedJson& object, std::string& error) {
  const std::string where = "object path id " + std::to_string(entry.pathID);
  // A destroyed entry has no place in a description, so it ends the description.
  if (entry.destroyed) {
    error = where + " is marked destroyed";
    return false;
  }
  std::string reason;
  const ClassLayout* layout = LayoutFor(file, entry, layouts, scripts, reason);
  if (!layout) {
    error = where + ": " + reason;
    return false;
  }
  OrderedJson fields;
  if (!ReadObjectBytes(file, entry, bytes)) {
    error = where + ": its bytes could not be read";
    return false;
  }
  if (!DecodeObjectBytes(layout->tree, bytes.data(), bytes.size(), fields, reason,
                         ObjectStreamPosition(file, entry), imagePlaces)) {
    error = where + " (" + Object::ClassIDToString(entry.classID) + ") does not decode: " + reason;
    return false;
  }
  // JSON text holds only UTF-8; other bytes would not survive the way back.
  const std::string nonUTF8 = FindNonUTF8(fields, std::string());
  if (!nonUTF8.empty()) {
    error = where + ": field " + nonUTF8 + " holds text that is not UTF-8";
    return false;
  }
  object = OrderedJson::object();
  object["class"] = Object::ClassIDToString(entry.classID);
  object["pathID"] = entry.pathID;
  // typeID is written only when it differs from the class id.
  if (entry.typeID != entry.classID) object["typeID"] = entry.typeID;
  object["fields"] = std::move(fields);
  return true;
}

}  // namespace

bool OpenSerializedFileForDump(const std::string& path, SerializedFile& file, std::string& error) {
  // The reader sees a missing file as an empty one; say what is really wrong.
  if (!IsFileCreated(path)) {
    error = "'" + path + "' does not exist or is not a file";
    return false;
  }
  // The file is read through the block cache sized by kDumpBlockSize and kDumpBlockCount.
  if (!file.InitializeFromFile(path, ResourceImageGroup(), kDumpBlockSize, kDumpBlockCount, 0)) {
    // When the reader gives no failure text, a general one is used.
    error = "'" + path + "' is not a readable serialized file: " +
            (file.GetOpenFailure().empty() ? std::string("it could not be opened") : file.GetOpenFailure());
    return false;
  }
  return true;
}

bool DumpSerializedFileText(const std::string& path, ClassLayoutCache& layouts, std::ostream& out,
                            std::string& error) {
  SerializedFile file;
  if (!OpenSerializedFileForDump(path, file, error)) return false;
  PrintHeader(path, file, out);
  PrintExternals(file, out);
  PrintObjectTable(file, out);

  bool allDecoded = true;
  std::vector<uint8_t> bytes;
  // Scripts must be prepared before the loop, because that call may switch on the script layouts
  // that LayoutFor then uses.
  const std::map<int64_t, OrderedJson> scripts = PrepareScripts(file, path, layouts);
  for (const ObjectEntry& entry : file.GetObjects()) {
    std::string problem;
    // Whether a resource image is present is checked again for each object.
    if (PrintObjectFields(file, entry, layouts, scripts, HasResourceImage(path), bytes, out, problem)) continue;
    // Only the first problem goes into error; later failures still clear allDecoded and are
    // printed in place.
    if (allDecoded) error = problem;
    allDecoded = false;
  }
  return allDecoded;
}

bool DescribeSerializedFile(const std::string& path, ClassLayoutCache& layouts, OrderedJson& description,
                            std::string& error) {
  SerializedFile file;
  if (!OpenSerializedFileForDump(path, file, error)) return false;
  // Big-endian files are refused before anything is put into the description.
  if (file.IsBigEndian()) {
    error = "big-endian files cannot be described";
    return false;
  }
  description = OrderedJson::object();
  // The "externals" key appears only when the file has externals.
  if (!file.GetExternals().empty() && !DescribeExternals(file, description["externals"], error)) return false;
  std::vector<uint8_t> bytes;
  const std::map<int64_t, OrderedJson> scripts = PrepareScripts(file, path, layouts);
  // Where the script layouts came from, so that the description writes back.
  if (layouts.AreScriptLayoutsEnabled())
    description["scripts"] = OrderedJson{{"data", layouts.GetScriptDataFolder()},
                                         {"assemblies", layouts.GetScriptAssemblyNames()}};
  // OrderedJson keeps keys in insertion order, so "objects" follows "externals" and "scripts".
  OrderedJson& objects = description["objects"] = OrderedJson::array();
  for (const ObjectEntry& entry : file.GetObjects()) {
    OrderedJson object;
    // The first object that cannot be described ends the call, with error already set by
    // DescribeObject.
    if (!DescribeObject(file, entry, layouts, scripts, HasResourceImage(path), bytes, object, error)) return false;
    objects.push_back(std::move(object));
  }
  return true;
}
