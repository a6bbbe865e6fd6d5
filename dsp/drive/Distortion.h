#pragma once

// Memoryless waveshaper with 31 numbered transfer curves; any other curve number passes through.
class Distortion
{
public:
    Distortion() = default;

    double processSample (const double& x);

    // Curve function without touching lastInput/lastOutput.
    double shapeSample (double x) const;

    int curve = 0;
    double shape = 1.0;
    double lastInput = 1.0;
    double lastOutput = 1.0;
    double inputBalance = 1.0;
    double outputBalance = 1.0;
    double curveScale = 0.636619772367581;
    double curveDrive = 1.3;
};
