/*
 * Carries a plug-in instance through its hosted life for the tests: create, prepare, feed it a
 * signal, read or write its parameters and state, destroy. Instances come from a single host that
 * is built on first use and dropped in gtest's global teardown. The two parameter tables run in
 * parallel by index, so an entry added, removed or moved in one needs the same change in the
 * other. Problems are recorded as non-fatal gtest failures, which leaves it to the caller to stop
 * on a null instance.
 */
#include "Conformance.h"

namespace Kesk::Conformance
{
const std::array<const char*, 28> parameterIds{
    "Power",
    "Mode",
    "Mix",
    "AutoListen On",
    "Input Gain",
    "Output Gain",
    "Listen Band",
    "LF On",
    "Low Filter Gain",
    "Low Filter Freq",
    "Low Filter Saturation",
    "LowMidF On",
    "Low Medium Filter Gain",
    "Low Medium Filter Freq",
    "Low Medium Filter Saturation",
    "MediumF On",
    "Medium Filter Gain",
    "Medium Filter Freq",
    "Medium Filter Saturation",
    "HighMidF On",
    "High Medium Filter Gain",
    "High Medium Filter Freq",
    "High Medium Filter Saturation",
    "HighF On",
    "High Filter Gain",
    "High Filter Freq",
    "High Filter Saturation",
    "VUMode",
};

const std::array<int, 28> choiceItems{2, 0, 0, 2, 0, 0, 6, 2, 0, 0, 0, 2, 0, 0,
                                      0, 2, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 2};

namespace
{
// One host for the whole binary, deleted while the framework is still initialised.
class HostEnvironment : public testing::Environment
{
public:
    // Static destruction would come only after main returns, so the host is dropped here, once all
    // tests have run.
    void TearDown() override { theHost.reset(); }
    static std::unique_ptr<TestHost::Host> theHost;
};

std::unique_ptr<TestHost::Host> HostEnvironment::theHost;
// Registered during static initialisation, before main. The pointer is kept only to give the call
// a place to run; gtest owns the environment and deletes it.
[[maybe_unused]] auto* const environment = testing::AddGlobalTestEnvironment (new HostEnvironment());
} // namespace

// Built on first use rather than at start-up. There is no lock, so the first call must not race
// with another.
TestHost::Host& host()
{
    if (HostEnvironment::theHost == nullptr)
        HostEnvironment::theHost = std::make_unique<TestHost::Host>();
    return *HostEnvironment::theHost;
}

std::unique_ptr<juce::AudioPluginInstance> create()
{
    auto& theHost = host();
    if (!theHost.found())
    {
        ADD_FAILURE() << "no plug-in in " << TestHost::bundlePath();
        return nullptr;
    }
    juce::String error;
    // Rate and block size are only starting values; prepare replaces them with those of the test's
    // Config.
    auto instance = theHost.createInstance (48000.0, 512, error);
    if (instance == nullptr)
        ADD_FAILURE() << "cannot instantiate: " << error;
    return instance;
}

void prepare (juce::AudioPluginInstance& instance, const Config& config)
{
    instance.releaseResources();
    const auto set = config.channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (set);
    layout.outputBuses.add (set);
    EXPECT_TRUE (instance.setBusesLayout (layout)) << "layout with " << config.channels << " channels refused";
    // If 64-bit is wanted but not supported, the expectation below records the failure and the
    // setup carries on in single precision.
    const bool useDouble = config.doublePrecision && instance.supportsDoublePrecisionProcessing();
    EXPECT_EQ (useDouble, config.doublePrecision) << "64-bit processing not offered";
    instance.setProcessingPrecision (useDouble ? juce::AudioProcessor::doublePrecision
                                               : juce::AudioProcessor::singlePrecision);
    instance.setRateAndBufferSizeDetails (config.sampleRate, config.blockSize);
    // The wait that follows gives up after 100 rounds without reporting anything, so a test that
    // relies on the latency has to check it itself.
    instance.prepareToPlay (config.sampleRate, config.blockSize);
    // The plug-in reports its latency once prepared; the host hears of it through an asynchronous
    // restart request on its message thread.
    for (int i = 0; i < 100 && instance.getLatencySamples() != latency; ++i)
        TestHost::dispatch (2);
}

// Accepts a null pointer, and leaves the caller's pointer null because it is taken by reference.
void destroy (std::unique_ptr<juce::AudioPluginInstance>& instance)
{
    if (instance != nullptr)
        instance->releaseResources();
    instance.reset();
    TestHost::dispatch (5);
}

bool hasParameters (juce::AudioPluginInstance& instance)
{
    return TestHost::findParameter (instance, "Power") != nullptr;
}

// The same seed gives the same samples. The sum stays within 0.3 + 0.15 + 0.01 = 0.46. Channels
// differ by a phase of 0.7 in the low sine, by 13 samples in the high one, and in noise, because
// the generator runs on from one channel to the next.
void fillSignal (juce::AudioBuffer<double>& buffer, double sampleRate, std::uint32_t seed)
{
    juce::Random random ((juce::int64) seed);
    // Phase step per sample in radians: 220 Hz at 48000 Hz gives about 0.0288.
    const double low = 220.0 * juce::MathConstants<double>::twoPi / sampleRate;
    const double high = 1375.0 * juce::MathConstants<double>::twoPi / sampleRate;
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int n = 0; n < buffer.getNumSamples(); ++n)
            buffer.setSample (c, n,
                              0.3 * std::sin (low * n + 0.7 * c) + 0.15 * std::sin (high * (n + 13 * c)) +
                                  0.02 * (random.nextDouble() - 0.5));
}

