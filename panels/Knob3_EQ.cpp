#include "panels/Knob3_EQ.h"

Knob3_EQ::Knob3_EQ (QM_Plugin_Template& p)
    : Section_Panel (p, "EQ Select", 3)
{
}

Knob3_EQ::~Knob3_EQ() = default;
