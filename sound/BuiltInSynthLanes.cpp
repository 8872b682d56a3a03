#if defined(__GNUC__)
 // The vectors below never cross this file, so how other files would pass them does not matter.
 #pragma GCC diagnostic ignored "-Wpsabi"
#endif

#include "sound/BuiltInSynthVoice.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

// The synth voices' sample loop, run for several voices at once: every value of a voice lives
// in one lane of a vector of four or eight, and each step works on all lanes with one vector
// operation. A voice comes out the same, sample for sample, whether it is rendered alone or
// beside others, and on every processor: the file is built without fused multiply-add, and
// every lane does the same operations in the same order. Phases and the filter run in double
// precision; the oscillators are summed in single precision, which moves the output by a few
// parts in 10^7 at most.

#if defined(__GNUC__) && defined(__x86_64__)
 // Copies of the loop for processors with 256-bit and 512-bit vectors, picked once at load
 // (GCC and Clang alike take the target attributes and the processor check).
 #define KESTRELUNE_VECTOR_DISPATCH 1
 #include <immintrin.h>
#else
 #define KESTRELUNE_VECTOR_DISPATCH 0
#endif

// Everything the loop calls is inlined into each copy, so that each is compiled for its own
// vectors: GCC's flatten reaches that far, Clang's only the calls written in the copy itself.
#define KESTRELUNE_LANES_INLINE __attribute__ ((always_inline)) inline

namespace
{
// Full channel pressure raises the voice's gain by this share.
constexpr double pressureDepth = 0.3;

constexpr int chunkSamples = 64;
constexpr int maxUnison = BuiltInSynthVoice::maxUnison;

// One value per lane (the compiler's vector extension, which GCC and Clang share).
typedef double Doubles4 __attribute__ ((vector_size (4 * sizeof (double))));
typedef float Floats4 __attribute__ ((vector_size (4 * sizeof (float))));
typedef int32_t Ints4 __attribute__ ((vector_size (4 * sizeof (int32_t))));
typedef int64_t Bits4 __attribute__ ((vector_size (4 * sizeof (int64_t)))); // a double's bits, or a mask
typedef double Doubles8 __attribute__ ((vector_size (8 * sizeof (double))));
typedef float Floats8 __attribute__ ((vector_size (8 * sizeof (float))));
typedef int32_t Ints8 __attribute__ ((vector_size (8 * sizeof (int32_t))));
typedef int64_t Bits8 __attribute__ ((vector_size (8 * sizeof (int64_t))));

template <int Lanes> struct LaneVectors;
template <> struct LaneVectors<4> { using Doubles = Doubles4; using Floats = Floats4; using Ints = Ints4; using Bits = Bits4; };
template <> struct LaneVectors<8> { using Doubles = Doubles8; using Floats = Floats8; using Ints = Ints8; using Bits = Bits8; };

template <typename To, typename From>
KESTRELUNE_LANES_INLINE To convert (From x) noexcept { return __builtin_convertvector (x, To); }

template <typename Doubles>
KESTRELUNE_LANES_INLINE Doubles splat (double x) noexcept { return Doubles {} + x; }

// Each lane of `yes` where the mask is set, of `no` elsewhere.
template <typename Doubles, typename Bits>
KESTRELUNE_LANES_INLINE Doubles select (Bits mask, Doubles yes, Doubles no) noexcept
{
    return (Doubles) ((mask & (Bits) yes) | (~mask & (Bits) no));
}

// driveTanh in every lane.
template <typename Doubles, typename Bits>
KESTRELUNE_LANES_INLINE Doubles driveTanhLanes (Doubles y) noexcept
{
    const Bits signBit = (Bits) splat<Doubles> (-0.0);
    const Doubles magnitude = (Doubles) ((Bits) y & ~signBit);
    const Doubles limit = splat<Doubles> (tanhSaturation);
    const Doubles a = select<Doubles, Bits> ((Bits) (magnitude < limit), magnitude, limit);
    return (Doubles) ((Bits) tanhOfNonNegative (a) | ((Bits) y & signBit));
}

// Reads each lane's sample of the table and the one after it.
struct LoadedTableReads
{
    template <typename Floats, typename Ints>
    static KESTRELUNE_LANES_INLINE void read (const float* table, const Ints& i, Floats& a, Floats& b) noexcept
    {
        for (int v = 0; v < (int) (sizeof (Ints) / sizeof (int32_t)); ++v)
        {
            a[v] = table[i[v]];
            b[v] = table[i[v] + 1];
        }
    }
};

#if KESTRELUNE_VECTOR_DISPATCH
// The same reads as gathers, for the copies built for 256-bit vectors and up: one 64-bit read
// per lane brings the sample and the one after it, which are then parted.
struct GatheredTableReads
{
    __attribute__ ((target ("avx2"))) static inline void read (const float* table, const Ints4& i, Floats4& a, Floats4& b) noexcept
    {
        const __m256i pairs = _mm256_i32gather_epi64 (static_cast<const void*> (table), (__m128i) i, 4);
        const __m256i parted = _mm256_permutevar8x32_epi32 (pairs, _mm256_setr_epi32 (0, 2, 4, 6, 1, 3, 5, 7));
        a = (Floats4) _mm256_castsi256_si128 (parted);
        b = (Floats4) _mm256_extracti128_si256 (parted, 1);
    }

