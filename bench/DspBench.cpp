#include "dsp/OstrelDsp.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace
{
void stereoBlock (benchmark::State& state)
{
    const double sampleRate = static_cast<double> (state.range (0));
    const int blockSize = static_cast<int> (state.range (1));
    Kesk::OstrelDsp dsp (nullptr);
    dsp.prepare (sampleRate, blockSize, 2, 2);

    std::vector<double> left ((size_t) blockSize), right ((size_t) blockSize);
    for (int n = 0; n < blockSize; ++n)
        left[(size_t) n] = right[(size_t) n] = 0.5 * std::sin (0.01 * n);
    double* channels[] = { left.data(), right.data() };

    for (auto _ : state)
    {
        dsp.process (blockSize, channels, channels);
        benchmark::DoNotOptimize (left.data());
    }
    const double samples = static_cast<double> (state.iterations()) * blockSize;
    state.counters["ns_per_sample"] = benchmark::Counter (samples * 1e-9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["realtime_factor"] = benchmark::Counter (samples / sampleRate, benchmark::Counter::kIsRate);
}
BENCHMARK (stereoBlock)->Args ({ 48000, 512 });
} // namespace
