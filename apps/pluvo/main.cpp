/*
 * Hands the command line to kqz::runPluvo and exits with its result.
 */
#include "F015XMni.h"

int main(int argc, char **argv) { return kqz::runPluvo(argc, argv); }
