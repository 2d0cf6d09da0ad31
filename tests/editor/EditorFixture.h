/*
 * Gives editor tests a processor, an editor opened on demand and a private home folder. A test
 * that needs stored settings calls writeSettings before openEditor, so that the file is there when
 * the editor is built.
 */
#pragma once

#include "editor/OstrelEditor.h"
#include "processor/OstrelProcessor.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace Kesk::Testing
{
// Points the user's home (and with it the application-data folder) at a temporary folder for the
// life of the fixture, so no test reads or writes the real settings file.
class ScopedHome
{
public:
    explicit ScopedHome (const juce::File& home)
    {
        if (const char* old = std::getenv ("HOME"))
            previous = old;
        setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    }
    ~ScopedHome()
    {
        if (previous.isNotEmpty())
            setenv ("HOME", previous.toRawUTF8(), 1);
        else
            unsetenv ("HOME");
    }

private:
    juce::String previous;
};

class EditorTest : public testing::Test
{
protected:
    juce::File settingsFile() const
    {
        return temporary.folder.getChildFile (".config").getChildFile ("Talvenor").getChildFile ("settings.json");
    }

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

    // Declaration order matters: HOME is redirected before the processor is built, and destruction
    // runs backwards, so the processor goes before HOME is restored and the framework goes last.
    juce::ScopedJuceInitialiser_GUI framework;
    TemporaryFolder temporary;
    ScopedHome home{temporary.folder};
    OstrelProcessor processor;
    std::unique_ptr<OstrelEditor> editor;
};
} // namespace Kesk::Testing
