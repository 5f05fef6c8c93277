// The FTDI driver calls over libftdi1. A handle is a libftdi context with
// its device open; devices are found by their USB product string, as the
// original driver found them by description.
#include "FtdiDriver.h"

#include <ftdi.h>

#include <vector>

namespace kv::ftdi
{
namespace
{

// Strings of one enumerated device, copied out so they outlive the libftdi list.
struct Found {
    std::string serial;
    std::string description;
};

ftdi_context *context(FtHandle h)
{
    return static_cast<ftdi_context *>(h);
}

// libftdi returns negative codes on failure; every value from zero up counts as success.
FtStatus ok(int rc)
{
    return rc < 0 ? kFtIoError : kFtOk;
}

// Visits the attached FTDI devices until `visit` returns true.
template <typename Visit> bool forEachDevice(ftdi_context *ctx, Visit visit)
{
    ftdi_device_list *list = nullptr;
    // A failed search returns false, which callers take to mean that no device matched.
    if (ftdi_usb_find_all(ctx, &list, 0, 0) < 0)
        return false;
    bool done = false;
    for (ftdi_device_list *d = list; d && !done; d = d->next) {
        char description[64] = {};
        char serial[16] = {};
        // A device whose strings cannot be read is skipped without being offered to visit.
        if (ftdi_usb_get_strings(ctx, d->dev, nullptr, 0, description, sizeof description, serial,
                                 sizeof serial) < 0)
            continue;
        done = visit(d->dev, Found{serial, description});
    }
    // The list is freed whether or not a visit stopped early; visit only received its
    // libusb_device pointers.
    ftdi_list_free(&list);
    return done;
}

class LibFtdiDriver final : public FtdiDriver
{
public:
    FtStatus createDeviceInfoList(std::uint32_t &count) override
    {
        // Each call rebuilds the snapshot that getDeviceInfoDetail indexes; a failed search leaves
        // it empty and still reports success with a count of 0.
        found_.clear();
        ftdi_context *ctx = ftdi_new();
        if (!ctx)
            return kFtIoError;
        // This context serves only for enumeration and is freed right after; the visitor returns
        // false so that every device is seen.
        forEachDevice(ctx, [this](libusb_device *, const Found &f) {
            found_.push_back(f);
            return false;
        });
        ftdi_free(ctx);
        count = static_cast<std::uint32_t>(found_.size());
        return kFtOk;
    }

    FtStatus getDeviceInfoDetail(std::uint32_t index, FtdiDeviceInfo &info) override
    {
        if (index >= found_.size())
            return kFtDeviceNotFound;
        // Only serial and description are filled; the numeric fields and handle keep what the
        // caller passed, which is zero for a fresh FtdiDeviceInfo.
        info.serialNumber = found_[index].serial;
        info.description = found_[index].description;
        return kFtOk;
    }

    FtStatus openByDescription(const std::string &description, FtHandle &handle) override
    {
        ftdi_context *ctx = ftdi_new();
        if (!ctx)
            return kFtIoError;
        int rc = -1;
        // Stops at the first device whose description matches exactly; if opening that one fails,
        // no later match is tried.
        const bool seen = forEachDevice(ctx, [&](libusb_device *dev, const Found &f) {
            if (f.description != description)
                return false;
            rc = ftdi_usb_open_dev(ctx, dev);
            return true;
        });
        if (!seen || rc < 0) {
            ftdi_free(ctx);
            // No match gives kFtDeviceNotFound and a match that would not open gives
            // kFtDeviceNotOpened; the context is freed in both cases.
            return seen ? kFtDeviceNotOpened : kFtDeviceNotFound;
        }
        // The context itself becomes the handle and stays with the caller until close frees it.
        handle = ctx;
        return kFtOk;
    }

