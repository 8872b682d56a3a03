/*
 * Turns one note into a Note element and back: its plain fields become attributes, and its curve
 * points, LFO regions and chop settings become child elements. Writing runs from writeNoteElement
 * through the region writers down to addPoint, straight into an XmlStreamWriter, so an element's
 * attributes must be written before its first child and each startElement needs its endElement.
 * Reading runs through templates on the node type, so a pugi tree and a FlatXmlTree share one
 * parser. Readers replace a missing attribute with a default and pull numbers into range, while
 * writers leave out several values equal to that default, so such a default has to change on both
 * sides together.
 */
#include "engine/NoteXml.h"

#include "engine/CurveBounds.h"
#include "engine/WaveParts.h"
#include "engine/XmlStreamWriter.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace NoteXml
{
namespace
{
    // Generous bounds for what a document can hold; values beyond them are clamped, not refused.
    constexpr double maxBeat = 1.0e7;
    // A length that is none (or not a number) reads as the shortest a user draws; a shorter one
    // the program made (a chop's slice, an arpeggio's step) reads as written, down to this.
    constexpr double minLength = 1.0 / 64.0;
    // The floor for a positive length: text such as "1e-12" is raised to 1e-9, so a note read here
    // has a length above zero.
    constexpr double shortestLength = 1.0e-9;

    // How a point is spelled out. The value goes under "p" or "v", and the reader of that element
    // must ask for the same key, or it finds nothing and falls back to its missing value. The
    // forms also differ in how much of the handles they keep.
    enum class PointForm
    {
        full,          // t, p, handles when any is set, and "broken"
        noBroken,      // as full, but the broken flag is never written
        value,         // t, v, handles when any is set, and "broken"
        generatedExpr, // t, v, handles and "broken"
        chop,          // t, p
        chopCurve      // t, p, then each handle component only when non-zero
    };

    // A point without handles gets none of these attributes, the broken flag included, and
    // readPoint then fills in zeros and false. Otherwise the four components go out together, even
    // those that are zero.
    void writeHandles (XmlStreamWriter& w, const PitchPoint& p, bool withBroken)
    {
        if (! p.hasHandles())
            return;
        w.attribute ("hix", p.handleInX);
        w.attribute ("hiy", p.handleInY);
        w.attribute ("hox", p.handleOutX);
        w.attribute ("hoy", p.handleOutY);
        if (withBroken && p.handlesBroken)
            w.attribute ("broken", 1);
    }

    // Writes one point as an element without children. The switch has no default, so a new
    // PointForm needs a case here, or its points would be stored with a time and no value.
    void addPoint (XmlStreamWriter& w, const char* tag, const PitchPoint& p, PointForm form)
    {
        w.startElement (tag);
        w.attribute ("t", p.time);
        switch (form)
        {
            case PointForm::full:
                w.attribute ("p", p.value);
                writeHandles (w, p, true);
                break;
            case PointForm::noBroken:
                w.attribute ("p", p.value);
                writeHandles (w, p, false);
                break;
            case PointForm::value:
                w.attribute ("v", p.value);
                // Expression handles (and whether they are broken apart) were once dropped here,
                // so a curved expression segment came back straight; older readers ignore the
                // extra attributes and files without them still read as straight points.
                writeHandles (w, p, true);
                break;
            case PointForm::generatedExpr:
                w.attribute ("v", p.value);
                writeHandles (w, p, true);
                break;
            case PointForm::chop:
                w.attribute ("p", p.value);
                break;
            // Unlike writeHandles, this judges each component by itself: a point with handleOutX
            // 0.2 and the rest 0 gets only "hox", and readPoint gives 0 for the others. The broken
            // flag is not stored, so it comes back false.
            case PointForm::chopCurve:
                w.attribute ("p", p.value);
                if (p.handleInX != 0.0)  w.attribute ("hix", p.handleInX);
                if (p.handleInY != 0.0)  w.attribute ("hiy", p.handleInY);
                if (p.handleOutX != 0.0) w.attribute ("hox", p.handleOutX);
                if (p.handleOutY != 0.0) w.attribute ("hoy", p.handleOutY);
                break;
        }
        w.endElement();
    }

    // An empty list writes nothing and comes back empty, since the readers append one point per
    // element they find. Element order is point order.
    void addPoints (XmlStreamWriter& w, const char* tag, const PointList& points, PointForm form)
    {
        for (const auto& p : points)
            addPoint (w, tag, p, form);
    }

    // Times are kept within the note; values within a wide band so that no later arithmetic
    // (bend scaling, drawing) overflows (see CurveBounds.h).
    template <typename Node>
    PitchPoint readPoint (Node e, const char* valueKey, double missingValue, bool withHandles)
    {
        // The indices into a follow this key list, so a key inserted or moved here shifts the ones
        // used below. The value's key comes from the caller because pitch-like curves use "p" and
        // expression curves "v".
        const XmlValues::Attributes<7> a (e, { "t", valueKey, "hix", "hiy", "hox", "hoy", "broken" });
        PitchPoint p;
        p.time = readClamped (a[0], 0.0, 0.0, 1.0);
        p.value = readClamped (a[1], missingValue, -maxCurveValue, maxCurveValue);
        if (withHandles)
        {
            p.handleInX = readClamped (a[2], 0.0, -maxCurveValue, maxCurveValue);
            p.handleInY = readClamped (a[3], 0.0, -maxCurveValue, maxCurveValue);
            p.handleOutX = readClamped (a[4], 0.0, -maxCurveValue, maxCurveValue);
            p.handleOutY = readClamped (a[5], 0.0, -maxCurveValue, maxCurveValue);
            p.handlesBroken = readBool (a[6], false);
        }
        return p;
    }

    // Both of these take a missing value as 0; only the key differs, to match what addPoint wrote
    // for the curve.
    template <typename Node>
    PitchPoint readCurvePointElement (Node e) { return readPoint (e, "p", 0.0, true); }
    template <typename Node>
    PitchPoint readExpressionPoint (Node e) { return readPoint (e, "v", 0.0, true); }

    // Element names of an LFO's curves: shape, depth, speed, the generated points, and the curve a
    // part's whole wave rode.
    struct LfoCurveTags
    {
        // The same table serves writeLfoShape and readLfoShape, so a tag changed here changes on
        // both sides at once. Documents already saved under the former tag would then lose that
        // curve on reading, as unknown children are skipped.
        const char* shape;
        const char* depth;
        const char* speed;
        const char* generated;
        const char* waveBase;
    };

    // Filled by position, so the strings must stay in the order of the fields of LfoCurveTags.
    constexpr LfoCurveTags pitchLfoTags { "SP", "DP", "EP", "GP", "WBP" };
    constexpr LfoCurveTags exprLfoTags { "ESP", "EDP", "EEP", "EAP", "EWB" };

    // What pitch and expression LFOs store alike, after the attributes of their own.
    template <typename Region>
    void writeLfoShape (XmlStreamWriter& w, const Region& r, const LfoCurveTags& tags, PointForm generatedForm)
    {
        // Expects the caller to have opened the element and written its own attributes; this adds
        // the shared ones, then the curves, and closes the element. Nothing may add an attribute
        // after the first addPoints, because a child ends the start tag.
        w.attribute ("cy", r.cycles);
        w.attribute ("dp", r.depth);
        writeBool (w, "tied", r.tied);
        if (r.perp)
            w.attribute ("perp", 1);
        // A share of zero is left out, as a missing one reads as 0. A whole wave therefore carries
        // neither shares nor values at a cut.
        if (r.waveBefore != 0.0)
            w.attribute ("wb", r.waveBefore);
        if (r.waveAfter != 0.0)
            w.attribute ("wa", r.waveAfter);
        // The value at a cut end is stored only beside a share on the same side, because
        // readLfoShape looks at "ws" only when waveBefore is not zero, and at "we" only when
        // waveAfter is not.
        if (r.waveBefore != 0.0 && r.waveAtStart != 0.0)
            w.attribute ("ws", r.waveAtStart);
        if (r.waveAfter != 0.0 && r.waveAtEnd != 0.0)
            w.attribute ("we", r.waveAtEnd);
        if (r.waveNoteScale != 1.0)
            w.attribute ("ns", r.waveNoteScale);
        if (r.reversed)
            w.attribute ("rv", 1);
        addPoints (w, tags.shape, r.shapePoints, PointForm::full);
        addPoints (w, tags.depth, r.depthPoints, PointForm::noBroken);
        addPoints (w, tags.speed, r.speedPoints, PointForm::noBroken);
        // The form decides the value's key: pitch regions store "p" and expression regions "v",
        // and their readers pass the matching key to readLfoShape.
        addPoints (w, tags.generated, r.generatedPoints, generatedForm);
        addPoints (w, tags.waveBase, r.waveBase, PointForm::noBroken);
        w.endElement();
    }

    template <typename Node, typename Region>
    void readLfoShape (Node e, Region& r, const LfoCurveTags& tags,
                       const char* generatedValueKey, double generatedMissingValue)
    {
        r.cycles = readDouble (XmlValues::find (e, "cy"), 2.0);
        // How far the wave swings from the curve it rides: within the band a curve's values keep.
        r.depth = readClamped (XmlValues::find (e, "dp"), 2.0, -maxCurveValue, maxCurveValue);
        // A missing "tied" reads as true, which is why the writer always stores it, 0 included. A
        // missing "perp" reads as false, so that one is stored only when set.
        r.tied = readBool (XmlValues::find (e, "tied"), true);
        r.perp = readBool (XmlValues::find (e, "perp"), false);
        // A part's share of its wave beyond its ends; a document without it holds whole waves.
        // Less than none only where the wave stops short of an end, never all of it.
        const auto share = [&e] (const char* key)
        {
            // The clamp brings anything below -1 to exactly -1, which the next line turns into 0.
            // So "-3" reads as 0, no share on that side, while "-0.4" is kept.
            const double v = readClamped (XmlValues::find (e, key), 0.0, -1.0, maxWaveShare);
            return v > -1.0 ? v : 0.0;
        };
        r.waveBefore = share ("wb");
        r.waveAfter = share ("wa");
        // Two shares can each pass alone and still fail together: -0.6 and -0.6 add up to -1.2,
        // which leaves nothing of the wave, so both become 0. This has to come before the cut
        // values and the wave's own curve, which are kept only for shares that are not zero.
        if (! (r.waveBefore + r.waveAfter > -1.0))
            r.waveBefore = r.waveAfter = 0.0;
        // What a wave played at a cut end from the curve beneath there: the difference of two values
        // a curve holds, so twice their band.
        if (r.waveBefore != 0.0)
            r.waveAtStart = readClamped (XmlValues::find (e, "ws"), 0.0, -2.0 * maxCurveValue, 2.0 * maxCurveValue);
        if (r.waveAfter != 0.0)
            r.waveAtEnd = readClamped (XmlValues::find (e, "we"), 0.0, -2.0 * maxCurveValue, 2.0 * maxCurveValue);
        r.waveNoteScale = readClamped (XmlValues::find (e, "ns"), 1.0, minWaveNoteScale, maxWaveNoteScale);
        r.reversed = readBool (XmlValues::find (e, "rv"), false);
        using XmlValues::hasTag;
        // The curves may be mixed in any order, as each child is sorted by its tag. Within one
        // curve the points keep the document's order.
        for (auto c = e.first_child(); c; c = c.next_sibling())
        {
            if (hasTag (c, tags.shape))      r.shapePoints.push_back (readCurvePointElement (c));
            else if (hasTag (c, tags.depth)) r.depthPoints.push_back (readCurvePointElement (c));
            else if (hasTag (c, tags.speed)) r.speedPoints.push_back (readCurvePointElement (c));
            else if (hasTag (c, tags.generated))
                r.generatedPoints.push_back (readPoint (c, generatedValueKey, generatedMissingValue, true));
            else if (hasTag (c, tags.waveBase)) r.waveBase.push_back (readCurvePointElement (c));
        }
        // Only a part of a longer wave lays its wave on a curve of its own.
        if (r.waveBefore == 0.0 && r.waveAfter == 0.0)
            r.waveBase.clear();
    }

    // Each LFO element is closed by writeLfoShape, after its curves.
    void writePitchLfoElement (XmlStreamWriter& w, const PitchLfoRegion& r)
    {
        w.startElement ("LFO");
        w.attribute ("t0", r.t0);
        w.attribute ("t1", r.t1);
        w.attribute ("p0", r.p0);
        w.attribute ("p1", r.p1);
        writeLfoShape (w, r, pitchLfoTags, PointForm::full);
    }

    template <typename Node>
    PitchLfoRegion readPitchLfoElement (Node e)
    {
        PitchLfoRegion r;
        // Times are fractions of the note's span, so a region without "t0" and "t1" covers the
        // whole note, 0 to 1.
        r.t0 = readClamped (XmlValues::find (e, "t0"), 0.0, 0.0, 1.0);
        r.t1 = readClamped (XmlValues::find (e, "t1"), 1.0, 0.0, 1.0);
        r.p0 = readClamped (XmlValues::find (e, "p0"), 0.0, -maxCurveValue, maxCurveValue);
        r.p1 = readClamped (XmlValues::find (e, "p1"), 0.0, -maxCurveValue, maxCurveValue);
        readLfoShape (e, r, pitchLfoTags, "p", 0.0);
        return r;
    }

    void writeExprLfoElement (XmlStreamWriter& w, const ExprLfoRegion& r)
    {
        w.startElement ("ExprLFO");
        // Stored as the enumerator's number, which makes the numbering of ExpressionKind part of
        // the document format.
        w.attribute ("type", (int) r.type);
        w.attribute ("t0", r.t0);
        w.attribute ("t1", r.t1);
        w.attribute ("v0", r.v0);
        w.attribute ("v1", r.v1);
        // A negative index is left out. The reader gives -1 for a missing one and brings other
        // negative numbers to -1 as well, so "no index" has a single form after loading.
        if (r.anchorIndex0 >= 0)
            w.attribute ("ai0", r.anchorIndex0);
        if (r.anchorIndex1 >= 0)
            w.attribute ("ai1", r.anchorIndex1);
        writeLfoShape (w, r, exprLfoTags, PointForm::generatedExpr);
    }

    template <typename Node>
    ExprLfoRegion readExprLfoElement (Node e)
    {
        ExprLfoRegion r;
        // Only types 0..2 name a curve; anything else would never be played or drawn.
        r.type = (ExpressionKind) readClampedInt (XmlValues::find (e, "type"), 0, 0, 2);
        r.t0 = readClamped (XmlValues::find (e, "t0"), 0.0, 0.0, 1.0);
        r.t1 = readClamped (XmlValues::find (e, "t1"), 1.0, 0.0, 1.0);
        // Expression values run from 0 to 1 and a missing one reads as the middle, 0.5. The same
        // default goes to readLfoShape for the generated points.
        r.v0 = readClamped (XmlValues::find (e, "v0"), 0.5, 0.0, 1.0);
        r.v1 = readClamped (XmlValues::find (e, "v1"), 0.5, 0.0, 1.0);
        r.anchorIndex0 = std::max (-1, readInt (XmlValues::find (e, "ai0"), -1));
        r.anchorIndex1 = std::max (-1, readInt (XmlValues::find (e, "ai1"), -1));
        readLfoShape (e, r, exprLfoTags, "v", 0.5);
        return r;
    }

    void writeChopElement (XmlStreamWriter& w, const ChopSettings& c)
    {
        // Speed points are written without handles, while the velocity and gap curves keep theirs.
        // "curve" is written even when false, because a missing one reads as true.
        w.startElement ("Chop");
        w.attribute ("slices", c.slices);
        w.attribute ("gap", c.gap);
        writeBool (w, "curve", c.followCurve);
        addPoints (w, "CSP", c.speedPoints, PointForm::chop);
        addPoints (w, "CVP", c.velocityPoints, PointForm::chopCurve);
        addPoints (w, "CGP", c.gapPoints, PointForm::chopCurve);
        for (auto pos : c.slicePositions)
        {
            w.startElement ("CSlice");
            w.attribute ("t", pos);
            w.endElement();
        }
        w.endElement();
    }

    template <typename Node>
    ChopSettings readChopElement (Node e)
    {
        ChopSettings c;
        // "0" slices becomes 1 and "5000" becomes 1024; a missing count reads as 4.
        c.slices = readClampedInt (XmlValues::find (e, "slices"), 4, 1, 1024);
        c.gap = readClamped (XmlValues::find (e, "gap"), 0.1, 0.0, 1.0);
        c.followCurve = readBool (XmlValues::find (e, "curve"), true);
        using XmlValues::hasTag;
        for (auto child = e.first_child(); child; child = child.next_sibling())
        {
            // The missing value differs by curve: 0 for speed, 1 for velocity and gap. Handles are
            // not read for speed points, in step with the form writeChopElement uses for them.
            if (hasTag (child, "CSP"))
                c.speedPoints.push_back (readPoint (child, "p", 0.0, false));
            else if (hasTag (child, "CVP"))
                c.velocityPoints.push_back (readPoint (child, "p", 1.0, true));
            else if (hasTag (child, "CGP"))
                c.gapPoints.push_back (readPoint (child, "p", 1.0, true));
            else if (hasTag (child, "CSlice"))
                c.slicePositions.push_back (readClamped (XmlValues::find (child, "t"), 0.0, 0.0, 1.0));
        }
        // Playback reads the boundaries as ascending; a hand-edited document may not be.
        std::sort (c.slicePositions.begin(), c.slicePositions.end());
        return c;
    }

    template <typename Node>
    NoteData readNote (Node e)
    {
        // The position of each key here is its index in a below, so a new attribute belongs at the
        // end, with the count in the template argument raised.
        const XmlValues::Attributes<13> a (e, { "nn", "start", "len", "vel", "relVel", "colA", "colB", "ghosted", "prEd",
                                                 "slEd", "paEd", "lineW", "ptCol" });
        NoteData n;
        n.noteNumber = readClampedInt (a[0], 60, 0, 127);
        n.startBeat = readClamped (a[1], 0.0, 0.0, maxBeat);
        const double length = readDouble (a[2], 1.0);
        // Short positive lengths take the first branch and keep their size: 0.005 stays 0.005,
        // though it is below 1/64. Lengths of 0 or -3 take the second and become 1/64, and a
        // length above maxBeat is cut to it. A missing length has already become 1 beat.
        n.lengthBeats = length > 0.0 && length < minLength ? std::max (length, shortestLength) : std::clamp (length, minLength, maxBeat);
        n.velocity = readClampedInt (a[3], 100, 1, 127);
        n.releaseVelocity = readClampedInt (a[4], 64, 0, 127);
        // The presence of "colA" alone decides. A "colB" without it is ignored, and a "colA"
        // without "colB" is paired with the default second colour.
        n.customColour = a[5] != nullptr;
        if (n.customColour)
        {
            n.colourA = readColour (a[5], 0xff22c55eu);
            n.colourB = readColour (a[6], 0xff16a34au);
        }
        n.ghosted = readBool (a[7], false);
        n.pressureEdited = readBool (a[8], false);
        n.slideEdited = readBool (a[9], false);
        n.panEdited = readBool (a[10], false);
        // A negative width means the note has none of its own: the writer stores only widths of 0
        // or more, and a missing one comes back as -1.
        n.lineWidth = (float) readClamped (a[11], -1.0, -1.0, 100.0);
        n.customPointColour = a[12] != nullptr;
        if (n.customPointColour)
            n.pointColour = readColour (a[12], 0xfffbbf24u);

        using XmlValues::hasTag;

        // Counted first, so each curve is allocated once.
        size_t pitch = 0, pressure = 0, slide = 0, pan = 0;
        // These tests have to match the ones in the second pass. A curve left out here would still
        // be read correctly, but would grow by reallocating.
        for (auto c = e.first_child(); c; c = c.next_sibling())
        {
            if (hasTag (c, "PP"))              ++pitch;
            else if (hasTag (c, "PressP"))     ++pressure;
            else if (hasTag (c, "SlideP"))     ++slide;
            else if (hasTag (c, "PanP"))       ++pan;
        }
        n.pitchPoints.reserve (pitch);
        n.pressurePoints.reserve (pressure);
        n.slidePoints.reserve (slide);
        n.panPoints.reserve (pan);

        for (auto c = e.first_child(); c; c = c.next_sibling())
        {
            if (hasTag (c, "PP"))
                n.pitchPoints.push_back (readCurvePointElement (c));
            else if (hasTag (c, "PressP"))
                n.pressurePoints.push_back (readExpressionPoint (c));
            else if (hasTag (c, "SlideP"))
                n.slidePoints.push_back (readExpressionPoint (c));
            else if (hasTag (c, "PanP"))
                n.panPoints.push_back (readExpressionPoint (c));
            else if (hasTag (c, "LFO"))
                n.pitchLfos.push_back (readPitchLfoElement (c));
            else if (hasTag (c, "ExprLFO"))
                n.exprLfos.push_back (readExprLfoElement (c));
            else if (hasTag (c, "Chop"))
            {
                // The element's presence switches the chop on, as it carries no flag of its own.
                // Should a note hold two, the later one replaces the settings of the earlier.
                n.chopEnabled = true;
                n.chop = readChopElement (c);
            }
        }

        // Stable, so points at the same time keep the document's order: a jump stored as 0 then 2,
        // both at time 0.5, is not turned round. The times were clamped from finite numbers, so a
        // plain comparison is a valid ordering.
        std::stable_sort (n.pitchPoints.begin(), n.pitchPoints.end(),
                          [] (const PitchPoint& x, const PitchPoint& y) { return x.time < y.time; });
        return n;
    }
} // namespace

// Only a null value gives the missing number; text that does not start with one, such as "abc",
// reads as 0. Reading stops at the first character that is not a digit, so "12.9" gives 12.
int readInt (const char* value, int missing)
{
    if (value == nullptr)
        return missing;

    juce::CharPointer_UTF8 text (value);
    while (juce::CharacterFunctions::isWhitespace (*text))
        ++text;

    bool negative = false;
    if (*text == '-' || *text == '+')
    {
        negative = (*text == '-');
        ++text;
    }

    int64_t number = 0;
    while (juce::CharacterFunctions::isDigit (*text))
    {
        number = number * 10 + (int64_t) (*text - '0');
        // Held down after each digit, so the next multiplication reaches about 2.1e10 at most and
        // int64_t cannot overflow, however long the text. The limit is one above the largest int
        // so that "-2147483648" still comes through exactly.
        number = std::min<int64_t> (number, (int64_t) std::numeric_limits<int>::max() + 1);
        ++text;
    }
    if (negative)
        number = -number;
    // For "99999999999" the loop stops growing at 2147483648, and this brings it to 2147483647.
    // With a minus sign the same digits give the smallest int.
    return (int) std::clamp<int64_t> (number, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
}

bool readBool (const char* value, bool missing)
{
    if (value == nullptr)
        return missing;
    juce::CharPointer_UTF8 text (value);
    while (juce::CharacterFunctions::isWhitespace (*text))
        ++text;
    const auto first = *text;
    // The first character after any white space decides: "1", "true" and "Yes" are true, while
    // "0", "2" and "on" are false. Unrecognised text is thus false, not the missing value.
    return first == '1' || first == 't' || first == 'T' || first == 'y' || first == 'Y';
}

double readDouble (const char* value, double missing)
{
    if (value == nullptr)
        return missing;
    const auto v = XmlValues::toDouble (value);
    // Infinity and NaN count as missing. The clamping reader relies on this, since std::clamp
    // would hand a NaN straight back.
    return std::isfinite (v) ? v : missing;
}

double readClamped (const char* value, double missing, double lo, double hi)
{
    // The missing value goes through the clamp too, so a default has to lie within lo and hi to
    // come back unchanged. std::clamp requires that lo is not above hi.
    return std::clamp (readDouble (value, missing), lo, hi);
}

int readClampedInt (const char* value, int missing, int lo, int hi)
{
    // readInt has already limited the number to the range of int, so an oversized number ends at
    // hi instead of wrapping round to some value in between.
    return std::clamp (readInt (value, missing), lo, hi);
}

uint32_t readColour (const char* value, uint32_t missing)
{
    if (value == nullptr)
        return missing;
    // Written as a signed 32-bit integer; larger unsigned text is accepted as well.
    return (uint32_t) XmlValues::toLargeInt (value);
}

// This and the node overloads after it look the attribute up and pass its text to the overload
// above, so the rules for missing and malformed values live in one place.
int readInt (pugi::xml_node e, const char* attribute, int missing)
{
    return readInt (XmlValues::find (e, attribute), missing);
}

bool readBool (pugi::xml_node e, const char* attribute, bool missing)
{
    return readBool (XmlValues::find (e, attribute), missing);
}

double readDouble (pugi::xml_node e, const char* attribute, double missing)
{
    return readDouble (XmlValues::find (e, attribute), missing);
}

double readClamped (pugi::xml_node e, const char* attribute, double missing, double lo, double hi)
{
    return readClamped (XmlValues::find (e, attribute), missing, lo, hi);
}

int readClampedInt (pugi::xml_node e, const char* attribute, int missing, int lo, int hi)
{
    return readClampedInt (XmlValues::find (e, attribute), missing, lo, hi);
}

uint32_t readColour (pugi::xml_node e, const char* attribute, uint32_t missing)
{
    return readColour (XmlValues::find (e, attribute), missing);
}

void writeColour (XmlStreamWriter& w, const char* attribute, uint32_t colour)
{
    // Colours with a high alpha come out negative: 0xff22c55e is stored as -14498466, which
    // readColour turns back into the same bits.
    w.attribute (attribute, (int) (int32_t) colour);
}

void writeBool (XmlStreamWriter& w, const char* attribute, bool value)
{
    // Writes 0 as well as 1, which matters for flags whose missing value is true.
    w.attribute (attribute, value ? 1 : 0);
}

void writeNoteElement (XmlStreamWriter& w, const NoteData& n)
{
    // The number, position, length and velocities are always stored; the flags, colours and line
    // width only when set. The attributes are finished before the first curve point is added.
    w.startElement ("Note");
    w.attribute ("nn", n.noteNumber);
    w.attribute ("start", n.startBeat);
    w.attribute ("len", n.lengthBeats);
    w.attribute ("vel", n.velocity);
    w.attribute ("relVel", n.releaseVelocity);
    if (n.customColour)
    {
        writeColour (w, "colA", n.colourA);
        writeColour (w, "colB", n.colourB);
    }
    if (n.ghosted)        w.attribute ("ghosted", 1);
    if (n.pressureEdited) w.attribute ("prEd", 1);
    if (n.slideEdited)    w.attribute ("slEd", 1);
    if (n.panEdited)      w.attribute ("paEd", 1);
    if (n.lineWidth >= 0.0f)
        w.attribute ("lineW", (double) n.lineWidth);
    if (n.customPointColour)
        writeColour (w, "ptCol", n.pointColour);

    addPoints (w, "PP", n.pitchPoints, PointForm::full);
    addPoints (w, "PressP", n.pressurePoints, PointForm::value);
    addPoints (w, "SlideP", n.slidePoints, PointForm::value);
    addPoints (w, "PanP", n.panPoints, PointForm::value);
    for (const auto& r : n.pitchLfos)
        writePitchLfoElement (w, r);
    for (const auto& r : n.exprLfos)
        writeExprLfoElement (w, r);
    // The settings of a chop that is switched off are not stored, so they do not survive saving
    // and loading.
    if (n.chopEnabled)
        writeChopElement (w, n.chop);
    w.endElement();
}

// The two overloads differ only in the tree they walk. Both instantiate readNote, so a node type
// needs first_child, next_sibling, a test for being present, and support in the XmlValues lookups.
NoteData readNoteElement (pugi::xml_node e)
{
    return readNote (e);
}

NoteData readNoteElement (FlatXmlTree::Node e)
{
    return readNote (e);
}
} // namespace NoteXml
