// The built-in profiles on the read model of quality_model.h, each made of
// a handful of numbers: MiSeq's fitted to what a real MiSeq run measures,
// NovaSeq's binned as the instrument writes them (docs/reads.md, "The
// built-in profiles").
#pragma once

#include <string>

#include "reads/quality_model.h"

namespace reads {

// The model of built-in profile `name` ("miseq250", "miseq300",
// "novaseq150"), or null for a profile still drawn from its quality curve.
const QualityModel *BuiltinQualityModel(const std::string &name);

// NovaSeq 2x150: qualities binned to kBins, each bin's error rate the one
// its value claims.
QualityModel NovaseqModel();

// Whether --run_quality moves the built-in profile `name` (the MiSeq ones).
bool ScalesWithRunQuality(const std::string &name);

// A run better or worse than the profile: `scale` multiplies every class's
// share of low qualities (1: the profile as fitted; 0.5: a run with half
// the low tail). Exposed for --run_quality and its tests.
QualityModel MiseqModel(const std::string &name, unsigned cycles,
                        double scale);

// The named levels of --run_quality, as scales of MiseqModel: a run like
// DADA2's tutorial one (about 90% of pairs kept by its filter on 2x250
// V4), the run the profiles are fitted to, and a poor one (docs/reads.md,
// "Run quality").
constexpr double kGoodRunScale = 0.15;
constexpr double kTypicalRunScale = 1.0;
constexpr double kPoorRunScale = 3.0;
constexpr double kMostRunScale = 10.0;

}  // namespace reads
