/*
 * Loads the built plug-in through the hosting code and checks what a host can observe: parameters,
 * programs, latency, buses and state. The fixture's tests share one host but each gets a new
 * instance, destroyed before the last messages are dispatched. Tests that process audio call
 * prepare first; message dispatching then lets asynchronous reports arrive before they are
 * compared. Saved state is unwrapped down to the plug-in's own values, so that what plays can be
 * compared with what the host shows. The factory test goes around the host and loads the module
 * itself.
 */
#include "HostedProgramChecks.h"
#include "TestHost.h"

#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/vsttypes.h>

#include "tests/CommaLocale.h"
#include "tests/ExpectedPrograms.h"

#include <gtest/gtest.h>

#if JUCE_WINDOWS
#include <windows.h>
#else
#include <dlfcn.h>
#endif

#include <atomic>
#include <iterator>
#include <thread>

#include <string>
#include <utility>

using namespace Kesk;

namespace
{
// The texts are compared exactly, down to the point in "1118. Hz".
struct ExpectedParameter
{
    const char* name;
    const char* defaultText;
};

// The host's list: the plug-in's 28 in registration order, then the framework's bypass and program.
const ExpectedParameter hostOrder[] = {
    {"Power", "On"},
    {"AutoListen On", "Off"},
    {"VUMode", "Out"},
    {"Listen Band", "None"},
    {"Input Gain", "0.00 dB"},
    {"Output Gain", "0.00 dB"},
    {"Mode", "Stereo"},
    {"Mix", "100 %"},
    {"LF On", "On"},
    {"Low Filter Gain", "0.00 dB"},
    {"Low Filter Freq", "70.71 Hz"},
    {"Low Filter Saturation", "0 %"},
    {"LowMidF On", "On"},
    {"Low Medium Filter Gain", "0.00 dB"},
    {"Low Medium Filter Freq", "500.0 Hz"},
    {"Low Medium Filter Saturation", "0 %"},
    {"MediumF On", "On"},
    {"Medium Filter Gain", "0.00 dB"},
    {"Medium Filter Freq", "1118. Hz"},
    {"Medium Filter Saturation", "0 %"},
    {"HighMidF On", "On"},
    {"High Medium Filter Gain", "0.00 dB"},
    {"High Medium Filter Freq", "3.9 kHz"},
    {"High Medium Filter Saturation", "0 %"},
    {"HighF On", "On"},
    {"High Filter Gain", "0.00 dB"},
    {"High Filter Freq", "12.8 kHz"},
    {"High Filter Saturation", "0 %"},
};

class HostedProcessor : public testing::Test
{
protected:
    // The host lives from before the first test to after the last. Instances come from it, so each
    // test destroys its own before the suite ends.
    static void SetUpTestSuite() { host = new TestHost::Host(); }
    static void TearDownTestSuite()
    {
        delete host;
        host = nullptr;
    }

    void SetUp() override
    {
        ASSERT_TRUE (host->found()) << TestHost::bundlePath();
        instance = create();
        ASSERT_NE (instance, nullptr);
    }

    void TearDown() override
    {
        // GoogleTest calls TearDown even when an assertion in SetUp failed, so the instance may be
        // null here.
        if (instance != nullptr)
            instance->releaseResources();
        // Destroying the instance before the dispatch lets messages still pending from it be
        // handled within this test and not in the next one.
        instance.reset();
        TestHost::dispatch (20);
    }

    static std::unique_ptr<juce::AudioPluginInstance> create()
    {
        juce::String error;
        auto created = host->createInstance (48000.0, 512, error);
        // GoogleTest's ASSERT macros need a void function, so this one only records the failure;
        // callers must check for null themselves.
        EXPECT_NE (created, nullptr) << error;
        return created;
    }

    // The layout has to be set before prepareToPlay. Rate and block size match those given to
    // createInstance, and the tests render no more than these 512 samples at once.
    static void prepare (juce::AudioPluginInstance& plugin, int channels = 2)
    {
        plugin.setPlayConfigDetails (channels, channels, 48000.0, 512);
        plugin.prepareToPlay (48000.0, 512);
    }

