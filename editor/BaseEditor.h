#pragma once

#include "editor/About.h"
#include "editor/ImageButton.h"
#include "editor/Menu.h"
#include "editor/Meter.h"
#include "editor/Picture.h"
#include "editor/PreparedPictures.h"
#include "editor/PresetManager.h"
#include "editor/TransparentButton.h"
#include "processor/BaseProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace Kesk
{
// A component with a lit flag, lit by the meter timer when its level reaches 1.
class Indicator : public juce::Component
{
public:
    bool lit = false;
};

// The maker's plug-in window: the size of the product's background, a bottom bar with the banner and
// settings buttons, the About panel, the settings menu, and a registry that binds controls to
// parameters by ParameterIndex, owns them with their attachments and feeds meters on a timer.
class BaseEditor : public juce::AudioProcessorEditor, public juce::Timer
{
public:
    explicit BaseEditor (BaseProcessor& processorToEdit);
    ~BaseEditor() override;

    void addSliderParameter (juce::Slider* slider, int index);
    void addButtonParameter (juce::Button* button, int index);

    void mouseUp (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    void parentSizeChanged() override;
    int getControlParameterIndex (juce::Component& component) override;
    void timerCallback() override;

    BaseProcessor& baseProcessor;
    int bottomBarHeight = 29;
    Menu menu;
    int baseWidth = 0;
    int baseHeight = 0;
    Picture background;
    ImageButton settingsButton;
    TransparentButton aboutButton;
    ImageButton bannerButton;
    PresetManager presetManager;
    About aboutPanel;
    juce::OwnedArray<juce::Slider> sliders;
    juce::OwnedArray<juce::AudioProcessorValueTreeState::SliderAttachment> sliderAttachments;
    juce::OwnedArray<juce::Button> buttons;
    juce::OwnedArray<juce::AudioProcessorValueTreeState::ButtonAttachment> buttonAttachments;
    juce::HashMap<int, Meter*> meters;
    juce::OwnedArray<juce::Slider> choiceSliders;
    juce::OwnedArray<juce::AudioProcessorValueTreeState::SliderAttachment> choiceSliderAttachments;
    juce::HashMap<int, Indicator*> indicators;
    juce::OwnedArray<juce::ParameterAttachment> customAttachments;
    // Every picture of this window at the size it is shown.
    PreparedPictures preparedPictures{*this};

private:
    template <typename Attachment, typename Control>
    void registerControl (Control* control, int index, juce::OwnedArray<Control>& controls,
                          juce::OwnedArray<Attachment>& attachments);
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BaseEditor)
};
} // namespace Kesk
