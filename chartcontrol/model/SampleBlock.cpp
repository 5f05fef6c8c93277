/*
 * Writes and reads the sample block of a test file, and both first refuse a test with a stored
 * channel announcing more than kMaxTestSamples. Saving goes through QSaveFile, so the target
 * changes only on commit. Loading skips to the first "#" and reads the stored channels one after
 * another in the test's channel order, so saving and loading must agree on which channels are
 * stored.
 */
#include "chartcontrol/model/SampleBlock.h"

#include "chartcontrol/model/ChartTest.h"
#include "chartcontrol/model/SampleClock.h"

#include <QFile>
#include <QSaveFile>
#include <QtEndian>

#include <algorithm>
#include <vector>

namespace kv::chart
{
namespace
{

constexpr char kBlockStart = '#';

// Calculated channels of a recalculable test are left out of the block; a test that cannot be
// recalculated stores every channel.
bool isStored(const ChartTest &test, const ChannelRecord &ch)
{
    return test.header.recalculable == 0 || !ch.calculatedFlag();
}

// Whether a stored channel announces more samples than a test may hold.
bool holdsTooMany(const ChartTest &test)
{
    for (int c = 0; c < test.channelCount(); ++c) {
        const ChannelRecord &ch = *test.channelAt(c);
        if (isStored(test, ch) && ch.count() > kMaxTestSamples)
            return true;
    }
    return false;
}

// Moves `file` past its first "#", reading it a chunk at a time; false when
// it holds none.
bool skipHeader(QFile &file)
{
    constexpr qint64 kChunk = 65536;
    // Reads from the file's current position, taken as offset 0: a "#" at index 10 of the second
    // 65536-byte chunk seeks to 65547.
    for (qint64 offset = 0;;) {
        const QByteArray chunk = file.read(kChunk);
        if (chunk.isEmpty())
            return false;
        const qsizetype at = chunk.indexOf(kBlockStart);
        if (at >= 0)
            return file.seek(offset + at + 1);
        offset += chunk.size();
    }
}

// Reads the samples of one channel from `file` (none without a block);
// what the file does not hold reads as 0. Only what the file holds is read
// into memory. Returns false when the file ran short.
bool readChannel(ChannelRecord &ch, QFile *file, bool oldForm, std::int32_t precount)
{
    const qint64 width = oldForm ? 2 : 4;
    const qint64 wanted = static_cast<qint64>(ch.count()) * width;
    // Asks for no more than the bytes left, so a short file yields what it has instead of a full
    // channel's worth.
    const QByteArray data =
        file ? file->read(std::min(wanted, std::max<qint64>(file->size() - file->pos(), 0)))
             : QByteArray();
    const auto *bytes = reinterpret_cast<const uchar *>(data.constData());
    for (std::int32_t i = 0; i < ch.count(); ++i) {
        float v = 0.0f;
        const qint64 at = static_cast<qint64>(i) * width;
        if (at + width <= data.size()) {
            if (oldForm)
                v = static_cast<float>(qFromLittleEndian<qint16>(bytes + at)) * ch.loadfactor;
            else
                v = qFromLittleEndian<float>(bytes + at);
        }
        ch.SetSample(i, v);
    }
    ch.MeasureKept(precount);
    ch.setPos(ch.count());
    // False only when fewer bytes came back than the count times the width; the zero-filled rest
    // is already in place.
    return data.size() == wanted;
}

} // namespace

bool SaveSamples(const ChartTest &test, const QString &path, const QByteArray &header)
{
    if (holdsTooMany(test))
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    bool ok = file.write(header) == header.size() && file.putChar(kBlockStart);
    std::vector<float> buffer;
    // The loop stops at the first failed write.
    for (int c = 0; ok && c < test.channelCount(); ++c) {
        const ChannelRecord &ch = *test.channelAt(c);
        if (!isStored(test, ch) || ch.count() == 0)
            continue;
        // Samples a failed allocation lacks are written as zeros.
        buffer.assign(static_cast<std::size_t>(ch.count()), 0.0f);
        qToLittleEndian<float>(ch.RawArray(), ch.held(), buffer.data());
        const auto bytes = static_cast<qint64>(buffer.size() * sizeof(float));
        ok = file.write(reinterpret_cast<const char *>(buffer.data()), bytes) == bytes;
    }
    if (!ok) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

LoadResult LoadSamples(ChartTest &test, const QString &path,
                       const std::vector<std::int16_t> *stored)
{
    if (holdsTooMany(test))
        return LoadResult::TooLarge;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return LoadResult::OpenFailed;
    const bool hasBlock = skipHeader(file);
    const bool oldForm = test.header.version < 3.0f;
    bool complete = true;
    for (int c = 0; c < test.channelCount(); ++c) {
        ChannelRecord &ch = *test.channelAt(c);
        // With a key list, a channel is read only if its key is listed, whatever the test itself
        // would store.
        const bool inBlock =
            stored ? std::find(stored->begin(), stored->end(), ch.key()) != stored->end()
                   : isStored(test, ch);
        // readChannel comes before `&& complete` so every later stored channel is still read, or
        // zero-filled, after one ran short.
        if (inBlock)
            complete = readChannel(ch, hasBlock ? &file : nullptr, oldForm,
                                   clockOf(ch, test.header).precount) &&
                       complete;
    }
    // Checked after the loop, so even without a block every stored channel has been set to zeros.
    if (!hasBlock)
        return LoadResult::NoSampleBlock;
    return complete ? LoadResult::Ok : LoadResult::Truncated;
}

} // namespace kv::chart
