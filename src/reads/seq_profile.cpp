#include "reads/seq_profile.h"

#include <cmath>
#include <cstdlib>

namespace reads {

namespace {

// Figures the curves were fitted to (see docs/reads.md): MiSeq v2 2x250 runs
// start near Q34, peak near Q37 and end near Q30 (R1) and Q24 (R2); v3 2x300
// runs end near Q20 and Q16; NovaSeq 2x150 sits in the top bin almost to the
// end. Indels are rare on these instruments (about 1e-4 per base), more
// frequent on R2, whose clusters have been through more chemistry.
const SeqProfile kProfiles[] = {
    {"miseq250",
     {{34.0, 37.0, 30.0, 4.0}, {34.0, 36.0, 24.0, 2.5}},
     1.5, 1.5, 4.0, false,
     {5e-5, 1e-4}, {5e-5, 1e-4},
     "M00001", "000000000-MIVRA", 250},
    {"miseq300",
     {{34.0, 37.0, 20.0, 3.5}, {33.0, 35.5, 16.0, 2.2}},
     1.5, 1.5, 5.0, false,
     {5e-5, 1e-4}, {5e-5, 1e-4},
     "M00001", "000000000-MIVRA", 300},
    {"novaseq150",
     {{36.0, 37.0, 34.0, 3.0}, {35.5, 36.5, 31.0, 2.5}},
     1.0, 2.0, 4.0, true,
     {2.5e-5, 5e-5}, {2.5e-5, 5e-5},
     "A00001", "HMIVRADSX", 150},
};

}  // namespace

const SeqProfile *FindSeqProfile(const std::string &name) {
  for (const SeqProfile &profile : kProfiles)
    if (name == profile.name) return &profile;
  return nullptr;
}

std::string SeqProfileNames() {
  std::string names;
  for (const SeqProfile &profile : kProfiles) {
    names += profile.name;
    names += ", ";
  }
  return names.substr(0, names.size() - 2) + " or " + kErrorFreeProfile;
}

double MeanQuality(const QualityCurve &curve, unsigned cycle,
                   unsigned length) {
  const double x = cycle;
  double rise = (x - kFlatCycles) / kRampCycles;
  rise = rise < 0.0 ? 0.0 : (rise > 1.0 ? 1.0 : rise);
  const double t = length > 1 ? x / double(length - 1) : 0.0;
  return curve.start + (curve.peak - curve.start) * rise -
         (curve.peak - curve.end) * std::pow(t, curve.shape);
}

int BinQuality(int quality) {
  int best = kBins[0];
  for (int bin : kBins)
    if (std::abs(quality - bin) <= std::abs(quality - best)) best = bin;
  return best;
}

}  // namespace reads
