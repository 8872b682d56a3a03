/*
 * Writes XML as UTF-8 text straight into a caller's memory block, behind an 8-byte header of magic
 * number and text length. Output is appended through reserve, which counts the bytes used and
 * enlarges the block as needed. A stack of open elements decides how each one ends, so nothing
 * already written has to be moved. Attributes have to follow startElement directly, before any
 * child or text. The block is complete only after finish, which ends the open elements, fills in
 * the length and trims the block.
 */
#include "engine/XmlStreamWriter.h"

#include "engine/ShortestNumber.h"
#include "platform/LargeBlocks.h"

#include <array>
#include <charconv>
#include <cstring>

namespace
{
constexpr uint32_t xmlBlockMagic = 0x21324356;
constexpr std::string_view declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> ";

// The characters the framework's writer copies as they are; every other one is escaped.
constexpr std::array<bool, 128> plainCharacters = []
{
    std::array<bool, 128> table {};
    for (int c = 'a'; c <= 'z'; ++c) table[(size_t) c] = true;
    for (int c = 'A'; c <= 'Z'; ++c) table[(size_t) c] = true;
    for (int c = '0'; c <= '9'; ++c) table[(size_t) c] = true;
    for (char c : std::string_view (" .,;:-()_+=?!$#@[]/|*%~{}'\\"))
        table[(size_t) c] = true;
    return table;
}();
} // namespace

XmlStreamWriter::XmlStreamWriter (juce::MemoryBlock& destination, size_t expectedBytes) : block (destination)
{
    if (block.getSize() < expectedBytes)
        grow (expectedBytes);
    // The length is not known yet: zero holds its place until finish overwrites it.
    const uint32_t header[2] { juce::ByteOrder::swapIfBigEndian (xmlBlockMagic), 0 };
    std::memcpy (reserve (sizeof (header)), header, sizeof (header));
    put (declaration);
}

void XmlStreamWriter::grow (size_t bytes)
{
    block.setSize (bytes, false);
    adviseLargeBlock (block.getData(), block.getSize());
}

// The block's size serves as capacity, and `used` is the real length. Doubling keeps the number of
// reallocations low: with 47 bytes used of 47, one more byte grows the block to 94. Growing can
// move the block, so the returned pointer holds only until the next call.
char* XmlStreamWriter::reserve (size_t bytes)
{
    if (used + bytes > block.getSize())
        grow (std::max (block.getSize() * 2, used + bytes));
    auto* at = static_cast<char*> (block.getData()) + used;
    used += bytes;
    return at;
}

void XmlStreamWriter::put (char c)
{
    *reserve (1) = c;
}

// The text must not lie in the block itself, since reserve may move that before the copy.
void XmlStreamWriter::put (std::string_view s)
{
    std::memcpy (reserve (s.size()), s.data(), s.size());
}

// A start tag is left without its '>' until content arrives, so that attributes can still be added
// and an empty element can end in "/>".
void XmlStreamWriter::closeStartTagForChild()
{
    if (! open.empty() && ! open.back().hasContent)
    {
        put ('>');
        open.back().hasContent = true;
    }
}

void XmlStreamWriter::startElement (std::string_view tag)
{
    closeStartTagForChild();
    put ('<');
    put (tag);
    open.push_back ({ tag, false });
}

void XmlStreamWriter::endElement()
{
    jassert (! open.empty());
    if (open.back().hasContent)
    {
        put ("</");
        put (open.back().tag);
        put ('>');
    }
    else
    {
        put ("/>");
    }
    open.pop_back();
}

template <typename Number>
void XmlStreamWriter::numberAttribute (std::string_view name, Number value)
{
    // Room for the name, the quotes and the longest number, filled in place.
    constexpr size_t longestNumber = ShortestNumber::maxLength;
    // The 4 covers the space, the '=' and both quotes.
    auto* start = reserve (name.size() + longestNumber + 4);
    auto* p = start;
    *p++ = ' ';
    std::memcpy (p, name.data(), name.size());
    p += name.size();
    *p++ = '=';
    *p++ = '"';
    p = ShortestNumber::write (p, value);
    *p++ = '"';
    // Gives back what the number did not need: a one-letter name with a three-character number
    // fills 8 bytes, so longestNumber - 3 are returned.
    used -= (size_t) (start + name.size() + longestNumber + 4 - p);
}

