#include "formats/CappedFileRead.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
const CappedFileMessages messages { "missing", "too large", "unreadable" };

// What stands where the readers of outside files expect a file: only a regular file is read.
// A named pipe nobody writes to, or a device, is refused at once (the pipe would hold the
// reader until a writer came, a device such as /dev/zero would never end).
TEST (CappedFileRead, OnlyRegularFilesAreRead)
{
    struct Folder
    {
        Folder() { file.createDirectory(); }
        ~Folder() { file.deleteRecursively(); }
        juce::File file = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("capped-read", {}, false);
    } holder;
    const auto folder = holder.file;
    ASSERT_TRUE (folder.isDirectory());

    const auto regular = folder.getChildFile ("notes.mid");
    ASSERT_TRUE (regular.replaceWithText ("MThd"));
    const auto pipe = folder.getChildFile ("pipe.mid");
    ASSERT_EQ (::mkfifo (pipe.getFullPathName().toRawUTF8(), 0600), 0);

    const struct
    {
        const char* what;
        juce::File file;
        juce::String message;
        size_t bytes;
    } cases[] = {
        { "regular file", regular, {}, 4 },
        { "named pipe", pipe, messages.unreadable, 0 },
        { "device", juce::File ("/dev/null"), messages.unreadable, 0 },
        { "folder", folder, messages.missing, 0 },
        { "nothing there", folder.getChildFile ("gone.mid"), messages.missing, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);

        // On a thread of its own, so that a read stuck at the pipe fails instead of hanging; the
        // pipe is then opened for writing until the read has gone past it.
        juce::MemoryBlock data;
        auto read = std::async (std::launch::async, [&] { return readCappedFile (c.file, 1024, data, messages); });
        EXPECT_EQ (read.wait_for (std::chrono::seconds (30)), std::future_status::ready) << "the read waits";

        while (read.wait_for (std::chrono::milliseconds (10)) != std::future_status::ready)
            if (const int fd = ::open (pipe.getFullPathName().toRawUTF8(), O_WRONLY | O_NONBLOCK); fd >= 0)
                ::close (fd);

        EXPECT_EQ (read.get(), c.message);
        if (c.message.isEmpty())
            EXPECT_EQ (data.getSize(), c.bytes);
    }
}
} // namespace
