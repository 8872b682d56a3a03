#pragma once

#include <atomic>
#include <cstdint>

// Counts the restores of a document that have begun and those that have ended. A save reads the
// hosted plug-in's part before it takes the lock the rest of the document is read under (that
// part may wait for the message thread, which takes the same lock in its tick); with a mark taken
// before that read, the save can tell under the lock whether a restore ran in between and its
// hosted part may belong to another document than the rest.
//
// A restore calls begin before it touches anything and end as the last step under the lock.
class RestoreCount
{
public:
    struct Mark
    {
        uint64_t begun = 0;
        uint64_t ended = 0;
    };

    void begin() noexcept { begun.fetch_add (1); }
    void end() noexcept { ended.fetch_add (1); }

    Mark mark() const noexcept
    {
        Mark m;
        m.begun = begun.load();
        m.ended = ended.load();
        return m;
    }

    // True when no restore was under way at the mark and none has begun since.
    bool noneSince (const Mark& m) const noexcept { return m.begun == m.ended && begun.load() == m.begun; }

private:
    std::atomic<uint64_t> begun { 0 };
    std::atomic<uint64_t> ended { 0 };
};
