/*
 * Stands in for a real drawing surface, so that painting can be examined as data. Each drawImage
 * call is kept in drawing order with its image and transform, other drawing calls are merely
 * counted, and clip and state calls change nothing. sourceRectangle then maps a recorded image
 * back to its place in a larger picture through the pixel memory they share.
 */
#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace Kesk::Testing
{
// A graphics context that draws nothing and remembers every image drawn, with its transform, so a
// test can tell which part of which picture a control painted and at what size.
class RecordingContext : public juce::LowLevelGraphicsContext
{
public:
    struct ImageDraw
    {
        // Shares its pixels by reference count, so they stay alive and keep their address after
        // painting ends.
        juce::Image image;
        juce::AffineTransform transform;
    };

    std::vector<ImageDraw> images;
    int otherDrawings = 0;
    float scale = 1.0f; // device pixels per logical pixel that the context reports

    bool isVectorDevice() const override { return false; }
    void setOrigin (juce::Point<int> o) override { origin += o; }
    // Dropped, so a scale applied this way does not appear in the recorded transforms; painting
    // code learns the device scale from getPhysicalPixelScaleFactor.
    void addTransform (const juce::AffineTransform&) override {}
    float getPhysicalPixelScaleFactor() override { return scale; }
    // True means that something is left to draw. Together with the huge clip bounds this keeps
    // painting code from skipping a control as out of sight.
    bool clipToRectangle (const juce::Rectangle<int>&) override { return true; }
    bool clipToRectangleList (const juce::RectangleList<int>&) override { return true; }
    void excludeClipRectangle (const juce::Rectangle<int>&) override {}
    void clipToPath (const juce::Path&, const juce::AffineTransform&) override {}
    void clipToImageAlpha (const juce::Image&, const juce::AffineTransform&) override {}
    bool clipRegionIntersects (const juce::Rectangle<int>&) override { return true; }
    juce::Rectangle<int> getClipBounds() const override { return {-100000, -100000, 200000, 200000}; }
    bool isClipEmpty() const override { return false; }
    void saveState() override {}
    void restoreState() override {}
    void beginTransparencyLayer (float) override {}
    void endTransparencyLayer() override {}
    void setFill (const juce::FillType&) override {}
    void setOpacity (float) override {}
    void setInterpolationQuality (juce::Graphics::ResamplingQuality) override {}
    void fillRect (const juce::Rectangle<int>&, bool) override { ++otherDrawings; }
    void fillRect (const juce::Rectangle<float>&) override { ++otherDrawings; }
    void fillRectList (const juce::RectangleList<float>&) override { ++otherDrawings; }
    void fillPath (const juce::Path&, const juce::AffineTransform&) override { ++otherDrawings; }
    void drawImage (const juce::Image& image, const juce::AffineTransform& t) override
    {
        images.push_back ({image, t});
    }
    void drawLine (const juce::Line<float>&) override { ++otherDrawings; }
    void setFont (const juce::Font& f) override { font = f; }
    const juce::Font& getFont() override { return font; }
    void drawGlyph (int, const juce::AffineTransform&) override { ++otherDrawings; }

    juce::Point<int> origin;

private:
    juce::Font font;
};

// Where a drawn image lies inside the picture it was cut from (both share their pixels).
inline juce::Rectangle<int> sourceRectangle (const juce::Image& drawn, const juce::Image& picture)
{
    const juce::Image::BitmapData whole (picture, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData part (drawn, juce::Image::BitmapData::readOnly);
    const auto offset = part.data - whole.data;
    // An offset outside the picture's memory yields an empty rectangle at (-1, -1), which no real
    // cut-out can give.
    if (offset < 0 || offset >= (decltype (offset)) whole.lineStride * whole.height)
        return {-1, -1, 0, 0};
    // The remainder within a row gives x and the whole rows give y. With 3 bytes a pixel and 1212
    // bytes a row, an offset of 2430 is two rows and 6 bytes, so the result starts at (2, 2).
    return {(int) (offset % whole.lineStride) / whole.pixelStride, (int) (offset / whole.lineStride), drawn.getWidth(),
            drawn.getHeight()};
}
} // namespace Kesk::Testing
