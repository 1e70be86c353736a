/*
 * Passes each request to the borrowed arena, aligned as std::max_align_t requires.
 */
#include "Runtime/Utilities/TemporaryAllocator.h"

#include <cstddef>

void* TemporaryAllocator::Allocate(size_t size) { return m_Arena.Allocate(size, alignof(std::max_align_t)); }
