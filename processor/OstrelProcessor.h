#pragma once

#include "processor/BaseProcessor.h"

namespace Kesk
{
// The equaliser's processor: its signal processing, 28 parameters and 11 factory programs.
class OstrelProcessor : public BaseProcessor
{
public:
    OstrelProcessor();
    ~OstrelProcessor() override;

    juce::AudioProcessorEditor* createEditor() override;
    void createParameters() override;
    void createFactoryPresets() override;

    static constexpr int numFactoryPrograms = 11;
};
} // namespace Kesk
