#pragma once

class QM_Meter_Manager;
class Drive_Level_Meter;
class One_ImageMeter;

// How the editor reads the processor's meters. Before playback is prepared a reading is the raw level; afterwards
// it is the next step of the reader-owned display ramp heading for that level, so every reading advances the ramp.
// Message thread only.
class Meter_Reading
{
public:
    // +0.6 dB, the lift the peak bars and peak tubes give their reading.
    static constexpr double peakLift = 1.0715193052376064;

    enum Channel
    {
        combined = -1,
        left = 0,
        right = 1
    };

    // The combined reading is max (L, R) on ramp 0; L and R use ramps 1 and 2.
    static double read (QM_Meter_Manager& manager, int channel);
    static double read (Drive_Level_Meter& meter);

    // One bar, glow or tube: read the channel, apply the lift, and give the meter its value (window, power and
    // the 0.001..0.997 clamp are the meter's own).
    static void feed (One_ImageMeter& meter, QM_Meter_Manager& manager, int channel, double lift);
};