    __attribute__ ((target ("avx512f"))) static inline void read (const float* table, const Ints8& i, Floats8& a, Floats8& b) noexcept
    {
        const __m512i pairs = _mm512_i32gather_epi64 ((__m256i) i, table, 4);
        a = (Floats8) _mm512_cvtepi64_epi32 (pairs);
        b = (Floats8) _mm512_cvtepi64_epi32 (_mm512_srli_epi64 (pairs, 32));
    }
};
#endif

// How the filter shapes a voice: off, or one of the modes (passThrough: any other mode number,
// which passes the driven input while the first stage runs).
enum FilterPath : int
{
    filterOff = -1,
    lowPass12 = VoiceFilter::lowPass12,
    lowPass24 = VoiceFilter::lowPass24,
    highPass12 = VoiceFilter::highPass12,
    bandPass12 = VoiceFilter::bandPass12,
    notch = VoiceFilter::notch,
    passThrough = 5
};

FilterPath filterPathOf (const VoiceFilter& filter) noexcept
{
    if (! filter.enabled)
        return filterOff;
    return filter.mode >= VoiceFilter::lowPass12 && filter.mode <= VoiceFilter::notch ? (FilterPath) filter.mode : passThrough;
}
// The filters of the lanes: their coefficients and their integrator states.
template <int Lanes>
struct FilterLanes
{
    using Doubles = typename LaneVectors<Lanes>::Doubles;

    Doubles a1 {}, a2 {}, a3 {}, k {};
    Doubles ic1[2][2] {}; // [channel][stage]
    Doubles ic2[2][2] {};

    // One stage on channel c: returns the low-pass output, the band-pass one in `band`.
    KESTRELUNE_LANES_INLINE Doubles stage (Doubles in, int c, int st, Doubles& band) noexcept
    {
        return filterStage (in, ic1[c][st], ic2[c][st], a1, a2, a3, band);
    }
};
} // namespace

// The state of up to Lanes voices, one per lane, while a span renders. TableReads reads the
// wavetable for all lanes.
template <int Lanes, typename TableReads>
struct SynthVoiceLanes
{
    using Doubles = typename LaneVectors<Lanes>::Doubles;
    using Floats = typename LaneVectors<Lanes>::Floats;
    using Ints = typename LaneVectors<Lanes>::Ints;
    using Bits = typename LaneVectors<Lanes>::Bits;

