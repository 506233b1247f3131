// What one simulation run keeps besides its communities, made by the run
// driver and handed down: its parameters, the species table, the --accout
// stream, the species that became parents and the whole-run counters. The
// commit writes it, in attempt order on the thread that draws; scoring never
// sees it.
#pragma once

#include <cstdio>
#include <vector>

class SeqDB;
struct SimParams;

// Whole-run totals, never reset.
struct RunCounters {
  unsigned AcceptCount = 0;
  unsigned SameSegRejectCount = 0;
  // Attempts that fail before a candidate exists: the two occurrences of
  // the word differ in their bytes, the second occurrence has no weight, or
  // the abundance is not a finite positive number.
  unsigned WordMismatchCount = 0;
  unsigned SecondParentRejectCount = 0;
  unsigned AbundanceRejectCount = 0;
  // Attempts whose breakpoint falls after the second parent's last letter
  // (possible only with --k 0 and --flank 0).
  unsigned EmptySegmentRejectCount = 0;
};

struct RunState {
  const SimParams *Params = nullptr;
  // The species read from --input, in input order: records 0..count-1 of
  // every community are these species. Built once before the iterations and
  // never changed afterwards, so every scoring thread reads this one table.
  const SeqDB *Species = nullptr;
  FILE *AccOut = nullptr;  // --accout, null when not given
  // Bit i: species i has been a parent of a chimera that joined the
  // community.
  std::vector<bool> IsParent;
  RunCounters Counters;
};
