#pragma once

#include "editor/OstrelEditor.h"
#include "processor/OstrelProcessor.h"

#include "TestSupport.h"
#include "tests/UserFolders.h"

#include <gtest/gtest.h>

namespace Kesk::Testing
{
class EditorTest : public testing::Test
{
protected:
    juce::File settingsFile() const { return folders.settingsFile(); }

    void writeSettings (const juce::String& text) const
    {
        settingsFile().getParentDirectory().createDirectory();
        ASSERT_TRUE (settingsFile().replaceWithText (text, false, false, nullptr));
    }

    // A second call builds the new editor before the old one is destroyed, and references to the
    // old one then dangle.
    OstrelEditor& openEditor()
    {
        editor = std::make_unique<OstrelEditor> (processor);
        return *editor;
    }

    juce::RangedAudioParameter& parameter (int index)
    {
        return *processor.valueTreeState.getParameter (processor.parameterIds[index]);
    }

    // The scale factor belongs to the whole desktop, so without this reset it would carry over
    // into the next test.
    void TearDown() override
    {
        editor.reset();
        juce::Desktop::getInstance().setGlobalScaleFactor (1.0f);
    }

    juce::ScopedJuceInitialiser_GUI framework;
    ScopedUserFolders folders;
    OstrelProcessor processor;
    std::unique_ptr<OstrelEditor> editor;
};

// Mouse presses delivered through the window's peer, as the platform delivers them.
class EditorOnScreen : public EditorTest
{
protected:
    OstrelEditor& showEditor()
    {
        auto& e = openEditor();
        e.addToDesktop (0);
        e.setVisible (true);
        // Active, as a host's window is when the user clicks into it: a menu of a process in the
        // background closes itself at once. (Under Wine, with no window manager, a new window is not
        // made active by itself.)
        e.toFront (true);
        return e;
    }

    void click (juce::Point<int> at, juce::ModifierKeys button)
    {
        auto* peer = editor->getPeer();
        const auto where = at.toFloat();
        const auto time = juce::Time::currentTimeMillis();
        using Source = juce::MouseInputSource;
        peer->handleMouseEvent (Source::InputSourceType::mouse, where, {}, Source::defaultPressure,
                                Source::defaultOrientation, time);
        peer->handleMouseEvent (Source::InputSourceType::mouse, where, button, Source::defaultPressure,
                                Source::defaultOrientation, time + 10);
        peer->handleMouseEvent (Source::InputSourceType::mouse, where, {}, Source::defaultPressure,
                                Source::defaultOrientation, time + 20);
    }

    // True when a menu window is showing; closes it.
    bool menuWasOpen() const
    {
        bool shown = false;
        auto& desktop = juce::Desktop::getInstance();
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* window = desktop.getComponent (i); window != editor.get() && window->isVisible())
                shown = true;
        juce::PopupMenu::dismissAllActiveMenus();
        return shown;
    }

    void TearDown() override
    {
        juce::PopupMenu::dismissAllActiveMenus();
        EditorTest::TearDown();
    }

    const juce::ModifierKeys left{juce::ModifierKeys::leftButtonModifier};
    const juce::ModifierKeys right{juce::ModifierKeys::rightButtonModifier};
};
} // namespace Kesk::Testing
