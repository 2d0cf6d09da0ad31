#include "RecordingContext.h"

#include "SharedResources.h"
#include "editor/ImageButton.h"
#include "editor/ImageMeter.h"
#include "editor/Knob.h"
#include "editor/ProductImage.h"
#include "editor/Toggle.h"
#include "editor/TransparentButton.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>

namespace
{
using Kesk::Testing::RecordingContext;
using Kesk::Testing::sourceRectangle;
using Draws = std::vector<RecordingContext::ImageDraw>;

// Calls paint directly, so visibility, position in a parent and child components play no part. The
// returned copy outlives the recording context.
Draws paintOf (juce::Component& control)
{
    RecordingContext context;
    juce::Graphics g (context);
    control.paint (g);
    return context.images;
}

// Expects exactly one picture drawn: `source` of `picture` into (0, 0, width, height).
void expectDrawn (const Draws& draws, const juce::Image& picture, juce::Rectangle<int> source, int width, int height)
{
    // Must be an ASSERT: going on with an empty list would read draws[0] out of bounds.
    ASSERT_EQ (draws.size(), 1u);
    EXPECT_EQ (sourceRectangle (draws[0].image, picture), source);
    // Sends a rectangle of the source's size through the recorded transform to find where it
    // lands. A 192 pixel frame drawn into 96 pixels needs a scale of 0.5 and no offset.
    const auto destination = juce::Rectangle<float> (0.0f, 0.0f, (float) source.getWidth(), (float) source.getHeight())
                                 .transformedBy (draws[0].transform);
    EXPECT_EQ (destination, juce::Rectangle<float> (0.0f, 0.0f, (float) width, (float) height));
}

// Counts repaints without a window: a component's repaint first invalidates its cached image.
struct RepaintCounter : juce::CachedComponentImage
{
    explicit RepaintCounter (int& c)
        : count (c)
    {
    }
    void paint (juce::Graphics&) override {}
    // Counts the request, then returns false, which tells the component to go no further with the
    // repaint.
    bool invalidateAll() override { return ++count, false; }
    bool invalidate (const juce::Rectangle<int>&) override { return ++count, false; }
    void releaseResources() override {}
    int& count;
};

// Builds a single click that has not moved: the press position equals the current one and the drag
// flag is false. The target is both the event component and the originator.
juce::MouseEvent mouseEvent (juce::Component& target, juce::ModifierKeys mods)
{
    const juce::Point<float> at (10.0f, 10.0f);
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at, mods,
                             juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &target, &target, now, at,
                             now, 1, false);
}

const juce::ModifierKeys leftButton (juce::ModifierKeys::leftButtonModifier);
const juce::ModifierKeys rightButton (juce::ModifierKeys::rightButtonModifier);

class ControlTest : public testing::Test
{
protected:
    void watchRepaints (juce::Component& c)
    {
        // A hidden component drops its repaints before they reach the cached image, so it must be
        // visible to be counted.
        c.setVisible (true);
        // The component takes ownership of the counter. Showing it and installing the counter can
        // themselves request repaints, so the count is cleared last.
        c.setCachedComponentImage (new RepaintCounter (repaints));
        repaints = 0;
    }

    juce::ScopedJuceInitialiser_GUI framework;
    int repaints = 0;
};

//==============================================================================
struct KnobCase
{
    double lo, hi, value;
    int frame;
};

// GoogleTest finds this overload by argument type and uses it to name the case in its output,
// instead of dumping the bytes of the struct.
void PrintTo (const KnobCase& c, std::ostream* os)
{
    *os << "range " << c.lo << ".." << c.hi << " at " << c.value << " -> frame " << c.frame;
}

class KnobFrames : public ControlTest, public testing::WithParamInterface<KnobCase>
{
};

TEST_P (KnobFrames, ShowsTheTruncatedFrameOfItsValue)
{
    Kesk::Knob knob ("KnobBlue_png", {82, 106, 96, 96});
    knob.setRange (GetParam().lo, GetParam().hi);
    knob.setValue (GetParam().value, juce::dontSendNotification);
    // The value's place in its range picks one of the frames 0 to 100. For 0 in -1..1 that is
    // halfway, frame 50, so the source starts at 50 * 192 = 9600. The fraction is cut off, not
    // rounded.
    expectDrawn (paintOf (knob), Kesk::loadProductImage ("KnobBlue_png"), {0, GetParam().frame * 192, 192, 192}, 96,
                 96);
}

