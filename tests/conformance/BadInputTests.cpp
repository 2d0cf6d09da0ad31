#include "Conformance.h"

#include <limits>

using namespace Kesk;
using namespace Kesk::Conformance;

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;
constexpr int length = 16 * blockSize;
constexpr int badSample = 1000;

// A non-finite input sample counts as 0: the output stays finite and equals, sample for sample, what the
// same input with 0 in its place gives, in both precisions. The host's bypass passes it through as it is,
// and the processing that follows does not carry it.
struct NonFiniteCase
{
    const char* name;
    double value;
};

void PrintTo (const NonFiniteCase& test, std::ostream* out) { *out << test.name; }

class NonFiniteInput : public testing::TestWithParam<NonFiniteCase>
{
};

// One sample on the left, then the last sample of a block on the right, then a whole block on both.
void damage (juce::AudioBuffer<double>& buffer, double value)
{
    buffer.setSample (0, badSample, value);
    buffer.setSample (1, 8 * blockSize - 1, value);
    for (int c = 0; c < 2; ++c)
        for (int n = 10 * blockSize; n < 11 * blockSize; ++n)
            buffer.setSample (c, n, value);
}

template <typename Sample>
void expectCountedAsZero (juce::AudioPluginInstance& instance, const Config& config, double value)
{
    juce::AudioBuffer<double> input (2, length);
    fillSignal (input, sampleRate);
    auto mended = input;
    damage (input, value);
    damage (mended, 0.0);
    juce::AudioBuffer<Sample> silence (2, blockSize);
    silence.clear();
    TestHost::render (instance, silence, blockSize); // hands the parameter values over
    prepare (instance, config);                      // and lets them settle
    auto output = convert<Sample> (input);
    TestHost::render (instance, output, blockSize);
    prepare (instance, config); // the same configuration: the state starts again, the parameters stay
    auto expected = convert<Sample> (mended);
    TestHost::render (instance, expected, blockSize);
    ASSERT_EQ (firstNonFinite (output), -1);
    for (int c = 0; c < 2; ++c)
        for (int n = 0; n < length; ++n)
            ASSERT_EQ (output.getSample (c, n), expected.getSample (c, n)) << "sample " << n << " channel " << c;
    EXPECT_EQ (instance.getLatencySamples(), latency);
}

TEST_P (NonFiniteInput, CountsAsZeroInBothPrecisions)
{
    for (const bool doublePrecision : {false, true})
    {
        SCOPED_TRACE (doublePrecision ? "64-bit" : "32-bit");
        auto instance = create();
        ASSERT_NE (instance, nullptr);
        const Config config{sampleRate, blockSize, 2, doublePrecision};
        prepare (*instance, config);
        ASSERT_TRUE (hasParameters (*instance));
        // Saturating bands, so that a value that reached a state would show everywhere.
        for (auto* id : {"Low Filter Gain", "Low Filter Saturation", "High Filter Saturation", "Mix"})
            TestHost::setParameter (*instance, id, 0.8f);
        if (doublePrecision)
            expectCountedAsZero<double> (*instance, config, GetParam().value);
        else
            expectCountedAsZero<float> (*instance, config, GetParam().value);
        destroy (instance);
    }
}

TEST_P (NonFiniteInput, BypassPassesItThroughAndProcessingDoesNotCarryIt)
{
    auto instance = create();
    ASSERT_NE (instance, nullptr);
    prepare (*instance, {sampleRate, blockSize, 2, false});
    auto* bypass = instance->getBypassParameter();
    ASSERT_NE (bypass, nullptr);
    juce::AudioBuffer<double> input (2, 3 * blockSize);
    fillSignal (input, sampleRate);
    // One value comes out of the bypass, the other is still in the dry delay when processing resumes.
    input.setSample (0, blockSize + 5, GetParam().value);
    input.setSample (1, 2 * blockSize - 3, GetParam().value);
    auto output = convert<float> (input);
    const auto dry = convert<float> (input);
    juce::MidiBuffer midi;
    for (int b = 0; b < 3; ++b)
    {
        juce::AudioBuffer<float> block (output.getArrayOfWritePointers(), 2, b * blockSize, blockSize);
        bypass->setValueNotifyingHost (b == 1 ? 1.0f : 0.0f);
        if (b == 1)
            instance->processBlockBypassed (block, midi);
        else
            instance->processBlock (block, midi);
    }
    for (int c = 0; c < 2; ++c)
        for (int n = blockSize; n < 2 * blockSize; ++n)
        {
            const float x = output.getSample (c, n), expected = dry.getSample (c, n - latency);
            ASSERT_TRUE (x == expected || (std::isnan (x) && std::isnan (expected))) << "sample " << n;
        }
    EXPECT_FALSE (std::isfinite (output.getSample (0, blockSize + 5 + latency)));
    juce::AudioBuffer<float> resumed (output.getArrayOfWritePointers(), 2, 2 * blockSize, blockSize);
    EXPECT_EQ (firstNonFinite (resumed), -1);
    destroy (instance);
}

