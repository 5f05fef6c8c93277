/*
 * Runs one connection to an ELM327-type adapter or to the simulation. runWorker opens the port;
 * runSession resets or identifies the adapter, applies the init steps in their fixed order, reads
 * the supported-PID bitmaps and the protocol, then hands over to poll, which cycles through the
 * query slots until a stop. Every exchange goes through command, which sends text or a PID
 * request, reads up to the '>' prompt and retries. The shared state is set before each step, so a
 * caller can see which step the session stopped at. Every pacer sleep returns false once a stop is
 * requested, and that unwinds each loop.
 */
#include "ElmSession.h"

#include "DebugOut.h"
#include "HexText.h"
#include "ElmAnswer.h"
#include "PidTable.h"
#include "platform/PortNames.h"

#include <charconv>

namespace kv::obd
{
namespace
{

using vehicle::debugEnabled;
using vehicle::debugOut;
using vehicle::hexByte;

constexpr int kTries = 8;

std::string floatText(float v)
{
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 6);
    return std::string(buf, r.ptr);
}

} // namespace

void ElmSession::runWorker(int port, int baud)
{
    // The protocol and cycle time are cleared before the pause, so a caller never sees those of an
    // earlier connection.
    p_.shared.setProtocol("");
    p_.shared.setCycleTime(0);
    p_.shared.setState(kStateClosed);
    if (!p_.pacer.sleep(100))
        return;
    int result = 1;
    simulation_ = port == platform::kPortSimulation;
    if (simulation_) {
        p_.log.write("OPEN SIMUL\n");
    } else {
        if (baud < 38400)
            baud = 38400;
        result = p_.transport.open(port, baud);
        p_.log.write("OPEN COMM " + std::to_string(port) + ". Result: " + std::to_string(result) +
                     "\n");
    }
    // An open result of -1 means a USB error and 0 means closed with no session. Any other value
    // starts the session.
    if (result == -1) {
        p_.shared.setState(kStateUsbError);
    } else if (result == 0) {
        p_.shared.setState(kStateClosed);
    } else {
        p_.shared.setState(kStateComOpen);
        debugOut("Enter LOOP\r\n");
        runSession();
        p_.shared.setState(kStateClosed);
    }
    if (p_.pacer.stopRequested())
        debugOut("Thread Close Detected!\r\n");
    debugOut("COMM Closed\r\n");
    // This cleanup runs after every outcome of the open, including a failed one.
    p_.transport.close();
    p_.shared.clearBitmaps();
    debugOut("CloseLog\r\n");
    p_.log.close();
    debugOut("Exit Thread (code)\r\n");
}

void ElmSession::runSession()
{
    struct Step {
        int state;
        const char *command;
        const char *expected;
    };
    static constexpr Step kInit[] = {
        {kStateEchoOff, "ATE0\r", "OK"},   {kStateLineFeedOff, "ATL0\r", "OK"},
        {kStateTimeout, "ATST0a\r", "OK"}, {kStateTimeout, "ATS0\r", "OK"},
        {kStateBattery, "ATRV\r", ""},
    };
    p_.transport.setReadTimeout(6000);
    p_.shared.setState(kStateVersion);
    // The exchange clears the request, so ATZ is sent only once; later connections identify with
    // ATI.
    const bool reset = p_.resetMode.exchange(0) == kResetMode;
    if (!(reset ? command("ATZ\r", 0, "\r\rELM327") : command("ATI\r", 0, "ELM327")))
        return;
    for (const Step &s : kInit) {
        p_.shared.setState(s.state);
        if (!command(s.command, 0, s.expected))
            return;
    }
    if (!readBitmaps())
        return;
    p_.shared.setState(kStateProtocol);
    if (!command("ATDP\r", 0, ""))
        return;
    p_.shared.setProtocol(answer_);
    debugOut("Protocol: " + p_.shared.protocol() + "\r\n");
    poll();
}

bool ElmSession::readBitmaps()
{
    for (int block = 0; block < 4; ++block) {
        p_.shared.setState(kStatePids00 + block);
        // Block b requests PID 32 × b, that is 00, 20, 40 or 60. A clear lowest bit means the
        // adapter lists no further block, so the loop stops and the remaining blocks keep what
        // clearBitmaps left.
        if (!command("", 32 * block, "41"))
            return false;
        const std::uint32_t bits = parseBitmap(answer_);
        p_.shared.setBitmap(block, bits);
        if (!(bits & 1u))
            break;
    }
    return true;
}

void ElmSession::poll()
{
    p_.shared.setState(kStateReady);
    p_.transport.setReadTimeout(3000);
    std::int64_t t0 = p_.pacer.nowMs();
    // The position is a reference into SessionParts, so the next connection resumes where this one
    // stopped.
    int &pos = p_.pollPosition;
    while (!p_.pacer.stopRequested()) {
        int pid = p_.shared.query(pos);
        // A query of 0 ends the list: the position wraps and the time since the last wrap is
        // published as the cycle time. If slot 0 is also 0, nothing is sent and the loop only
        // sleeps.
        if (pid == 0) {
            pos = 0;
            pid = p_.shared.query(0);
            const std::int64_t now = p_.pacer.nowMs();
            p_.shared.setCycleTime(static_cast<std::int32_t>(now - t0));
            if (debugEnabled())
                debugOut("time: " + std::to_string(now - t0) + " ms\r\n");
            t0 = now;
        }
        if (pid > 0) {
            if (!command("", pid, "41"))
                return;
            parseAnswer();
            ++pos;
        }
        if (!p_.pacer.sleep(10))
            return;
    }
}