    BuiltInSynthVoice* voices[(size_t) Lanes] {};
    int used = 0;

    // Shared by the lanes: the voices agree on them (see canJoin).
    const float* table = nullptr;
    int unison = 1;
    float panLeft[maxUnison] {}, panRight[maxUnison] {}; // with 1 / sqrt (unison) in them
    FilterPath path = filterOff;
    bool driven = false;
    double driveGain = 1.0, driveNormaliser = 1.0;

    Doubles phase[maxUnison] {};
    Doubles step[maxUnison] {}; // phase step per sample, 0 <= step < 1
    FilterLanes<Lanes> filter;

    // Both channels of every lane carry the same samples: one oscillator in the centre, whose
    // two pan gains are equal, and filter states that agree. Only the left is then worked out.
    bool mono = false;

    float gainScale[(size_t) Lanes] {};
    bool ended[(size_t) Lanes] {};  // the voice's release ended during this span
    int live[(size_t) Lanes] {};    // samples of the chunk the voice sounds for
    // Written for the samples of each chunk before they are read; left unset until then, since
    // a span is often far shorter than a chunk.
    Floats gain[chunkSamples];
    Floats out[2][chunkSamples];

    // Whether the voice can share lanes with those already taken: same table, unison count and
    // filter path and drive.
    KESTRELUNE_LANES_INLINE bool canJoin (BuiltInSynthVoice& voice) noexcept
    {
        if (used == 0)
            return true;
        return voice.wavetable->data() == table && voice.prepareSpread() == unison
               && filterPathOf (voice.filter) == path && voice.filter.isDriven() == driven
               && (! driven || voice.filter.getDriveGain() == driveGain);
    }

    KESTRELUNE_LANES_INLINE void add (BuiltInSynthVoice& voice) noexcept
    {
        const int v = used++;
        voices[v] = &voice;
        voice.filter.prepare();

        if (v == 0)
        {
            table = voice.wavetable->data();
            unison = voice.prepareSpread();
            const double norm = 1.0 / std::sqrt ((double) unison);
            for (int j = 0; j < unison; ++j)
            {
                panLeft[j] = (float) (voice.panLeft[(size_t) j] * norm);
                panRight[j] = (float) (voice.panRight[(size_t) j] * norm);
            }
            path = filterPathOf (voice.filter);
            driven = voice.filter.isDriven();
            driveGain = voice.filter.getDriveGain();
            driveNormaliser = voice.filter.getDriveNormaliser();
        }

        // Everything but the envelope is constant while the span renders.
        const double f0 = voice.frequency();
        for (int j = 0; j < unison; ++j)
        {
            // Whole cycles per sample (a pitch above the sample rate) change no phase, so the
            // phase steps by the fraction alone and wraps by taking away 1.
            const double increment = f0 * voice.detuneRatio[(size_t) j] / voice.sampleRate;
            step[j][v] = std::isfinite (increment) ? increment - std::floor (increment) : 0.0;
            phase[j][v] = voice.unisonPhase[(size_t) j];
        }

        const auto& f = voice.filter;
        filter.a1[v] = f.a1;
        filter.a2[v] = f.a2;
        filter.a3[v] = f.a3;
        filter.k[v] = f.k;
        for (int c = 0; c < 2; ++c)
        {
            for (int s = 0; s < 2; ++s)
            {
                filter.ic1[c][s][v] = f.ic1eq[c][s];
                filter.ic2[c][s][v] = f.ic2eq[c][s];
            }
        }

        gainScale[v] = (float) (voice.velocity * (1.0 + pressureDepth * voice.pressure));
        ended[v] = false;
    }

