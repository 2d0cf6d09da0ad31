// The editor's prepared pictures: every picture is resampled once per window size to its device
// pixels and copied 1:1 afterwards, and a new size frees what the old one held.
#include "EditorFixture.h"
#include "RecordingContext.h"

#include "editor/ImageMeter.h"
#include "editor/PreparedPictures.h"

#include <cmath>
#include <set>

using namespace Kesk;
using Kesk::Testing::EditorTest;
using Kesk::Testing::RecordingContext;

namespace
{
// A picture whose every pixel and channel differs, so that any misplaced weight shows.
juce::Image ramp (juce::Image::PixelFormat format, int width, int height)
{
    juce::Image image (format, width, height, false);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixelAt (x, y,
                              juce::Colour ((juce::uint8) (17 * x + 3 * y), (juce::uint8) (200 - 9 * y),
                                            (juce::uint8) (40 + 23 * x * y % 200), (juce::uint8) 255));
    return image;
}

// The mean of `picture` over the source rectangle [x0, x1) x [y0, y1), computed pixel by pixel.
juce::Colour meanOver (const juce::Image& picture, double x0, double x1, double y0, double y1)
{
    double r = 0, g = 0, b = 0, weight = 0;
    for (int y = (int) y0; y < (int) std::ceil (y1); ++y)
        for (int x = (int) x0; x < (int) std::ceil (x1); ++x)
        {
            const double w = (std::min (x1, x + 1.0) - std::max (x0, (double) x)) *
                             (std::min (y1, y + 1.0) - std::max (y0, (double) y));
            const auto c = picture.getPixelAt (x, y);
            r += w * c.getRed(), g += w * c.getGreen(), b += w * c.getBlue(), weight += w;
        }
    return juce::Colour ((juce::uint8) juce::roundToInt (r / weight), (juce::uint8) juce::roundToInt (g / weight),
                         (juce::uint8) juce::roundToInt (b / weight));
}

int channelDistance (juce::Colour a, juce::Colour b)
{
    return std::max ({std::abs (a.getRed() - b.getRed()), std::abs (a.getGreen() - b.getGreen()),
                      std::abs (a.getBlue() - b.getBlue())});
}

TEST (AreaAveraging, EveryPixelIsTheMeanOfTheAreaItCovers)
{
    for (const auto format : {juce::Image::RGB, juce::Image::ARGB})
    {
        const auto picture = ramp (format, 13, 7);
        // A part of the picture shrunk by 2.75 across and 1.75 down.
        const auto shrunk = areaAveraged (picture, {2, 0, 11, 7}, {0.0, 0.0, 4.0, 4.0});
        ASSERT_EQ (shrunk.getBounds(), juce::Rectangle<int> (0, 0, 4, 4));
        EXPECT_EQ (shrunk.getFormat(), format);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
            {
                const auto want = meanOver (picture, 2 + x * 2.75, 2 + (x + 1) * 2.75, y * 1.75, (y + 1) * 1.75);
                EXPECT_LE (channelDistance (shrunk.getPixelAt (x, y), want), 1) << x << ", " << y;
            }
    }
}

TEST (AreaAveraging, SubPixelPlacementCoversTransparentPicturesInPartAndKeepsOpaqueOnesOpaque)
{
    // A white square spread over (0.5, 0.25) to (2.5, 2.25): three by three pixels, partly covered at the edges.
    juce::Image transparent (juce::Image::ARGB, 4, 4, true), opaque (juce::Image::RGB, 4, 4, true);
    transparent.clear (transparent.getBounds(), juce::Colours::white);
    opaque.clear (opaque.getBounds(), juce::Colours::white);
    const juce::Rectangle<double> target (0.5, 0.25, 2.0, 2.0);

    const auto a = areaAveraged (transparent, transparent.getBounds(), target);
    ASSERT_EQ (a.getBounds(), juce::Rectangle<int> (0, 0, 3, 3));
    const double coverX[] = {0.5, 1.0, 0.5}, coverY[] = {0.75, 1.0, 0.25};
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
        {
            EXPECT_NEAR (a.getPixelAt (x, y).getAlpha(), 255.0 * coverX[x] * coverY[y], 1.0) << x << ", " << y;
            EXPECT_EQ (a.getPixelAt (x, y).withAlpha ((juce::uint8) 255), juce::Colours::white) << x << ", " << y;
        }

    const auto b = areaAveraged (opaque, opaque.getBounds(), target);
    ASSERT_EQ (b.getBounds(), juce::Rectangle<int> (0, 0, 3, 3));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ (b.getPixelAt (x, y), juce::Colours::white) << x << ", " << y;
}

// The editor as its window paints it at a device scale, recorded.
RecordingContext paintAt (juce::Component& editor, float scale)
{
    RecordingContext context;
    context.scale = scale;
    juce::Graphics g (context);
    editor.paintEntireComponent (g, true);
    return context;
}

class PreparedEditorPictures : public EditorTest, public testing::WithParamInterface<float>
{
};

TEST_P (PreparedEditorPictures, EveryPictureIsCopiedAtTheDevicesOwnPixels)
{
    auto& e = openEditor();
    const float scale = GetParam();
    const auto context = paintAt (e, scale);
    // The background, the About picture, seven LEDs, nineteen knobs, the meter (its opaque part and
    // its edges apart), two VU toggles and the two bottom-bar buttons.
    EXPECT_GE (context.images.size(), 33u);
    for (const auto& draw : context.images)
    {
        // Scaled back by exactly the device scale: what is left is a plain copy.
        EXPECT_NEAR (draw.transform.mat00 * scale, 1.0f, 1.0e-5f);
        EXPECT_NEAR (draw.transform.mat11 * scale, 1.0f, 1.0e-5f);
        EXPECT_EQ (draw.transform.mat01, 0.0f);
        EXPECT_EQ (draw.transform.mat10, 0.0f);
    }
    // A knob of 96 logical pixels covers 96 * scale device pixels, plus one for a sub-pixel offset.
    // After the About picture, the background, the two bottom-bar buttons, the Power switch and six LEDs.
    const auto& knob = context.images[11];
    EXPECT_GE (knob.image.getWidth(), (int) std::floor (96 * scale));
    EXPECT_LE (knob.image.getWidth(), (int) std::ceil (96 * scale) + 1);
}

INSTANTIATE_TEST_SUITE_P (Scales, PreparedEditorPictures, testing::Values (0.8f, 0.9f, 1.0f, 1.1f, 1.5f, 3.0f));

TEST_F (EditorTest, PicturesArePreparedOncePerSizeAndTheOldSizeIsFreed)
{
    auto& e = openEditor();
    auto& pictures = e.preparedPictures;
    EXPECT_EQ (PreparedPictures::of (*e.sliders[0]), &pictures);
    EXPECT_EQ (pictures.numPrepared(), 0);

    const auto first = paintAt (e, 0.8f);
    const int count = pictures.numPrepared();
    const size_t bytes = pictures.bytesHeld();
    EXPECT_GT (count, 20);
    EXPECT_GT (bytes, (size_t) 1024 * 377 * 3); // the background at 80% at least

    // Painting again prepares nothing and copies the very same pictures.
    const auto again = paintAt (e, 0.8f);
    EXPECT_EQ (pictures.numPrepared(), count);
    EXPECT_EQ (pictures.bytesHeld(), bytes);
    ASSERT_EQ (again.images.size(), first.images.size());
    for (size_t i = 0; i < first.images.size(); ++i)
        EXPECT_EQ (again.images[i].image.getPixelData(), first.images[i].image.getPixelData()) << i;

    // Another size replaces the set; coming back builds the same set anew instead of adding to it.
    paintAt (e, 1.5f);
    EXPECT_GT (pictures.bytesHeld(), bytes);
    paintAt (e, 0.8f);
    EXPECT_EQ (pictures.numPrepared(), count);
    EXPECT_EQ (pictures.bytesHeld(), bytes);

    // At twice the logical size the pictures are shown as drawn and shared, not copied: only the meter
    // frame's opaque part gets an opaque copy.
    paintAt (e, 2.0f);
    EXPECT_GT (pictures.bytesHeld(), (size_t) 0);
    EXPECT_LT (pictures.bytesHeld(), (size_t) 404 * 230 * 3);
}

// The meter is copied in parts, its opaque middle without blending: the window must look exactly as if
// the whole prepared frame had been blended at its place.
TEST (PreparedPicturesOfAWindow, APictureCopiedInPartsLooksAsTheWholeOneBlended)
{
    juce::ScopedJuceInitialiser_GUI framework;
    juce::Component window;
    window.setBounds (0, 0, 1280, 501);
    PreparedPictures pictures (window);
    ImageMeter meter ("VUMeter_png", {952, 38, 202, 115});
    window.addAndMakeVisible (meter);
    meter.setValue (0.62);

    const auto grey = juce::Colour (0xff404850);
    juce::Image painted (juce::Image::RGB, 1024, 401, true), blended (juce::Image::RGB, 1024, 401, true);
    painted.clear (painted.getBounds(), grey);
    blended.clear (blended.getBounds(), grey);
    {
        juce::Graphics g (painted);
        g.addTransform (juce::AffineTransform::scale (0.8f));
        window.paintEntireComponent (g, true);
    }
    // 952 * 0.8 = 761.6 and 38 * 0.8 = 30.4: the frame is prepared 0.6 and 0.4 pixels into the pixel at
    // (761, 30).
    const auto frame = pictures.get (meter.image, {0, 62 * 230, 404, 230}, {0.6, 0.4, 161.6, 92.0}, 0.8f);
    EXPECT_EQ (pictures.numPrepared(), 1);
    EXPECT_EQ (frame.getBounds(), juce::Rectangle<int> (0, 0, 163, 93));
    {
        juce::Graphics g (blended);
        g.drawImageAt (frame, 761, 30);
    }
    int differing = 0;
    for (int y = 0; y < 401; ++y)
        for (int x = 0; x < 1024; ++x)
            differing += painted.getPixelAt (x, y) != blended.getPixelAt (x, y) ? 1 : 0;
    EXPECT_EQ (differing, 0);
    EXPECT_NE (painted.getPixelAt (840, 80), grey);
}

TEST_F (EditorTest, AMeterTickPreparesAtMostItsNewFrame)
{
    auto& e = openEditor();
    juce::Image window (juce::Image::RGB, 1024, 401, true);
    const auto paint = [&] (juce::Rectangle<int> area)
    {
        juce::Graphics g (window);
        g.addTransform (juce::AffineTransform::scale (0.8f));
        g.reduceClipRegion (area);
        e.paintEntireComponent (g, true);
    };
    paint (e.getLocalBounds());
    auto* meter = e.meters[0];
    std::set<int> shownFrames{0};
    for (int tick = 1; tick <= 40; ++tick)
    {
        const int before = e.preparedPictures.numPrepared();
        const double level = 0.5 + 0.45 * std::sin (0.7 * tick);
        meter->setValue (level);
        paint (meter->getBounds());
        const bool newFrame = shownFrames.insert ((int) (100.0f * level)).second;
        EXPECT_EQ (e.preparedPictures.numPrepared(), before + (newFrame ? 1 : 0)) << tick;
    }
}
} // namespace
