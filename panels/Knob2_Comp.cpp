#include "panels/Knob2_Comp.h"

Knob2_Comp::Knob2_Comp (QM_Plugin_Template& p)
    : Section_Panel (p, "Comp Select", 2)
{
}

Knob2_Comp::~Knob2_Comp() = default;
