#pragma once

#include "panels/Section_Panel.h"

// The compressor section: the two compressor families and their controls.
// The section's knobs and buttons are added by the panel's own work; the shared behaviour is in Section_Panel.
class Knob2_Comp : public Section_Panel
{
public:
    explicit Knob2_Comp (QM_Plugin_Template& processor);
    ~Knob2_Comp() override;
};
