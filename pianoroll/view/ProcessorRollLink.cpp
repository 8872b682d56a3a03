/*
 * Forwards the roll's requests and questions to the processor, mostly as one load or store of an
 * atomic. The getters return the value at the moment of the call, so two getters called in a row
 * may describe different moments of playback.
 */
#include "pianoroll/view/ProcessorRollLink.h"
#include "hosting/SoundEngines.h"

#include "engine/Processor.h"

bool ProcessorRollLink::queueUiMidiMessage (const juce::MidiMessage& message) { return processor.queueUiMidiMessage (message); }
void ProcessorRollLink::togglePlayback (double fromBeat) { processor.togglePlayback (fromBeat); }
bool ProcessorRollLink::isOwnPlaying() const { return processor.localPlaying.load(); }
double ProcessorRollLink::getOwnPositionBeats() const { return processor.localPositionBeats.load(); }
bool ProcessorRollLink::isHostPlaying() const { return processor.hostPlaying.load(); }
double ProcessorRollLink::getBpm() const { return processor.currentBpm.load(); }
double ProcessorRollLink::getSampleRate() const { return processor.getSampleRate(); }
bool ProcessorRollLink::pushRecordedNote (const NoteData& note) { return processor.pushRecordedNote (note); }
bool ProcessorRollLink::isRecordArmed() const { return processor.recordArmed.load(); }
bool ProcessorRollLink::isRecordingMpe() const { return processor.recordMpe.load(); }
// Leaves a request in a flag and returns at once; a second request made while the flag is still
// set adds nothing.
void ProcessorRollLink::requestPanic() { processor.panicRequested.store (true); }
// Stores a position, not a flag: each call puts it back to 0.
void ProcessorRollLink::playBarClick() { processor.barClickPosition.store (0); }
void ProcessorRollLink::playBeatClick() { processor.beatClickRequested.store (true); }
bool ProcessorRollLink::isMetronomeEnabled() const { return processor.metronomeEnabled.load(); }
void ProcessorRollLink::setScopeEnabled (bool enabled) { processor.scopeEnabled.store (enabled); }
bool ProcessorRollLink::isBuiltInEngineActive() const { return processor.builtInActive.load(); }

bool ProcessorRollLink::isBuiltInNoteSounding (int noteNumber) const
{
    // The range test comes first because the number indexes the array: -1 and 128 both give false
    // without touching `noteHeld`.
    return noteNumber >= 0 && noteNumber < 128 && soundEngines (processor).builtInSynth.noteHeld[(size_t) noteNumber].load();
}

bool ProcessorRollLink::isOutputEnabled() const { return processor.outputEnabled.load(); }
// Hands out the same atomic that `isOutputEnabled` reads, so a store through the pointer shows
// there at once.
std::atomic<bool>* ProcessorRollLink::getOutputSwitch() { return &processor.outputEnabled; }
int ProcessorRollLink::getPitchBendRange() const { return processor.mpePitchBendRange.load(); }
void ProcessorRollLink::setPitchBendRange (int semitones) { processor.mpePitchBendRange.store (semitones); }
bool ProcessorRollLink::isHostDisabled() const { return processor.bypassed.load(); }
