#include "engine/NoteXml.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace NoteXml
{
namespace
{
    // Generous bounds for what a document can hold; values beyond them are clamped, not refused.
    constexpr double maxBeat = 1.0e7;
    constexpr double minLength = 1.0 / 64.0;

    enum class PointForm
    {
        full,          // t, p, handles when any is set, and "broken"
        noBroken,      // as full, but the broken flag is never written
        value,         // t, v, handles when any is set, and "broken"
        generatedExpr, // t, v, handles and "broken"
        chop,          // t, p
        chopCurve      // t, p, then each handle component only when non-zero
    };

    void writeHandles (juce::XmlElement& e, const PitchPoint& p, bool withBroken)
    {
        if (! p.hasHandles())
            return;
        e.setAttribute ("hix", p.handleInX);
        e.setAttribute ("hiy", p.handleInY);
        e.setAttribute ("hox", p.handleOutX);
        e.setAttribute ("hoy", p.handleOutY);
        if (withBroken && p.handlesBroken)
            e.setAttribute ("broken", 1);
    }

    void addPoint (juce::XmlElement& parent, const char* tag, const PitchPoint& p, PointForm form)
    {
        auto* e = parent.createNewChildElement (tag);
        e->setAttribute ("t", p.time);
        switch (form)
        {
            case PointForm::full:
                e->setAttribute ("p", p.value);
                writeHandles (*e, p, true);
                break;
            case PointForm::noBroken:
                e->setAttribute ("p", p.value);
                writeHandles (*e, p, false);
                break;
            case PointForm::value:
                e->setAttribute ("v", p.value);
                // Expression handles (and whether they are broken apart) were once dropped here,
                // so a curved expression segment came back straight; older readers ignore the
                // extra attributes and files without them still read as straight points.
                writeHandles (*e, p, true);
                break;
            case PointForm::generatedExpr:
                e->setAttribute ("v", p.value);
                writeHandles (*e, p, true);
                break;
            case PointForm::chop:
                e->setAttribute ("p", p.value);
                break;
            case PointForm::chopCurve:
                e->setAttribute ("p", p.value);
                if (p.handleInX != 0.0)  e->setAttribute ("hix", p.handleInX);
                if (p.handleInY != 0.0)  e->setAttribute ("hiy", p.handleInY);
                if (p.handleOutX != 0.0) e->setAttribute ("hox", p.handleOutX);
                if (p.handleOutY != 0.0) e->setAttribute ("hoy", p.handleOutY);
                break;
        }
    }

    void addPoints (juce::XmlElement& parent, const char* tag, const PointList& points, PointForm form)
    {
        for (const auto& p : points)
            addPoint (parent, tag, p, form);
    }

    // Times are kept within the note; values within a wide band so that no later arithmetic
    // (bend scaling, drawing) overflows.
    PitchPoint readPoint (const juce::XmlElement& e, const char* valueKey, double missingValue, bool withHandles)
    {
        PitchPoint p;
        p.time = readClamped (e, "t", 0.0, 0.0, 1.0);
        p.value = readClamped (e, valueKey, missingValue, -1000.0, 1000.0);
        if (withHandles)
        {
            p.handleInX = readClamped (e, "hix", 0.0, -1000.0, 1000.0);
            p.handleInY = readClamped (e, "hiy", 0.0, -1000.0, 1000.0);
            p.handleOutX = readClamped (e, "hox", 0.0, -1000.0, 1000.0);
            p.handleOutY = readClamped (e, "hoy", 0.0, -1000.0, 1000.0);
            p.handlesBroken = readBool (e, "broken", false);
        }
        return p;
    }

    PitchPoint readCurvePointElement (const juce::XmlElement& e)         { return readPoint (e, "p", 0.0, true); }
    PitchPoint readExpressionPoint (const juce::XmlElement& e)           { return readPoint (e, "v", 0.0, true); }

    // Element names of an LFO's four curves: shape, depth, speed and the generated points.
    struct LfoCurveTags
    {
        const char* shape;
        const char* depth;
        const char* speed;
        const char* generated;
    };

    constexpr LfoCurveTags pitchLfoTags { "SP", "DP", "EP", "GP" };
    constexpr LfoCurveTags exprLfoTags { "ESP", "EDP", "EEP", "EAP" };

    // What pitch and expression LFOs store alike, after the attributes of their own.
    template <typename Region>
    void writeLfoShape (juce::XmlElement& e, const Region& r, const LfoCurveTags& tags, PointForm generatedForm)
    {
        e.setAttribute ("cy", r.cycles);
        e.setAttribute ("dp", r.depth);
        writeBool (e, "tied", r.tied);
        if (r.perp)
            e.setAttribute ("perp", 1);
        addPoints (e, tags.shape, r.shapePoints, PointForm::full);
        addPoints (e, tags.depth, r.depthPoints, PointForm::noBroken);
        addPoints (e, tags.speed, r.speedPoints, PointForm::noBroken);
        addPoints (e, tags.generated, r.generatedPoints, generatedForm);
    }

    template <typename Region>
    void readLfoShape (const juce::XmlElement& e, Region& r, const LfoCurveTags& tags,
                       const char* generatedValueKey, double generatedMissingValue)
    {
        r.cycles = readDouble (e, "cy", 2.0);
        r.depth = readDouble (e, "dp", 2.0);
        r.tied = readBool (e, "tied", true);
        r.perp = readBool (e, "perp", false);
        for (auto* c : e.getChildIterator())
        {
            if (c->hasTagName (tags.shape))      r.shapePoints.push_back (readCurvePointElement (*c));
            else if (c->hasTagName (tags.depth)) r.depthPoints.push_back (readCurvePointElement (*c));
            else if (c->hasTagName (tags.speed)) r.speedPoints.push_back (readCurvePointElement (*c));
            else if (c->hasTagName (tags.generated))
                r.generatedPoints.push_back (readPoint (*c, generatedValueKey, generatedMissingValue, true));
        }
    }

    std::unique_ptr<juce::XmlElement> createPitchLfoElement (const PitchLfoRegion& r)
    {
        auto e = std::make_unique<juce::XmlElement> ("LFO");
        e->setAttribute ("t0", r.t0);
        e->setAttribute ("t1", r.t1);
        e->setAttribute ("p0", r.p0);
        e->setAttribute ("p1", r.p1);
        writeLfoShape (*e, r, pitchLfoTags, PointForm::full);
        return e;
    }

    PitchLfoRegion readPitchLfoElement (const juce::XmlElement& e)
    {
        PitchLfoRegion r;
        r.t0 = readClamped (e, "t0", 0.0, 0.0, 1.0);
        r.t1 = readClamped (e, "t1", 1.0, 0.0, 1.0);
        r.p0 = readClamped (e, "p0", 0.0, -1000.0, 1000.0);
        r.p1 = readClamped (e, "p1", 0.0, -1000.0, 1000.0);
        readLfoShape (e, r, pitchLfoTags, "p", 0.0);
        return r;
    }

    std::unique_ptr<juce::XmlElement> createExprLfoElement (const ExprLfoRegion& r)
    {
        auto e = std::make_unique<juce::XmlElement> ("ExprLFO");
        e->setAttribute ("type", (int) r.type);
        e->setAttribute ("t0", r.t0);
        e->setAttribute ("t1", r.t1);
        e->setAttribute ("v0", r.v0);
        e->setAttribute ("v1", r.v1);
        if (r.anchorIndex0 >= 0)
            e->setAttribute ("ai0", r.anchorIndex0);
        if (r.anchorIndex1 >= 0)
            e->setAttribute ("ai1", r.anchorIndex1);
        writeLfoShape (*e, r, exprLfoTags, PointForm::generatedExpr);
        return e;
    }

    ExprLfoRegion readExprLfoElement (const juce::XmlElement& e)
    {
        ExprLfoRegion r;
        // Only types 0..2 name a curve; anything else would never be played or drawn.
        r.type = (ExpressionKind) readClampedInt (e, "type", 0, 0, 2);
        r.t0 = readClamped (e, "t0", 0.0, 0.0, 1.0);
        r.t1 = readClamped (e, "t1", 1.0, 0.0, 1.0);
        r.v0 = readClamped (e, "v0", 0.5, 0.0, 1.0);
        r.v1 = readClamped (e, "v1", 0.5, 0.0, 1.0);
        r.anchorIndex0 = std::max (-1, readInt (e, "ai0", -1));
        r.anchorIndex1 = std::max (-1, readInt (e, "ai1", -1));
        readLfoShape (e, r, exprLfoTags, "v", 0.5);
        return r;
    }

    std::unique_ptr<juce::XmlElement> createChopElement (const ChopSettings& c)
    {
        auto e = std::make_unique<juce::XmlElement> ("Chop");
        e->setAttribute ("slices", c.slices);
        e->setAttribute ("gap", c.gap);
        writeBool (*e, "curve", c.followCurve);
        addPoints (*e, "CSP", c.speedPoints, PointForm::chop);
        addPoints (*e, "CVP", c.velocityPoints, PointForm::chopCurve);
        addPoints (*e, "CGP", c.gapPoints, PointForm::chopCurve);
        for (auto pos : c.slicePositions)
            e->createNewChildElement ("CSlice")->setAttribute ("t", pos);
        return e;
    }

    ChopSettings readChopElement (const juce::XmlElement& e)
    {
        ChopSettings c;
        c.slices = readClampedInt (e, "slices", 4, 1, 1024);
        c.gap = readClamped (e, "gap", 0.1, 0.0, 1.0);
        c.followCurve = readBool (e, "curve", true);
        for (auto* child : e.getChildIterator())
        {
            if (child->hasTagName ("CSP"))
                c.speedPoints.push_back (readPoint (*child, "p", 0.0, false));
            else if (child->hasTagName ("CVP"))
                c.velocityPoints.push_back (readPoint (*child, "p", 1.0, true));
            else if (child->hasTagName ("CGP"))
                c.gapPoints.push_back (readPoint (*child, "p", 1.0, true));
            else if (child->hasTagName ("CSlice"))
                c.slicePositions.push_back (readClamped (*child, "t", 0.0, 0.0, 1.0));
        }
        // Playback reads the boundaries as ascending; a hand-edited document may not be.
        std::sort (c.slicePositions.begin(), c.slicePositions.end());
        return c;
    }
} // namespace

int readInt (const juce::XmlElement& e, const juce::String& attribute, int missing)
{
    if (! e.hasAttribute (attribute))
        return missing;

    auto text = e.getStringAttribute (attribute).getCharPointer();
    while (juce::CharacterFunctions::isWhitespace (*text))
        ++text;

    bool negative = false;
    if (*text == '-' || *text == '+')
    {
        negative = (*text == '-');
        ++text;
    }

    int64_t value = 0;
    while (juce::CharacterFunctions::isDigit (*text))
    {
        value = value * 10 + (int64_t) (*text - '0');
        value = std::min<int64_t> (value, (int64_t) std::numeric_limits<int>::max() + 1);
        ++text;
    }
    if (negative)
        value = -value;
    return (int) std::clamp<int64_t> (value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
}

bool readBool (const juce::XmlElement& e, const juce::String& attribute, bool missing)
{
    if (! e.hasAttribute (attribute))
        return missing;
    const auto first = e.getStringAttribute (attribute).trimStart()[0];
    return first == '1' || first == 't' || first == 'T' || first == 'y' || first == 'Y';
}

double readDouble (const juce::XmlElement& e, const juce::String& attribute, double missing)
{
    if (! e.hasAttribute (attribute))
        return missing;
    const auto v = e.getDoubleAttribute (attribute, missing);
    return std::isfinite (v) ? v : missing;
}

double readClamped (const juce::XmlElement& e, const juce::String& attribute, double missing, double lo, double hi)
{
    return std::clamp (readDouble (e, attribute, missing), lo, hi);
}

int readClampedInt (const juce::XmlElement& e, const juce::String& attribute, int missing, int lo, int hi)
{
    return std::clamp (readInt (e, attribute, missing), lo, hi);
}

uint32_t readColour (const juce::XmlElement& e, const juce::String& attribute, uint32_t missing)
{
    if (! e.hasAttribute (attribute))
        return missing;
    // Written as a signed 32-bit integer; larger unsigned text is accepted as well.
    const auto v = e.getStringAttribute (attribute).trim().getLargeIntValue();
    return (uint32_t) (int64_t) v;
}

void writeColour (juce::XmlElement& e, const juce::String& attribute, uint32_t colour)
{
    e.setAttribute (attribute, (int) (int32_t) colour);
}

void writeBool (juce::XmlElement& e, const juce::String& attribute, bool value)
{
    e.setAttribute (attribute, value ? 1 : 0);
}

std::unique_ptr<juce::XmlElement> createNoteElement (const NoteData& n)
{
    auto e = std::make_unique<juce::XmlElement> ("Note");
    e->setAttribute ("nn", n.noteNumber);
    e->setAttribute ("start", n.startBeat);
    e->setAttribute ("len", n.lengthBeats);
    e->setAttribute ("vel", n.velocity);
    e->setAttribute ("relVel", n.releaseVelocity);
    if (n.customColour)
    {
        writeColour (*e, "colA", n.colourA);
        writeColour (*e, "colB", n.colourB);
    }
    if (n.ghosted)        e->setAttribute ("ghosted", 1);
    if (n.pressureEdited) e->setAttribute ("prEd", 1);
    if (n.slideEdited)    e->setAttribute ("slEd", 1);
    if (n.panEdited)      e->setAttribute ("paEd", 1);
    if (n.lineWidth >= 0.0f)
        e->setAttribute ("lineW", (double) n.lineWidth);
    if (n.customPointColour)
        writeColour (*e, "ptCol", n.pointColour);

    addPoints (*e, "PP", n.pitchPoints, PointForm::full);
    addPoints (*e, "PressP", n.pressurePoints, PointForm::value);
    addPoints (*e, "SlideP", n.slidePoints, PointForm::value);
    addPoints (*e, "PanP", n.panPoints, PointForm::value);
    for (const auto& r : n.pitchLfos)
        e->addChildElement (createPitchLfoElement (r).release());
    for (const auto& r : n.exprLfos)
        e->addChildElement (createExprLfoElement (r).release());
    if (n.chopEnabled)
        e->addChildElement (createChopElement (n.chop).release());
    return e;
}

NoteData readNoteElement (const juce::XmlElement& e)
{
    NoteData n;
    n.noteNumber = readClampedInt (e, "nn", 60, 0, 127);
    n.startBeat = readClamped (e, "start", 0.0, 0.0, maxBeat);
    n.lengthBeats = readClamped (e, "len", 1.0, minLength, maxBeat);
    n.velocity = readClampedInt (e, "vel", 100, 1, 127);
    n.releaseVelocity = readClampedInt (e, "relVel", 64, 0, 127);
    n.customColour = e.hasAttribute ("colA");
    if (n.customColour)
    {
        n.colourA = readColour (e, "colA", 0xff22c55eu);
        n.colourB = readColour (e, "colB", 0xff16a34au);
    }
    n.ghosted = readBool (e, "ghosted", false);
    n.pressureEdited = readBool (e, "prEd", false);
    n.slideEdited = readBool (e, "slEd", false);
    n.panEdited = readBool (e, "paEd", false);
    n.lineWidth = (float) readClamped (e, "lineW", -1.0, -1.0, 100.0);
    n.customPointColour = e.hasAttribute ("ptCol");
    if (n.customPointColour)
        n.pointColour = readColour (e, "ptCol", 0xfffbbf24u);

    for (auto* c : e.getChildIterator())
    {
        if (c->hasTagName ("PP"))
            n.pitchPoints.push_back (readCurvePointElement (*c));
        else if (c->hasTagName ("PressP"))
            n.pressurePoints.push_back (readExpressionPoint (*c));
        else if (c->hasTagName ("SlideP"))
            n.slidePoints.push_back (readExpressionPoint (*c));
        else if (c->hasTagName ("PanP"))
            n.panPoints.push_back (readExpressionPoint (*c));
        else if (c->hasTagName ("LFO"))
            n.pitchLfos.push_back (readPitchLfoElement (*c));
        else if (c->hasTagName ("ExprLFO"))
            n.exprLfos.push_back (readExprLfoElement (*c));
        else if (c->hasTagName ("Chop"))
        {
            n.chopEnabled = true;
            n.chop = readChopElement (*c);
        }
    }

    std::stable_sort (n.pitchPoints.begin(), n.pitchPoints.end(),
                      [] (const PitchPoint& a, const PitchPoint& b) { return a.time < b.time; });
    return n;
}
} // namespace NoteXml
