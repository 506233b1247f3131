// Run-wide state of the simulation, shared by the run driver, the iterations
// and the candidate evaluation. Written only by those three; everything else
// reads it.
#pragma once

#include <cstdio>
#include <vector>

class SeqDB;

// The species read from --input; records 0..g_SpeciesCount-1 of every
// community database are these species, in input order.
extern const SeqDB *g_ptrSpeciesDB;
extern unsigned g_SpeciesCount;
// Bit i: species i has been a parent of a chimera that joined the community.
extern std::vector<bool> g_IsParent;
// --output and --accout streams, null when not given.
extern FILE *g_fOut;
extern FILE *g_fAccOut;
// Whole-run totals, never reset.
extern unsigned g_AcceptCount;
extern unsigned g_SameSegRejectCount;
// Attempts that fail before a candidate exists: the two occurrences of the
// word differ in their bytes, the second occurrence has no weight, or the
// abundance is not a finite positive number.
extern unsigned g_WordMismatchCount;
extern unsigned g_SecondParentRejectCount;
extern unsigned g_AbundanceRejectCount;
// Attempts whose breakpoint falls after the second parent's last letter
// (possible only with --k 0 and --flank 0).
extern unsigned g_EmptySegmentRejectCount;

// Clears every item above, as at the start of a run.
void ResetSimState();
