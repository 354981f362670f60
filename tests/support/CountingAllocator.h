#pragma once

// Programs that link the ragflip_counting_allocator object library replace the
// global operator new/delete with ones that count every heap allocation, so a
// test or benchmark can prove a steady state allocates nothing.
namespace TestSupport {

// Heap allocations made through operator new since the program started.
long HeapAllocations();

}  // namespace TestSupport
