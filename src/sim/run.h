// The run driver: option checks, output files, seeding, loading, the
// iterations and the final output.
#pragma once

void RunDriver();
