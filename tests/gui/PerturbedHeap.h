#pragma once
// While it lives, memory the heap hands out is filled with one byte and
// memory given back with another, as MALLOC_PERTURB_=165 does for a whole
// run: a reader that shows memory it never filled then shows that, not
// the zeros of a fresh heap, and what it takes for its own tables ends it.

#include <malloc.h>

class PerturbedHeap {
public:
    PerturbedHeap() { mallopt(M_PERTURB, 165); }
    ~PerturbedHeap() { mallopt(M_PERTURB, 0); }
    PerturbedHeap(const PerturbedHeap&) = delete;
    PerturbedHeap& operator=(const PerturbedHeap&) = delete;
};
