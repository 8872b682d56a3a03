/*
 * Reads JSON by recursive descent into flat lists: nodes hold the values, while elements and
 * members hold node indices for arrays and objects. Children are gathered on scratch stacks and
 * copied into those lists when their container closes, so each container's children lie side by
 * side even though nested ones finish first. A Value is just a document and a node index. String
 * nodes point into the source text, or into decoded copies the document owns, so the text must
 * outlive the document. Any error is thrown as a Failure and turned by parse into a message and an
 * empty document.
 */
#include "formats/JsonDocument.h"

#include <charconv>
#include <cstring>

namespace
{
bool isBlank (char c) noexcept { return c == ' ' || (c >= 9 && c <= 13); }
bool isDigit (char c) noexcept { return c >= '0' && c <= '9'; }

int hexDigit (char c) noexcept
{
    if (isDigit (c)) return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Writes one to four bytes by the size of the code point: 0xe9 becomes 0xc3 0xa9.
void appendUtf8 (std::string& out, uint32_t c)
{
    if (c < 0x80)
        out += (char) c;
    else if (c < 0x800)
    {
        out += (char) (0xc0 | (c >> 6));
        out += (char) (0x80 | (c & 0x3f));
    }
    else if (c < 0x10000)
    {
        out += (char) (0xe0 | (c >> 12));
        out += (char) (0x80 | ((c >> 6) & 0x3f));
        out += (char) (0x80 | (c & 0x3f));
    }
    else
    {
        out += (char) (0xf0 | (c >> 18));
        out += (char) (0x80 | ((c >> 12) & 0x3f));
        out += (char) (0x80 | ((c >> 6) & 0x3f));
        out += (char) (0x80 | (c & 0x3f));
    }
}
} // namespace

// Reads by the framework's JSON grammar; where its reader would run past the end of the text
// (a minus sign with nothing after it), this one reports an error.
class JsonParser
{
public:
    JsonParser (JsonDocument& d, std::string_view t, int depth, const JsonDocument::ArrayStream* s)
        : doc (d), text (t), maxDepth (depth), stream (s) {}

    // Thrown from any depth and caught in parse; `at` is a byte offset into the text, from which
    // the line and column are counted.
    struct Failure
    {
        const char* message;
        size_t at;
    };

    // Node 0 stands for every missing value; the top-level value is node 1.
    void parseDocument()
    {
        doc.nodes.emplace_back();
        doc.nodes.emplace_back();
        // A text of blanks alone is no error: node 1 then stays as it was created.
        skipBlanks();
        if (matchIf ('{'))
            parseObject (1, 1);
        else if (matchIf ('['))
            parseArray (1, 1);
        else if (! atEnd())
            throw Failure { "Expected '{' or '['", pos };
    }

private:
    // A zero also stands for the end of the text, so where the difference matters callers ask
    // atEnd() as well.
    char peek() const noexcept { return pos < text.size() ? text[pos] : '\0'; }
    bool atEnd() const noexcept { return pos >= text.size(); }
    bool matchIf (char c) noexcept
    {
        if (peek() != c || atEnd())
            return false;
        ++pos;
        return true;
    }
    void skipBlanks() noexcept
    {
        while (pos < text.size() && isBlank (text[pos]))
            ++pos;
    }

    // Returns an index, not a reference, because the node list may move whenever it grows. Code
    // that parses further values must look its node up again afterwards.
    uint32_t newNode()
    {
        doc.nodes.emplace_back();
        return (uint32_t) (doc.nodes.size() - 1);
    }

    void checkDepth (int depth) const
    {
        // The top-level container has depth 1 and only containers are checked: a limit of 2 takes
        // [[1]] and refuses [[[1]]]. This also bounds the recursion.
        if (depth > maxDepth)
            throw Failure { "The file is nested too deeply", pos };
    }

    // The entries gathered on the scratch stacks since `from` become the container's.
    void closeArray (uint32_t index, size_t from)
    {
        // Nested containers have already taken their own entries off the stack, so the rest from
        // `from` on is this array's. For [1,[2,3]] the outer array is node 1 and its children are
        // nodes 2 and 3, the latter holding nodes 4 and 5. The inner array closes first, so the
        // elements become 4, 5, 2, 3: the inner array starts at 0, the outer at 2.
        auto& node = doc.nodes[index];
        node.first = doc.elements.size();
        node.count = (uint32_t) (elementScratch.size() - from);
        doc.elements.insert (doc.elements.end(), elementScratch.begin() + (std::ptrdiff_t) from, elementScratch.end());
        elementScratch.resize (from);
    }

