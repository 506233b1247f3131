// Every fast path of the program (SIMD aligner, word index, weighted pick)
// has a plain reference version that gives identical results. Setting the
// environment variable MIVRA_REFERENCE=1 forces the references, so both can
// be compared on one machine; it is read once, at the first question.
#pragma once

bool UseReferencePaths();

// Test seam: override the choice (true forces the references).
void SetUseReferencePathsForTest(bool use_reference);
