#pragma once

#include "dsp/dynamics/Master_A_Comp.h"
#include "dsp/dynamics/Master_MasterComp.h"
#include "dsp/dynamics/Master_NewComp1.h"
#include "dsp/dynamics/Master_NewComp2.h"
#include "dsp/dynamics/Master_SComp.h"
#include "dsp/dynamics/Master_Tube_comp.h"
#include "dsp/filters/Biquad.h"
#include "dsp/stereo/Stereo_Imager.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace All_Comp_Loop
{
struct Side_Chain_On;
}

// Compressor engine: one of six detector algorithms run per sample with
// side-chain filtering, threshold feedback, a modulation feed and two optional
// parallel paths, then glue make-up, mix and stereo width per block.
//
// Owners write the public settings through Parameter and a few per-engine
// flags; every call runs on the audio thread (or while no block runs).
class All_Comp_Component
{
public:
    explicit All_Comp_Component (int hostKind);
    ~All_Comp_Component();

    All_Comp_Component (const All_Comp_Component&) = delete;
    All_Comp_Component& operator= (const All_Comp_Component&) = delete;

    // blockSize is the longest block processAudio will see (the working block
    // size); longer blocks are processed in chunks of that size.
    void prepareToPlay (double sampleRate, int blockSize, int channels);

    // Stores all 24 settings and derives the engine's values. Returns false and
    // changes nothing for a non-finite value, an algorithm outside 0..5, a
    // routing outside 0..2 or a ratio not above 0.
    bool Parameter (const float& threshold, const float& ratio, const float& attack, const float& release,
                    const float& knee, const float& rmsTime, const float& floorDb, const int& algorithm,
                    const float& vcaParallel, const float& masterParallel, const bool& analysisOnly,
                    const int& sidechainHighPassHz, const bool& autoMakeup, const int& routing, const bool& midSide,
                    const bool& stereoLink, const int& glueType, const float& glueAmount, const float& imagerAmount,
                    const float& mixPercent, const bool& bypass, const bool& autoAttack, const bool& autoRelease,
                    const bool& externalSidechain);

    void set_Comp_Param();
    void set_Glue_Filter (const double& amount);
    void set_Variable_Attack_Amount (const double& v);
    void set_Variable_Release_Amount (const double& v);
    void Add_Threshold_For_FeedBack (const double& offset);
    void Add_At_Re_GR (const double& m);
    void set_Imager_Param (const float& amount);

    // Compresses audio in place; sidechain is read only with externalSidechain.
    void processAudio (juce::AudioBuffer<double>& audio, juce::AudioBuffer<double>& sidechain);

    // Table lookup instead of the exact power function on algorithms 1, 3, 4
    // (both wrappers) and on the parallel Master path.
    void setDbTableLookup (bool on);

    int getActiveAlgorithm() const { return (int) algorithm; }
    int getNumChannels() const { return channelCount; }
    double getSampleRate() const { return sampleRate; }
    double getSampleRateInv() const { return sampleRateInv; }

    // ---- Construction argument and preparation ----
    const int hostKind;

    // ---- Settings (stored by Parameter) ----
    double threshold = 0.0;
    double ratio = 1.0;
    double attack = 1.0;
    double release = 100.0;
    double knee = 0.0;
    double rmsTime = 0.0;
    double floorDb = -60.0;
    double algorithm = 1.0;
    double vcaParallel = 0.0; // share 0..1; owners may write it per block
    double masterParallel = 0.0; // share 0..1; owners may write it per block
    bool analysisOnly = false;
    int sidechainHighPassHz = 0;
    bool autoMakeup = false;
    int routing = 0; // 0 feed-forward, 1 blend, 2 feedback
    bool midSide = false;
    bool stereoLink = true;
    int glueType = 0;
    double glueAmount = 0.0;
    double imagerAmount = 0.0;
    double mix = 1.0;
    bool bypass = false;
    bool autoAttack = false;
    bool autoRelease = false;
    bool externalSidechain = false;