INSTANTIATE_TEST_SUITE_P (Hosted, NonFiniteInput,
                          testing::Values (NonFiniteCase{"NaN", std::numeric_limits<double>::quiet_NaN()},
                                           NonFiniteCase{"PlusInfinity", std::numeric_limits<double>::infinity()},
                                           NonFiniteCase{"MinusInfinity", -std::numeric_limits<double>::infinity()}),
                          [] (const testing::TestParamInfo<NonFiniteCase>& info)
                          { return std::string (info.param.name); });

// Extreme but finite input: the output stays finite and bounded.
struct ExtremeCase
{
    const char* name;
    double (*sample) (int n, int channel);
    double bound;
};

void PrintTo (const ExtremeCase& test, std::ostream* out) { *out << test.name; }

class ExtremeInput : public testing::TestWithParam<ExtremeCase>
{
};

TEST_P (ExtremeInput, GivesFiniteBoundedOutput)
{
    for (const bool doublePrecision : {false, true})
    {
        SCOPED_TRACE (doublePrecision ? "64-bit" : "32-bit");
        auto instance = create();
        ASSERT_NE (instance, nullptr);
        prepare (*instance, {sampleRate, blockSize, 2, doublePrecision});
        ASSERT_TRUE (hasParameters (*instance));
        {
            // Everything that can amplify: +18 dB bands, full saturation, +24 dB in and out.
            for (auto* id : {"Input Gain", "Output Gain", "Low Filter Gain", "Medium Filter Gain", "High Filter Gain",
                             "Low Filter Saturation", "Medium Filter Saturation", "High Filter Saturation"})
                TestHost::setParameter (*instance, id, 1.0f);
        }
        juce::AudioBuffer<double> input (2, length);
        for (int c = 0; c < 2; ++c)
            for (int n = 0; n < length; ++n)
                input.setSample (c, n, GetParam().sample (n, c));
        double peak = 0.0;
        auto measure = [&peak] (const auto& buffer)
        {
            ASSERT_EQ (firstNonFinite (buffer), -1);
            peak = juce::jmax (peak, (double) buffer.getMagnitude (0, buffer.getNumSamples()));
        };
        if (doublePrecision)
        {
            auto output = input;
            TestHost::render (*instance, output, blockSize);
            measure (output);
        }
        else
        {
            auto output = convert<float> (input);
            TestHost::render (*instance, output, blockSize);
            measure (output);
        }
        EXPECT_LE (peak, GetParam().bound);
        EXPECT_EQ (instance->getLatencySamples(), latency);
        destroy (instance);
    }
}

double square100Hz (int n, int) { return (n / 240) % 2 == 0 ? 1.0 : -1.0; }
double squareHalfNyquist (int n, int channel) { return ((n + channel) / 2) % 2 == 0 ? 1.0 : -1.0; }
double denormals (int n, int channel) { return (n + channel) % 2 == 0 ? 4.9e-320 : -1.0e-310; }
double floatDenormals (int n, int) { return n % 3 == 0 ? 1.0e-40 : -1.0e-42; }
double loudThenSilent (int n, int) { return n < length / 4 ? square100Hz (n, 0) : 0.0; }

// +24 dB in, +18 dB per band and +24 dB out could in principle give 48 dB + 90 dB on a narrow band;
// the bound only guards against blowing up, the saturators' clip points keep real levels far lower.
INSTANTIATE_TEST_SUITE_P (Hosted, ExtremeInput,
                          testing::Values (ExtremeCase{"FullScaleSquare", square100Hz, 1.0e7},
                                           ExtremeCase{"FullScaleSquareAtHalfNyquist", squareHalfNyquist, 1.0e7},
                                           ExtremeCase{"DoubleDenormals", denormals, 1.0e-300},
                                           ExtremeCase{"FloatDenormals", floatDenormals, 1.0e-30},
                                           ExtremeCase{"LoudThenSilent", loudThenSilent, 1.0e7}),
                          [] (const testing::TestParamInfo<ExtremeCase>& info)
                          { return std::string (info.param.name); });
} // namespace
