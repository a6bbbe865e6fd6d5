// The Master and Tube detectors' loops.
#include "dsp/dynamics/All_Comp_Loop.h"

template void All_Comp_Component::runAlgorithm<3> (int, double* const*, const double* const*, int);
template void All_Comp_Component::runAlgorithm<5> (int, double* const*, const double* const*, int);
