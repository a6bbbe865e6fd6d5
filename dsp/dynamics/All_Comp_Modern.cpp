// The Modern detector's loops, its lean step's among them.
#include "dsp/dynamics/All_Comp_Loop.h"

template void All_Comp_Component::runAlgorithm<0> (int, double* const*, const double* const*, int);
