// The editor's painting as the window does it: into an image of the window's size at a GUI scale,
// clipped to what changed. A meter tick repaints the VU meter's rectangle with a new level; the whole
// window is painted when it opens or changes size. The processor's handling of the same 41 ms of
// 48 kHz stereo audio, one meter tick's worth, is timed beside it.
#include "editor/ImageMeter.h"
#include "editor/OstrelEditor.h"
#include "processor/OstrelProcessor.h"
#include "tests/BusySession.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <memory>

namespace
{
constexpr int meterPeriodMs = 41;

struct OpenEditor
{
    OpenEditor()
    {
        processor.setPlayConfigDetails (2, 2, 48000.0, 512);
        processor.prepareToPlay (48000.0, 512);
        editor = std::make_unique<Kesk::OstrelEditor> (processor);
        for (juce::HashMap<int, Kesk::Meter*>::Iterator entry (editor->meters); entry.next();)
            meter = entry.getValue();
    }

    Kesk::OstrelProcessor processor;
    std::unique_ptr<Kesk::OstrelEditor> editor;
    Kesk::Meter* meter = nullptr;
};

// Paints the editor into `window` as its peer repaints `area` (logical pixels): the window has the
// editor's size at the GUI scale, rounded to whole pixels, and the peer scales to fit it exactly.
void paintArea (juce::Component& editor, juce::Image& window, juce::Rectangle<int> area)
{
    const auto toWindow = juce::AffineTransform::scale ((float) window.getWidth() / (float) editor.getWidth(),
                                                        (float) window.getHeight() / (float) editor.getHeight());
    const auto physical = area.toFloat().transformedBy (toWindow).getSmallestIntegerContainer();
    juce::LowLevelGraphicsSoftwareRenderer context (window, {}, juce::RectangleList<int> (physical));
    juce::Graphics g (context);
    g.addTransform (toWindow);
    editor.paintEntireComponent (g, true);
}

juce::Image windowImage (const juce::Component& editor, float scale)
{
    return juce::Image (juce::Image::RGB, juce::roundToInt ((float) editor.getWidth() * scale),
                        juce::roundToInt ((float) editor.getHeight() * scale), true);
}

float scaleOf (const benchmark::State& state) { return (float) state.range (0) / 100.0f; }

// A needle swinging the way programme material moves it, a different level every tick.
double levelAt (int tick) { return 0.45 + 0.4 * std::sin (0.37 * tick) * std::sin (0.05 * tick); }

// Moves the needle every tick and repaints what `area` gives, as the window repaints after a timer tick.
template <typename Area>
void repaintEveryTick (benchmark::State& state, Area area)
{
    OpenEditor open;
    auto window = windowImage (*open.editor, scaleOf (state));
    paintArea (*open.editor, window, open.editor->getLocalBounds());
    int tick = 0;
    for (auto _ : state)
    {
        open.meter->setValue (levelAt (tick++));
        paintArea (*open.editor, window, area (open));
    }
}

void meterTick (benchmark::State& state)
{
    repaintEveryTick (state, [] (const OpenEditor& open) { return open.meter->getBounds(); });
}
BENCHMARK (meterTick)->ArgName ("percent")->Arg (80)->Arg (100)->Arg (150)->Arg (200)->Unit (benchmark::kMicrosecond);

void wholeWindow (benchmark::State& state)
{
    repaintEveryTick (state, [] (const OpenEditor& open) { return open.editor->getLocalBounds(); });
}
BENCHMARK (wholeWindow)->ArgName ("percent")->Arg (80)->Arg (100)->Arg (150)->Arg (200)->Unit (benchmark::kMillisecond);

// One meter period of audio through processBlock, in the host's usual block of 512, with every part of
// the equaliser at work.
void audioOfOneTick (benchmark::State& state)
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;
    const int frames = (int) std::lround (sampleRate * meterPeriodMs / 1000.0);
    Kesk::OstrelProcessor processor;
    processor.setPlayConfigDetails (2, 2, sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);
    // The session of the signal-processing benchmark, set as a host sets it.
    for (const auto& setting : Kesk::busySession)
        processor.valueTreeState.getParameter (processor.parameterIds[setting.index])
            ->setValueNotifyingHost (setting.value);
    juce::AudioBuffer<float> music (2, frames), buffer (2, blockSize);
    for (int c = 0; c < 2; ++c)
        for (int n = 0; n < frames; ++n)
            music.setSample (c, n, (float) (0.3 * std::sin (0.031 * n + c) + 0.2 * std::sin (0.2 * n)));
    juce::MidiBuffer midi;
    for (auto _ : state)
        for (int start = 0; start < frames; start += blockSize)
        {
            const int n = std::min (blockSize, frames - start);
            buffer.setSize (2, n, false, false, true);
            for (int c = 0; c < 2; ++c)
                buffer.copyFrom (c, 0, music, c, start, n);
            processor.processBlock (buffer, midi);
            benchmark::DoNotOptimize (buffer.getReadPointer (0)[0]);
        }
}
BENCHMARK (audioOfOneTick)->Unit (benchmark::kMicrosecond);
} // namespace

int main (int argc, char** argv)
{
    // The editor reads the user's settings file when it opens; keep the benchmark off the real one.
    const auto home = juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getChildFile ("ostrel-editor-bench-" + juce::Uuid().toString());
    home.createDirectory();
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    int status = 0;
    {
        juce::ScopedJuceInitialiser_GUI framework;
        benchmark::Initialize (&argc, argv);
        if (benchmark::ReportUnrecognizedArguments (argc, argv))
            status = 1;
        else
            benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
    }
    home.deleteRecursively();
    return status;
}
