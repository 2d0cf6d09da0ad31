/*
 * Fetches the named resource's bytes from the product bundle and has JUCE's image cache decode
 * them.
 */
#include "editor/ProductImage.h"

#include "ProductResources.h"

namespace Kesk
{
juce::Image loadProductImage (const juce::String& resourceName)
{
    int size = 0;
    const char* data = ProductResources::getNamedResource (resourceName.toRawUTF8(), size);
    return juce::ImageCache::getFromMemory (data, size);
}
} // namespace Kesk
