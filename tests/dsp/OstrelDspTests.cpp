/*
 * Checks the audio processor from the outside, through the samples it returns, and from the
 * inside, through its public state. setParameter writes targets into smoothedTarget, process moves
 * smoothedCurrent towards them sample by sample, and a prepare with an unchanged configuration
 * jumps there at once and clears the signal history. Most signal tests therefore set parameters,
 * prepare again, run blocks in place and compare the result with the input 32 samples earlier, a
 * fitted sine or a second object. Layout matters throughout: each band has five consecutive
 * coefficients, in the order b0, b1, a1, b2, a2.
 */
#include "DspTestSupport.h"
#include "ReferenceDsp.h"
#include "tests/BusySession.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <functional>
#include <limits>
#include <tuple>
#include <vector>

namespace
{
using dsptest::Block;
using Kesk::DelayBuffer;
using Kesk::OstrelDsp;

// A configured object; steady() snaps the smoothed values onto parameters just set.
class PreparedDsp : public ::testing::Test
{
protected:
    // The one channel count serves as both inputs and outputs. Calling this with other values than
    // the last ones resets the parameters, so set them afterwards.
    void prepare (double rate = 48000.0, int block = 512, int channels = 2)
    {
        dsp.prepare (rate, block, channels, channels);
    }

    // Passes the object its own stored configuration, which counts as no change: the parameters
    // stay. It also clears the delay lines, filter states and meter, so it cannot be used in the
    // middle of a stream that has to continue.
    void steady() { dsp.prepare (dsp.sampleRate, dsp.blockSize, dsp.numInputs, dsp.numOutputs); }

    // Input and output are the same pointers, so the block's contents are replaced and a test must
    // refill it before feeding the signal again.
    void run (Block& block) { dsp.process (block.size(), block.channels(), block.channels()); }

