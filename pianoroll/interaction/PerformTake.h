#pragma once

#include "pianoroll/interaction/RollViewValues.h"
#include "pianoroll/view/PianoRollProcessorLink.h"

#include "engine/NoteStore.h"

#include <vector>

// The perform tool's take: samples of (beat, fractional pitch, wheel value) taken while the
// transport plays, stored as one note with a pitch curve and, when the wheel drives pressure,
// slide or pan, that expression curve.
struct TakeSample
{
    double beat = 0.0;
    double pitch = 0.0;
    double wheel = 0.0;
};

class PerformTake
{
public:
    // Wheel targets: 0 none, 1 pressure, 2 slide, 3 pan.
    void start (double beat, double pitch, double wheel);

    // One timer tick's sample; at most one per 0.01 beat. True when it was taken.
    bool sample (double beat, double pitch, double wheel);

    // When the transport jumped back (a loop), stores the take so far as a note, with the
    // wheel's curve as the release stores it, and starts a new take at `beat`. True when it
    // wrapped.
    bool wrapIfNeeded (NoteStore& store, double beat, double seedPitch, double wheel, int wheelTarget,
                       double timelineLength);

    // The release: the last sample at `endBeat`, then the take as a note, selected. Returns the
    // note's id, or -1 when the take was too short (nothing stored, no undo step).
    int release (NoteStore& store, double endBeat, double pitch, double wheel, int wheelTarget,
                 double timelineLength, EditSelection& selection);

    // One tick of the piano roll's timer while the take records and the transport plays: wraps
    // when the transport jumped back, then samples the pointer when it is over the note area and
    // sends the bend and wheel MIDI for a new sample. `lockToNote`: the right button or Shift is
    // held. False when nothing was sampled.
    struct Tick
    {
        double position = 0.0;             // the playhead, in beats
        juce::Point<float> pointer;        // relative to the piano roll
        bool lockToNote = false;
        double wheel = 0.0;
        int wheelTarget = 0;
        double timelineLength = 0.0;
        int soundingNote = -1;             // the note the press sounds, -1 none
    };
    bool tick (NoteStore& store, const RollViewValues& view, const Tick& t, PianoRollProcessorLink* link);

    void cancel() { trail.clear(); }

    // The take's samples so far, in the order they were taken.
    std::vector<TakeSample> trail;
};

// The fractional pitch under a y: the row's note at its centre, rising upward, not clamped.
double continuousPitchAt (const RollViewValues& view, float y) noexcept;

// Stores samples as one note (one undo step): the mean pitch as its number, at most about 64
// pitch points and 32 wheel points plus a closing point each. The wheel's points replace the
// curve a new note starts with, so the note begins and ends at the recorded values. Returns the
// note's id.
int storeTake (NoteStore& store, const std::vector<TakeSample>& samples, double first, double duration, int wheelTarget);

// The MIDI of one sample while recording: the bend from the sounding note (48 semitones each
// way) and the wheel's value as channel pressure, CC74 or CC10, all on channel 16.
void sendTakeSampleMidi (PianoRollProcessorLink& link, double pitch, int soundingNote, int wheelTarget, double wheel);
