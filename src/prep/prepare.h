// The --prepare mode: turns any nucleotide FASTA of references into a
// species file that --input accepts (sp<i>/ab=<a>/name=<first label word>),
// with abundances from a model or a measured profile.
#pragma once

// Runs the mode from the parsed options. Everything is computed before the
// first byte is written, so an error leaves no output behind.
void RunPrepare();