    OstrelDsp dsp{nullptr};
};

// ---- construction

TEST (OstrelDspConstruction, StartsAtTheParameterDefaults)
{
    OstrelDsp dsp (nullptr);
    EXPECT_EQ (dsp.latencySamples, 32);
    EXPECT_EQ (dsp.getMeterLevel (0), 0.0);
    EXPECT_EQ (dsp.getMeterLevel (7), 0.0);
    EXPECT_EQ (dsp.smoothedTarget[Kesk::power], 1.0);
    EXPECT_EQ (dsp.smoothedTarget[Kesk::inputGain], 1.0);
    EXPECT_EQ (dsp.smoothedTarget[Kesk::outputGain], 1.0);
    EXPECT_EQ (dsp.smoothedTarget[Kesk::channelWeight], 1.0);
    EXPECT_EQ (dsp.smoothedTarget[Kesk::channelWeight + 1], 1.0);
    EXPECT_EQ (dsp.listenBand, 0);
    EXPECT_EQ (dsp.mix, 1.0);
    EXPECT_EQ (dsp.vuMode, 1);
    for (const auto& band : dsp.bands)
    {
        EXPECT_EQ (band.frequency, 0.5);
        EXPECT_EQ (band.gain, 0.5);
        EXPECT_EQ (band.saturation, 0.0);
        EXPECT_TRUE (band.enabled);
    }
    // There are three gains per band, for the band's frequency at 0, 0.5 and 1, so entry 14 is the
    // top of the last band. The values are 4.2 dB and 23.1 dB: 10^(4.2/20) = 1.62181 and
    // 10^(23.1/20) = 14.28894.
    EXPECT_NEAR (dsp.listenGains[0], 1.62181, 1e-5);
    EXPECT_NEAR (dsp.listenGains[14], 14.28894, 1e-5);
    // A delay line object exists before the first prepare, but it is empty. The first prepare
    // keeps it as the previous generation.
    EXPECT_EQ (dsp.dryDelay->length, 0);
    EXPECT_EQ (dsp.dryDelay->data, nullptr);
    EXPECT_EQ (dsp.dryDelay->previous, nullptr);
}

// ---- setParameter

struct ParameterCase
{
    // Becomes part of the test's name, so it may hold only letters and digits and must be unique
    // in the table.
    const char* name;
    int channels;
    int index;
    float value;
    std::function<void (const OstrelDsp&)> check;
};

// The switches treat exactly 0.5 differently: it turns the power on but a band off. The gains span
// 24 dB either way, 48 * (value - 0.5), so 0 gives 10^(-24/20) = 0.0631 and 1 gives 15.849.
const ParameterCase parameterCases[] = {
    {"PowerHalfIsOn", 2, Kesk::Power, 0.5f,
     [] (const OstrelDsp& d) { EXPECT_EQ (d.smoothedTarget[Kesk::power], 1.0); }},
    {"PowerBelowHalfIsOff", 2, Kesk::Power, 0.49999f,
     [] (const OstrelDsp& d) { EXPECT_EQ (d.smoothedTarget[Kesk::power], 0.0); }},
    {"BandSwitchHalfIsOff", 2, Kesk::LFOn, 0.5f, [] (const OstrelDsp& d) { EXPECT_FALSE (d.bands[0].enabled); }},
    {"BandSwitchAboveHalfIsOn", 2, Kesk::LFOn, 0.50001f, [] (const OstrelDsp& d) { EXPECT_TRUE (d.bands[0].enabled); }},
    {"ListenBandTruncates", 2, Kesk::ListenBand, 2.9f, [] (const OstrelDsp& d) { EXPECT_EQ (d.listenBand, 2); }},
    {"VuModeTruncates", 2, Kesk::VUMode, 0.99f, [] (const OstrelDsp& d) { EXPECT_EQ (d.vuMode, 0); }},
    {"InputGainBottom", 2, Kesk::InputGain, 0.0f,
     [] (const OstrelDsp& d) { EXPECT_DOUBLE_EQ (d.smoothedTarget[Kesk::inputGain], 0.06309573444801933); }},
    {"InputGainMiddle", 2, Kesk::InputGain, 0.5f,
     [] (const OstrelDsp& d) { EXPECT_DOUBLE_EQ (d.smoothedTarget[Kesk::inputGain], 1.0); }},
    {"InputGainTop", 2, Kesk::InputGain, 1.0f,
     [] (const OstrelDsp& d) { EXPECT_DOUBLE_EQ (d.smoothedTarget[Kesk::inputGain], 15.848931924611133); }},
    {"OutputGainTop", 2, Kesk::OutputGain, 1.0f,
     [] (const OstrelDsp& d) { EXPECT_DOUBLE_EQ (d.smoothedTarget[Kesk::outputGain], 15.848931924611133); }},
    {"ModeMid", 2, Kesk::Mode, 0.0f,
     [] (const OstrelDsp& d)
     {
         EXPECT_EQ (d.smoothedTarget[Kesk::channelWeight], 1.0);
         EXPECT_EQ (d.smoothedTarget[Kesk::channelWeight + 1], 0.0);
     }},
    {"ModeQuarter", 2, Kesk::Mode, 0.25f,
     [] (const OstrelDsp& d)
     {
         EXPECT_EQ (d.smoothedTarget[Kesk::channelWeight], 1.0);
         // The weight does not fall in a straight line: a quarter of the way the side still has
         // 0.75, which fits 1 - (1 - 2 * 0.25)^2, where a linear fade would give 0.5.
         EXPECT_EQ (d.smoothedTarget[Kesk::channelWeight + 1], 0.75);
     }},
    {"ModeThreeQuarters", 2, Kesk::Mode, 0.75f,
     [] (const OstrelDsp& d)
     {
         EXPECT_EQ (d.smoothedTarget[Kesk::channelWeight], 0.75);
         EXPECT_EQ (d.smoothedTarget[Kesk::channelWeight + 1], 1.0);
     }},
    {"ModeSide", 2, Kesk::Mode, 1.0f,
     [] (const OstrelDsp& d)
     {
         EXPECT_EQ (d.smoothedTarget[Kesk::channelWeight], 0.0);
         EXPECT_EQ (d.smoothedTarget[Kesk::channelWeight + 1], 1.0);
     }},
    {"ModeOnMonoKeepsBothWeights", 1, Kesk::Mode, 0.0f,
     [] (const OstrelDsp& d)
     {
         // One channel has no mid and side to weigh, so Mode must leave both weights at 1;
         // otherwise a mono signal would lose its processing.
         EXPECT_EQ (d.smoothedTarget[Kesk::channelWeight], 1.0);
         EXPECT_EQ (d.smoothedTarget[Kesk::channelWeight + 1], 1.0);
     }},
    {"MixStoresAndUpdates", 2, Kesk::Mix, 0.25f,
     [] (const OstrelDsp& d)
     {
         EXPECT_EQ (d.mix, 0.25);
         EXPECT_EQ (d.smoothedTarget[Kesk::bandSaturation + 2], 0.0);
     }},
    {"HighFilterSaturation", 2, Kesk::HighFilterSaturation, 0.75f,
     [] (const OstrelDsp& d)
     {
         EXPECT_EQ (d.bands[4].saturation, 0.75);
         EXPECT_EQ (d.smoothedTarget[Kesk::bandSaturation + 4], 0.75);
     }},
    {"LowMediumFilterFreq", 2, Kesk::LowMediumFilterFreq, 0.25f,
     [] (const OstrelDsp& d) { EXPECT_EQ (d.bands[1].frequency, 0.25); }},
    {"HighMediumFilterGain", 2, Kesk::HighMediumFilterGain, 0.75f,
     [] (const OstrelDsp& d)
     {
         EXPECT_EQ (d.bands[3].gain, 0.75);
         // The first coefficient of band 3, as 3 * 5 = 15. A gain of 0.75 is a boost, which lifts
         // it above 1.
         EXPECT_GT (d.smoothedTarget[Kesk::eqCoefficients + 15], 1.0);
     }},
    {"MediumFOnOff", 2, Kesk::MediumFOn, 0.0f,
     [] (const OstrelDsp& d)
     {
         EXPECT_FALSE (d.bands[2].enabled);
         EXPECT_EQ (d.smoothedTarget[Kesk::bandActive + 2], 0.0);
     }},
};

class SetParameter : public ::testing::TestWithParam<ParameterCase>
{
};

TEST_P (SetParameter, MapsTheRawValue)
{
    const ParameterCase& test = GetParam();
    OstrelDsp dsp (nullptr);
    // The channel count must be known before the parameter arrives, because Mode maps differently
    // for one channel and two. No block is processed, so the checks see what setParameter itself
    // wrote.
    dsp.prepare (48000.0, 256, test.channels, test.channels);
    dsp.setParameter (test.index, test.value);
    test.check (dsp);
}

INSTANTIATE_TEST_SUITE_P (EdgeCases, SetParameter, ::testing::ValuesIn (parameterCases),
                          [] (const auto& info) { return std::string (info.param.name); });

TEST (SetParameterIgnores, OutOfRangeIndicesAndAutoListen)
{
    OstrelDsp dsp (nullptr);
    dsp.prepare (48000.0, 256, 2, 2);
    dsp.setParameter (Kesk::Mix, 0.3f);
    // Make the targets differ from what an update would write, so that an update would show.
    dsp.smoothedTarget[Kesk::eqCoefficients] = 42.0;
    // A copy of the whole array, so that a write to an unrelated slot would show as well.
    std::vector<double> before (std::begin (dsp.smoothedTarget), std::end (dsp.smoothedTarget));
    for (const int index : {28, 64, -1, (int) Kesk::AutoListenOn})
    {
        dsp.setParameter (index, 1.0f);
        EXPECT_EQ (std::vector<double> (std::begin (dsp.smoothedTarget), std::end (dsp.smoothedTarget)), before)
            << index;
        EXPECT_FLOAT_EQ ((float) dsp.mix, 0.3f);
        EXPECT_EQ (dsp.listenBand, 0);
        EXPECT_EQ (dsp.vuMode, 1);
    }
}

// ---- band coefficients

class Coefficients : public PreparedDsp
{
protected:
    void SetUp() override { prepare (44100.0, 256, 2); }
    // A pointer into the live targets, not a copy: the next setParameter changes what it shows. A
    // test that compares two settings has to copy the five values first.
    const double* eq (int band) const { return dsp.smoothedTarget + Kesk::eqCoefficients + 5 * band; }
    const double* split (int band) const { return dsp.smoothedTarget + Kesk::splitCoefficients + 5 * band; }
    // Relies on each band's parameters lying four indices after those of the band before it.
    static int gainIndex (int band) { return Kesk::LowFilterGain + 4 * band; }
};

TEST_F (Coefficients, DefaultBandsAreZeroDecibelAndActive)
{
    for (int j = 0; j < Kesk::numBands; ++j)
    {
        // The difference is taken between complex numbers, so a flat magnitude with a shifted
        // phase would fail too.
        for (const double w : {0.001, 0.05, 0.5, 2.0})
            EXPECT_NEAR (std::abs (dsptest::stageResponse (eq (j), w) - 1.0), 0.0, 1e-12) << j;
        EXPECT_EQ (dsp.smoothedTarget[Kesk::bandActive + j], 1.0);
    }
}

TEST_F (Coefficients, CutIsTheExactInverseOfTheEqualBoost)
{
    for (int j = 0; j < Kesk::numBands; ++j)
    {
        dsp.setParameter (gainIndex (j), 0.75f);
        // Gains of 0.75 and 0.25 lie equally far from the neutral 0.5 and stand for +9 and -9 dB,
        // so the two filters must cancel. The boost is copied because the next call overwrites it.
        const std::vector<double> boost (eq (j), eq (j) + 5);
        dsp.setParameter (gainIndex (j), 0.25f);
        // The inverse of a biquad swaps numerator and denominator, and dividing by the old b0
        // makes the new leading denominator term 1 again. So the new b1 is the old a1 / b0, and
        // the new a1 is the old b1 / b0.
        EXPECT_EQ (eq (j)[0], 1.0 / boost[0]);
        EXPECT_EQ (eq (j)[1], boost[2] / boost[0]);
        EXPECT_EQ (eq (j)[2], boost[1] / boost[0]);
        EXPECT_EQ (eq (j)[3], boost[4] / boost[0]);
        EXPECT_EQ (eq (j)[4], boost[3] / boost[0]);
        for (const double w : {0.001, 0.03, 0.3, 1.5})
            EXPECT_NEAR (std::abs (dsptest::stageResponse (eq (j), w) * dsptest::stageResponse (boost.data(), w)), 1.0,
                         1e-9);
    }
    // 9 dB at the peak's centre for the mid band.
    const double w0 = 2.0 * dsptest::pi * 1118.033988749895 / (4 * 44100.0);
    // The loop left every band at 0.25, and (0.25 - 0.5) * 36 is -9 dB. The angle is taken at four
    // times the sample rate, where the bands run.
    EXPECT_NEAR (20.0 * std::log10 (std::abs (dsptest::stageResponse (eq (2), w0))), -9.0, 1e-6);
}

TEST_F (Coefficients, MixZeroFlattensButKeepsBandsActive)
{
    dsp.setParameter (Kesk::MediumFilterGain, 1.0f);
    dsp.setParameter (Kesk::MediumFilterSaturation, 0.8f);
    dsp.setParameter (Kesk::Mix, 0.0f);
    EXPECT_NEAR (std::abs (dsptest::stageResponse (eq (2), 0.15) - 1.0), 0.0, 1e-12);
    EXPECT_EQ (dsp.smoothedTarget[Kesk::bandSaturation + 2], 0.0);
    // Mix takes the effect out of a band but does not switch it off, so the band stays active with
    // a flat filter and no saturation.
    EXPECT_EQ (dsp.smoothedTarget[Kesk::bandActive + 2], 1.0);
}

TEST_F (Coefficients, SwitchedOffBandIsFlatAndInactiveButKeepsItsSaturation)
{
    dsp.setParameter (Kesk::Mix, 0.5f);
    dsp.setParameter (Kesk::HighFilterGain, 1.0f);
    dsp.setParameter (Kesk::HighFilterSaturation, 0.6f);
    dsp.setParameter (Kesk::HighFOn, 0.0f);
    EXPECT_NEAR (std::abs (dsptest::stageResponse (eq (4), 2.5) - 1.0), 0.0, 1e-12);
    EXPECT_EQ (dsp.smoothedTarget[Kesk::bandActive + 4], 0.0);
    // The expected value starts from 0.6f because the parameter arrives as a float, and 0.6 as a
    // double is a slightly different number. Half the mix halves the saturation, and the switch
    // does not clear it.
    EXPECT_DOUBLE_EQ (dsp.smoothedTarget[Kesk::bandSaturation + 4], (double) 0.6f * 0.5);
}

TEST_F (Coefficients, BandFrequencyFollowsItsRangeAndScale)
{
    // LF at 0.5 is a 35.355 Hz design; its shelf is half way (in dB) there.
    dsp.setParameter (Kesk::LowFilterGain, 1.0f);
    // At 44100 Hz the filters run four times oversampled, so the design rate is 176400 Hz.
    const double R = 4 * 44100.0;
    const double w = 2.0 * dsptest::pi * 35.35533905932738 / R;
    // First-order shelf 18 dB: |H| at the corner is sqrt ((1 + G^2) / 2).
    const double G = std::pow (10.0, 18.0 / 20.0);
    const double wPrewarped = 2.0 * std::atan (std::tan (w / 2.0)); // the bilinear corner is exact
    // With G = 7.943 this is sqrt ((1 + 63.1) / 2), about 5.66. The arctangent above undoes the
    // tangent, so the response is read at w itself.
    EXPECT_NEAR (std::abs (dsptest::stageResponse (eq (0), wPrewarped)), std::sqrt ((1.0 + G * G) / 2.0), 1e-9);
}

TEST_F (Coefficients, HighBandIsClampedBelowTheInternalNyquist)
{
    // The new rate resets the parameters, so the frequency has to be set after this call.
    dsp.prepare (22050.0, 256, 2, 2);
    dsp.setParameter (Kesk::HighFilterFreq, 1.0f);
    Kesk::BiquadCoefficients expected;
    // Four times 22050 Hz is 88200 Hz, with its Nyquist limit at 44100 Hz; the clamp sits at 99.5
    // % of that, 43879.5 Hz.
    Kesk::designFilter (expected, Kesk::highPass1, 88200.0, 43879.5, 1.0, 1.0);
    EXPECT_EQ (split (4)[0], expected.b0);
    EXPECT_EQ (split (4)[2], expected.a1);
    // A design at a nearby frequency must give another coefficient, which shows that the equality
    // above does depend on the clamp's exact place.
    Kesk::designFilter (expected, Kesk::highPass1, 88200.0, 43000.0, 1.0, 1.0);
    EXPECT_NE (split (4)[2], expected.a1);
}

TEST_F (Coefficients, ListenedBandPlaysItsSplitFilterLevelMatched)
{
    dsp.setParameter (Kesk::LowFilterFreq, 0.25f);
    dsp.setParameter (Kesk::Mix, 0.5f);
    dsp.setParameter (Kesk::LowFilterSaturation, 0.4f);
    // Gives the mid band a real boost, so the identity expected of it further down has to override
    // something.
    dsp.setParameter (Kesk::MediumFilterGain, 1.0f);
    // Listening counts bands from 1, as 0 means none: 1 selects band 0.
    dsp.setParameter (Kesk::ListenBand, 1.0f);
    // A frequency of 0.25 lies half way between the gains stored for 0 and 0.5, so the level match
    // is their average.
    const double g = (dsp.listenGains[0] + dsp.listenGains[1]) / 2.0;
    // The level is applied to the numerator coefficients only. The denominator is the split
    // filter's own, as the unscaled a1 below shows.
    EXPECT_DOUBLE_EQ (eq (0)[0], split (0)[0] * 2.0 * g);
    EXPECT_DOUBLE_EQ (eq (0)[1], split (0)[1] * 2.0 * g);
    EXPECT_EQ (eq (0)[2], split (0)[2]);
    EXPECT_EQ (dsp.smoothedTarget[Kesk::bandActive], 1.0);
    // Mix does not scale saturation while listening.
    EXPECT_DOUBLE_EQ (dsp.smoothedTarget[Kesk::bandSaturation], (double) 0.4f);
    // Every other band is silent: identity and inactive.
    for (int j = 1; j < Kesk::numBands; ++j)
    {
        EXPECT_EQ (eq (j)[0], 1.0);
        EXPECT_EQ (eq (j)[1], 0.0);
        EXPECT_EQ (eq (j)[2], 0.0);
        EXPECT_EQ (dsp.smoothedTarget[Kesk::bandActive + j], 0.0);
    }

    dsp.setParameter (Kesk::LowFilterFreq, 1.0f);
    // At the end of the range no interpolation is left and the band's third gain applies alone.
    EXPECT_DOUBLE_EQ (eq (0)[0], split (0)[0] * 2.0 * dsp.listenGains[2]);
}

TEST_F (Coefficients, ListenedBandThatIsOffPlaysWithoutSaturator)
{
    dsp.setParameter (Kesk::HighMidFOn, 0.0f);
    dsp.setParameter (Kesk::ListenBand, 4.0f);
    // Value 4 selects band 3, whose gains start at entry 9; its frequency is still at 0.5, hence
    // entry 10.
    EXPECT_DOUBLE_EQ (eq (3)[0], split (3)[0] * 2.0 * dsp.listenGains[10]);
    EXPECT_EQ (dsp.smoothedTarget[Kesk::bandActive + 3], 0.0);
}

// ---- prepare

TEST_F (PreparedDsp, DelayLinesFollowTheFactor)
{
    // Each pair brings the filters to the same internal rate, 192000 Hz, so the factor falls from
    // 4 to 1 as the sample rate rises.
    for (const auto& [rate, F] : {std::pair{48000.0, 4}, {96000.0, 2}, {192000.0, 1}})
    {
        prepare (rate, 128, 2);
        EXPECT_EQ (dsp.oversampling, F);
        // Gives 129, 65 and 33. This history is kept at the oversampled rate and grows with the
        // factor, while the upsampler's holds input samples and stays at 33.
        EXPECT_EQ (dsp.decimatorHistory->length, 32 * F + 1);
        EXPECT_EQ (dsp.upsamplerHistory->length, 33);
        EXPECT_EQ (dsp.dryDelay->length, 32);
        EXPECT_EQ (dsp.dryDelay->numChannels, 2);
        // Power, two gains and two channel weights make 5, saturation and activity of five bands
        // 10, and two sets of five coefficients for five bands 50: together 65.
        EXPECT_EQ (dsp.numSmoothed, 65u);
        EXPECT_EQ (dsp.latencySamples, 32);
    }
}

TEST_F (PreparedDsp, IdenticalPrepareKeepsParametersAndResetsState)
{
    prepare();
    dsp.setParameter (Kesk::MediumFilterGain, 0.9f);
    dsp.setParameter (Kesk::Power, 0.0f);
    dsp.setParameter (Kesk::VUMode, 0.0f);
    Block block (2, 300);
    for (int n = 0; n < 300; ++n)
        block.at (0, n) = 0.5 * std::sin (0.05 * n), block.at (1, n) = 0.25;
    run (block);
    // Without a meter reading to lose, the zero expected after the second prepare would prove
    // nothing.
    ASSERT_GT (dsp.getMeterLevel (0), 0.0);

    // Keeping both the object and its data pointer shows that an unchanged configuration reuses
    // the memory rather than allocating it again.
    const DelayBuffer* decimator = dsp.decimatorHistory;
    const double* decimatorData = decimator->data[0];
    const std::vector<double> targets (std::begin (dsp.smoothedTarget), std::end (dsp.smoothedTarget));
    steady();

    EXPECT_EQ (dsp.decimatorHistory, decimator);
    EXPECT_EQ (dsp.decimatorHistory->data[0], decimatorData);
    EXPECT_EQ (std::vector<double> (std::begin (dsp.smoothedTarget), std::end (dsp.smoothedTarget)), targets);
    // The current values must land on the targets at once, although 300 samples of gliding had not
    // brought them there.
    EXPECT_EQ (std::vector<double> (std::begin (dsp.smoothedCurrent), std::end (dsp.smoothedCurrent)), targets);
    EXPECT_FLOAT_EQ ((float) dsp.bands[2].gain, 0.9f);
    EXPECT_EQ (dsp.vuMode, 0);
    EXPECT_EQ (dsp.getMeterLevel (0), 0.0);
    for (const DelayBuffer* buffer : {dsp.upsamplerHistory, dsp.decimatorHistory, dsp.dryDelay})
        for (int c = 0; c < 2; ++c)
        {
            EXPECT_EQ (buffer->position[c], 0);
            // Every line holds its samples twice, so both copies have to be cleared.
            for (int i = 0; i < 2 * buffer->length; ++i)
                ASSERT_EQ (buffer->data[c][i], 0.0);
        }
    for (const auto& band : dsp.bandStates)
        for (const auto& state : band)
            EXPECT_EQ (state.eqState1 + state.eqState2 + state.splitState1 + state.splitState2, 0.0);
}

TEST_F (PreparedDsp, RateWithinTheProcessorsToleranceIsUnchanged)
{
    prepare (48000.0);
    dsp.setParameter (Kesk::Mix, 0.2f);
    // Creeping by one unit in the last place per call never adds up to a change.
    double rate = 48000.0;
    // One step at 48000 is about 7.3e-12 Hz, so five steps stay far below anything that counts as
    // a new rate.
    for (int i = 0; i < 5; ++i)
    {
        rate = std::nextafter (rate, 1e9);
        dsp.prepare (rate, 512, 2, 2);
    }
    EXPECT_FLOAT_EQ ((float) dsp.mix, 0.2f);
    // A tenth of a hertz does count as a change, and the mix falls back to its default of 1.
    dsp.prepare (48000.1, 512, 2, 2);
    EXPECT_EQ (dsp.mix, 1.0);
}

// Each case is applied to an object prepared with 48000 Hz, 512 samples and two channels in and
// out, and must differ from that in some field.
struct ConfigurationChange
{
    const char* name;
    double rate;
    int block;
    int inputs;
    int outputs;
};

class ChangedConfiguration : public ::testing::TestWithParam<ConfigurationChange>
{
};

TEST_P (ChangedConfiguration, ResetsParametersToDefaults)
{
    const auto& change = GetParam();
    OstrelDsp dsp (nullptr);
    dsp.prepare (48000.0, 512, 2, 2);
    // Every value set here is away from its default, so a parameter that survived the change would
    // be seen.
    dsp.setParameter (Kesk::Mix, 0.2f);
    dsp.setParameter (Kesk::LowFilterGain, 0.9f);
    dsp.setParameter (Kesk::ListenBand, 3.0f);
    dsp.setParameter (Kesk::VUMode, 0.0f);
    dsp.setParameter (Kesk::Power, 0.0f);
    dsp.setParameter (Kesk::Mode, 0.0f);
    const DelayBuffer* oldDry = dsp.dryDelay;

    dsp.prepare (change.rate, change.block, change.inputs, change.outputs);

    EXPECT_EQ (dsp.mix, 1.0);
    EXPECT_EQ (dsp.bands[0].gain, 0.5);
    EXPECT_EQ (dsp.listenBand, 0);
    EXPECT_EQ (dsp.vuMode, 1);
    EXPECT_EQ (dsp.smoothedTarget[Kesk::power], 1.0);
    EXPECT_EQ (dsp.smoothedTarget[Kesk::channelWeight + 1], 1.0);
    // The current value must be reset along with the target; otherwise the stream would begin with
    // a glide from power off.
    EXPECT_EQ (dsp.smoothedCurrent[Kesk::power], 1.0);
    EXPECT_NE (dsp.dryDelay, oldDry);
    // The replaced line is not freed at once but stays reachable behind the new one until a later
    // change of configuration.
    EXPECT_EQ (dsp.dryDelay->previous, oldDry);
}

// A new block size alone is enough to reset everything. A rate that is not a number must also
// count as a change and still leave the defaults in place.
INSTANTIATE_TEST_SUITE_P (AnyField, ChangedConfiguration,
                          ::testing::Values (ConfigurationChange{"BlockSizeOnly", 48000.0, 256, 2, 2},
                                             ConfigurationChange{"Rate", 44100.0, 512, 2, 2},
                                             ConfigurationChange{"Mono", 48000.0, 512, 1, 1},
                                             ConfigurationChange{"NotANumber", NAN, 512, 2, 2}),
                          [] (const auto& info) { return std::string (info.param.name); });

TEST (DelayLineGenerations, AtMostTwoLiveAndTheOldestFreed)
{
    OstrelDsp dsp (nullptr);
    const DelayBuffer* empty = dsp.dryDelay;
    dsp.prepare (48000.0, 64, 2, 2);
    const DelayBuffer* first = dsp.dryDelay;
    EXPECT_EQ (first->previous, empty);
    dsp.prepare (96000.0, 64, 2, 2);
    const DelayBuffer* second = dsp.dryDelay;
    EXPECT_EQ (second->previous, first);
    EXPECT_EQ (first->previous, nullptr); // the empty generation has been released
    EXPECT_NE (first->data, nullptr);     // the replaced one stays allocated behind the current one
    // This change frees the first generation, so `first` must not be read from here on; that it is
    // gone shows in the second generation's empty link.
    dsp.prepare (48000.0, 64, 1, 1);
    EXPECT_EQ (dsp.dryDelay->previous, second);
    EXPECT_EQ (second->previous, nullptr);
    for (const DelayBuffer* line : {dsp.upsamplerHistory, dsp.decimatorHistory})
    {
        ASSERT_NE (line->previous, nullptr);
        EXPECT_EQ (line->previous->previous, nullptr);
    }
}

TEST (DelayBufferStorage, KeepsBothCopiesAndTheWindowContiguous)
{
    Kesk::DelayBuffer root;
    Kesk::DelayBuffer* buffer = root.recreate (1, 5);
    // Thirteen writes into a line of five wrap around twice, so the window is checked at every
    // position of the write index.
    for (int i = 1; i <= 13; ++i)
    {
        buffer->write (0, i);
        // Each sample is stored at its place and again five further on. That is what lets a window
        // start anywhere and still be read in one piece, without wrapping.
        for (int k = 0; k < 5; ++k)
            ASSERT_EQ (buffer->data[0][k], buffer->data[0][k + 5]);
        // Oldest first: the window holds i - 4 ... i.
        for (int t = 1; t <= std::min (i, 5); ++t)
            EXPECT_EQ (buffer->window (0)[5 - t], i - t + 1);
    }
    buffer->previous = nullptr; // root is not owned by the new generation here
    // Empties the line and clears its pointers but leaves the object itself, which has to be
    // deleted separately.
    buffer->release();
    EXPECT_EQ (buffer->data, nullptr);
    EXPECT_EQ (buffer->position, nullptr);
    delete buffer;
}

// ---- processing

class FlatPath : public PreparedDsp, public ::testing::WithParamInterface<double>
{
};

TEST_P (FlatPath, ImpulseLeavesThirtyTwoSamplesLaterInStepWithTheDryPath)
{
    prepare (GetParam(), 256, 2);
    Block block (2, 256);
    // The level is kept small because a saturator at amount zero still leaves a cubic residue; at
    // 0.01 it is about 6e-13. Opposite signs make this a pure side signal.
    block.at (0, 10) = 0.01;
    block.at (1, 10) = -0.01;
    run (block);
    for (int c = 0; c < 2; ++c)
    {
        int peak = 0;
        for (int n = 0; n < 256; ++n)
            if (std::abs (block.at (c, n)) > std::abs (block.at (c, peak)))
                peak = n;
        // The impulse goes in at sample 10 and must come out 32 later, at 42, whatever the
        // oversampling factor.
        EXPECT_EQ (peak, 42);
        // The band limit of the resampling filters spreads the impulse a little around its centre.
        EXPECT_NEAR (std::abs (block.at (c, 42)), 0.01, 0.01 * 0.1);
        // Without oversampling there is no resampling filter to spread the impulse, so every
        // sample can be held to a bare, delayed copy.
        if (dsp.oversampling == 1)
            for (int n = 0; n < 256; ++n)
                EXPECT_NEAR (block.at (c, n), n == 42 ? (c == 0 ? 0.01 : -0.01) : 0.0, 1e-11) << n;
    }
}

TEST_P (FlatPath, HalfPowerCrossfadeHasNoCombFiltering)
{
    prepare (GetParam(), 512, 1);
    // Written straight into the target because the Power parameter only yields 0 or 1. At one
    // half, the dry and processed signals add, and a difference in their delay would cancel some
    // frequencies.
    dsp.smoothedTarget[Kesk::power] = 0.5;
    steady();
    const double nyquist = GetParam() / 2.0;
    for (const double fraction : {0.01, 0.1, 0.2, 0.3, 0.4})
    {
        const double w = dsptest::pi * fraction;
        Block block (1, 4096);
        for (int n = 0; n < 4096; ++n)
            block.at (0, n) = 0.01 * std::sin (w * n);
        run (block);
        // The fit starts at sample 1024, past the filters' settling. With the 32 samples of
        // latency allowed for, a perfect path gives exactly 1, with no phase.
        const auto h = dsptest::fitSine (block.samples[0], 1024, 4096, w, 32) / 0.01;
        EXPECT_NEAR (20.0 * std::log10 (std::abs (h)), 0.0, 0.01) << fraction * nyquist << " Hz";
        EXPECT_NEAR (std::arg (h), 0.0, 1e-3) << fraction * nyquist << " Hz";
    }
}

INSTANTIATE_TEST_SUITE_P (Factors, FlatPath, ::testing::Values (48000.0, 96000.0, 192000.0));

TEST_F (PreparedDsp, PowerOffIsTheInputDelayedExactly)
{
    prepare();
    dsp.setParameter (Kesk::Power, 0.0f);
    dsp.setParameter (Kesk::MediumFilterGain, 1.0f);
    dsp.setParameter (Kesk::MediumFilterSaturation, 1.0f);
    // Without this the power would fade out over the first blocks and the processed signal would
    // leak into the comparison.
    steady();
    std::vector<double> input (2000);
    Block block (2, 1000);
    for (int b = 0; b < 2; ++b)
    {
        for (int n = 0; n < 1000; ++n)
        {
            // The rising frequency makes neighbouring samples differ in an irregular way, so a
            // delay that is wrong by one sample cannot pass unnoticed.
            input[(size_t) (b * 1000 + n)] = std::sin (0.01 * (b * 1000 + n) * (b * 1000 + n));
            block.at (0, n) = input[(size_t) (b * 1000 + n)];
            block.at (1, n) = -0.5 * input[(size_t) (b * 1000 + n)];
        }
        run (block);
        for (int n = 0; n < 1000; ++n)
        {
            // Counted over both blocks, so the first 32 samples of the second block have to come
            // from the end of the first. Negative indices fall before the stream and must read as
            // silence.
            const int k = b * 1000 + n - 32;
            ASSERT_EQ (block.at (0, n), k < 0 ? 0.0 : input[(size_t) k]) << k;
            ASSERT_EQ (block.at (1, n), k < 0 ? 0.0 : -0.5 * input[(size_t) k]) << k;
        }
    }
    // The processed path kept running behind the crossfade.
    EXPECT_NE (dsp.bandStates[2][0].eqState1, 0.0);
}

// Gain of a stereo pair's mid or side component at 1 kHz with MF at +18 dB.
double componentGain (double rate, float mode, bool side)
{
    OstrelDsp dsp (nullptr);
    dsp.prepare (rate, 4096, 2, 2);
    dsp.setParameter (Kesk::MediumFilterGain, 1.0f);
    dsp.setParameter (Kesk::MediumFilterFreq, 0.5f);
    dsp.setParameter (Kesk::Mode, mode);
    // The second prepare has the same configuration: it keeps the parameters and skips the glide,
    // so the whole block is measured at the final gain.
    dsp.prepare (rate, 4096, 2, 2);
    Block block (2, 4096);
    const double w = 2.0 * dsptest::pi * 1118.0 / rate;
    for (int n = 0; n < 4096; ++n)
    {
        const double s = 0.01 * std::sin (w * n);
        block.at (0, n) = s;
        // Equal channels carry only mid, opposite ones only side.
        block.at (1, n) = side ? -s : s;
    }
    dsp.process (4096, block.channels(), block.channels());
    return std::abs (dsptest::fitSine (block.samples[0], 2048, 4096, w, 32)) / 0.01;
}

TEST (ModeWeights, MidLeavesSideUnprocessedAndSideLeavesMid)
{
    EXPECT_NEAR (componentGain (48000.0, 0.0f, true), 1.0, 1e-3);
    // A boost of 18 dB is a factor of 7.94, so 7 separates a processed component clearly from one
    // at unit gain.
    EXPECT_GT (componentGain (48000.0, 0.0f, false), 7.0);
    EXPECT_NEAR (componentGain (48000.0, 1.0f, false), 1.0, 1e-3);
    EXPECT_GT (componentGain (48000.0, 1.0f, true), 7.0);
    // In the middle position both weights are 1, so neither component is spared.
    EXPECT_GT (componentGain (48000.0, 0.5f, true), 7.0);
    EXPECT_GT (componentGain (48000.0, 0.5f, false), 7.0);
}

TEST_F (PreparedDsp, MonoSkipsMidSideAndIsAlwaysProcessed)
{
    prepare (48000.0, 4096, 1);
    dsp.setParameter (Kesk::Mode, 0.0f);
    Block block (1, 4096);
    const double w = 2.0 * dsptest::pi * 1118.0 / 48000.0;
    for (int n = 0; n < 4096; ++n)
        block.at (0, n) = 0.01 * std::sin (w * n);
    run (block);
    // Flat bands: the input comes back at unit gain, not scaled by the mid/side matrix.
    EXPECT_NEAR (std::abs (dsptest::fitSine (block.samples[0], 2048, 4096, w, 32)), 0.01, 1e-5);

    dsp.setParameter (Kesk::MediumFilterGain, 1.0f);
    steady();
    // This run works on the previous output, which is still in the block, and its result is not
    // measured. The sine is then written anew for the run that counts.
    run (block);
    for (int n = 0; n < 4096; ++n)
        block.at (0, n) = 0.01 * std::sin (w * n);
    run (block);
    EXPECT_GT (std::abs (dsptest::fitSine (block.samples[0], 2048, 4096, w, 32)), 0.07);
}

// ---- saturator

class Saturator : public PreparedDsp
{
protected:
    void SetUp() override { prepare(); }

