// Shared set-up of the simulator tests: a normalized simulator of a model,
// and reading back what it sent.
#pragma once

#include "BenchSim.h"
#include "FrameReader.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace kv::benchsim::test
{

inline Config configOf(int model, int firmware = 0, const std::string &channels = {})
{
    Config c;
    c.model = model;
    c.firmware = firmware;
    c.channels = channels;
    const std::string error = normalize(c);
    EXPECT_EQ(error, "");
    return c;
}

// Sends `command`, then reads what came back.
inline FrameReader answerTo(BenchSim &sim, const std::string &command)
{
    sim.takeOutput();
    sim.receive(command);
    FrameReader reader(sim.itemsChecked());
    reader.feed(sim.takeOutput());
    return reader;
}

inline Bytes bytesOf(std::initializer_list<int> values)
{
    Bytes out;
    for (const int v : values)
        out.push_back(static_cast<std::uint8_t>(v));
    return out;
}

// The keys of the data frames, in the order they came.
inline std::string keysOf(const FrameReader &r)
{
    std::string keys;
    for (const Event &e : r.data())
        keys += static_cast<char>(e.key);
    return keys;
}

inline void send(BenchSim &sim, const Bytes &bytes)
{
    sim.receive(bytes.data(), bytes.size());
}

} // namespace kv::benchsim::test
