// Starts the built standalone program on an X display of its own, photographs its window, closes
// it the way a window manager's close button does, and checks that it quit cleanly and saved
// its state.

#include "engine/Processor.h"
#include "tests/app/StandaloneProgram.h"

#include <algorithm>

using namespace standalone;

TEST_F (StandaloneWindow, ShowsItsWindowAndSavesItsStateWhenClosed)
{
    ASSERT_FALSE (stateFile().exists());

    unsigned long windowId = 0;
    ASSERT_NO_FATAL_FAILURE (startAndFindWindow (windowId));
    ASSERT_TRUE (child.isRunning()) << logText();

    // A picture of the window that shows more than an empty background, with the piano roll's
    // playback bar and the lane's tab bar painted.
    const auto painted = waitUntilPainted (windowId);
    ASSERT_TRUE (painted.picture.isValid()) << "no screenshot of window " << windowId;
    EXPECT_GT (painted.picture.getWidth(), 100);
    EXPECT_GT (painted.picture.getHeight(), 100);
    EXPECT_GE (painted.colours, 8) << "the window's picture is blank";
    ASSERT_GE (painted.picture.getWidth(), 1200);
    ASSERT_GE (painted.picture.getHeight(), 750);
    EXPECT_GE (painted.barColours, 6) << "the playback bar is blank";
    EXPECT_GE (painted.tabColours, 4) << "the lane's tab bar is blank";

    int exitCode = -1;
    ASSERT_NO_FATAL_FAILURE (closeAndWaitForExit (windowId, exitCode));
    EXPECT_EQ (0, exitCode) << logText();

    // The saved state is the processor's state block.
    ASSERT_TRUE (stateFile().existsAsFile()) << logText();
    const auto state = savedState();
    ASSERT_GT (state.getSize(), 8u);
    const auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
    ASSERT_NE (nullptr, xml);
    EXPECT_EQ (juce::String ("Kestrelune"), xml->getTagName());
}

TEST_F (StandaloneWindow, ShowsTheDocumentsBentNoteOnItsCurve)
{
    // A saved document holding one pure red note that rises ten semitones over its second half.
    {
        NoteData bent;
        bent.noteNumber = 60;
        bent.startBeat = 2.0;
        bent.lengthBeats = 8.0;
        bent.customColour = true;
        bent.colourA = bent.colourB = 0xffff0000u;
        PitchPoint a, b, c;
        b.time = 0.5;
        c.time = 1.0;
        c.value = 10.0;
        bent.pitchPoints = { a, b, c };
        ASSERT_NO_FATAL_FAILURE (writeDocument ({ bent }));
    }

    unsigned long windowId = 0;
    ASSERT_NO_FATAL_FAILURE (startAndFindWindow (windowId));

    // The red pixels of the note: a flat note would fill one row; the curve climbs ten.
    int redTop = 1 << 20, redBottom = -1, colours = 0;
    for (int attempt = 0; attempt < 20 && redBottom - redTop < 80; ++attempt)
    {
        juce::Thread::sleep (500);
        const auto picture = photograph (windowId);
        if (! picture.isValid())
            continue;
        colours = countColours (picture, 8);
        redTop = 1 << 20;
        redBottom = -1;
        for (int py = 0; py < picture.getHeight(); ++py)
            for (int px = 0; px < picture.getWidth(); ++px)
            {
                const auto c = picture.getPixelAt (px, py);
                if (c.getRed() > 220 && c.getGreen() < 40 && c.getBlue() < 40)
                {
                    redTop = std::min (redTop, py);
                    redBottom = std::max (redBottom, py);
                }
            }
    }
    EXPECT_GE (colours, 8) << "the window's picture is blank";
    EXPECT_GT (redBottom - redTop, 80) << "the bent note's curve climbs over many rows";

    int exitCode = -1;
    ASSERT_NO_FATAL_FAILURE (closeAndWaitForExit (windowId, exitCode));
}

// The program restores its document before any window exists. A document with a skin and
// Custom colours of its own is saved with them again after a start and a close.
TEST_F (StandaloneWindow, KeepsTheDocumentsThemeFromStartToClose)
{
    constexpr int skin = 2;
    constexpr juce::uint32 background = 0xff102030u, accent = 0xffa0b0c0u;
    {
        KestreluneAudioProcessor processor;
        juce::MemoryBlock state;
        processor.getStateInformation (state);
        auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
        ASSERT_NE (xml, nullptr);
        xml->deleteAllChildElementsWithTagName ("Theme");
        auto* theme = xml->createNewChildElement ("Theme");
        theme->setAttribute ("skinIndex", skin);
        theme->setAttribute ("customBg", (int) background);
        theme->setAttribute ("customAccent", (int) accent);
        juce::AudioProcessor::copyXmlToBinary (*xml, state);
        juce::PropertiesFile properties (stateFile(), juce::PropertiesFile::Options());
        properties.setValue ("filterState", state.toBase64Encoding());
        ASSERT_TRUE (properties.saveIfNeeded());
    }

    unsigned long windowId = 0;
    ASSERT_NO_FATAL_FAILURE (startAndFindWindow (windowId));
    // Painted means the editor is up and its timer has handed the state over.
    const auto painted = waitUntilPainted (windowId);
    ASSERT_TRUE (painted.isComplete()) << "the window is not painted\n" << logText();

    int exitCode = -1;
    ASSERT_NO_FATAL_FAILURE (closeAndWaitForExit (windowId, exitCode));
    EXPECT_EQ (0, exitCode) << logText();

    const auto saved = savedState();
    const auto xml = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize());
    ASSERT_NE (xml, nullptr) << logText();
    const auto* theme = xml->getChildByName ("Theme");
    ASSERT_NE (theme, nullptr);
    EXPECT_EQ (theme->getIntAttribute ("skinIndex"), skin);
    EXPECT_EQ ((juce::uint32) theme->getIntAttribute ("customBg"), background);
    EXPECT_EQ ((juce::uint32) theme->getIntAttribute ("customAccent"), accent);
}
