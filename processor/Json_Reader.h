#pragma once

#include <juce_core/juce_core.h>

// The one way untrusted JSON (preset files, the options file, the update server's reply) is read. The framework's
// parser recurses once per level of nesting and accepts more than JSON (single-quoted strings, trailing junk after a
// value); text reaches it only after a strict, non-recursive check of the whole text, so nothing it is given can be
// nested deeper than the limit, however it is quoted or escaped.
namespace Json_Reader
{
enum class Outcome
{
    ok,
    missing, // no file at that path
    notRegularFile, // a folder, a pipe, a device...
    tooLarge, // more bytes than the cap
    unreadable, // could not be opened or read
    notText, // not UTF-8
    empty, // nothing but white space (and a byte-order mark)
    tooDeep, // nested deeper than the limit
    notJson // anything else that is not one complete JSON value
};

struct Result
{
    Outcome outcome = Outcome::notJson;
    juce::var value; // the parsed value when ok (any JSON value, scalars included)

    bool ok() const { return outcome == Outcome::ok; }
};

struct Bytes
{
    Outcome outcome = Outcome::unreadable;
    juce::MemoryBlock data; // the file's bytes when ok
};

// A regular file's bytes (links are followed to a regular file), never reading more than maxBytes + 1 bytes, never
// blocking on a pipe or a device.
Bytes readFile (const juce::File& file, juce::int64 maxBytes);

// Parses UTF-8 bytes holding exactly one JSON value (a leading byte-order mark and surrounding white space allowed).
// Besides JSON's own escapes, a string may hold "\a", which the framework's writer writes for U+0007; an escaped
// UTF-16 pair reads as the one character it stands for.
Result parse (const void* data, size_t size, size_t maxBytes, int maxNesting);
Result parse (const juce::String& text, size_t maxBytes, int maxNesting);

// readFile, then parse.
Result readAndParse (const juce::File& file, juce::int64 maxBytes, int maxNesting);
} // namespace Json_Reader
