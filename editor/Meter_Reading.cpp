/*
 * Turns a meter manager's or drive meter's display level into what the editor shows, stepping a
 * display ramp once the meter is prepared.
 */
#include "editor/Meter_Reading.h"

#include "processor/QM_Meter_Manager.h"
#include "widgets/One_ImageMeter.h"

#include <algorithm>

double Meter_Reading::read (QM_Meter_Manager& manager, int channel)
{
    // With L 0.2 and R 0.5 the combined reading is 0.5.
    const double value = channel == combined ? std::max (manager.getDisplayLevel (0), manager.getDisplayLevel (1))
                                             : manager.getDisplayLevel (channel);
    if (!manager.isPrepared())
        return value;
    // Ramp index: combined 0, left 1, right 2.
    return (double) manager.stepDisplayRamp (channel == combined ? 0 : channel + 1, (float) value);
}

double Meter_Reading::read (Drive_Level_Meter& meter)
{
    const double value = meter.getDisplayLevel();
    if (!meter.isPrepared())
        return value;
    return (double) meter.stepDisplayRamp (0, (float) value);
}

void Meter_Reading::feed (One_ImageMeter& meter, QM_Meter_Manager& manager, int channel, double lift)
{
    // A 0.5 peak reading becomes about 0.536 after peakLift.
    meter.updateValue ((float) (read (manager, channel) * lift));
}
