// Feeds arbitrary bytes to the audition message decoder, as the WebSocket server hands over a
// text message.
//
// The first byte picks the form: even, the rest is the message text; odd, the rest is taken as
// MIDI file bytes and sent inside a well-formed audition message, so the MIDI reading behind the
// JSON and base64 layers gets the mutations.
#include "engine/AuditionDecoding.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size == 0 || size > (1u << 24))
        return 0;

    const bool wrap = (data[0] & 1) != 0;
    const auto* body = reinterpret_cast<const char*> (data + 1);
    const auto bodySize = size - 1;

    juce::String message;

    if (wrap)
    {
        auto payload = std::make_unique<juce::DynamicObject>();
        payload->setProperty ("data", juce::Base64::toBase64 (body, bodySize));
        payload->setProperty ("name", "fuzz");

        auto root = std::make_unique<juce::DynamicObject>();
        root->setProperty ("type", "AUDITION_UPDATE");
        root->setProperty ("payload", juce::var (payload.release()));
        message = juce::JSON::toString (juce::var (root.release()), true);
    }
    else
    {
        message = juce::String::fromUTF8 (body, (int) bodySize);
    }

    const auto update = decodeAuditionMessage (message);

    if (update.has_value() && update->notes.empty())
        __builtin_trap();
    return 0;
}
