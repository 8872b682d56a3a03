/*
 * Tests a check that runs over XML text and accepts it only if its markup is plain and its nesting
 * stays within a limit, the root counting as depth 1. Accepted text is held against the tree
 * JUCE's parser builds, so the check's count can be compared with the real depth. Fixed cases
 * cover what JUCE writes and what must be refused, and random damaged tags look for text whose
 * depth is underrated. The last test covers the optional outline of element positions.
 */
#include <gtest/gtest.h>

#include "engine/PlainXml.h"

#include <juce_core/juce_core.h>

#include <string>

namespace
{
// Whether the text passes the check at all.
bool isPlainXml (std::string_view text, int maxDepth)
{
    return findPlainXml (text, maxDepth).has_value();
}

// All opening tags come first and then all closing ones, so depth 2 gives <a><a></a></a>.
std::string nested (int depth, const std::string& open = "<a>", const std::string& close = "</a>")
{
    std::string text;
    for (int i = 0; i < depth; ++i)
        text += open;
    for (int i = 0; i < depth; ++i)
        text += close;
    return text;
}

// The deepest nesting the framework's own parser builds from the text, counted without
// recursion over the tree it returns; -1 when it returns none.
int parsedDepth (const std::string& text)
{
    auto xml = juce::parseXML (juce::String::fromUTF8 (text.data(), (int) text.size()));
    if (xml == nullptr)
        return -1;

    int deepest = 0;
    // An explicit stack, so that a very deep tree cannot exhaust the call stack here. The pointers
    // refer into xml, which must outlive the loop.
    std::vector<std::pair<const juce::XmlElement*, int>> pending { { xml.get(), 1 } };
    while (! pending.empty())
    {
        // The entry is copied, not referenced, because pop_back and the pushes below would
        // invalidate a reference.
        const auto [e, depth] = pending.back();
        pending.pop_back();
        deepest = std::max (deepest, depth);
        // JUCE keeps text as child nodes too; they are skipped because they add no element depth.
        for (auto* child : e->getChildIterator())
            if (! child->isTextElement())
                pending.push_back ({ child, depth + 1 });
    }
    return deepest;
}
} // namespace

TEST (PlainXml, WhatTheFrameworkWritesIsPlain)
{
    juce::XmlElement root ("Kestrelune");
    // Holds characters that need escaping in a value, plus a three-byte UTF-8 character.
    root.setAttribute ("name", "quotes \" ' and <angles> & ampersands\ttab\nline \xe2\x9c\x93");
    auto* notes = root.createNewChildElement ("Notes");
    auto* note = notes->createNewChildElement ("Note");
    note->createNewChildElement ("LFO")->createNewChildElement ("SP")->setAttribute ("t", 0.5);
    note->addTextElement ("text with <markup> & \"quotes\"");
    root.createNewChildElement ("Empty");

    for (const auto& format : { juce::XmlElement::TextFormat().singleLine(), juce::XmlElement::TextFormat() })
    {
        // The longest path is Kestrelune, Notes, Note, LFO, SP: five levels, so a limit of 5
        // passes and 4 fails, with or without line breaks.
        const auto text = root.toString (format).toStdString();
        EXPECT_TRUE (isPlainXml (text, 5)) << text;
        EXPECT_FALSE (isPlainXml (text, 4)) << text;
    }
}

TEST (PlainXml, DepthLimitMatchesTheParsedTree)
{
    for (const int depth : { 1, 2, 31, 32, 33 })
    {
        for (const auto& text : { nested (depth), nested (depth, "<a x=\"1\">"), nested (depth, "<a >", "</a >") })
        {
            // Confirms the parser's own depth first, so that the next line compares the check with
            // a known value.
            ASSERT_EQ (parsedDepth (text), depth) << text;
            EXPECT_EQ (isPlainXml (text, 32), depth <= 32) << text;
        }
    }

    // Empty elements close where they open.
    std::string flat = "<root>";
    // Adds 2000 siblings, all at depth 2. If either form failed to close its level, the count
    // would pass the limit of 2 almost at once.
    for (int i = 0; i < 1000; ++i)
        flat += "<p t=\"1\"/><q></q>";
    flat += "</root>";
    EXPECT_TRUE (isPlainXml (flat, 2));
}

