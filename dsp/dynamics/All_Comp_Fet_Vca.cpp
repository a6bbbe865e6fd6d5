// The FET and VCA detectors' loops.
#include "dsp/dynamics/All_Comp_Loop.h"

template void All_Comp_Component::runAlgorithm<1> (int, double* const*, const double* const*, int);
template void All_Comp_Component::runAlgorithm<2> (int, double* const*, const double* const*, int);
