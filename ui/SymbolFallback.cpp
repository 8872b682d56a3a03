/*
 * Lets one typeface draw text from two faces. FallbackTypeface splits text into runs by which face
 * has each character, and tags the fallback's glyph numbers with a high bit; the outline and
 * edge-table calls later read that bit to route a number back to its face. withSymbolFallback
 * wraps a single face, SymbolFallbackLookAndFeel does so for faces found by name, and
 * useSymbolFallbackLook installs that look as the default.
 */
#include "ui/SymbolFallback.h"

#include "BinaryData.h"

#include <map>

namespace
{
// A noncharacter: no face maps it, so every face answers it with its missing-glyph box.
constexpr juce::juce_wchar neverMapped = 0xffff;

// Glyph numbers of the fallback face carry this bit; the faces' own numbers stay far below it.
constexpr int fallbackGlyphBit = 0x40000000;

// What a face answers for one character, in a form that can be compared: the outline is kept as
// text.
struct GlyphShape
{
    bool found = false;
    juce::String outline;
    float advance = 0.0f;
};

GlyphShape shapeOf (juce::Typeface& typeface, juce::juce_wchar character)
{
    juce::Array<int> glyphs;
    juce::Array<float> offsets;
    // Offsets hold one entry more than the glyphs, beginning with 0, so the second entry is the
    // first glyph's advance.
    typeface.getGlyphPositions (juce::String::charToString (character), glyphs, offsets);

    GlyphShape shape;
    if (glyphs.isEmpty() || offsets.size() < 2)
        return shape;

    juce::Path path;
    typeface.getOutlineForGlyph (glyphs.getFirst(), path);
    // Set even when the outline is empty: a space has nothing to draw but is still a glyph, told
    // apart by its advance.
    shape.found = true;
    shape.outline = path.toString();
    shape.advance = offsets[1];
    return shape;
}

// A glyph that is the face's missing-glyph box (same outline, same advance) is no glyph of its own.
bool isOwnGlyph (const GlyphShape& shape, const GlyphShape& missing)
{
    // Exact float comparison works here because both advances come from the same face through the
    // same call.
    return shape.found && ! (shape.outline == missing.outline && shape.advance == missing.advance);
}

// Height of the outline of H, or 0 when the face yields none; the constructor then leaves the
// scale at 1.
float capitalHeight (juce::Typeface& typeface)
{
    juce::Array<int> glyphs;
    juce::Array<float> offsets;
    typeface.getGlyphPositions ("H", glyphs, offsets);

    juce::Path path;
    if (glyphs.isEmpty() || ! typeface.getOutlineForGlyph (glyphs.getFirst(), path))
        return 0.0f;
    return path.getBounds().getHeight();
}

// Keeps one rule throughout: a glyph number without the tag bit belongs to the primary face, one
// with it to the fallback. Ascent, descent and the other metrics come from the primary alone, so
// wrapping a face does not shift its lines.
class FallbackTypeface final : public juce::Typeface
{
public:
    // Neither pointer may be null. The base class reads the primary's name before the pointer is
    // moved into the member, and missingShape needs that member, so primary must stay declared
    // before it.
    FallbackTypeface (juce::Typeface::Ptr primaryToUse, juce::Typeface::Ptr fallbackToUse)
        : Typeface (primaryToUse->getName(), primaryToUse->getStyle()),
          primary (std::move (primaryToUse)),
          fallback (std::move (fallbackToUse)),
          missingShape (shapeOf (*primary, neverMapped))
    {
        const auto primaryCaps = capitalHeight (*primary);
        const auto fallbackCaps = capitalHeight (*fallback);
        // Capitals 0.7 tall in the primary and 0.5 in the fallback give a scale of 1.4.
        if (primaryCaps > 0.0f && fallbackCaps > 0.0f)
            fallbackScale = primaryCaps / fallbackCaps;
    }

