/*
 * Runs the registered tests inside the framework's lifetime, after the platform setup, then
 * dispatches briefly before shutting down.
 */
#include "HostPlatform.h"

#include <gtest/gtest.h>

int main (int argc, char** argv)
{
    Kesk::TestHost::preparePlatform();
    testing::InitGoogleTest (&argc, argv);
    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI framework;
        result = RUN_ALL_TESTS();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    }
    return result;
}
