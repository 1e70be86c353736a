#pragma once
// Object bytes <-> JSON values, driven by a class's type tree. The tree that
// the class's own transfer function produces is the only description of its
// layout used here: fields in tree order, containers as an SInt32 count and
// the elements, alignment to 4 after every node flagged kMetaAlignAfter
// (strings, byte arrays, typeless data and explicit Align calls).
//
// JSON shapes: records are objects keyed by field name; containers (vector,
// map, ...) are arrays of their elements (map entries are {"first","second"}
// records); strings are strings; byte arrays and typeless data are strings of
// lower-case hex digits; numbers are numbers, bools are true/false. A float or
// double that JSON cannot hold (NaN, infinity) is a string "0x" + its bit
// pattern in hex, so every value survives a round trip bit for bit.
//
// Alignment is counted from the start of the stream the object lies in, as the
// reader counts it: an object that starts at a position that is not a multiple
// of 4 pads differently from one that does. Encoding writes for a start at a
// multiple of 4, where the tool writer places every object.
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

class TypeTree;

typedef nlohmann::ordered_json OrderedJson;

// Decodes the object stored in [data, data + size) into a JSON object of the
// root's fields; streamPosition is where data[0] lies in its stream (the
// object's start in the file's container). False, with a reason that names
// the field and the check that failed, when the bytes do not fit the tree
// (too short, a negative or too large count, bytes left over); never reads
// outside the range. With imagePlaces (the file has a resource image beside
// it), a byte array stored as its count and offset in the image decodes as
// {"ri_size": count, "ri_offset": offset}, which the encoder writes back.
bool DecodeObjectBytes(const TypeTree& root, const uint8_t* data, size_t size, OrderedJson& fields,
                       std::string& error, size_t streamPosition = 0, bool imagePlaces = false);

// As DecodeObjectBytes, but bytes after the root's fields are allowed (the
// native part of an object whose stored form continues, as a script
// behaviour's fields do).
bool DecodeObjectPrefix(const TypeTree& root, const uint8_t* data, size_t size, OrderedJson& fields,
                        std::string& error, size_t streamPosition = 0);

// Encodes a JSON object of the root's fields. False with a reason when a value
// is missing, of the wrong JSON type or out of its field's range.
bool EncodeObjectBytes(const TypeTree& root, const OrderedJson& fields, std::vector<uint8_t>& out,
                       std::string& error);

// Replaces in fields (a complete value, e.g. a decoded default object) every
// field that given names, recursively: records may be given in part, arrays
// are given whole (missing members of their elements are zero). False with a
// reason for an unknown field name, a wrong JSON type or a value out of range.
bool OverlayFields(const TypeTree& root, const OrderedJson& given, OrderedJson& fields, std::string& error);
