#include "platform/RegularFileRead.h"

#if JUCE_WINDOWS

// Named pipes live in a namespace of their own there, away from the folders a scan walks.
RegularFileRead readRegularFile (const juce::File& file, size_t maxBytes, juce::MemoryBlock& data)
{
    if (! file.existsAsFile())
        return RegularFileRead::missing;

    if (file.getSize() > (juce::int64) maxBytes)
        return RegularFileRead::tooLarge;

    if (! file.loadFileAsData (data))
        return RegularFileRead::unreadable;

    return data.getSize() > maxBytes ? RegularFileRead::tooLarge : RegularFileRead::read;
}

#else

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace
{
// `read` for a regular file; otherwise why it is not read.
RegularFileRead kindOf (const struct stat& info)
{
    if (S_ISDIR (info.st_mode))
        return RegularFileRead::missing;
    return S_ISREG (info.st_mode) ? RegularFileRead::read : RegularFileRead::notRegular;
}

struct FileHandle
{
    explicit FileHandle (int d) : fd (d) {}
    ~FileHandle() { if (fd >= 0) ::close (fd); }
    FileHandle (const FileHandle&) = delete;
    FileHandle& operator= (const FileHandle&) = delete;

    const int fd;
};
} // namespace

RegularFileRead readRegularFile (const juce::File& file, size_t maxBytes, juce::MemoryBlock& data)
{
    const auto path = file.getFullPathName();
    if (path.isEmpty())
        return RegularFileRead::missing;

    const char* const rawPath = path.toRawUTF8();

    // A pipe is never opened: opening one can wait for a writer, or wake one that waits for us.
    struct stat info {};
    if (::stat (rawPath, &info) != 0)
        return errno == ENOENT || errno == ENOTDIR ? RegularFileRead::missing : RegularFileRead::unreadable;
    if (const auto kind = kindOf (info); kind != RegularFileRead::read)
        return kind;

    // Without waiting, and checked again on what was opened, should it have been swapped since.
    const FileHandle handle (::open (rawPath, O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (handle.fd < 0)
        return errno == ENOENT ? RegularFileRead::missing : RegularFileRead::unreadable;

    if (::fstat (handle.fd, &info) != 0)
        return RegularFileRead::unreadable;
    if (const auto kind = kindOf (info); kind != RegularFileRead::read)
        return kind;
    if (info.st_size < 0 || (juce::uint64) info.st_size > (juce::uint64) maxBytes)
        return RegularFileRead::tooLarge;

    // Room for the size it has now and one byte more, grown should the file grow meanwhile, up
    // to one byte past the cap: enough to tell that it went over.
    size_t room = (size_t) info.st_size + 1;
    size_t total = 0;
    data.setSize (room, false);

    for (;;)
    {
        if (total == room)
        {
            if (room > maxBytes)
                break;
            room = juce::jmin (maxBytes + 1, room * 2);
            data.setSize (room, false);
        }

        const auto got = ::read (handle.fd, static_cast<char*> (data.getData()) + total, room - total);
        if (got == 0)
            break;
        if (got < 0)
        {
            if (errno == EINTR)
                continue;
            data.reset();
            return RegularFileRead::unreadable;
        }
        total += (size_t) got;
    }

    if (total > maxBytes)
    {
        data.reset();
        return RegularFileRead::tooLarge;
    }

    data.setSize (total, false);
    return RegularFileRead::read;
}

#endif
