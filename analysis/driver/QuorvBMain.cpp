/*
 * Entry point: passes the command line to QuorvBMain and returns its exit code.
 */
#include "analysis/driver/RunSequence.h"

int main(int argc, char** argv) { return QuorvBMain(argc, argv); }