    // Lanes beyond the voices run on harmless values and are never added to the output.
    KESTRELUNE_LANES_INLINE void padUnusedLanes() noexcept
    {
        for (int v = used; v < Lanes; ++v)
        {
            for (int j = 0; j < unison; ++j)
                phase[j][v] = step[j][v] = 0.0;
            filter.a1[v] = filter.a1[0];
            filter.a2[v] = filter.a2[0];
            filter.a3[v] = filter.a3[0];
            filter.k[v] = filter.k[0];
            for (int c = 0; c < 2; ++c)
                for (int s = 0; s < 2; ++s)
                    filter.ic1[c][s][v] = filter.ic2[c][s][v] = 0.0;
            live[v] = 0;
        }
    }

    // Whether the lanes are mono (see above); the unused lanes' filters are cleared.
    KESTRELUNE_LANES_INLINE bool lanesAreMono() const noexcept
    {
        if (unison != 1 || panLeft[0] != panRight[0])
            return false;
        for (int st = 0; st < 2; ++st)
        {
            const Bits same = (Bits) (filter.ic1[0][st] == filter.ic1[1][st]) & (Bits) (filter.ic2[0][st] == filter.ic2[1][st]);
            for (int v = 0; v < Lanes; ++v)
                if (same[v] == 0)
                    return false;
        }
        return true;
    }

    // Each voice's envelope over the chunk, as gains; a voice whose release ends stops there.
    // Lanes without a voice get no gain.
    KESTRELUNE_LANES_INLINE void stepEnvelopes (int count) noexcept
    {
        // Most of a note: every voice holds its sustain level, sample after sample.
        Floats held {};
        bool allHeld = true;
        for (int v = 0; v < used && allHeld; ++v)
        {
            auto& voice = *voices[v];
            allHeld = ! ended[v] && voice.envelope.state == envelopeSustain;
            if (allHeld)
            {
                voice.envelope.level = voice.envelopeSettings.sustain;
                held[v] = (float) voice.envelope.level * gainScale[v];
            }
        }

        if (allHeld)
        {
            for (int s = 0; s < count; ++s)
                gain[s] = held;
            for (int v = 0; v < used; ++v)
                live[v] = count;
            return;
        }

        for (int v = 0; v < used; ++v)
        {
            auto& voice = *voices[v];
            int sounding = 0;
            if (! ended[v] && voice.envelope.state == envelopeSustain)
            {
                voice.envelope.level = voice.envelopeSettings.sustain;
                const float level = (float) voice.envelope.level * gainScale[v];
                for (; sounding < count; ++sounding)
                    gain[sounding][v] = level;
            }
            else if (! ended[v])
            {
                for (; sounding < count; ++sounding)
                {
                    if (! voice.envelope.step (voice.envelopeSettings, voice.sampleRate))
                    {
                        voice.active = false;
                        ended[v] = true;
                        break;
                    }
                    gain[sounding][v] = (float) voice.envelope.level * gainScale[v];
                }
            }
            for (int s = sounding; s < count; ++s)
                gain[s][v] = 0.0f;
            live[v] = sounding;
        }
        for (int v = used; v < Lanes; ++v)
            for (int s = 0; s < count; ++s)
                gain[s][v] = 0.0f;
    }

    // The phases and filter states go back to the voices.
    KESTRELUNE_LANES_INLINE void store() noexcept
    {
        for (int v = 0; v < used; ++v)
        {
            auto& voice = *voices[v];
            for (int j = 0; j < unison; ++j)
                voice.unisonPhase[(size_t) j] = phase[j][v];
            for (int c = 0; c < 2; ++c)
            {
                for (int s = 0; s < 2; ++s)
                {
                    // Mono lanes run the left channel's filter only; the right one's is the same.
                    voice.filter.ic1eq[c][s] = filter.ic1[mono ? 0 : c][s][v];
                    voice.filter.ic2eq[c][s] = filter.ic2[mono ? 0 : c][s][v];
                }
            }
        }
    }

