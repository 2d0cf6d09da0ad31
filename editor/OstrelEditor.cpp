/*
 * Builds the window's controls and ties them to the processor's parameters. The VU toggles and the
 * band knobs' drags write through attachmentsByIndex, and parameter changes come back through
 * callbacks that set the VU toggles or the powered-off look. Construction order matters: an
 * attachment's first update runs its callback at once on the message thread, so whatever the
 * callback touches has to exist by then.
 */
#include "editor/OstrelEditor.h"

#include "PanelLayout.h"
#include "ProductResources.h"
#include "editor/ImageMeter.h"
#include "editor/Knob.h"
#include "processor/OstrelProcessor.h"

namespace Kesk
{
namespace
{
juce::Rectangle<int> boundsOf (const PanelLayout::Rect& r) { return {r.x, r.y, r.width, r.height}; }

constexpr float listenNone = 0.0f;
constexpr int vuRadioGroup = 1001;
} // namespace

OstrelEditor::OstrelEditor (OstrelProcessor& processorToEdit)
    : BaseEditor (processorToEdit)
{
    // Controls in creation order, which is also the order of the registries: the buttons Power, the band
    // switches and auto listen; the sliders of the four main knobs, then the band knobs band by band.
    auto* power = new Toggle ("PowerLed_png", boundsOf (PanelLayout::powerLed));
    power->onInSecondRow = true;
    addButtonParameter (power, Power);

    for (const auto& led : PanelLayout::leds)
        addButtonParameter (makeLedToggle (led.x), led.parameter);

    // The Mode knob's image is chosen here.
    for (const auto& placement : PanelLayout::mainKnobs)
    {
        juce::String image = placement.image;
        // A count of exactly 1 selects the disabled image, and other counts keep the placement's
        // own. The knob is registered for Mode either way.
        if (placement.parameter == Mode && baseProcessor.lastNumInputs.load() == 1)
            image = "KnobBlueDisabled_png";
        addSliderParameter (new Knob (image, boundsOf (placement.bounds)), placement.parameter);
    }

    // Written only by auto-listen, so no callback.
    attachTo (ListenBand, nullptr);

    for (const auto& placement : PanelLayout::bandKnobs)
    {
        auto* knob = new Knob (placement.image, boundsOf (placement.bounds));
        const auto band = (float) placement.band;
        // The band is captured by value, because it is local to this pass of the loop and the
        // handler runs later.
        knob->onDragStart = [this, band] { autoListen (band); };
        // The release resets the band without looking at the switch, so turning auto-listen off in
        // mid-drag leaves no band selected.
        knob->onDragEnd = [this] { attachmentsByIndex[ListenBand]->setValueAsCompleteGesture (listenNone); };
        addSliderParameter (knob, placement.parameter);
    }

    auto* vuMeter = new ImageMeter ("VUMeter_png", boundsOf (PanelLayout::vuMeter));
    addAndMakeVisible (vuMeter);
    meters.set (0, vuMeter);
    startTimer (41);

    const auto makeVuToggle = [this] (const PanelLayout::Rect& bounds, float vuMode)
    {
        auto* toggle = new Toggle ("MeterLed_png", boundsOf (bounds));
        toggle->setRadioGroupId (vuRadioGroup);
        toggle->setImageColumns (2);
        toggle->setImageColumn (0);
        toggle->onInSecondRow = true;
        // The click writes the parameter, and the VUMode attachment's callback brings the change
        // back to both toggles.
        toggle->onClick = [this, vuMode] { attachmentsByIndex[VUMode]->setValueAsCompleteGesture (vuMode); };
        addAndMakeVisible (toggle);
        return toggle;
    };
    vuInToggle = makeVuToggle (PanelLayout::vuInLed, 0.0f);
    vuOutToggle = makeVuToggle (PanelLayout::vuOutLed, 1.0f);
    // Attached after both toggles are made, because the first update reaches vuModeChanged, which
    // dereferences them.
    attachTo (VUMode, [this] (float value) { vuModeChanged (value); });

    backgroundImage =
        juce::ImageCache::getFromMemory (ProductResources::Background_png, ProductResources::Background_pngSize);
    backgroundOffImage =
        juce::ImageCache::getFromMemory (ProductResources::BackgroundOff_png, ProductResources::BackgroundOff_pngSize);

    // This separate attachment drives only the look. Its first update needs both images, the LED
    // toggles and the VU toggles in place.
    auto* powerLook = new juce::ParameterAttachment (
        *baseProcessor.valueTreeState.getParameter (baseProcessor.parameterIds[Power]),
        [this] (float value) { powerChanged (value); }, nullptr);
    powerLook->sendInitialUpdate();
    customAttachments.add (powerLook);

    aboutButton.setBounds (boundsOf (PanelLayout::aboutButton));
    aboutPanel.versionLabel.setTopLeftPosition (baseWidth - 140, 15);

    // Last, so that the knob settings reach every registered knob.
    menu.readSettings();
}

OstrelEditor::~OstrelEditor()
{
    // The map holds plain pointers and frees nothing itself. The attachments go before the VU
    // toggles, since the VUMode callback uses those.
    for (juce::HashMap<int, juce::ParameterAttachment*>::Iterator attachment (attachmentsByIndex); attachment.next();)
        delete attachment.getValue();
    attachmentsByIndex.clear();
    delete vuOutToggle;
    delete vuInToggle;
}

juce::ParameterAttachment* OstrelEditor::attachTo (int index, std::function<void (float)> callback)
{
    auto* attachment = new juce::ParameterAttachment (
        *baseProcessor.valueTreeState.getParameter (baseProcessor.parameterIds[index]), std::move (callback), nullptr);
    attachmentsByIndex.set (index, attachment);
    attachment->sendInitialUpdate();
    return attachment;
}

Toggle* OstrelEditor::makeLedToggle (int x)
{
    auto* toggle = new Toggle ("Led_png", {x, PanelLayout::ledY, PanelLayout::ledSize, PanelLayout::ledSize});
    toggle->setImageColumns (2);
    toggle->setImageColumn (0);
    toggle->onInSecondRow = true;
    // Collected so that powerChanged can switch the column; the Power switch is not in this list
    // and keeps its column.
    ledToggles.add (toggle);
    return toggle;
}

void OstrelEditor::autoListen (float band)
{
    auto* autoListenOn = baseProcessor.valueTreeState.getParameter (baseProcessor.parameterIds[AutoListenOn]);
    // getValue is normalised, so above 0.5 means on, while the attachment takes the band in the
    // parameter's own range.
    if (autoListenOn->getValue() > 0.5f)
        attachmentsByIndex[ListenBand]->setValueAsCompleteGesture (band);
}

void OstrelEditor::vuModeChanged (float value)
{
    const bool out = value > 0.5f;
    if (out)
    {
        // No notification is sent, because a click handler run from here would write the parameter
        // again.
        vuOutToggle->setToggleState (true, juce::dontSendNotification);
        vuInToggle->setToggleState (false, juce::dontSendNotification);
    }
    else
    {
        vuInToggle->setToggleState (true, juce::dontSendNotification);
        vuOutToggle->setToggleState (false, juce::dontSendNotification);
    }
}

void OstrelEditor::powerChanged (float value)
{
    // A value of 0 gives column 1 and the off background; 1 gives column 0 and the normal
    // background.
    const bool off = value < 0.5f;
    const int column = off ? 1 : 0;
    for (auto* toggle : ledToggles)
        toggle->setImageColumn (column);
    vuInToggle->setImageColumn (column);
    vuOutToggle->setImageColumn (column);
    background.setImage (off ? backgroundOffImage : backgroundImage);
}
} // namespace Kesk
