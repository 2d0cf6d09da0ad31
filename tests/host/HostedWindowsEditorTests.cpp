// The editor in the test host on Windows (here under Wine): a host's window opens it, the screen shows
// it, the window closes it. Both Windows bundles, the 32-bit one included (it needs Wine's 32-bit GL).
#include "TestHost.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace Kesk::TestHost
{
std::vector<std::uint32_t> grabWindowPixels (void* window, int& width, int& height);
}

using namespace Kesk;

namespace
{
juce::Image imageOf (const std::vector<std::uint32_t>& pixels, int width, int height)
{
    if (pixels.empty())
        return {};
    juce::Image image (juce::Image::ARGB, width, height, false);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixelAt (x, y, juce::Colour (pixels[(size_t) (y * width + x)]));
    return image;
}

juce::Image grab (juce::Component& window)
{
    return TestHost::grabUntilSteady (
        [&window]
        {
            int width = 0, height = 0;
            const auto pixels = TestHost::grabWindowPixels (window.getPeer()->getNativeHandle(), width, height);
            return imageOf (pixels, width, height);
        });
}

TEST (HostedWindowsEditor, OpensAt1280x501IsShownAndClosesCleanly)
{
    TestHost::Host host;
    ASSERT_TRUE (host.found()) << TestHost::pluginPath();
    juce::String error;
    auto instance = host.createInstance (48000.0, 512, error);
    ASSERT_NE (instance, nullptr) << error;
    instance->setPlayConfigDetails (2, 2, 48000.0, 512);
    instance->prepareToPlay (48000.0, 512);
    ASSERT_TRUE (instance->hasEditor());

    std::unique_ptr<juce::AudioProcessorEditor> editor (instance->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    editor->setTopLeftPosition (0, 0);
    editor->addToDesktop (0);
    editor->setVisible (true);
    TestHost::dispatch (300);
    EXPECT_EQ (editor->getWidth(), 1280);
    EXPECT_EQ (editor->getHeight(), 501);

    const auto picture = grab (*editor);
    ASSERT_TRUE (picture.isValid());
    // Kept in the build folder, as the Linux grabs are.
    const juce::File folder (OSTREL_GRAB_DIR);
    folder.createDirectory();
    const auto file = folder.getChildFile ("editor.png");
    file.deleteFile();
    juce::FileOutputStream out (file);
    EXPECT_TRUE (out.openedOk() && juce::PNGImageFormat().writeImageToStream (picture, out));
    EXPECT_EQ (picture.getWidth(), 1280);
    EXPECT_EQ (picture.getHeight(), 501);
    // The bottom bar is black beside the banner; the background is not.
    EXPECT_EQ (picture.getPixelAt (600, 495).getARGB() & 0xffffff, 0u);
    EXPECT_NE (picture.getPixelAt (640, 20).getARGB() & 0xffffff, 0u);

    editor->setVisible (false);
    editor->removeFromDesktop();
    editor.reset();
    TestHost::dispatch (50);
    EXPECT_EQ (instance->getActiveEditor(), nullptr);
    instance->releaseResources();
    instance.reset();
    TestHost::dispatch (50);
}
} // namespace
