#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// Where the editor learns the work area of the display it is on. The framework's display list is empty when no
// display server runs (tests, headless renders), so the system provider falls back to the design size then.
class Display_Provider
{
public:
    virtual ~Display_Provider() = default;

    // The work area (without panels and docks) of the display showing `component`, or of the main display when the
    // component is not on screen. Never throws; may be empty.
    virtual juce::Rectangle<int> userArea (const juce::Component& component) const = 0;
    // Whether `component` is on screen on a real display. Until it is, nothing derived from the display (the
    // fallback above included) is trustworthy enough to be kept in the user's files.
    virtual bool showsOnDisplay (const juce::Component& component) const = 0;

    // Work area used when the system reports no display at all.
    static constexpr int fallbackWidth = 1456;
    static constexpr int fallbackHeight = 832;

    // The provider every editor uses: the system's, unless a test has installed another.
    static const Display_Provider& current();
    // Installs a provider (tests); nullptr restores the system's.
    static void setOverride (std::shared_ptr<const Display_Provider> provider);
};

// Reads the framework's display list.
class System_Display_Provider : public Display_Provider
{
public:
    juce::Rectangle<int> userArea (const juce::Component& component) const override;
    bool showsOnDisplay (const juce::Component& component) const override;
};

// Always the same work area, on which everything counts as shown (tests).
class Fixed_Display_Provider : public Display_Provider
{
public:
    explicit Fixed_Display_Provider (juce::Rectangle<int> area)
        : fixedArea (area)
    {
    }
    juce::Rectangle<int> userArea (const juce::Component&) const override { return fixedArea; }
    bool showsOnDisplay (const juce::Component&) const override { return true; }

    juce::Rectangle<int> fixedArea;
};
