#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <mutex>

class BackgroundTasks;

// The release built into this program, in the numbering the update service uses. (The saved
// state, the heartbeat and the editor header write the same release as "0.9.7.1", held in
// SavedState::versionText.)
inline constexpr const char* currentReleaseVersion = "0.9.71";

// A release number: four parts compared in order, the first that differs deciding.
struct VersionNumber
{
    int major = 0;
    int minor = 0;
    int patch = 0;
    int build = 0;

    bool isNewerThan (const VersionNumber& other) const noexcept;
};

// Splits text at every full stop (an empty part counts as a part) and reads parts one to four
// the way the C library's atoi does: leading blanks and a sign allowed, reading stops at the first
// non-digit, no digits give 0. Missing parts are 0, parts after the fourth are ignored.
VersionNumber parseVersion (const juce::String& text);

// The version an answer of the update service announces: the text between the first
// "latest":" (no blanks) and the next double quote. Empty when the answer holds none.
juce::String findLatestVersion (const juce::String& answer);

// What the update checks found, one per process (getUpdateStatus). Check threads write it, the
// editor's timer and the update banner read it on the message thread.
struct UpdateStatus
{
    // Raised once a check finds a newer release than this one; never lowered again.
    std::atomic<bool> updateAvailable { false };

    // The version text of the last answer that held one, newer or not.
    class Text
    {
    public:
        juce::String get() const;
        void set (const juce::String& newText);

    private:
        mutable std::mutex lock;
        juce::String text;
    };

    Text latestVersion;
};

// The process's holder, created on first use and alive until the module is unloaded.
UpdateStatus& getUpdateStatus();

// Takes in one answer of the update service: stores the version it announces, if any, and then
// raises updateAvailable when that version is newer than this release.
void applyUpdateAnswer (UpdateStatus& status, const juce::String& answer);

// The service answers with a few dozen bytes; an answer longer than this counts as no answer,
// so a wrong or hostile server cannot make the check read without end.
inline constexpr size_t maxUpdateAnswerBytes = 16 * 1024;

// Asks the update service at baseUrl (scheme and host, e.g. "https://host") for the current
// release with one GET of "/api/version" and applies a successful answer. No network, a refused
// connection, a time-out, an error status, an answer above maxUpdateAnswerBytes or not UTF-8, or
// shutdown of owner end it silently.
void checkForUpdate (UpdateStatus& status, const juce::String& baseUrl, BackgroundTasks& owner);

// Runs checkForUpdate on a thread of owner and returns at once; false when no thread was started.
bool startUpdateCheck (UpdateStatus& status, const juce::String& baseUrl, BackgroundTasks& owner);

// The editor's entry: checks the service at baseUrl on a thread of the module's update-check
// owner. status must live as long as the module (getUpdateStatus() does). Call on the message
// thread.
bool startUpdateCheck (UpdateStatus& status, const juce::String& baseUrl);
