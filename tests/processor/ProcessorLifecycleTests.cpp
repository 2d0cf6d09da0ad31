#include "processor/OstrelProcessor.h"

#include <gtest/gtest.h>

namespace
{
using Set = juce::AudioChannelSet;

struct LayoutCase
{
    Set in, out;
    bool accepted;
};

class BusRule : public testing::TestWithParam<LayoutCase>
{
};

TEST_P (BusRule, AcceptsOnlyEqualSetsOfAtMostTwoChannels)
{
    juce::ScopedJuceInitialiser_GUI framework;
    Kesk::OstrelProcessor processor;
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (GetParam().in);
    layout.outputBuses.add (GetParam().out);
    EXPECT_EQ (processor.checkBusesLayoutSupported (layout), GetParam().accepted);
}

INSTANTIATE_TEST_SUITE_P (Layouts, BusRule,
                          testing::Values (LayoutCase { Set::mono(), Set::mono(), true },
                                           LayoutCase { Set::stereo(), Set::stereo(), true },
                                           LayoutCase { Set::mono(), Set::stereo(), false },
                                           LayoutCase { Set::stereo(), Set::mono(), false },
                                           LayoutCase { Set::disabled(), Set::disabled(), false },
                                           LayoutCase { Set::disabled(), Set::stereo(), false },
                                           LayoutCase { Set::createLCR(), Set::createLCR(), false },
                                           LayoutCase { Set::discreteChannels (2), Set::discreteChannels (2), true }));
} // namespace
