/*
 * Checks that set_Def_Comp_Params maps a flavour (1 to 6) and a preamp model (0 to 3) onto the
 * engine, refuses other values, and that processing mixes in only the model's small wet share. In
 * the cases shown, the model fixes ratio, attack, release, glue settings and engine mix, while the
 * flavour fixes the threshold. For flavours 1, 2 and 4 the flavour also picks the algorithm
 * according to the model. Every case prepares the component before setting parameters.
 */
#include "dsp/dynamics/Def_Comp_Component.h"

#include <gtest/gtest.h>

TEST (Def_Comp_Component, VoicingTableReachesTheEngine)
{
    struct Model
    {
        double ratio, attack, release;
        int glueType;
        double glueAmount, mix;
    };
    // attackOffset 0.4, releaseOffset 20, glueBase 1.5.
    const Model models[4] = {
        { 1.03, 2.5, 220.0, 2, 45.0, 0.15 },
        { 1.02, 2.5, 220.0, 3, 60.0, 0.125 },
        { 1.03, 2.5, 220.0, 1, 30.0, 0.08 },
        { 1.02, 2.1, 200.0, 1, 30.0, 0.05 },
    };
    struct Case
    {
        int flavour, model, algorithm;
        double threshold;
    };
    // Flavour, model, expected algorithm and expected threshold. Each flavour has a single
    // threshold whatever the model, from -60 dB for flavour 1 to -89 dB for flavour 6.
    const Case cases[] = {
        { 1, 0, 4, -60.0 }, { 1, 1, 3, -60.0 }, { 1, 2, 2, -60.0 }, { 2, 0, 3, -76.0 }, { 2, 1, 4, -76.0 },
        { 2, 2, 3, -76.0 }, { 3, 1, 2, -55.0 }, { 3, 3, 2, -55.0 }, { 4, 0, 4, -80.0 }, { 4, 1, 3, -80.0 },
        { 4, 2, 4, -80.0 }, { 5, 2, 5, -51.0 }, { 6, 0, 1, -89.0 }, { 6, 3, 1, -89.0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "flavour " << c.flavour << " model " << c.model);
        Def_Comp_Component comp (4);
        comp.prepareToPlay (44100.0, 512, 2);
        comp.flavourType = c.flavour;
        comp.preampMode = c.model;
        comp.attackOffset = 0.4;
        comp.releaseOffset = 20.0;
        comp.highPassBase = 320.0;
        comp.highPassOffset = 55.7;
        comp.glueBase = 1.5;
        comp.routing = 1;
        // Known flavour and model values make the call return true.
        ASSERT_TRUE (comp.set_Def_Comp_Params());

        const auto& e = *comp.engine;
        const auto& m = models[c.model];
        EXPECT_EQ (e.getActiveAlgorithm(), c.algorithm);
        EXPECT_NEAR (e.threshold, c.threshold, 1e-9);
        EXPECT_NEAR (e.ratio, m.ratio, 1e-6);
        EXPECT_NEAR (e.attack, m.attack, 1e-6);
        EXPECT_NEAR (e.release, m.release, 1e-4);
        // highPassBase 320 plus highPassOffset 55.7 gives 375.7, and the engine gets 375, so the
        // fraction is dropped.
        EXPECT_EQ (e.sidechainHighPassHz, 375);
        EXPECT_EQ (e.glueType, m.glueType);
        EXPECT_NEAR (e.glueAmount, m.glueAmount, 1e-5);
        // The engine mix comes from the model alone: 0.15, 0.125, 0.08 or 0.05.
        EXPECT_NEAR (e.mix, m.mix, 1e-9);
        EXPECT_EQ (e.routing, 1);
        EXPECT_EQ (e.knee, 0.0);
        EXPECT_EQ (e.rmsTime, 0.0);
        EXPECT_EQ (e.floorDb, -60.0);
        EXPECT_TRUE (e.stereoLink);
        EXPECT_EQ (e.imagerAmount, 0.0);
        EXPECT_EQ (e.glueMakeupTarget, 1.0);
    }
}

TEST (Def_Comp_Component, PreampOffKeepsTheAlgorithmOfModelDependentFlavours)
{
    Def_Comp_Component comp (4);
    comp.prepareToPlay (48000.0, 256, 2);
    comp.flavourType = 2;
    comp.preampMode = 1;
    ASSERT_TRUE (comp.set_Def_Comp_Params());
    // Flavour 2 with model 1 gives algorithm 4. Switching to model 3 leaves the algorithm at 4,
    // while the threshold still follows flavour 2.
    EXPECT_EQ (comp.engine->getActiveAlgorithm(), 4);
    comp.preampMode = 3;
    ASSERT_TRUE (comp.set_Def_Comp_Params());
    EXPECT_EQ (comp.engine->getActiveAlgorithm(), 4);
    EXPECT_NEAR (comp.engine->threshold, -76.0, 1e-9);
}

TEST (Def_Comp_Component, RefusesUnknownFlavourOrModel)
{
    Def_Comp_Component comp (4);
    comp.prepareToPlay (48000.0, 256, 2);
    // Threshold right after prepareToPlay, kept to show that refused calls change nothing.
    const double threshold = comp.engine->threshold;
    comp.flavourType = 7;
    // Flavour 7 and, below, model 4 are both outside the known ranges and return false.
    EXPECT_FALSE (comp.set_Def_Comp_Params());
    comp.flavourType = 3;
    comp.preampMode = 4;
    EXPECT_FALSE (comp.set_Def_Comp_Params());
    EXPECT_EQ (comp.engine->threshold, threshold);
}

TEST (Def_Comp_Component, MixesInASmallShareOfCompression)
{
    Def_Comp_Component comp (4);
    comp.prepareToPlay (48000.0, 512, 2);
    // Flavour 6 with model 3 selects a 0.05 engine mix.
    comp.flavourType = 6;
    comp.preampMode = 3;
    comp.highPassBase = 0.0;
    ASSERT_TRUE (comp.set_Def_Comp_Params());

    juce::AudioBuffer<double> block (2, 512);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 512; ++i)
            block.setSample (c, i, 0.5 * std::sin (0.05 * i));
    const auto input = block;
    comp.processAudio (block);
    // A 0.5 sine is loud enough for the engine to reduce gain, so the bound below is checked
    // against real compression.
    EXPECT_LT (comp.engine->finalGainLeft, 1.0);
    // 5 % wet: the output never strays further from the input than the wet share allows.
    for (int i = 0; i < 512; ++i)
        EXPECT_LE (std::abs (block.getSample (0, i) - input.getSample (0, i)),
                   0.05 * std::abs (input.getSample (0, i)) + 1e-12);
}
