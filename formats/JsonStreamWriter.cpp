/*
 * Appends JSON tokens straight to the caller's string in call order. Every opening bracket, key
 * and value first goes through separate(), which decides from the stack of open containers and the
 * pending-key flag whether a comma is due. Begin and end calls must balance, since each end pops
 * the entry its begin pushed.
 */
#include "formats/JsonStreamWriter.h"

#include "engine/ShortestNumber.h"

#include <cmath>

void JsonStreamWriter::separate()
{
    // A value straight after its key takes no comma; key() has already cleared the container's
    // first flag.
    if (afterKey)
    {
        afterKey = false;
        return;
    }
    if (! first.empty())
    {
        if (! first.back())
            out += ", ";
        first.back() = false;
    }
}

void JsonStreamWriter::beginObject()
{
    // Must come before the push, so that the enclosing container's flag is the one tested and
    // cleared.
    separate();
    out += '{';
    first.push_back (true);
}

void JsonStreamWriter::endObject()
{
    out += '}';
    first.pop_back();
}

void JsonStreamWriter::beginArray()
{
    separate();
    out += '[';
    first.push_back (true);
}

void JsonStreamWriter::endArray()
{
    out += ']';
    first.pop_back();
}

void JsonStreamWriter::key (std::string_view name)
{
    separate();
    out += '"';
    out += name; // our own names: plain ASCII that needs no escape
    out += "\": ";
    afterKey = true;
}

void JsonStreamWriter::value (double number)
{
    separate();
    // JSON has no spelling for NaN or infinity.
    if (! std::isfinite (number))
    {
        out += "null";
        return;
    }
    char text[ShortestNumber::maxLength];
    out.append (text, ShortestNumber::write (text, number));
}

void JsonStreamWriter::value (int number)
{
    separate();
    char text[ShortestNumber::maxLength];
    out.append (text, ShortestNumber::write (text, number));
}

void JsonStreamWriter::value (bool flag)
{
    separate();
    out += flag ? "true" : "false";
}

void JsonStreamWriter::value (const juce::String& text)
{
    separate();
    out += '"';
    putString (text.toRawUTF8());
    out += '"';
}

void JsonStreamWriter::putString (const char* utf8)
{
    const auto escapeUnit = [this] (uint32_t unit)
    {
        static const char* const hex = "0123456789abcdef";
        // Six characters without a terminator, so sizeof is exactly the length to append.
        const char escaped[] { '\\', 'u', hex[(unit >> 12) & 15], hex[(unit >> 8) & 15], hex[(unit >> 4) & 15], hex[unit & 15] };
        out.append (escaped, sizeof (escaped));
    };

    juce::CharPointer_UTF8 t (utf8);
    for (;;)
    {
        const auto c = (uint32_t) t.getAndAdvance();
        switch (c)
        {
            case 0:    return;
            case '"':  out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\a': out += "\\a"; break;
            case '\b': out += "\\b"; break;
            case '\f': out += "\\f"; break;
            case '\t': out += "\\t"; break;
            case '\r': out += "\\r"; break;
            case '\n': out += "\\n"; break;
            default:
                // DEL (127) is escaped too, which keeps the string's output printable ASCII.
                if (c >= 32 && c < 127)
                    out += (char) c;
                else if (c > 0xffff)
                {
                    escapeUnit (0xd800 + ((c - 0x10000) >> 10));
                    escapeUnit (0xdc00 + ((c - 0x10000) & 0x3ff));
                }
                else
                    escapeUnit (c);
                break;
        }
    }
}
