/*
 * Carries out the choices of the settings menu and keeps the settings object in step with them. A
 * result passes from the popup through the callback to handleMenuResult, which runs a setter and
 * then saves, or starts one of the actions. The setters act on the sliders in the owner's registry
 * and on the desktop scale, so readSettings has to run after the controls are registered. Browser,
 * document and message calls go through replaceable functions.
 */
#include "editor/Menu.h"

#include "editor/BaseEditor.h"
#include "editor/PluginInfo.h"
#include "editor/PresetExport.h"

namespace Kesk
{
// The editor holds its Menu as a member declared ahead of the slider registry, so the constructor
// just stores the pointer and touches nothing in the owner.
Menu::Menu (BaseEditor* ownerEditor)
    : owner (ownerEditor)
    , settings (new juce::DynamicObject())
    , settingsFile (settingsFilePath (juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)))
{
    openAddress = [] (const juce::URL& address) { address.launchInDefaultBrowser(); };
    openDocument = [] (const juce::File& document) { document.startAsProcess(); };
    showMessage = [this] (const juce::String& title, const juce::String& message)
    { juce::NativeMessageBox::showMessageBoxAsync (juce::MessageBoxIconType::NoIcon, title, message, owner, nullptr); };
}

Menu::~Menu() = default;

juce::PopupMenu Menu::buildMenu() const { return buildSettingsMenu (knobMode, knobSensitivity, guiSize); }

void Menu::show() { buildMenu().showMenuAsync (juce::PopupMenu::Options(), makeResultCallback()); }

// The menu has no target component, so it can outlive the editor (a host closing the window while the
// menu is open); a choice made after that must not reach the deleted Menu.
std::function<void (int)> Menu::makeResultCallback()
{
    return [editor = juce::Component::SafePointer<BaseEditor> (owner)] (int result)
    {
        if (editor != nullptr)
            editor->menu.handleMenuResult (result);
    };
}

// The three choice tables share no id, so the order of the first tests does not matter. Result 7
// is neither a knob mode (1 to 2) nor a sensitivity (3 to 5); it is GUI size S, which sets scale
// 0.9, records "s" and saves. A dismissed menu gives 0, which matches no branch.
void Menu::handleMenuResult (int itemId)
{
    if (findKnobMode (itemId) != nullptr)
    {
        setKnobMode (itemId);
        saveSettings();
    }
    else if (findSensitivity (itemId) != nullptr)
    {
        setKnobSensitivity (itemId);
        saveSettings();
    }
    else if (findGuiSize (itemId) != nullptr)
    {
        setGuiSize (itemId);
        saveSettings();
    }
    else if (itemId == MenuItemId::CheckForUpdates)
    {
        openAddress (juce::URL (OSTREL_ACCOUNT_PAGE_ADDRESS));
    }
    else if (itemId == MenuItemId::OpenManual)
    {
        const auto manual = juce::File::getSpecialLocation (juce::File::globalApplicationsDirectory)
                                .getChildFile ("Talvenor")
                                .getChildFile ("Manuals")
                                .getChildFile (juce::String (productName) + ".pdf");
        // An installed manual is preferred; the download address is used when there is no such
        // file.
        if (manual.exists())
            openDocument (manual);
        else
            openAddress (
                juce::URL (juce::String (OSTREL_MANUAL_DOWNLOAD_ADDRESS) + "Talvenor_" + productName + "_Manual.pdf"));
    }
    else if (itemId == MenuItemId::ShowAbout)
    {
        owner->aboutPanel.toFront (true);
    }
    else if (itemId == MenuItemId::PluginInfo)
    {
        showPluginInfo();
    }
    else if (itemId == MenuItemId::SavePreset)
    {
        savePreset();
    }
}

void Menu::setKnobMode (int id)
{
    knobMode = id;
    const auto* choice = findKnobMode (id);
    if (choice != nullptr)
        for (auto* slider : owner->sliders)
            if (slider->getSliderStyle() != juce::Slider::LinearVertical)
                slider->setSliderStyle (choice->style);
    settings->setProperty (SettingsKeys::knobMode, choice != nullptr ? choice->storedText : "linear");
}

void Menu::setKnobSensitivity (int id)
{
    knobSensitivity = id;
    const auto* choice = findSensitivity (id);
    // Normal is in the table, so choice is not null from here on, whatever id came in.
    if (choice == nullptr)
        choice = findSensitivity (MenuItemId::SensitivityNormal);
    // The number is the drag distance for the full range, so a larger one makes a knob finer: Low
    // needs 370 pixels where Normal needs 215.
    for (auto* slider : owner->sliders)
        slider->setMouseDragSensitivity (choice->dragPixels);
    settings->setProperty (SettingsKeys::knobSensitivity, choice->storedText);
}

void Menu::setGuiSize (int id)
{
    guiSize = id;
    const auto* choice = findGuiSize (id);
    if (choice == nullptr)
        choice = findGuiSize (MenuItemId::GuiSizeM);
    // The desktop object is shared within the process, so the scale also reaches other windows
    // that use the same instance.
    juce::Desktop::getInstance().setGlobalScaleFactor (choice->scale);
    settings->setProperty (SettingsKeys::guiSize, choice->storedText);
}

// Writes the whole object and not just the changed key. All three keys are there because
// readSettings ran each setter first.
void Menu::saveSettings() { writeSettingsFile (juce::File (settingsFile), *settings); }

void Menu::readSettings()
{
    const auto ids = readSettingIds (juce::File (settingsFile));
    setKnobMode (ids.knobMode);
    setKnobSensitivity (ids.knobSensitivity);
    setGuiSize (ids.guiSize);
}

juce::String Menu::pluginInfoText() const
{
    auto& processor = owner->baseProcessor;
    PluginInfoValues values;
    values.format = juce::AudioProcessor::getWrapperTypeDescription (processor.wrapperType);
    values.osName = getOsName();
    values.cpuModel = juce::SystemStats::getCpuModel();
    values.cpuVendor = juce::SystemStats::getCpuVendor();
    values.host = juce::PluginHostType().getHostDescription();
    // These are separate loads and not one snapshot, so a change of the audio setup in between can
    // mix old and new values.
    values.numInputs = processor.lastNumInputs.load();
    values.numOutputs = processor.lastNumOutputs.load();
    values.blockSize = processor.lastBlockSize.load();
    values.sampleRate = processor.lastSampleRate.load();
    return composePluginInfo (values);
}

void Menu::showPluginInfo() { showMessage (productName, pluginInfoText()); }

void Menu::savePreset()
{
    const auto documents = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
    // Held in a member because launchAsync returns at once and the chooser must live until the
    // user has answered.
    presetChooser = std::make_unique<juce::FileChooser> ("Save Preset...", documents, "*.h", true, false, nullptr);
    presetChooser->launchAsync (juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles |
                                    juce::FileBrowserComponent::warnAboutOverwriting,
                                [this] (const juce::FileChooser& chooser) { exportPresetTo (chooser.getResult()); });
}

void Menu::exportPresetTo (const juce::File& file)
{
    if (file == juce::File())
        return;
    writePresetExport (file, presetExportLines (owner->sliders, owner->buttons, owner->choiceSliders,
                                                owner->baseProcessor.valueTreeState));
}
} // namespace Kesk
