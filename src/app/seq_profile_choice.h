// What --seq_profile names: a built-in profile, "none", or a profile file
// (made by --learn_profile), read once and kept for the run.
#pragma once

#include "pcr/pcr_settings.h"
#include "reads/long_read_profile.h"
#include "reads/quality_model.h"
#include "reads/seq_profile.h"

namespace app {

struct ReadProfile {
  const reads::SeqProfile *profile = nullptr;  // null: error-free reads
  const reads::QualityModel *model = nullptr;  // null: the profile's curve
};

// Ends the run with one line when --seq_profile names neither a profile
// nor a readable profile file.
void CheckSeqProfileOption();

ReadProfile ChosenReadProfile();

// The long-read profile --seq_profile names (hifi, ont), or null.
const reads::LongReadProfile *ChosenLongReadProfile();

// Long reads are single-end reads of whole molecules: the options that
// shape short reads' pairs and cycles are refused with them, in one line.
void RefusePairOptionsWithLongReads();

// R1 and R2 are written: --paired, and a short-read profile.
bool WritesPairs();

// A profile reads as many cycles as its instrument (a profile file: as its
// run) unless --read_length says otherwise; error-free reads keep the
// option's default.
unsigned ChosenReadLength();

// The PCR error rate and cycles the reads get: as given, else with any
// profile that has errors Taq-like errors (kDefaultPcrRate over
// kDefaultPcrCycles), else none.
double PcrRate();
unsigned PcrCycles();

constexpr double kDefaultPcrRate = 5e-5;
constexpr unsigned kDefaultPcrCycles = pcr::kDefaultCycles;

}  // namespace app
