/*
 * Hands the command line to TallonMain and exits with its result.
 */
#include "ptable/Collator.h"

int main(int argc, char** argv) { return TallonMain(argc, argv); }
