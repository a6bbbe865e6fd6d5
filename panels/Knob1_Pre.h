#pragma once

#include "panels/Section_Panel.h"

// The preamp section: trim, drive, the preamp model and the Line/Mic switch.
// The section's knobs and buttons are added by the panel's own work; the shared behaviour is in Section_Panel.
class Knob1_Pre : public Section_Panel
{
public:
    explicit Knob1_Pre (QM_Plugin_Template& processor);
    ~Knob1_Pre() override;

    // Refreshes the panel's Line/Mic plate (the editor and the container ask for it after a relayout).
    void Line_Mic_SetUP() { }
};
