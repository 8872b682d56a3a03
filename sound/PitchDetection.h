#pragma once

// The MIDI note (0..127) of the fundamental of a tone, or -1 when no pitch is found (too short,
// silent, or no lag correlates well enough). Looks at 4096 samples at most, a quarter into the
// signal when it is long enough, for fundamentals between about 30 Hz and 4 kHz.
int detectPitch (const float* samples, int count, double sampleRate);