// 100 / 1 * 0.29 lies just below 29; (100 / 10) * 2.9 is 29 exactly, which the other order would miss.
INSTANTIATE_TEST_SUITE_P (Values, KnobFrames,
                          testing::Values (KnobCase{0, 1, 0.0, 0}, KnobCase{0, 1, 0.5, 50}, KnobCase{0, 1, 1.0, 100},
                                           KnobCase{0, 1, 0.29, 28}, KnobCase{0, 10, 2.9, 29},
                                           KnobCase{-1, 1, 0.0, 50}));

TEST_F (ControlTest, KnobStartsAsAFilmstripSliderWithTheFrameworkDefaults)
{
    Kesk::Knob knob ("KnobSilverA_png", {199, 106, 96, 96});
    EXPECT_EQ (knob.getSliderStyle(), juce::Slider::RotaryHorizontalVerticalDrag);
    EXPECT_EQ (knob.getTextBoxPosition(), juce::Slider::NoTextBox);
    EXPECT_EQ (knob.getMinimum(), 0.0);
    EXPECT_EQ (knob.getMaximum(), 10.0);
    EXPECT_EQ (knob.getBounds(), juce::Rectangle<int> (199, 106, 96, 96));
    EXPECT_EQ (knob.drawBounds, juce::Rectangle<int> (199, 106, 96, 96));
    // 101 frames let both ends of the range have their own picture, 0 and 100. The frames are
    // twice the control's 96 pixels, so they are drawn at half size.
    EXPECT_EQ (knob.numFrames, 101);
    EXPECT_EQ (knob.frameWidth, 192);
    EXPECT_EQ (knob.frameHeight, 192);
    // With snapping off, snapValue must hand the value back unchanged.
    EXPECT_EQ (knob.snapEnabled, 0);
    EXPECT_DOUBLE_EQ (knob.snapValue (0.123, juce::Slider::absoluteDrag), 0.123);
    EXPECT_TRUE (knob.caption.isEmpty());
}

TEST_F (ControlTest, KnobDrawsAtItsConstructionSizeAfterAResize)
{
    Kesk::Knob knob ("KnobBlue_png", {0, 0, 96, 96});
    knob.setRange (0.0, 1.0);
    knob.setValue (1.0, juce::dontSendNotification);
    knob.setBounds (10, 10, 150, 120);
    // The new bounds are 150 by 120, yet the picture keeps the 96 by 96 of construction and stays
    // at the top left corner. The maximum value selects the last frame, which starts at 19200.
    expectDrawn (paintOf (knob), Kesk::loadProductImage ("KnobBlue_png"), {0, 100 * 192, 192, 192}, 96, 96);
}

TEST_F (ControlTest, KnobWithoutPictureDrawsNothingAndStillWorks)
{
    Kesk::Knob knob ("KnobGold_png", {5, 6, 96, 96});
    // No picture is found under this name. The frame sizes must then be zero and painting must be
    // skipped, while mouse handling and values keep working.
    EXPECT_FALSE (knob.filmstrip.isValid());
    EXPECT_EQ (knob.frameWidth, 0);
    EXPECT_EQ (knob.frameHeight, 0);
    EXPECT_TRUE (paintOf (knob).empty());
    EXPECT_EQ (knob.getBounds(), juce::Rectangle<int> (5, 6, 96, 96));
    EXPECT_TRUE (knob.hitTest (48, 48));
    int dragStarts = 0;
    knob.onDragStart = [&] { ++dragStarts; };
    knob.mouseDown (mouseEvent (knob, leftButton));
    knob.mouseUp (mouseEvent (knob, leftButton));
    EXPECT_EQ (dragStarts, 1);
    // 7.5 fits the default range of 0 to 10, so it is stored without being limited.
    knob.setValue (7.5);
    EXPECT_EQ (knob.getValue(), 7.5);
}

