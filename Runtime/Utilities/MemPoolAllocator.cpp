#include "Runtime/Utilities/MemPoolAllocator.h"

// The tree node of a set of ints, as the standard library lays it out.
MemoryPool& GetListNodeMemoryPool() { return GetMemPoolForNodeSize<sizeof(std::_Rb_tree_node<int>)>(); }
