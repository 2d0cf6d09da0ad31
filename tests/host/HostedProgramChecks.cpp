/*
 * Counts the gestures the plug-in reports to the host and compares the host-side parameter values
 * with the table of expected program values. A test selects a program, waits until the values
 * match and then checks values and gestures together. The counts add up from construction or the
 * last reset, so a reset belongs before each program change that is checked on its own.
 */
#include "HostedProgramChecks.h"

#include "tests/ExpectedPrograms.h"

#include <gtest/gtest.h>

namespace Kesk::TestHost
{
using Kesk::Testing::appliedValue;
using Kesk::Testing::expectedProgramValues;

GestureCounter::GestureCounter (juce::AudioPluginInstance& pluginIn)
    : plugin (pluginIn)
{
    for (auto* parameter : plugin.getParameters())
        parameter->addListener (this);
}

GestureCounter::~GestureCounter()
{
    // The parameters hold plain pointers to this listener, so the plug-in instance must outlive
    // the counter.
    for (auto* parameter : plugin.getParameters())
        parameter->removeListener (this);
}

void GestureCounter::reset()
{
    for (int i = 0; i < maxParameters; ++i)
        begins[i] = ends[i] = 0;
}

void GestureCounter::parameterGestureChanged (int index, bool starting)
{
    if (juce::isPositiveAndBelow (index, maxParameters))
        ++(starting ? begins : ends)[index];
}

namespace
{
bool hostShows (juce::AudioPluginInstance& plugin, int program)
{
    for (const auto& expected : expectedProgramValues)
    {
        auto* parameter = findParameter (plugin, expected.id);
        // A missing parameter counts as not shown yet, so the wait runs to its limit.
        if (parameter == nullptr || parameter->getValue() != appliedValue (expected, program))
            return false;
    }
    return true;
}
} // namespace

void waitForProgramOnTheHost (juce::AudioPluginInstance& plugin, int program)
{
    // At most 300 slices of 10 ms. Running out of time is not reported here; the value checks
    // afterwards show it.
    for (int waited = 0; waited < 3000 && !hostShows (plugin, program); waited += 10)
        dispatch (10);
    dispatch (100);
}

void expectProgramOnTheHost (juce::AudioPluginInstance& plugin, const GestureCounter& gestures, int program,
                             int previousProgram)
{
    for (const auto& expected : expectedProgramValues)
    {
        SCOPED_TRACE (expected.id);
        auto* parameter = findParameter (plugin, expected.id);
        ASSERT_NE (parameter, nullptr);
        const float value = appliedValue (expected, program);
        EXPECT_FLOAT_EQ (parameter->getValue(), value);
        const int index = parameter->getParameterIndex();
        EXPECT_EQ (gestures.begun (index), gestures.ended (index));
        if (value != appliedValue (expected, previousProgram))
            EXPECT_GE (gestures.begun (index), 1);
    }
}
} // namespace Kesk::TestHost
