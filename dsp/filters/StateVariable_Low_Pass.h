#pragma once

// Two-integrator state-variable low-pass. The input is limited from above only,
// which gives this filter its one-sided soft edge on loud positive peaks.
class StateVariable_Low_Pass
{
public:
    double cutoff = 1000.0; // whole hertz
    double Q = 1.0;
    double f = 0.13080626726150513; // 2 sin (pi cutoff / fs)
    double q = 1.0; // 1 / Q
    double sampleRate = 48000.0;

    // Single-precision frequency term, as the voicing was tuned with it.
    void setCoefficients (double newCutoff, double newQ);
    // Stores the rate, clears the integrators and recomputes f and q.
    void prepare (double newSampleRate);
    void process (double* samples, int count) noexcept;

    double getLow() const noexcept { return low; }
    double getBand() const noexcept { return band; }

private:
    double lastInput = 0.0;
    double low = 0.0, band = 0.0, high = 0.0;
};