    FtStatus close(FtHandle h) override
    {
        if (!h)
            return kFtInvalidHandle;
        // The context is closed and then freed even when the close fails, so the handle is
        // unusable after this call whatever rc was.
        const int rc = ftdi_usb_close(context(h));
        ftdi_free(context(h));
        return ok(rc);
    }

    FtStatus setBaudRate(FtHandle h, std::uint32_t baud) override
    {
        return h ? ok(ftdi_set_baudrate(context(h), static_cast<int>(baud))) : kFtInvalidHandle;
    }

    FtStatus setDataCharacteristics(FtHandle h, std::uint8_t, std::uint8_t, std::uint8_t) override
    {
        // The bits, stop-bit and parity arguments are not used: the line is always set to 8N1 with
        // the break cleared.
        return line(h, BREAK_OFF);
    }

    FtStatus setLatencyTimer(FtHandle h, std::uint8_t ms) override
    {
        return h ? ok(ftdi_set_latency_timer(context(h), ms)) : kFtInvalidHandle;
    }

    FtStatus setTimeouts(FtHandle h, std::uint32_t readMs, std::uint32_t writeMs) override
    {
        if (!h)
            return kFtInvalidHandle;
        // Stored in the context for libftdi's later transfers; nothing is sent to the device, so
        // an open handle always gets kFtOk.
        context(h)->usb_read_timeout = static_cast<int>(readMs);
        context(h)->usb_write_timeout = static_cast<int>(writeMs);
        return kFtOk;
    }

    FtStatus write(FtHandle h, const std::uint8_t *data, std::uint32_t length,
                   std::uint32_t &written) override
    {
        written = 0;
        if (!h)
            return kFtInvalidHandle;
        const int n = ftdi_write_data(context(h), data, static_cast<int>(length));
        if (n < 0)
            return kFtIoError;
        // The count libftdi reports is passed on as it is and may be less than length.
        written = static_cast<std::uint32_t>(n);
        return kFtOk;
    }

    FtStatus read(FtHandle h, std::uint8_t *buffer, std::uint32_t length,
                  std::uint32_t &got) override
    {
        got = 0;
        if (!h)
            return kFtInvalidHandle;
        const int n = ftdi_read_data(context(h), buffer, static_cast<int>(length));
        if (n < 0)
            return kFtIoError;
        // A read that finds nothing within the time-out gives n of 0, so got is 0 and the status
        // is still kFtOk.
        got = static_cast<std::uint32_t>(n);
        return kFtOk;
    }

    FtStatus purge(FtHandle h, std::uint32_t) override
    {
        // The mask is not used; only the receive side is flushed.
        return h ? ok(ftdi_tciflush(context(h))) : kFtInvalidHandle;
    }

    FtStatus setBreakOn(FtHandle h) override { return line(h, BREAK_ON); }
    FtStatus setBreakOff(FtHandle h) override { return line(h, BREAK_OFF); }

    FtStatus getModemStatus(FtHandle h, std::uint32_t &status) override
    {
        unsigned short s = 0;
        if (!h)
            return kFtInvalidHandle;
        const int rc = ftdi_poll_modem_status(context(h), &s);
        // s starts at 0, so a failed poll reports status 0 along with kFtIoError.
        status = s;
        return ok(rc);
    }

private:
    // Every line setting goes through here, so turning the break on or off also re-applies 8N1.
    static FtStatus line(FtHandle h, ftdi_break_type brk)
    {
        return h ? ok(ftdi_set_line_property2(context(h), BITS_8, STOP_BIT_1, NONE, brk))
                 : kFtInvalidHandle;
    }

    // Snapshot from the last createDeviceInfoList; because the driver exists once, every port
    // reads the same list and a later enumeration replaces it.
    std::vector<Found> found_;
};

} // namespace

FtdiDriver &libftdiDriver()
{
    // One instance per program, built on first use; function-local static initialisation is
    // thread-safe.
    static LibFtdiDriver driver;
    return driver;
}

} // namespace kv::ftdi
