/*
 * Times OstrelDsp under a heavy session, once on streams of music-like blocks and once on silence
 * after a loud passage. A static initialiser registers the cases, and Google Benchmark later calls
 * the stored lambdas. Both kinds of case set the object up through configure, run process in place
 * on Buffers inside the timed loop, and end by turning the iteration count into the same two
 * counters.
 */
#include "dsp/OstrelDsp.h"
#include "dsp/ParameterIndex.h"
#include "tests/BusySession.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#if defined(__SSE__) || defined(__x86_64__)
#include <xmmintrin.h>
#endif

namespace
{
// Every band boosted or cut and saturating, as a demanding session would run it.
void configure (Kesk::OstrelDsp& dsp, double sampleRate, int blockSize, int numChannels)
{
    dsp.prepare (sampleRate, blockSize, numChannels, numChannels);
    Kesk::setBusySession (dsp);
    dsp.prepare (sampleRate, blockSize, numChannels, numChannels);
}

// Planar samples with the pointer list that process takes. The pointers refer to the heap storage
// of the inner vectors, so no channel may be reallocated after construction, and a copied Buffers
// would still point into its source.
template <typename Sample>
struct Buffers
{
    Buffers (int numChannels, int blockSize)
        : samples ((size_t) numChannels, std::vector<Sample> ((size_t) blockSize))
    {
        for (auto& channel : samples)
            pointers.push_back (channel.data());
    }

    // offset is the stream position of the first frame, so successive blocks filled at b *
    // blockSize join without a jump. The phase shift of c radians makes the channels differ, and
    // the sum stays within 0.5.
    void fillWithMusic (int offset)
    {
        for (size_t c = 0; c < samples.size(); ++c)
            for (size_t n = 0; n < samples[c].size(); ++n)
            {
                const double t = (double) (offset + (int) n);
                samples[c][n] = (Sample) (0.3 * std::sin (0.031 * t + (double) c) + 0.2 * std::sin (0.2 * t));
            }
    }

    Sample* const* channels() { return pointers.data(); }