    // Works as closeArray does, on the member stack. Members keep their order in the text, and
    // repeated names stay as separate entries.
    void closeObject (uint32_t index, size_t from)
    {
        auto& node = doc.nodes[index];
        node.first = doc.members.size();
        node.count = (uint32_t) (memberScratch.size() - from);
        doc.members.insert (doc.members.end(), memberScratch.begin() + (std::ptrdiff_t) from, memberScratch.end());
        memberScratch.resize (from);
    }

    // The caller has already read the '{'. Each round takes one name, a colon and a value, and the
    // members are stored once the '}' is found.
    void parseObject (uint32_t index, int depth)
    {
        checkDepth (depth);
        doc.nodes[index].kind = JsonDocument::Kind::object;
        // An object that is never closed is reported where it began, not at the end of the text.
        const auto start = pos;
        const auto from = memberScratch.size();

        for (;;)
        {
            skipBlanks();
            const auto at = pos;
            if (atEnd())
                throw Failure { "Unexpected EOF in object declaration", start };
            const char c = text[pos++];
            // Tested at the start of each round, so both an empty object and a comma before the
            // closing brace are accepted.
            if (c == '}')
                break;
            if (c != '"')
                throw Failure { "Expected a property name in double-quotes", at };

            const auto nameAt = pos;
            // Names must stand in double quotes, although string values may also use single ones.
            const auto name = parseString ('"');
            if (name.empty())
                throw Failure { "Invalid property name", nameAt };

            skipBlanks();
            if (! matchIf (':'))
                throw Failure { "Expected ':'", pos };

            const auto value = newNode();
            // Only a direct member of the top-level object is streamed, and only if its value is
            // an array; a value of another type under that name is stored as usual.
            if (index == 1 && stream != nullptr && name == stream->member && startsArray())
                streamArray (value, depth + 1);
            else
                parseAny (value, depth + 1);
            // Pushed only after the value is parsed, since objects inside it use the same stack
            // and cut it back when they close. The name's view stays valid: it points into the
            // text or a decoded copy.
            memberScratch.push_back ({ name.data(), (uint32_t) name.size(), value });

            skipBlanks();
            if (matchIf (','))
                continue;
            if (matchIf ('}'))
                break;
            throw Failure { "Expected ',' or '}'", pos };
        }
        closeObject (index, from);
    }

    // The elements of an array whose '[' has been read, each parsed and then given to `take`.
    template <typename Take>
    void parseElements (uint32_t index, int depth, Take&& take)
    {
        // Arrays share this loop whether they are stored or streamed; `take` alone decides what
        // becomes of each parsed element.
        checkDepth (depth);
        doc.nodes[index].kind = JsonDocument::Kind::array;
        const auto start = pos;

        for (;;)
        {
            skipBlanks();
            // As with objects, this accepts an empty array and a comma before the closing bracket.
            if (matchIf (']'))
                break;
            if (atEnd())
                throw Failure { "Unexpected EOF in array declaration", start };

            const auto value = newNode();
            parseAny (value, depth + 1);
            take (value);

            skipBlanks();
            if (matchIf (','))
                continue;
            if (matchIf (']'))
                break;
            throw Failure { "Expected ',' or ']'", pos };
        }
    }

    void parseArray (uint32_t index, int depth)
    {
        // Noted before any element is parsed, so that entries of enclosing arrays below it are
        // left alone.
        const auto from = elementScratch.size();
        parseElements (index, depth, [this] (uint32_t value) { elementScratch.push_back (value); });
        closeArray (index, from);
    }

    bool startsArray()
    {
        skipBlanks();
        // The bracket is only looked at, so parseAny can still read the value if it is not
        // streamed.
        return peek() == '[' && ! atEnd();
    }

    // An array whose elements go to the stream one by one: each is read as any value is, handed
    // over, and its nodes dropped again, so the document stays the size of one element.
    void streamArray (uint32_t index, int depth)
    {
        skipBlanks();
        ++pos; // '['
        // Runs for each matching member, so a repeated name starts the stream over.
        stream->restart();
        // These sizes are taken after the member's name was read, so a decoded copy of the name
        // survives the trimming below.
        const auto elements = doc.elements.size(), members = doc.members.size(), decoded = doc.decoded.size();
        parseElements (index, depth, [&] (uint32_t value)
        {
            // The value and any strings taken from it hold only during this call, because its
            // nodes and decoded copies go right after. The next element then gets the same node
            // index again.
            stream->element (JsonDocument::Value (&doc, value));
            // Everything the element added comes after what was there before it, its own node
            // first.
            doc.nodes.resize (value);
            doc.elements.resize (elements);
            doc.members.resize (members);
            doc.decoded.resize (decoded);
        });
        // In the finished document the streamed array remains as an empty one.
        doc.nodes[index].first = doc.elements.size();
        doc.nodes[index].count = 0;
    }

