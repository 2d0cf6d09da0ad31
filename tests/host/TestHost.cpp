#include "TestHost.h"

namespace Kesk::TestHost
{
juce::String bundlePath()
{
    // The test command also points the host at the assembled two-architecture bundle.
    const auto assembled = juce::SystemStats::getEnvironmentVariable ("OSTREL_VST3_BUNDLE", {});
    return juce::File (assembled.isNotEmpty() ? assembled : juce::String (OSTREL_BUNDLE_PATH)).getFullPathName();
}

juce::File moduleFile()
{
    const bool is64Bit = sizeof (void*) == 8;
#if JUCE_WINDOWS
    const juce::String folder = is64Bit ? "x86_64-win" : "x86-win", name = "Ostrel.vst3";
#else
    const juce::String folder = is64Bit ? "x86_64-linux" : "i386-linux", name = "Ostrel.so";
#endif
    return juce::File (bundlePath()).getChildFile ("Contents").getChildFile (folder).getChildFile (name);
}

juce::String pluginPath()
{
#if JUCE_WINDOWS
    return moduleFile().getFullPathName();
#else
    return bundlePath();
#endif
}

void dispatch (int milliseconds) { juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds); }

Host::Host()
{
    formatManager.addFormat (new juce::VST3PluginFormat());
    juce::OwnedArray<juce::PluginDescription> types;
    formatManager.getFormat (0)->findAllTypesForFile (types, pluginPath());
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