    std::vector<std::vector<Sample>> samples;
    std::vector<Sample*> pointers;
};

void setCounters (benchmark::State& state, double sampleRate, int blockSize)
{
    // One iteration is one block. If 512 frames at 48 kHz take 100 µs, the counters give about 195
    // ns per sample and a real-time factor near 107, as 10.67 ms of audio took 0.1 ms.
    const double samples = static_cast<double> (state.iterations()) * blockSize;
    // Host-rate sample frames: one sample on each channel.
    state.counters["time_per_sample"] =
        benchmark::Counter (samples, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["realtime_factor"] = benchmark::Counter (samples / sampleRate, benchmark::Counter::kIsRate);
}

// One instance streaming music-like blocks.
template <typename Sample>
void processBlocks (benchmark::State& state, double sampleRate, int blockSize, int numChannels)
{
    Kesk::OstrelDsp dsp (nullptr);
    configure (dsp, sampleRate, blockSize, numChannels);
    Buffers<Sample> input (numChannels, blockSize), work (numChannels, blockSize);
    input.fillWithMusic (0);
    for (auto _ : state)
    {
        // Both buffers have the same shape, so the assignment reuses the storage that
        // work.pointers refers to. This copy counts in the measured time.
        work.samples = input.samples; // processing is in place; keep the signal from decaying
        dsp.process (blockSize, work.channels(), work.channels());
        benchmark::DoNotOptimize (work.samples[0].data());
    }
    setCounters (state, sampleRate, blockSize);
}

// Silence after a loud passage: every filter state decays through the subnormal range. The states are
// rescaled to where a long decay would have brought them, before every block.
void silenceAfterLoud (benchmark::State& state, bool flushDenormals)
{
    const double sampleRate = 48000.0;
    const int blockSize = 512;
#if defined(__SSE__) || defined(__x86_64__)
    // In MXCSR, 0x8000 is flush-to-zero and 0x0040 is denormals-are-zero. The register belongs to
    // the thread, so it is restored at the end; otherwise later cases would inherit this mode.
    const unsigned int savedCsr = _mm_getcsr();
    _mm_setcsr (flushDenormals ? (savedCsr | 0x8040u) : (savedCsr & ~0x8040u));
#else
    (void) flushDenormals;
#endif
    Kesk::OstrelDsp dsp (nullptr);
    configure (dsp, sampleRate, blockSize, 2);
    Buffers<double> loud (2, blockSize), silence (2, blockSize);
    for (int b = 0; b < 50; ++b)
    {
        loud.fillWithMusic (b * blockSize);
        for (auto& channel : loud.samples)
            for (auto& x : channel)
                x *= 3.0;
        dsp.process (blockSize, loud.channels(), loud.channels());
    }

    const auto rescale = [&dsp] (double factor)
    {
        for (auto& band : dsp.bandStates)
            for (auto& s : band)
                s.eqState1 *= factor, s.eqState2 *= factor, s.splitState1 *= factor, s.splitState2 *= factor;
        for (auto& band : dsp.dcBlockerStates)
            for (auto& s : band)
                s *= factor;
        // Every sample is stored twice, hence 2 * length; scaling one copy alone would leave
        // windows that mix two magnitudes.
        for (Kesk::DelayBuffer* buffer : {dsp.upsamplerHistory, dsp.decimatorHistory, dsp.dryDelay})
            for (int c = 0; c < buffer->numChannels; ++c)
                for (int i = 0; i < 2 * buffer->length; ++i)
                    buffer->data[c][i] *= factor;
    };
    // A state near 1 becomes 1e-300, still a normal number, and turns subnormal below about
    // 2.2e-308, after decaying by a further factor of about 5e7.
    rescale (1e-300);
    Kesk::BandState saved[Kesk::numBands][Kesk::OstrelDsp::maxChannels];
    double savedDc[Kesk::numBands][Kesk::OstrelDsp::maxChannels];
    std::copy (&dsp.bandStates[0][0], &dsp.bandStates[0][0] + sizeof saved / sizeof saved[0][0], &saved[0][0]);
    std::copy (&dsp.dcBlockerStates[0][0], &dsp.dcBlockerStates[0][0] + sizeof savedDc / sizeof savedDc[0][0],
               &savedDc[0][0]);

    for (auto _ : state)
    {
        // process moves the states on, so these are put back before each block. The silence is
        // refilled because the in-place output has overwritten it. The pause keeps both out of the
        // measured time.
        state.PauseTiming();
        std::copy (&saved[0][0], &saved[0][0] + sizeof saved / sizeof saved[0][0], &dsp.bandStates[0][0]);
        std::copy (&savedDc[0][0], &savedDc[0][0] + sizeof savedDc / sizeof savedDc[0][0], &dsp.dcBlockerStates[0][0]);
        for (auto& channel : silence.samples)
            std::fill (channel.begin(), channel.end(), 0.0);
        state.ResumeTiming();
        dsp.process (blockSize, silence.channels(), silence.channels());
        benchmark::DoNotOptimize (silence.samples[0].data());
    }
    setCounters (state, sampleRate, blockSize);
#if defined(__SSE__) || defined(__x86_64__)
    _mm_setcsr (savedCsr);
#endif
}

// The bool exists only so that its initialiser runs. Three rates, two layouts and two block sizes
// give 12 names such as stereo/48000/64, each registered for float and double. The lambdas capture
// by value because they run after these loops have ended.
const bool registered = []
{
    for (const double rate : {48000.0, 96000.0, 192000.0})
        for (const int channels : {2, 1})
            for (const int block : {64, 512})
            {
                const std::string name = std::string (channels == 2 ? "stereo" : "mono") + "/" +
                                         std::to_string ((int) rate) + "/" + std::to_string (block);
                benchmark::RegisterBenchmark (("float/" + name).c_str(), [=] (benchmark::State& s)
                                              { processBlocks<float> (s, rate, block, channels); });
                benchmark::RegisterBenchmark (("double/" + name).c_str(), [=] (benchmark::State& s)
                                              { processBlocks<double> (s, rate, block, channels); });
            }
    benchmark::RegisterBenchmark ("silenceAfterLoud/ftz_daz", [] (benchmark::State& s) { silenceAfterLoud (s, true); });
    benchmark::RegisterBenchmark ("silenceAfterLoud/no_ftz", [] (benchmark::State& s) { silenceAfterLoud (s, false); });
    return true;
}();
} // namespace