    // Parameter changes made on the host side travel to the processor with a processed block, so
    // silence is enough here. The dispatch afterwards runs what the block left for the message
    // thread.
    static void processOneBlock (juce::AudioPluginInstance& plugin)
    {
        juce::AudioBuffer<float> buffer (2, 512);
        buffer.clear();
        TestHost::render (plugin, buffer, 512);
        TestHost::dispatch (20);
    }

    static float valueOf (juce::AudioPluginInstance& plugin, const char* name)
    {
        auto* parameter = TestHost::findParameter (plugin, name);
        // Normalised values lie between 0 and 1, so -1 cannot pass for a real one.
        return parameter != nullptr ? parameter->getValue() : -1.0f;
    }

    // The plug-in's own blob, as the hosting code's wrapper carries it in its IComponent part.
    static juce::MemoryBlock pluginBlob (juce::AudioPluginInstance& plugin)
    {
        // The host's state is binary XML whose IComponent child holds the blob as Base64 text. The
        // result stays empty if the XML cannot be read or that child is absent.
        juce::MemoryBlock wrapped;
        plugin.getStateInformation (wrapped);
        const auto outer =
            juce::AudioProcessor::getXmlFromBinary (wrapped.getData(), static_cast<int> (wrapped.getSize()));
        juce::MemoryBlock blob;
        if (outer != nullptr && outer->getChildByName ("IComponent") != nullptr)
            blob.fromBase64Encoding (outer->getChildByName ("IComponent")->getAllSubText());
        return blob;
    }

    // Decodes a second layer: the plug-in's blob is binary XML too. An empty blob gives null, so
    // callers check the result before reading values.
    static std::unique_ptr<juce::XmlElement> pluginState (juce::AudioPluginInstance& plugin)
    {
        const auto blob = pluginBlob (plugin);
        return juce::AudioProcessor::getXmlFromBinary (blob.getData(), static_cast<int> (blob.getSize()));
    }

    static juce::String storedValue (const juce::XmlElement& state, const char* id)
    {
        if (auto* element = state.getChildByAttribute ("id", id))
            return element->getStringAttribute ("value", "missing");
        return "missing";
    }

