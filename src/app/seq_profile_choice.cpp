#include "app/seq_profile_choice.h"

#include <cstdlib>
#include <memory>
#include <string>

#include "app/pcr_options.h"
#include "pcr/polymerase.h"
#include "reads/builtin_models.h"
#include "util/log.h"
#include "util/options.h"

namespace app {

namespace {

// A profile file's model, and a profile that names its instrument in the
// read ids (its quality curve is unused).
struct FileProfile {
  reads::QualityModel model;
  reads::SeqProfile profile;
};

const FileProfile &ProfileFromFile() {
  static const std::unique_ptr<FileProfile> loaded = [] {
    auto file = std::make_unique<FileProfile>();
    file->model = reads::ReadQualityModel(opt_seq_profile);
    file->profile = *reads::FindSeqProfile(reads::kDefaultProfile);
    file->profile.name = file->model.name.c_str();
    file->profile.instrument = file->model.instrument.c_str();
    file->profile.flowcell = file->model.flowcell.c_str();
    file->profile.binned = file->model.binned;
    // A profile learned from a run reads as many cycles as that run's
    // longest read; one that does not say keeps the default profile's.
    if (file->model.cycles > 0) file->profile.read_length = file->model.cycles;
    return file;
  }();
  return *loaded;
}

// --run_quality as a scale of the built-in MiSeq model: a named level or
// a number from 0 to kMostRunScale.
double RunQualityScale() {
  const std::string &text = opt_run_quality;
  if (text == "good") return reads::kGoodRunScale;
  if (text == "typical") return reads::kTypicalRunScale;
  if (text == "poor") return reads::kPoorRunScale;
  char *end = nullptr;
  const double scale = text.empty() ? -1.0 : strtod(text.c_str(), &end);
  if (end == nullptr || *end != '\0' || !(scale >= 0.0 && scale <= reads::kMostRunScale))
    Die("--run_quality must be good, typical, poor or a number from 0 to %g, "
        "not '%s'",
        reads::kMostRunScale, text.c_str());
  return scale;
}

// The built-in model moved to --run_quality's run, made once.
const reads::QualityModel *ScaledBuiltinModel(const reads::SeqProfile &profile) {
  static const std::unique_ptr<reads::QualityModel> scaled =
      std::make_unique<reads::QualityModel>(reads::MiseqModel(
          profile.name, profile.read_length, RunQualityScale()));
  return scaled.get();
}

bool NamesFile() {
  return reads::FindSeqProfile(opt_seq_profile) == nullptr &&
         reads::FindLongReadProfile(opt_seq_profile) == nullptr &&
         opt_seq_profile != reads::kErrorFreeProfile &&
         reads::LooksLikeProfileFile(opt_seq_profile);
}

}  // namespace

const reads::LongReadProfile *ChosenLongReadProfile() {
  return reads::FindLongReadProfile(opt_seq_profile);
}

void RefusePairOptionsWithLongReads() {
  if (ChosenLongReadProfile() == nullptr) return;
  const char *refused = optgiven_paired         ? "--[no]paired"
                        : optgiven_read_length  ? "--read_length"
                        : optgiven_nominal_errors ? "--nominal_errors"
                        : optgiven_run_quality  ? "--run_quality"
                                                : nullptr;
  if (refused != nullptr)
    Die("%s cannot go with --seq_profile %s: long reads are single-end "
        "reads of whole molecules",
        refused, opt_seq_profile.c_str());
}

bool WritesPairs() { return opt_paired && ChosenLongReadProfile() == nullptr; }

void CheckSeqProfileOption() {
  if (ChosenLongReadProfile() != nullptr) {
    RefusePairOptionsWithLongReads();
    return;
  }
  if (optgiven_run_quality) {
    RunQualityScale();
    if (NamesFile() || !reads::ScalesWithRunQuality(opt_seq_profile))
      Die("--run_quality needs --seq_profile miseq250 or miseq300, not %s",
          opt_seq_profile.c_str());
  }
  if (NamesFile()) {
    ProfileFromFile();
    return;
  }
  if (opt_seq_profile != reads::kErrorFreeProfile &&
      reads::FindSeqProfile(opt_seq_profile) == nullptr)
    // The message keeps its wording from before the long-read profiles
    // (scripts may match it); --help and docs/reads.md name hifi and ont.
    Die("--seq_profile %s is not a profile: use %s", opt_seq_profile.c_str(),
        reads::SeqProfileNames().c_str());
}

ReadProfile ChosenReadProfile() {
  ReadProfile chosen;
  if (NamesFile()) {
    chosen.profile = &ProfileFromFile().profile;
    chosen.model = &ProfileFromFile().model;
    return chosen;
  }
  chosen.profile = reads::FindSeqProfile(opt_seq_profile);
  if (chosen.profile != nullptr)
    chosen.model = reads::BuiltinQualityModel(opt_seq_profile);
  if (chosen.model != nullptr && optgiven_run_quality)
    chosen.model = ScaledBuiltinModel(*chosen.profile);
  return chosen;
}

unsigned ChosenReadLength() {
  const reads::SeqProfile *profile = ChosenReadProfile().profile;
  if (optgiven_read_length || profile == nullptr) return opt_read_length;
  return profile->read_length;
}

double PcrRate() {
  if (WantsCycleEngine())
    return pcr::FindPolymerase(opt_polymerase)->error_rate;
  if (optgiven_pcr_errors) return opt_pcr_errors;
  return ChosenReadProfile().profile != nullptr || ChosenLongReadProfile() != nullptr
             ? kDefaultPcrRate
             : 0.0;
}

unsigned PcrCycles() {
  if (WantsCycleEngine()) return TubeCycles();
  if (optgiven_pcr_cycles || optgiven_pcr_errors) return opt_pcr_cycles;
  return kDefaultPcrCycles;
}

}  // namespace app
