#pragma once

// The factory program names as users see them, written out independently of the processor's table.
namespace Kesk::Testing
{
constexpr const char* expectedProgramNames[] = {"Default",
                                                "Tebo-808 EQ",
                                                "Tebo - Percussion Parallel",
                                                "Tebo - Kick Parallel",
                                                "Tebo - Lead Vocal",
                                                "Tebo - Vocal Parallel",
                                                "Sparkling Drums",
                                                "Growling Bass",
                                                "Twangy Guitar",
                                                "Full Grand Piano",
                                                "Aggressive Organ"};
} // namespace Kesk::Testing
