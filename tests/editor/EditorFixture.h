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

    OstrelEditor& openEditor()
    {
        editor = std::make_unique<OstrelEditor> (processor);
        return *editor;
    }

    juce::RangedAudioParameter& parameter (int index)
    {
        return *processor.valueTreeState.getParameter (processor.parameterIds[index]);
    }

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
} // namespace Kesk::Testing
