/*
 * Defines process-wide globals for the species table, parent flags, output streams and reject
 * counters. ResetSimState returns each one to a null pointer, zero or an empty bitmap.
 */
#include "sim/sim_state.h"

const SeqDB *g_ptrSpeciesDB = nullptr;
unsigned g_SpeciesCount = 0;
std::vector<bool> g_IsParent;
FILE *g_fOut = nullptr;
FILE *g_fAccOut = nullptr;
unsigned g_AcceptCount = 0;
unsigned g_SameSegRejectCount = 0;
unsigned g_WordMismatchCount = 0;
unsigned g_EmptySegmentRejectCount = 0;
unsigned g_SecondParentRejectCount = 0;
unsigned g_AbundanceRejectCount = 0;

void ResetSimState() {
  g_ptrSpeciesDB = nullptr;
  g_SpeciesCount = 0;
  g_IsParent.clear();
  g_fOut = nullptr;
  g_fAccOut = nullptr;
  g_AcceptCount = 0;
  g_SameSegRejectCount = 0;
  g_WordMismatchCount = 0;
  g_EmptySegmentRejectCount = 0;
  g_SecondParentRejectCount = 0;
  g_AbundanceRejectCount = 0;
}
