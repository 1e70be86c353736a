#pragma once
// Scene descriptions: serialized files described as JSON text.
//
//   {
//     "externals": [                       // optional; file ids 1, 2, ...
//       {"path": "library/korvo default resources",
//        "guid": "0000000000000000e000000000000000",  // 32 hex digits
//        "type": 0, "auxiliary": ""}       // guid, type, auxiliary optional
//     ],
//     "objects": [
//       {"class": "GameObject", "pathID": 1,
//        "typeID": 1,                      // optional, the class id by default
//        "fields": {"m_Name": "Cube",
//                   "m_Component": [{"first": 4, "second": {"m_FileID": 0, "m_PathID": 2}}]}}
//     ]
//   }
//
// Fields are named by their serialized names and take the JSON shapes of
// TypeTreeValueCodec.h; every field not given keeps its default object's
// value. References are {"m_FileID": f, "m_PathID": p}: file id 0 is this
// file, n the n-th external.
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Tools/Shared/TypeTreeValueCodec.h"

class ClassLayoutCache;
class SerializedFileWriter;

// The path ids that files written beside this one hold, by the external path
// that names them (lower case: the player matches paths without case). A
// reference through an external of such a path must name one of them.
typedef std::map<std::string, std::set<int64_t>> KnownFileContents;

// Adds the description's externals and objects to writer. False with a
// reason (naming the object and the field) for an unknown class or field, a
// wrong JSON type, a value out of range, a path id used twice, or a
// reference the written file could never resolve: a file id past its
// externals, or a path id that a known file does not hold. Streamed clips
// append their bytes to streamingImage (null: none may be streamed).
bool AddSceneDescription(const OrderedJson& description, ClassLayoutCache& layouts, SerializedFileWriter& writer,
                         std::string& error, std::vector<uint8_t>* streamingImage = nullptr,
                         const KnownFileContents* known = nullptr);

// Adds the path ids that a description's objects are written at (a baked
// font's atlas, material and glyph table included) to ids.
void CollectDescribedPathIDs(const OrderedJson& objects, std::set<int64_t>& ids);

// The lower-case form of an external path, as KnownFileContents keys it.
std::string KnownFileKey(const std::string& path);

// Parses the text and writes the complete serialized file into out.
bool BuildSerializedFileFromText(const std::string& text, ClassLayoutCache& layouts, std::vector<uint8_t>& out,
                                 std::string& error);
