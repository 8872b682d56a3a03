#include "engine/FlatXmlTree.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <string>
#include <vector>

// The quick reader of note elements against the full parser, with the flags the saved state's
// reader gives it: whatever the quick reader takes, the full parser takes too and reads as the
// same elements and attributes; the rest is left to the full parser.
namespace
{
bool isElement (pugi::xml_node n) { return n.type() == pugi::node_element; }
bool isElement (FlatXmlTree::Node) { return true; } // such a tree holds elements only

// Elements and attributes in document order, text nodes left out, as one line of text.
template <typename Node>
std::string outline (Node e)
{
    std::string s = std::string ("<") + e.name();
    for (auto a = e.first_attribute(); a; a = a.next_attribute())
        s += std::string (" ") + a.name() + "=[" + a.value() + "]";
    s += ">";
    for (auto c = e.first_child(); c; c = c.next_sibling())
        if (isElement (c))
            s += outline (c);
    return s + "</>";
}

struct Row
{
    std::string text;
    bool quick; // read by the quick reader
};
} // namespace

TEST (FlatXmlTree, ReadsPlainElementsAsTheFullParserAndLeavesTheRestToIt)
{
    const std::vector<Row> rows {
        { "<N/>", true },
        { "<N nn=\"60\" start='1.5' len=\"0.25\"/>", true },
        { "<N nn=\"60\">\n  <PP t=\"0\" p=\"1\"/>\n  <PressP t=\"0.5\" v=\"0.25\"></PressP>\n</N>", true },
        { "<N a=\"x > y\" b='say \"hi\"'\n\tc=\"\"  ><C><D e=\"1\"/></C>text between<C/></N>", true },
        { "<N a=\"1\" a=\"2\"/>", true },
        { "<Note_2 x_1=\"caf\xc3\xa9\"/>", true },
        { "<N a=\"a &amp; b\"/>", false },
        { "<N><!-- note --></N>", false },
        { "<N><![CDATA[x]]></N>", false },
        { "<N a = \"1\"/>", false },
        { "<N a=1/>", false },
        { "<N a=\"1\"b=\"2\"/>", false },
        { "<N ns:a=\"1\"/>", false },
        { "<N-x/>", false },
        { "<N></n>", false },
        { "<N></N >", false },
        { "<N><C></N></C>", false },
        { "<N>", false },
        { "<N/><M/>", false },
        { "<N a=\"<\"/>", false },
        { "<N>1 < 2</N>", false },
        { "<N a=\"x", false },
        { std::string ("<N a=\"x\0y\"/>", 13), false },
        { std::string ("<N>x\0y</N>", 10), false },
    };

    FlatXmlTree tree;
    for (const auto& row : rows)
    {
        const bool quick = tree.read (row.text);
        EXPECT_EQ (quick, row.quick) << row.text;
        if (! quick)
        {
            EXPECT_FALSE (tree.root()) << row.text;
            continue;
        }

        std::vector<char> copy (row.text.begin(), row.text.end());
        pugi::xml_document document;
        const auto result = document.load_buffer_inplace (copy.data(), copy.size(), pugi::parse_escapes,
                                                          pugi::encoding_utf8);
        ASSERT_TRUE (result) << row.text;
        EXPECT_EQ (outline (tree.root()), outline (document.document_element())) << row.text;
    }
}

// Deep nesting is left to the full parser, which the saved state's reader bounds itself.
TEST (FlatXmlTree, LeavesDeepNestingToTheFullParser)
{
    const auto nested = [] (int depth)
    {
        std::string text;
        for (int i = 0; i < depth; ++i)
            text += "<a>";
        for (int i = 0; i < depth; ++i)
            text += "</a>";
        return text;
    };

    FlatXmlTree tree;
    EXPECT_TRUE (tree.read (nested (64)));
    EXPECT_FALSE (tree.read (nested (65)));
}