    // A string's text: a view of the source when it holds no escape, else decoded into a copy
    // the document keeps.
    std::string_view parseString (char quote)
    {
        // The opening quote has already been read; `quote` says which kind must close the string.
        const auto start = pos;
        while (pos < text.size() && text[pos] != quote && text[pos] != '\\')
            ++pos;
        if (atEnd())
            throw Failure { "Unexpected EOF in string constant", pos };
        // The length leaves the closing quote out, while the increment steps past it.
        if (text[pos] == quote)
            return text.substr (start, pos++ - start);

        // Each copy is allocated on its own because views point at its characters. Short strings
        // may keep these inside the string object, so storing the objects directly would break the
        // views when the list grows.
        auto decoded = std::make_unique<std::string> (text.substr (start, pos - start));
        auto& out = *decoded;
        for (;;)
        {
            // Plain runs are copied whole.
            const auto run = pos;
            while (pos < text.size() && text[pos] != quote && text[pos] != '\\')
                ++pos;
            out.append (text.data() + run, pos - run);

            if (atEnd())
                throw Failure { "Unexpected EOF in string constant", pos };
            // A run stops at the quote or at a backslash, so whatever is not the quote starts an
            // escape.
            if (text[pos++] == quote)
                break;

            // An escape.
            const auto errorAt = pos;
            if (atEnd())
                throw Failure { "Unexpected EOF in string constant", pos };
            uint32_t c = (unsigned char) text[pos++];
            switch (c)
            {
                case 'a': c = '\a'; break;
                case 'b': c = '\b'; break;
                case 'f': c = '\f'; break;
                case 'n': c = '\n'; break;
                case 'r': c = '\r'; break;
                case 't': c = '\t'; break;
                case 'u':
                {
                    c = 0;
                    for (int i = 0; i < 4; ++i)
                    {
                        // At the end of the text peek() gives a zero, which is no hex digit, so a
                        // cut-off escape fails here too.
                        const auto digit = hexDigit (peek());
                        if (digit < 0 || atEnd())
                            throw Failure { "Syntax error in unicode escape sequence", errorAt };
                        ++pos;
                        // Each digit shifts in four bits: 0041 builds 0, 0, 4 and then 0x41.
                        c = (c << 4) + (uint32_t) digit;
                    }
                    if (c == 0)
                        throw Failure { "Unexpected EOF in string constant", pos };
                    appendUtf8 (out, c);
                    // The character is already written, so the single-byte append below must be
                    // skipped.
                    continue;
                }
                default:
                {
                    // Any other escaped character stands for itself (a whole UTF-8 sequence).
                    --pos;
                    // The length is capped at what is left, so a sequence cut off by the end of
                    // the text is not read past it.
                    const auto length = std::min (sequenceLength ((unsigned char) text[pos]), text.size() - pos);
                    out.append (text.data() + pos, length);
                    pos += length;
                    continue;
                }
            }
            out += (char) c;
        }

        const std::string_view view (out);
        // Moving hands over the pointer and leaves the string where it is, so the view made before
        // stays valid.
        doc.decoded.push_back (std::move (decoded));
        return view;
    }

    // The node keeps a bare pointer and a length; whoever passes the view must see that its
    // characters last as long as the document.
    void setString (uint32_t index, std::string_view value)
    {
        auto& node = doc.nodes[index];
        node.kind = JsonDocument::Kind::string;
        node.string = value.data();
        node.count = (uint32_t) value.size();
    }

    static size_t sequenceLength (unsigned char lead) noexcept
    {
        // A stray continuation byte counts as one, so the reader moves on by at least one byte
        // whatever it meets.
        if (lead < 0xc0) return 1;
        if (lead < 0xe0) return 2;
        if (lead < 0xf0) return 3;
        return 4;
    }

