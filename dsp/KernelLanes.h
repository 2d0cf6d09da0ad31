#pragma once

// Vector lanes of the kernel: one channel, mid and side side by side, and two bands side by side.
// Part of the kernel: included through OstrelKernel.h only, into both of its compiled copies, so
// everything here has internal linkage.

#include <cstring>

namespace Kesk
{
namespace
{
// Lane types: one channel, or mid and side side by side. Every lane does exactly the arithmetic of the
// one-channel code, so the results do not depend on how channels are grouped.
typedef double Pair __attribute__ ((vector_size (16)));
typedef double Quad __attribute__ ((vector_size (32)));

// The dot products of the resampling filters use the widest vector the instruction set has.
#if defined(__AVX2__)
typedef Quad Wide;
#else
typedef Pair Wide;
#endif
constexpr int wideLanes = sizeof (Wide) / sizeof (double);

template <typename V>
constexpr int lanesOf = 1;
template <>
constexpr int lanesOf<Pair> = 2;

template <typename V>
V splat (double x);
template <>
inline double splat<double> (double x)
{
    return x;
}
template <>
inline Pair splat<Pair> (double x)
{
    return Pair{x, x};
}

template <>
inline Quad splat<Quad> (double x)
{
    return Quad{x, x, x, x};
}

template <typename V>
V pack (const double* values);
template <>
inline double pack<double> (const double* values)
{
    return values[0];
}
template <>
inline Pair pack<Pair> (const double* values)
{
    return Pair{values[0], values[1]};
}

inline void unpack (double v, double* values) { values[0] = v; }
inline void unpack (Pair v, double* values) { values[0] = v[0], values[1] = v[1]; }

inline double magnitude (double x) { return x < 0.0 ? -x : x; }

// sum += a[0 .. wideLanes) * b[0 .. wideLanes), unaligned.
inline void multiplyAdd (Wide& sum, const double* a, const double* b)
{
    Wide wa, wb;
    std::memcpy (&wa, a, sizeof wa);
    std::memcpy (&wb, b, sizeof wb);
    sum += wa * wb;
}

// sum += a[0 .. wideLanes) * b
inline void multiplyAdd (Wide& sum, const double* a, double b)
{
    Wide wa;
    std::memcpy (&wa, a, sizeof wa);
    sum += wa * b;
}

inline double addLanes (Wide w)
{
    double sum = w[0];
    for (int i = 1; i < wideLanes; ++i)
        sum += w[i];
    return sum;
}

// Two bands side by side: twice the lanes of V.
template <typename V>
struct BandPairOf;
template <>
struct BandPairOf<double>
{
    typedef Pair type;
};
template <>
struct BandPairOf<Pair>
{
    typedef Quad type;
};

inline Pair join (double low, double high) { return Pair{low, high}; }
inline Quad join (Pair low, Pair high) { return __builtin_shufflevector (low, high, 0, 1, 2, 3); }
inline double half (Pair v, int which) { return v[which]; }
inline Pair half (Quad v, int which)
{
    return which == 0 ? __builtin_shufflevector (v, v, 0, 1) : __builtin_shufflevector (v, v, 2, 3);
}
} // namespace
} // namespace Kesk
