#include "platform/PrivateTempFolder.h"

#if JUCE_WINDOWS

// The Windows temporary folder lies in the user's own profile and is closed to other users
// already, so a plain folder of the program's name serves.
juce::Result preparePrivateFolder (const juce::File& folder)
{
    if (folder.isSymbolicLink())
        return juce::Result::fail (folder.getFullPathName() + " is a link, not a folder");

    if (folder.existsAsFile())
        return juce::Result::fail (folder.getFullPathName() + " is not a folder");

    return folder.createDirectory();
}

juce::Result getPrivateTempFolder (juce::File& folder)
{
    folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("Kestrelune");
    return preparePrivateFolder (folder);
}

#else

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace
{
juce::Result failWith (const juce::String& path, const juce::String& what)
{
    return juce::Result::fail (path + ": " + what);
}

juce::String lastError()
{
    return juce::String (std::strerror (errno));
}
} // namespace

juce::Result preparePrivateFolder (const juce::File& folder)
{
    const auto path = folder.getFullPathName();
    const char* const rawPath = path.toRawUTF8();

    if (::mkdir (rawPath, 0700) != 0 && errno != EEXIST)
        return failWith (path, "couldn't create the folder (" + lastError() + ")");

    // Everything below is checked on the opened folder itself, never by name again, so the
    // folder cannot be swapped for another between the check and the change of rights.
    const int fd = ::open (rawPath, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
    {
        if (errno == ELOOP || errno == EMLINK)
            return failWith (path, "is a link, not a folder");
        if (errno == ENOTDIR)
            return failWith (path, "is not a folder");
        return failWith (path, "couldn't open the folder (" + lastError() + ")");
    }

    struct stat info {};
    juce::Result result = juce::Result::ok();

    if (::fstat (fd, &info) != 0)
        result = failWith (path, "couldn't read the folder's owner (" + lastError() + ")");
    else if (! S_ISDIR (info.st_mode))
        result = failWith (path, "is not a folder");
    else if (info.st_uid != ::geteuid())
        result = failWith (path, "belongs to another user");
    else if ((info.st_mode & 077) != 0 && ::fchmod (fd, 0700) != 0)
        result = failWith (path, "couldn't make the folder private (" + lastError() + ")");

    ::close (fd);
    return result;
}

juce::Result getPrivateTempFolder (juce::File& folder)
{
    const auto name = "Kestrelune-" + juce::String ((juce::int64) ::geteuid());
    folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile (name);
    return preparePrivateFolder (folder);
}

#endif