    // The first character decides the type and is consumed before the matching reader runs, so
    // those readers start just behind it.
    void parseAny (uint32_t index, int depth)
    {
        skipBlanks();
        const auto at = pos;
        const char c = peek();
        if (atEnd())
            throw Failure { "Syntax error", at };
        ++pos;

        switch (c)
        {
            case '{': parseObject (index, depth); return;
            case '[': parseArray (index, depth); return;
            case '"':
            case '\'': setString (index, parseString (c)); return;
            case '-':
                // Blanks may stand between the minus sign and the digits: "- 5" reads as -5.
                skipBlanks();
                parseNumber (index, true);
                return;
            case 't':
                // `pos` has just moved past a character of the text, so it is at most the text's
                // size, which compare requires.
                if (text.compare (pos, 3, "rue") == 0) { pos += 3; setBool (index, true); return; }
                break;
            case 'f':
                if (text.compare (pos, 4, "alse") == 0) { pos += 4; setBool (index, false); return; }
                break;
            case 'n':
                // A null sets nothing: the node stays as it was created.
                if (text.compare (pos, 3, "ull") == 0) { pos += 3; return; }
                break;
            default:
                if (isDigit (c))
                {
                    // Steps back because parseNumber expects to stand on the first digit.
                    --pos;
                    parseNumber (index, false);
                    return;
                }
                break;
        }
        throw Failure { "Syntax error", at };
    }

    void setBool (uint32_t index, bool value)
    {
        doc.nodes[index].kind = JsonDocument::Kind::boolean;
        doc.nodes[index].flag = value;
    }

    void parseNumber (uint32_t index, bool negative)
    {
        if (! isDigit (peek()) || atEnd())
            throw Failure { "Syntax error in number", pos };

        const auto start = pos;
        int64_t integer = 0;
        while (pos < text.size() && isDigit (text[pos]))
            integer = integer * 10 + (text[pos++] - '0');

        auto& node = doc.nodes[index];
        const char next = peek();
        if (! atEnd() && (next == '.' || next == 'e' || next == 'E'))
        {
            // With a fraction or an exponent the integer gathered so far is dropped and the number
            // is read again from its first digit.
            const auto value = readDouble (start);
            node.kind = JsonDocument::Kind::number;
            node.number = negative ? -value : value;
            return;
        }

        // An integer must be followed by a blank, a comma, a closing bracket or the end, so 12x is
        // refused.
        if (! (atEnd() || isBlank (next) || next == ',' || next == '}' || next == ']'))
            throw Failure { "Syntax error in number", pos };

        const auto value = negative ? -integer : integer;
        // The test is on the magnitude: 2147483647 is an integer, while 2147483648 and -2147483648
        // are both large integers.
        node.kind = (integer >> 31) != 0 ? JsonDocument::Kind::largeInteger : JsonDocument::Kind::integer;
        node.integer = (integer >> 31) != 0 ? value : (int64_t) (int) value;
    }

    // A double from the digits at `start`, as the framework's string conversion reads it, and
    // the position after what it read.
    double readDouble (size_t start)
    {
        // The plain forms (up to 17 digits, a short exponent) convert exactly with from_chars.
        size_t p = start;
        // Leading zeros before the point do not count, but all digits after it do: 0.05 has two.
        int digits = 0;
        bool leading = true;
        for (; p < text.size() && isDigit (text[p]); ++p)
            if (! (leading && text[p] == '0'))
                leading = false, ++digits;
        if (p < text.size() && text[p] == '.')
            for (++p; p < text.size() && isDigit (text[p]); ++p)
                ++digits;
        bool plain = digits <= 17;
        if (p < text.size() && (text[p] == 'e' || text[p] == 'E'))
        {
            auto q = p + 1;
            if (q < text.size() && (text[q] == '-' || text[q] == '+'))
                ++q;
            const auto digitsStart = q;
            int exponent = 0;
            for (; q < text.size() && isDigit (text[q]) && q - digitsStart < 4; ++q)
                exponent = exponent * 10 + (text[q] - '0');
            // A missing, overlong or large exponent leaves `p` in front of it, which does no harm
            // because the plain way is then not taken.
            if (q == digitsStart || (q < text.size() && isDigit (text[q])) || exponent > 300)
                plain = false;
            else
                p = q;
        }

        if (plain)
        {
            double value = 0.0;
            const auto result = std::from_chars (text.data() + start, text.data() + p, value);
            // The fast result counts only if it used exactly the scanned run; zero and failed
            // conversions go to the framework instead.
            if (result.ec == std::errc() && result.ptr == text.data() + p && value != 0.0)
            {
                pos = p;
                return value;
            }
        }

        // The rest by the framework's own conversion, on a copy of the run of number characters
        // (the text need not end in a zero).
        auto end = start;
        while (end < text.size() && (isDigit (text[end]) || text[end] == '.' || text[end] == 'e' || text[end] == 'E'
                                     || text[end] == '+' || text[end] == '-'))
            ++end;
        std::string copy (text.substr (start, end - start));
        juce::CharPointer_UTF8 reader (copy.c_str());
        const auto value = juce::CharacterFunctions::readDoubleValue (reader);
        // The copied run may hold more than one number, as in 1.5-2, so the position follows how
        // far the reader got, not where the run ended.
        pos = start + (size_t) (reader.getAddress() - copy.c_str());
        return value;
    }

