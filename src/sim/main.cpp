/*
 * Entry point: passes the arguments to MivraMain and returns its result.
 */
#include "sim/entry.h"

int main(int argc, char **argv) { return MivraMain(argc, argv); }