TEST_F (ControlTest, KnobCallsRightButtonHooksAndAlwaysPassesTheEventOn)
{
    Kesk::Knob knob ("KnobBlue_png", {0, 0, 96, 96});
    int downs = 0, ups = 0, dragStarts = 0, dragEnds = 0;
    knob.onDragStart = [&] { ++dragStarts; };
    knob.onDragEnd = [&] { ++dragEnds; };

    // Without hooks a right click is a plain slider click.
    knob.mouseDown (mouseEvent (knob, rightButton));
    knob.mouseUp (mouseEvent (knob, rightButton));
    EXPECT_EQ (dragStarts, 1);

    // Adding 100 for an event without the right button makes a wrongly forwarded event show up as
    // an odd count, not as a plausible one.
    knob.onRightMouseDown = [&] (const juce::MouseEvent& e) { downs += e.mods.isRightButtonDown() ? 1 : 100; };
    knob.onRightMouseUp = [&] (const juce::MouseEvent&) { ++ups; };
    knob.mouseDown (mouseEvent (knob, leftButton));
    knob.mouseUp (mouseEvent (knob, leftButton));
    EXPECT_EQ (downs, 0);
    EXPECT_EQ (ups, 0);
    knob.mouseDown (mouseEvent (knob, rightButton));
    knob.mouseUp (mouseEvent (knob, rightButton));
    EXPECT_EQ (downs, 1);
    EXPECT_EQ (ups, 1);
    // One right click before the hooks were set, one left and one right after: the slider saw all
    // three, so the hooks do not swallow the event.
    EXPECT_EQ (dragStarts, 3);
    EXPECT_EQ (dragEnds, 3);
}

// Reports, as it is destroyed, whether its knob still draws with it.
struct ProbeLookAndFeel : juce::LookAndFeel_V4
{
    ProbeLookAndFeel (juce::Component& c, bool& inUse)
        : owner (c)
        , stillInUse (inUse)
    {
    }
    // Runs while the knob is being destroyed, when its component base still exists and can be
    // asked. If the knob had not let go of this object first, getLookAndFeel would still return
    // it.
    ~ProbeLookAndFeel() override { stillInUse = &owner.getLookAndFeel() == this; }
    juce::Component& owner;
    bool& stillInUse;
};

TEST_F (ControlTest, KnobReleasesItsOwnLookAndFeelBeforeDestroyingIt)
{
    // Starts as true so that the test also fails if the probe is never destroyed.
    bool stillInUse = true;
    auto knob = std::make_unique<Kesk::Knob> ("KnobBlue_png", juce::Rectangle<int> (0, 0, 96, 96));
    knob->customLookAndFeel = std::make_unique<ProbeLookAndFeel> (*knob, stillInUse);
    knob->setLookAndFeel (knob->customLookAndFeel.get());
    ASSERT_EQ (&knob->getLookAndFeel(), knob->customLookAndFeel.get());
    knob.reset();
    EXPECT_FALSE (stillInUse);
}

//==============================================================================
struct RowCase
{
    bool onInSecondRow, on;
    int row;
};

void PrintTo (const RowCase& c, std::ostream* os)
{
    *os << "onInSecondRow " << c.onInSecondRow << ", on " << c.on << " -> row " << c.row;
}

class ToggleRows : public ControlTest, public testing::WithParamInterface<RowCase>
{
};

TEST_P (ToggleRows, ShowsTheRowOfItsState)
{
    Kesk::Toggle power ("PowerLed_png", {115, 60, 28, 28});
    power.onInSecondRow = GetParam().onInSecondRow;
    power.setToggleState (GetParam().on, juce::dontSendNotification);
    // Row 1 is shown when the toggle state equals onInSecondRow, row 0 when they differ. With
    // false and off they are equal, so the source starts at 1 * 56.
    expectDrawn (paintOf (power), Kesk::loadProductImage ("PowerLed_png"), {0, GetParam().row * 56, 56, 56}, 28, 28);
}

INSTANTIATE_TEST_SUITE_P (States, ToggleRows,
                          testing::Values (RowCase{true, true, 1}, RowCase{true, false, 0}, RowCase{false, true, 0},
                                           RowCase{false, false, 1}));

