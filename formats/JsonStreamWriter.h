#pragma once

#include <juce_core/juce_core.h>

#include <string>
#include <string_view>
#include <vector>

// Writes JSON text as it goes, in the framework's single-line form ("key": value, items
// separated by ", "), with strings escaped as the framework escapes them and numbers as the
// shortest text that reads back to the same value. Nothing is built in between.
class JsonStreamWriter
{
public:
    explicit JsonStreamWriter (std::string& destination) : out (destination) {}

    void beginObject();
    void endObject();
    void beginArray();
    void endArray();

    // Inside an object: the next member's name; its value follows.
    void key (std::string_view name);

    void value (double number); // not-finite numbers are written as null
    void value (int number);
    void value (bool flag);
    void value (const juce::String& text);

    template <typename Value>
    void member (std::string_view name, const Value& v)
    {
        key (name);
        value (v);
    }

private:
    void separate();
    void putString (const char* utf8);

    std::string& out;
    std::vector<bool> first; // per open object or array: nothing written in it yet
    bool afterKey = false;
};
