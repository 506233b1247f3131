// The process entry point: parses the command line, answers the version
// requests, otherwise runs a simulation and logs the end-of-run block.
#pragma once

int MivraMain(int argc, char **argv);