bool ElmSession::command(std::string_view text, int pid, std::string_view expected)
{
    const int entryState = p_.shared.state();
    // The purge drops leftover bytes, so they cannot be read as this command's answer.
    if (!simulation_)
        p_.transport.purge();
    const bool voltage = beginsWith(text, "ATRV") || pid == kPidBattery;
    int tries = kTries;
    for (;;) {
        int pause = 0;
        if (!text.empty()) {
            send(std::string(text));
            pause = beginsWith(text, "ATZ") ? 1000 : 100;
        } else {
            sendPidRequest(pid);
            // The pause before reading is 1000 ms after ATZ, 100 ms after other text, 500 ms after
            // PID 0 and none after other PIDs.
            pause = pid == 0 ? 500 : 0;
        }
        if (pause > 0 && !p_.pacer.sleep(pause))
            return false;
        const bool whole = readAnswer();
        bool accepted = false;
        if (whole) {
            // An echoed command line starting with "AT" or "01" is removed before the answer is
            // matched.
            if (beginsWith(answer_, "AT") || (!text.empty() && beginsWith(answer_, "01")))
                dropFirstLine(answer_);
            if (debugEnabled())
                debugOut("R: " + answer_ + "\r\n");
            // An empty expected text accepts any whole answer, because every text begins with "".
            accepted = beginsWith(answer_, expected) || (voltage && isVoltageAnswer(answer_));
            if (beginsWith(answer_, "SEARCHING")) {
                dropFirstLine(answer_);
                accepted = false;
            }
            if (beginsWith(answer_, "CAN ERROR") || beginsWith(answer_, "BUS INIT: ERROR")) {
                p_.shared.setState(kStateVehicleError);
                accepted = false;
            }
            // An interrupted command has not answered yet, whatever it expects.
            if (beginsWith(answer_, "?") || beginsWith(answer_, "STOPPED"))
                accepted = false;
        }
        if (p_.pacer.stopRequested())
            return false;
        if (accepted)
            break;
        // STOPPED or NO DATA is retried after 100 ms and anything else after 500 ms. kTries of 8
        // allows 8 sends and 7 pauses before kStateError.
        const bool retryAnswer =
            whole && (beginsWith(answer_, "STOPPED") || beginsWith(answer_, "NO DATA"));
        --tries;
        if (tries == 0) {
            p_.shared.setState(kStateError);
            return false;
        }
        if (!p_.pacer.sleep(retryAnswer ? 100 : 500))
            return false;
    }
    // A passing vehicle error does not outlast the command that overcame it.
    if (p_.shared.state() == kStateVehicleError)
        p_.shared.setState(entryState);
    return true;
}

void ElmSession::sendPidRequest(int pid)
{
    if (pid == kPidBattery)
        send("ATRV\r");
    else
        send("01" + hexByte(pid) + (pid % 32 != 0 ? "1\r" : "\r"));
}

void ElmSession::send(const std::string &text)
{
    p_.log.write("S: " + text);
    if (debugEnabled())
        debugOut("S: " + text + "\r\n");
    if (simulation_)
        p_.simulation.answer(text, answer_, p_.pacer);
    else
        p_.transport.send(text);
}

bool ElmSession::readAnswer()
{
    // In simulation, send has already filled answer_, and the answer counts as whole only when it
    // ends with the prompt.
    if (simulation_) {
        if (!p_.pacer.sleep(100))
            return false;
        return !answer_.empty() && answer_.back() == '>';
    }
    answer_.clear();
    for (;;) {
        const int b = p_.transport.receiveByte();
        if (p_.pacer.stopRequested())
            return false;
        if (b < 0) {
            // A cut answer is dropped, so it cannot prefix the next one.
            answer_.clear();
            p_.pacer.sleep(15);
            return false;
        }
        if (b == '>')
            break;
        // LF is dropped and CR kept, so lines still split on CR. Text beyond kAnswerSize - 1
        // characters is discarded, but reading continues up to the prompt.
        if (b != '\n' && answer_.size() < kAnswerSize - 1)
            answer_.push_back(static_cast<char>(b));
    }
    p_.log.write("R: " + answer_ + "\n");
    return true;
}

void ElmSession::parseAnswer()
{
    if (p_.shared.state() == kStateClosed)
        return;
    const PidValue v = parsePidAnswer(answer_);
    // Only a value that storeValue accepted is written to the debug output.
    if (p_.shared.storeValue(v.pid, v.value) && debugEnabled())
        debugOut("PID: " + std::to_string(v.pid) + ", VAL: " + floatText(v.value) + "\r\n");
    answer_.clear();
}

} // namespace kv::obd
