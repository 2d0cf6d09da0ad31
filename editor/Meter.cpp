/*
 * Keeps a meter's level within 0 to 1 and updates the optional label and the drawing when a new
 * level differs from the stored one.
 */
#include "editor/Meter.h"

#include "processor/NumberText.h"

#include <cmath>
#include <limits>

namespace Kesk
{
bool approximatelyEqual (double a, double b) noexcept
{
    // Infinity minus infinity is NaN, which would make equal infinities differ below.
    if (!(std::isfinite (a) && std::isfinite (b)))
        return a == b;
    const double difference = std::abs (a - b);
    // Near 1.0 the tolerance is about 2.2e-16.
    return difference <= std::numeric_limits<double>::min() ||
           difference <= std::numeric_limits<double>::epsilon() * std::max (std::abs (a), std::abs (b));
}

Meter::Meter (juce::Rectangle<int> bounds)
{
    setBounds (bounds);
    setValue (0.0);
}

Meter::~Meter() = default;

void Meter::setValue (double x)
{
    // An unchanged level, as most timer ticks bring, costs no repaint.
    if (approximatelyEqual (value, x))
        return;
    if (x > 1.0)
        x = 1.0;
    else if (x < 0.0)
        x = 0.0;
    value = x;
    if (label != nullptr)
        label->setText (formatter ? formatter (value) : formatGeneral (value), juce::dontSendNotification);
    repaint();
}
} // namespace Kesk
