#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <string_view>
#include <vector>

// Writes XML text straight into the framework's binary XML block (a magic number, the text's
// length, the single-line text after the standard declaration, a terminating zero), element by
// element, without building a tree. What it writes is what the framework's own writer would
// write for the same tree, except that numbers are the shortest text that reads back to the
// same value. Strings are escaped exactly as the framework escapes them, so every reader of the
// framework's XML reads them back unchanged.
class XmlStreamWriter
{
public:
    // The block's old content is dropped and the header written at once. `expectedBytes`, a
    // guess of the whole size, saves regrowing the block as it fills.
    explicit XmlStreamWriter (juce::MemoryBlock& destination, size_t expectedBytes = 64 * 1024);

    // Tags and attribute names are written as given (they are our own, plain ASCII names) and
    // must stay alive until their element is closed.
    void startElement (std::string_view tag);
    void endElement();

    void attribute (std::string_view name, double value);
    void attribute (std::string_view name, int value);
    void attribute (std::string_view name, const juce::String& value);
    void attribute (std::string_view name, const char* value);
    void text (const juce::String& value);

    // A whole tree of the framework's, as its own writer would write it (without recursion).
    void element (const juce::XmlElement& tree);

    // Closes any open elements, writes the terminating zero and the announced length.
    void finish();

private:
    void closeStartTagForChild();
    void put (char c);
    void put (std::string_view s);
    char* reserve (size_t bytes);
    void grow (size_t bytes);
    void putEscaped (const juce::String& s, bool inAttribute);
    template <typename Number>
    void numberAttribute (std::string_view name, Number value);

    juce::MemoryBlock& block;
    size_t used = 0;

    struct Open
    {
        std::string_view tag;
        bool hasContent;
    };
    std::vector<Open> open;
    bool finished = false;
};
