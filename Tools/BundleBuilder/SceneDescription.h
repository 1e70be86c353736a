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
#include <string>
#include <vector>

#include "Tools/Shared/TypeTreeValueCodec.h"

class ClassLayoutCache;
class SerializedFileWriter;

// Adds the description's externals and objects to writer. False with a
// reason (naming the object and the field) for an unknown class or field, a
// wrong JSON type, a value out of range or a path id used twice. Streamed
// clips append their bytes to streamingImage (null: none may be streamed).
bool AddSceneDescription(const OrderedJson& description, ClassLayoutCache& layouts, SerializedFileWriter& writer,
                         std::string& error, std::vector<uint8_t>* streamingImage = nullptr);

// Parses the text and writes the complete serialized file into out.
bool BuildSerializedFileFromText(const std::string& text, ClassLayoutCache& layouts, std::vector<uint8_t>& out,
                                 std::string& error);
