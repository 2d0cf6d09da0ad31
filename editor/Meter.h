#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace Kesk
{
// Shows a value from 0 to 1; subclasses draw it.
class Meter : public juce::Component
{
public:
    explicit Meter (juce::Rectangle<int> bounds);
    ~Meter() override;

    void paint (juce::Graphics& g) override = 0;
    virtual void setValue (double x);

    std::function<juce::String (double)> formatter;
    juce::Label* label = nullptr;
    double value = 0.0;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Meter)
};

// Relative comparison with the double epsilon and an absolute floor at the smallest normal double;
// infinities and NaNs compare only exactly.
bool approximatelyEqual (double a, double b) noexcept;
} // namespace Kesk
