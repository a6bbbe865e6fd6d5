// Puts right the LV2 description (dsp.ttl) that JUCE's LV2 helper writes, in place:
//  - scale points: JUCE writes their values normalised (0 ... 1) while the parameter's lv2:minimum and lv2:maximum are
//    in the parameter's own units, and LV2 hosts compare the two; each value is taken into the range's units (every
//    parameter with scale points has a linear range: choices, switches and integer steps);
//  - meters: a parameter the plug-in only reports (named with --read-only) is taken off patch:writable, so hosts show
//    it as an output;
//  - the maker: an empty homepage becomes --homepage, and an empty mail address is left out.
// Usage: corvex_lv2_description <dsp.ttl> --homepage <url> [--read-only <parameter name>]...
// The rewrite is marked in the file, so running it twice changes nothing the second time.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace
{
const std::string doneMark = "# Scale points in the units of their range.\n";

bool startsWith (const std::string& s, size_t at, const std::string& prefix)
{
    return s.compare (at, prefix.size(), prefix) == 0;
}

std::string number (double v)
{
    char text[64];
    if (std::abs (v - std::round (v)) < 1.0e-9 * std::max (1.0, std::abs (v)))
        std::snprintf (text, sizeof text, "%.0f", std::round (v));
    else
        std::snprintf (text, sizeof text, "%.9g", v);
    return text;
}

// The number after `key` in [from, to), or false.
bool readNumber (const std::string& s, size_t from, size_t to, const std::string& key, double& out)
{
    const auto at = s.find (key, from);
    if (at == std::string::npos || at >= to)
        return false;
    char* end = nullptr;
    const char* begin = s.c_str() + at + key.size();
    out = std::strtod (begin, &end);
    return end != begin && std::isfinite (out);
}

// Every parameter block ("plug:<iri>\n\ta lv2:Parameter ;" up to " .\n"): scale-point values into the range's units.
// JUCE writes point i of n at i / (n - 1), rounded to six digits; the value is recomputed from i, so a choice lands
// exactly on its index.
bool rescaleScalePoints (std::string& s)
{
    const std::string head = "\ta lv2:Parameter ;\n";
    const std::string key = "\t\trdf:value ";
    for (size_t at = s.find (head); at != std::string::npos; at = s.find (head, at + head.size()))
    {
        const auto end = s.find (" .\n", at);
        if (end == std::string::npos)
            return false;
        if (s.find ("lv2:scalePoint", at) > end)
            continue;
        double low = 0.0, high = 0.0;
        if (!readNumber (s, at, end, "\tlv2:minimum ", low) || !readNumber (s, at, end, "\tlv2:maximum ", high))
            return false;
        std::vector<std::pair<size_t, size_t>> values; // start and length of each value's text
        for (auto v = s.find (key, at); v != std::string::npos && v < end; v = s.find (key, v + key.size()))
        {
            const auto valueAt = v + key.size();
            const auto valueEnd = s.find (" ;", valueAt);
            if (valueEnd == std::string::npos || valueEnd > end)
                return false;
            values.emplace_back (valueAt, valueEnd - valueAt);
        }
        if (values.size() < 2)
            return false;
        for (size_t i = values.size(); i-- > 0;)
        {
            const auto [valueAt, length] = values[i];
            char* parsedEnd = nullptr;
            const double normalised = std::strtod (s.c_str() + valueAt, &parsedEnd);
            const double position = (double) i / (double) (values.size() - 1);
            if (parsedEnd != s.c_str() + valueAt + length || !(std::abs (normalised - position) < 1.0e-4))
                return false;
            s.replace (valueAt, length, number (low + position * (high - low)));
        }
    }
    return true;
}

// The IRI ("plug:<name>") of the parameter labelled `name`, or empty.
std::string parameterIri (const std::string& s, const std::string& name)
{
    const auto label = s.find ("\ta lv2:Parameter ;\n\trdfs:label \"" + name + "\" ;\n");
    if (label == std::string::npos || label < 2)
        return {};
    // The line before: label - 1 is that line's own end.
    const auto lineStart = s.rfind ('\n', label - 2);
    const auto from = lineStart == std::string::npos ? 0 : lineStart + 1;
    if (!startsWith (s, from, "plug:"))
        return {};
    return s.substr (from, label - 1 - from);
}

// Takes `iri` out of the patch:writable list.
bool dropWritable (std::string& s, const std::string& iri)
{
    const std::string header = "\tpatch:writable";
    const auto at = s.find (header);
    if (at == std::string::npos)
        return false;
    const auto listStart = at + header.size();
    const auto listEnd = s.find (" ;\n", listStart);
    if (listEnd == std::string::npos)
        return false;
    std::vector<std::string> kept;
    std::stringstream items (s.substr (listStart, listEnd - listStart));
    std::string item;
    bool found = false;
    while (std::getline (items, item, ','))
    {
        const auto first = item.find_first_not_of (" \t\n");
        const auto last = item.find_last_not_of (" \t\n");
        const auto name = first == std::string::npos ? std::string() : item.substr (first, last - first + 1);
        if (name == iri)
            found = true;
        else if (!name.empty())
            kept.push_back (name);
    }
    if (!found)
        return false;
    std::string list;
    for (size_t i = 0; i < kept.size(); ++i)
        list += (i == 0 ? "\n\t\t" : " ,\n\t\t") + kept[i];
    if (kept.empty())
        s.erase (at, listEnd + 3 - at);
    else
        s.replace (listStart, listEnd - listStart, list);
    return true;
}

void replaceAll (std::string& s, const std::string& from, const std::string& to)
{
    for (auto at = s.find (from); at != std::string::npos; at = s.find (from, at + to.size()))
        s.replace (at, from.size(), to);
}
} // namespace

