// The built bundle's editor in the test host, as a desktop window on an X server of its own per test
// (Windows: under Wine), read back from the screen (HostPlatform.h).
#include "HostPlatform.h"
#include "HostedProgramChecks.h"
#include "TestHost.h"

#include "tests/ExpectedPrograms.h"
#include "tests/UserFolders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <thread>

using namespace Kesk;

namespace
{
juce::File artefactFolder()
{
    const juce::File folder (OSTREL_GRAB_DIR);
    folder.createDirectory();
    return folder;
}

// Counts pixels that differ at all, however slightly, within the given area of both pictures.
int differingPixels (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
{
    int count = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                ++count;
    return count;
}

// Shrinks a picture to width x height, each destination pixel the exact mean of the source area it
// covers: the reference of a clean downscale.
juce::Image areaAveraged (const juce::Image& source, int width, int height)
{
    const double fx = (double) source.getWidth() / width, fy = (double) source.getHeight() / height;
    juce::Image out (juce::Image::RGB, width, height, true);
    const juce::Image::BitmapData in (source, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const double x0 = x * fx, x1 = x0 + fx, y0 = y * fy, y1 = y0 + fy;
            double sum[3] = {}, weight = 0.0;
            for (int sy = (int) y0; sy < (int) std::ceil (y1) && sy < source.getHeight(); ++sy)
                for (int sx = (int) x0; sx < (int) std::ceil (x1) && sx < source.getWidth(); ++sx)
                {
                    const double w = (std::min (x1, sx + 1.0) - std::max (x0, (double) sx)) *
                                     (std::min (y1, sy + 1.0) - std::max (y0, (double) sy));
                    const auto c = in.getPixelColour (sx, sy);
                    sum[0] += w * c.getRed();
                    sum[1] += w * c.getGreen();
                    sum[2] += w * c.getBlue();
                    weight += w;
                }
            out.setPixelAt (x, y,
                            juce::Colour ((juce::uint8) juce::roundToInt (sum[0] / weight),
                                          (juce::uint8) juce::roundToInt (sum[1] / weight),
                                          (juce::uint8) juce::roundToInt (sum[2] / weight)));
        }
    return out;
}

// Root mean square of the difference per colour channel over `area`.
double rmsDifference (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
{
    double sum = 0.0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
            for (const int d : {p.getRed() - q.getRed(), p.getGreen() - q.getGreen(), p.getBlue() - q.getBlue()})
                sum += (double) d * d;
        }
    return std::sqrt (sum / (3.0 * area.getWidth() * area.getHeight()));
}

class HostedEditor : public testing::Test
{
protected:
    void SetUp() override
    {
        host = std::make_unique<TestHost::Host>();
        ASSERT_TRUE (host->found()) << TestHost::bundlePath();
        juce::String error;
        instance = host->createInstance (48000.0, 512, error);
        ASSERT_NE (instance, nullptr) << error;
        instance->setPlayConfigDetails (2, 2, 48000.0, 512);
        instance->prepareToPlay (48000.0, 512);
    }

    void TearDown() override
    {
        closeEditor();
        TestHost::dispatch (50);
        if (instance != nullptr)
            instance->releaseResources();
        instance.reset();
        TestHost::dispatch (50);
        host.reset();
    }

    void writeGuiSize (const char* size) const
    {
        const auto file = Testing::ScopedUserFolders::settingsFile();
        file.getParentDirectory().createDirectory();
        ASSERT_TRUE (file.replaceWithText (juce::String ("{\r\n  \"gui_size\": \"") + size + "\"\r\n}"));
    }

    // Opens the editor as a window of its own and gives it time to paint. The fixture owns the
    // editor; the returned pointer is valid until closeEditor, and is null if the plug-in made
    // none.
    juce::AudioProcessorEditor* openEditor()
    {
        editor.reset (instance->createEditorIfNeeded());
        if (editor != nullptr)
        {
            editor->setTopLeftPosition (0, 0);
            // No style flags: the window gets no title bar or border.
            editor->addToDesktop (0);
            editor->setVisible (true);
            TestHost::dispatch (300);
        }
        return editor.get();
    }

    // Does nothing without an open editor, so TearDown can call it after a test has already closed
    // it.
    void closeEditor()
    {
        if (editor == nullptr)
            return;
        editor->setVisible (false);
        editor->removeFromDesktop();
        editor.reset();
        TestHost::dispatch (20);
    }

    // Renders one silent block of the size given to prepareToPlay. Tests call it after setting a
    // parameter and before dispatching and grabbing.
    void processBlock()
    {
        juce::AudioBuffer<float> buffer (2, 512);
        buffer.clear();
        TestHost::render (*instance, buffer, 512);
    }

    // Grabs the editor's window until two grabs agree (the plug-in paints while the host dispatches).
    // Keeps the picture in the build folder.
    juce::Image grab (const juce::String& name)
    {
        const auto file = artefactFolder().getChildFile (name + ".png");
        return TestHost::grabUntilSteady ([this, &file] { return TestHost::grabWindow (*editor, file); });
    }

    // The plug-in reads its settings (the window size) from the user's application-data folder.
    Testing::ScopedUserFolders folders;
    std::unique_ptr<TestHost::Host> host;
    std::unique_ptr<juce::AudioPluginInstance> instance;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
};

TEST_F (HostedEditor, OpensAt1280x501IsGrabbedAndClosesCleanly)
{
    ASSERT_TRUE (instance->hasEditor());
    ASSERT_NE (openEditor(), nullptr);
    EXPECT_EQ (editor->getWidth(), 1280);
    EXPECT_EQ (editor->getHeight(), 501);
    const auto picture = grab ("editor");
    ASSERT_TRUE (picture.isValid());
    EXPECT_EQ (picture.getWidth(), 1280);
    EXPECT_EQ (picture.getHeight(), 501);
    // The bottom bar is black beside the banner; the background is not.
    EXPECT_EQ (picture.getPixelAt (600, 495).getARGB() & 0xffffff, 0u);
    // The mask drops alpha, so only the colour is compared with black.
    EXPECT_NE (picture.getPixelAt (640, 20).getARGB() & 0xffffff, 0u);
    closeEditor();
    // The instance must have noticed that its editor is gone.
    EXPECT_EQ (instance->getActiveEditor(), nullptr);
}

TEST_F (HostedEditor, PowerOffChangesOnlyTheBackgroundAndTheLeds)
{
    // The open editor repaints what Power changes by itself. Where the screen has no vertical blank
    // (Wine) the framework never puts a window's own repaints on the screen; there the host redraws the
    // window before each grab: the grabs still show the look Power gives, not that the editor asked to
    // repaint it.
    const bool redraw = !TestHost::repaintsReachTheScreen();
    RecordProperty ("redrawnByTheHost", redraw ? "yes" : "no");
    const auto grabNow = [this, redraw] (const char* name)
    {
        if (redraw)
            TestHost::redrawWindow (*editor);
        return grab (name);
    };
    ASSERT_NE (openEditor(), nullptr);
    const auto on = grabNow ("editor-power-on");
    ASSERT_TRUE (TestHost::setParameter (*instance, "Power", 0.0f));
    processBlock();
    TestHost::dispatch (300);
    const auto off = grabNow ("editor-power-off");
    ASSERT_TRUE (on.isValid() && off.isValid());

    // The bottom bar keeps its look.
    EXPECT_EQ (differingPixels (on, off, {0, 472, 1280, 29}), 0);
    // The Power switch, the five lit band LEDs and the lit VU Out toggle go dark.
    const juce::Rectangle<int> changed[] = {{115, 60, 28, 28}, {235, 60, 28, 28}, {359, 60, 28, 28},  {480, 60, 28, 28},
                                            {603, 60, 28, 28}, {727, 60, 28, 28}, {1055, 158, 19, 19}};
    for (const auto& area : changed)
        EXPECT_GT (differingPixels (on, off, area), 20) << area.toString();
    EXPECT_GT (differingPixels (on, off, {0, 0, 1280, 472}), 0);

    ASSERT_TRUE (TestHost::setParameter (*instance, "Power", 1.0f));
    processBlock();
    TestHost::dispatch (300);
    EXPECT_TRUE (TestHost::identical (grabNow ("editor-power-on-again"), on));
}

// With the editor open the host's run loop drives the plug-in's message thread, and after it closed
// the host's thread stays that thread; programs chosen from the host's program list reach the host's
// own controls in both, one gesture per changed value.
TEST_F (HostedEditor, TheHostSeesEveryProgramsValuesWhileTheEditorIsOpenAndAfterItClosed)
{
    ASSERT_NE (openEditor(), nullptr);
    processBlock(); // past the rule that ignores the first program change
    TestHost::GestureCounter gestures (*instance);
    int previous = 0;
    const auto select = [&] (int program)
    {
        SCOPED_TRACE (Kesk::Testing::expectedProgramNames[program]);
        gestures.reset();
        instance->setCurrentProgram (program);
        TestHost::waitForProgramOnTheHost (*instance, program);
        TestHost::expectProgramOnTheHost (*instance, gestures, program, previous);
        EXPECT_EQ (instance->getCurrentProgram(), program);
        previous = program;
    };
    for (const int program : {3, 1, 2, 4, 5, 6, 7, 8, 9, 10, 0})
        select (program);

    closeEditor();
    TestHost::dispatch (100);
    for (const int program : {3, 6, 0})
        select (program);
}

// At 80% every picture is shrunk to the window's pixels: the grab must look like the 200% window
// (every picture at its own resolution) shrunk by a clean area-averaging, not like a fast resampling.
TEST_F (HostedEditor, SmallestSizeIsAsCleanAsAnAreaAveragedLargest)
{
    writeGuiSize ("xxl");
    ASSERT_NE (openEditor(), nullptr);
    const auto largest = grab ("editor-xxl");
    closeEditor();
    writeGuiSize ("xs");
    ASSERT_NE (openEditor(), nullptr);
    const auto smallest = grab ("editor-xs-for-xxl");
    ASSERT_EQ (largest.getBounds(), juce::Rectangle<int> (0, 0, 2560, 1002));
    ASSERT_EQ (smallest.getBounds(), juce::Rectangle<int> (0, 0, 1024, 401));

    // The whole largest window shrunk to the smallest one's size, as the window scales its content.
    const auto reference = areaAveraged (largest, smallest.getWidth(), smallest.getHeight());
    const auto referenceFile = artefactFolder().getChildFile ("editor-xxl-area-averaged-to-xs.png");
    referenceFile.deleteFile();
    juce::FileOutputStream out (referenceFile);
    juce::PNGImageFormat png;
    if (out.openedOk())
        png.writeImageToStream (reference, out);
    const double rms = rmsDifference (smallest, reference, smallest.getBounds());
    RecordProperty ("rms", juce::String (rms, 2).toStdString());
    EXPECT_LT (rms, 1.5) << "RMS difference per channel";
}

struct ScaleCase
{
    const char* guiSize;
    float scale;
    int width, height;
};

// Named by its size, so that the listed test names stay the same from run to run.
void PrintTo (const ScaleCase& scaleCase, std::ostream* out) { *out << scaleCase.guiSize; }

class HostedEditorScale : public HostedEditor, public testing::WithParamInterface<ScaleCase>
{
};

TEST_P (HostedEditorScale, WindowScalesAndControlsStayOnTheirArtwork)
{
    ASSERT_NE (openEditor(), nullptr);
    // The reference is grabbed before a settings file exists, so it shows the default size. The
    // case's name in the file name keeps the two cases from overwriting each other's picture.
    const auto normal = grab (juce::String ("editor-m-before-") + GetParam().guiSize);
    closeEditor();

    writeGuiSize (GetParam().guiSize);
    ASSERT_NE (openEditor(), nullptr);
    const auto scaled = grab (juce::String ("editor-") + GetParam().guiSize);
    ASSERT_TRUE (scaled.isValid());
    EXPECT_EQ (scaled.getWidth(), GetParam().width);
    EXPECT_EQ (scaled.getHeight(), GetParam().height);

    // The centres of the controls show the same colours as at 100%.
    const juce::Point<int> centres[] = {{129, 74},  {249, 74},  {867, 74},   {130, 154},
                                        {247, 268}, {741, 380}, {1043, 167}, {1064, 167}};
    for (const auto& centre : centres)
    {
        const auto a = normal.getPixelAt (centre.x, centre.y);
        // The same spot in the scaled window: at 1.5 the centre 130, 154 moves to 195, 231.
        const auto b = scaled.getPixelAt (juce::roundToInt (centre.x * GetParam().scale),
                                          juce::roundToInt (centre.y * GetParam().scale));
        const int distance = std::abs (a.getRed() - b.getRed()) + std::abs (a.getGreen() - b.getGreen()) +
                             std::abs (a.getBlue() - b.getBlue());
        // The three channel differences can add up to 765. Scaling blends neighbouring pixels, so
        // a sum below 90 counts as the same colour.
        EXPECT_LT (distance, 90) << centre.toString();
    }
}

// The height is rounded: 501 times 1.5 is 751.5 and gives 752, and 501 times 0.8 is 400.8 and
// gives 401.
INSTANTIATE_TEST_SUITE_P (Sizes, HostedEditorScale,
                          testing::Values (ScaleCase{"xl", 1.5f, 1920, 752}, ScaleCase{"xs", 0.8f, 1024, 401}),
                          [] (const testing::TestParamInfo<ScaleCase>& info)
                          { return std::string (info.param.guiSize); });

TEST_F (HostedEditor, OpensAndClosesFiftyTimesWhileAudioRuns)
{
    std::atomic<bool> running{true};
    std::atomic<int> blocks{0};
    std::thread audio (
        [&]
        {
            juce::AudioBuffer<float> buffer (2, 512);
            juce::MidiBuffer midi;
            while (running)
            {
                for (int c = 0; c < 2; ++c)
                    for (int n = 0; n < 512; ++n)
                        buffer.setSample (c, n, 0.25f * (float) std::sin (0.01 * n));
                instance->processBlock (buffer, midi);
                ++blocks;
                std::this_thread::sleep_for (std::chrono::milliseconds (2));
            }
        });

    ASSERT_NE (openEditor(), nullptr);
    ASSERT_GT (TestHost::countHostWindows(), 0) << "the host's windows cannot be counted";
    closeEditor();
    const int windowsAfterFirst = TestHost::countHostWindows();
    long residentAfterFew = 0;
    for (int cycle = 1; cycle < 50; ++cycle)
    {
        ASSERT_NE (openEditor(), nullptr) << cycle;
        EXPECT_EQ (editor->getWidth(), 1280);
        closeEditor();
        if (cycle == 5)
            residentAfterFew = TestHost::residentKilobytes();
    }
    running = false;
    audio.join();

    EXPECT_GT (blocks.load(), 50);
    ASSERT_GT (residentAfterFew, 0) << "the resident memory cannot be read";
    // Under load the X server may still hold a window of the first cycle when that count is taken, so
    // the count may fall; and the last cycle's window may not be gone yet, so give the server a few
    // seconds. A window left by each cycle would still be there.
    int windows = TestHost::countHostWindows();
    for (int wait = 0; wait < 50 && windows > windowsAfterFirst; ++wait)
    {
        TestHost::dispatch (100);
        windows = TestHost::countHostWindows();
    }
    EXPECT_LE (windows, windowsAfterFirst);
    EXPECT_EQ (instance->getActiveEditor(), nullptr);
    // Decoded pictures stay in the image cache; 45 more editors must not add up.
    EXPECT_LT (TestHost::residentKilobytes() - residentAfterFew, 16 * 1024);
}
} // namespace
