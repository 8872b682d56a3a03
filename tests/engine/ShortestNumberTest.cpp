#include "engine/ShortestNumber.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <charconv>
#include <cstring>
#include <cmath>
#include <limits>
#include <random>
#include <string>

// Every number written reads back as the same double: through from_chars, through the
// framework's string conversion (its XML reader) and through its JSON parser (these two within
// the normal range of doubles).
namespace
{
std::string written (double v)
{
    char text[ShortestNumber::maxLength];
    return std::string (text, ShortestNumber::write (text, v));
}

void expectReadsBack (double v)
{
    const auto text = written (v);
    double parsed = 0.0;
    std::from_chars (text.data(), text.data() + text.size(), parsed);
    EXPECT_EQ (parsed, v) << text;
    EXPECT_EQ (std::signbit (parsed), std::signbit (v)) << text;

    // The framework's readers take numbers below the normal range as zero, however written.
    if (v != 0.0 && std::abs (v) < std::numeric_limits<double>::min())
        return;

    const auto framework = juce::String (text).getDoubleValue();
    EXPECT_EQ (framework, v) << text;
    EXPECT_EQ (std::signbit (framework), std::signbit (v)) << text;

    const auto json = juce::JSON::parse ("[" + text + "]");
    ASSERT_TRUE (json.isArray()) << text;
    EXPECT_EQ ((double) json[0], v) << text;
    EXPECT_EQ (std::signbit ((double) json[0]), std::signbit (v)) << text;
}
} // namespace

TEST (ShortestNumber, EdgeValuesReadBackExactly)
{
    const double values[] = { 0.0, -0.0, 1.0, -1.0, 0.5, 0.1, 1.0 / 3.0, 0.0037936748507442193, 0.00083863689641807586,
                              1.0e-5, 1.0e-300, 4.9406564584124654e-324, 2.2250738585072014e-308,
                              std::numeric_limits<double>::max(), 1.0e16, 12345678901234567000.0, 9007199254740993.0,
                              123456.789, -1.5e19, 1.0e6 };
    for (auto v : values)
        expectReadsBack (v);
}

TEST (ShortestNumber, RandomDoublesReadBackExactly)
{
    std::mt19937_64 rng (42);
    for (int i = 0; i < 20000; ++i)
    {
        // Random bit patterns cover every exponent; values that are not finite are not written.
        const auto bits = rng();
        double v;
        std::memcpy (&v, &bits, sizeof (v));
        if (std::isfinite (v))
            expectReadsBack (v);
        expectReadsBack (std::ldexp ((double) (rng() >> 11), -53 - (int) (rng() % 12)));
    }
}

TEST (ShortestNumber, IsNoLongerThanNeeded)
{
    EXPECT_EQ (written (0.25), "0.25");
    EXPECT_EQ (written (1.0), "1");
    EXPECT_EQ (written (-0.0), "-0.0");
    EXPECT_EQ (written (1.0e-5), "1e-05");
    EXPECT_EQ (written (0.1 + 0.2), "0.30000000000000004");
}
