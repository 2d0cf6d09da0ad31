#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <tuple>
#include <vector>

namespace Kesk
{
// The editor's pictures resampled once to the device pixels they are shown at, so that a repaint
// copies them 1:1 instead of resampling them again. One set per window; it is emptied whenever the
// window is painted at another scale, so it only ever holds the pictures of the size on screen.
class PreparedPictures
{
public:
    explicit PreparedPictures (const juce::Component& window);
    ~PreparedPictures();

    // The set of the window that `component` belongs to (the component itself or one of its
    // parents), or null outside such a window.
    static PreparedPictures* of (const juce::Component& component);

    // `area` of `picture` resampled onto `target` (device pixels relative to the result's top-left: a
    // sub-pixel offset and the exact size), made on first use at this scale. A picture that is not
    // resized is shared, not copied.
    juce::Image get (const juce::Image& picture, juce::Rectangle<int> area, juce::Rectangle<double> target,
                     float scale);

    // Draws `area` of `picture` into `destination` (logical pixels of `component`, one of this window's
    // components) at the physical scale of `g`.
    void draw (juce::Graphics& g, const juce::Component& component, const juce::Image& picture,
               juce::Rectangle<int> area, juce::Rectangle<int> destination);

    int numPrepared() const noexcept { return (int) prepared.size(); }
    size_t bytesHeld() const noexcept { return bytes; }

private:
    using Key = std::tuple<const void*, int, int, int, int, juce::int64, juce::int64, juce::int64, juce::int64>;
    // A prepared picture in the parts it is copied in: where it is opaque all through, an opaque copy
    // that the renderer copies without blending; the rest as it is.
    struct Piece
    {
        juce::Image image;
        juce::Point<int> offset;
    };
    struct Entry
    {
        juce::Image source; // keeps the key's pixel data alive
        juce::Image image;
        std::vector<Piece> pieces;
    };
    const Entry& prepare (const juce::Image& picture, juce::Rectangle<int> area, juce::Rectangle<double> target,
                          float scale);

    const juce::Component& window;
    float preparedScale = 0.0f;
    std::map<Key, Entry> prepared;
    size_t bytes = 0;

    JUCE_DECLARE_NON_COPYABLE (PreparedPictures)
};

// `area` of `picture` spread over `target` in the pixels of the result, each pixel the mean of the
// source area it covers. A picture with transparency keeps a partly covered pixel's share as coverage;
// an opaque one stays opaque to its edges. The result just holds `target` and keeps the picture's
// format (premultiplied where it has alpha).
juce::Image areaAveraged (const juce::Image& picture, juce::Rectangle<int> area, juce::Rectangle<double> target);

// Draws `area` of `picture` into `destination` (the component's logical pixels): 1:1 from the prepared
// pictures of the component's window, or scaled by the framework outside such a window.
void drawPicture (juce::Graphics& g, const juce::Component& component, const juce::Image& picture,
                  juce::Rectangle<int> area, juce::Rectangle<int> destination);
} // namespace Kesk
