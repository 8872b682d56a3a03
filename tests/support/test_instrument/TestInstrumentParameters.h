#pragma once

// What the MPE test instrument promises the tests that host it. It is a plain sine synth: each
// voice sounds at the frequency its MPE note has (note number plus per-note and master bend)
// shifted by "Transpose", at a fixed peak level times "Level".
namespace TestInstrument
{
inline constexpr const char* name = "Kestrelune Test Instrument";

// Parameter order as the instrument adds them.
inline constexpr int levelIndex = 0;
inline constexpr int transposeIndex = 1;

inline constexpr float defaultLevel = 0.5f;       // linear gain 0..1
inline constexpr float minTranspose = -12.0f;     // semitones
inline constexpr float maxTranspose = 12.0f;
inline constexpr float defaultTranspose = 0.0f;

// The module exports, under this C name, `int ()` giving how many of its processors exist now,
// so a test can tell that a host freed the instances it let go.
inline constexpr const char* liveInstancesSymbol = "kestreluneTestInstrumentLiveInstances";

// Peak of one voice at Level 1.
inline constexpr float voicePeak = 0.25f;
inline constexpr int numVoices = 4;
} // namespace TestInstrument