    float getAscent() const override { return primary->getAscent(); }
    float getDescent() const override { return primary->getDescent(); }
    float getHeightToPointsFactor() const override { return primary->getHeightToPointsFactor(); }
    bool isSuitableForFont (const juce::Font& font) const override { return primary->isSuitableForFont (font); }
    bool isHinted() const override { return primary->isHinted(); }

    float getStringWidth (const juce::String& text) override
    {
        float width = 0.0f;
        forEachRun (text, [&] (const juce::String& run, bool own)
        {
            // Scaled exactly as in getGlyphPositions, so measured and laid-out widths agree.
            width += own ? primary->getStringWidth (run) : fallback->getStringWidth (run) * fallbackScale;
        });
        return width;
    }

    void getGlyphPositions (const juce::String& text, juce::Array<int>& glyphs, juce::Array<float>& xOffsets) override
    {
        xOffsets.add (0.0f);
        float x = 0.0f;

        forEachRun (text, [&] (const juce::String& run, bool own)
        {
            juce::Array<int> runGlyphs;
            juce::Array<float> runOffsets;
            auto& face = own ? *primary : *fallback;
            const auto scale = own ? 1.0f : fallbackScale;
            face.getGlyphPositions (run, runGlyphs, runOffsets);

            for (int i = 0; i < runGlyphs.size(); ++i)
            {
                glyphs.add (own ? runGlyphs[i] : (runGlyphs[i] | fallbackGlyphBit));
                // The run's own leading 0 is skipped, since the previous run's end already stands
                // there. With x at 2.0, scale 1.4 and run offsets 0 and 0.5, this adds 2.7, where
                // the next run then starts.
                xOffsets.add (x + runOffsets[i + 1] * scale);
            }

            if (! runOffsets.isEmpty())
                x += runOffsets.getLast() * scale;
        });
    }

    bool getOutlineForGlyph (int glyphNumber, juce::Path& path) override
    {
        if ((glyphNumber & fallbackGlyphBit) == 0)
            return primary->getOutlineForGlyph (glyphNumber, path);

        // The tag must come off first: the fallback face knows only its own numbering.
        if (! fallback->getOutlineForGlyph (glyphNumber & ~fallbackGlyphBit, path))
            return false;
        path.applyTransform (juce::AffineTransform::scale (fallbackScale));
        return true;
    }

    juce::EdgeTable* getEdgeTableForGlyph (int glyphNumber, const juce::AffineTransform& transform, float fontHeight) override
    {
        if ((glyphNumber & fallbackGlyphBit) == 0)
            return primary->getEdgeTableForGlyph (glyphNumber, transform, fontHeight);

        // The scale comes before the caller's transform, so the glyph grows about its own origin
        // and not about its place on the target.
        return fallback->getEdgeTableForGlyph (glyphNumber & ~fallbackGlyphBit,
                                               juce::AffineTransform::scale (fallbackScale).followedBy (transform),
                                               fontHeight * fallbackScale);
    }