    // The saturator's first output from a cleared DC blocker is b0 times its distortion residue.
    double residue (double x, double amount)
    {
        // Clearing the state before every call makes each result independent of the one before;
        // the DC blocker's first output is then its input times b0, and the division recovers that
        // input.
        steady();
        return dsp.saturate (x, amount, 0, 2) / dsp.dcBlocker.b0;
    }

    static double expectedResidue (double x, double drive)
    {
        // The shaping curve reaches exactly 1 at the clamp: 3 * (9 + 27) / (81 + 27) = 108 / 108.
        // So limiting t to 3 adds no step.
        const double t = std::clamp (drive * x, -3.0, 3.0);
        return 2.0 * ((t * (t * t + 27.0) / (9.0 * t * t + 27.0)) / drive - x);
    }
};

TEST_F (Saturator, AtAmountZeroLeavesACubicResidue)
{
    for (const double sp : {0.01, 0.3, 0.9})
    {
        // For small t the curve is t - (8/27) t^3. Divided by the drive, less the input and
        // doubled, this leaves -(16/27) * drive^2 * x^3, with a lowest drive of 0.001.
        const double expected = -(16.0 / 27.0) * 1e-6 * sp * sp * sp;
        EXPECT_NEAR (residue (sp, 0.0), expected, std::abs (expected) * 1e-5) << sp;
    }
}

TEST_F (Saturator, NegativeHalfIsDrivenHarderWithMix)
{
    // The drive runs in a straight line from 0.001 to 44.668, which is 33 dB, so half the amount
    // gives about 22.33.
    const double drive = 0.001 + 0.5 * (44.6683592150963 - 0.001);
    EXPECT_NEAR (residue (0.05, 0.5), expectedResidue (0.05, drive), 1e-12);
    EXPECT_NEAR (residue (-0.05, 0.5), expectedResidue (-0.05, drive * 1.30000000000000004), 1e-12);
    // Makes sure the two halves really differ by more than the tolerances used above.
    EXPECT_GT (std::abs (residue (-0.05, 0.5)), std::abs (residue (0.05, 0.5)) * 1.01);

    dsp.setParameter (Kesk::Mix, 0.0f);
    // The extra drive on the negative half is 1 + 0.3 * mix: 1.3 at full mix, 1.15 at one half and
    // none here, where the curve must be symmetric.
    EXPECT_NEAR (residue (-0.05, 0.5), -residue (0.05, 0.5), 1e-15);

    dsp.setParameter (Kesk::Mix, 0.5f);
    EXPECT_NEAR (residue (-0.05, 0.5), expectedResidue (-0.05, drive * 1.15), 1e-12);
}

TEST_F (Saturator, ClipsAtThreeAndBlocksDc)
{
    // Far past the clip point the shaped value is 1 / drive.
    const double drive = 44.6683592150963;
    // The drive takes 0.9 to about 40, well beyond the clamp at 3, so the curve gives 1 and only
    // the division by the drive remains.
    EXPECT_NEAR (residue (0.9, 1.0), 2.0 * (1.0 / drive - 0.9), 1e-14);
    // A constant input leaves the DC blocker decaying towards zero.
    steady();
    double out = 0.0;
    // The saturator runs at the oversampled rate, so 4 * 48000 calls are one second of signal.
    for (int n = 0; n < 4 * 48000; ++n)
        out = dsp.saturate (0.5, 1.0, 1, 0);
    EXPECT_LT (std::abs (out), 1e-3);
}

// ---- meter

class Meter : public PreparedDsp
{
protected:
    void feed (double value, int seconds)
    {
        Block block (2, 4800);
        // Ten blocks of 4800 samples make one second, which holds only at 48000 Hz. The block is
        // filled again each time because processing overwrites it.
        for (int i = 0; i < seconds * 10; ++i)
        {
            for (int c = 0; c < 2; ++c)
                std::fill (block.samples[(size_t) c].begin(), block.samples[(size_t) c].end(), value);
            run (block);
        }
    }
};

TEST_F (Meter, SettlesOnTheScaledInputLevel)
{
    prepare (48000.0, 4800, 2);
    dsp.setParameter (Kesk::VUMode, 0.0f);
    feed (0.1, 4);
    EXPECT_NEAR (dsp.getMeterLevel (0), 0.3558, 1e-4);
    // The reading is the level times 14 dB (5.0119) times 0.71, so 0.1 settles at 0.3558. Four
    // seconds leave the ballistics time to get within 1e-9.
    EXPECT_NEAR (dsp.getMeterLevel (0), 0.1 * 5.011872336272722 * 0.71, 1e-9);
}

TEST_F (Meter, ReachesExactlyFullScaleAboveTheThreshold)
{
    prepare (48000.0, 4800, 2);
    dsp.setParameter (Kesk::VUMode, 0.0f);
    feed (0.29, 3);
    // The scaled level would be 0.29 * 5.0119 * 0.71 = 1.03, so the reading has to stop at 1, and
    // at precisely 1 rather than just below.
    EXPECT_EQ (dsp.getMeterLevel (0), 1.0);
}

TEST_F (Meter, OutWatchesTheProcessedSignalEvenWithPowerOff)
{
    prepare (48000.0, 4800, 2);
    dsp.setParameter (Kesk::Power, 0.0f);
    dsp.setParameter (Kesk::OutputGain, 0.25f); // -12 dB on the processed path only
    feed (0.1, 4);
    // The audible output is the dry signal at 0.1, yet the expected reading is 12 dB lower, about
    // 0.089. The default meter source thus reads the processed signal before the power crossfade.
    EXPECT_NEAR (dsp.getMeterLevel (0), 0.1 * std::pow (10.0, -12.0 / 20.0) * 5.011872336272722 * 0.71, 1e-4);
}

TEST_F (Meter, AnyOtherSourceFallsToZero)
{
    prepare (48000.0, 4800, 2);
    feed (0.2, 2);
    // The default source gives about 0.71 here, which ensures there is a reading to fall from.
    ASSERT_GT (dsp.getMeterLevel (0), 0.5);
    dsp.setParameter (Kesk::VUMode, 2.0f);
    feed (0.2, 4);
    EXPECT_LT (dsp.getMeterLevel (0), 1e-7);
}

// ---- blocks

TEST_F (PreparedDsp, EmptyBlockChangesNothing)
{
    prepare();
    // Set after prepare, so the gain is still gliding when the empty blocks arrive; a single
    // smoothing step would change the current values.
    dsp.setParameter (Kesk::InputGain, 0.9f);
    Block block (2, 100);
    block.at (0, 3) = 0.5;
    run (block);
    const std::vector<double> current (std::begin (dsp.smoothedCurrent), std::end (dsp.smoothedCurrent));
    const double meter = dsp.getMeterLevel (0);
    const int position = dsp.dryDelay->position[0];
    Block untouched (2, 4);
    // A marker: an empty call must not write to the buffer even though its pointers are valid.
    untouched.at (0, 0) = 7.0;
    // A negative count has to be treated like zero, without moving the delay line or the meter.
    for (const int numSamples : {0, -5})
    {
        dsp.process (numSamples, untouched.channels(), untouched.channels());
        EXPECT_EQ (std::vector<double> (std::begin (dsp.smoothedCurrent), std::end (dsp.smoothedCurrent)), current);
        EXPECT_EQ (dsp.getMeterLevel (0), meter);
        EXPECT_EQ (dsp.dryDelay->position[0], position);
        EXPECT_EQ (untouched.at (0, 0), 7.0);
    }
}

TEST_F (PreparedDsp, BandChangeGlidesWithFiftyMillisecondTimeConstant)
{
    prepare (48000.0, 2400, 2);
    // Band 2 starts at 2 * 5 = 10, and its first coefficient is b0.
    const int slot = Kesk::eqCoefficients + 10; // MF b0
    const double before = dsp.smoothedCurrent[slot];
    dsp.setParameter (Kesk::MediumFilterGain, 1.0f);
    const double target = dsp.smoothedTarget[slot];
    // The steps below divide by this distance, so it must not be close to zero.
    ASSERT_GT (std::abs (target - before), 0.01);

    Block one (2, 1);
    run (one);
    // Fifty milliseconds at 48000 Hz are 2400 samples, so the first sample covers 1/2400 of the
    // way. After all 2400 the distance covered is 1 - 1/e, about 63 %.
    EXPECT_NEAR ((dsp.smoothedCurrent[slot] - before) / (target - before), 1.0 / 2400.0, 1e-6);
    Block rest (2, 2399);
    run (rest);
    EXPECT_NEAR ((dsp.smoothedCurrent[slot] - before) / (target - before), 1.0 - std::exp (-1.0), 1e-4);
}

TEST_F (PreparedDsp, FloatPathIsTheDoublePathRounded)
{
    OstrelDsp wide (nullptr);
    for (OstrelDsp* d : {&dsp, &wide})
    {
        d->prepare (44100.0, 777, 2, 2);
        d->setParameter (Kesk::LowFilterGain, 0.9f);
        d->setParameter (Kesk::HighMediumFilterSaturation, 0.7f);
        d->setParameter (Kesk::InputGain, 0.7f);
    }
    std::vector<float> left (777), right (777);
    Block block (2, 777);
    for (int n = 0; n < 777; ++n)
    {
        left[(size_t) n] = (float) (0.6 * std::sin (0.03 * n));
        right[(size_t) n] = (float) (0.4 * std::cos (0.11 * n));
        // Taken from the float buffers, not computed again, so both objects receive exactly the
        // same numbers and any difference must come from the processing.
        block.at (0, n) = left[(size_t) n];
        block.at (1, n) = right[(size_t) n];
    }
    float* narrow[] = {left.data(), right.data()};
    dsp.process (777, narrow, narrow);
    wide.process (777, block.channels(), block.channels());
    for (int n = 0; n < 777; ++n)
    {
        // Equality after a single rounding shows that the float version calculates in double
        // throughout and narrows only the finished output.
        ASSERT_EQ (left[(size_t) n], (float) block.at (0, n)) << n;
        ASSERT_EQ (right[(size_t) n], (float) block.at (1, n)) << n;
    }
    EXPECT_EQ (dsp.getMeterLevel (0), wide.getMeterLevel (0));
}

TEST_F (PreparedDsp, BypassedBlocksContinueTheDryDelay)
{
    prepare (48000.0, 50, 2);
    // Values a float holds exactly, so both widths must reproduce them bit for bit.
    std::vector<double> input (400);
    for (size_t i = 0; i < input.size(); ++i)
        input[i] = (double) (float) (0.8 * std::sin (0.37 * (double) i));

    Block block (2, 50);
    for (int n = 0; n < 50; ++n)
        block.at (0, n) = input[(size_t) n], block.at (1, n) = -input[(size_t) n];
    run (block);
    // Kept to show that bypassed blocks leave the meter and the filter states alone and only
    // advance the dry delay.
    const double meterBefore = dsp.getMeterLevel (0);
    const double stateBefore = dsp.bandStates[0][0].eqState1;

    for (int b = 1; b < 8; ++b)
    {
        std::vector<float> left (50), right (50);
        float* narrow[] = {left.data(), right.data()};
        for (int n = 0; n < 50; ++n)
        {
            block.at (0, n) = input[(size_t) (b * 50 + n)], block.at (1, n) = -input[(size_t) (b * 50 + n)];
            left[(size_t) n] = (float) block.at (0, n), right[(size_t) n] = (float) block.at (1, n);
        }
        // The sample width changes in the middle of the stream, so both versions have to share one
        // delay line.
        if (b >= 4)
            dsp.processBypassed (50, narrow, narrow);
        else
            dsp.processBypassed (50, block.channels(), block.channels());
        for (int n = 0; n < 50; ++n)
        {
            // The first bypassed block starts at 50 - 32 = 18, an input from the processed block
            // before it. Processing must therefore have fed the dry delay too, and the index is
            // never negative.
            const int k = b * 50 + n - 32;
            const double left0 = b >= 4 ? (double) left[(size_t) n] : block.at (0, n);
            const double right0 = b >= 4 ? (double) right[(size_t) n] : block.at (1, n);
            ASSERT_EQ (left0, input[(size_t) k]) << k;
            ASSERT_EQ (right0, -input[(size_t) k]) << k;
        }
    }
    EXPECT_EQ (dsp.getMeterLevel (0), meterBefore);
    EXPECT_EQ (dsp.bandStates[0][0].eqState1, stateBefore);
}

// ---- non-finite and overflowing input

// Two identically configured objects: one is fed the damaged stream, the other the same stream mended.
struct NonFiniteCase
{
    double rate;
    int channels;
    double value;
};

void PrintTo (const NonFiniteCase& test, std::ostream* out)
{
    *out << test.rate << " Hz, " << test.channels << " channel(s), " << test.value;
}

class NonFiniteInput : public ::testing::TestWithParam<std::tuple<NonFiniteCase, bool>>
{
public:
    static void configure (OstrelDsp& d, double rate, int channels)
    {
        d.prepare (rate, blockLength, channels, channels);
        for (const auto& [index, value] : {std::pair{Kesk::LowFilterGain, 0.9f},
                                           {Kesk::LowFilterSaturation, 0.8f},
                                           {Kesk::MediumFilterGain, 0.2f},
                                           {Kesk::HighFilterSaturation, 0.6f},
                                           {Kesk::Mode, 0.3f},
                                           {Kesk::Power, 0.0f}})
            d.setParameter (index, value);
        // Settles the object with the power off; the next line then starts the fade to on from a
        // known point.
        d.prepare (rate, blockLength, channels, channels);
        d.setParameter (Kesk::Power, 1.0f); // the crossfade is gliding while the value arrives
    }

