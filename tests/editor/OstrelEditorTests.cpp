/*
 * Opens the editor on the fixture's processor and checks its layout, the binding of controls to
 * parameters, the pictures it draws and its reaction to clicks and drags. Tests on EditorTest work
 * directly on the components: they set parameters, call handlers and compare snapshots. Those on
 * EditorOnScreen show the window and send it mouse input, so the hit areas and the stacking order
 * count too. Controls are reached by their index in the editor's sliders and buttons, whose order
 * one test fixes and the others rely on. Channel layout and sample rate are set before the editor
 * is opened.
 */
#include "EditorFixture.h"

#include "editor/ImageMeter.h"
#include "editor/Knob.h"

using namespace Kesk;
using Kesk::Testing::EditorOnScreen;
using Kesk::Testing::EditorTest;

namespace
{
// One child of the editor with its bounds. A row's position in the table is the child's index.
struct ChildPlacement
{
    // For rows 5 to 30 this is also the component ID, which is the parameter's ID, and is compared
    // as such. In the other rows it only labels a failure.
    const char* what;
    int x, y, w, h;
};

// Back to front, as the window stacks them after construction.
const ChildPlacement childPlacements[] = {
    {"about panel", 0, 0, 1280, 472},
    {"background", 0, 0, 1280, 472},
    {"banner", 2, 474, 171, 27},
    {"settings", 1234, 473, 23, 27},
    {"about hot-spot", 979, 390, 146, 45},
    {"Power", 115, 60, 28, 28},
    {"LF On", 235, 60, 28, 28},
    {"LowMidF On", 359, 60, 28, 28},
    {"MediumF On", 480, 60, 28, 28},
    {"HighMidF On", 603, 60, 28, 28},
    {"HighF On", 727, 60, 28, 28},
    {"AutoListen On", 853, 60, 28, 28},
    {"Input Gain", 82, 106, 96, 96},
    {"Output Gain", 819, 106, 96, 96},
    {"Mode", 82, 222, 96, 96},
    {"Mix", 819, 220, 96, 96},
    {"Low Filter Gain", 199, 106, 96, 96},
    {"Low Filter Freq", 199, 220, 96, 96},
    {"Low Filter Saturation", 201, 332, 96, 96},
    {"Low Medium Filter Gain", 322, 106, 96, 96},
    {"Low Medium Filter Freq", 322, 220, 96, 96},
    {"Low Medium Filter Saturation", 324, 332, 96, 96},
    {"Medium Filter Gain", 445, 106, 96, 96},
    {"Medium Filter Freq", 445, 220, 96, 96},
    {"Medium Filter Saturation", 447, 332, 96, 96},
    {"High Medium Filter Gain", 568, 106, 96, 96},
    {"High Medium Filter Freq", 568, 220, 96, 96},
    {"High Medium Filter Saturation", 570, 332, 96, 96},
    {"High Filter Gain", 691, 106, 96, 96},
    {"High Filter Freq", 691, 220, 96, 96},
    {"High Filter Saturation", 693, 332, 96, 96},
    {"VU meter", 952, 38, 202, 115},
    {"VU In", 1033, 158, 19, 19},
    {"VU Out", 1055, 158, 19, 19},
};

TEST_F (EditorTest, WindowIsTheBackgroundsHalfSizePlusTheBottomBarAndKeepsIt)
{
    auto& e = openEditor();
    // The height is the picture's 472 plus 29 for the bottom bar.
    EXPECT_EQ (e.getBounds(), juce::Rectangle<int> (0, 0, 1280, 501));
    // A host may ask for another size; the editor has to return to its own at once.
    e.setSize (900, 300);
    EXPECT_EQ (e.getBounds(), juce::Rectangle<int> (0, 0, 1280, 501));
}

TEST_F (EditorTest, ChildrenStandInOrderAtTheirBounds)
{
    auto& e = openEditor();
    // The loop below indexes the table by child, so a difference in number must stop the test
    // before it.
    ASSERT_EQ (e.getNumChildComponents(), (int) std::size (childPlacements));
    for (int i = 0; i < e.getNumChildComponents(); ++i)
    {
        const auto& want = childPlacements[i];
        EXPECT_EQ (e.getChildComponent (i)->getBounds(), juce::Rectangle<int> (want.x, want.y, want.w, want.h))
            << want.what;
        EXPECT_TRUE (e.getChildComponent (i)->isVisible()) << want.what;
    }
    // The about panel and the background have the same bounds, so the table cannot tell them
    // apart; only comparing the objects shows which of them lies behind.
    EXPECT_EQ (e.getChildComponent (0), &e.aboutPanel);
    EXPECT_EQ (e.getChildComponent (1), &e.background);
    EXPECT_EQ (e.getChildComponent (2), &e.bannerButton);
    EXPECT_EQ (e.getChildComponent (3), &e.settingsButton);
    EXPECT_EQ (e.getChildComponent (4), &e.aboutButton);
    // The seven buttons are children 5 to 11 and the nineteen knobs 12 to 30.
    for (int i = 5; i <= 30; ++i)
        EXPECT_EQ (e.getChildComponent (i)->getComponentID(), childPlacements[i].what);
    EXPECT_EQ (e.getChildComponent (31), e.meters[0]);
    EXPECT_EQ (e.getChildComponent (32), e.vuInToggle);
    EXPECT_EQ (e.getChildComponent (33), e.vuOutToggle);

    // The program selector is laid out in the bottom bar but never shown.
    EXPECT_EQ (e.presetManager.getParentComponent(), nullptr);
    EXPECT_EQ (e.presetManager.getBounds(), juce::Rectangle<int> (780, 473, 120, 20));
    EXPECT_EQ (e.aboutButton.getName(), "TransparentButton");
}

TEST_F (EditorTest, RegistriesHoldTheControlsInTheExportsOrder)
{
    auto& e = openEditor();
    // Positions in processor.parameterIds, with Power first and AutoListen last. The five in
    // between are the band switches, four apart, since each is followed by its band's three knobs.
    const std::vector<int> buttonOrder{0, 7, 11, 15, 19, 23, 3};
    // Input Gain, Output Gain, Mode and Mix come first, then three knobs per band: 8, 9 and 10
    // follow the Low band's switch at 7. Other tests count on this order when they pick a slider
    // by number.
    const std::vector<int> sliderOrder{4, 5, 1, 2, 8, 9, 10, 12, 13, 14, 16, 17, 18, 20, 21, 22, 24, 25, 26};
    ASSERT_EQ (e.buttons.size(), (int) buttonOrder.size());
    ASSERT_EQ (e.sliders.size(), (int) sliderOrder.size());
    for (int i = 0; i < e.buttons.size(); ++i)
        EXPECT_EQ (e.buttons[i]->getComponentID(), processor.parameterIds[buttonOrder[(size_t) i]]);
    for (int i = 0; i < e.sliders.size(); ++i)
        EXPECT_EQ (e.sliders[i]->getComponentID(), processor.parameterIds[sliderOrder[(size_t) i]]);
    // The LED toggles are the buttons without Power, which accounts for the shift by one: LED 0 is
    // button 1, and LED 5 is AutoListen.
    EXPECT_EQ (e.ledToggles.size(), 6);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ (e.ledToggles[i], e.buttons[i + 1]);
    EXPECT_FALSE (e.buttons.contains (e.vuInToggle));
    // The VU toggles carry no parameter ID and are in no registry, though clicking them changes
    // VUMode.
    EXPECT_TRUE (e.vuInToggle->getComponentID().isEmpty());
    EXPECT_EQ (e.choiceSliders.size(), 0);
}

TEST_F (EditorTest, ControlParameterIndexIsTheFrameworksIndex)
{
    auto& e = openEditor();
    auto* modeKnob = e.sliders[2];
    ASSERT_EQ (modeKnob->getComponentID(), "Mode");
    EXPECT_EQ (e.getControlParameterIndex (*modeKnob), 6); // registration order, not ParameterIndex 1
    EXPECT_EQ (e.getControlParameterIndex (*e.sliders[0]), 4);
    EXPECT_EQ (e.getControlParameterIndex (*e.buttons[0]), 0);
    // The answer is -1 for a component that stands for no parameter, here the background and a
    // toggle without an ID.
    EXPECT_EQ (e.getControlParameterIndex (e.background), -1);
    EXPECT_EQ (e.getControlParameterIndex (*e.vuInToggle), -1);
}

TEST_F (EditorTest, ControlForAnIndexWithoutParameterIsRegisteredButBoundToNothing)
{
    auto& e = openEditor();
    // The new controls are handed to the editor. The test keeps the pointers only to compare them
    // and does not delete them.
    auto* slider = new juce::Slider();
    e.addSliderParameter (slider, 40);
    auto* button = new juce::ToggleButton();
    e.addButtonParameter (button, 41);
    EXPECT_EQ (e.sliders.getLast(), slider);
    // The attachment list grows along with the controls even when there is nothing to bind, so the
    // two lists stay equally long.
    EXPECT_EQ (e.sliderAttachments.size(), e.sliders.size());
    EXPECT_EQ (e.buttons.getLast(), button);
    EXPECT_EQ (e.buttonAttachments.size(), e.buttons.size());
    EXPECT_TRUE (slider->isVisible());
    EXPECT_EQ (slider->getParentComponent(), &e);
    EXPECT_EQ (e.getControlParameterIndex (*slider), -1);
    // A null control is ignored: had it been added, the last entry would now be null.
    e.addSliderParameter (nullptr, 4);
    EXPECT_EQ (e.sliders.getLast(), slider);
}

TEST_F (EditorTest, ControlsAreBoundToTheirParameters)
{
    auto& e = openEditor();
    // This direction goes from parameter to control; the Mix lines below go the other way.
    parameter (InputGain).setValueNotifyingHost (0.25f);
    EXPECT_DOUBLE_EQ (e.sliders[0]->getValue(), 0.25);
    // Slider 3 is Mix. The synchronous notification makes the attachment run before setValue
    // returns, so the parameter can be read on the next line.
    e.sliders[3]->setValue (0.5, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (parameter (Mix).getValue(), 0.5f);
    parameter (LFOn).setValueNotifyingHost (0.0f);
    EXPECT_FALSE (e.buttons[1]->getToggleState());
}

TEST_F (EditorTest, PowerOffShowsTheOffBackgroundAndColumnOneAtOnce)
{
    // Power is switched off before the editor exists, so the off look must come from its state at
    // opening and not from a change it is told about.
    parameter (Power).setValueNotifyingHost (0.0f);
    auto& e = openEditor();
    EXPECT_EQ (e.background.getImage(), e.backgroundOffImage);
    EXPECT_TRUE (e.backgroundOffImage.isValid());
    // Comparing two juce::Image objects asks whether they share the same pixel data, not whether
    // they look alike.
    EXPECT_NE (e.backgroundOffImage, e.backgroundImage);
    for (auto* toggle : e.ledToggles)
        EXPECT_EQ (toggle->imageColumn, 1);
    EXPECT_EQ (e.vuInToggle->imageColumn, 1);
    EXPECT_EQ (e.vuOutToggle->imageColumn, 1);

    // Lit LEDs are drawn unlit: the band LEDs are on, yet look like the off AutoListen LED.
    const auto lit = e.createComponentSnapshot (e.ledToggles[0]->getBounds());
    const auto unlit = e.createComponentSnapshot (e.ledToggles[5]->getBounds());
    EXPECT_TRUE (e.ledToggles[0]->getToggleState());
    EXPECT_FALSE (e.ledToggles[5]->getToggleState());
    // Pixel (14, 14) is the middle of the 28 by 28 LED.
    EXPECT_EQ (lit.getPixelAt (14, 14), unlit.getPixelAt (14, 14));

    // This time the change comes while the editor is open and has to reach it by notification.
    parameter (Power).setValueNotifyingHost (1.0f);
    EXPECT_EQ (e.background.getImage(), e.backgroundImage);
    for (auto* toggle : e.ledToggles)
        EXPECT_EQ (toggle->imageColumn, 0);
    EXPECT_EQ (e.vuOutToggle->imageColumn, 0);
    EXPECT_NE (e.createComponentSnapshot (e.ledToggles[0]->getBounds()).getPixelAt (14, 14), unlit.getPixelAt (14, 14));
    // Every control stays bound while Power is off.
    EXPECT_TRUE (e.buttons[0]->getToggleState());
}

TEST_F (EditorTest, ModeKnobLooksDisabledOnlyForOneInputChannel)
{
    // The input channel count has to be in place before the editor opens, so each half of the test
    // prepares the processor first and then opens its own editor.
    processor.setPlayConfigDetails (1, 1, 48000.0, 512);
    processor.prepareToPlay (48000.0, 512);
    auto& mono = openEditor();
    const auto disabled = mono.createComponentSnapshot (mono.sliders[2]->getBounds());
    // Input Gain is taken from the mono editor on purpose. It matches the normal Mode knob below,
    // which shows that one input channel leaves this knob's picture alone.
    const auto inputGain = mono.createComponentSnapshot (mono.sliders[0]->getBounds());
    // The mono reference ends here. The snapshots are images of their own and can still be
    // compared.
    editor.reset();

    processor.setPlayConfigDetails (2, 2, 48000.0, 512);
    processor.prepareToPlay (48000.0, 512);
    auto& stereo = openEditor();
    const auto normal = stereo.createComponentSnapshot (stereo.sliders[2]->getBounds());
    // Same value, same place in the picture: only the filmstrip differs.
    EXPECT_NE (disabled.getPixelAt (48, 48), normal.getPixelAt (48, 48));
    EXPECT_EQ (normal.getPixelAt (48, 48), inputGain.getPixelAt (48, 48));
}

TEST_F (EditorTest, VuTogglesFollowHostChangesWithoutRunningTheirClickHandlers)
{
    auto& e = openEditor();
    EXPECT_TRUE (e.vuOutToggle->getToggleState()); // default "Out"
    EXPECT_FALSE (e.vuInToggle->getToggleState());

    // Counts how often a click handler runs; it has to stay at 0 while the parameter alone moves
    // the toggles.
    int clicks = 0;
    // The capture copies the existing handler before the assignment replaces it, so the new one
    // can count and then call the old one without calling itself.
    for (auto* toggle : {e.vuInToggle, e.vuOutToggle})
        toggle->onClick = [&clicks, original = toggle->onClick]
        {
            ++clicks;
            original();
        };

    // The value 0 selects In and 1 selects Out, and the two toggles must always show opposite
    // states.
    parameter (VUMode).setValueNotifyingHost (0.0f);
    EXPECT_TRUE (e.vuInToggle->getToggleState());
    EXPECT_FALSE (e.vuOutToggle->getToggleState());
    parameter (VUMode).setValueNotifyingHost (1.0f);
    EXPECT_TRUE (e.vuOutToggle->getToggleState());
    EXPECT_FALSE (e.vuInToggle->getToggleState());
    EXPECT_EQ (clicks, 0);
}

// Counts the begin and end notifications of one parameter's gestures. It registers itself on
// construction and removes itself on destruction, so the parameter has to outlive it.
class GestureCounter : public juce::AudioProcessorParameter::Listener
{
public:
    explicit GestureCounter (juce::AudioProcessorParameter& p)
        : parameter (p)
    {
        parameter.addListener (this);
    }
    ~GestureCounter() override { parameter.removeListener (this); }

    // The listener interface requires this function, but changes of value are not counted.
    void parameterValueChanged (int, float) override {}
    // The condition selects one of the two counters, and the increment applies to the one
    // selected.
    void parameterGestureChanged (int, bool starting) override { (starting ? begins : ends)++; }

    juce::AudioProcessorParameter& parameter;
    int begins = 0;
    int ends = 0;
};

TEST_F (EditorTest, VuClicksSetTheSourceAsOneGestureAndTheRadioGroupTurnsTheOtherOff)
{
    auto& e = openEditor();
    // This pointer gives the parameter's real value, not the 0 to 1 form that hosts use, and it
    // can be read again after each change.
    auto* vuMode = processor.valueTreeState.getRawParameterValue ("VUMode");
    GestureCounter gestures (parameter (VUMode));

    // A click turns the toggle on; the framework turns the other one off (and runs its handler, which
    // asks for the value the parameter already has, so nothing is sent for it).
    e.vuInToggle->setToggleState (true, juce::sendNotificationSync);
    EXPECT_EQ (vuMode->load(), 0.0f);
    EXPECT_FALSE (e.vuOutToggle->getToggleState());
    // Both toggles' handlers have run by now, yet only one gesture was sent.
    EXPECT_EQ (gestures.begins, 1);
    EXPECT_EQ (gestures.ends, 1);

    e.vuOutToggle->setToggleState (true, juce::sendNotificationSync);
    EXPECT_EQ (vuMode->load(), 1.0f);
    EXPECT_FALSE (e.vuInToggle->getToggleState());
    EXPECT_TRUE (e.vuOutToggle->getToggleState());
    EXPECT_EQ (gestures.begins, 2);
}

TEST_F (EditorTest, AutoListenSelectsTheDraggedBandAndClearsItAfterwards)
{
    auto& e = openEditor();
    parameter (AutoListenOn).setValueNotifyingHost (1.0f);
    auto* listen = processor.valueTreeState.getRawParameterValue ("Listen Band");
    GestureCounter gestures (parameter (ListenBand));

    // Every knob of a band selects that band: Gain, Freq and Saturation of band 3 are sliders 10 to 12.
    for (int slider = 10; slider <= 12; ++slider)
    {
        auto* knob = e.sliders[slider];
        // The handler is called directly, without a mouse, so this covers the selecting and
        // clearing but not the slider's own drag.
        knob->onDragStart();
        // The four general knobs are sliders 0 to 3 and each band has three, so the band is (index
        // - 4) / 3 + 1: sliders 10 to 12 all give 3.
        EXPECT_EQ (listen->load(), 3.0f) << knob->getComponentID();
        knob->onDragEnd();
        EXPECT_EQ (listen->load(), 0.0f);
    }
    // Each of the three knobs sends two gestures, one to select the band and one to clear it.
    EXPECT_EQ (gestures.begins, 6);
    EXPECT_EQ (gestures.ends, 6);

    e.sliders[18]->onDragStart(); // High Filter Saturation: band 5
    EXPECT_EQ (listen->load(), 5.0f);
    e.sliders[18]->onDragEnd();
    EXPECT_EQ (listen->load(), 0.0f);
}

TEST_F (EditorTest, WithAutoListenOffADragOnlyClearsTheListenBand)
{
    auto& e = openEditor();
    auto* listen = processor.valueTreeState.getRawParameterValue ("Listen Band");
    // setValueNotifyingHost takes a value from 0 to 1, so band 2 has to be converted first.
    parameter (ListenBand).setValueNotifyingHost (parameter (ListenBand).convertTo0to1 (2.0f));
    ASSERT_EQ (listen->load(), 2.0f);
    GestureCounter gestures (parameter (ListenBand));

    // Slider 4 belongs to band 1. That the value stays at 2 shows that the start of the drag
    // selects nothing.
    e.sliders[4]->onDragStart();
    EXPECT_EQ (listen->load(), 2.0f);
    EXPECT_EQ (gestures.begins, 0);
    // The end of a drag clears the band even though this drag did not set it, so no band can stay
    // selected once AutoListen is off.
    e.sliders[4]->onDragEnd();
    EXPECT_EQ (listen->load(), 0.0f);
    EXPECT_EQ (gestures.begins, 1);

    // Already "None": nothing reaches the host.
    e.sliders[5]->onDragStart();
    e.sliders[5]->onDragEnd();
    EXPECT_EQ (gestures.begins, 1);
    EXPECT_EQ (gestures.ends, 1);
}

TEST_F (EditorTest, MeterFollowsTheSignalProcessingLevelOnTheTimer)
{
    processor.setPlayConfigDetails (2, 2, 48000.0, 512);
    processor.prepareToPlay (48000.0, 512);
    auto& e = openEditor();
    EXPECT_TRUE (e.isTimerRunning());
    // An interval of 41 ms gives about 24 updates a second.
    EXPECT_EQ (e.getTimerInterval(), 41);
    auto* meter = e.meters[0];
    EXPECT_EQ (meter->value, 0.0);

    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    // Forty blocks of 512 samples are about 0.43 seconds at 48 kHz, time for the meter level to
    // rise. The sine's phase runs on across the blocks, so there are no jumps at their edges.
    for (int block = 0; block < 40; ++block)
    {
        for (int c = 0; c < 2; ++c)
            for (int n = 0; n < 512; ++n)
                buffer.setSample (c, n, 0.5f * (float) std::sin (0.05 * (block * 512 + n)));
        processor.processBlock (buffer, midi);
    }
    const double level = processor.dsp->getMeterLevel (0);
    // The meter starts at 0, so a level of 0 would let the last check pass without any update.
    ASSERT_GT (level, 0.0);
    // Called directly instead of waiting for the timer. No audio is processed in between, so the
    // callback sees the level that was just read.
    e.timerCallback();
    EXPECT_DOUBLE_EQ (meter->value, juce::jlimit (0.0, 1.0, level));
}

TEST_F (EditorTest, AboutPanelIsVersionedAndLiesBehindTheBackground)
{
    auto& e = openEditor();
    EXPECT_EQ (e.aboutPanel.versionLabel.getText(), "VERSION 3.0.0 BUILD 332");
    EXPECT_EQ (e.aboutPanel.versionLabel.getPosition(), juce::Point<int> (1140, 15));
    EXPECT_EQ (e.aboutPanel.versionLabel.getHeight(), 14);
    // The width depends on how the system's font draws the text, so only a lower limit is checked.
    EXPECT_GT (e.aboutPanel.versionLabel.getWidth(), 100);
    EXPECT_FLOAT_EQ (e.aboutPanel.versionLabel.getFont().getHeight(), 14.0f);
    EXPECT_EQ (e.aboutPanel.getName(), "About");
    EXPECT_TRUE (e.aboutPanel.isVisible());
    EXPECT_EQ (e.getIndexOfChildComponent (&e.aboutPanel), 0);
}

TEST_F (EditorOnScreen, HotSpotShowsTheAboutPanelAndAnyClickOnThePictureHidesIt)
{
    auto& e = showEditor();
    // Taken while the panel is still behind the background, for comparison once it has come to the
    // front.
    const auto behind = e.createComponentSnapshot ({0, 0, 1280, 472});
    // This point lies inside the hot-spot, which covers x from 979 to 1125 and y from 390 to 435.
    click ({1050, 410}, left);
    EXPECT_EQ (e.getIndexOfChildComponent (&e.aboutPanel), e.getNumChildComponents() - 1);
    EXPECT_NE (e.createComponentSnapshot ({0, 0, 1280, 472}).getPixelAt (640, 236), behind.getPixelAt (640, 236));

    // A right-click on the picture hides the panel and opens no menu.
    click ({640, 236}, right);
    EXPECT_EQ (e.getIndexOfChildComponent (&e.aboutPanel), 0);
    EXPECT_FALSE (menuWasOpen());

    click ({1050, 410}, left);
    // A second place, away from the middle and with the left button, shows that neither the
    // position nor the button matters.
    click ({300, 450}, left);
    EXPECT_EQ (e.getIndexOfChildComponent (&e.aboutPanel), 0);
}

TEST_F (EditorOnScreen, RightClickOnTheBackgroundOrTheBottomBarOpensTheMenu)
{
    showEditor();
    // This point is on the picture, right of the knobs, below the meter and above the hot-spot, so
    // the click reaches the background itself.
    click ({1000, 300}, left);
    EXPECT_FALSE (menuWasOpen());
    click ({1000, 300}, right);
    EXPECT_TRUE (menuWasOpen());
    // At y = 490 the click falls in the bottom bar, below the picture and between the banner and
    // the settings button.
    click ({600, 490}, right);
    EXPECT_TRUE (menuWasOpen());
    click ({600, 490}, left);
    EXPECT_FALSE (menuWasOpen());
}

TEST_F (EditorOnScreen, DraggingABandKnobListensToItsBandUntilReleased)
{
    auto& e = showEditor();
    parameter (AutoListenOn).setValueNotifyingHost (1.0f);
    auto* listen = processor.valueTreeState.getRawParameterValue ("Listen Band");
    auto* freq = processor.valueTreeState.getRawParameterValue ("Medium Filter Freq");
    // Read before the drag, as the starting point for the comparison at the end.
    const float before = freq->load();

    using Source = juce::MouseInputSource;
    auto* peer = e.getPeer();
    const auto time = juce::Time::currentTimeMillis();
    // The middle of the Medium Filter Freq knob, whose 96 by 96 square starts at (445, 220).
    const juce::Point<float> centre{445 + 48, 220 + 48};
    // The first event only moves the pointer onto the knob; the second, at the same place, adds
    // the left button and starts the drag.
    peer->handleMouseEvent (Source::InputSourceType::mouse, centre, {}, Source::defaultPressure,
                            Source::defaultOrientation, time);
    peer->handleMouseEvent (Source::InputSourceType::mouse, centre, left, Source::defaultPressure,
                            Source::defaultOrientation, time + 10);
    EXPECT_EQ (listen->load(), 3.0f);
    // The button is still held while the pointer moves up by 40, so the band must stay selected.
    peer->handleMouseEvent (Source::InputSourceType::mouse, centre.translated (0, -40), left, Source::defaultPressure,
                            Source::defaultOrientation, time + 20);
    EXPECT_EQ (listen->load(), 3.0f);
    // The same position without a button is the release, which ends the drag and clears the band.
    peer->handleMouseEvent (Source::InputSourceType::mouse, centre.translated (0, -40), {}, Source::defaultPressure,
                            Source::defaultOrientation, time + 30);
    EXPECT_EQ (listen->load(), 0.0f);
    EXPECT_GT (freq->load(), before) << "dragging up raises the value";
}

TEST_F (EditorOnScreen, SettingsButtonOpensTheMenu)
{
    showEditor();
    // The middle of the settings button, which is 23 by 27 and starts at (1234, 473).
    click ({1245, 486}, left);
    EXPECT_TRUE (menuWasOpen());
}

TEST_F (EditorTest, ProgramSelectorListsTheFactoryPrograms)
{
    auto& e = openEditor();
    auto& combo = e.presetManager.comboBox;
    EXPECT_EQ (combo.getNumItems(), processor.getNumPrograms());
    EXPECT_EQ (combo.getNumItems(), 11);
    for (int i = 0; i < combo.getNumItems(); ++i)
    {
        // The ids start at 1 because a combo box uses 0 for "nothing selected", the state checked
        // at the end.
        EXPECT_EQ (combo.getItemId (i), i + 1);
        EXPECT_EQ (combo.getItemText (i), processor.getProgramName (i));
    }
    EXPECT_EQ (combo.getSelectedId(), 0);
    EXPECT_EQ (combo.getTextWhenNothingSelected(), "No preset Selected");
}
} // namespace