TEST_F (ControlTest, ToggleDrawsTheChosenColumnOfATwoColumnGrid)
{
    Kesk::Toggle led ("Led_png", {235, 60, 28, 28});
    EXPECT_EQ (led.getName(), juce::String());
    EXPECT_EQ (led.frameWidth, 112);
    EXPECT_EQ (led.frameHeight, 56);
    // Splitting into columns divides the width only: 112 / 2 = 56, while the two rows keep their
    // height of 56. Column and row then pick the source independently, so column 1 switched on
    // starts at (56, 56).
    led.setImageColumns (2);
    led.onInSecondRow = true;
    EXPECT_EQ (led.frameWidth, 56);
    EXPECT_EQ (led.frameHeight, 56);
    const auto grid = Kesk::loadProductImage ("Led_png");
    led.setToggleState (true, juce::dontSendNotification);
    expectDrawn (paintOf (led), grid, {0, 56, 56, 56}, 28, 28);
    led.setImageColumn (1);
    expectDrawn (paintOf (led), grid, {56, 56, 56, 56}, 28, 28);
    led.setToggleState (false, juce::dontSendNotification);
    expectDrawn (paintOf (led), grid, {56, 0, 56, 56}, 28, 28);
}

// Setting the number of columns recomputes the frame width but asks for no repaint. Choosing a
// column asks for one, and only if the number differs from the stored one; column 0 is already the
// initial choice.
TEST_F (ControlTest, OnlyAChangedColumnRepaintsTheToggle)
{
    Kesk::Toggle led ("MeterLed_png", {1033, 158, 19, 19});
    watchRepaints (led);
    led.setImageColumns (2);
    EXPECT_EQ (repaints, 0);
    EXPECT_EQ (led.frameWidth, 38);
    led.setImageColumn (0);
    EXPECT_EQ (repaints, 0);
    led.setImageColumn (1);
    EXPECT_EQ (repaints, 1);
    EXPECT_EQ (led.imageColumn, 1);
    led.setImageColumn (1);
    EXPECT_EQ (repaints, 1);
}

TEST_F (ControlTest, ToggleWithoutPictureDrawsNothingAndStillClicks)
{
    // The resource names used here end in _png, so this spelling finds no picture. Dividing the
    // zero width into two columns must leave it at zero.
    Kesk::Toggle toggle ("Led.png", {0, 0, 28, 28});
    toggle.setImageColumns (2);
    EXPECT_EQ (toggle.frameWidth, 0);
    EXPECT_EQ (toggle.frameHeight, 0);
    EXPECT_TRUE (paintOf (toggle).empty());
    toggle.setVisible (true); // a hidden button ignores the mouse
    // The mouse methods are public in Component, so the events are sent through that type. Press
    // and release together make the click that flips the state.
    auto& component = static_cast<juce::Component&> (toggle);
    component.mouseDown (mouseEvent (toggle, leftButton));
    component.mouseUp (mouseEvent (toggle, leftButton));
    EXPECT_TRUE (toggle.getToggleState());
}

TEST_F (ControlTest, ToggleDoubleClickCallsItsHookThenPressesTheButton)
{
    Kesk::Toggle toggle ("Led_png", {0, 0, 28, 28});
    toggle.setVisible (true);
    // Starts as true so that a hook that is never called cannot pass for one that ran before the
    // press.
    bool wasDownInHook = true;
    int calls = 0;
    toggle.onDoubleClick = [&] (const juce::MouseEvent&)
    {
        ++calls;
        wasDownInHook = toggle.isDown();
    };
    // The hook must run first: it sees the button still up, and the button is down only when the
    // call returns.
    toggle.mouseDoubleClick (mouseEvent (toggle, leftButton));
    EXPECT_EQ (calls, 1);
    EXPECT_FALSE (wasDownInHook);
    EXPECT_TRUE (toggle.isDown());
}

//==============================================================================
juce::Image bannerStrip()
{
    // ImageCache hands back its cached picture for the same bytes, so the button's image and the
    // one a test compares with can share their pixels.
    return juce::ImageCache::getFromMemory (SharedResources::banner_png, SharedResources::banner_pngSize);
}

class ImageButtonStates : public ControlTest,
                          public testing::WithParamInterface<std::pair<juce::Button::ButtonState, int>>
{
};

TEST_P (ImageButtonStates, ShowsThePressedFrameOnlyWhileHeldDown)
{
    Kesk::ImageButton banner ({}, {});
    // Two frames in a strip 108 pixels high make frames of 54, so the pressed frame starts at 54.
    // Hovering has no picture of its own and shares frame 0 with the normal state.
    banner.setImage (bannerStrip(), 2);
    banner.setBounds (2, 474, 171, 27);
    banner.setState (GetParam().first);
    expectDrawn (paintOf (banner), bannerStrip(), {0, GetParam().second * 54, 342, 54}, 171, 27);
}