void XmlStreamWriter::attribute (std::string_view name, double value)
{
    numberAttribute (name, value);
}

void XmlStreamWriter::attribute (std::string_view name, int value)
{
    numberAttribute (name, value);
}

// Only the value is escaped; the name goes out as it stands.
void XmlStreamWriter::attribute (std::string_view name, const juce::String& value)
{
    put (' ');
    put (name);
    put ("=\"");
    putEscaped (value, true);
    put ('"');
}

void XmlStreamWriter::attribute (std::string_view name, const char* value)
{
    attribute (name, juce::String::fromUTF8 (value));
}

// Even an empty text counts as content, so the element then gets a separate end tag.
void XmlStreamWriter::text (const juce::String& value)
{
    closeStartTagForChild();
    putEscaped (value, false);
}

void XmlStreamWriter::putEscaped (const juce::String& s, bool inAttribute)
{
    auto* p = s.toRawUTF8();
    for (;;)
    {
        // Runs of plain characters are copied in one piece.
        auto* run = p;
        // The range test comes first because bytes from 128 up would index outside the table.
        while (static_cast<unsigned char> (*p) < 128 && *p != 0 && plainCharacters[(size_t) *p])
            ++p;
        if (p != run)
            put (std::string_view (run, (size_t) (p - run)));

        const auto c = static_cast<unsigned char> (*p);
        if (c == 0)
            return;

        switch (c)
        {
            case '&': put ("&amp;"); ++p; continue;
            case '"': put ("&quot;"); ++p; continue;
            case '>': put ("&gt;"); ++p; continue;
            case '<': put ("&lt;"); ++p; continue;
            case '\n':
            case '\r':
                if (! inAttribute)
                {
                    put ((char) c);
                    ++p;
                    continue;
                }
                // A raw line break in an attribute value would be read back as a space by a
                // conforming parser, so it becomes a reference such as "&#10;".
                break;
            default:
                break;
        }

        // Anything else, every character beyond ASCII included, as a numeric reference to the
        // character the framework's reader decodes there.
        juce::CharPointer_UTF8 character (p);
        // Steps over the whole UTF-8 sequence: the bytes C3 A9 give 233 and are written as
        // "&#233;".
        const auto code = (uint32_t) character.getAndAdvance();
        p = character.getAddress();
        char number[16];
        const auto result = std::to_chars (number, number + sizeof (number), code);
        put ("&#");
        put (std::string_view (number, (size_t) (result.ptr - number)));
        put (';');
    }
}

void XmlStreamWriter::element (const juce::XmlElement& tree)
{
    // Depth-first without recursion: each entry is an element whose start tag is written and the
    // next of its children to write.
    struct Pending
    {
        const juce::XmlElement* element;
        const juce::XmlElement* nextChild;
    };

    const auto start = [this] (const juce::XmlElement& e) -> Pending
    {
        const auto& tag = e.getTagName();
        startElement (std::string_view (tag.toRawUTF8(), tag.getNumBytesAsUTF8()));
        for (int i = 0; i < e.getNumAttributes(); ++i)
        {
            const auto name = e.getAttributeName (i);
            put (' ');
            put (std::string_view (name.toRawUTF8(), name.getNumBytesAsUTF8()));
            put ("=\"");
            putEscaped (e.getAttributeValue (i), true);
            put ('"');
        }
        return { &e, e.getFirstChildElement() };
    };

    std::vector<Pending> pending { start (tree) };
    while (! pending.empty())
    {
        auto& top = pending.back();
        const auto* child = top.nextChild;
        if (child == nullptr)
        {
            endElement();
            pending.pop_back();
            continue;
        }
        // Must precede the push_back below, which can reallocate the vector and leave `top`
        // dangling.
        top.nextChild = child->getNextElement();
        if (child->isTextElement())
            text (child->getText());
        else
            pending.push_back (start (*child));
    }
}

void XmlStreamWriter::finish()
{
    if (finished)
        return;
    while (! open.empty())
        endElement();
    put ('\0');
    finished = true;

    // The 9 is the 8-byte header plus the terminating zero, neither of which counts as text. With
    // the 39-character declaration and "<a/>", 52 bytes are used and the length is 43.
    const auto length = juce::ByteOrder::swapIfBigEndian ((uint32_t) (used - 9));
    std::memcpy (static_cast<char*> (block.getData()) + 4, &length, sizeof (length));
    block.setSize (used, false);
}
