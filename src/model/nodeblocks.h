#pragma once

#include <cstddef>

// Where nodes live: blocks cut one after the other from large chunks, so that the nodes of a
// loaded menu stand in the order of its lines, a walk in pre-order reads memory front to
// back, and a node costs no allocator header. A chunk goes back when its last node goes.
// Nodes are made and destroyed on one thread, the window's.
namespace NodeBlocks {

// Room for size bytes, aligned for a node; throws std::bad_alloc when there is none.
void *allocate(std::size_t size);
// Gives back what allocate gave for the same size.
void release(void *block, std::size_t size);
// The blocks given out and not given back yet, for tests that a tree gives back all its
// nodes.
std::size_t liveCount();
// The bytes of the current chunk behind its last block, and of a chunk being asked for: room
// that holds no node yet. A fresh chunk costs the system's memory only as far as nodes are
// written into it, so a measure of the memory that reading a tree takes leaves this out.
std::size_t roomAhead();

} // namespace NodeBlocks