INSTANTIATE_TEST_SUITE_P (States, ImageButtonStates,
                          testing::Values (std::make_pair (juce::Button::buttonNormal, 0),
                                           std::make_pair (juce::Button::buttonOver, 0),
                                           std::make_pair (juce::Button::buttonDown, 1)));

TEST_F (ControlTest, ImageButtonTakesAStripAndRepaints)
{
    Kesk::ImageButton button ({}, {});
    EXPECT_EQ (button.getName(), "ImageButton");
    EXPECT_EQ (button.getButtonText(), "ImageButton");
    EXPECT_EQ (button.numFrames, 1);
    EXPECT_EQ (button.frameWidth, 0);
    EXPECT_EQ (button.frameHeight, 0);
    EXPECT_TRUE (paintOf (button).empty());

    watchRepaints (button);
    const auto strip =
        juce::ImageCache::getFromMemory (SharedResources::settings_png, SharedResources::settings_pngSize);
    button.setImage (strip, 2);
    EXPECT_EQ (repaints, 1);
    EXPECT_EQ (button.numFrames, 2);
    EXPECT_EQ (button.frameWidth, 46);
    EXPECT_EQ (button.frameHeight, 54);
    // An empty picture with a frame count of 2 must bring the frame sizes back to zero and not
    // keep those of the old strip.
    button.setImage ({}, 2);
    EXPECT_EQ (button.frameWidth, 0);
    EXPECT_EQ (button.frameHeight, 0);
}

TEST_F (ControlTest, ImageButtonConstructedWithAPictureShowsItWhole)
{
    Kesk::ImageButton button (bannerStrip(), {0, 0, 171, 54});
    EXPECT_EQ (button.getBounds(), juce::Rectangle<int> (0, 0, 171, 54));
    // A picture passed to the constructor counts as one frame, so the full 108 pixels are used
    // until setImage gives another count.
    EXPECT_EQ (button.frameHeight, 108);
    expectDrawn (paintOf (button), bannerStrip(), {0, 0, 342, 108}, 171, 54);
}

TEST_F (ControlTest, TransparentButtonDrawsNothingInAnyState)
{
    Kesk::TransparentButton button;
    button.setBounds (979, 390, 146, 45);
    EXPECT_EQ (button.getName(), "TransparentButton");
    for (auto state : {juce::Button::buttonNormal, juce::Button::buttonOver, juce::Button::buttonDown})
    {
        button.setState (state);
        // Uses its own context instead of paintOf because the count of other drawings is needed
        // too: fills, lines or text would not appear in the image list.
        RecordingContext context;
        juce::Graphics g (context);
        static_cast<juce::Component&> (button).paint (g);
        EXPECT_TRUE (context.images.empty());
        EXPECT_EQ (context.otherDrawings, 0);
    }
}

//==============================================================================
struct MeterCase
{
    double value;
    int frame, invertedFrame;
};

void PrintTo (const MeterCase& c, std::ostream* os)
{
    *os << c.value << " -> frame " << c.frame << ", inverted " << c.invertedFrame;
}

class MeterFrames : public ControlTest, public testing::WithParamInterface<MeterCase>
{
};

TEST_P (MeterFrames, ShowsTheTruncatedFrameOfItsLevel)
{
    // 0.57 * 100 lies just below 57 in floating point, so the frame is 56. Inverting subtracts
    // that frame from 100 and gives 44; inverting the level before truncating would give 43.
    // Levels outside 0 to 1 end at the first or last frame.
    Kesk::ImageMeter meter ("VUMeter_png", {952, 38, 202, 115});
    meter.setValue (GetParam().value);
    const auto strip = Kesk::loadProductImage ("VUMeter_png");
    expectDrawn (paintOf (meter), strip, {0, GetParam().frame * 230, 404, 230}, 202, 115);
    // Changing the flag alone is enough for the next paint, because the frame is worked out while
    // painting and not stored by setValue.
    meter.inverted = true;
    expectDrawn (paintOf (meter), strip, {0, GetParam().invertedFrame * 230, 404, 230}, 202, 115);
}