namespace
{
std::unique_ptr<juce::XmlElement> wrapperOf (juce::AudioPluginInstance& instance)
{
    juce::MemoryBlock wrapper;
    instance.getStateInformation (wrapper);
    return juce::AudioProcessor::getXmlFromBinary (wrapper.getData(), (int) wrapper.getSize());
}
} // namespace

// Yields an empty block when the wrapper cannot be parsed or has no IComponent child. The text is
// in MemoryBlock's own encoding, not standard Base64, so it must be read and written with the
// matching pair of calls.
juce::MemoryBlock componentState (juce::AudioPluginInstance& instance)
{
    juce::MemoryBlock state;
    if (auto xml = wrapperOf (instance))
        if (auto* component = xml->getChildByName ("IComponent"))
            state.fromBase64Encoding (component->getAllSubText());
    return state;
}

void setComponentState (juce::AudioPluginInstance& instance, const juce::MemoryBlock& state)
{
    juce::XmlElement wrapper ("VST3PluginState");
    wrapper.createNewChildElement ("IComponent")->addTextElement (state.toBase64Encoding());
    juce::MemoryBlock data;
    juce::AudioProcessor::copyXmlToBinary (wrapper, data);
    instance.setStateInformation (data.getData(), (int) data.getSize());
}

std::array<float, 28> parameterValues (juce::AudioPluginInstance& instance)
{
    std::array<float, 28> values{};
    for (size_t i = 0; i < values.size(); ++i)
    {
        auto* parameter = TestHost::findParameter (instance, parameterIds[i]);
        // -1 lies outside the normalised range, so a missing parameter cannot be mistaken for one
        // set to 0.
        values[i] = parameter != nullptr ? parameter->getValue() : -1.0f;
    }
    return values;
}

void setParameterValues (juce::AudioPluginInstance& instance, const std::array<float, 28>& values)
{
    for (size_t i = 0; i < values.size(); ++i)
        EXPECT_TRUE (TestHost::setParameter (instance, parameterIds[i], values[i])) << parameterIds[i];
}

// Item k of n sits at k / (n - 1): the six items of "Listen Band" give 0, 0.2 and so on up to 1,
// and a switch gives 0 or 1. A table entry of 1 would divide zero by zero, so a choice needs at
// least two items.
std::array<float, 28> randomValues (juce::Random& random)
{
    std::array<float, 28> values{};
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = choiceItems[i] > 0 ? (float) random.nextInt (choiceItems[i]) / (float) (choiceItems[i] - 1)
                                       : random.nextFloat();
    return values;
}

juce::String architecture() { return sizeof (void*) == 8 ? "x86_64" : "i386"; }
} // namespace Kesk::Conformance
