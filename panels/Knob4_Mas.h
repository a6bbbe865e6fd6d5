#pragma once

#include "panels/Section_Panel.h"

// The master section: oversampling, routing, condition, master gain and power.
// The section's knobs and buttons are added by the panel's own work; the shared behaviour is in Section_Panel.
class Knob4_Mas : public Section_Panel
{
public:
    explicit Knob4_Mas (QM_Plugin_Template& processor);
    ~Knob4_Mas() override;
};