INSTANTIATE_TEST_SUITE_P (Levels, MeterFrames,
                          testing::Values (MeterCase{0.0, 0, 100}, MeterCase{0.57, 56, 44}, MeterCase{0.5, 50, 50},
                                           MeterCase{1.0, 100, 0}, MeterCase{1.7, 100, 0}, MeterCase{-0.2, 0, 100}));

TEST_F (ControlTest, MeterStartsAtZeroWithItsStrip)
{
    Kesk::ImageMeter meter ("VUMeter_png", {952, 38, 202, 115});
    EXPECT_EQ (meter.getBounds(), juce::Rectangle<int> (952, 38, 202, 115));
    EXPECT_EQ (meter.value, 0.0);
    EXPECT_FALSE (meter.inverted);
    EXPECT_EQ (meter.numFrames, 101);
    EXPECT_EQ (meter.frameWidth, 404);
    EXPECT_EQ (meter.frameHeight, 230);
    EXPECT_EQ (meter.label, nullptr);
    EXPECT_FALSE (meter.formatter);
}

TEST_F (ControlTest, MeterClampsAndRepaintsOnlyForANewValue)
{
    Kesk::ImageMeter meter ("VUMeter_png", {0, 0, 202, 115});
    watchRepaints (meter);
    const double eps = std::numeric_limits<double>::epsilon();
    struct Step
    {
        double input, stored;
        bool repaints;
    };
    // The order of the steps matters, since each input is compared with the value the step before
    // left behind. The 1.0 step is quiet only because 1.7 was stored as 1. The step just above 0.5
    // leaves 0.5 itself in place, so the next one is measured from 0.5 and not from a value that
    // has crept upwards.
    const Step steps[] = {
        {1.7, 1.0, true}, // clamped
        {1.7, 1.0, true}, // compared unclamped with the stored 1
        {1.0, 1.0, false},
        {-0.2, 0.0, true},
        {1.0e-310, 0.0, false}, // within the smallest normal double
        {1.0e-300, 1.0e-300, true},
        {0.5, 0.5, true},
        {0.5 * (1.0 + eps), 0.5, false}, // within epsilon times the larger magnitude
        {0.5 + 2.0 * eps, 0.5 + 2.0 * eps, true},
        {std::numeric_limits<double>::infinity(), 1.0, true},
        {std::numeric_limits<double>::infinity(), 1.0, true},
    };
    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.input);
        // Cleared for each step, so the check below tells one repaint from several and does not
        // add up earlier ones.
        repaints = 0;
        meter.setValue (step.input);
        EXPECT_EQ (meter.value, step.stored);
        EXPECT_EQ (repaints, step.repaints ? 1 : 0);
    }
}

TEST_F (ControlTest, MeterOfNoNumberDrawsNothing)
{
    Kesk::ImageMeter meter ("VUMeter_png", {0, 0, 202, 115});
    meter.setValue (std::nan (""));
    // NaN passes through the clamp and is stored as it is. Painting has to stop before it picks a
    // frame, because converting NaN to an integer is undefined in C++.
    EXPECT_TRUE (std::isnan (meter.value));
    EXPECT_TRUE (paintOf (meter).empty());
}

TEST_F (ControlTest, MeterWritesItsLabelThroughTheFormatter)
{
    Kesk::ImageMeter meter ("VUMeter_png", {0, 0, 202, 115});
    juce::Label label;
    meter.label = &label;
    meter.setValue (0.25);
    // Without a formatter the label still gets some text; its wording is left open here.
    EXPECT_TRUE (label.getText().isNotEmpty());
    meter.formatter = [] (double v) { return "level " + juce::String (v, 2); };
    meter.setValue (2.0);
    // The formatter receives the stored value, already limited to 1, and not the 2.0 passed in.
    EXPECT_EQ (label.getText(), "level 1.00");
}

TEST_F (ControlTest, MeterWithoutPictureDrawsNothingAndKeepsItsValue)
{
    // Resource names are case-sensitive, so this spelling finds no strip. The value is still
    // stored, since setValue does not depend on having a picture.
    Kesk::ImageMeter meter ("vumeter_png", {0, 0, 202, 115});
    EXPECT_EQ (meter.frameWidth, 0);
    EXPECT_EQ (meter.frameHeight, 0);
    meter.setValue (0.4);
    EXPECT_EQ (meter.value, 0.4);
    EXPECT_TRUE (paintOf (meter).empty());
}
} // namespace
