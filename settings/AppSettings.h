#pragma once

#include "settings/ShortcutManager.h"

#include <juce_core/juce_core.h>

#include <mutex>

// The user's preferences, shared by every plug-in instance and the standalone program and
// kept in settings.json in the program's application-data folder. Read once when the
// process first asks for them and written back in full after every change.
//
// Fields are read directly; callers that assign a field without a setter call save().
// Only the message thread changes the settings; the heartbeat thread reads the session id.
class AppSettings
{
public:
    static constexpr const char* defaultServiceBaseUrl = "https://kestrelune.invalid";

    juce::StringArray customScanPaths;
    juce::String defaultMidiDirectory;
    juce::String sessionId;
    bool showQuickStartOnOpen = true;
    int32_t rightClickMode = 0;
    int32_t uiScale = 100;
    bool showSynthQuickStart = true;
    int32_t pitchBendRange = 48;
    double followOffset = 0.0;
    float trackpadScrollSpeed = 4.0f;
    bool autoExpandTimeline = false;
    bool hideGhostsDuringPlayback = false;
    int32_t keyAnalysisBars = 4;
    float cameraFollowSmoothing = 0.5f;
    bool cameraRightClickFollow = true;
    float cameraShakeAmount = 0.0f;
    // Base address of the update check and the heartbeat.
    juce::String serviceBaseUrl { defaultServiceBaseUrl };

    // The process-wide settings: loaded from getSettingsFile() on the first call (from any
    // thread), with the saved key bindings applied to ShortcutManager::getInstance() and a
    // session id made and saved when the file held none.
    static AppSettings& getInstance();

    // settings.json in the folder "Kestrelune" of the user's application-data folder (the
    // folder is created when missing). Falls back to the temporary folder when the system
    // names no application-data folder.
    static juce::File getSettingsFile();

    // Settings kept in `file`: loads it, then makes and saves a session id when none was
    // stored, exactly as the process-wide object does. With no file (an empty one): in-memory
    // defaults; nothing is loaded and save() writes nothing until settingsFile names one. Saved
    // bindings go to and come from `shortcuts`.
    AppSettings (const juce::File& file, ShortcutManager& shortcuts);

    AppSettings (const AppSettings&) = delete;
    AppSettings& operator= (const AppSettings&) = delete;

    // The file the settings are kept in. Set by the constructor; tests point the process-wide
    // settings elsewhere while nothing else reads or writes them.
    juce::File settingsFile;

    // Reads the settings file. A missing file, a folder in its place, or text that is not
    // JSON leaves every field as it is.
    void load();

    // Applies settings.json text: when it is not JSON nothing changes; otherwise every key is
    // read with its default and validation (a JSON value that is not an object reads as an
    // object without keys).
    void loadFromJsonText (const juce::String& text);
    void loadFromJson (const juce::var& parsed);

    // The JSON object written to settings.json, and its single-line text.
    juce::var toJson() const;
    juce::String toJsonText() const;

    // Writes settings.json through a temporary file beside it; a failed write leaves the old
    // file untouched. Returns whether the file was replaced.
    bool save();

    // Makes a new session id (32 lower-case hex digits) and saves when none is set.
    void ensureSessionId();
    juce::String getSessionId() const;

    bool getShowQuickStartOnOpen() const { return showQuickStartOnOpen; }
    int getRightClickMode() const { return rightClickMode; }
    double getFollowOffset() const { return followOffset; }
    bool getAutoExpandTimeline() const { return autoExpandTimeline; }
    float getCameraFollowSmoothing() const { return cameraFollowSmoothing; }
    float getCameraShakeAmount() const { return cameraShakeAmount; }
    bool getHideGhostsDuringPlayback() const { return hideGhostsDuringPlayback; }

    void setRightClickMode (int mode);
    void setUiScale (int percent);

private:
    ShortcutManager& shortcutManager;
    // Guards the file and the session id: the heartbeat thread may create the settings or
    // read the id while the message thread saves.
    mutable std::recursive_mutex lock;
};
