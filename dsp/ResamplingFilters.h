#pragma once

namespace Kesk
{
constexpr int maxOversampling = 4;
constexpr int upsamplerLength = 33;
constexpr int maxDecimatorLength = 32 * maxOversampling + 1;

// Internal rate factor: 4 below 50 kHz, 2 below 100 kHz, 1 above.
int oversamplingFactorFor (double sampleRate);

// Linear-phase windowed-sinc interpolator (by phase) and decimator for factor F, each delaying by 16
// host-rate samples. Entries beyond F are left untouched.
void designResamplingFilters (int oversampling, double (&upsamplerTaps)[maxOversampling][upsamplerLength],
                              double (&decimatorTaps)[maxDecimatorLength]);
} // namespace Kesk
