// The knob filmstrips against the framework's rotary mapping: frame k must point where the slider puts
// value k / 100, so that in the circular mode the drawn pointer stays under the mouse.
#include "RecordingContext.h"

#include "editor/Knob.h"
#include "editor/ProductImage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
using Kesk::Testing::RecordingContext;
using Kesk::Testing::sourceRectangle;

constexpr int frameSize = 192;
constexpr double pi = juce::MathConstants<double>::pi;

juce::Colour sampleAt (const juce::Image::BitmapData& data, double x, double y)
{
    const int x0 = (int) std::floor (x), y0 = (int) std::floor (y);
    const float fx = (float) (x - x0), fy = (float) (y - y0);
    const auto top = data.getPixelColour (x0, y0).interpolatedWith (data.getPixelColour (x0 + 1, y0), fx);
    const auto bottom = data.getPixelColour (x0, y0 + 1).interpolatedWith (data.getPixelColour (x0 + 1, y0 + 1), fx);
    return top.interpolatedWith (bottom, fy);
}

int distance (juce::Colour a, juce::Colour b)
{
    return std::abs (a.getRed() - b.getRed()) + std::abs (a.getGreen() - b.getGreen()) +
           std::abs (a.getBlue() - b.getBlue());
}

// The pointer's angle in degrees clockwise from up. The cap's shading stays put while the knob turns, so
// on the cap a frame differs from frames pointing elsewhere only under its pointer (and its fainter
// shadow, which the half-height threshold leaves out). The angle is the weighted mean over that band.
double pointerAngle (const juce::Image& strip, int frame)
{
    // Two frames whose pointers stand at least 89 degrees from this one's and from each other's.
    const int others[2] = {(frame + 35) % 101, (frame + 70) % 101};
    const auto frameOf = [&strip] (int k) { return strip.getClippedImage ({0, k * frameSize, frameSize, frameSize}); };
    const auto shown = frameOf (frame), firstOther = frameOf (others[0]), secondOther = frameOf (others[1]);
    const juce::Image::BitmapData a (shown, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData b (firstOther, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData c (secondOther, juce::Image::BitmapData::readOnly);

    constexpr int steps = 1440; // quarter degrees
    std::vector<double> difference (steps, 0.0);
    const double centre = frameSize / 2.0 - 0.5; // pixel k's centre lies at k + 0.5
    for (int i = 0; i < steps; ++i)
    {
        const double angle = 2.0 * pi * i / steps;
        for (double radius = 24.0; radius <= 44.0; radius += 1.0) // on the cap, inside the skirt
        {
            const double x = centre + radius * std::sin (angle), y = centre - radius * std::cos (angle);
            const auto p = sampleAt (a, x, y);
            difference[(size_t) i] += std::min (distance (p, sampleAt (b, x, y)), distance (p, sampleAt (c, x, y)));
        }
    }
    const double peak = *std::max_element (difference.begin(), difference.end());
    const int peakAt = (int) (std::max_element (difference.begin(), difference.end()) - difference.begin());
    double sum = 0.0, weight = 0.0;
    for (int d = -80; d <= 80; ++d) // 20 degrees either side of the peak
    {
        const double w = std::max (0.0, difference[(size_t) ((peakAt + d + steps) % steps)] - 0.5 * peak);
        sum += w * (peakAt + d) * 360.0 / steps;
        weight += w;
    }
    double degrees = sum / weight;
    while (degrees > 180.0)
        degrees -= 360.0;
    return degrees;
}

// Degrees clockwise from up at which the slider puts `value`.
double sliderAngle (juce::Slider& slider, double value)
{
    const auto rotary = slider.getRotaryParameters();
    const double proportion = slider.valueToProportionOfLength (value);
    double degrees = juce::radiansToDegrees (rotary.startAngleRadians +
                                             proportion * (rotary.endAngleRadians - rotary.startAngleRadians));
    while (degrees > 180.0)
        degrees -= 360.0;
    return degrees;
}

class KnobArtwork : public testing::TestWithParam<const char*>
{
protected:
    juce::ScopedJuceInitialiser_GUI framework;
    const juce::Image strip = Kesk::loadProductImage (GetParam());
};

TEST_P (KnobArtwork, PointsAtTheEndsAndTheTopOfA288DegreeArc)
{
    ASSERT_EQ (strip.getBounds(), juce::Rectangle<int> (0, 0, 192, 101 * 192));
    const struct
    {
        int frame;
        double degrees;
    } cases[] = {{0, -144.0}, {50, 0.0}, {100, 144.0}};
    for (const auto& c : cases)
        EXPECT_NEAR (pointerAngle (strip, c.frame), c.degrees, 1.0) << "frame " << c.frame;
}

TEST_P (KnobArtwork, EveryFramePointsWhereTheSliderPutsItsValue)
{
    Kesk::Knob knob (GetParam(), {0, 0, 96, 96});
    knob.setRange (0.0, 1.0); // what every parameter attachment of this product gives
    for (const int frame : {0, 5, 10, 25, 29, 40, 50, 60, 75, 90, 95, 100})
        EXPECT_NEAR (pointerAngle (strip, frame), sliderAngle (knob, frame / 100.0), 1.0) << "frame " << frame;
}

// Circular mode as a user meets it: a press at some angle around the knob sets the value there, and
// the frame drawn for that value points at the press.
TEST_P (KnobArtwork, CircularModeDrawsThePointerUnderTheMouse)
{
    Kesk::Knob knob (GetParam(), {0, 0, 96, 96});
    knob.setRange (0.0, 1.0);
    knob.setSliderStyle (juce::Slider::Rotary);
    for (const double mouseDegrees : {-143.0, -100.0, -45.5, -0.5, 10.0, 62.3, 120.0, 143.5})
    {
        const double a = juce::degreesToRadians (mouseDegrees);
        const juce::Point<float> at ((float) (48.0 + 30.0 * std::sin (a)), (float) (48.0 - 30.0 * std::cos (a)));
        const auto now = juce::Time::getCurrentTime();
        const juce::MouseEvent press (juce::Desktop::getInstance().getMainMouseSource(), at,
                                      juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
                                      juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &knob, &knob,
                                      now, at, now, 1, false);
        knob.mouseDown (press);
        knob.mouseUp (press);

        RecordingContext context;
        juce::Graphics g (context);
        knob.paint (g);
        ASSERT_EQ (context.images.size(), 1u);
        const int frame = sourceRectangle (context.images[0].image, strip).getY() / frameSize;
        // The frame is the value truncated to hundredths: it may trail the mouse by one step of 2.88 degrees.
        const double drawn = pointerAngle (strip, frame);
        EXPECT_LE (drawn, mouseDegrees + 1.0) << "mouse at " << mouseDegrees << ", frame " << frame;
        EXPECT_GE (drawn, mouseDegrees - 2.88 - 1.0) << "mouse at " << mouseDegrees << ", frame " << frame;
    }
}

INSTANTIATE_TEST_SUITE_P (Strips, KnobArtwork,
                          testing::Values ("KnobBlue_png", "KnobBlueDisabled_png", "KnobSilverA_png"),
                          [] (const testing::TestParamInfo<const char*>& info) {
                              return juce::String (info.param).upToFirstOccurrenceOf ("_", false, false).toStdString();
                          });
} // namespace
