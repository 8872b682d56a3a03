/*
 * Supplies the dialog's ready-made LFO settings. The built-in presets form a table that is built
 * on first use and searched by id. The random shape is picked from a list of candidates, some
 * drawn from the generator and some fixed, and part of them is then jittered. All randomness comes
 * from the caller's generator, so the same seed gives the same shape as long as the order of the
 * draws is kept.
 */
#include "generators/LfoPresets.h"

#include "generators/WaveformShapes.h"

#include <algorithm>

namespace
{
// The preset shapes are single-precision constants; they keep that precision when widened.
double f (float v)
{
    return (double) v;
}

std::vector<LfoBuiltInPreset> makeBuiltIns()
{
    // Shape values are fractions of the depth: at depth 7, 2/7 and 4/7 give 2 and 4 semitones; at
    // depth 12, 1/3 and 7/12 give 4 and 7.
    const double twoSevenths = f (2.0f / 7.0f), fourSevenths = f (4.0f / 7.0f);
    const double third = f (1.0f / 3.0f), sevenTwelfths = f (7.0f / 12.0f);
    // Stepped shapes hold a level between two points and move to the next within 0.02 of the
    // cycle, as from 0.24 to 0.26. Ids must stay clear of 11 and of 100 upwards, which the menu
    // uses otherwise.
    return {
        { 1, "Slide Up (7st)", makeSawShape(), true, 1, 7, -1 },
        { 2, "Slide Down (7st)", cornerShape ({ { 0, 1 }, { f (0.48f), -1 }, { f (0.52f), 1 }, { 1, 0 } }), true, 1, 7, -1 },
        { 3, "Vibrato", makeSineShape(), true, 4, 0.5, 0 },
        { 4, "Wide Vibrato", makeSineShape(), true, 3, 2, 0 },
        { 5, "Trill", makeSquareShape(), true, 8, 1, 3 },
        { 6, "Ramp Up (7st)", cornerShape ({ { 0, -1 }, { 1, 1 } }), false, 1, 7, -1 },
        { 7, "5th Steps (Root-M2-M3-P5)",
          cornerShape ({ { 0, 0 }, { f (0.24f), 0 }, { f (0.26f), twoSevenths }, { f (0.49f), twoSevenths },
                     { f (0.51f), fourSevenths }, { f (0.74f), fourSevenths }, { f (0.76f), 1 }, { 1, 1 } }),
          false, 1, 7, -1 },
        { 8, "Arp Up (Root-M3-P5-Oct)", cornerShape ({ { 0, 0 }, { 0.25, third }, { 0.5, sevenTwelfths }, { 0.75, 1 }, { 1, 1 } }),
          false, 1, 12, -1 },
        { 9, "Blues Bend (m3)",
          cornerShape ({ { 0, 0 }, { f (0.15f), f (0.8f) }, { f (0.35f), 1 }, { f (0.65f), 1 }, { f (0.85f), f (0.3f) }, { 1, 0 } }),
          false, 1, 3, -1 },
        { 10, "Octave Drop (Oct-P5-M3-Root)",
          cornerShape ({ { 0, 1 }, { f (0.24f), 1 }, { f (0.26f), sevenTwelfths }, { f (0.49f), sevenTwelfths },
                     { f (0.51f), third }, { f (0.74f), third }, { f (0.76f), 0 }, { 1, 0 } }),
          false, 1, 12, -1 },
    };
}
} // namespace

const std::vector<LfoBuiltInPreset>& lfoBuiltInPresets()
{
    // The table is const and lives until the program ends, so pointers from findLfoBuiltInPreset
    // stay valid.
    static const auto presets = makeBuiltIns();
    return presets;
}

const LfoBuiltInPreset* findLfoBuiltInPreset (int id)
{
    for (const auto& p : lfoBuiltInPresets())
        if (p.id == id)
            return &p;
    return nullptr;
}

juce::String lfoRandomPresetName()
{
    return juce::String::fromUTF8 ("\xf0\x9f\x8e\xb2 Random");
}

RandomLfoShape makeRandomLfoShape (juce::Random& random)
{
    // The order of the list matters below: 0 and 1 are the random candidates, 2 to 4 get jitter, 5
    // to 7 stay as written. Adding one means adjusting the draw of k and perhaps the jitter range.
    std::vector<PointList> candidates;

    {
        // Gives 6 to 10 evenly spaced points. Both ends are held at 0 so that repeated cycles join
        // without a jump.
        const int n = 6 + random.nextInt (5);
        PointList smooth;
        for (int i = 0; i < n; ++i)
        {
            const float t = (float) i / (float) (n - 1);
            const float v = (i == 0 || i == n - 1) ? 0.0f : random.nextFloat() * 2.0f - 1.0f;
            smooth.push_back (shapePoint ((double) t, (double) v));
        }
        candidates.push_back (std::move (smooth));
    }

    {
        const int steps = 4 + random.nextInt (4);
        PointList stepped;
        float firstValue = 0.0f;
        for (int j = 0; j < steps; ++j)
        {
            const float v = random.nextFloat() * 2.0f - 1.0f;
            if (j == 0)
                firstValue = v;
            const float start = (float) j / (float) steps;
            // Each step stops 0.02 before the next: with 4 steps the first holds from 0 to 0.23
            // and the second starts at 0.25. The closing point at 1 returns to the first value.
            const float end = (float) (j + 1) / (float) steps - 0.02f;
            stepped.push_back (shapePoint ((double) start, (double) v));
            stepped.push_back (shapePoint ((double) end, (double) v));
        }
        stepped.push_back (shapePoint (1.0, (double) firstValue));
        candidates.push_back (std::move (stepped));
    }

    candidates.push_back (makeSineShape());
    candidates.push_back (makeTriangleShape());
    candidates.push_back (makeSawShape());
    candidates.push_back (cornerShape ({ { 0, 0 }, { f (0.1f), 1 }, { f (0.2f), -0.5 }, { f (0.4f), f (0.3f) }, { 0.5, -1 },
                                     { f (0.7f), f (0.7f) }, { f (0.85f), f (-0.3f) }, { 1, 0 } }));
    candidates.push_back (cornerShape ({ { 0, 0 }, { f (0.15f), f (0.6f) }, { f (0.35f), f (-0.4f) }, { 0.5, f (0.8f) },
                                     { f (0.65f), f (-0.7f) }, { f (0.85f), f (0.3f) }, { 1, 0 } }));
    candidates.push_back (cornerShape ({ { 0, 0 }, { f (0.12f), -1 }, { 0.25, 0.5 }, { f (0.38f), f (-0.8f) }, { 0.5, 1 },
                                     { f (0.62f), f (-0.3f) }, { 0.75, f (0.9f) }, { f (0.88f), f (-0.6f) }, { 1, 0 } }));

    const int k = random.nextInt (8);
    RandomLfoShape result;
    result.shape = candidates[(size_t) k];

    if (k >= 2 && k <= 4 && result.shape.size() > 2)
    {
        // The end points are skipped so the cycle's ends stay put. Inner points move by up to 0.3
        // and are clamped: 0.9 plus 0.25 becomes 1.
        for (size_t i = 1; i + 1 < result.shape.size(); ++i)
        {
            const float jitter = random.nextFloat() * 0.6f - 0.3f;
            auto& p = result.shape[i];
            p.value = std::clamp ((double) ((float) p.value + jitter), -1.0, 1.0);
        }
    }

    result.cycles = 1 + random.nextInt (8);
    return result;
}
