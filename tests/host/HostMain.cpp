/*
 * Prepares Xlib first, then runs the tests inside the JUCE framework and dispatches remaining
 * messages before that framework shuts down.
 */
#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

namespace Kesk::TestHost
{
void prepareXlib();
}

int main (int argc, char** argv)
{
    Kesk::TestHost::prepareXlib();
    testing::InitGoogleTest (&argc, argv);
    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI framework;
        result = RUN_ALL_TESTS();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    }
    return result;
}
