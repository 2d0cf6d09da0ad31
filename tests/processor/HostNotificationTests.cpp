// The values a program changes are announced to the host once more from the message thread, one
// complete gesture per changed parameter, whichever thread changed the program.
#include "RecordingDsp.h"

#include "tests/ExpectedPrograms.h"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <random>
#include <thread>

namespace juce
{
// The framework's own step of its message loop (what a host's loop does between events).
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace
{
using namespace Kesk;
using Kesk::Testing::RecordingProcessor;

// What the framework's VST3 client hears from the processor, with the thread it heard it on.
class HostRecorder : public juce::AudioProcessorListener
{
public:
    enum class Kind
    {
        begin,
        change,
        end
    };

    struct Event
    {
        Kind kind;
        int index;
        float value;
        std::thread::id thread;
    };

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
    {
        add ({Kind::change, index, value, std::this_thread::get_id()});
    }
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override
    {
        add ({Kind::begin, index, 0.0f, std::this_thread::get_id()});
    }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override
    {
        add ({Kind::end, index, 0.0f, std::this_thread::get_id()});
    }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    std::vector<Event> take()
    {
        std::vector<Event> taken;
        const std::lock_guard<std::mutex> lock (mutex);
        taken.swap (events);
        return taken;
    }

    // Events heard on this thread take their time, as a slow host's would.
    std::thread::id slowThread;

private:
    void add (const Event& event)
    {
        {
            const std::lock_guard<std::mutex> lock (mutex);
            events.push_back (event);
        }
        if (event.thread == slowThread)
            std::this_thread::sleep_for (std::chrono::microseconds (200));
    }

    std::mutex mutex;
    std::vector<Event> events;
};

class HostNotification : public testing::Test
{
protected:
    HostNotification() { processor.addListener (&recorder); }
    ~HostNotification() override { processor.removeListener (&recorder); }

    void makeLive()
    {
        processor.prepareAs (48000.0, 512, 2);
        processor.processOne();
    }

    // Runs the message loop on the test's thread, the message thread.
    static void runMessageLoop (int milliseconds)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (milliseconds);
        while (std::chrono::steady_clock::now() < end)
            if (!juce::dispatchNextMessageOnSystemQueue (true))
                std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }

    static void onOtherThread (const std::function<void()>& work)
    {
        std::thread other (work);
        other.join();
    }

    // The parameters whose applied values differ between two programs, by ParameterIndex.
    static std::vector<int> changedBetween (int from, int to)
    {
        std::vector<int> changed;
        for (int k = 0; k < numParameterIndices; ++k)
        {
            const auto& expected = Kesk::Testing::expectedProgramValues[k];
            if (Kesk::Testing::appliedValue (expected, from) != Kesk::Testing::appliedValue (expected, to))
                changed.push_back (k);
        }
        return changed;
    }

    juce::RangedAudioParameter& parameter (int index)
    {
        return *processor.valueTreeState.getParameter (processor.parameterIds[index]);
    }
    float normalised (int index) { return parameter (index).getValue(); }

    // The listener hears the framework's index (registration order); the tests speak ParameterIndex.
    int parameterIndexOf (int frameworkIndex)
    {
        for (int k = 0; k < numParameterIndices; ++k)
            if (parameter (k).getParameterIndex() == frameworkIndex)
                return k;
        return -1;
    }

    static constexpr int settleMilliseconds = 8 * HostNotifier::intervalMilliseconds;

    juce::ScopedJuceInitialiser_GUI framework;
    const std::thread::id messageThread = std::this_thread::get_id();
    RecordingProcessor processor;
    HostRecorder recorder;
};

// A program change off the message thread (the host's thread or the audio thread): the processor
// announces every value there at once, as always, and later, on the message thread, each value that
// changed as one gesture; a block processed meanwhile announces nothing.
TEST_F (HostNotification, ChangedValuesFollowOnTheMessageThreadAsOneGestureEach)
{
    struct Case
    {
        int from, to;
    };
    const Case cases[] = {{0, 3}, {3, 1}, {1, 6}, {6, 2}, {2, 10}, {10, 0}};
    makeLive();
    processor.setCurrentProgram (cases[0].from);
    runMessageLoop (settleMilliseconds);
    recorder.take();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.from) + " -> " + juce::String (c.to));
        std::thread::id other;
        onOtherThread (
            [&]
            {
                other = std::this_thread::get_id();
                processor.setCurrentProgram (c.to);
            });
        std::thread::id audio;
        onOtherThread (
            [&]
            {
                audio = std::this_thread::get_id();
                processor.processOne();
            });
        const auto immediate = recorder.take();
        ASSERT_EQ (immediate.size(), static_cast<size_t> (numParameterIndices));
        for (const auto& event : immediate)
        {
            EXPECT_EQ (event.kind, HostRecorder::Kind::change);
            EXPECT_EQ (event.thread, other);
        }

        runMessageLoop (settleMilliseconds);
        const auto later = recorder.take();
        const auto changed = changedBetween (c.from, c.to);
        ASSERT_FALSE (changed.empty());
        ASSERT_EQ (later.size(), 3 * changed.size());
        for (size_t i = 0; i < changed.size(); ++i)
        {
            const int index = changed[i];
            SCOPED_TRACE (processor.parameterIds[index]);
            const HostRecorder::Kind kinds[] = {HostRecorder::Kind::begin, HostRecorder::Kind::change,
                                                HostRecorder::Kind::end};
            for (int j = 0; j < 3; ++j)
            {
                const auto& event = later[3 * i + static_cast<size_t> (j)];
                EXPECT_EQ (event.kind, kinds[j]);
                EXPECT_EQ (parameterIndexOf (event.index), index);
                EXPECT_EQ (event.thread, messageThread);
            }
            EXPECT_EQ (later[3 * i + 1].value, normalised (index));
            EXPECT_EQ (later[3 * i + 1].value,
                       Kesk::Testing::appliedValue (Kesk::Testing::expectedProgramValues[index], c.to));
        }
    }
}

