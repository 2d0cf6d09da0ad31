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

// What today's build does with a non-finite input sample: nothing crashes and the latency stays 32.
// A non-finite value that enters the recursive band filters stays in their states (and in the meter),
// so from the sample after it on every output sample of both channels is NaN; the next prepare clears
// the states and processing returns to normal.
struct NonFiniteCase
{
    const char* name;
    double value;
};

void PrintTo (const NonFiniteCase& test, std::ostream* out) { *out << test.name; }

class NonFiniteInput : public testing::TestWithParam<NonFiniteCase>
{
};

TEST_P (NonFiniteInput, StaysInTheFiltersUntilTheNextPrepareWithoutCrashing)
{
    auto instance = create();
    ASSERT_NE (instance, nullptr);
    const Config config{sampleRate, blockSize, 2, false};
    prepare (*instance, config);

    juce::AudioBuffer<double> input (2, length);
    fillSignal (input, sampleRate);
    input.setSample (0, badSample, GetParam().value);
    auto output = convert<float> (input);
    TestHost::render (*instance, output, blockSize);
    EXPECT_EQ (instance->getLatencySamples(), latency);

    int firstBad = -1, lastGood = -1;
    for (int n = 0; n < length; ++n)
    {
        const bool finite = std::isfinite (output.getSample (0, n)) && std::isfinite (output.getSample (1, n));
        if (!finite && firstBad < 0)
            firstBad = n;
        if (finite)
            lastGood = n;
    }
    RecordProperty ("first_non_finite_output", firstBad);
    RecordProperty ("last_finite_output", lastGood);
    std::cout << "[ measured ] " << GetParam().name << " at input sample " << badSample << ": first non-finite output "
              << firstBad << ", last finite output " << lastGood << " of " << length << std::endl;
    // The decimator reads its history before the newest internal samples are written, so the value
    // shows from the next output sample on.
    ASSERT_NE (firstBad, -1) << "the value vanished: the filters are no longer recursive, update this record";
    EXPECT_EQ (firstBad, badSample + 1);
    EXPECT_LT (lastGood, firstBad) << "the output recovered without a prepare: update this record";

    // The next prepare (as a host's deactivate and activate) clears it.
    prepare (*instance, config);
    fillSignal (input, sampleRate, 2);
    auto after = convert<float> (input);
    TestHost::render (*instance, after, blockSize);
    EXPECT_EQ (firstNonFinite (after), -1);
    EXPECT_LT (delayedIdentityError (after, input), 0.02);
    EXPECT_EQ (instance->getLatencySamples(), latency);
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
