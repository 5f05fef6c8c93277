/*
 * Runs the K-line connections behind the exports. open and sendCommand start a dialogue, close
 * stops it, and the host's reads of values and status take whatever the dialogue last stored in
 * shared atomics. open passes the port and type to start, which works under the lifecycle mutex: a
 * running worker of the same type takes up the new port, otherwise the old worker is stopped and a
 * worker thread for the type is started. sendCommand instead runs a type 0 dialogue on the
 * caller's thread and sets manual_, so no worker starts meanwhile. Both dialogues loop while the
 * port is nonzero and no stop is requested, so close can end either one. It clears the port,
 * requests the stop, joins the worker and waits on manualDone_ for a manual dialogue to finish. On
 * port 1000 the worker only keeps the status connected, and each value read generates new values.
 */
#include "KLineLibrary.h"

#include "DebugOut.h"

#include <string>

namespace kv::kline
{
namespace
{

using vehicle::debugOut;

// A polling dialogue that goes this long without a valid answer falls back to a new fast
// initialisation.
constexpr int kSilenceLimitMs = 3000;

} // namespace

// Returns null for a status with no text, so KLD_Get_Status leaves the caller's buffer unchanged.
const char *statusText(int status)
{
    switch (status) {
    case kDisconnected:
        return "Disconnected";
    case kConnecting:
        return "Connecting";
    case kConnected:
        return "CONNECTED";
    case kUsbNotFound:
        return "USB Not Found";
    case kUsbError:
        return "USB Error";
    default:
        return nullptr;
    }
}

KLineLibrary::KLineLibrary(ftdi::FtdiDriver &driver)
{
    // There is one link per protocol type 0 to 2, all on the same driver; activeLink and the
    // workers index this array by type.
    for (auto &link : links_)
        link = std::make_unique<KLineLink>(driver);
}

KLineLibrary::~KLineLibrary()
{
    close();
}

KLineLink *KLineLibrary::activeLink()
{
    // Any type outside 0..2, e.g. 5, yields no link, so value returns 0 and status skips the
    // open-status check.
    const int t = type_.load();
    return t >= 0 && t < 3 ? links_[static_cast<std::size_t>(t)].get() : nullptr;
}

std::int16_t KLineLibrary::open(int port, int type)
{
    type_.store(type);
    // The status its previous open left, read before a new worker can open.
    const KLineLink *link = activeLink();
    // A link never opened reports 0, so the first open of a type returns 0.
    const auto status = static_cast<std::int16_t>(link ? link->openStatus() : 0);
    // An invalid type is still stored, which makes channelCount 0, but no worker is started or
    // stopped.
    if (type >= 0 && type < 3)
        start(type, port);
    return status;
}

void KLineLibrary::start(int type, int port)
{
    std::unique_lock lock(lifecycle_);
    // Refused while sendCommand runs its dialogue on another thread.
    if (manual_)
        return;
    // Port 0 or a change of type stops the running worker first. The lock is held across the join,
    // which is possible because the worker's loop never takes lifecycle_.
    if (port == 0 || (worker_.joinable() && workerType_ != type)) {
        port_.store(0);
        stopWorker(lock);
        if (port == 0) {
            // No worker owns the device now.
            if (KLineLink &link = *links_[static_cast<std::size_t>(type)]; link.isOpen())
                link.Close();
            status_.store(kDisconnected);
            return;
        }
    }
    port_.store(port);
    if (worker_.joinable())
        return; // the running worker takes up the new port
    // The stop request left by the last stopWorker must be cleared, or the new worker's running()
    // would end it at once.
    stop_.reset();
    workerType_ = type;
    worker_ = std::thread([this, type] { runWorker(type); });
}

void KLineLibrary::stopWorker(std::unique_lock<std::mutex> &lock)
{
    // Makes running() false for a worker and for a manual dialogue alike.
    stop_.requestStop();
    if (worker_.joinable())
        worker_.join();
    workerType_ = -1;
    // Waits, with the lock released, until a sendCommand dialogue has cleared manual_ and
    // notified; returns at once when none runs.
    manualDone_.wait(lock, [this] { return !manual_; });
}

void KLineLibrary::close()
{
    std::unique_lock lock(lifecycle_);
    // A second close, or one with nothing open, returns without joining anything.
    if (port_.load() == 0)
        return;
    port_.store(0);
    stopWorker(lock);
}

bool KLineLibrary::running() const
{
    // Shared by the worker and manual dialogues: either a zero port or a stop request ends their
    // loops.
    return port_.load() != 0 && !stop_.stopRequested();
}

void KLineLibrary::runWorker(int type)
{
    KLineLink &link = *links_[static_cast<std::size_t>(type)];
    status_.store(kDisconnected);
    while (running()) {
        // The port is read on every round, so a new port given to open switches between simulation
        // and a device without restarting the worker.
        if (port_.load() == kPortSimulation) {
            link.simulate();
            status_.store(kConnected);
            // Values come from the host's reads; only the port is watched.
            stop_.sleep(100);
            continue;
        }
        runDialogue(type);
        // A failed open leaves USB Not Found or USB Error in place; only a connecting or connected
        // status is cleared before the 1 s retry.
        leaveConnectedStatus();
        if (running())
            stop_.sleep(1000);
    }
    // A closed simulation no longer reports itself connected either.
    leaveConnectedStatus();
    if (link.isOpen())
        link.Close();
}

void KLineLibrary::leaveConnectedStatus()
{
    const int s = status_.load();
    if (s == kConnecting || s == kConnected)
        status_.store(kDisconnected);
}

void KLineLibrary::resetValues(int count)
{
    // Only the first count slots are marked; slots beyond a 17-row table keep their values.
    for (int i = 0; i < count; ++i)
        values_[static_cast<std::size_t>(i)].store(kNotDelivered);
}

bool KLineLibrary::exchange(KLineLink &link, std::span<const std::uint8_t> frame, int waitMs,
                            Answer &answer, int &length)
{
    if (link.Send(frame) != ftdi::kFtOk)
        return false;
    stop_.sleep(waitMs);
    const int count = link.Receive(answer);
    // KLineCheckAnswer returns 0 for an invalid answer, so length is the frame's own length only
    // when the checksum holds; bytes received after the frame are ignored.
    length = KLineCheckAnswer(answer.data(), count) ? answerLength(answer.data(), count) : 0;
    // Returns true even without an answer; callers tell the two cases apart by length, and only a
    // failed send returns false.
    return true;
}

bool KLineLibrary::initialise(KLineLink &link, int type)
{
    // Type 0 clears all kMaxChannels slots, while types 1 and 2 clear only their 17 rows.
    const int count = type == 0 ? kMaxChannels : static_cast<int>(channelTable(type).size());
    while (running()) {
        status_.store(kConnecting);
        resetValues(count);
        debugOut("----FAST INIT\r\n");
        Answer answer{};
        int length = 0;
        if (!link.KLineFastInit() || !exchange(link, kStartCommunication, 50, answer, length))
            return false;
        if (length > 0)
            return true;
        // Without a valid answer this waits 50 × 100 ms = 5 s before the next fast initialisation,
        // leaving early when the connection closes.
        for (int i = 0; i < 50; ++i)
            if (!running() || !stop_.sleep(100))
                return false;
    }
    return false;
}

void KLineLibrary::identify(KLineLink &link, std::span<const std::uint8_t> frame)
{
    Answer answer{};
    int length = 0;
    link.PurgeInput();
    if (!exchange(link, frame, 40, answer, length) || length == 0)
        return;
    std::string text;
    // Skips the first six bytes and the trailing checksum; e.g. the test unit's 12-byte answer
    // gives bytes 6 to 10, "SN42!".
    for (int i = 6; i < length - 1; ++i)
        text.push_back(static_cast<char>(answer[static_cast<std::size_t>(i)]));
    debugOut("S/N: " + text + "\r\n");
}

void KLineLibrary::runDialogue(int type)
{
    KLineLink &link = *links_[static_cast<std::size_t>(type)];
    const std::span<const ChannelRow> table = channelTable(type);
    resetValues(type == 0 ? kMaxChannels : static_cast<int>(table.size()));
    const ftdi::FtStatus st = link.OpenPort(port_.load());
    if (st != ftdi::kFtOk) {
        // runWorker retries the open after 1 s for as long as the port stays set.
        status_.store(st == ftdi::kFtDeviceNotFound ? kUsbNotFound : kUsbError);
        return;
    }
    debugOut("Start\r");
    const std::span<const std::uint8_t> request =
        type == 0 ? std::span<const std::uint8_t>(kDataRequest0) : kDataRequest12;
    while (running()) {
        if (!initialise(link, type) || !stop_.sleep(100))
            return;
        // Only type 0 reports connected and reads the identifications before polling.
        if (type == 0) {
            status_.store(kConnected);
            identify(link, kIdentification1);
            if (!stop_.sleep(100))
                return;
            identify(link, kIdentification2);
            if (!stop_.sleep(100))
                return;
        }
        // Each valid answer moves the deadline 3 s further on; once it passes, the inner loop ends
        // and the outer loop initialises again.
        std::int64_t deadline = stop_.nowMs() + kSilenceLimitMs;
        while (stop_.nowMs() < deadline && running()) {
            link.PurgeInput();
            Answer answer{};
            int length = 0;
            if (!exchange(link, request, 50, answer, length))
                return;
            if (length > 0) {
                DecodeAnswer(answer.data(), length, table, values_);
                // Stored after decoding, because the Faults row has position 0 and DecodeAnswer
                // has just marked slot 34 as not delivered.
                values_[kFaultSlot].store(0.0f);
                deadline = stop_.nowMs() + kSilenceLimitMs;
            } else {
                // A missing or invalid answer sets the fault slot to 1 but keeps the last decoded
                // values.
                values_[kFaultSlot].store(1.0f);
            }
            stop_.sleep(50);
        }
    }
}

std::int16_t KLineLibrary::sendCommand(int port)
{
    {
        std::lock_guard lock(lifecycle_);
        // Returns 0 without running when a worker exists or another manual dialogue is in
        // progress.
        if (worker_.joinable() || manual_)
            return 0;
        manual_ = true;
        // Cleared so that a stop left by an earlier close does not end this dialogue at once.
        stop_.reset();
        port_.store(port);
    }
    values_[0].store(1500.0f);
    // Always uses the type 0 link, whatever type open last stored.
    KLineLink &link = *links_[0];
    if (link.OpenPort(port) == ftdi::kFtOk) {
        debugOut("Start\r");
        const std::span<const ChannelRow> table = channelTable(0);
        while (running()) {
            Answer answer{};
            int length = 0;
            debugOut("----FAST INIT\r\n");
            if (!link.KLineFastInit() || !exchange(link, kStartCommunication, 50, answer, length))
                break;
            // When the start gets no valid answer, the fast initialisation repeats at once,
            // without the 5 s pause that initialise uses.
            if (length == 0)
                continue;
            identify(link, kIdentification1);
            identify(link, kIdentification2);
            int count = 1;
            // count starts at 1 so the loop is entered; the first request without a valid frame
            // ends polling and returns to fast initialisation.
            while (count > 0 && running()) {
                if (!exchange(link, kDataRequest0, 50, answer, length))
                    break;
                count = length;
                if (length > 0)
                    DecodeAnswer(answer.data(), length, table, values_);
            }
        }
        // The manual dialogue closes the device itself, since no worker owns it.
        link.Close();
    }
    {
        std::lock_guard lock(lifecycle_);
        manual_ = false;
        port_.store(0);
    }
    // Wakes a stopWorker waiting in close or start, after the flag has been cleared under the
    // lock.
    manualDone_.notify_all();
    return 0;
}

int KLineLibrary::channelCount() const
{
    // Returns 0 for a type outside 0..2, so every channel read is then refused.
    return static_cast<int>(channelTable(type_.load()).size());
}

void KLineLibrary::simulateValues()
{
    // Each call advances rng_; the mutex keeps value reads from several host threads from racing
    // on it.
    std::lock_guard lock(rngMutex_);
    // r() lies in 0..32767.
    auto r = [this] { return static_cast<int>(rng_() % 32768); };
    status_.store(kConnected);
    resetValues(kMaxChannels);
    values_[0].store(0.0f);
    // Integer arithmetic keeps the value within its span: rpm is 3000 + r*1000/32767, which gives
    // 3000 for r = 0 and 4000 for r = 32767.
    values_[1].store(static_cast<float>(3000 + r() * 1000 / 32767));
    values_[2].store(static_cast<float>(85 + r() * 10 / 32767));
    values_[3].store(static_cast<float>(30 + r() * 10 / 32767));
    values_[4].store(102.0f + static_cast<float>(r()) / 32767.0f);
    values_[5].store(32.0f + 2.0f * static_cast<float>(r()) / 32767.0f);
    values_[6].store(14.0f + static_cast<float>(r()) / 32767.0f);
    values_[7].store(2.0f);
}

float KLineLibrary::value(int channel)
{
    // Checked against the current type's table, so channel 35 in type 0, or any channel of an
    // invalid type, reads 0.
    if (channel < 0 || channel >= channelCount())
        return 0.0f;
    const KLineLink *link = activeLink();
    if (!link || link->openStatus() != ftdi::kFtOk)
        return 0.0f;
    // In simulation every read regenerates all values before returning the one asked for.
    if (port_.load() == kPortSimulation)
        simulateValues();
    return values_[static_cast<std::size_t>(channel)].load();
}

int KLineLibrary::status()
{
    if (const KLineLink *link = activeLink()) {
        const ftdi::FtStatus st = link->openStatus();
        // An open status from 1 to 6 on the active link overrides whatever the dialogue stored,
        // mapped as in runDialogue.
        if (st >= 1 && st <= 6)
            status_.store(st == ftdi::kFtDeviceNotFound ? kUsbNotFound : kUsbError);
    }
    return status_.load();
}

} // namespace kv::kline
