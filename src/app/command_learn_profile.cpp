// --learn_profile R1,R2 --output NAME.profile: a sequencer profile learned
// from a real run, for --seq_profile.
#include <cstdio>
#include <string>

#include "app/command_options.h"
#include "app/commands.h"
#include "io/block_writer.h"
#include "reads/fastq_pairs.h"
#include "reads/profile_learning.h"
#include "util/file_roles.h"
#include "util/files.h"
#include "util/log.h"
#include "util/options.h"

namespace app {

namespace {

// The profile's name: the output's file name without its folder and
// extension, with nothing a profile line could split.
std::string ProfileName(const std::string &path) {
  std::string name = path.substr(path.find_last_of('/') + 1);
  const size_t dot = name.find('.');
  if (dot != std::string::npos && dot > 0) name.resize(dot);
  for (char &c : name)
    if (c == ' ' || c == '\t') c = '_';
  return name.empty() ? "learned" : name;
}

// gzip when the name ends in ".gz": a learned profile is a few megabytes
// of text that compresses about tenfold, and --seq_profile reads either.
void WriteProfile(const std::string &path, const std::string &text) {
  io::BlockWriter out(path, io::CompressionForName(path), false);
  out.text() = text;
  out.Finish();
}

}  // namespace

int RunLearnProfileCommand() {
  RefuseForeignOptions(Command::kLearnProfile);
  reads::LearnSettings settings;
  reads::SplitPairPaths(opt_learn_profile, "learn_profile", settings.r1_path,
                        settings.r2_path);
  if (opt_output.empty()) Die("--learn_profile needs --output, the profile file");
  for (const std::string *input : {&settings.r1_path, &settings.r2_path})
    if (SameRegularFile(*input, opt_output))
      Die("--output %s is an input of --learn_profile", opt_output.c_str());
  CheckCanCreate(opt_output);
  settings.name = ProfileName(opt_output);
  const reads::LearnedProfile learned = reads::LearnProfile(settings);
  const std::string summary = learned.Summary();
  WriteProfile(opt_output,
            reads::QualityModelText(
                learned.model, "A mivra sequencer profile (docs/reads.md), " +
                                   summary));
  Log("%s", summary.c_str());
  if (!opt_quiet) fputs(summary.c_str(), stderr);
  LogFinished();
  return 0;
}

}  // namespace app
