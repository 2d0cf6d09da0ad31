#pragma once

// The five bands: serial EQ stages, parallel split filters and saturators, on vector lanes.
// Part of the kernel: included through OstrelKernel.h only, into both of its compiled copies, so
// everything here has internal linkage.

#include "KernelLanes.h"
#include "KernelSaturator.h"
#include "OstrelDsp.h"

namespace Kesk
{
namespace
{
// Transposed direct form II with coefficients at c[0..4] = b0, b1, a1, b2, a2.
template <typename C, typename V>
inline V runBiquad (const C* c, V& s1, V& s2, V in)
{
    const V out = c[0] * in + s1;
    // The old second state joins first, so the new state waits on only one product after the output.
    s1 = (c[1] * in + s2) - c[2] * out;
    s2 = c[3] * in - c[4] * out;
    return out;
}

// The split filters and saturators of bands 2k and 2k + 1 share one vector; the odd band count leaves the
// last group with band 4 in both halves.
constexpr int numBandGroups = (numBands + 1) / 2;
constexpr int bandInGroup (int group, int which)
{
    return 2 * group + which < numBands ? 2 * group + which : 2 * group;
}

template <typename V>
struct BandLanes
{
    typedef typename BandPairOf<V>::type Group;
    V eq1[numBands], eq2[numBands];
    Group split1[numBandGroups], split2[numBandGroups], dc[numBandGroups];
};

// The five bands on the F internal samples of one host-rate sample. The split filters and saturators hear
// only the kernel's input, never the bands before them, so they run first, two bands to a vector, each
// group over all F samples so that its states stay in registers; then the EQ stages form their chain, band
// after band over the F samples. The arithmetic is that of one band after the other on each internal
// sample; only the order differs.
template <int count, typename V>
inline void runBands (const V* in, V* out, const double* current, const SaturatorDrive* drives,
                      const BiquadCoefficients& dc, BandLanes<V>& s)
{
    typedef typename BandLanes<V>::Group Group;
    Group both[count];
    for (int p = 0; p < count; ++p)
        both[p] = join (in[p], in[p]);

    Group saturated[numBandGroups][count];
#pragma GCC unroll 3
    for (int k = 0; k < numBandGroups; ++k)
    {
        const int j0 = bandInGroup (k, 0), j1 = bandInGroup (k, 1);
        Group split[5];
        for (int i = 0; i < 5; ++i)
            split[i] = join (splat<V> (current[splitCoefficients + 5 * j0 + i]),
                             splat<V> (current[splitCoefficients + 5 * j1 + i]));
        const Group active = join (splat<V> (current[bandActive + j0]), splat<V> (current[bandActive + j1]));
        const Group positive = join (splat<V> (drives[j0].positive), splat<V> (drives[j1].positive));
        const Group negative = join (splat<V> (drives[j0].negative), splat<V> (drives[j1].negative));
        Group split1 = s.split1[k], split2 = s.split2[k], dcState = s.dc[k];
#pragma GCC unroll 4
        for (int p = 0; p < count; ++p)
        {
            const Group sp = runBiquad (split, split1, split2, both[p]);
            saturated[k][p] = active * saturateLanes (sp, positive, negative, dc, dcState);
        }
        s.split1[k] = split1, s.split2[k] = split2, s.dc[k] = dcState;
    }

    V y[count];
    for (int p = 0; p < count; ++p)
        y[p] = in[p];
#pragma GCC unroll 5
    for (int j = 0; j < numBands; ++j)
    {
        const double* eq = current + eqCoefficients + 5 * j;
        V eq1 = s.eq1[j], eq2 = s.eq2[j];
#pragma GCC unroll 4
        for (int p = 0; p < count; ++p)
            y[p] = runBiquad (eq, eq1, eq2, y[p]) + half (saturated[j / 2][p], j % 2);
        s.eq1[j] = eq1, s.eq2[j] = eq2;
    }
    for (int p = 0; p < count; ++p)
        out[p] = y[p];
}

template <typename V>
void loadLanes (const OstrelDsp& dsp, BandLanes<V>& lanes, int firstChannel)
{
    V split1[numBands], split2[numBands], dc[numBands];
    for (int j = 0; j < numBands; ++j)
    {
        double eq1[2]{}, eq2[2]{}, s1[2]{}, s2[2]{}, d[2]{};
        for (int c = 0; c < lanesOf<V>; ++c)
        {
            const BandState& state = dsp.bandStates[j][firstChannel + c];
            eq1[c] = state.eqState1, eq2[c] = state.eqState2;
            s1[c] = state.splitState1, s2[c] = state.splitState2;
            d[c] = dsp.dcBlockerStates[j][firstChannel + c];
        }
        lanes.eq1[j] = pack<V> (eq1), lanes.eq2[j] = pack<V> (eq2);
        split1[j] = pack<V> (s1), split2[j] = pack<V> (s2), dc[j] = pack<V> (d);
    }
    for (int k = 0; k < numBandGroups; ++k)
    {
        const int j0 = bandInGroup (k, 0), j1 = bandInGroup (k, 1);
        lanes.split1[k] = join (split1[j0], split1[j1]);
        lanes.split2[k] = join (split2[j0], split2[j1]);
        lanes.dc[k] = join (dc[j0], dc[j1]);
    }
}

template <typename V>
void storeLanes (OstrelDsp& dsp, const BandLanes<V>& lanes, int firstChannel)
{
    for (int j = 0; j < numBands; ++j)
    {
        double eq1[2], eq2[2], split1[2], split2[2], dc[2];
        unpack (lanes.eq1[j], eq1), unpack (lanes.eq2[j], eq2);
        unpack (half (lanes.split1[j / 2], j % 2), split1), unpack (half (lanes.split2[j / 2], j % 2), split2);
        unpack (half (lanes.dc[j / 2], j % 2), dc);
        for (int c = 0; c < lanesOf<V>; ++c)
        {
            BandState& state = dsp.bandStates[j][firstChannel + c];
            state.eqState1 = eq1[c], state.eqState2 = eq2[c];
            state.splitState1 = split1[c], state.splitState2 = split2[c];
            dsp.dcBlockerStates[j][firstChannel + c] = dc[c];
        }
    }
}
} // namespace
} // namespace Kesk