    // Adds each voice's chunk into the output. Sample by sample, the voices' shares go in in
    // voice order, which gives each sample the sum it would have voice after voice.
    KESTRELUNE_LANES_INLINE void mix (float* left, float* right, int count) const noexcept
    {
        const int rightChannel = mono ? 0 : 1;
        int allLive = count;
        for (int v = 0; v < used; ++v)
            allLive = std::min (allLive, live[v]);

        for (int s = 0; s < count; ++s)
        {
            const Floats l = out[0][s];
            const Floats r = out[rightChannel][s];
            float sumLeft = left[s], sumRight = right[s];
            for (int v = 0; v < used; ++v)
            {
                if (s < allLive || s < live[v])
                {
                    sumLeft += l[v];
                    sumRight += r[v];
                }
            }
            left[s] = sumLeft;
            right[s] = sumRight;
        }
    }

    template <FilterPath Path, bool Driven>
    KESTRELUNE_LANES_INLINE Floats filterChannel (FilterLanes<Lanes>& f, Floats x, int c) const noexcept
    {
        if constexpr (Path == filterOff)
        {
            return x;
        }
        else
        {
            if constexpr (Driven)
                x = convert<Floats> (driveTanhLanes<Doubles, Bits> (convert<Doubles> (x) * driveGain) * driveNormaliser);

            const Doubles in = convert<Doubles> (x);
            Doubles band;
            const Doubles low = f.stage (in, c, 0, band);

            if constexpr (Path == lowPass12)
                return convert<Floats> (low);
            else if constexpr (Path == lowPass24)
            {
                Doubles secondBand;
                return convert<Floats> (f.stage (low, c, 1, secondBand));
            }
            else if constexpr (Path == highPass12)
                return convert<Floats> (in - f.k * band - low);
            else if constexpr (Path == bandPass12)
                return convert<Floats> (band);
            else if constexpr (Path == notch)
                return convert<Floats> (in - f.k * band);
            else
                return x;
        }
    }

    template <FilterPath Path, bool Driven, bool Mono>
    KESTRELUNE_LANES_INLINE void renderChunk (int count) noexcept
    {
        const Doubles one = splat<Doubles> (1.0);
        const Doubles tableSize = splat<Doubles> (wavetableSize);

        // Locals, apart from the output, so the compiler keeps them in registers.
        FilterLanes<Lanes> f = filter;
        Doubles phases[maxUnison];
        std::copy (phase, phase + unison, phases);

        for (int s = 0; s < count; ++s)
        {
            Floats sumLeft {}, sumRight {};
            for (int j = 0; j < unison; ++j)
            {
                // The phase advances before it is read.
                Doubles p = phases[j] + step[j];
                p -= (Doubles) ((Bits) (p >= one) & (Bits) one);
                phases[j] = p;

                // p lies in [0, 1), so the index is within the table, and its neighbour too (the
                // table repeats its first sample after its last).
                const Doubles x = p * tableSize;
                const Ints i = convert<Ints> (x);
                Floats a, b;
                TableReads::read (table, i, a, b);
                const Floats sample = a + (b - a) * convert<Floats> (x - convert<Doubles> (i));
                sumLeft += panLeft[j] * sample;
                if constexpr (! Mono)
                    sumRight += panRight[j] * sample;
            }

            out[0][s] = gain[s] * filterChannel<Path, Driven> (f, sumLeft, 0);
            if constexpr (! Mono)
                out[1][s] = gain[s] * filterChannel<Path, Driven> (f, sumRight, 1);
        }

        filter = f;
        std::copy (phases, phases + unison, phase);
    }

    template <FilterPath Path, bool Driven>
    KESTRELUNE_LANES_INLINE void renderChunk (int count) noexcept
    {
        if (mono)
            renderChunk<Path, Driven, true> (count);
        else
            renderChunk<Path, Driven, false> (count);
    }

    template <FilterPath Path>
    KESTRELUNE_LANES_INLINE void renderChunk (int count) noexcept
    {
        if (driven)
            renderChunk<Path, true> (count);
        else
            renderChunk<Path, false> (count);
    }

