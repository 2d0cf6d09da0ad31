/*
 * Host-side helpers for the tests: they locate the bundle, scan it into a description, create
 * instances from that, and find or set their parameters.
 */
#include "TestHost.h"

namespace Kesk::TestHost
{
juce::String bundlePath()
{
    // The test command also points the host at the assembled two-architecture bundle.
    const auto assembled = juce::SystemStats::getEnvironmentVariable ("OSTREL_VST3_BUNDLE", {});
    return juce::File (assembled.isNotEmpty() ? assembled : juce::String (OSTREL_BUNDLE_PATH)).getFullPathName();
}

// Blocks the caller for the given time and has to be called on the message thread.
void dispatch (int milliseconds) { juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds); }

Host::Host()
{
    formatManager.addFormat (new juce::VST3PluginFormat());
    juce::OwnedArray<juce::PluginDescription> types;
    formatManager.getFormat (0)->findAllTypesForFile (types, bundlePath());
    // Only the first type counts. After an empty scan the description stays blank, so callers
    // check found() before they create an instance.
    if (!types.isEmpty())
    {
        pluginDescription = *types.getFirst();
        pluginFound = true;
    }
}

std::unique_ptr<juce::AudioPluginInstance> Host::createInstance (double sampleRate, int blockSize, juce::String& error)
{
    return formatManager.createPluginInstance (pluginDescription, sampleRate, blockSize, error);
}

juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& instance, const juce::String& id)
{
    // Either the ID or the displayed name matches, which lets tests pass names such as "Mix". The
    // first match wins.
    for (auto* parameter : instance.getParameters())
        if (auto* withId = dynamic_cast<juce::HostedAudioProcessorParameter*> (parameter))
            if (withId->getParameterID() == id || parameter->getName (1024) == id)
                return parameter;
    return nullptr;
}

bool setParameter (juce::AudioPluginInstance& instance, const juce::String& id, float normalisedValue)
{
    if (auto* parameter = findParameter (instance, id))
    {
        parameter->setValueNotifyingHost (normalisedValue);
        return true;
    }
    return false;
}
} // namespace Kesk::TestHost
