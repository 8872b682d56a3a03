#pragma once

#include <juce_core/juce_core.h>

// A folder under the system's temporary folder that belongs to the current user alone, for
// files that other programs pick up by path (the MIDI file dragged into the host). In a
// temporary folder shared by all users, a fixed file name would let another user plant a
// file or a link there, or read what was written.

// Makes sure `folder` is a real folder (not a link) owned by the current user that only the
// owner can enter: creates it that way when missing, and takes access away from others when
// it is the user's own but open to them. Refuses a link, a file, or another user's folder.
juce::Result preparePrivateFolder (const juce::File& folder);

// The user's private folder in the temporary folder ("Kestrelune-" and the user id where
// the temporary folder is shared), prepared as above.
juce::Result getPrivateTempFolder (juce::File& folder);
