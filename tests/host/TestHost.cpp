/*
 * Finds the built plug-in, reads its description through JUCE's VST3 hosting and gives tests what
 * a host does: creating instances, dispatching messages, setting parameters. The bundle path leads
 * to the module path, and Host scans whichever of the two the platform needs. A test checks
 * found() before createInstance, which relies on the description read by the constructor.
 */
#include "TestHost.h"

namespace Kesk::TestHost
{
juce::String bundlePath()
{
    // The test command also points the host at the assembled two-architecture bundle.
    const auto assembled = juce::SystemStats::getEnvironmentVariable ("OSTREL_VST3_BUNDLE", {});
    // The path compiled in serves only when the variable is unset or empty.
    return juce::File (assembled.isNotEmpty() ? assembled : juce::String (OSTREL_BUNDLE_PATH)).getFullPathName();
}

juce::File moduleFile()
{
    // The pointer size is that of this process, so a 32-bit host picks the 32-bit binary on a
    // 64-bit system too.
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

bool identical (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return false;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;
    return true;
}

juce::Image grabUntilSteady (const std::function<juce::Image()>& take)
{
    // Starts invalid, so at least two pictures are taken. If no two agree, the last one comes back
    // after about 2 s, possibly unsteady or invalid, so callers check it.
    juce::Image previous;
    for (int attempt = 0; attempt < 20; ++attempt)
    {
        auto picture = take();
        if (picture.isValid() && previous.isValid() && identical (picture, previous))
            return picture;
        previous = picture;
        dispatch (100);
    }
    return previous;
}

Host::Host()
{
    // The manager takes ownership of the format.
    formatManager.addFormat (new juce::VST3PluginFormat());
    juce::OwnedArray<juce::PluginDescription> types;
    formatManager.getFormat (0)->findAllTypesForFile (types, pluginPath());
    if (!types.isEmpty())
    {
        // Copied, because the array deletes its descriptions when the constructor ends.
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
    // Either the ID or the displayed name may match, and the first hit in parameter order wins.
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
