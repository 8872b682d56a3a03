/*
 * Turns MIDI messages into small values that tests can compare with == and that print readably
 * when a comparison fails. A test converts what was queued and sets it against a list built from
 * the ready-made events. Order counts, as the lists are plain vectors.
 */
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <ostream>
#include <vector>

// Interface MIDI reduced to what the piano roll's tests compare: kind, channel and two values.
struct MidiEvent
{
    // The order must match the names in operator<<, which uses the kind as an index.
    enum Kind
    {
        on,
        off,
        bend,
        cc,
        other
    };

    Kind kind = other;
    int channel = 0;
    int a = 0; // note number, controller number or bend value
    int b = 0; // velocity or controller value

    static MidiEvent from (const juce::MidiMessage& m)
    {
        if (m.isNoteOn())
            return { on, m.getChannel(), m.getNoteNumber(), m.getVelocity() };
        // JUCE counts a note-on with velocity 0 as a note-off, so it lands here with b = 0 and
        // equals noteOff for that note.
        if (m.isNoteOff())
            return { off, m.getChannel(), m.getNoteNumber(), m.getVelocity() };
        if (m.isPitchWheel())
            return { bend, m.getChannel(), m.getPitchWheelValue(), 0 };
        if (m.isController())
            return { cc, m.getChannel(), m.getControllerNumber(), m.getControllerValue() };
        // Any other message loses its channel and data, so two different ones compare equal.
        return {};
    }

    static MidiEvent noteOn (int channel, int note) { return { on, channel, note, 100 }; }
    // Matches only a release velocity of 0.
    static MidiEvent noteOff (int channel, int note) { return { off, channel, note, 0 }; }
    // 8192 is the middle of the 14-bit range 0 to 16383.
    static MidiEvent centredBend (int channel) { return { bend, channel, 8192, 0 }; }
    static MidiEvent allNotesOff (int channel) { return { cc, channel, 123, 0 }; }

    bool operator== (const MidiEvent& o) const
    {
        return kind == o.kind && channel == o.channel && a == o.a && b == o.b;
    }
};

inline std::ostream& operator<< (std::ostream& os, const MidiEvent& e)
{
    static const char* names[] = { "on", "off", "bend", "cc", "other" };
    return os << names[e.kind] << "(ch " << e.channel << ", " << e.a << ", " << e.b << ")";
}

inline std::vector<MidiEvent> midiEvents (const std::vector<juce::MidiMessage>& messages)
{
    std::vector<MidiEvent> out;
    for (const auto& m : messages)
        out.push_back (MidiEvent::from (m));
    return out;
}

// The all-notes-off and centred bend on every member channel 2..15, as releases end.
inline std::vector<MidiEvent> memberChannelsSilence()
{
    std::vector<MidiEvent> out;
    // Gives 28 events, each channel's all-notes-off directly before its bend.
    for (int channel = 2; channel <= 15; ++channel)
    {
        out.push_back (MidiEvent::allNotesOff (channel));
        out.push_back (MidiEvent::centredBend (channel));
    }
    return out;
}
