/*
 * Builds a fresh processor for each test and compares its registered parameters with one table.
 * The first test walks the table by host position and uses each row's ParameterIndex to look into
 * the processor's own arrays, so host order and registry order are checked against each other. The
 * later tests push normalised values and typed texts through the value tree and read back the raw
 * values, first for float parameters, then for choices.
 */
#include "RecordingDsp.h"

#include <gtest/gtest.h>

namespace
{
using namespace Kesk;

struct ExpectedParameter
{
    ParameterIndex index;
    // Serves as both parameter ID and display name, spaces included, because the test compares
    // both with it.
    const char* id;
    bool isChoice;
    // For a choice this is the item number, so 1 for VUMode means its second item, "Out". For a
    // float it equals the normalised value, as the range is 0 to 1.
    float defaultRaw;
    const char* defaultText;
};

// In the order in which the host lists them.
const ExpectedParameter expectedParameters[] = {
    {Power, "Power", true, 1.0f, "On"},
    {AutoListenOn, "AutoListen On", true, 0.0f, "Off"},
    {VUMode, "VUMode", true, 1.0f, "Out"},
    {ListenBand, "Listen Band", true, 0.0f, "None"},
    {InputGain, "Input Gain", false, 0.5f, "0.00 dB"},
    {OutputGain, "Output Gain", false, 0.5f, "0.00 dB"},
    {Mode, "Mode", false, 0.5f, "Stereo"},
    {Mix, "Mix", false, 1.0f, "100 %"},
    {LFOn, "LF On", true, 1.0f, "On"},
    {LowFilterGain, "Low Filter Gain", false, 0.5f, "0.00 dB"},
    {LowFilterFreq, "Low Filter Freq", false, 0.5f, "70.71 Hz"},
    {LowFilterSaturation, "Low Filter Saturation", false, 0.0f, "0 %"},
    {LowMidFOn, "LowMidF On", true, 1.0f, "On"},
    {LowMediumFilterGain, "Low Medium Filter Gain", false, 0.5f, "0.00 dB"},
    {LowMediumFilterFreq, "Low Medium Filter Freq", false, 0.5f, "500.0 Hz"},
    {LowMediumFilterSaturation, "Low Medium Filter Saturation", false, 0.0f, "0 %"},
    {MediumFOn, "MediumF On", true, 1.0f, "On"},
    {MediumFilterGain, "Medium Filter Gain", false, 0.5f, "0.00 dB"},
    {MediumFilterFreq, "Medium Filter Freq", false, 0.5f, "1118. Hz"},
    {MediumFilterSaturation, "Medium Filter Saturation", false, 0.0f, "0 %"},
    {HighMidFOn, "HighMidF On", true, 1.0f, "On"},
    {HighMediumFilterGain, "High Medium Filter Gain", false, 0.5f, "0.00 dB"},
    {HighMediumFilterFreq, "High Medium Filter Freq", false, 0.5f, "3.9 kHz"},
    {HighMediumFilterSaturation, "High Medium Filter Saturation", false, 0.0f, "0 %"},
    {HighFOn, "HighF On", true, 1.0f, "On"},
    {HighFilterGain, "High Filter Gain", false, 0.5f, "0.00 dB"},
    {HighFilterFreq, "High Filter Freq", false, 0.5f, "12.8 kHz"},
    {HighFilterSaturation, "High Filter Saturation", false, 0.0f, "0 %"},
};

class ParameterSet : public testing::Test
{
protected:
    // Must stay above the processor: members are built in declaration order and destroyed in
    // reverse, so JUCE's message system outlives the processor.
    juce::ScopedJuceInitialiser_GUI framework;
    OstrelProcessor processor;
};

TEST_F (ParameterSet, IsRegisteredInHostOrderWithIdsDefaultsAndTexts)
{
    const auto& parameters = processor.getParameters();
    // Stops the test on a wrong count, since the loop below indexes both the host list and the
    // table by position.
    ASSERT_EQ (parameters.size(), numParameterIndices);
    ASSERT_EQ (processor.numParameters, numParameterIndices);
    for (int position = 0; position < numParameterIndices; ++position)
    {
        const auto& expected = expectedParameters[position];
        SCOPED_TRACE (expected.id);
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (parameters[position]);
        ASSERT_NE (parameter, nullptr);
        EXPECT_EQ (parameter->getParameterID(), expected.id);
        EXPECT_EQ (parameter->getName (1024), expected.id);
        EXPECT_EQ (parameter->getLabel(), "");
        EXPECT_EQ (parameter->getVersionHint(), 1);
        EXPECT_TRUE (parameter->isAutomatable());
        EXPECT_FALSE (parameter->isMetaParameter());
        EXPECT_FALSE (parameter->isOrientationInverted());
        EXPECT_EQ (parameter->getCategory(), juce::AudioProcessorParameter::genericParameter);
        // Together with the next check this demands exactly one of the two parameter classes for
        // each row.
        EXPECT_EQ (dynamic_cast<juce::AudioParameterChoice*> (parameter) != nullptr, expected.isChoice);
        EXPECT_EQ (dynamic_cast<juce::AudioParameterFloat*> (parameter) != nullptr, !expected.isChoice);
        // getText expects a normalised value, hence getValue() and not the raw number. Low Filter
        // Freq at 0.5 gives 70.71 Hz, the geometric middle of 20 and 250 Hz.
        EXPECT_EQ (parameter->getText (parameter->getValue(), 1024), expected.defaultText);

        // The registry by ParameterIndex points at this parameter's raw value.
        EXPECT_EQ (processor.parameterIds[expected.index], expected.id);
        ASSERT_NE (processor.rawParameterValues[expected.index], nullptr);
        // Compares addresses, not numbers: the cached pointer has to be the tree's own atomic, or
        // later changes would not show through it.
        EXPECT_EQ (processor.rawParameterValues[expected.index],
                   processor.valueTreeState.getRawParameterValue (expected.id));
        EXPECT_EQ (processor.rawParameterValues[expected.index]->load(), expected.defaultRaw);
        EXPECT_EQ (processor.lastParameterValues[expected.index], expected.defaultRaw);
    }
    // Counted from zero, position 6 is the Mode row of the table.
    EXPECT_EQ (parameters[6]->getParameterIndex(), 6);
    EXPECT_EQ (processor.parameterIds[Mode], "Mode");
}

TEST_F (ParameterSet, FloatParametersSpanZeroToOneWithoutStepOrSkew)
{
    for (const auto& expected : expectedParameters)
        if (!expected.isChoice)
        {
            auto* parameter =
                dynamic_cast<juce::AudioParameterFloat*> (processor.valueTreeState.getParameter (expected.id));
            ASSERT_NE (parameter, nullptr) << expected.id;
            EXPECT_EQ (parameter->range.start, 0.0f);
            EXPECT_EQ (parameter->range.end, 1.0f);
            // Interval 0 means no snapping and skew 1 means linear, so a normalised value passes
            // through as the raw value unchanged.
            EXPECT_EQ (parameter->range.interval, 0.0f);
            EXPECT_EQ (parameter->range.skew, 1.0f);
            EXPECT_FALSE (parameter->range.symmetricSkew);
            parameter->setValueNotifyingHost (0.3f);
            EXPECT_FLOAT_EQ (processor.valueTreeState.getRawParameterValue (expected.id)->load(), 0.3f) << expected.id;
        }
}

TEST_F (ParameterSet, FloatParametersUseTheirOwnTextFunctions)
{
    auto* gain = processor.valueTreeState.getParameter ("Input Gain");
    // The length limit of 3 does not shorten the text. The number is -24 + 48 * 0.75 = 12.
    EXPECT_EQ (gain->getText (0.75f, 3), "12.00 dB");
    // The inverse of the same scale: (6 + 24) / 48 = 0.625.
    EXPECT_FLOAT_EQ (gain->getValueForText ("6 dB"), 0.625f);
    auto* mode = processor.valueTreeState.getParameter ("Mode");
    EXPECT_EQ (mode->getText (0.0f, 0), "Mid");
    // Mode is typed as a percentage although it is shown as a fraction or a word.
    EXPECT_FLOAT_EQ (mode->getValueForText ("50"), 0.5f);
    auto* high = processor.valueTreeState.getParameter ("High Filter Freq");
    // The scale is logarithmic from 5000 to 33000 Hz: ln(12800 / 5000) / ln(33000 / 5000) =
    // 0.49813.
    EXPECT_NEAR (high->getValueForText ("12800"), 0.49813f, 0.000005f);
}

struct ChoiceCase
{
    ParameterIndex index;
    float normalised;
    float raw;
    const char* text;
};

TEST_F (ParameterSet, ChoiceParametersRoundNormalisedValuesToTheirItems)
{
    // The normalised value is multiplied by the highest item number and rounded. Listen Band's
    // highest is 5, so 0.433523 gives 2.17 and selects item 2. With two items, exactly 0.5 stays
    // on the lower one and 0.51 moves to the upper.
    const ChoiceCase cases[] = {
        {Power, 0.5f, 0.0f, "Off"},        {VUMode, 0.5f, 0.0f, "In"},           {VUMode, 1.0f, 1.0f, "Out"},
        {ListenBand, 0.4f, 2.0f, "LMF"},   {ListenBand, 0.433523f, 2.0f, "LMF"}, {ListenBand, 1.0f, 5.0f, "HF"},
        {AutoListenOn, 0.51f, 1.0f, "On"},
    };
    for (const auto& c : cases)
    {
        auto* parameter = processor.valueTreeState.getParameter (processor.parameterIds[c.index]);
        parameter->setValueNotifyingHost (c.normalised);
        EXPECT_EQ (processor.rawParameterValues[c.index]->load(), c.raw)
            << processor.parameterIds[c.index] << " " << c.normalised;
        EXPECT_EQ (parameter->getCurrentValueAsText(), c.text) << processor.parameterIds[c.index];
    }
    // A text that names no item selects the first.
    auto* band = processor.valueTreeState.getParameter ("Listen Band");
    // MF is item 3 of 0 to 5, so its normalised value is 0.6.
    EXPECT_EQ (band->getValueForText ("MF"), band->convertTo0to1 (3.0f));
    // Matching is case-sensitive, so "mf" counts as an unknown text.
    EXPECT_EQ (band->getValueForText ("mf"), 0.0f);
}

TEST_F (ParameterSet, NothingIsReadBack)
{
    EXPECT_EQ (processor.numReadbackParameters, 0);
    for (const auto& id : processor.readbackParameterIds)
        EXPECT_TRUE (id.isEmpty());
}
} // namespace
