// How the settings of --score read a calls file: what a FASTA's records are
// (--score_as), and the options a FASTA refuses. Shared by the scoring of
// simulated records and of a read pipeline's sequences.
#pragma once

#include "score/calls.h"
#include "score/match.h"
#include "score/score_settings.h"

namespace score {

// --score_as for a FASTA (dies when it is missing); a table refuses it.
FastaMeaning CallsMeaning(const ScoreSettings &settings, const CallsFile &calls);

// A FASTA cannot tell its missing records apart: those of a kept file were
// flagged or unsure, and count as chimeras; those of a flagged file as not.
// Asked for another count (or for --score_partial, a table's option), it
// refuses.
void CheckFastaOptions(const ScoreSettings &settings, const CallsFile &calls,
                       FastaMeaning meaning);

}  // namespace score
