#include "F015OMni.h"

int main(int argc, char **argv) { return kqz::runTavra(argc, argv); }
