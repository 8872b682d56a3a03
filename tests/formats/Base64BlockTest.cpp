/*
 * Tests decodeBase64Block on the framework's text form, a decimal byte count, a dot and the
 * encoded data: it must read what MemoryBlock writes and refuse damaged counts.
 */
#include "formats/Base64Block.h"

#include <gtest/gtest.h>

namespace
{
TEST (Base64Block, ReadsWhatTheFrameworkWrites)
{
    for (const int size : { 0, 1, 2, 3, 4, 5, 100, 4097 })
    {
        juce::MemoryBlock original;
        for (int i = 0; i < size; ++i)
            original.append (&i, 1);

        juce::MemoryBlock decoded;
        ASSERT_TRUE (decodeBase64Block (original.toBase64Encoding(), decoded)) << size;
        EXPECT_EQ (decoded, original) << size;
    }
}

TEST (Base64Block, RefusesSizesTheTextCannotHold)
{
    const char* damaged[] = { "-1.AAAA", "99999999999.AAAA", "4294967295.AAAA", "100.AAAA", ".AAAA",
                              "AAAA", "", "12a.AAAA", " 3.AAAA" };
    for (const auto* text : damaged)
    {
        juce::MemoryBlock out;
        // Filled beforehand, so the empty block below shows that a refusal clears old contents.
        out.append ("x", 1);
        EXPECT_FALSE (decodeBase64Block (text, out)) << text;
        EXPECT_EQ (out.getSize(), 0u) << text;
    }
}
} // namespace