    // ---- Derived values ----
    double floorGain = 0.001;
    float thresholdNorm = 0.0f;
    float thresholdCube = 0.0f;
    float ratioShape = 0.0f;
    double glueMakeupTable = 0.0;
    double glueFrequency = 0.0;
    double glueMakeupTarget = 1.0;
    double glueMakeupCurrent = 1.0;

    // ---- Modulation and feedback ----
    double variableAttack = 0.0;
    double variableRelease = 0.0;
    double variableRatio = 0.0;
    double feedbackAmount = 0.0; // dB at rest, scaled by sqrt of the gain
    double feedbackWeight = 0.5;
    double feedforwardWeight = 0.5;
    double thresholdOffset = 0.0; // last offset given to the active wrappers
    double parallelVcaOffset = 0.0;
    double parallelMasterOffset = 0.0;

    // ---- Flags ----
    bool glueMakeupEnable = true;
    bool glueForced = false;

    // ---- Gains left by the last sample ----
    double gainLeft = 1.0, gainRight = 1.0; // detector gains
    double finalGainLeft = 1.0, finalGainRight = 1.0; // read by owners and meters

    // ---- Detectors: the first of each pair processes, the second follows every setting ----
    Master_SComp modern[2];
    Master_NewComp2 fet[2];
    Master_A_Comp vca[2];
    Master_MasterComp master[2];
    Master_NewComp1 opto[2];
    Master_Tube_comp tube[2];
    Master_A_Comp parallelVca;
    Master_MasterComp parallelMaster;

    // ---- Side-chain filters, per channel ----
    Biquad sidechainHighPass[2];
    Biquad glueFilter[2];
    Biquad sidechainLowShelf[2];
    Biquad sidechainHighShelf[2];
    bool sidechainLowShelfOn = false;
    bool sidechainHighShelfOn = false;

    Stereo_Imager imager;

private:
    enum Chunk_Layout
    {
        layoutLinked, // two channels, one detector on both
        layoutDual, // two channels, a detector each
        layoutMono
    };

    template <typename Fn> void forActivePair (Fn&& fn);
    template <typename Fn> void forEveryPair (Fn&& fn);

    void prepareParallelPaths();
    void updateSidechainHighPass();
    void applyVariableAmounts();
    void processChunk (double* const* io, const double* const* side, int channels, int n);
    // Side_Filters: All_Comp_Loop::Side_Chain_On, the side-chain filters that are on in a pass of their own before
    // the detector's loop, or All_Comp_Loop::Side_Chain_Count, those filters counted and run inside it.
    template <int Algorithm, int Routing, int Layout, bool Lean, typename Side_Filters>
    void runSamples (double* const* io, const double* const* side, int n, const Side_Filters& sideFilters);
    template <int Algorithm, int Routing, int Layout>
    void runLeanSamples (double* const* io, const double* const* side, int n,
                         const All_Comp_Loop::Side_Chain_On& sides);
    template <int Algorithm, int Routing>
    void runSamplesForLayout (int layout, double* const* io, const double* const* side, int n);
    // The chunk's loop for one detector family, defined in that family's unit.
    template <int Algorithm> void runAlgorithm (int layout, double* const* io, const double* const* side, int n);

    int channelCount = 2;
    double sampleRate = 48000.0;
    double sampleRateInv = 1.0 / 48000.0;
    int maxBlockSize = 0;
    juce::AudioBuffer<double> dryBuffer;
    juce::AudioBuffer<double> parallelGains; // one chunk's parallel VCA and Master gains and side chain

    // Per-sample state carried to the next sample.
    double previousOutput[2] = { 0.0, 0.0 };
    double feedbackSidechain[2] = { 0.0, 0.0 };
    double vcaOutput[2] = { 0.0, 0.0 };
    double masterOutput[2] = { 0.0, 0.0 };
};
