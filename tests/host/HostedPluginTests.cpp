/*
 * Takes the built bundle through the framework's VST3 hosting and checks its description, then
 * walks one instance from creation to deletion. The tests share one Host, so the bundle is scanned
 * once for the suite, and each stops early if that scan found nothing.
 */
#include "TestHost.h"

#include <gtest/gtest.h>

using namespace Kesk;

namespace
{
class HostedPlugin : public testing::Test
{
protected:
    static void SetUpTestSuite() { host = new TestHost::Host(); }
    static void TearDownTestSuite()
    {
        delete host;
        host = nullptr;
    }

    static TestHost::Host* host;
};

TestHost::Host* HostedPlugin::host = nullptr;

TEST_F (HostedPlugin, BundleIsFoundWithItsIdentity)
{
    ASSERT_TRUE (host->found()) << TestHost::bundlePath();
    const auto& description = host->description();
    EXPECT_EQ (description.name, "Ostrel");
    EXPECT_EQ (description.manufacturerName, "Talvenor");
    EXPECT_EQ (description.version, "3.0.0");
    EXPECT_TRUE (description.category.contains ("EQ")) << description.category;
    EXPECT_EQ (description.pluginFormatName, "VST3");
    EXPECT_FALSE (description.isInstrument);
}

TEST_F (HostedPlugin, InstantiatesPreparesProcessesSilenceAndDeletes)
{
    ASSERT_TRUE (host->found());
    juce::String error;
    auto instance = host->createInstance (48000.0, 512, error);
    ASSERT_NE (instance, nullptr) << error;

    instance->setPlayConfigDetails (2, 2, 48000.0, 512);
    instance->prepareToPlay (48000.0, 512);
    juce::AudioBuffer<float> buffer (2, 512);
    buffer.clear();
    TestHost::render (*instance, buffer, 512);
    // The comparison is exact on purpose: silence must stay silence, so any residue in either
    // channel fails, however small.
    for (int c = 0; c < 2; ++c)
        for (int n = 0; n < 512; ++n)
            ASSERT_EQ (buffer.getSample (c, n), 0.0f);
    instance->releaseResources();
    instance.reset();
    // Messages posted during the deletion get 20 ms to run before the test ends.
    TestHost::dispatch (20);
}
} // namespace
