#pragma once

#include "panels/Section_Panel.h"

// The equaliser section: the three equaliser models and their bands.
// The section's knobs and buttons are added by the panel's own work; the shared behaviour is in Section_Panel.
class Knob3_EQ : public Section_Panel
{
public:
    explicit Knob3_EQ (QM_Plugin_Template& processor);
    ~Knob3_EQ() override;
};
