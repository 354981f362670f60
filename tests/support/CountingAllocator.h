#pragma once

// Programs that link the ragflip_counting_allocator object library replace the
// global operator new/delete with ones that count every heap allocation, so a
// test or benchmark can prove a steady state allocates nothing.
namespace TestSupport {

// Heap allocations made through operator new since the program started.
long HeapAllocations();

// Allocates and frees once with plain and once with over-aligned new, out of
// the optimiser's sight (an unused new/delete pair in the caller may be removed),
// so a program can check that its counter really is installed: two more.
void AllocateTwiceOutOfSight();

}  // namespace TestSupport
