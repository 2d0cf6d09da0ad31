#include "editor/PreparedPictures.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace Kesk
{
namespace
{
// Every open window's set. Painting happens on the message thread only, and so does all use of this.
std::vector<PreparedPictures*>& openSets()
{
    static std::vector<PreparedPictures*> sets;
    return sets;
}

// The source pixels that one destination pixel covers, with the share of each.
struct Span
{
    int first = 0;
    std::vector<float> weights;
};

// `sourceLength` pixels spread over [offset, offset + length) of `count` destination pixels. A pixel
// that the source covers only in part gets that part, or, with `opaque`, the mean of what covers it.
std::vector<Span> spansOf (int sourceLength, double offset, double length, int count, bool opaque)
{
    std::vector<Span> spans ((size_t) count);
    const double step = sourceLength / length; // source pixels per destination pixel
    for (int d = 0; d < count; ++d)
    {
        const double start = std::max (0.0, (d - offset) * step);
        const double end = std::min ((double) sourceLength, (d + 1 - offset) * step);
        if (end <= start)
            continue;
        auto& span = spans[(size_t) d];
        span.first = std::min ((int) start, sourceLength - 1);
        double covered = 0.0;
        for (int s = span.first; s < sourceLength && s < end; ++s)
        {
            const double share = (std::min (s + 1.0, end) - std::max ((double) s, start)) / step;
            span.weights.push_back ((float) share);
            covered += share;
        }
        if (opaque)
            for (auto& w : span.weights)
                w = (float) (w / covered);
    }
    return spans;
}
} // namespace

juce::Image areaAveraged (const juce::Image& picture, juce::Rectangle<int> area, juce::Rectangle<double> target)
{
    juce::Image source (picture); // shares the pixels
    const juce::Image::BitmapData in (source, area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                                      juce::Image::BitmapData::readOnly);
    const int width = std::max (1, (int) std::ceil (target.getRight() - 1.0e-6));
    const int height = std::max (1, (int) std::ceil (target.getBottom() - 1.0e-6));
    juce::Image out (picture.getFormat(), width, height, false, juce::SoftwareImageType());
    const juce::Image::BitmapData to (out, juce::Image::BitmapData::writeOnly);
    const int channels = in.pixelStride; // every byte of a pixel is a channel, whatever their order
    const bool opaque = !picture.hasAlphaChannel();
    const auto across = spansOf (area.getWidth(), target.getX(), target.getWidth(), width, opaque);
    const auto down = spansOf (area.getHeight(), target.getY(), target.getHeight(), height, opaque);
    // Across first, into rows of floats; then down, into the picture.
    std::vector<float> rows ((size_t) area.getHeight() * (size_t) width * (size_t) channels, 0.0f);
    for (int y = 0; y < area.getHeight(); ++y)
    {
        const juce::uint8* line = in.getLinePointer (y);
        float* row = rows.data() + (size_t) y * (size_t) width * (size_t) channels;
        for (int x = 0; x < width; ++x)
        {
            const auto& span = across[(size_t) x];
            float* sum = row + (size_t) x * (size_t) channels;
            for (size_t k = 0; k < span.weights.size(); ++k)
            {
                const juce::uint8* pixel = line + (span.first + (int) k) * in.pixelStride;
                for (int c = 0; c < channels; ++c)
                    sum[c] += span.weights[k] * pixel[c];
            }
        }
    }

    std::vector<float> sum ((size_t) width * (size_t) channels);
    for (int y = 0; y < height; ++y)
    {
        const auto& span = down[(size_t) y];
        std::fill (sum.begin(), sum.end(), 0.0f);
        for (size_t k = 0; k < span.weights.size(); ++k)
        {
            const float* row = rows.data() + (size_t) (span.first + (int) k) * (size_t) width * (size_t) channels;
            for (size_t i = 0; i < sum.size(); ++i)
                sum[i] += span.weights[k] * row[i];
        }
        juce::uint8* line = to.getLinePointer (y);
        for (int x = 0; x < width; ++x)
        {
            juce::uint8* pixel = line + x * to.pixelStride;
            for (int c = 0; c < channels; ++c)
                pixel[c] = (juce::uint8) std::clamp ((int) (sum[(size_t) (x * channels + c)] + 0.5f), 0, 255);
            if (out.getFormat() == juce::Image::ARGB)
            {
                // Premultiplied: no colour may exceed its alpha, whatever the rounding did.
                const auto alpha = pixel[juce::PixelARGB::indexA];
                for (const int c : {juce::PixelARGB::indexR, juce::PixelARGB::indexG, juce::PixelARGB::indexB})
                    pixel[c] = std::min (pixel[c], alpha);
            }
        }
    }
    return out;
}

PreparedPictures::PreparedPictures (const juce::Component& windowToServe)
    : window (windowToServe)
{
    openSets().push_back (this);
}

PreparedPictures::~PreparedPictures()
{
    auto& sets = openSets();
    sets.erase (std::remove (sets.begin(), sets.end(), this), sets.end());
}

PreparedPictures* PreparedPictures::of (const juce::Component& component)
{
    for (const auto* c = &component; c != nullptr; c = c->getParentComponent())
        for (auto* set : openSets())
            if (&set->window == c)
                return set;
    return nullptr;
}

namespace
{
// The largest rectangle around the centre of `image` in which every pixel is opaque, found row by
// row from each row's opaque run through the centre column.
juce::Rectangle<int> opaqueCore (const juce::Image& image)
{
    if (!image.hasAlphaChannel())
        return image.getBounds();
    juce::Image pixels (image);
    const juce::Image::BitmapData data (pixels, juce::Image::BitmapData::readOnly);
    const int w = data.width, h = data.height, cx = w / 2, cy = h / 2;
    const auto opaque = [&data] (int x, int y) { return data.getPixelPointer (x, y)[juce::PixelARGB::indexA] == 255; };
    std::vector<int> left ((size_t) h), right ((size_t) h);
    for (int y = 0; y < h; ++y)
    {
        int l = cx, r = cx;
        if (opaque (cx, y))
        {
            while (l > 0 && opaque (l - 1, y))
                --l;
            while (r < w && opaque (r, y))
                ++r;
        }
        left[(size_t) y] = l;
        right[(size_t) y] = r;
    }
    juce::Rectangle<int> best;
    int topLeft = 0, topRight = w;
    for (int top = cy; top >= 0; --top)
    {
        topLeft = std::max (topLeft, left[(size_t) top]);
        topRight = std::min (topRight, right[(size_t) top]);
        int l = topLeft, r = topRight;
        for (int bottom = cy + 1; bottom <= h && r > l; ++bottom)
        {
            if (bottom > cy + 1)
            {
                l = std::max (l, left[(size_t) bottom - 1]);
                r = std::min (r, right[(size_t) bottom - 1]);
            }
            if ((r - l) * (bottom - top) > best.getWidth() * best.getHeight())
                best = {l, top, r - l, bottom - top};
        }
    }
    return best;
}
} // namespace

const PreparedPictures::Entry& PreparedPictures::prepare (const juce::Image& picture, juce::Rectangle<int> area,
                                                          juce::Rectangle<double> target, float scale)
{
    if (scale != preparedScale)
    {
        // A new size: what was prepared for the old one is of no further use.
        prepared.clear();
        bytes = 0;
        preparedScale = scale;
    }
    const auto fixed = [] (double v) { return (juce::int64) std::llround (v * 4096.0); };
    const Key key{picture.getPixelData(),    area.getX(),           area.getY(),           area.getWidth(),
                  area.getHeight(),          fixed (target.getX()), fixed (target.getY()), fixed (target.getWidth()),
                  fixed (target.getHeight())};
    const auto found = prepared.find (key);
    if (found != prepared.end())
        return found->second;

    const auto sizeOf = [] (const juce::Image& image)
    {
        juce::Image pixels (image);
        const juce::Image::BitmapData data (pixels, juce::Image::BitmapData::readOnly);
        return (size_t) data.lineStride * (size_t) data.height;
    };
    Entry entry{picture, {}, {}};
    if (target == juce::Rectangle<double> (0.0, 0.0, area.getWidth(), area.getHeight()))
        entry.image = picture.getClippedImage (area);
    else
    {
        entry.image = areaAveraged (picture, area, target);
        bytes += sizeOf (entry.image);
    }

    // Blending costs several times a copy: a picture that is opaque over most of its area (the meter)
    // gets that part as an opaque copy, and only its edges are blended.
    const auto bounds = entry.image.getBounds();
    const auto core = opaqueCore (entry.image);
    if (entry.image.hasAlphaChannel() &&
        core.getWidth() * core.getHeight() * 2 >= bounds.getWidth() * bounds.getHeight())
    {
        auto opaque = entry.image.getClippedImage (core).convertedToFormat (juce::Image::RGB);
        bytes += sizeOf (opaque);
        entry.pieces.push_back ({std::move (opaque), core.getPosition()});
        for (const auto& edge :
             {bounds.withBottom (core.getY()), bounds.withTop (core.getBottom()),
              core.withX (0).withRight (core.getX()), core.withX (core.getRight()).withRight (bounds.getRight())})
            if (!edge.isEmpty())
                entry.pieces.push_back ({entry.image.getClippedImage (edge), edge.getPosition()});
    }
    else
        entry.pieces.push_back ({entry.image, {}});
    return prepared.emplace (key, std::move (entry)).first->second;
}

juce::Image PreparedPictures::get (const juce::Image& picture, juce::Rectangle<int> area,
                                   juce::Rectangle<double> target, float scale)
{
    return prepare (picture, area, target, scale).image;
}

namespace
{
// The device pixels per logical pixel across and down. A window on screen is scaled to fit its peer's
// whole pixels, so the two can differ a little; elsewhere only the overall scale is known.
juce::Point<double> deviceScaleOf (const juce::Component& window, double scale)
{
    const auto* top = window.getTopLevelComponent();
    if (const auto* peer = top->getPeer(); peer != nullptr && !top->isTransformed() && !top->getBounds().isEmpty())
    {
        const auto bounds = peer->getBounds();
        const double platform = peer->getPlatformScaleFactor();
        const double across = platform * bounds.getWidth() / top->getWidth();
        const double down = platform * bounds.getHeight() / top->getHeight();
        if (std::abs (std::sqrt (across * down) - scale) < 1.0e-4 * scale)
            return {across, down};
    }
    return {scale, scale};
}
} // namespace

void PreparedPictures::draw (juce::Graphics& g, const juce::Component& component, const juce::Image& picture,
                             juce::Rectangle<int> area, juce::Rectangle<int> destination)
{
    // Where the destination lands in the window's device pixels, taking the window's top-left for a
    // whole device pixel, as it is on screen: the picture is prepared for that sub-pixel offset and
    // copied to the whole pixel below it.
    const double scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const auto device = deviceScaleOf (window, scale);
    const auto position = window.getLocalPoint (&component, destination.getPosition()).toDouble();
    const juce::Point<double> origin (position.x * device.x, position.y * device.y);
    const juce::Point<double> pixel (std::floor (origin.x + 1.0e-6), std::floor (origin.y + 1.0e-6));
    const juce::Rectangle<double> target (origin.x - pixel.x, origin.y - pixel.y, destination.getWidth() * device.x,
                                          destination.getHeight() * device.y);
    const auto& entry = prepare (picture, area, target, (float) scale);

    // Undoing the device scale leaves a plain translation to a whole pixel, which the renderer copies
    // instead of resampling.
    const juce::Graphics::ScopedSaveState saved (g);
    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
    for (const auto& piece : entry.pieces)
        g.drawImageTransformed (
            piece.image, juce::AffineTransform::scale ((float) (1.0 / device.x), (float) (1.0 / device.y))
                             .translated ((float) (destination.getX() + (piece.offset.x - target.getX()) / device.x),
                                          (float) (destination.getY() + (piece.offset.y - target.getY()) / device.y)));
}

void drawPicture (juce::Graphics& g, const juce::Component& component, const juce::Image& picture,
                  juce::Rectangle<int> area, juce::Rectangle<int> destination)
{
    if (!picture.isValid())
        return;
    auto& context = g.getInternalContext();
    auto* pictures = PreparedPictures::of (component);
    if (pictures == nullptr || context.isVectorDevice() || area.isEmpty() || !picture.getBounds().contains (area))
    {
        g.drawImage (picture, destination.getX(), destination.getY(), destination.getWidth(), destination.getHeight(),
                     area.getX(), area.getY(), area.getWidth(), area.getHeight());
        return;
    }
    if (!destination.isEmpty() && context.clipRegionIntersects (destination))
        pictures->draw (g, component, picture, area, destination);
}
} // namespace Kesk