    KESTRELUNE_LANES_INLINE void renderChunkForPath (int count) noexcept
    {
        switch (path)
        {
            case filterOff:   renderChunk<filterOff, false> (count); break;
            case lowPass12:   renderChunk<lowPass12> (count); break;
            case lowPass24:   renderChunk<lowPass24> (count); break;
            case highPass12:  renderChunk<highPass12> (count); break;
            case bandPass12:  renderChunk<bandPass12> (count); break;
            case notch:       renderChunk<notch> (count); break;
            case passThrough: renderChunk<passThrough> (count); break;
        }
    }

    // Renders the lanes' voices over the span and adds them into it.
    KESTRELUNE_LANES_INLINE void render (float* left, float* right, int count) noexcept
    {
        padUnusedLanes();
        mono = lanesAreMono();

        for (int done = 0; done < count; done += chunkSamples)
        {
            const int n = std::min (chunkSamples, count - done);
            stepEnvelopes (n);
            renderChunkForPath (n);
            mix (left + done, right + done, n);
        }

        store();
    }
};

namespace
{
// Runs of voices that can share lanes, in the order given, so the output sums keep that order.
template <int Lanes, typename TableReads>
KESTRELUNE_LANES_INLINE void renderInGroups (BuiltInSynthVoice* const* voices, int numVoices, float* left, float* right, int count) noexcept
{
    SynthVoiceLanes<Lanes, TableReads> group;
    for (int i = 0; i < numVoices; ++i)
    {
        auto& voice = *voices[i];
        if (! voice.active || voice.wavetable == nullptr)
            continue;

        if (group.used == Lanes || ! group.canJoin (voice))
        {
            group.render (left, right, count);
            group.used = 0;
        }
        group.add (voice);
    }

    if (group.used > 0)
        group.render (left, right, count);
}

__attribute__ ((flatten))
void renderPlain (BuiltInSynthVoice* const* voices, int numVoices, float* left, float* right, int count) noexcept
{
    renderInGroups<4, LoadedTableReads> (voices, numVoices, left, right, count);
}

#if KESTRELUNE_VECTOR_DISPATCH
__attribute__ ((target ("avx2"), flatten))
void render256 (BuiltInSynthVoice* const* voices, int numVoices, float* left, float* right, int count) noexcept
{
    renderInGroups<4, GatheredTableReads> (voices, numVoices, left, right, count);
}

__attribute__ ((target ("avx512f,avx512dq,avx512vl"), flatten))
void render512 (BuiltInSynthVoice* const* voices, int numVoices, float* left, float* right, int count) noexcept
{
    renderInGroups<8, GatheredTableReads> (voices, numVoices, left, right, count);
}

enum class VectorWidth { plain, bits256, bits512 };

VectorWidth detectVectorWidth() noexcept
{
    __builtin_cpu_init();
    if (__builtin_cpu_supports ("avx512f") && __builtin_cpu_supports ("avx512dq") && __builtin_cpu_supports ("avx512vl"))
        return VectorWidth::bits512;
    if (__builtin_cpu_supports ("avx2"))
        return VectorWidth::bits256;
    return VectorWidth::plain;
}

// Worked out while the program loads, never on the audio thread.
const VectorWidth vectorWidth = detectVectorWidth();
#endif
} // namespace

void BuiltInSynthVoice::renderTogether (BuiltInSynthVoice* const* voices, int numVoices, float* left, float* right,
                                        int count) noexcept
{
    if (count <= 0)
        return;

   #if KESTRELUNE_VECTOR_DISPATCH
    if (vectorWidth == VectorWidth::bits512)
        return render512 (voices, numVoices, left, right, count);
    if (vectorWidth == VectorWidth::bits256)
        return render256 (voices, numVoices, left, right, count);
   #endif
    renderPlain (voices, numVoices, left, right, count);
}