    static TestHost::Host* host;
    std::unique_ptr<juce::AudioPluginInstance> instance;
};

TestHost::Host* HostedProcessor::host = nullptr;

TEST_F (HostedProcessor, ListsTheParametersInOrderThenBypassAndProgram)
{
    const auto& parameters = instance->getParameters();
    // A fatal check, since the fixed indices up to 29 below would otherwise run past the list.
    ASSERT_EQ (parameters.size(), 30);
    for (int i = 0; i < 28; ++i)
    {
        SCOPED_TRACE (hostOrder[i].name);
        auto* parameter = parameters[i];
        EXPECT_EQ (parameter->getName (1024), hostOrder[i].name);
        EXPECT_TRUE (parameter->isAutomatable());
        EXPECT_EQ (parameter->getCurrentValueAsText(), hostOrder[i].defaultText);
        // The line above shows that a new instance starts at its defaults; this one shows that the
        // default value the host holds formats to the same text.
        EXPECT_EQ (parameter->getText (parameter->getDefaultValue(), 1024), hostOrder[i].defaultText);
    }
    EXPECT_EQ (parameters[28]->getName (1024), "Bypass");
    EXPECT_EQ (parameters[29]->getName (1024), "Program");
    // Index 5 is Output Gain: typed text must also convert back to a normalised value.
    EXPECT_FLOAT_EQ (parameters[5]->getValueForText ("6 dB"), 0.625f);
}

TEST_F (HostedProcessor, OffersElevenNamedPrograms)
{
    const auto& names = Kesk::Testing::expectedProgramNames;
    ASSERT_EQ (instance->getNumPrograms(), 11);
    for (int p = 0; p < 11; ++p)
        EXPECT_EQ (instance->getProgramName (p), names[p]);
    EXPECT_EQ (instance->getCurrentProgram(), 0);
}

// How a host selects a program: from its program list, or by setting the program-change parameter on
// its message thread, or as automation of that parameter on its audio thread (the host's queue carries
// it to the processor and its controller dispatcher to the edit controller).
enum class ProgramPath
{
    programList,
    programParameter,
    programParameterOnTheAudioThread
};

// These names become part of the test names, where GoogleTest takes only letters, digits and
// underscores.
std::string nameOf (ProgramPath path)
{
    switch (path)
    {
        case ProgramPath::programList:
            return "ProgramList";
        case ProgramPath::programParameter:
            return "ProgramParameter";
        case ProgramPath::programParameterOnTheAudioThread:
            return "ProgramParameterOnTheAudioThread";
    }
    // Reached only for a value that is none of the enumerators.
    return "Unknown";
}

// GoogleTest finds this by overload and prints the path's name for the parameter instead of a bare
// value.
void PrintTo (ProgramPath path, std::ostream* out) { *out << nameOf (path); }

class HostedPrograms : public HostedProcessor, public testing::WithParamInterface<ProgramPath>
{
protected:
    void select (int program)
    {
        auto* programParameter = instance->getParameters()[29];
        // The programs are spread evenly over 0 to 1: with 11 of them, program 3 is 3 / 10 = 0.3.
        const float normalised = static_cast<float> (program) / (Kesk::Testing::numExpectedPrograms - 1);
        switch (GetParam())
        {
            case ProgramPath::programList:
                instance->setCurrentProgram (program);
                break;
            case ProgramPath::programParameter:
                programParameter->setValueNotifyingHost (normalised);
                break;
            case ProgramPath::programParameterOnTheAudioThread:
            {
                // The value and the block that carries it are sent from the same second thread.
                // Joining it before leaving keeps the captured references valid and means the
                // block is done when select returns.
                std::thread audio (
                    [&]
                    {
                        // setValue leaves out the listener notification that setValueNotifyingHost
                        // adds in the case above.
                        programParameter->setValue (normalised);
                        juce::AudioBuffer<float> buffer (2, 512);
                        buffer.clear();
                        TestHost::render (*instance, buffer, 512);
                    });
                audio.join();
                break;
            }
        }
    }
};

// The host's own controls (and so its automation and saved session) follow every factory program,
// each changed value as one complete gesture, and the plug-in plays the same values.
TEST_P (HostedPrograms, TheHostSeesEveryValueTheProgramSets)
{
    using Kesk::Testing::expectedProgramNames;
    using Kesk::Testing::expectedProgramValues;
    // select uses index 29 without looking at the name, so this stops the test if another
    // parameter sits there.
    ASSERT_EQ (instance->getParameters()[29]->getName (1024), "Program");
    prepare (*instance);
    processOneBlock (*instance); // past the rule that ignores the first program change
    // Created after the first block, so that gestures from the start-up are not counted.
    TestHost::GestureCounter gestures (*instance);

    int previous = 0;
    // A new instance is at program 0, so the order begins elsewhere and comes back to 0 last: each
    // step is a real change. The previous program is passed on because the expected gestures
    // depend on which values differ between the two.
    for (const int program : {3, 1, 2, 4, 5, 6, 7, 8, 9, 10, 0})
    {
        SCOPED_TRACE (expectedProgramNames[program]);
        // Cleared before selecting, so that the count covers this change alone.
        gestures.reset();
        select (program);
        TestHost::waitForProgramOnTheHost (*instance, program);
        TestHost::expectProgramOnTheHost (*instance, gestures, program, previous);

        // What plays: the plug-in's own state, raw values (a choice parameter's item index).
        EXPECT_EQ (instance->getCurrentProgram(), program);
        const auto state = pluginState (*instance);
        ASSERT_NE (state, nullptr);
        for (const auto& expected : expectedProgramValues)
        {
            const float value = Kesk::Testing::appliedValue (expected, program);
            // The table holds normalised values while the state holds raw ones: a choice of 5
            // items at 0.5 is stored as 0.5 * 4 = 2. With numItems at 0 the value is compared as
            // it is.
            const float raw = expected.numItems > 0 ? value * (expected.numItems - 1) : value;
            EXPECT_FLOAT_EQ (storedValue (*state, expected.id).getFloatValue(), raw) << expected.id;
        }
        previous = program;
    }
}

INSTANTIATE_TEST_SUITE_P (Paths, HostedPrograms,
                          testing::Values (ProgramPath::programList, ProgramPath::programParameter,
                                           ProgramPath::programParameterOnTheAudioThread),
                          [] (const testing::TestParamInfo<ProgramPath>& info) { return nameOf (info.param); });

TEST_F (HostedProcessor, ReportsItsLatencyAfterPrepare)
{
    // The instance must report no latency yet, so the 32 below shows that the change after prepare
    // reached the host.
    EXPECT_EQ (instance->getLatencySamples(), 0);
    prepare (*instance);
    // The client reports the change to the host asynchronously.
    TestHost::dispatch (50);
    EXPECT_EQ (instance->getLatencySamples(), 32);
}

TEST_F (HostedProcessor, AcceptsEqualMonoOrStereoBusesAndDoubles)
{
    using Set = juce::AudioChannelSet;
    struct Case
    {
        Set in, out;
        bool accepted;
    };
    const Case cases[] = {
        {Set::mono(), Set::mono(), true},
        {Set::stereo(), Set::stereo(), true},
        {Set::mono(), Set::stereo(), false},
        {Set::stereo(), Set::mono(), false},
    };
    // The layouts are only asked about here; the instance keeps its own until setBusesLayout
    // below.
    for (const auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.in);
        layout.outputBuses.add (c.out);
        EXPECT_EQ (instance->checkBusesLayoutSupported (layout), c.accepted)
            << c.in.getDescription() << " -> " << c.out.getDescription();
    }
    EXPECT_TRUE (instance->supportsDoublePrecisionProcessing());

