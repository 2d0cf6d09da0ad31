/*
 * Builds the product's window from placement tables and ties its controls to parameters. Most
 * knobs and buttons go to the base registries; the two VU toggles and the listen band use
 * attachments kept in attachmentsByIndex. Parameter changes come back through vuModeChanged and
 * powerChanged, which only alter what is shown. Attachments call back during construction, so the
 * toggles and images they use must exist first, and the stored settings are applied at the end.
 */
#include "editor/OstrelEditor.h"

#include "ProductResources.h"
#include "editor/ImageMeter.h"
#include "editor/Knob.h"
#include "processor/OstrelProcessor.h"

namespace Kesk
{
namespace
{
// Only x varies; the row and the size are the same for these toggles and are set in makeLedToggle.
struct LedPlacement
{
    int x;
    int parameter;
};

// In creation order, which is also the order of the button registry.
constexpr LedPlacement ledPlacements[] = {
    {235, LFOn}, {359, LowMidFOn}, {480, MediumFOn}, {603, HighMidFOn}, {727, HighFOn}, {853, AutoListenOn},
};

struct KnobPlacement
{
    const char* image;
    int x, y;
    int parameter;
    int band; // 0: not a band knob
};

constexpr int knobSize = 96;

// In creation order, which is also the order of the slider registry: the four main knobs, then the
// band knobs band by band, Gain, Freq, Saturation. The Mode knob's image is chosen at construction.
constexpr KnobPlacement mainKnobs[] = {
    {"KnobBlue_png", 82, 106, InputGain, 0},
    {"KnobBlue_png", 819, 106, OutputGain, 0},
    {"KnobBlue_png", 82, 222, Mode, 0},
    {"KnobBlue_png", 819, 220, Mix, 0},
};

// The last number is also the value written to ListenBand while that knob is dragged.
constexpr KnobPlacement bandKnobs[] = {
    {"KnobSilverA_png", 199, 106, LowFilterGain, 1},        {"KnobSilverA_png", 199, 220, LowFilterFreq, 1},
    {"KnobBlue_png", 201, 332, LowFilterSaturation, 1},     {"KnobSilverA_png", 322, 106, LowMediumFilterGain, 2},
    {"KnobSilverA_png", 322, 220, LowMediumFilterFreq, 2},  {"KnobBlue_png", 324, 332, LowMediumFilterSaturation, 2},
    {"KnobSilverA_png", 445, 106, MediumFilterGain, 3},     {"KnobSilverA_png", 445, 220, MediumFilterFreq, 3},
    {"KnobBlue_png", 447, 332, MediumFilterSaturation, 3},  {"KnobSilverA_png", 568, 106, HighMediumFilterGain, 4},
    {"KnobSilverA_png", 568, 220, HighMediumFilterFreq, 4}, {"KnobBlue_png", 570, 332, HighMediumFilterSaturation, 4},
    {"KnobSilverA_png", 691, 106, HighFilterGain, 5},       {"KnobSilverA_png", 691, 220, HighFilterFreq, 5},
    {"KnobBlue_png", 693, 332, HighFilterSaturation, 5},
};

constexpr float listenNone = 0.0f;
// Buttons of one parent with the same non-zero group id exclude each other, so clicking one VU
// toggle releases the other.
constexpr int vuRadioGroup = 1001;
} // namespace

OstrelEditor::OstrelEditor (OstrelProcessor& processorToEdit)
    : BaseEditor (processorToEdit)
{
    auto* power = new Toggle ("PowerLed_png", {115, 60, 28, 28});
    power->onInSecondRow = true;
    addButtonParameter (power, Power);

    for (const auto& led : ledPlacements)
        addButtonParameter (makeLedToggle (led.x), led.parameter);

    for (const auto& placement : mainKnobs)
    {
        juce::String image = placement.image;
        // Only the picture differs for a mono input; the knob is still bound to its parameter. The
        // channel count is read once, so a later change shows when the editor is next built.
        if (placement.parameter == Mode && baseProcessor.lastNumInputs.load() == 1)
            image = "KnobBlueDisabled_png";
        addSliderParameter (new Knob (image, {placement.x, placement.y, knobSize, knobSize}), placement.parameter);
    }

    // Written only by auto-listen, so no callback.
    attachTo (ListenBand, nullptr);

    for (const auto& placement : bandKnobs)
    {
        auto* knob = new Knob (placement.image, {placement.x, placement.y, knobSize, knobSize});
        const auto band = (float) placement.band;
        // With auto-listen on, dragging a knob of band 3 writes 3 to ListenBand, and letting go
        // writes 0.
        knob->onDragStart = [this, band] { autoListen (band); };
        // Written without asking whether auto-listen is on, so that switching it off during a drag
        // cannot leave a band selected.
        knob->onDragEnd = [this] { attachmentsByIndex[ListenBand]->setValueAsCompleteGesture (listenNone); };
        addSliderParameter (knob, placement.parameter);
    }

    auto* vuMeter = new ImageMeter ("VUMeter_png", {952, 38, 202, 115});
    addAndMakeVisible (vuMeter);
    meters.set (0, vuMeter);
    // 41 ms gives about 24 updates a second.
    startTimer (41);

    // Two toggles stand for one parameter, which a button attachment cannot express. They
    // therefore stay out of the button registry, and the destructor deletes them.
    const auto makeVuToggle = [this] (int x, float vuMode)
    {
        auto* toggle = new Toggle ("MeterLed_png", {x, 158, 19, 19});
        toggle->setRadioGroupId (vuRadioGroup);
        toggle->setImageColumns (2);
        toggle->setImageColumn (0);
        toggle->onInSecondRow = true;
        toggle->onClick = [this, vuMode] { attachmentsByIndex[VUMode]->setValueAsCompleteGesture (vuMode); };
        addAndMakeVisible (toggle);
        return toggle;
    };
    vuInToggle = makeVuToggle (1033, 0.0f);
    vuOutToggle = makeVuToggle (1055, 1.0f);
    // Must follow the creation of both toggles, because attachTo calls vuModeChanged before it
    // returns and that uses both pointers.
    attachTo (VUMode, [this] (float value) { vuModeChanged (value); });

    backgroundImage =
        juce::ImageCache::getFromMemory (ProductResources::Background_png, ProductResources::Background_pngSize);
    backgroundOffImage =
        juce::ImageCache::getFromMemory (ProductResources::BackgroundOff_png, ProductResources::BackgroundOff_pngSize);

    // A second attachment to Power, beside the one of the button itself, for the look of the other
    // controls. Its initial update needs both background images and both VU toggles, so it comes
    // after them.
    auto* powerLook = new juce::ParameterAttachment (
        *baseProcessor.valueTreeState.getParameter (baseProcessor.parameterIds[Power]),
        [this] (float value) { powerChanged (value); }, nullptr);
    powerLook->sendInitialUpdate();
    customAttachments.add (powerLook);

    aboutButton.setBounds (979, 390, 146, 45);
    aboutPanel.versionLabel.setTopLeftPosition (baseWidth - 140, 15);

    // Last, so that the knob settings reach every registered knob.
    menu.readSettings();
}

OstrelEditor::~OstrelEditor()
{
    // The map does not own its pointers. The attachments go before the toggles, since the VUMode
    // callback reaches into these.
    for (juce::HashMap<int, juce::ParameterAttachment*>::Iterator attachment (attachmentsByIndex); attachment.next();)
        delete attachment.getValue();
    attachmentsByIndex.clear();
    delete vuOutToggle;
    delete vuInToggle;
}

// The map replaces an entry without deleting it, so call this once per index. The callback runs
// with the current value before the function returns.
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
    auto* toggle = new Toggle ("Led_png", {x, 60, 28, 28});
    toggle->setImageColumns (2);
    toggle->setImageColumn (0);
    toggle->onInSecondRow = true;
    // Listed here as well so that powerChanged can reach it. The power toggle is not in this list
    // and keeps its column.
    ledToggles.add (toggle);
    return toggle;
}

void OstrelEditor::autoListen (float band)
{
    auto* autoListenOn = baseProcessor.valueTreeState.getParameter (baseProcessor.parameterIds[AutoListenOn]);
    // getValue is normalised to 0 to 1, hence the threshold of a half, while the attachment takes
    // the plain value, here the band number.
    if (autoListenOn->getValue() > 0.5f)
        attachmentsByIndex[ListenBand]->setValueAsCompleteGesture (band);
}

// Sends no notifications, so a change made by the host is shown without being written back to the
// parameter.
void OstrelEditor::vuModeChanged (float value)
{
    const bool out = value > 0.5f;
    if (out)
    {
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
    const bool off = value < 0.5f;
    // The column shows the power state and the row the toggle's own state, so a lit LED can still
    // be told from an unlit one with the power off. A value of 0 selects column 1.
    const int column = off ? 1 : 0;
    for (auto* toggle : ledToggles)
        toggle->setImageColumn (column);
    vuInToggle->setImageColumn (column);
    vuOutToggle->setImageColumn (column);
    background.setImage (off ? backgroundOffImage : backgroundImage);
}
} // namespace Kesk