    // The channels get different frequencies, so neither mid nor side is silent.
    static double signal (int n, int c) { return 0.5 * std::sin (0.01 * n * (c + 1)) + 0.1 * std::cos (0.3 * n); }

    static constexpr int blockLength = 200;
    static constexpr int numBlocks = 8;
};

template <typename Sample>
void compareDamagedWithMended (const NonFiniteCase& test, bool avx2)
{
    OstrelDsp damaged (nullptr), mended (nullptr);
    // The flag a new object starts with tells whether the processor can run this kernel, so it is
    // read before being overwritten. Skipping returns from this helper only; the test goes on to
    // the other sample width, which skips in the same way.
    if (avx2 && !damaged.useAvx2Kernel)
        GTEST_SKIP() << "this processor lacks AVX2 or FMA";
    for (OstrelDsp* d : {&damaged, &mended})
    {
        d->useAvx2Kernel = avx2;
        NonFiniteInput::configure (*d, test.rate, test.channels);
    }
    const int length = NonFiniteInput::blockLength;
    const int bad = test.channels - 1; // the side channel in stereo
    std::vector<std::vector<Sample>> a ((size_t) test.channels, std::vector<Sample> ((size_t) length));
    auto b = a;
    for (int block = 0; block < NonFiniteInput::numBlocks; ++block)
    {
        for (int c = 0; c < test.channels; ++c)
            for (int n = 0; n < length; ++n)
                a[(size_t) c][(size_t) n] = b[(size_t) c][(size_t) n] =
                    (Sample) NonFiniteInput::signal (block * length + n, c);
        // One sample in block 1, its last sample in block 3 and every sample of block 5.
        auto damage = [&] (int n)
        { a[(size_t) bad][(size_t) n] = (Sample) test.value, b[(size_t) bad][(size_t) n] = 0; };
        if (block == 1)
            damage (77);
        if (block == 3)
            damage (length - 1);
        if (block == 5)
            for (int n = 0; n < length; ++n)
                damage (n);

        // For one channel, back() is the first channel again, so the pointer array has two valid
        // entries in either layout.
        Sample* pa[] = {a[0].data(), a.back().data()};
        Sample* pb[] = {b[0].data(), b.back().data()};
        damaged.process (length, pa, pa);
        mended.process (length, pb, pb);
        for (int c = 0; c < test.channels; ++c)
            for (int n = 0; n < length; ++n)
            {
                ASSERT_TRUE (std::isfinite (a[(size_t) c][(size_t) n])) << "block " << block << " sample " << n;
                // Compared for equality, not closeness: a damaged sample must act exactly like a
                // zero, and nothing of it may linger in a filter, a delay line or the resampling
                // history.
                ASSERT_EQ (a[(size_t) c][(size_t) n], b[(size_t) c][(size_t) n])
                    << "block " << block << " sample " << n;
            }
        ASSERT_EQ (damaged.getMeterLevel (0), mended.getMeterLevel (0)) << "block " << block;
    }
}

TEST_P (NonFiniteInput, CountsAsZeroInBothPathsAndEveryPrecision)
{
    {
        // The braces limit each trace to its own call, so that a failure names the right sample
        // width.
        SCOPED_TRACE ("32-bit");
        compareDamagedWithMended<float> (std::get<0> (GetParam()), std::get<1> (GetParam()));
    }
    {
        SCOPED_TRACE ("64-bit");
        compareDamagedWithMended<double> (std::get<0> (GetParam()), std::get<1> (GetParam()));
    }
}

// Each of the six cases runs with and without the AVX2 kernel, and each test covers both sample
// widths.
INSTANTIATE_TEST_SUITE_P (
    RatesLayoutsAndValues, NonFiniteInput,
    ::testing::Combine (::testing::Values (NonFiniteCase{48000.0, 2, std::numeric_limits<double>::quiet_NaN()},
                                           NonFiniteCase{48000.0, 1, std::numeric_limits<double>::infinity()},
                                           NonFiniteCase{96000.0, 2, -std::numeric_limits<double>::infinity()},
                                           NonFiniteCase{96000.0, 1, std::numeric_limits<double>::quiet_NaN()},
                                           NonFiniteCase{192000.0, 2, std::numeric_limits<double>::infinity()},
                                           NonFiniteCase{192000.0, 1, -std::numeric_limits<double>::infinity()}),
                        ::testing::Bool()));

TEST_F (PreparedDsp, BypassPassesNonFiniteValuesAndTheNextBlockDoesNotCarryThem)
{
    OstrelDsp mended (nullptr);
    for (OstrelDsp* d : {&dsp, &mended})
        d->prepare (48000.0, 64, 2, 2);
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    Block a (2, 64), b (2, 64);
    auto fill = [&] (int block)
    {
        for (int c = 0; c < 2; ++c)
            for (int n = 0; n < 64; ++n)
                a.at (c, n) = b.at (c, n) = 0.3 * std::sin (0.05 * (block * 64 + n) + c);
    };
    fill (0);
    dsp.process (64, a.channels(), a.channels());
    mended.process (64, b.channels(), b.channels());

    // Early values come out of the bypass 32 samples later as they went in; late ones are still in the
    // dry delay when processing resumes.
    fill (1);
    // Samples 3 and 4 leave the delay at 35 and 36 of this block. Samples 60 and 63 would leave at
    // 28 and 31 of the next, which is processed, not bypassed.
    a.at (0, 3) = nan, a.at (1, 4) = -inf, a.at (0, 60) = inf, a.at (1, 63) = nan;
    b.at (0, 3) = b.at (1, 4) = b.at (0, 60) = b.at (1, 63) = 0.0;
    dsp.processBypassed (64, a.channels(), a.channels());
    mended.processBypassed (64, b.channels(), b.channels());
    EXPECT_TRUE (std::isnan (a.at (0, 35)));
    EXPECT_EQ (a.at (1, 36), -inf);
    // Apart from those two places the outputs must agree, so a bad value touches no sample but its
    // own.
    for (int c = 0; c < 2; ++c)
        for (int n = 0; n < 64; ++n)
            if (!(c == 0 && n == 35) && !(c == 1 && n == 36))
                EXPECT_EQ (a.at (c, n), b.at (c, n)) << c << " " << n;

    for (int block = 2; block < 5; ++block)
    {
        fill (block);
        // The power is on, but an infinity or NaN multiplied by a dry weight of zero is still NaN,
        // so the values left in the delay have to be replaced, not just faded out.
        dsp.process (64, a.channels(), a.channels());
        mended.process (64, b.channels(), b.channels());
        for (int c = 0; c < 2; ++c)
            for (int n = 0; n < 64; ++n)
                ASSERT_EQ (a.at (c, n), b.at (c, n)) << block << " " << c << " " << n;
    }
}

// Finite input so large that the processing overflows: the output stays finite, and from one block
// and the latency after the overflow on it is what a freshly reset object makes of the same input.
TEST_F (PreparedDsp, OverflowIsSilencedAndTheNextBlockStartsAfresh)
{
    OstrelDsp fresh (nullptr);
    for (OstrelDsp* d : {&dsp, &fresh})
    {
        d->prepare (48000.0, 128, 2, 2);
        d->setParameter (Kesk::InputGain, 1.0f);
        d->setParameter (Kesk::MediumFilterSaturation, 0.5f);
        // Settles the input gain at its full 24 dB, so the large sample is multiplied by 15.85
        // rather than by a value still on its way up.
        d->prepare (48000.0, 128, 2, 2);
    }
    Block block (2, 128), reference (2, 128);
    auto fill = [] (Block& target, int index)
    {
        for (int c = 0; c < 2; ++c)
            for (int n = 0; n < 128; ++n)
                target.at (c, n) = 0.2 * std::sin (0.02 * (index * 128 + n) + c);
    };
    for (int index = 0; index < 6; ++index)
    {
        fill (block, index);
        if (index == 1)
            block.at (0, 40) = 1.0e308; // +24 dB takes it past the largest double
        dsp.process (128, block.channels(), block.channels());
        for (int c = 0; c < 2; ++c)
            for (int n = 0; n < 128; ++n)
                ASSERT_TRUE (std::isfinite (block.at (c, n))) << index << " " << c << " " << n;
        EXPECT_GE (dsp.getMeterLevel (0), 0.0);
        EXPECT_LE (dsp.getMeterLevel (0), 1.0);
        // The fresh object joins only here and never sees the first two blocks. Agreement from
        // then on means that the overflow left nothing behind in the filters.
        if (index >= 2)
        {
            fill (reference, index);
            fresh.process (128, reference.channels(), reference.channels());
            // The dry delay kept the real input, the fresh object's starts empty.
            for (int c = 0; c < 2; ++c)
                for (int n = index == 2 ? 32 : 0; n < 128; ++n)
                    ASSERT_EQ (block.at (c, n), reference.at (c, n)) << index << " " << c << " " << n;
        }
    }
    // The recovery clears the signal state but must not touch the parameters.
    EXPECT_EQ (dsp.smoothedTarget[Kesk::inputGain], fresh.smoothedTarget[Kesk::inputGain]);
}

TEST_F (PreparedDsp, FloatOutputThatWouldOverflowIsSilenced)
{
    prepare (48000.0, 64, 2);
    dsp.setParameter (Kesk::OutputGain, 1.0f);
    steady();
    // A float reaches about 3.4e38, so the input is valid. With 24 dB of gain it becomes about
    // 4.8e39, which a double holds easily but a float does not.
    std::vector<float> left (64, 3.0e38f), right (64, 3.0e38f);
    float* channels[] = {left.data(), right.data()};
    for (int b = 0; b < 3; ++b)
    {
        dsp.process (64, channels, channels);
        for (int n = 0; n < 64; ++n)
            ASSERT_TRUE (std::isfinite (left[(size_t) n]) && std::isfinite (right[(size_t) n])) << b << " " << n;
        std::fill (left.begin(), left.end(), 3.0e38f);
        std::fill (right.begin(), right.end(), 3.0e38f);
    }
}

TEST_F (Meter, StartsAgainFromZeroAfterANonFiniteValue)
{
    prepare (48000.0, 4800, 2);
    // Written directly into the state, so the test does not depend on finding an input that spoils
    // the meter.
    dsp.meterLevel = std::numeric_limits<double>::quiet_NaN();
    feed (0.0, 1);
    EXPECT_EQ (dsp.getMeterLevel (0), 0.0);
    dsp.meterLevel = std::numeric_limits<double>::quiet_NaN();
    feed (0.1, 4);
    // The meter follows the processed output here, which matches the input less exactly, hence the
    // wider tolerance than in the test of the input level.
    EXPECT_NEAR (dsp.getMeterLevel (0), 0.3558, 1e-3);
}

// ---- the kernel against the plain order of operations

struct ReferenceCase
{
    double rate;
    int channels;
};

// Every compiled copy of the kernel that this processor can run, against the plain order.
class AgainstReference : public ::testing::TestWithParam<std::tuple<ReferenceCase, bool>>
{
};

TEST_P (AgainstReference, StaysWithinRoundingOfThePlainOrder)
{
    const auto [rate, channels] = std::get<0> (GetParam());
    const bool avx2 = std::get<1> (GetParam());
    OstrelDsp dsp (nullptr);
    if (avx2 && !dsp.useAvx2Kernel)
        GTEST_SKIP() << "this processor lacks AVX2 or FMA";
    dsp.useAvx2Kernel = avx2;
    dsp.prepare (rate, 256, channels, channels);
    Kesk::setBusySession (dsp);
    dsp.setParameter (Kesk::VUMode, 0.0f); // the meter follows the input, through the dry delay
    dsp.prepare (rate, 256, channels, channels);
    // Built after the final prepare, so the reference starts from a settled object with an empty
    // history, as dsp itself does.
    ReferenceDsp reference (dsp);

    Block block (channels, 256), expected (channels, 256);
    double worst = 0.0;
    for (int b = 0; b < 40; ++b)
    {
        for (int c = 0; c < channels; ++c)
            for (int n = 0; n < 256; ++n)
            {
                const double t = b * 256 + n;
                // A slow sweep that differs between the channels, so the comparison covers many
                // frequencies as well as both mid and side.
                block.at (c, n) = expected.at (c, n) = 0.7 * std::sin (0.002 * t * (c + 1) + 0.0001 * t * t / 256.0);
            }
        if (b == 20) // a change in the middle of the stream glides in both
        {
            // Only dsp is told of the change, so the reference has to take its targets from that
            // object.
            dsp.setParameter (Kesk::MediumFilterFreq, 0.9f);
            dsp.setParameter (Kesk::Power, 0.0f);
        }
        dsp.process (256, block.channels(), block.channels());
        reference.process (256, expected.channels(), expected.channels());
        for (int c = 0; c < channels; ++c)
            for (int n = 0; n < 256; ++n)
                worst = std::max (worst, std::abs (block.at (c, n) - expected.at (c, n)));
    }
    // The kernel orders its operations differently and so rounds differently; exact equality
    // cannot be expected, but the error must stay this small over all 40 blocks.
    EXPECT_LT (worst, 1e-12);
    EXPECT_NEAR (dsp.getMeterLevel (0), reference.meter, 1e-12);
}

// The boolean selects the AVX2 kernel, so every rate and layout is checked with both kernels where
// the processor allows it.
INSTANTIATE_TEST_SUITE_P (RatesAndLayouts, AgainstReference,
                          ::testing::Combine (::testing::Values (ReferenceCase{44100.0, 2}, ReferenceCase{48000.0, 1},
                                                                 ReferenceCase{96000.0, 2}, ReferenceCase{192000.0, 2},
                                                                 ReferenceCase{192000.0, 1}),
                                              ::testing::Bool()));
} // namespace
