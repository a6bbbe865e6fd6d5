#include "processor/Json_Reader.h"

#include <utility>
#include <vector>

#if JUCE_LINUX || JUCE_MAC || JUCE_BSD
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace
{
// A strict JSON checker: double-quoted strings only, no trailing commas, nothing after the value. What it accepts the
// framework's parser reads with the same structure, so its depth count is the depth the parser will recurse to.
class Strict_Checker
{
public:
    Strict_Checker (const char* text, size_t size, int limit)
        : begin (text)
        , p (text)
        , end (text + size)
        , maxDepth (limit)
    {
    }

    bool check()
    {
        skipSpace();
        if (!value (0))
            return false;
        skipSpace();
        return p == end;
    }

    bool tooDeep = false;
    // Escaped UTF-16 pairs in strings: where each starts in the text (12 bytes long) and the character it stands for.
    std::vector<std::pair<size_t, juce::juce_wchar>> pairs;

private:
    static constexpr int maxIntegerDigits = 18, maxExponentDigits = 4;

    const char* const begin;
    const char* p;
    const char* const end;
    const int maxDepth;

    void skipSpace()
    {
        while (p < end && (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r'))
            ++p;
    }

    bool literal (const char* word)
    {
        for (; *word != 0; ++word, ++p)
            if (p == end || *p != *word)
                return false;
        return true;
    }

    static bool isDigit (char c) { return c >= '0' && c <= '9'; }
    static bool isHex (char c) { return isDigit (c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

    // Four hex digits at p, read as one UTF-16 unit.
    bool hexUnit (int& unit)
    {
        unit = 0;
        for (int i = 0; i < 4; ++i)
        {
            if (p == end || !isHex (*p))
                return false;
            const char c = *p++;
            unit = unit * 16 + (isDigit (c) ? c - '0' : (c | 0x20) - 'a' + 10);
        }
        return true;
    }

    bool digits()
    {
        if (p == end || !isDigit (*p))
            return false;
        while (p < end && isDigit (*p))
            ++p;
        return true;
    }

    bool number()
    {
        if (*p == '-')
            ++p;
        if (p == end)
            return false;
        if (*p == '0')
            ++p;
        else
        {
            // The framework's parser gathers the digits before a point or an exponent in a 64-bit integer: more
            // than 18 of them would overflow it.
            const auto* first = p;
            if (!digits() || p - first > maxIntegerDigits)
                return false;
        }
        if (p < end && *p == '.')
        {
            ++p;
            if (!digits())
                return false;
        }
        if (p < end && (*p == 'e' || *p == 'E'))
        {
            ++p;
            if (p < end && (*p == '+' || *p == '-'))
                ++p;
            // Its number reader gathers the exponent in an int: a few digits past the leading zeros are plenty.
            const auto* first = p;
            while (p < end && *p == '0')
                ++p;
            const auto* significant = p;
            while (p < end && isDigit (*p))
                ++p;
            if (p == first || p - significant > maxExponentDigits)
                return false;
        }
        return true;
    }

    // The opening quote is at p. Empty strings are refused where a name is expected (the framework refuses them).
    bool string (bool nonEmpty)
    {
        ++p;
        const auto* start = p;
        while (p < end)
        {
            const char c = *p++;
            if (c == '"')
                return !nonEmpty || p - start > 1;
            if (c == 0)
                return false;
            if (c == '\\')
            {
                if (p == end)
                    return false;
                const char e = *p++;
                if (e == 'u')
                {
                    const auto* escape = p - 2;
                    int unit = 0;
                    if (!hexUnit (unit))
                        return false;
                    // The framework's writer escapes a character outside the first plane as a pair of UTF-16 halves,
                    // which its parser would read as two characters: the pair is noted, to be read as one.
                    if (unit >= 0xD800 && unit < 0xDC00 && end - p >= 6 && p[0] == '\\' && p[1] == 'u')
                    {
                        const auto* after = p;
                        p += 2;
                        int low = 0;
                        if (hexUnit (low) && low >= 0xDC00 && low < 0xE000)
                            pairs.push_back (
                                { (size_t) (escape - begin),
                                  (juce::juce_wchar) (0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00)) });
                        else
                            p = after; // a half alone: what follows is checked as it is
                    }
                }
                // "\a" as well: the framework's writer escapes U+0007 so, and its parser reads it back.
                else if (e != '"' && e != '\\' && e != '/' && e != 'a' && e != 'b' && e != 'f' && e != 'n' && e != 'r'
                         && e != 't')
                    return false;
            }
        }
        return false;
    }

    bool value (int depth)
    {
        if (p == end)
            return false;
        switch (*p)
        {
        case '{':
        case '[':
            if (depth + 1 > maxDepth)
            {
                tooDeep = true;
                return false;
            }
            return *p == '{' ? container (depth + 1, '}', true) : container (depth + 1, ']', false);
        case '"':
            return string (false);
        case 't':
            return literal ("true");
        case 'f':
            return literal ("false");
        case 'n':
            return literal ("null");
        default:
            return (*p == '-' || isDigit (*p)) && number();
        }
    }

    // An object (named members) or an array; the opening bracket is at p.
    bool container (int depth, char close, bool named)
    {
        ++p;
        skipSpace();
        if (p < end && *p == close)
        {
            ++p;
            return true;
        }
        for (;;)
        {
            if (named)
            {
                if (p == end || *p != '"' || !string (true))
                    return false;
                skipSpace();
                if (p == end || *p++ != ':')
                    return false;
                skipSpace();
            }
            if (!value (depth))
                return false;
            skipSpace();
            if (p == end)
                return false;
            const char c = *p++;
            if (c == close)
                return true;
            if (c != ',')
                return false;
            skipSpace();
        }
    }
};

// The text with each escaped UTF-16 pair replaced by the character itself, which the framework's parser reads as one.
juce::String withPairsJoined (const char* text, size_t size,
                              const std::vector<std::pair<size_t, juce::juce_wchar>>& pairs)
{
    juce::MemoryOutputStream out (size);
    size_t done = 0;
    for (const auto& [at, character] : pairs)
    {
        out.write (text + done, at - done);
        out.appendUTF8Char (character);
        done = at + 12;
    }
    out.write (text + done, size - done);
    return out.toUTF8();
}
} // namespace

namespace Json_Reader
{
Bytes readFile (const juce::File& file, juce::int64 maxBytes)
{
    Bytes result;
    const auto path = file.getFullPathName();
    if (path.isEmpty() || !file.exists())
    {
        result.outcome = Outcome::missing;
        return result;
    }
#if JUCE_LINUX || JUCE_MAC || JUCE_BSD
    // Non-blocking, so that opening a pipe never waits for a writer; the type is checked on the opened descriptor,
    // so the file cannot be swapped for another between the check and the read.
    const int fd = ::open (path.toRawUTF8(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
    {
        result.outcome = Outcome::unreadable;
        return result;
    }
    struct stat info
    {
    };
    if (::fstat (fd, &info) != 0 || !S_ISREG (info.st_mode))
    {
        ::close (fd);
        result.outcome = Outcome::notRegularFile;
        return result;
    }
    if ((juce::int64) info.st_size > maxBytes)
    {
        ::close (fd);
        result.outcome = Outcome::tooLarge;
        return result;
    }
    // The file may grow after the size check: the read stops one byte past the cap whatever it holds.
    const auto limit = (size_t) maxBytes + 1;
    result.data.setSize (juce::jmin (limit, (size_t) info.st_size + 1));
    size_t total = 0;
    for (;;)
    {
        if (total == result.data.getSize())
        {
            if (total >= limit)
                break;
            result.data.setSize (juce::jmin (limit, total * 2));
        }
        const auto n = ::read (fd, static_cast<char*> (result.data.getData()) + total, result.data.getSize() - total);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
        {
            ::close (fd);
            result.data.reset();
            result.outcome = Outcome::unreadable;
            return result;
        }
        if (n == 0)
            break;
        total += (size_t) n;
    }
    ::close (fd);
#else
    if (!file.existsAsFile())
    {
        result.outcome = Outcome::notRegularFile;
        return result;
    }
    juce::FileInputStream in (file);
    if (!in.openedOk())
    {
        result.outcome = Outcome::unreadable;
        return result;
    }
    result.data.setSize ((size_t) maxBytes + 1);
    const auto total = (size_t) juce::jmax (0, in.read (result.data.getData(), (int) result.data.getSize()));
#endif
    if ((juce::int64) total > maxBytes)
    {
        result.data.reset();
        result.outcome = Outcome::tooLarge;
        return result;
    }
    result.data.setSize (total);
    result.outcome = Outcome::ok;
    return result;
}

Result parse (const void* data, size_t size, size_t maxBytes, int maxNesting)
{
    Result result;
    if (size > maxBytes)
    {
        result.outcome = Outcome::tooLarge;
        return result;
    }
    auto* text = static_cast<const char*> (data);
    if (size >= 3 && (juce::uint8) text[0] == 0xef && (juce::uint8) text[1] == 0xbb && (juce::uint8) text[2] == 0xbf)
    {
        text += 3;
        size -= 3;
    }
    if (size > 0 && !juce::CharPointer_UTF8::isValidString (text, (int) size))
    {
        result.outcome = Outcome::notText;
        return result;
    }
    size_t first = 0;
    while (first < size && juce::CharacterFunctions::isWhitespace ((juce::juce_wchar) (juce::uint8) text[first]))
        ++first;
    if (first == size)
    {
        result.outcome = Outcome::empty;
        return result;
    }
    Strict_Checker checker (text, size, maxNesting);
    if (!checker.check())
    {
        result.outcome = checker.tooDeep ? Outcome::tooDeep : Outcome::notJson;
        return result;
    }
    const auto checked = checker.pairs.empty() ? juce::String::fromUTF8 (text, (int) size)
                                               : withPairsJoined (text, size, checker.pairs);
    // Checked text is one JSON value. The framework's full parser, the one that reports a failure, takes only an
    // object or an array, so a lone scalar is read as the one element of an array: a string the framework cannot
    // hold (an escaped U+0000) is then refused at the top level as it is inside an object.
    const auto start = text[first];
    if (start == '{' || start == '[')
    {
        if (juce::JSON::parse (checked, result.value).failed())
            return result;
    }
    else
    {
        juce::var wrapped;
        if (juce::JSON::parse ("[" + checked + "]", wrapped).failed() || wrapped.size() != 1)
            return result;
        result.value = wrapped[0];
    }
    result.outcome = Outcome::ok;
    return result;
}

Result parse (const juce::String& text, size_t maxBytes, int maxNesting)
{
    if (text.getNumBytesAsUTF8() > maxBytes)
    {
        Result result;
        result.outcome = Outcome::tooLarge;
        return result;
    }
    const auto* utf8 = text.toRawUTF8();
    return parse (utf8, std::strlen (utf8), maxBytes, maxNesting);
}

Result readAndParse (const juce::File& file, juce::int64 maxBytes, int maxNesting)
{
    const auto bytes = readFile (file, maxBytes);
    if (bytes.outcome != Outcome::ok)
    {
        Result result;
        result.outcome = bytes.outcome;
        return result;
    }
    return parse (bytes.data.getData(), bytes.data.getSize(), (size_t) maxBytes, maxNesting);
}
} // namespace Json_Reader
