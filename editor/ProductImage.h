#pragma once

#include <juce_graphics/juce_graphics.h>

namespace Kesk
{
// The decoded picture of a product bundle entry, shared through the image cache; invalid for a name
// the bundle does not hold.
juce::Image loadProductImage (const juce::String& resourceName);
} // namespace Kesk
