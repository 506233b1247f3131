// --prepare: any nucleotide FASTA made into species input.
#include "app/command_options.h"
#include "app/commands.h"
#include "app/prepare_options.h"
#include "prep/prepare.h"
#include "util/log.h"

namespace app {

int RunPrepareCommand() {
  RefuseForeignOptions(Command::kPrepare);
  RunPrepare(PrepareSettingsFromOptions());
  LogFinished();
  return 0;
}

}  // namespace app
