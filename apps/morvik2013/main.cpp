/*
 * Hands the command line to kqz::runMorvik2013 and exits with its result.
 */
#include "Morvik2013.h"

int main(int argc, char **argv) { return kqz::runMorvik2013(argc, argv); }
