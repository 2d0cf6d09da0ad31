#pragma once

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <locale>
#include <sstream>
#include <string>

namespace Kesk::Testing
{
// Numbers as many users' hosts write them: "," as the decimal point, "." between groups of three.
struct CommaNumpunct : std::numpunct<char>
{
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    std::string do_grouping() const override { return "\3"; }
};

// What printf makes of 0.5 in the current C locale.
inline std::string printfHalf()
{
    char text[16];
    std::snprintf (text, sizeof (text), "%.1f", 0.5);
    return text;
}

// For its lifetime the process runs as a host with a comma-decimal locale does: the C++ global locale
// has the facet above, and the C locale's numbers (setlocale) are German where such a locale exists.
// On Linux the build generates one into its tree (OSTREL_COMMA_C_LOCALE_DIR, read through LOCPATH);
// without it only the C++ locale changes. Windows' C runtime knows its locales by name. Both are
// restored afterwards.
class ScopedCommaLocale
{
public:
    ScopedCommaLocale()
    {
        previousCLocale = std::setlocale (LC_ALL, nullptr);
#if JUCE_WINDOWS
        const auto names = {"German_Germany.1252", "de-DE", "French_France.1252"};
#else
        if (const char* path = std::getenv ("LOCPATH"))
        {
            hadLocPath = true;
            previousLocPath = path;
        }
#ifdef OSTREL_COMMA_C_LOCALE_DIR
        setenv ("LOCPATH", OSTREL_COMMA_C_LOCALE_DIR, 1);
#endif
        const auto names = {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "nl_NL.UTF-8"};
#endif
        for (const char* name : names)
            if (std::setlocale (LC_NUMERIC, name) != nullptr && printfHalf() == "0,5")
            {
                commaCLocale = true;
                break;
            }
        // An unnamed locale: installing it leaves the C locale as it is.
        previousGlobal = std::locale::global (std::locale (std::locale::classic(), new CommaNumpunct));
    }

    ~ScopedCommaLocale()
    {
        // Installing a named locale (the classic one) sets the C locale too, so that goes back last.
        std::locale::global (previousGlobal);
        std::setlocale (LC_ALL, previousCLocale.c_str());
#if !JUCE_WINDOWS
        if (hadLocPath)
            setenv ("LOCPATH", previousLocPath.c_str(), 1);
        else
            unsetenv ("LOCPATH");
#endif
    }

    ScopedCommaLocale (const ScopedCommaLocale&) = delete;
    ScopedCommaLocale& operator= (const ScopedCommaLocale&) = delete;

    // Whether printf writes "0,5" now.
    bool hasCommaCLocale() const { return commaCLocale; }

    // A build that generated the C locale must get it, and Windows always has one; elsewhere the C++
    // locale alone is tested.
    static bool cLocaleExpected()
    {
#if defined(OSTREL_COMMA_C_LOCALE_DIR) || JUCE_WINDOWS
        return true;
#else
        return false;
#endif
    }

private:
    std::string previousCLocale, previousLocPath;
    bool hadLocPath = false, commaCLocale = false;
    std::locale previousGlobal;
};

// Fails the test unless the process now writes numbers as a comma-decimal host does: the framework's
// own conversions, and printf where this build generated the C locale.
inline void expectCommaLocale (const ScopedCommaLocale& locale)
{
    std::ostringstream stream;
    stream << 0.5;
    EXPECT_EQ (stream.str(), "0,5") << "the C++ global locale is not comma-decimal";
    EXPECT_EQ (juce::String (0.25, 0, false), "0,25") << "the framework no longer follows the global locale";
    if (ScopedCommaLocale::cLocaleExpected())
        EXPECT_TRUE (locale.hasCommaCLocale()) << "the generated comma-decimal C locale did not load";
    testing::Test::RecordProperty ("commaCLocale", locale.hasCommaCLocale() ? "yes" : "no");
}

// Runs f under the comma locale and answers its result; the locale is restored whatever f does.
template <typename Function>
auto underCommaLocale (Function&& f)
{
    ScopedCommaLocale locale;
    expectCommaLocale (locale);
    return f();
}
} // namespace Kesk::Testing
