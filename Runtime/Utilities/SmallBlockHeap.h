#pragma once
// The heap of small blocks (up to 512 bytes) behind the default allocator
// and the program's operator new. Loading a level creates hundreds of
// thousands of objects of a few sizes, each with a string body or two, and
// unloading frees them all again; the C heap serves that pattern through its
// sorted bins at several times the cost of reading the objects. Here every
// size (a multiple of 16) has its own free lists: a block comes from the
// calling thread's list, else from a bump range, else a batch of blocks is
// fetched from the lists shared by all threads; a block freed on any thread
// joins the freeing thread's list, which hands batches back when it grows
// long, and when the thread ends.
//
// The blocks lie in one reserved address range advised for huge pages, cut
// into 64 KB spans of one block size each, so that a block's size is known
// from its address and first-touch faults come 2 MB at a time. Memory is
// never handed back to the system: freed blocks stay for reuse.
#include <cstddef>
#include <cstdint>

namespace SmallBlockHeap {

// The page size the heaps ask the system to back their memory with.
constexpr uintptr_t kHugePageBytes = uintptr_t(2) << 20;

// Whether the default allocator and operator new use the heap. Not in
// builds checked by an address sanitizer, whose own heap finds the misuse
// of freed and overrun blocks that this one would hide.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_HWADDRESS__)
#define KORVO_SMALL_BLOCK_HEAP 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(hwaddress_sanitizer) || __has_feature(memory_sanitizer)
#define KORVO_SMALL_BLOCK_HEAP 0
#endif
#endif
#ifndef KORVO_SMALL_BLOCK_HEAP
#define KORVO_SMALL_BLOCK_HEAP 1
#endif
constexpr bool kInUse = KORVO_SMALL_BLOCK_HEAP != 0;

// Largest request served; larger ones are the caller's to serve elsewhere.
constexpr size_t kLargestBlock = 512;
// Blocks are multiples of this size and aligned to it (as operator new's
// memory must be).
constexpr size_t kBlockAlignment = 16;

// A block of at least size bytes (0 counts as 1); null when size is above
// kLargestBlock or the reserved range is used up (or could not be reserved).
void* Allocate(size_t size);
// Gives back a block that Allocate answered (Owns(block) must hold); any
// thread may free any block.
void Deallocate(void* block);
// Whether p lies in the heap's range, i.e. came from Allocate. Cheap: the
// default allocator and operator delete ask it for every pointer.
bool Owns(const void* p);
// The usable size of an owned block.
size_t GetBlockSize(const void* block);

}  // namespace SmallBlockHeap