// Programs that change nothing announce nothing later: an ignored first change, and a program whose
// values the parameters already hold. A processor deleted with announcements pending stops its timer.
TEST_F (HostNotification, NothingChangedNothingAnnounced)
{
    processor.setCurrentProgram (3); // ignored: no block has run
    runMessageLoop (settleMilliseconds);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    for (const auto& event : recorder.take())
        ADD_FAILURE() << "announced " << processor.parameterIds[parameterIndexOf (event.index)];

    makeLive();
    processor.setCurrentProgram (0);
    EXPECT_EQ (recorder.take().size(), static_cast<size_t> (numParameterIndices));
    runMessageLoop (settleMilliseconds);
    EXPECT_TRUE (recorder.take().empty());

    auto pending = std::make_unique<RecordingProcessor>();
    pending->prepareAs (48000.0, 512, 2);
    pending->processOne();
    pending->setCurrentProgram (7);
    pending.reset();
    runMessageLoop (settleMilliseconds);
}

// Programs switched on another thread while the message thread announces: once both rest, the last
// value announced for each parameter is the value it holds, and every gesture is closed.
TEST_F (HostNotification, NoAnnouncementIsLostWhileProgramsChangeMeanwhile)
{
    makeLive();
    std::vector<float> initial;
    for (int k = 0; k < numParameterIndices; ++k)
        initial.push_back (normalised (k));
    recorder.slowThread = messageThread;
    std::atomic<bool> done{false};
    std::thread switcher (
        [&]
        {
            std::mt19937 random (13);
            for (int i = 0; i < 300; ++i)
            {
                processor.setCurrentProgram (static_cast<int> (random() % 11));
                std::this_thread::sleep_for (std::chrono::microseconds (random() % 3000));
            }
            done = true;
        });
    while (!done)
        runMessageLoop (1);
    switcher.join();
    runMessageLoop (settleMilliseconds);

    std::vector<float> lastAnnounced (numParameterIndices, -1.0f);
    std::vector<int> openGestures (numParameterIndices, 0);
    for (const auto& event : recorder.take())
    {
        if (event.thread != messageThread)
            continue;
        const int k = parameterIndexOf (event.index);
        ASSERT_GE (k, 0);
        if (event.kind == HostRecorder::Kind::begin)
            ++openGestures[k];
        else if (event.kind == HostRecorder::Kind::end)
            --openGestures[k];
        else
        {
            EXPECT_EQ (openGestures[k], 1) << processor.parameterIds[k];
            lastAnnounced[k] = event.value;
        }
    }
    int announced = 0;
    for (int k = 0; k < numParameterIndices; ++k)
    {
        SCOPED_TRACE (processor.parameterIds[k]);
        EXPECT_EQ (openGestures[k], 0);
        if (lastAnnounced[k] < 0.0f)
        {
            EXPECT_EQ (normalised (k), initial[k]) << "changed, never announced";
            continue;
        }
        ++announced;
        EXPECT_EQ (lastAnnounced[k], normalised (k));
    }
    // Every parameter that some program sets differently from another was announced.
    int varying = 0;
    for (int k = 0; k < numParameterIndices; ++k)
        for (int p = 1; p < Kesk::Testing::numExpectedPrograms; ++p)
            if (Kesk::Testing::appliedValue (Kesk::Testing::expectedProgramValues[k], p) !=
                Kesk::Testing::appliedValue (Kesk::Testing::expectedProgramValues[k], 0))
            {
                ++varying;
                break;
            }
    EXPECT_EQ (announced, varying);
}
} // namespace
