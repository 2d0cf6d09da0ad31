#pragma once

#include "editor/BaseEditor.h"
#include "editor/Toggle.h"

namespace Kesk
{
class OstrelProcessor;

// Ostrel's window: Power switch, band LEDs, nineteen filmstrip knobs, the VU meter with its source
// toggles, auto-listen on the band knobs and the Power-off look.
class OstrelEditor : public BaseEditor
{
public:
    explicit OstrelEditor (OstrelProcessor& processorToEdit);
    ~OstrelEditor() override;

    Toggle* makeLedToggle (int x);
    void autoListen (float band);

    juce::HashMap<int, juce::ParameterAttachment*> attachmentsByIndex;
    juce::Array<Toggle*> ledToggles;
    Toggle* vuOutToggle = nullptr;
    Toggle* vuInToggle = nullptr;
    juce::Image backgroundImage;
    juce::Image backgroundOffImage;

private:
    void vuModeChanged (float value);
    void powerChanged (float value);
    juce::ParameterAttachment* attachTo (int index, std::function<void (float)> callback);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OstrelEditor)
};
} // namespace Kesk