    // A mono instance processes doubles.
    juce::AudioProcessor::BusesLayout mono;
    mono.inputBuses.add (Set::mono());
    mono.outputBuses.add (Set::mono());
    ASSERT_TRUE (instance->setBusesLayout (mono));
    // Precision and layout must both be settled before prepareToPlay, and the channel count given
    // to prepare must match the mono layout.
    instance->setProcessingPrecision (juce::AudioProcessor::doublePrecision);
    prepare (*instance, 1);
    juce::AudioBuffer<double> buffer (1, 512);
    for (int n = 0; n < 512; ++n)
        buffer.setSample (0, n, 0.25);
    TestHost::render (*instance, buffer, 512);
    EXPECT_EQ (instance->getTotalNumInputChannels(), 1);
    // Asks only for a finite result, not for a certain level; the last sample is taken because it
    // comes after all the others in the block.
    EXPECT_TRUE (std::isfinite (buffer.getSample (0, 511)));
}

TEST_F (HostedProcessor, StateSavedThroughTheHostRestoresIntoAFreshInstance)
{
    prepare (*instance);
    // A continuous value, a choice and a switch, each moved away from its default, so that a fresh
    // instance that restored nothing would fail below.
    ASSERT_TRUE (TestHost::setParameter (*instance, "Mix", 0.25f));
    ASSERT_TRUE (TestHost::setParameter (*instance, "Listen Band", 1.0f));
    ASSERT_TRUE (TestHost::setParameter (*instance, "Power", 0.0f));
    processOneBlock (*instance);

    juce::MemoryBlock state;
    instance->getStateInformation (state);
    // The hosting code wraps the plug-in's own blob.
    ASSERT_GT (state.getSize(), 8u);
    // The framework's binary XML begins with a four-byte marker and a four-byte length, so the
    // size check above also covers reading these four characters.
    EXPECT_EQ (std::string (static_cast<const char*> (state.getData()), 4), "VC2!");

    auto fresh = create();
    ASSERT_NE (fresh, nullptr);
    fresh->setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    // The restored values reach the host's own parameters through messages, so they are read only
    // after this.
    TestHost::dispatch (50);
    EXPECT_FLOAT_EQ (valueOf (*fresh, "Mix"), 0.25f);
    EXPECT_EQ (TestHost::findParameter (*fresh, "Listen Band")->getCurrentValueAsText(), "HF");
    EXPECT_EQ (TestHost::findParameter (*fresh, "Power")->getCurrentValueAsText(), "Off");
    // Mode was not changed before saving and must come back at its default.
    EXPECT_FLOAT_EQ (valueOf (*fresh, "Mode"), 0.5f);
    // This second instance is local to the test, so it is destroyed and its messages dispatched
    // here, while the shared host is still alive.
    fresh.reset();
    TestHost::dispatch (20);
}