    bool primaryHas (juce::juce_wchar character)
    {
        // Plain ASCII is the text itself: every face the program uses has it.
        if (character < 0x80)
            return true;

        // Held until return, so the first measurement of a character and its entry in the map are
        // one step. A SpinLock is not re-entrant: nothing called from here may come back to this
        // method.
        const juce::SpinLock::ScopedLockType sl (coverageLock);
        const auto known = coverage.find (character);
        if (known != coverage.end())
            return known->second;

        const bool own = isOwnGlyph (shapeOf (*primary, character), missingShape);
        coverage.emplace (character, own);
        return own;
    }

private:
    // Calls `visit` (run, whether the primary face draws it) for each longest run of characters
    // drawn by one face, in order.
    template <typename Visit>
    void forEachRun (const juce::String& text, Visit&& visit)
    {
        // Most texts are one run of the primary face: hand them over without copying.
        bool allOwn = true;
        for (auto p = text.getCharPointer(); allOwn && ! p.isEmpty(); ++p)
            allOwn = primaryHas (*p);

        if (allOwn)
        {
            // Empty text gets no visit, which leaves a width of 0 and the single offset 0.
            if (text.isNotEmpty())
                visit (text, true);
            return;
        }

        auto runStart = text.getCharPointer();
        bool runOwn = true;
        int runLength = 0;

        for (auto p = text.getCharPointer(); ! p.isEmpty();)
        {
            const bool own = primaryHas (*p);
            // If the primary lacks only the check mark, "A✓✓B" is visited as "A" (own), "✓✓"
            // (fallback) and "B" (own).
            if (runLength > 0 && own != runOwn)
            {
                // Must come before runOwn is updated, which still describes the finished run. The
                // length counts characters, not bytes.
                visit (juce::String (runStart, (size_t) runLength), runOwn);
                runStart = p;
                runLength = 0;
            }
            runOwn = own;
            ++runLength;
            ++p;
        }

        // The last run has no change of face after it to trigger its visit.
        if (runLength > 0)
            visit (juce::String (runStart, (size_t) runLength), runOwn);
    }

    const juce::Typeface::Ptr primary, fallback;
    const GlyphShape missingShape;
    float fallbackScale = 1.0f;

    juce::SpinLock coverageLock;
    std::map<juce::juce_wchar, bool> coverage;
};

struct DefaultLook final : public juce::DeletedAtShutdown
{
    ~DefaultLook() override
    {
        // Runs before the look member is destroyed, so the framework is not left pointing at a
        // dead look. A different default set meanwhile is left in place.
        if (&juce::LookAndFeel::getDefaultLookAndFeel() == &look)
            juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
        clearSingletonInstance();
    }

    SymbolFallbackLookAndFeel look;

    JUCE_DECLARE_SINGLETON_SINGLETHREADED_MINIMAL (DefaultLook)
};

JUCE_IMPLEMENT_SINGLETON (DefaultLook)
} // namespace

juce::Typeface::Ptr getSymbolTypeface()
{
    static const juce::Typeface::Ptr typeface = juce::Typeface::createSystemTypefaceFor (
        BinaryData::Symbola_hint_ttf, (size_t) BinaryData::Symbola_hint_ttfSize);
    return typeface;
}

juce::Typeface::Ptr withSymbolFallback (juce::Typeface::Ptr primary, juce::Typeface::Ptr fallback)
{
    // Null passes through. An already wrapped face is returned unchanged even if another fallback
    // is given.
    if (primary == nullptr || dynamic_cast<FallbackTypeface*> (primary.get()) != nullptr)
        return primary;

    return new FallbackTypeface (std::move (primary), fallback != nullptr ? std::move (fallback) : getSymbolTypeface());
}

juce::Typeface::Ptr SymbolFallbackLookAndFeel::getTypefaceForFont (const juce::Font& font)
{
    auto found = LookAndFeel_V4::getTypefaceForFont (font);
    if (found == nullptr)
        return found;

    // Guards the list of pairs. Each pair holds a reference to the found face, so its address
    // cannot be reused by another face and comparing pointers stays valid. Returning the same
    // wrapper also keeps its coverage map.
    const juce::ScopedLock sl (lock);
    for (const auto& [face, drawn] : wrapped)
        if (face == found)
            return drawn;

    auto drawn = withSymbolFallback (found);
    wrapped.emplace_back (found, drawn);
    return drawn;
}

void useSymbolFallbackLook()
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

    // The desktop first, so that it outlives the look when the framework shuts down.
    auto& desktop = juce::Desktop::getInstance();
    auto& look = DefaultLook::getInstance()->look;

    // A repeated call ends here and leaves the typeface cache alone.
    if (&desktop.getDefaultLookAndFeel() == &look)
        return;

    desktop.setDefaultLookAndFeel (&look);
    // Faces cached before the switch were found without the wrapper and would go on being used.
    juce::Typeface::clearTypefaceCache();
}
