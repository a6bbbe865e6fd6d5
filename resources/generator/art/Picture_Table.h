#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace corvex::art
{
// One row of resources/images.tsv: what picture N must be.
struct Picture_Entry
{
    int number = -1;
    int width = 1, height = 1; // unused numbers are a 1x1 transparent picture
    int frames = 1;
    double frameWidth = 1.0, frameHeight = 1.0;
    bool used = false;
    juce::String depicts;
};

// Reads the table; returns an empty list (and says why in `error`) when a row is malformed or a number is missing.
std::vector<Picture_Entry> readPictureTable (const juce::File& table, juce::String& error);
} // namespace corvex::art
