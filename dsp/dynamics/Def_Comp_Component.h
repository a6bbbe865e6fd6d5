#pragma once

#include "dsp/dynamics/All_Comp_Component.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <memory>

// The flavour compressor after the "Analog Flavor" convolution: one engine with
// a gentle ratio mixed in at a few percent, voiced by the flavour type and the
// preamp model.
class Def_Comp_Component
{
public:
    explicit Def_Comp_Component (int hostKind);
    ~Def_Comp_Component();

    // Prepares the engine and re-applies the voicing.
    void prepareToPlay (double sampleRate, int blockSize, int numChannels);

    // Chooses threshold and algorithm from the flavour type and the preamp model
    // and sends the engine its arguments. Returns false and changes nothing for a
    // flavour type outside 1..6 or a preamp mode outside 0..3.
    bool set_Def_Comp_Params();

    // The engine on the block, the block as its own side chain.
    void processAudio (juce::AudioBuffer<double>& block);

    // ---- Written by the model selection ----
    int preampMode = 0; // preamp model, 3 while "Preamp Enable" is off
    int flavourType = 1;
    double attackOffset = 0.0;
    double releaseOffset = 0.0;
    double highPassBase = 340.0;
    double highPassOffset = 0.0;
    double glueBase = 1.0;
    int routing = 2;

    // ---- Chosen by set_Def_Comp_Params ----
    double thresholdBase = 0.0;
    int algorithm = 1;

    std::unique_ptr<All_Comp_Component> engine;

private:
    int channelCount = 2;
};
