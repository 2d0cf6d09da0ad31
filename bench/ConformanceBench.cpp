// Denormals: after a loud passage the recursive filters decay towards zero through the subnormal range,
// which x86 processors handle very slowly unless flush-to-zero and denormals-are-zero are on. Each case
// times long silence after a loud passage against the same length of quiet signal; the processor's
// case goes through processBlock, where the framework's ScopedNoDenormals belongs.
#include "dsp/OstrelDsp.h"
#include "processor/OstrelProcessor.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr int loudBlocks = 48;      // about 0.5 s
constexpr int measuredBlocks = 188; // about 2 s

void fillLoud (double* left, double* right, int block)
{
    for (int n = 0; n < blockSize; ++n)
        left[n] = right[n] = ((block * blockSize + n) / 60) % 2 == 0 ? 1.0 : -1.0;
}

// A quiet sine (normal numbers throughout) or silence, computed once so that only processing is timed.
void fillQuiet (double* left, double* right, int, bool silent)
{
    static const auto quiet = []
    {
        std::array<double, blockSize> samples{};
        for (int n = 0; n < blockSize; ++n)
            samples[(size_t) n] = 1.0e-3 * std::sin (juce::MathConstants<double>::twoPi * 3 * n / blockSize);
        return samples;
    }();
    for (int n = 0; n < blockSize; ++n)
        left[n] = right[n] = silent ? 0.0 : quiet[(size_t) n];
}

void countSamples (benchmark::State& state)
{
    const double samples = static_cast<double> (state.iterations()) * measuredBlocks * blockSize;
    state.counters["ns_per_sample"] =
        benchmark::Counter (samples * 1e-9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The signal processing alone, without any floating-point mode of the processor around it.
void signalProcessingAfterLoudPassage (benchmark::State& state)
{
    const bool silent = state.range (0) != 0;
    Kesk::OstrelDsp dsp (nullptr);
    double left[blockSize], right[blockSize];
    double* channels[] = {left, right};
    for (auto _ : state)
    {
        state.PauseTiming();
        dsp.prepare (sampleRate, blockSize, 2, 2);
        for (int b = 0; b < loudBlocks; ++b)
        {
            fillLoud (left, right, b);
            dsp.process (blockSize, channels, channels);
        }
        state.ResumeTiming();
        for (int b = 0; b < measuredBlocks; ++b)
        {
            fillQuiet (left, right, b, silent);
            dsp.process (blockSize, channels, channels);
            benchmark::DoNotOptimize (left[0]);
        }
    }
    countSamples (state);
}
BENCHMARK (signalProcessingAfterLoudPassage)->ArgName ("silent")->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond);

// The same through the processor's processBlock, as the host calls it.
void processorAfterLoudPassage (benchmark::State& state)
{
    const bool silent = state.range (0) != 0;
    Kesk::OstrelProcessor processor;
    processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
    juce::AudioBuffer<double> buffer (2, blockSize);
    juce::MidiBuffer midi;
    processor.setProcessingPrecision (juce::AudioProcessor::doublePrecision);
    for (auto _ : state)
    {
        state.PauseTiming();
        // every prepare clears the filter states, so each pass starts alike
        processor.prepareToPlay (sampleRate, blockSize);
        for (int b = 0; b < loudBlocks; ++b)
        {
            fillLoud (buffer.getWritePointer (0), buffer.getWritePointer (1), b);
            processor.processBlock (buffer, midi);
        }
        state.ResumeTiming();
        for (int b = 0; b < measuredBlocks; ++b)
        {
            fillQuiet (buffer.getWritePointer (0), buffer.getWritePointer (1), b, silent);
            processor.processBlock (buffer, midi);
            benchmark::DoNotOptimize (buffer.getReadPointer (0)[0]);
        }
    }
    countSamples (state);
}
BENCHMARK (processorAfterLoudPassage)->ArgName ("silent")->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond);
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI framework;
    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
