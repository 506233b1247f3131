// The simulation iterations: each copies the community and adds
// --mivra_nperiter chimeras made at words shared by two of its members.
#pragma once

#include <vector>

class SeqDB;

// Runs --mivra_iters iterations over the two alternating pairs, starting
// with (SpeciesDB, SpeciesAbs) as input. Returns which pair holds the
// result: true for (WorkDB, WorkAbs).
bool RunIterations(SeqDB &SpeciesDB, std::vector<float> &SpeciesAbs,
                   SeqDB &WorkDB, std::vector<float> &WorkAbs);

// One iteration: copies In to Out, then adds the chimeras. Chix is the
// running chimera number.
void DoIter(unsigned Iter, float ChAbFactor, unsigned &Chix, const SeqDB &InDB,
            const std::vector<float> &InAbs, SeqDB &OutDB,
            std::vector<float> &OutAbs);
