#include "editor/BaseEditor.h"

#include "ProductResources.h"
#include "SharedResources.h"

namespace Kesk
{
namespace
{
juce::Image sharedImage (const char* name)
{
    int size = 0;
    const auto* data = SharedResources::getNamedResource (name, size);
    // The cache looks images up by the address of their data, so repeated requests can share one
    // decoded image.
    return juce::ImageCache::getFromMemory (data, size);
}
} // namespace

BaseEditor::BaseEditor (BaseProcessor& processorToEdit)
    : juce::AudioProcessorEditor (processorToEdit)
    , baseProcessor (processorToEdit)
    , menu (this)
    , settingsButton (juce::Image(), {})
    , bannerButton (juce::Image(), {})
    , presetManager (processorToEdit)
{
    aboutButton.setName ("TransparentButton");
    setOpaque (true);

    const auto backgroundImage =
        juce::ImageCache::getFromMemory (ProductResources::Background_png, ProductResources::Background_pngSize);
    const int halfWidth = backgroundImage.isValid() ? backgroundImage.getWidth() / 2 : 0;
    const int halfHeight = backgroundImage.isValid() ? backgroundImage.getHeight() / 2 : 0;
    baseWidth = halfWidth;
    baseHeight = halfHeight + bottomBarHeight;
    setBounds (0, 0, baseWidth, baseHeight);

    addAndMakeVisible (background);
    background.addMouseListener (this, false);
    background.setImage (backgroundImage);
    // The background is an opaque picture over its whole area: nothing behind it (the About panel
    // while it is sent back) needs painting.
    background.setOpaque (true);

    addAndMakeVisible (bannerButton);
    bannerButton.setImage (sharedImage ("banner_png"), 2);
    bannerButton.onClick = [] { juce::URL (OSTREL_WEB_SITE_ADDRESS).launchInDefaultBrowser(); };

    addAndMakeVisible (settingsButton);
    settingsButton.setImage (sharedImage ("settings_png"), 2);
    settingsButton.onClick = [this] { menu.show(); };

    aboutButton.setBounds (115, 105, 75, 75);
    addAndMakeVisible (aboutButton);
    aboutButton.onClick = [this] { aboutPanel.toFront (true); };

    // Visible but behind the opaque background until brought forward.
    addAndMakeVisible (aboutPanel);
    aboutPanel.toBack();
}

BaseEditor::~BaseEditor()
{
    // The maps do not own what they point to, so the objects are deleted here. Each must come from
    // new and sit under one key only, or it would be deleted twice.
    for (juce::HashMap<int, Meter*>::Iterator meter (meters); meter.next();)
        delete meter.getValue();
    meters.clear();
    for (juce::HashMap<int, Indicator*>::Iterator indicator (indicators); indicator.next();)
        delete indicator.getValue();
    indicators.clear();
}

// Shows the control, lists it, names it after its parameter and binds it with the framework's attachment.
template <typename Attachment, typename Control>
void BaseEditor::registerControl (Control* control, int index, juce::OwnedArray<Control>& controls,
                                  juce::OwnedArray<Attachment>& attachments)
{
    if (control == nullptr)
        return;
    addAndMakeVisible (control);
    // The array takes ownership, so the caller must pass a control made with new and not delete
    // it.
    controls.add (control);
    const auto& id = baseProcessor.parameterIds[index];
    // getControlParameterIndex relies on this ID to find the parameter again.
    control->setComponentID (id);
    attachments.add (new Attachment (baseProcessor.valueTreeState, id, *control));
}

void BaseEditor::addSliderParameter (juce::Slider* slider, int index)
{
    registerControl (slider, index, sliders, sliderAttachments);
}

void BaseEditor::addButtonParameter (juce::Button* button, int index)
{
    registerControl (button, index, buttons, buttonAttachments);
}

void BaseEditor::mouseUp (const juce::MouseEvent& event)
{
    // Clicks on the background arrive through its listener. On release, the modifiers still name
    // the button that was held.
    if (event.mods.isRightButtonDown())
        menu.show();
}

void BaseEditor::paint (juce::Graphics& g) { g.fillAll (juce::Colour (0xff000000)); }

void BaseEditor::parentSizeChanged()
{
#if JUCE_LINUX || JUCE_BSD
    // The window on the desktop only ever holds the editor. When the host's X window announces that it
    // embeds it, the framework gives the window its size in screen pixels as its size in its own units:
    // at any size but 100% that leaves the window (and the X window) larger or smaller than the editor,
    // drawn at a slightly other scale or cut off, until the host happens to resize it again.
    auto* window = getParentComponent();
    if (window == nullptr || !window->isOnDesktop())
        return;
    const auto fitting = window->getLocalArea (this, getLocalBounds());
    if (window->getWidth() != fitting.getWidth() || window->getHeight() != fitting.getHeight())
        window->setSize (fitting.getWidth(), fitting.getHeight());
#endif
}

// A differing size makes setBounds call this method again; the nested call finds the size already
// right, so the recursion ends there.
void BaseEditor::resized()
{
    // The window keeps the size of the background, whatever the host asks for.
    setBounds (0, 0, baseWidth, baseHeight);
    const int w = baseWidth;
    const int h = baseHeight;
    background.setBounds (0, 0, w, h - bottomBarHeight);
    bannerButton.setBounds (2, h - bottomBarHeight + 2, 171, 27);
    presetManager.setBounds (w - 500, h - 28, 120, 20);
    settingsButton.setBounds (w - 46, h - 28, 23, 27);
    aboutPanel.setBounds (0, 0, w, h - bottomBarHeight);
}

int BaseEditor::getControlParameterIndex (juce::Component& component)
{
    const auto id = component.getComponentID();
    if (id.isNotEmpty())
        if (auto* parameter = baseProcessor.valueTreeState.getParameter (id))
            return parameter->getParameterIndex();
    // Reached for a component without an ID and for one whose ID matches no parameter.
    return -1;
}

void BaseEditor::timerCallback()
{
    // The map key doubles as the id the DSP is asked for, and values must not be null.
    for (juce::HashMap<int, Meter*>::Iterator meter (meters); meter.next();)
        meter.getValue()->setValue (baseProcessor.dsp->getMeterLevel (meter.getKey()));
    for (juce::HashMap<int, Indicator*>::Iterator entry (indicators); entry.next();)
    {
        const bool lit = baseProcessor.dsp->getMeterLevel (entry.getKey()) >= 1.0; // NaN stays unlit
        auto* indicator = entry.getValue();
        // Repaints only on a change: going from 0.9 to 1.0 lights the indicator once, and staying
        // at 1.0 costs no further drawing.
        if (lit != indicator->lit)
        {
            indicator->lit = lit;
            indicator->repaint();
        }
    }
}
} // namespace Kesk
