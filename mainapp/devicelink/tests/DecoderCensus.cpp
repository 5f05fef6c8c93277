// The README's figures of what noise can still pass, counted again: run by
// hand (a Release build takes a few minutes for a million recordings).
//   decoder_census [recordings]
// Random bytes spliced into recordings, by what went wrong outside the span
// told and whether any sign was told; a lone "%" or "$" at each item start
// of a recording; each checked report split by a network 51 ms to 0.5 s
// apart.
#include "DecoderDifferential.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <iomanip>
#include <iostream>
#include <map>
#include <string>

using namespace kv::devicelink::test;

namespace
{

// What went wrong, without its moment and values.
std::string kindOf(const std::string &why)
{
    return why.substr(0, why.find(" at "));
}

// A count as text, whatever the locale.
std::string text(long n)
{
    char buffer[24];
    return {buffer, std::to_chars(buffer, buffer + sizeof buffer, n).ptr};
}

void print(const char *title, long trials, const std::map<std::string, long> &counts)
{
    std::cout << title << " (" << text(trials) << " trials):\n";
    for (const auto &[kind, n] : counts) {
        const long perMillion = std::lround(1e6 * double(n) / double(trials));
        std::cout << "  " << std::left << std::setw(60) << kind << ' ' << std::right
                  << std::setw(8) << text(n) << "  (" << text(perMillion) << " per million)\n";
    }
}

} // namespace

int main(int argc, char **argv)
{
    long recordings = 1000000;
    if (argc > 1)
        std::from_chars(argv[1], argv[1] + std::strlen(argv[1]), recordings);
    std::map<std::string, long> noise;
    for (long seed = 0; seed < recordings; ++seed) {
        bool told = false;
        const std::string why =
            decoderDifferential(std::uint32_t(seed % 64), std::uint32_t(seed + 1), &told);
        if (!told)
            ++noise["no sign told"];
        if (why.empty())
            continue;
        ++noise["wrong outside the span"];
        ++noise[kindOf(why) + (told ? "" : " (no sign told)")];
    }
    print("Random bytes at one to three places", recordings, noise);

    std::map<std::string, long> strays;
    long strayTrials = 0;
    for (std::uint32_t seed = 0; seed < 64; ++seed)
        for (std::size_t record = 0; record < recordCount(seed); ++record)
            for (const std::size_t at : itemStarts(seed, record))
                for (const std::uint8_t b : {std::uint8_t('%'), std::uint8_t('$')}) {
                    ++strayTrials;
                    const std::string why = toldDifferential(seed, {{record, at, {b}}});
                    if (!why.empty())
                        ++strays[kindOf(why)];
                }
    print("A lone % or $ at an item start of a recording", strayTrials, strays);

    std::map<std::string, long> splits;
    long splitTrials = 0;
    for (const bool idle : {false, true})
        for (std::uint32_t seed = 0; seed < 64; ++seed)
            for (const ReportPlace &report : reportPlaces(seed, idle))
                for (std::size_t cut = 1; cut < 4; ++cut)
                    for (std::int64_t ms = 51; ms <= 500; ms += 9) {
                        ++splitTrials;
                        const std::string why = splitReportDifferential(
                            seed, idle, {report.record, report.at + cut, ms, true});
                        if (!why.empty())
                            ++splits[kindOf(why)];
                    }
    print("A checked report split 51 ms to 0.5 s apart", splitTrials, splits);
    return 0;
}
