#pragma once

#include <cstddef>

// Memory for large blocks of bytes (a saved document, an exported file's text) that are written
// once, front to back, right after they are allocated. Every first touch of a fresh page costs a
// page fault, and on the virtual machines hosts run on a fault costs tens of microseconds: a 25 MB
// block touched a page at a time costs a fault for every 4 KB. Where the system allows, such
// blocks are backed by huge pages, which need one fault per 2 MB.

// Asks for huge pages behind the whole 2 MB spans of a block of this size, before it is written.
// Harmless for memory already touched, and where the system has no huge pages it does nothing.
void adviseLargeBlock (void* data, size_t bytes) noexcept;

// Blocks from this size on are worth the advice.
inline constexpr size_t largeBlockBytes = 4u << 20;
