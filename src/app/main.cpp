/*
 * Entry point: passes the arguments to MivraMain and exits with its status.
 */
#include "app/mivra_main.h"

int main(int argc, char **argv) { return MivraMain(argc, argv); }