// A host that runs with a comma-decimal locale (its C++ global locale and its C locale) sees the
// texts and gets the state of the classic locale; a host in the classic locale restores that state.
TEST_F (HostedProcessor, CommaLocaleHostSeesClassicTextsAndState)
{
    prepare (*instance);
    // Fractions need a decimal separator when written as text, which is where a comma would show.
    // Listen Band and Power add a choice and a switch.
    const std::pair<const char*, float> settings[] = {
        {"Mix", 0.123f},       {"Mode", 0.466122f},          {"Input Gain", 0.0000123f},
        {"Listen Band", 0.4f}, {"Low Filter Freq", 0.3333f}, {"High Filter Saturation", 1.0f / 3.0f},
        {"Power", 0.0f}};
    for (const auto& [id, value] : settings)
        ASSERT_TRUE (TestHost::setParameter (*instance, id, value)) << id;
    processOneBlock (*instance);

    // Collects each parameter's current text and its text at 41 even steps (0, 0.025 and so on up
    // to 1), one per line, so that a single comparison covers them all.
    const auto texts = [this]
    {
        juce::StringArray all;
        for (auto* parameter : instance->getParameters())
        {
            all.add (parameter->getCurrentValueAsText());
            for (int k = 0; k <= 40; ++k)
                all.add (parameter->getText (static_cast<float> (k) / 40.0f, 1024));
        }
        return all.joinIntoString ("\n");
    };
    const auto classicTexts = texts();
    // The line breaks on both sides match a whole entry: Mix at 0.123 must read exactly 12.3 %,
    // and the saturation at one third 33.3333 %.
    EXPECT_TRUE (classicTexts.contains ("\n12.3 %\n")) << classicTexts;
    EXPECT_TRUE (classicTexts.contains ("\n33.3333 %\n")) << classicTexts;
    EXPECT_EQ (Testing::underCommaLocale (texts), classicTexts);

    // The blob's bytes (the part of the component state that holds the plug-in's numbers).
    const auto blob = [] (juce::AudioPluginInstance& plugin)
    {
        const auto block = pluginBlob (plugin);
        // Built with an explicit size, so that zero bytes in the binary header do not cut the
        // string short.
        return std::string (static_cast<const char*> (block.getData()), block.getSize());
    };
    const auto classicBlob = blob (*instance);
    // The searched text has no closing quote, so more digits may follow.
    EXPECT_NE (classicBlob.find ("<PARAM id=\"Mode\" value=\"0.466122"), std::string::npos) << classicBlob;
    const auto commaBlob = Testing::underCommaLocale ([&] { return blob (*instance); });
    EXPECT_EQ (commaBlob, classicBlob);
    // Equality alone would also hold if both blobs had commas.
    EXPECT_EQ (commaBlob.find (','), std::string::npos) << commaBlob;

    juce::MemoryBlock state;
    // The state comes out through the captured block; the returned 0 is not used.
    Testing::underCommaLocale (
        [&]
        {
            instance->getStateInformation (state);
            return 0;
        });
    auto fresh = create();
    ASSERT_NE (fresh, nullptr);
    fresh->setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    TestHost::dispatch (50);
    // Compared exactly, without a float tolerance: the saved text must carry each value without
    // loss. Output Gain was left alone and stands for the defaults.
    for (const auto* id : {"Mix", "Mode", "Input Gain", "Listen Band", "Low Filter Freq", "High Filter Saturation",
                           "Power", "Output Gain"})
        EXPECT_EQ (valueOf (*fresh, id), valueOf (*instance, id)) << id;
    // Saving again after the restore must give the same bytes, so a round trip changes nothing.
    EXPECT_EQ (blob (*fresh), classicBlob);
    fresh.reset();
    TestHost::dispatch (20);
}

