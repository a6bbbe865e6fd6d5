#include "panels/Knob1_Pre.h"

Knob1_Pre::Knob1_Pre (QM_Plugin_Template& p)
    : Section_Panel (p, "Preamp Select", 3)
{
}

Knob1_Pre::~Knob1_Pre() = default;