    JsonDocument& doc;
    std::string_view text;
    int maxDepth;
    // Null when nothing is streamed.
    const JsonDocument::ArrayStream* stream;
    size_t pos = 0;
    // Both stacks are shared by all containers still open; each owns the part from the size it
    // noted when it began.
    std::vector<uint32_t> elementScratch;
    std::vector<JsonDocument::Member> memberScratch;
};

JsonDocument JsonDocument::parse (std::string_view text, int maxDepth, juce::String& error, const ArrayStream& stream)
{
    return parse (text, maxDepth, error, &stream);
}

JsonDocument JsonDocument::parse (std::string_view text, int maxDepth, juce::String& error, const ArrayStream* stream)
{
    JsonDocument document;
    // About what a file of curve points needs, so the lists seldom grow; a streamed list needs
    // room for one element at a time only.
    if (stream == nullptr)
    {
        document.nodes.reserve (text.size() / 16 + 16);
        document.members.reserve (text.size() / 20 + 16);
    }
    JsonParser parser (document, text, maxDepth, stream);
    try
    {
        parser.parseDocument();
        error.clear();
    }
    catch (const JsonParser::Failure& failure)
    {
        // Both count from 1, and the column counts bytes. In "{", a line break, two spaces and
        // "x", the failure at offset 4 is reported as 2:3.
        int line = 1, column = 1;
        for (size_t i = 0; i < failure.at && i < text.size(); ++i)
        {
            ++column;
            if (text[i] == '\n')
            {
                column = 1;
                ++line;
            }
        }
        error = juce::String (line) + ":" + juce::String (column) + ": error: " + failure.message;
        // What was read before the error is dropped. The two nodes are put back because node 0 and
        // node 1 must exist for lookups by index.
        document = JsonDocument();
        document.nodes.resize (2);
    }
    return document;
}

JsonDocument::Kind JsonDocument::Value::kind() const noexcept
{
    return document->nodes[index].kind;
}

bool JsonDocument::Value::isNumeric() const noexcept
{
    const auto k = kind();
    return k == Kind::integer || k == Kind::largeInteger || k == Kind::number || k == Kind::boolean;
}

size_t JsonDocument::Value::size() const noexcept
{
    // The count field also holds a string's length or an object's member count, so it means a size
    // here only for arrays.
    return isArray() ? document->nodes[index].count : 0;
}

JsonDocument::Value JsonDocument::Value::at (size_t i) const noexcept
{
    // Node 0 is never filled by the parser, so an index out of range gives a missing value that
    // can itself be queried.
    if (i >= size())
        return { document, 0 };
    return { document, document->elements[document->nodes[index].first + i] };
}

double JsonDocument::Value::toDouble() const noexcept
{
    const auto& node = document->nodes[index];
    switch (node.kind)
    {
        case Kind::boolean:      return node.flag ? 1.0 : 0.0;
        case Kind::integer:
        case Kind::largeInteger: return (double) node.integer;
        case Kind::number:       return node.number;
        case Kind::none:
        case Kind::string:
        case Kind::array:
        case Kind::object:       break;
    }
    // Strings are not converted: the text "5" gives 0 like any other value without a number.
    return 0.0;
}

bool JsonDocument::Value::toBool() const noexcept
{
    // Only setBool changes the flag, so a number other than zero does not count as true.
    return document->nodes[index].flag;
}

std::string_view JsonDocument::Value::text() const noexcept
{
    const auto& node = document->nodes[index];
    if (node.kind != Kind::string)
        return {};
    // The view borrows its characters, so it holds no longer than the document and the source
    // text.
    return std::string_view (node.string, node.count);
}
