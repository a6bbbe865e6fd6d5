#include "dsp/dynamics/All_Comp_Loop.h"

namespace All_Comp_Loop
{
namespace
{
// The stereo side chain over a chunk: the input (or key) pair through the filters that are on, each choice made
// once per chunk rather than per sample, so the filters' states stay in registers across the loop. Inlined into
// the dispatcher below, so each of its clones runs its own form of every loop.
template <bool HighPass, bool LowShelf, bool HighShelf, bool Glue>
[[gnu::always_inline]] inline void filterSidePairs (Side_Filter_Pair* filters, const double* l, const double* r,
                                                    double* outL, double* outR, int n)
{
    auto highPass = filters[0], lowShelf = filters[1], highShelf = filters[2], glue = filters[3];
    for (int i = 0; i < n; ++i)
    {
        auto s = Lanes::load (l, r, i);
        if constexpr (HighPass)
            s = highPass.tick (s);
        if constexpr (LowShelf)
            s = lowShelf.tick (s);
        if constexpr (HighShelf)
            s = highShelf.tick (s);
        if constexpr (Glue)
            s = glue.tick (s);
        Lanes::store (s, outL, outR, i);
    }
    filters[0] = highPass;
    filters[1] = lowShelf;
    filters[2] = highShelf;
    filters[3] = glue;
}

template <int Flags>
[[gnu::always_inline]] inline void filterSidePairsFor (Side_Filter_Pair* filters, const double* l, const double* r,
                                                       double* outL, double* outR, int n)
{
    filterSidePairs<(Flags & 1) != 0, (Flags & 2) != 0, (Flags & 4) != 0, (Flags & 8) != 0> (filters, l, r, outL, outR,
                                                                                             n);
}

// flags: 1 high pass, 2 low shelf, 4 high shelf, 8 glue.
} // namespace

LANES_CLONES void filterSideChainPairs (Side_Filter_Pair* filters, int flags, const double* l, const double* r,
                                        double* outL, double* outR, int n)
{
    switch (flags & 15)
    {
    case 0:
        filterSidePairsFor<0> (filters, l, r, outL, outR, n);
        break;
    case 1:
        filterSidePairsFor<1> (filters, l, r, outL, outR, n);
        break;
    case 2:
        filterSidePairsFor<2> (filters, l, r, outL, outR, n);
        break;
    case 3:
        filterSidePairsFor<3> (filters, l, r, outL, outR, n);
        break;
    case 4:
        filterSidePairsFor<4> (filters, l, r, outL, outR, n);
        break;
    case 5:
        filterSidePairsFor<5> (filters, l, r, outL, outR, n);
        break;
    case 6:
        filterSidePairsFor<6> (filters, l, r, outL, outR, n);
        break;
    case 7:
        filterSidePairsFor<7> (filters, l, r, outL, outR, n);
        break;
    case 8:
        filterSidePairsFor<8> (filters, l, r, outL, outR, n);
        break;
    case 9:
        filterSidePairsFor<9> (filters, l, r, outL, outR, n);
        break;
    case 10:
        filterSidePairsFor<10> (filters, l, r, outL, outR, n);
        break;
    case 11:
        filterSidePairsFor<11> (filters, l, r, outL, outR, n);
        break;
    case 12:
        filterSidePairsFor<12> (filters, l, r, outL, outR, n);
        break;
    case 13:
        filterSidePairsFor<13> (filters, l, r, outL, outR, n);
        break;
    case 14:
        filterSidePairsFor<14> (filters, l, r, outL, outR, n);
        break;
    default:
        filterSidePairsFor<15> (filters, l, r, outL, outR, n);
        break;
    }
}

} // namespace All_Comp_Loop