TEST (PlainXml, RefusesMarkupTheWriterNeverProduces)
{
    struct Case { const char* name; std::string text; };
    // Apart from the cases with repeated nesting, these are shallow, so the limit of 32 cannot be
    // what refuses them. 1114112 is 0x110000, one past the last Unicode code point, D800 is the
    // first surrogate, and nbsp is not among XML's five predefined entities.
    const Case cases[] = {
        { "deep nesting", nested (30000) },
        { "doctype with an entity", "<!DOCTYPE a [<!ENTITY e \"<b><b><b></b></b></b>\">]><a>&e;</a>" },
        { "self-referring entity", "<!DOCTYPE a [<!ENTITY e \"&e;\">]><a>&e;</a>" },
        { "unknown reference holding markup", "<a>&" + nested (40, "<b>", "</b>") + ";</a>" },
        { "unknown named reference", "<a>&nbsp;</a>" },
        { "reference without a semicolon", "<a>&amp</a>" },
        { "reference in a value without a semicolon", "<a x=\"&#x\"><b/></a>" },
        { "numeric reference of no character", "<a>&#0;</a>" },
        { "numeric reference beyond Unicode", "<a>&#1114112;</a>" },
        { "numeric reference of a surrogate", "<a>&#xD800;</a>" },
        { "comment", "<a><!-- note --><b/></a>" },
        { "CDATA", "<a><![CDATA[<b>]]></a>" },
        { "processing instruction inside", "<a><?pi?>text</a>" },
        { "second declaration", "<?xml version=\"1.0\"?><?xml version=\"1.0\"?><a/>" },
        { "declaration without end", "<?xml version=\"1.0\"<a/>" },
        { "'<' in a value", "<a x=\"<b>\"/>" },
        { "'<' inside a tag", "<a <b>></b></a>" },
        { "unclosed quote", "<a x=\"1/>" },
        { "element left open", "<a><b></b>" },
        { "closing tag first", "</a><a/>" },
        { "nothing", "" },
        { "blanks only", " \n\t" },
    };

    for (const auto& c : cases)
        EXPECT_FALSE (isPlainXml (c.text, 32)) << c.name;
}

TEST (PlainXml, ReadsOnlyUpToTheEndOfTheRootElement)
{
    // The parser stops after the root element; what follows cannot harm it.
    EXPECT_TRUE (isPlainXml ("<a><b/></a><!-- trailing --><c>", 2));
    // Blanks before the declaration are accepted, and the declaration adds no depth.
    EXPECT_TRUE (isPlainXml ("  <?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<a/>", 1));
    // Covers single-quoted values and named, decimal and hexadecimal references, all within one
    // element.
    EXPECT_TRUE (isPlainXml ("<a x='single &apos;quoted&apos;' y=\"&#10;&#x2713;\">t &lt; u &gt; v</a>", 1));
}

// Damaged tags end an element early in the parser, never later, so the count errs high.
TEST (PlainXml, DamagedTagsNeverHideDepthFromTheCount)
{
    const std::string pieces[] = { "<a>", "<a x=y>", "<a \"q\">", "<a x=\"1\" / >", "</a>", "<a/>",
                                   "< a>", "<a x>", "text", "\"", "'", "/>", ">", "&amp;" };

    // The fixed seed gives the same texts on every run, so a failure can be repeated.
    juce::Random random (20261213);
    for (int round = 0; round < 3000; ++round)
    {
        std::string text = "<root>";
        const int count = 1 + random.nextInt (60);
        for (int i = 0; i < count; ++i)
            text += pieces[(size_t) random.nextInt ((int) std::size (pieces))];
        text += "</root>";

        // Only accepted text is judged, and only in one direction: its parsed depth may not exceed
        // the limit. Refusing harmless text is allowed, and a parser that returns nothing gives
        // -1, which passes.
        for (const int limit : { 3, 8 })
            if (isPlainXml (text, limit))
                ASSERT_LE (parsedDepth (text), limit) << text;
    }
}

// The outline names the root's children and their children where they lie, children first,
// whatever their form (closing themselves or not, quoted '>' and '/' in values, text between).
TEST (PlainXml, OutlineNamesTheElementsOfTheFirstTwoLevelsBelowTheRoot)
{
    const std::string text = R"(<?xml version="1.0"?> <r a="1"><x b="/>"><y/>t<z>u<deep/></z></x>text<w/></r>)";
    std::vector<PlainXmlElement> outline;
    // The two limits are separate: 8 bounds the nesting allowed, 3 the depth listed. So deep, at
    // level 4, passes the check but gets no entry.
    ASSERT_TRUE (findPlainXml (text, 8, &outline, 3).has_value());

    std::vector<std::string> found;
    // start and end are offsets into the text, with end just past the element's last character.
    for (const auto& e : outline)
        found.push_back (std::to_string (e.depth) + " " + text.substr (e.start, e.end - e.start));
    // Entries come in the order the elements end: y and z before the x around them, then w. The
    // root, at depth 1, is not listed.
    EXPECT_EQ (found, (std::vector<std::string> { "3 <y/>", "3 <z>u<deep/></z>", R"(2 <x b="/>"><y/>t<z>u<deep/></z></x>)", "2 <w/>" }));

    // Without an outline to fill, or for text that fails the check, nothing is noted.
    outline.clear();
    EXPECT_TRUE (findPlainXml (text, 8).has_value());
    EXPECT_FALSE (findPlainXml ("<r><x><!-- no --></x></r>", 8, &outline, 3).has_value());
}
