#include "panels/Knob4_Mas.h"

Knob4_Mas::Knob4_Mas (QM_Plugin_Template& p)
    : Section_Panel (p, "", 0)
{
}

Knob4_Mas::~Knob4_Mas() = default;
