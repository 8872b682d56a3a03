#pragma once

#include "hosting/CatalogTypes.h"

#include <optional>

class BackgroundTasks;

// The downloaded compatibility list: one GET of "/api/admin/synth-compat" at the configurable
// service address.

// The list's address under a service base address. Empty (refused) when the base is empty or
// is not HTTPS, except plain HTTP to a loopback host (localhost, 127.x.x.x, [::1]).
juce::URL makeCompatListUrl (const juce::String& serviceBaseUrl);

// A body longer than this is no answer.
inline constexpr size_t maxCompatListBytes = 1024 * 1024;

// Downloads and reads the list. Nothing (no rows to merge) when the address is refused, the
// connection fails within 3000 ms, the status is not 2xx, the body is empty, too long, not
// UTF-8 or not JSON, or owner shuts down; otherwise the rows (parseCompatList), possibly none.
std::optional<CompatTable> fetchSynthCompatList (const juce::String& serviceBaseUrl, BackgroundTasks& owner);

// The owner of the download threads, joined when the framework or the module shuts down.
BackgroundTasks& getCompatDownloadTasks();
