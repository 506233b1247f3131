// The --prepare mode: turns any nucleotide FASTA of references into a
// species file that --input accepts (sp<i>/ab=<a>/name=<first label word>),
// with abundances from a model or a measured profile.
#pragma once

#include <string>

#include "prep/abundance_models.h"
#include "prep/abundance_table.h"
#include "prep/amplicon_prepare.h"
#include "prep/made_prepare.h"

// Everything --prepare is asked for, checked by the front door before any
// reference is read; it fills every field (the defaults are the option
// table's).
struct PrepareSettings {
  std::string ReferencesPath;  // --prepare
  std::string OutputPath;
  std::string MapPath;         // --mapout, empty for none
  unsigned MinLength = 0;      // of the references read
  unsigned MaxLength = 0;
  bool Sample = false;         // --sample given
  unsigned SampleCount = 0;
  unsigned RandSeed = 0;
  bool Quiet = false;          // no summary on standard error
  bool KeepIupac = false;      // ambiguity codes written as read
  AbModel Model = AbModel::kUniform;
  double Param = 0.0;
  std::string ProfilePath;     // --abfile
  AbundanceTable Profile;      // --abmodel file only
  AmpliconSettings Amplicons;
  MadeSettings Made;
};

// Runs the mode. Everything is computed before the first byte is written,
// so an error leaves no output behind.
void RunPrepare(const PrepareSettings &Settings);
