// Renders of whole factory programs through the processor, checked against stored output, so that a
// change of the signal processing's arithmetic (an optimised kernel, a reordered sum) shows at once.
// Run with OSTREL_REGENERATE_GOLDEN=1 to write the files anew after an intended change of sound.
#include "processor/NumberText.h"
#include "processor/OstrelProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

namespace
{
// The name is both the stored file's name and the test's name, so it must be unique and hold only
// letters, digits and underscores.
struct GoldenCase
{
    const char* name;
    int program;
    double sampleRate;
    int numChannels;
};

const GoldenCase goldenCases[] = {
    {"program00_48k", 0, 48000.0, 2},   {"program01_48k", 1, 48000.0, 2},        {"program02_48k", 2, 48000.0, 2},
    {"program03_48k", 3, 48000.0, 2},   {"program04_48k", 4, 48000.0, 2},        {"program05_48k", 5, 48000.0, 2},
    {"program06_48k", 6, 48000.0, 2},   {"program07_48k", 7, 48000.0, 2},        {"program08_48k", 8, 48000.0, 2},
    {"program09_48k", 9, 48000.0, 2},   {"program10_48k", 10, 48000.0, 2},       {"program07_96k", 7, 96000.0, 2},
    {"program07_192k", 7, 192000.0, 2}, {"program10_44k1_mono", 10, 44100.0, 1},
};

// 8 blocks of 512 give 4096 samples, of which every 16th is stored: 256 per channel. Changing one
// of these three values makes the stored files unusable.
constexpr int blockSize = 512;
constexpr int numBlocks = 8;
constexpr int keepEvery = 16; // the stored fingerprint: every 16th output sample

// A fixed programme: two sines, a slow sweep and noise from a fixed generator, loud enough to saturate.
void fillInput (juce::AudioBuffer<double>& buffer, double sampleRate)
{
    // Unsigned arithmetic wraps by definition, so the noise is the same on every platform. The
    // stored output depends on this seed.
    std::uint32_t noise = 12345u;
    for (int n = 0; n < buffer.getNumSamples(); ++n)
    {
        const double t = n / sampleRate;
        noise = noise * 1664525u + 1013904223u;
        // The upper 24 bits are scaled to the range from -1 to just below 1; a shifted value of
        // 8388608, for example, gives 0.5 * 2 - 1 = 0.
        const double white = (static_cast<double> (noise >> 8) / 16777216.0) * 2.0 - 1.0;
        // The frequency is the derivative of the phase, 40 + 8000 t Hz. At 48 kHz the 4096 samples
        // last about 85 ms, so the sweep ends near 723 Hz; at higher rates it ends lower.
        const double sweep = std::sin (2.0 * juce::MathConstants<double>::pi * (40.0 + 4000.0 * t) * t);
        for (int c = 0; c < buffer.getNumChannels(); ++c)
        {
            // The channels get different tones, so exchanged channels would show in the output.
            const double tone = std::sin (2.0 * juce::MathConstants<double>::pi * (c == 0 ? 110.0 : 2500.0) * t);
            buffer.setSample (c, n, 0.45 * tone + 0.3 * sweep + 0.1 * white);
        }
    }
}

juce::AudioBuffer<double> render (const GoldenCase& golden)
{
    Kesk::OstrelProcessor processor;
    const auto set = golden.numChannels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (set);
    layout.outputBuses.add (set);
    // Layout and precision have to be set before prepareToPlay, which sets the processor up for
    // them.
    EXPECT_TRUE (processor.setBusesLayout (layout));
    processor.setProcessingPrecision (juce::AudioProcessor::doublePrecision);
    processor.prepareToPlay (golden.sampleRate, blockSize);

    juce::AudioBuffer<double> signal (golden.numChannels, blockSize * numBlocks);
    fillInput (signal, golden.sampleRate);
    juce::MidiBuffer midi;
    for (int b = 0; b < numBlocks; ++b)
    {
        // The block refers to the signal's own memory, so the input is overwritten in place and
        // signal holds the output at the end.
        juce::AudioBuffer<double> block (signal.getArrayOfWritePointers(), golden.numChannels, b * blockSize,
                                         blockSize);
        processor.processBlock (block, midi);
        if (b == 0) // the first block lifts the ignore rule; the program then glides in
            processor.setCurrentProgram (golden.program);
    }
    // Without this, a program change that was ignored could end up in a newly written file.
    EXPECT_EQ (processor.getCurrentProgram(), golden.program);
    return signal;
}

juce::File goldenFile (const GoldenCase& golden)
{
    return juce::File (OSTREL_TEST_DATA_DIR).getChildFile ("golden").getChildFile (juce::String (golden.name) + ".txt");
}

class GoldenRender : public testing::TestWithParam<GoldenCase>
{
protected:
    // Keeps JUCE's message manager alive for as long as the test uses a processor.
    juce::ScopedJuceInitialiser_GUI framework;
};

TEST_P (GoldenRender, MatchesStoredOutput)
{
    const auto& golden = GetParam();
    const auto output = render (golden);
    const auto file = goldenFile (golden);

    // Any non-empty value starts the rewriting, even 0. The test then ends as skipped, since
    // nothing was compared.
    if (juce::SystemStats::getEnvironmentVariable ("OSTREL_REGENERATE_GOLDEN", {}).isNotEmpty())
    {
        juce::String text;
        // One line per value, the channels of a sample next to each other; the comparison below
        // reads in the same order.
        for (int n = 0; n < output.getNumSamples(); n += keepEvery)
            for (int c = 0; c < output.getNumChannels(); ++c)
                text << Kesk::formatGeneral (output.getSample (c, n), 17) << "\n";
        ASSERT_TRUE (file.getParentDirectory().createDirectory());
        ASSERT_TRUE (file.replaceWithText (text));
        GTEST_SKIP() << "wrote " << file.getFullPathName();
    }

    juce::StringArray lines;
    lines.addLines (file.loadFileAsString());
    lines.removeEmptyStrings();
    // Stereo needs 2 * 4096 / 16 = 512 lines, mono 256. A missing file loads as empty text and
    // stops here, with its path in the message.
    ASSERT_EQ (lines.size(), output.getNumChannels() * output.getNumSamples() / keepEvery) << file.getFullPathName();

    double largest = 0.0;
    int line = 0;
    for (int n = 0; n < output.getNumSamples(); n += keepEvery)
        for (int c = 0; c < output.getNumChannels(); ++c, ++line)
        {
            const double expected = lines[line].getDoubleValue();
            largest = std::max (largest, std::abs (expected));
            ASSERT_NEAR (output.getSample (c, n), expected, 1e-9) << "sample " << n << ", channel " << c;
        }
    // A silent render would match a silent file, so the stored peak has to exceed 0.05.
    EXPECT_GT (largest, 0.05) << "the stored render is silent";
}

INSTANTIATE_TEST_SUITE_P (Programs, GoldenRender, testing::ValuesIn (goldenCases),
                          [] (const testing::TestParamInfo<GoldenCase>& info)
                          { return std::string (info.param.name); });
} // namespace
