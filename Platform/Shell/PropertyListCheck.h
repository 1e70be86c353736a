#pragma once
// A structural check of a binary property-list file before the property-list
// library parses it. The library follows nested containers by recursion, so a
// file nested deep enough overflows the stack before any error comes back;
// the preferences file holds one dictionary of scalars, so anything else is
// refused here, as are offsets, counts and sizes that reach outside the file.
#include <cstddef>
#include <string>

namespace shell {

// True when bytes are a binary property list whose top object is a
// dictionary of string keys and scalar values (booleans, integers, reals,
// dates, strings without NUL characters, data), every object lying inside
// the file. Otherwise false with a reason in problem.
bool CheckFlatPropertyList(const unsigned char* bytes, size_t size, std::string& problem);

}  // namespace shell
