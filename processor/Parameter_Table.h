#pragma once

#include <array>

// Indices of the thirty-one user parameters, in the order the host sees them.
namespace ParameterIndex
{
enum : int
{
    preampSelect = 0,
    trim,
    preampGain,
    lineMic,
    preampEnable,
    compSelect,
    threshold,
    ratio,
    recovery,
    gainMakeup,
    compMix,
    nuanceSlam,
    compEnable,
    eqSelect,
    hiFreq,
    hiGain,
    midFreq,
    midGain,
    midHiQ,
    lowFreq,
    lowGain,
    highPass,
    lowPass,
    eqEnable,
    overSampling,
    routing,
    analogFlavor,
    condition,
    masterGain,
    power,
    analogNoise,
    count
};
} // namespace ParameterIndex

// Who each parameter is: its ID, its place in the host's list, its place in the order the processor
// applies changes in (a full application and a set of pending changes alike), and how a change reaches
// the processor: through a parameter listener, or by the audio thread watching the value at every block.
namespace Parameter_Table
{
enum class Delivery
{
    listened,
    watched
};

struct Row
{
    int index;
    const char* id;
    int applicationRank;
    Delivery delivery;
};

namespace PI = ParameterIndex;
constexpr auto L = Delivery::listened;
constexpr auto W = Delivery::watched;

inline constexpr Row rows[PI::count] = {
    { PI::preampSelect, "Preamp Select", 3, W },
    { PI::trim, "Trim", 0, L },
    { PI::preampGain, "Preamp", 2, L },
    { PI::lineMic, "LINE MIC", 1, L },
    { PI::preampEnable, "Preamp Enable", 23, L },
    { PI::compSelect, "Comp Select", 4, W },
    { PI::threshold, "Threshold", 8, L },
    { PI::ratio, "Ratio", 9, L },
    { PI::recovery, "Recovery", 10, L },
    { PI::gainMakeup, "Gain Makeup", 11, L },
    { PI::compMix, "Comp Mix", 12, L },
    { PI::nuanceSlam, "Nuance Slam", 13, L },
    { PI::compEnable, "Comp Enable", 24, L },
    { PI::eqSelect, "EQ Select", 5, W },
    { PI::hiFreq, "Hi Freq", 14, L },
    { PI::hiGain, "Hi Gain", 15, L },
    { PI::midFreq, "Mid Freq", 17, L },
    { PI::midGain, "Mid Gain", 18, L },
    { PI::midHiQ, "Mid HiQ", 16, L },
    { PI::lowFreq, "Low Freq", 19, L },
    { PI::lowGain, "Low Gain", 20, L },
    { PI::highPass, "High Pass", 21, L },
    { PI::lowPass, "Low Pass", 22, L },
    { PI::eqEnable, "EQ Enable", 25, L },
    { PI::overSampling, "OverSampling", 26, W },
    { PI::routing, "Routing", 6, L },
    { PI::analogFlavor, "Analog Flavor", 7, W },
    { PI::condition, "Condition", 27, L },
    { PI::masterGain, "MasterGain", 28, L },
    { PI::power, "Power", 29, L },
    { PI::analogNoise, "Analog Noise", 30, W },
};

constexpr bool rowsAreInHostOrder()
{
    for (int i = 0; i < PI::count; ++i)
        if (rows[i].index != i)
            return false;
    return true;
}
static_assert (rowsAreInHostOrder());

// Parameter indices sorted by their application rank.
constexpr std::array<int, PI::count> makeApplicationOrder()
{
    std::array<int, PI::count> order {};
    for (auto& o : order)
        o = -1;
    for (const auto& r : rows)
        order[static_cast<size_t> (r.applicationRank)] = r.index;
    return order;
}
inline constexpr auto applicationOrder = makeApplicationOrder();

constexpr bool ranksArePermutation()
{
    for (const auto index : applicationOrder)
        if (index < 0)
            return false;
    return true;
}
static_assert (ranksArePermutation());

constexpr int countOf (Delivery d)
{
    int n = 0;
    for (const auto& r : rows)
        n += r.delivery == d ? 1 : 0;
    return n;
}

template <Delivery d> constexpr std::array<int, static_cast<size_t> (countOf (d))> indicesOf()
{
    std::array<int, static_cast<size_t> (countOf (d))> out {};
    size_t k = 0;
    for (const auto& r : rows)
        if (r.delivery == d)
            out[k++] = r.index;
    return out;
}
inline constexpr auto listenedParameters = indicesOf<Delivery::listened>();
inline constexpr auto watchedParameters = indicesOf<Delivery::watched>();

// Index of a parameter ID, or -1.
inline int indexOf (const char* id) noexcept
{
    for (const auto& r : rows)
        for (int k = 0;; ++k)
        {
            if (r.id[k] != id[k])
                break;
            if (id[k] == 0)
                return r.index;
        }
    return -1;
}
} // namespace Parameter_Table
