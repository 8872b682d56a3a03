#include "platform/AtomicFileWrite.h"

bool replaceFileAtomically (const juce::File& target, const std::function<bool (juce::OutputStream&)>& write)
{
    // The temporary file is removed when this scope ends unless it has replaced the target.
    juce::TemporaryFile temp (target, juce::TemporaryFile::useHiddenFile);

    {
        juce::FileOutputStream out (temp.getFile(), 16384);
        if (! out.openedOk() || ! write (out))
            return false;

        out.flush();
        if (out.getStatus().failed())
            return false;
    }

    return temp.overwriteTargetFileWithTemporary();
}