// Reads the factory's class information directly, as a VST3 host's scanner does.
TEST (HostedFactory, AnnouncesItsClassesWithTheBundledSdkVersion)
{
    const auto module = TestHost::moduleFile();
    ASSERT_TRUE (module.existsAsFile()) << module.getFullPathName();
    using FactoryFunction = Steinberg::IPluginFactory*(PLUGIN_API*) ();
#if JUCE_WINDOWS
    // The name must be undecorated in the 32-bit DLL too ("GetPluginFactory", not "...@0").
    HMODULE handle = LoadLibraryW (module.getFullPathName().toWideCharPointer());
    ASSERT_NE (handle, nullptr) << GetLastError();
    using EntryFunction = bool (PLUGIN_API*)();
    auto moduleEntry = reinterpret_cast<EntryFunction> (reinterpret_cast<void*> (GetProcAddress (handle, "InitDll")));
    auto getFactory =
        reinterpret_cast<FactoryFunction> (reinterpret_cast<void*> (GetProcAddress (handle, "GetPluginFactory")));
    ASSERT_NE (getFactory, nullptr);
    // The entry function may be absent, but when it exists it has to run before the factory is
    // asked for.
    if (moduleEntry != nullptr)
        moduleEntry();
#else
    // RTLD_NOW resolves the symbols at once, so a missing one fails here with a message from
    // dlerror and not at a later call.
    void* handle = dlopen (module.getFullPathName().toRawUTF8(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE (handle, nullptr) << dlerror();
    using EntryFunction = bool (*) (void*);
    auto moduleEntry = reinterpret_cast<EntryFunction> (dlsym (handle, "ModuleEntry"));
    auto getFactory = reinterpret_cast<FactoryFunction> (dlsym (handle, "GetPluginFactory"));
    ASSERT_NE (getFactory, nullptr);
    // Unlike InitDll, ModuleEntry takes the library's handle.
    if (moduleEntry != nullptr)
        moduleEntry (handle);
#endif
    auto* factory = getFactory();
    ASSERT_NE (factory, nullptr);

    Steinberg::PFactoryInfo info;
    ASSERT_EQ (factory->getFactoryInfo (&info), Steinberg::kResultOk);
    EXPECT_STREQ (info.vendor, "Talvenor");
    EXPECT_STREQ (info.url, "");
    EXPECT_STREQ (info.email, "");
    // Masked, so that other flags may be set beside this one.
    EXPECT_EQ (info.flags & Steinberg::PFactoryInfo::kUnicode, Steinberg::PFactoryInfo::kUnicode);
    // The framework's 7.0.5 client registers no compatibility class.
    ASSERT_EQ (factory->countClasses(), 2);

    const Steinberg::TUID factory2Id = INLINE_UID (0x0007B650, 0xF24B4C0B, 0xA464EDB9, 0xF00B2ABB);
    Steinberg::IPluginFactory2* factory2 = nullptr;
    // queryInterface adds a reference of its own, so factory2 is released below as well as
    // factory.
    ASSERT_EQ (factory->queryInterface (factory2Id, reinterpret_cast<void**> (&factory2)), Steinberg::kResultOk);
    const char* const categories[] = {"Audio Module Class", "Component Controller Class"};
    // The order is checked too: the audio class is at index 0, its controller at index 1.
    for (int i = 0; i < 2; ++i)
    {
        Steinberg::PClassInfo2 classInfo;
        ASSERT_EQ (factory2->getClassInfo2 (i, &classInfo), Steinberg::kResultOk);
        EXPECT_STREQ (classInfo.name, "Ostrel");
        EXPECT_STREQ (classInfo.category, categories[i]);
        EXPECT_STREQ (classInfo.subCategories, "Fx|EQ");
        EXPECT_STREQ (classInfo.vendor, "Talvenor");
        EXPECT_STREQ (classInfo.version, "3.0.0");
        EXPECT_EQ (classInfo.classFlags, 0u);
        EXPECT_EQ (classInfo.cardinality, Steinberg::PClassInfo::kManyInstances);
        // The framework's bundled SDK names its own version here.
        EXPECT_STREQ (classInfo.sdkVersion, kVstVersionString);
        // Both classes use the same key, so the report keeps the last one; the printed line shows
        // each.
        testing::Test::RecordProperty ("sdkVersion", classInfo.sdkVersion);
        std::printf ("class %d sdkVersion \"%s\"\n", i, classInfo.sdkVersion);
    }
    // Both references are given back before the exit function and the unloading, because the code
    // behind them lies in the module.
    factory2->release();
    factory->release();
#if JUCE_WINDOWS
    if (auto exitDll = reinterpret_cast<EntryFunction> (reinterpret_cast<void*> (GetProcAddress (handle, "ExitDll"))))
        exitDll();
    FreeLibrary (handle);
#else
    // The exit function, if present, must run while the module is still loaded, so the handle is
    // closed last.
    if (auto moduleExit = reinterpret_cast<bool (*)()> (dlsym (handle, "ModuleExit")))
        moduleExit();
    dlclose (handle);
#endif
}
} // namespace
