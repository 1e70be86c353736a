#pragma once
// Describes a serialized file: its header, externals, object table and every
// object's fields by name (decoded with the class's type tree), as text or
// as the scene description that korvo-bundle takes. Writing a description of
// a file that korvo-bundle wrote gives the same bytes back.
#include <ostream>
#include <string>

#include "Tools/Shared/TypeTreeValueCodec.h"

class ClassLayoutCache;
class SerializedFile;

// Opens path for describing. False with the check that failed.
bool OpenSerializedFileForDump(const std::string& path, SerializedFile& file, std::string& error);

// Prints the file as text. Objects that cannot be decoded are reported in
// place and the others still printed. Answers false (and the first problem in
// error) when the file could not be opened or any object failed to decode.
bool DumpSerializedFileText(const std::string& path, ClassLayoutCache& layouts, std::ostream& out,
                            std::string& error);

// The scene description of the file. False with a reason when the file is
// bad or holds something a description cannot express (a class this tool
// does not know, a destroyed entry, an object that does not decode).
bool DescribeSerializedFile(const std::string& path, ClassLayoutCache& layouts, OrderedJson& description,
                            std::string& error);
