#pragma once

// Test material for the factory presets: a signal that fits each preset's name (a kick for kick presets, a voice for
// vocal presets, a full mix for bus and master presets...), aligned to -18 dBFS RMS (0 VU on a console), and a
// rendering of one preset through the processor as a host plays it.
#include "browser/Preset_File.h"
#include "tests/processor/ProcessorTestUtils.h"

#include <cmath>
#include <functional>
#include <map>

namespace preset_levels
{
constexpr double rate = 48000.0;
constexpr int blockSize = 512;
constexpr double seconds = 4.0;
// Compressors and the flavour response settle in the first second; levels are read from there on.
constexpr double measureFrom = 1.0;
constexpr double alignmentDbfs = -18.0;
// A tracked signal keeps this much headroom: transients with a crest factor above 12 dB sit below the alignment level
// so that their peaks stay here.
constexpr double inputPeakCapDbfs = -6.0;

enum class Signal
{
    kick,
    snare,
    hiHat,
    tom,
    drumKit,
    percussion,
    bass,
    guitar,
    keys,
    strings,
    synth,
    voiceLow,
    voiceHigh,
    fullMix,
    pinkNoise
};

inline const char* signalName (Signal s)
{
    switch (s)
    {
        case Signal::kick: return "kick";
        case Signal::snare: return "snare";
        case Signal::hiHat: return "hi-hat";
        case Signal::tom: return "tom";
        case Signal::drumKit: return "drum kit";
        case Signal::percussion: return "percussion";
        case Signal::bass: return "bass";
        case Signal::guitar: return "guitar chord";
        case Signal::keys: return "keys chord";
        case Signal::strings: return "strings";
        case Signal::synth: return "saw synth";
        case Signal::voiceLow: return "voice 130 Hz";
        case Signal::voiceHigh: return "voice 220 Hz";
        case Signal::fullMix: return "full mix";
        case Signal::pinkNoise: return "pink noise";
    }
    return "";
}

// The signal a mixer would put through a preset of this name.
inline Signal signalFor (const juce::String& preset)
{
    struct Rule
    {
        const char* prefix;
        Signal signal;
    };
    static const Rule rules[] = { { "Drum1 Kick", Signal::kick },
                                  { "Drum2 Snare", Signal::snare },
                                  { "Drum3 HH", Signal::hiHat },
                                  { "Drum4 Tom", Signal::tom },
                                  { "Drum5 Room", Signal::drumKit },
                                  { "Drum6 OH", Signal::drumKit },
                                  { "Drum7 Bus", Signal::drumKit },
                                  { "Per ", Signal::percussion },
                                  { "Bass", Signal::bass },
                                  { "Guitar", Signal::guitar },
                                  { "Acoustic", Signal::guitar },
                                  { "Key", Signal::keys },
                                  { "Piano", Signal::keys },
                                  { "Strings", Signal::strings },
                                  { "Synth", Signal::synth },
                                  { "Vocal Female", Signal::voiceHigh },
                                  { "Vocal", Signal::voiceLow },
                                  { "Master", Signal::fullMix },
                                  { "MixBus", Signal::fullMix } };
    for (const auto& rule : rules)
        if (preset.startsWith (rule.prefix))
            return rule.signal;
    return Signal::pinkNoise;
}

namespace detail
{
constexpr double twoPi = juce::MathConstants<double>::twoPi;

// Pink-ish noise: white noise through Paul Kellet's economical filter (-3 dB per octave within 0.5 dB).
struct Pink
{
    juce::Random random;
    double b0 = 0, b1 = 0, b2 = 0;
    explicit Pink (juce::int64 seed)
        : random (seed)
    {
    }
    double next()
    {
        const double w = 2.0 * random.nextDouble() - 1.0;
        b0 = 0.99765 * b0 + w * 0.0990460;
        b1 = 0.96300 * b1 + w * 0.2965164;
        b2 = 0.57000 * b2 + w * 1.0526913;
        return b0 + b1 + b2 + w * 0.1848;
    }
};

// One period of a harmonic tone, partials up to 16 kHz with the gain the function gives partial k, read back with
// linear interpolation: summing the partials sample by sample would take seconds per signal.
class Wave_Table
{
public:
    Wave_Table (double f0, const std::function<double (int)>& gainOf, int maxPartials = 200)
        : table (size + 1, 0.0)
    {
        for (int k = 1; k <= maxPartials && k * f0 < 16000.0; ++k)
        {
            const double g = gainOf (k);
            for (int i = 0; i < size; ++i)
                table[(size_t) i] += g * std::sin (twoPi * k * i / size);
        }
        table[(size_t) size] = table[0];
    }
    // The value at a phase in radians (any sign, any number of turns).
    double at (double phase) const
    {
        double turns = phase / twoPi;
        turns -= std::floor (turns);
        const double x = turns * size;
        const int i = juce::jlimit (0, size - 1, (int) x);
        const double f = x - i;
        return table[(size_t) i] + f * (table[(size_t) i + 1] - table[(size_t) i]);
    }

private:
    static constexpr int size = 4096;
    std::vector<double> table;
};

// A harmonic tone whose partials fall by 1 / k^tilt.
inline Wave_Table harmonics (double f0, double tilt, int maxPartials = 200)
{
    return Wave_Table (f0, [tilt] (int k) { return 1.0 / std::pow ((double) k, tilt); }, maxPartials);
}

inline std::vector<double> kick (int n, double beat)
{
    std::vector<double> x ((size_t) n);
    juce::Random noise (11);
    double phase = 0.0;
    const int period = (int) (beat * rate);
    for (int i = 0; i < n; ++i)
    {
        const double t = (i % period) / rate;
        if (i % period == 0)
            phase = 0.0;
        phase += twoPi * (48.0 + 110.0 * std::exp (-t / 0.035)) / rate;
        const double click = (2.0 * noise.nextDouble() - 1.0) * std::exp (-t / 0.002) * 0.4;
        x[(size_t) i] = std::sin (phase) * std::exp (-t / 0.28) + click;
    }
    return x;
}

inline std::vector<double> snare (int n, double beat, double offset)
{
    std::vector<double> x ((size_t) n);
    juce::Random noise (12);
    double last = 0.0;
    const int period = (int) (beat * rate);
    const int shift = (int) (offset * rate);
    for (int i = 0; i < n; ++i)
    {
        const int k = i - shift;
        const double t = k < 0 ? 10.0 : (k % period) / rate;
        const double w = 2.0 * noise.nextDouble() - 1.0;
        const double bright = w - 0.6 * last; // a gentle tilt towards the wires' brightness
        last = w;
        x[(size_t) i] = 0.6 * std::sin (twoPi * 185.0 * t) * std::exp (-t / 0.07)
                        + 0.7 * bright * std::exp (-t / 0.13);
    }
    return x;
}

inline std::vector<double> hiHat (int n, double step)
{
    std::vector<double> x ((size_t) n);
    juce::Random noise (13);
    double a = 0.0, b = 0.0;
    const int period = (int) (step * rate);
    for (int i = 0; i < n; ++i)
    {
        const double t = (i % period) / rate;
        const double w = 2.0 * noise.nextDouble() - 1.0;
        const double high = w - 2.0 * a + b; // second difference: +12 dB per octave, the metal's top end
        b = a;
        a = w;
        const bool open = ((i / period) % 4) == 3;
        x[(size_t) i] = high * std::exp (-t / (open ? 0.12 : 0.03)) * (((i / period) % 2) == 0 ? 1.0 : 0.6);
    }
    return x;
}

inline std::vector<double> tom (int n, double beat)
{
    std::vector<double> x ((size_t) n);
    double phase = 0.0;
    const int period = (int) (beat * rate);
    juce::Random noise (14);
    for (int i = 0; i < n; ++i)
    {
        const double t = (i % period) / rate;
        if (i % period == 0)
            phase = 0.0;
        phase += twoPi * (95.0 + 55.0 * std::exp (-t / 0.06)) / rate;
        x[(size_t) i] = std::sin (phase) * std::exp (-t / 0.4)
                        + 0.2 * (2.0 * noise.nextDouble() - 1.0) * std::exp (-t / 0.01);
    }
    return x;
}

inline std::vector<double> percussion (int n)
{
    // Hand drums in sixteenths: a high and a low conga with accents.
    std::vector<double> x ((size_t) n);
    const int period = (int) (0.125 * rate);
    juce::Random noise (15);
    const double pattern[8] = { 1.0, 0.4, 0.7, 0.4, 0.9, 0.5, 0.7, 0.3 };
    for (int i = 0; i < n; ++i)
    {
        const int hit = i / period;
        const double t = (i % period) / rate;
        const double f = (hit % 3) == 0 ? 210.0 : 330.0;
        x[(size_t) i] = pattern[hit % 8]
                        * (std::sin (twoPi * f * t) * std::exp (-t / 0.09)
                           + 0.35 * (2.0 * noise.nextDouble() - 1.0) * std::exp (-t / 0.008));
    }
    return x;
}

inline std::vector<double> bass (int n)
{
    std::vector<double> x ((size_t) n);
    const double notes[4] = { 41.2, 55.0, 49.0, 61.7 };
    const int period = (int) (0.5 * rate);
    std::vector<Wave_Table> tables;
    for (double f : notes)
        tables.push_back (harmonics (f, 1.6, 40));
    double phase = 0.0;
    for (int i = 0; i < n; ++i)
    {
        const double f = notes[(i / period) % 4];
        const double t = (i % period) / rate;
        phase += twoPi * f / rate;
        const double envelope = juce::jmin (1.0, t / 0.005) * (0.6 + 0.4 * std::exp (-t / 0.15));
        x[(size_t) i] = envelope * tables[(size_t) ((i / period) % 4)].at (phase);
    }
    return x;
}

// Strummed or struck chords: each note a harmonic tone with its own decay.
inline std::vector<double> chord (int n, const std::vector<double>& notes, double tilt, double decay, double period,
                                  double strumGap)
{
    std::vector<double> x ((size_t) n, 0.0);
    const int length = (int) (period * rate);
    for (size_t v = 0; v < notes.size(); ++v)
    {
        const auto table = harmonics (notes[v], tilt, 30);
        double phase = 0.0;
        const int delay = (int) (strumGap * (double) v * rate);
        for (int i = 0; i < n; ++i)
        {
            const int k = i % length - delay;
            if (k < 0)
                continue;
            const double t = k / rate;
            phase += twoPi * notes[v] / rate;
            x[(size_t) i] += std::exp (-t / decay) * juce::jmin (1.0, t / 0.003) * table.at (phase);
        }
    }
    return x;
}

inline std::vector<double> strings (int n)
{
    std::vector<double> x ((size_t) n, 0.0);
    const double notes[4] = { 130.8, 196.0, 261.6, 329.6 };
    for (size_t v = 0; v < 4; ++v)
    {
        const auto table = harmonics (notes[v], 1.3, 40);
        double phase = 0.0;
        for (int i = 0; i < n; ++i)
        {
            const double t = i / rate;
            const double f = notes[v] * (1.0 + 0.004 * std::sin (twoPi * (5.0 + 0.3 * (double) v) * t));
            phase += twoPi * f / rate;
            x[(size_t) i] += juce::jmin (1.0, t / 0.25) * table.at (phase);
        }
    }
    return x;
}

inline std::vector<double> synth (int n)
{
    // A saw chord gated in eighths, with a long sustain under it.
    std::vector<double> x ((size_t) n, 0.0);
    const double notes[3] = { 110.0, 164.8, 220.0 };
    const int step = (int) (0.25 * rate);
    for (size_t v = 0; v < 3; ++v)
    {
        const auto table = harmonics (notes[v], 1.0, 120);
        double phase = 0.0;
        for (int i = 0; i < n; ++i)
        {
            phase += twoPi * notes[v] * (1.0 + 0.002 * (double) v) / rate;
            const double t = (i % step) / rate;
            x[(size_t) i] += (0.5 + 0.5 * std::exp (-t / 0.08)) * table.at (phase);
        }
    }
    return x;
}

// A sung line: a glottal-like harmonic source shaped by three formants that move from vowel to vowel, with
// vibrato, syllables and a little breath.
inline std::vector<double> voice (int n, double f0)
{
    struct Vowel
    {
        double f1, f2, f3;
    };
    const Vowel vowels[4] = { { 730, 1090, 2440 }, { 270, 2290, 3010 }, { 570, 840, 2410 }, { 530, 1840, 2480 } };
    // One table per sung pitch and vowel: the formants weight the partials of that pitch.
    std::vector<Wave_Table> tables;
    for (int step = 0; step < 3; ++step)
        for (const auto& v : vowels)
        {
            const double f = f0 * (1.0 + 0.06 * step);
            tables.emplace_back (f,
                                 [f, v] (int k)
                                 {
                                     const double fk = k * f;
                                     auto resonance = [fk] (double centre, double width)
                                     { return 1.0 / (1.0 + std::pow ((fk - centre) / width, 2.0)); };
                                     return (resonance (v.f1, 90.0) + 0.6 * resonance (v.f2, 120.0)
                                             + 0.3 * resonance (v.f3, 160.0))
                                            / (double) k;
                                 });
        }
    std::vector<double> x ((size_t) n);
    juce::Random noise (16);
    double phase = 0.0;
    const int syllable = (int) (0.3 * rate);
    for (int i = 0; i < n; ++i)
    {
        const double t = i / rate;
        const int s = i / syllable;
        const double f = f0 * (1.0 + 0.012 * std::sin (twoPi * 5.5 * t)) * (1.0 + 0.06 * (s % 3));
        phase += twoPi * f / rate;
        const double sample = tables[(size_t) ((s % 3) * 4 + s % 4)].at (phase);
        const double ts = (i % syllable) / rate;
        const double envelope = std::sin (juce::MathConstants<double>::pi * juce::jmin (1.0, ts / 0.27));
        x[(size_t) i] = envelope * (sample + 0.02 * (2.0 * noise.nextDouble() - 1.0));
    }
    return x;
}

inline std::vector<double> pink (int n, juce::int64 seed)
{
    std::vector<double> x ((size_t) n);
    Pink p (seed);
    for (auto& s : x)
        s = p.next();
    return x;
}

inline double rmsOf (const std::vector<double>& x, size_t from)
{
    double sum = 0.0;
    for (size_t i = from; i < x.size(); ++i)
        sum += x[i] * x[i];
    return std::sqrt (sum / (double) juce::jmax ((size_t) 1, x.size() - from));
}

inline void scaleTo (std::vector<double>& x, double rms, size_t from)
{
    const double g = rms / juce::jmax (1.0e-12, rmsOf (x, from));
    for (auto& s : x)
        s *= g;
}

inline void addScaled (std::vector<double>& to, std::vector<double> from, double rms, size_t measureStart)
{
    scaleTo (from, rms, measureStart);
    for (size_t i = 0; i < to.size(); ++i)
        to[i] += from[i];
}
} // namespace detail

// A stereo test signal of this kind, its RMS over the measured part at the alignment level (or its peak at the cap).
inline juce::AudioBuffer<float> makeSignal (Signal kind)
{
    using namespace detail;
    const int n = (int) (seconds * rate);
    const auto from = (size_t) (measureFrom * rate);
    std::vector<double> left, right;
    switch (kind)
    {
        case Signal::kick: left = kick (n, 0.5); break;
        case Signal::snare: left = snare (n, 1.0, 0.5); break;
        case Signal::hiHat: left = hiHat (n, 0.125); break;
        case Signal::tom: left = tom (n, 0.75); break;
        case Signal::percussion: left = percussion (n); break;
        case Signal::bass: left = bass (n); break;
        case Signal::guitar:
            left = chord (n, { 82.4, 123.5, 164.8, 207.7, 246.9, 329.6 }, 1.2, 0.9, 1.0, 0.012);
            break;
        case Signal::keys: left = chord (n, { 130.8, 164.8, 196.0, 261.6, 329.6 }, 1.5, 0.7, 1.0, 0.0); break;
        case Signal::strings: left = strings (n); break;
        case Signal::synth: left = synth (n); break;
        case Signal::voiceLow: left = voice (n, 130.0); break;
        case Signal::voiceHigh: left = voice (n, 220.0); break;
        case Signal::drumKit:
        case Signal::fullMix:
        {
            const double unit = 0.1;
            left.assign ((size_t) n, 0.0);
            addScaled (left, kick (n, 0.5), unit, from);
            addScaled (left, snare (n, 1.0, 0.5), unit * 0.8, from);
            addScaled (left, hiHat (n, 0.125), unit * 0.4, from);
            if (kind == Signal::fullMix)
            {
                addScaled (left, bass (n), unit, from);
                addScaled (left, chord (n, { 130.8, 164.8, 196.0, 261.6 }, 1.3, 1.2, 1.0, 0.0), unit * 0.7, from);
                right = left;
                // Wide, uncorrelated ambience in each channel.
                addScaled (left, pink (n, 21), unit * 0.5, from);
                addScaled (right, pink (n, 22), unit * 0.5, from);
            }
            else
            {
                right = left;
                addScaled (left, pink (n, 23), unit * 0.15, from);
                addScaled (right, pink (n, 24), unit * 0.15, from);
            }
            break;
        }
        case Signal::pinkNoise:
            left = pink (n, 25);
            right = pink (n, 26);
            break;
    }
    if (right.empty())
        right = left;

    // Both channels together at the alignment level, unless the peaks would then pass the headroom cap.
    const double rms = std::sqrt (0.5 * (std::pow (rmsOf (left, from), 2.0) + std::pow (rmsOf (right, from), 2.0)));
    double peak = 0.0;
    for (size_t i = from; i < left.size(); ++i)
        peak = juce::jmax (peak, std::abs (left[i]), std::abs (right[i]));
    const double g = juce::jmin (juce::Decibels::decibelsToGain (alignmentDbfs) / juce::jmax (1.0e-12, rms),
                                 juce::Decibels::decibelsToGain (inputPeakCapDbfs) / juce::jmax (1.0e-12, peak));
    juce::AudioBuffer<float> buffer (2, n);
    for (int i = 0; i < n; ++i)
    {
        buffer.setSample (0, i, (float) (left[(size_t) i] * g));
        buffer.setSample (1, i, (float) (right[(size_t) i] * g));
    }
    return buffer;
}

struct Level
{
    double rmsDb = -200.0, peakDb = -200.0;
};

// RMS and sample peak of both channels together over the measured part, in dBFS.
inline Level levelOf (const juce::AudioBuffer<float>& b)
{
    const int from = (int) (measureFrom * rate);
    double sum = 0.0, peak = 0.0;
    for (int c = 0; c < b.getNumChannels(); ++c)
        for (int i = from; i < b.getNumSamples(); ++i)
        {
            const double s = b.getSample (c, i);
            sum += s * s;
            peak = juce::jmax (peak, std::abs (s));
        }
    const double rms = std::sqrt (sum / (double) (b.getNumChannels() * (b.getNumSamples() - from)));
    return { juce::Decibels::gainToDecibels (rms, -200.0), juce::Decibels::gainToDecibels (peak, -200.0) };
}

struct Row
{
    juce::String preset;
    Signal signal = Signal::pinkNoise;
    Level in, out;
    bool finite = true;
    juce::String refusal; // set when the preset file could not be read
};

// Loads the preset file into a fresh processor, as a host playing at 48 kHz would hear it, and renders the preset's
// signal through it.
inline Row render (const juce::File& presetFile)
{
    Row row;
    row.preset = presetFile.getFileNameWithoutExtension();
    row.signal = signalFor (row.preset);
    const auto read = Preset_File::read (presetFile);
    if (!read.ok)
    {
        row.refusal = read.refusal;
        return row;
    }
    auto processor = test_utils::makePrepared (rate, blockSize);
    Preset_File::apply (*processor, read.settings, processor->presetLoadLocks);
    test_utils::settleUntilResponseLoaded (*processor);
    // Several presets share a signal: each is made once.
    static std::map<Signal, juce::AudioBuffer<float>> made;
    if (made.count (row.signal) == 0)
        made.emplace (row.signal, makeSignal (row.signal));
    const auto& input = made.at (row.signal);
    const auto output = test_utils::render (*processor, input, blockSize);
    row.in = levelOf (input);
    row.out = levelOf (output);
    row.finite = test_utils::allFinite (output);
    return row;
}
} // namespace preset_levels
