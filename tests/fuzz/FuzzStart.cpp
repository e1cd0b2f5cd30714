// The start-up of every target that needs nothing before fuzz::start(); a target that does
// (a widget application, a smaller log) defines its own and is declared OWN_START.
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::start();
    return 0;
}
