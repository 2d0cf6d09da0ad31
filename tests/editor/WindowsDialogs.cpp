// Kept apart: the Windows headers' macros collide with the framework's and GoogleTest's names.
#include "TestSupport.h"

#include <windows.h>

#include <atomic>
#include <mutex>
#include <set>
#include <string>
#include <thread>

namespace Kesk::Testing
{
namespace
{
juce::String textOf (HWND window)
{
    // Reading the text of a window of this same process sends it a message, so the watching thread
    // waits here until the thread that owns the window handles messages; the dialog's modal loop
    // does.
    const int length = GetWindowTextLengthW (window);
    // The length leaves out the closing zero, hence one character more: "OK" gives 2 and a buffer
    // of 3.
    std::wstring text ((size_t) length + 1, L'\0');
    GetWindowTextW (window, text.data(), length + 1);
    return juce::String (text.c_str());
}

juce::String classOf (HWND window)
{
    wchar_t name[64]{};
    GetClassNameW (window, name, 64);
    return juce::String (name);
}

BOOL CALLBACK addWindow (HWND window, LPARAM list)
{
    reinterpret_cast<std::vector<HWND>*> (list)->push_back (window);
    // TRUE keeps the enumeration going; FALSE would end it after this window.
    return TRUE;
}

std::vector<HWND> descendantsOf (HWND window)
{
    std::vector<HWND> found;
    // EnumChildWindows also walks the children of children, so controls nested in a dialog's inner
    // panes are found.
    EnumChildWindows (window, addWindow, reinterpret_cast<LPARAM> (&found));
    return found;
}

// Visible windows of this process with the system's dialog class.
std::vector<HWND> dialogsOfThisProcess()
{
    std::vector<HWND> all, dialogs;
    // This lists the top-level windows of other processes too, hence the process check below.
    EnumWindows (addWindow, reinterpret_cast<LPARAM> (&all));
    for (auto window : all)
    {
        DWORD process = 0;
        GetWindowThreadProcessId (window, &process);
        if (process == GetCurrentProcessId() && IsWindowVisible (window) && classOf (window) == "#32770")
            dialogs.push_back (window);
    }
    return dialogs;
}
} // namespace

struct DialogWatcher::Impl
{
    explicit Impl (std::function<void (void*, const ShownDialog&)> answerToUse)
        : answer (std::move (answerToUse))
    {
        // Started in the body, when the members that run() uses are all initialised.
        thread = std::thread ([this] { run(); });
    }

    ~Impl()
    {
        // The flag comes before the join, as run() leaves its loop only on seeing it. An answer
        // under way is finished first.
        stop = true;
        thread.join();
    }

    void run()
    {
        // A dialog stays visible over many rounds; its remembered handle keeps it from being
        // recorded and answered again.
        std::set<HWND> seen;
        while (!stop)
        {
            for (auto dialog : dialogsOfThisProcess())
            {
                if (!seen.insert (dialog).second)
                    continue;
                // Shown before all its controls are filled in, now and then.
                Sleep (300);
                ShownDialog shownDialog{textOf (dialog), {}};
                for (auto control : descendantsOf (dialog))
                    shownDialog.texts.add (classOf (control) + ": " + textOf (control));
                {
                    // Held for the recording only, so shown() does not wait for the answer.
                    // Recording comes first: a test that sees the answer's effect, such as the
                    // saved file, finds the dialog listed.
                    std::lock_guard<std::mutex> hold (lock);
                    shown.push_back (shownDialog);
                }
                answer (dialog, shownDialog);
            }
            Sleep (50);
        }
    }

    std::function<void (void*, const ShownDialog&)> answer;
    std::atomic<bool> stop{false};
    mutable std::mutex lock;
    std::vector<ShownDialog> shown;
    std::thread thread;
};

DialogWatcher::DialogWatcher (std::function<void (void* window, const ShownDialog&)> answer)
    : impl (std::make_unique<Impl> (std::move (answer)))
{
}

// Defined here because deleting Impl needs its complete type.
DialogWatcher::~DialogWatcher() = default;

std::vector<ShownDialog> DialogWatcher::shown() const
{
    std::lock_guard<std::mutex> hold (impl->lock);
    return impl->shown;
}

bool DialogWatcher::pressButton (void* window, const juce::String& text)
{
    for (auto control : descendantsOf (static_cast<HWND> (window)))
        if (classOf (control) == "Button" && textOf (control).removeCharacters ("&") == text)
        {
            // Posted, not sent: the call returns without waiting for the click to be handled.
            PostMessageW (control, BM_CLICK, 0, 0);
            return true;
        }
    return false;
}

bool DialogWatcher::typeIntoEdit (void* window, const juce::String& text)
{
    for (auto control : descendantsOf (static_cast<HWND> (window)))
        if (classOf (control) == "Edit" && IsWindowVisible (control) && IsWindowEnabled (control))
        {
            // Sent, not posted: the text is in the field before a following pressButton posts its
            // click.
            SendMessageW (control, WM_SETTEXT, 0, reinterpret_cast<LPARAM> (text.toWideCharPointer()));
            return true;
        }
    return false;
}
} // namespace Kesk::Testing