int main (int argc, char** argv)
{
    if (argc < 2)
    {
        std::cerr << "usage: corvex_lv2_description <dsp.ttl> --homepage <url> [--read-only <parameter name>]...\n";
        return 2;
    }
    const std::string path = argv[1];
    std::string homepage;
    std::vector<std::string> readOnly;
    for (int i = 2; i + 1 < argc; i += 2)
    {
        const std::string option = argv[i];
        if (option == "--homepage")
            homepage = argv[i + 1];
        else if (option == "--read-only")
            readOnly.emplace_back (argv[i + 1]);
        else
        {
            std::cerr << "corvex_lv2_description: unknown option " << option << "\n";
            return 2;
        }
    }

    std::ifstream in (path, std::ios::binary);
    if (!in)
    {
        std::cerr << "corvex_lv2_description: cannot read " << path << "\n";
        return 1;
    }
    std::stringstream whole;
    whole << in.rdbuf();
    std::string s = whole.str();
    in.close();
    if (s.find (doneMark) != std::string::npos)
        return 0;

    if (!rescaleScalePoints (s))
    {
        std::cerr << "corvex_lv2_description: a parameter of " << path << " is not in the expected form\n";
        return 1;
    }
    for (const auto& name : readOnly)
    {
        const auto iri = parameterIri (s, name);
        if (iri.empty() || !dropWritable (s, iri))
        {
            std::cerr << "corvex_lv2_description: no writable parameter \"" << name << "\" in " << path << "\n";
            return 1;
        }
    }
    if (!homepage.empty())
        replaceAll (s, "\t\tfoaf:homepage <> ;\n", "\t\tfoaf:homepage <" + homepage + "> ;\n");
    replaceAll (s, "\t\tfoaf:mbox <> ;\n", "");

    s = doneMark + s;
    std::ofstream out (path, std::ios::binary | std::ios::trunc);
    out << s;
    if (!out.flush())
    {
        std::cerr << "corvex_lv2_description: cannot write " << path << "\n";
        return 1;
    }
    return 0;
}
