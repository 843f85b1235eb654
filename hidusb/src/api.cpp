// The library's C functions, answered by the simulated bench.

#include "state.h"

#include "HIDUsbRecords.h"
#include "hidusb_sim.h"

#include <cstring>
#include <set>

using namespace hidsim::detail;

namespace {

// Every API entry point below takes one of these on its stack; the member initializer locks the
// bench mutex before the constructor body runs, so ensureInit() always runs under the lock, and
// the lock is held until the entry point returns.
struct Locked {
    std::lock_guard<std::mutex> lock{bench().mutex};
    Locked() { ensureInit(); }
};

// Path texts are kept for the life of the process, so a pointer the
// program keeps into a search result never dangles; only the array itself
// is replaced by the next search.
char *intern(const std::string &path)
{
    // This mutex guards only the text set, so intern() may be called with or without the bench
    // lock held.
    static std::mutex mutex;
    // The set is reached through a pointer that is never deleted, so its texts stay valid until
    // the process ends, static destruction included; std::set never moves its elements, so
    // inserting later paths leaves earlier pointers intact.
    static std::set<std::string> *texts = new std::set<std::string>;
    std::lock_guard<std::mutex> lock(mutex);
    // A path already interned yields the same pointer as before, so repeated searches hand out
    // identical text addresses.
    return const_cast<char *>(texts->insert(path).first->c_str());
}

// Reads a VID or PID text of one to four hex digits, with an optional 0x prefix, into 0..0xFFFF;
// -1 for null, empty, over four digits or any other character; for example " 0x1A2b\n" is trimmed
// to "1A2b" and read as 0x1A2B, 6699.
int parseHex(const char *text)
{
    if (!text)
        return -1;
    std::string s(text);
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.erase(s.begin());
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\n' || s.back() == '\r'))
        s.pop_back();
    // The prefix is only removed when digits follow it, so "0x" alone stays and fails on the 'x'.
    if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X'))
        s = s.substr(2);
    // The four-digit limit keeps v within 16 bits, so it can never overflow.
    if (s.empty() || s.size() > 4)
        return -1;
    int v = 0;
    for (char c : s) {
        int d;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else
            return -1;
        v = v * 16 + d;
    }
    return v;
}

// Lock held. Paths of the attached devices with this VID and PID.
std::vector<std::string> search(const char *vid, const char *pid, int max)
{
    std::vector<std::string> found;
    // A wrong or unreadable vendor id finds nothing, whatever the product id.
    if (parseHex(vid) != kVendorId)
        return found;
    const int p = parseHex(pid);
    Bench &b = bench();
    // The cable PID lists mice by their cable paths; any other PID is matched against each listed
    // receiver's class PID.
    if (p == kCablePid) {
        for (const Mouse &m : b.mice)
            if (listed(m))
                found.push_back(cablePath(m));
    } else {
        for (const Receiver &r : b.receivers)
            if (listed(r) && receiverPid(r.cls) == p)
                found.push_back(receiverPath(r));
    }
    // Results keep the bench's own order and are cut to the first max entries.
    if (int(found.size()) > max)
        found.resize(size_t(max));
    return found;
}

// Builds a null-terminated array of interned paths; the returned pointer lives only until the same
// vector is filled again, which is why each caller keeps its own thread_local vector.
char **toArray(std::vector<char *> &array, const std::vector<std::string> &paths)
{
    array.clear();
    for (const std::string &p : paths)
        array.push_back(intern(p));
    array.push_back(nullptr);
    return array.data();
}

std::string num(long v)
{
    return std::to_string(v);
}

// Lock held. The path a query reaches: none, as if no device were there,
// when it gets no answer.
const char *reached(const char *path)
{
    // Each call can use up one pending answer fault; a failed answer swaps the path for null
    // before any lookup.
    return answerFails() ? nullptr : path;
}

} // namespace

// ---- Discovery -------------------------------------------------------------------

extern "C" char **UsbFinderC_FindHidDevicesByDefaultDeviceId(const char *vid, const char *pid, int *count)
{
    // One array per thread and per function, so a search on another thread or through the other
    // finder does not replace this result.
    thread_local std::vector<char *> array;
    logCall("UsbFinderC_FindHidDevicesByDefaultDeviceId(" + quoted(vid) + ", " + quoted(pid) + ", "
            + (count ? num(*count) : std::string("null")) + ")");
    std::vector<std::string> paths;
    {
        Locked l;
        // A null or non-positive count means five; any larger request is also cut to five, e.g.
        // *count 8 gives at most 5 paths and *count 3 at most 3.
        int max = count && *count > 0 ? *count : 5;
        paths = search(vid, pid, max < 5 ? max : 5);
    }
    // The count is overwritten with the number actually found, which the terminating null also
    // marks.
    if (count)
        *count = int(paths.size());
    return toArray(array, paths);
}

extern "C" char **UsbFinderC_FindHidDevicesByDeviceId(const char *vid, const char *pid, int interfaceId,
                                                      int maxCount, int *count)
{
    thread_local std::vector<char *> array;
    logCall("UsbFinderC_FindHidDevicesByDeviceId(" + quoted(vid) + ", " + quoted(pid) + ", " + num(interfaceId)
            + ", " + num(maxCount) + ")");
    std::vector<std::string> paths;
    {
        Locked l;
        // Here only a non-positive maxCount falls back to five; a larger one is honoured without
        // the cap of five.
        paths = search(vid, pid, maxCount > 0 ? maxCount : 5);
    }
    if (count)
        *count = int(paths.size());
    return toArray(array, paths);
}

extern "C" int UsbFinderC_GetUsbDeviceAttribute(const char *path, unsigned char *attribute12)
{
    logCall("UsbFinderC_GetUsbDeviceAttribute(" + quoted(path) + ")");
    Locked l;
    // The answer fault is used up here, before the buffer is checked, so a call with a null buffer
    // still consumes one.
    path = reached(path);
    if (!attribute12)
        return 0;
    int pid = 0, version = 0;
    u8 cid = 0, mid = 0, link = 0;
    if (Receiver *r = receiverByPath(path)) {
        pid = receiverPid(r->cls);
        // A receiver reports its USB descriptor version, which can differ from the firmware
        // version UsbFinderC_GetSlaveVersion reports.
        version = usbVersionOf(*r);
        cid = r->cid;
        mid = r->mid;
        link = receiverLink(r->cls);
    } else if (Mouse *m = cableMouseByPath(path)) {
        pid = kCablePid;
        version = m->version;
        cid = m->cid;
        mid = m->mid;
        link = 2;
    } else {
        return 0;
    }
    // Layout: VID and PID little-endian in bytes 0 to 3, a fixed 1, CID, MID, link type, version
    // little-endian in bytes 8 and 9, two zero bytes; a version of 0x0123 gives bytes 0x23, 0x01.
    const u8 a[12] = {u8(kVendorId & 0xFF), u8(kVendorId >> 8), u8(pid & 0xFF), u8(pid >> 8), 1, cid, mid, link,
                      u8(version & 0xFF), u8((version >> 8) & 0xFF), 0, 0};
    std::memcpy(attribute12, a, sizeof a);
    return 1;
}

extern "C" UsbDeviceInfo UsbFinderC_GetDeviceInfo(const char *path)
{
    logCall("UsbFinderC_GetDeviceInfo(" + quoted(path) + ")");
    Locked l;
    path = reached(path);
    if (Receiver *r = receiverByPath(path))
        return UsbDeviceInfo{r->cid, r->mid, receiverLink(r->cls)};
    if (Mouse *m = cableMouseByPath(path))
        return UsbDeviceInfo{m->cid, m->mid, 2};
    return UsbDeviceInfo{0, 0, 0};
}

extern "C" unsigned char UsbFinderC_GetDeviceOnLine(const char *path)
{
    logCall("UsbFinderC_GetDeviceOnLine(" + quoted(path) + ")");
    Locked l;
    return answeringMouse(path) ? 1 : 0;
}

extern "C" unsigned char UsbFinderC_GetDeviceOnLineWithUsbAddress(const char *path, unsigned char *buffer10)
{
    logCall("UsbFinderC_GetDeviceOnLineWithUsbAddress(" + quoted(path) + ")");
    Locked l;
    path = reached(path);
    if (path) {
        const Receiver *r = receiverByPath(path);
        const Mouse *m = r ? nullptr : cableMouseByPath(path);
        // The per-device address fault is consulted only when the general answer did not fail and
        // the path names a known receiver or cable, so a fault aimed at one device id is not spent
        // on others.
        if ((r || m) && addressAnswerFails(r ? r->id : m->id))
            path = nullptr;
    }
    // Buffer layout: VID and PID little-endian in bytes 0 to 3, CID, MID, the online flag in byte
    // 6, then the 3-byte receiver id.
    u8 b[10] = {u8(kVendorId & 0xFF), u8(kVendorId >> 8), 0, 0, 0, 0, 0, 0, 0, 0};
    int pid = 0;
    ReceiverId id{{0, 0, 0}};
    u8 cid = 0, mid = 0;
    if (Receiver *r = receiverByPath(path)) {
        pid = receiverPid(r->cls);
        // A receiver reports its own id, while a cable mouse reports the id it is paired with,
        // which several mice may share.
        id = r->rid;
        cid = r->cid;
        mid = r->mid;
    } else if (Mouse *m = cableMouseByPath(path)) {
        pid = kCablePid;
        id = m->pairedId;
        cid = m->cid;
        mid = m->mid;
    } else {
        if (buffer10)
            std::memset(buffer10, 0, 10);
        return 0;
    }
    // The online byte and the return value come from the same answeringMouse() check, so they
    // always agree.
    const u8 online = answeringMouse(path) ? 1 : 0;
    b[2] = u8(pid & 0xFF);
    b[3] = u8(pid >> 8);
    b[4] = cid;
    b[5] = mid;
    b[6] = online;
    b[7] = id[0];
    b[8] = id[1];
    b[9] = id[2];
    if (buffer10)
        std::memcpy(buffer10, b, 10);
    return online;
}

extern "C" int UsbFinderC_GetVersion(const char *path)
{
    logCall("UsbFinderC_GetVersion(" + quoted(path) + ")");
    Locked l;
    // Zero when the answer fails or no mouse answers on the path, so 0 cannot tell those cases
    // from a real version 0.
    Mouse *m = answeringMouse(reached(path));
    return m ? m->version : 0;
}

extern "C" int StartUsbChanged(UsbChangedCallback callback, int settleMs)
{
    logCall("StartUsbChanged(" + std::string(callback ? "callback" : "null") + ", " + num(settleMs) + ")");
    Locked l;
    Bench &b = bench();
    b.changeCallback = callback;
    // A negative settle time is treated as zero.
    b.settleMs = settleMs > 0 ? settleMs : 0;
    // A fresh registration learns the current bus at once, after the settle time.
    busChanged();
    // A null callback is stored too, clearing any earlier one, but the call then reports 0.
    return callback ? 1 : 0;
}

extern "C" void StopUsbChanged(void)
{
    logCall("StopUsbChanged()");
    Locked l;
    bench().changeCallback = nullptr;
    // changeSeq moves on here just as when the callback is replaced, while nothing else about the
    // bus changes.
    ++bench().changeSeq;
}

// ---- Device server ------------------------------------------------------------------

extern "C" int UsbServerC_Start(const char *path, const char *path2, UsbServerEventCallback callback)
{
    logCall("UsbServerC_Start(" + quoted(path) + ", " + quoted(path2) + ", "
            + std::string(callback ? "callback" : "null") + ")");
    Locked l;
    Server &s = bench().server;
    // lastReachable records whether a mouse is reached at start, for comparison with later
    // reachability.
    ++s.generation;   // answers still queued for an earlier start are dropped
    s.active = true;
    s.path = path ? path : "";
    s.callback = callback;
    s.lastReachable = serverMouse() != nullptr;
    // The server stays active with its callback even for an unknown path; only the return value
    // tells the caller the path named no device.
    return receiverByPath(path) || cableMouseByPath(path) ? 1 : 0;
}

extern "C" void UsbServer_Exit(void)
{
    logCall("UsbServer_Exit()");
    Locked l;
    Server &s = bench().server;
    ++s.generation;
    s.active = false;
    s.callback = nullptr;
}

extern "C" int UsbServer_SetPCDriverStatus(int status)
{
    logCall("UsbServer_SetPCDriverStatus(" + num(status) + ")");
    Locked l;
    // The status is kept whether or not a mouse answers; the return only reports whether one does.
    bench().pcDriverStatus = status;
    return serverMouse() ? 1 : 0;
}

extern "C" int UsbServer_SetBatteryOptimizeEnable(int enable)
{
    logCall("UsbServer_SetBatteryOptimizeEnable(" + num(enable) + ")");
    Locked l;
    bench().batteryOptimize = enable;
    return serverMouse() ? 1 : 0;
}

extern "C" int UsbServer_SetCurrentConfig(unsigned char index)
{
    logCall("UsbServer_SetCurrentConfig(" + num(index) + ")");
    Locked l;
    Mouse *m = serverMouse();
    // Short-circuit order matters: a pending send fault is used up only when a mouse is reached
    // and the index is in range.
    if (!m || index >= kProfiles || sendFails())
        return 0;
    m->profile = index;
    // State is saved before the event is queued, so a restart() in between already finds the new
    // profile.
    saveState();
    queueProfileChanged();
    return 1;
}

extern "C" int UsbServer_SetClearSetting(void)
{
    logCall("UsbServer_SetClearSetting()");
    Locked l;
    Mouse *m = serverMouse();
    if (!m || sendFails())
        return 0;
    // Every profile back to the factory configuration, the first one active.
    m->profiles.assign(kProfiles, factoryForm(m->mid));
    m->profile = 0;
    saveState();
    // Both fillers run at delivery time and return false when the server reaches no mouse by then.
    queueEvent(20, 14, 0, 0, [](Bytes &d) {
        Mouse *mm = serverMouse();
        if (!mm)
            return false;
        d = {u8(mm->profile)};
        return true;
    });
    // The mouse restarts with its factory configuration and announces itself
    // again, as after any reconnection.
    queueEvent(300, 9, 0, 0, [](Bytes &d) {
        if (!serverMouse())
            return false;
        d = {1};
        return true;
    });
    return 1;
}

extern "C" int UsbServer_EnterDonglePairOnlyCid(unsigned char cid)
{
    logCall("UsbServer_EnterDonglePairOnlyCid(" + num(cid) + ")");
    Locked l;
    Receiver *r = serverReceiver();
    if (!r)
        return 0;
    r->pairState = 1;
    // Each request gets a new run number; a timer from an earlier request sees a different pairRun
    // and does nothing.
    const int run = ++r->pairRun;
    const std::string rid = r->id;
    // The pairing fault is taken at request time, so a second request issued before this timer
    // fires is not affected by it.
    const bool fail = bench().failPairing;
    bench().failPairing = false;
    // The receiver listens for a mouse of that CID for a while.
    events().post(scaled(1200), [rid, run, cid, fail]() {
        // The timer runs later on the event thread, outside the caller's Locked, so it takes the
        // bench lock itself.
        std::lock_guard<std::mutex> lock(bench().mutex);
        Receiver *rr = receiverById(rid);
        // The run is abandoned if the receiver is gone, unplugged, re-requested, or no longer
        // listening.
        if (!rr || rr->pairRun != run || rr->pairState != 1 || !rr->plugged)
            return;
        Mouse *chosen = nullptr;
        if (!fail) {
            // Candidates must run firmware, be online and have the requested CID; the receiver's
            // current mouse wins, otherwise the first candidate in bench order.
            for (Mouse &m : bench().mice) {
                if (!runsFirmware(m) || !m.online || m.cid != cid)
                    continue;
                if (m.id == rr->mouse) {   // its own mouse first
                    chosen = &m;
                    break;
                }
                if (!chosen)
                    chosen = &m;
            }
        }
        if (!chosen) {
            // State 2 is what ReadDonglePairStatus reports for a failed run; 3 marks a successful
            // one.
            rr->pairState = 2;
            return;
        }
        // A mouse paired with it before keeps its id, but is not heard.
        pairMouse(*rr, *chosen);
        rr->pairState = 3;
        saveState();
        busChanged();
    });
    return 1;
}

extern "C" int UsbServer_ReadDonglePairStatus(void)
{
    logCall("UsbServer_ReadDonglePairStatus()");
    Locked l;
    if (!bench().server.active)
        return 0;
    // The status is read when the event is delivered, so a pairing that finishes within the 5 ms
    // delay is already reported.
    queueEvent(5, 6, 0, 0, [](Bytes &d) {
        if (Receiver *r = serverReceiver()) {
            d = {u8(r->pairState)};
            return true;
        }
        if (bench().server.active && cableMouseByPath(bench().server.path.c_str())) {
            d = {2};   // a mouse on its cable cannot pair
            return true;
        }
        return false;
    });
    return 1;
}

namespace {

// Lock held. A read request the mouse answers after a short delay.
int read(const char *name, int delayMs, u8 event, u8 sub, std::function<void(const Mouse &, Bytes &)> fill)
{
    // The request is logged even when the server is inactive and the call returns 0.
    logCall(std::string(name) + "()");
    if (!bench().server.active)
        return 0;
    // The filler reads the mouse at delivery, not at request time, so a change made during the
    // delay appears in the answer.
    queueEvent(delayMs, event, 0, sub, [fill](Bytes &d) {
        Mouse *m = serverMouse();
        if (!m)
            return false;
        fill(*m, d);
        return true;
    });
    return 1;
}

} // namespace

extern "C" int UsbServer_ReadAllFlashData(void)
{
    Locked l;
    Bench &b = bench();
    // A full-read fault is used up only when the server is active and reaches a mouse; otherwise
    // this is a normal read.
    if (b.faultyReads == 0 || !b.server.active || !serverMouse())
        return read("UsbServer_ReadAllFlashData", 60, 8, 0,
                    [](const Mouse &m, Bytes &d) { d = m.profiles[size_t(m.profile)]; });
    --b.faultyReads;
    switch (hidsim::FullReadFault(b.readFault)) {
    case hidsim::FullReadFault::Missing:
        // Missing: the call still reports success but queues nothing, so the program waits for an
        // answer that never comes.
        logCall("UsbServer_ReadAllFlashData()");
        return 1;
    case hidsim::FullReadFault::Damaged:
        return read("UsbServer_ReadAllFlashData", 60, 8, 0, [](const Mouse &m, Bytes &d) {
            d = m.profiles[size_t(m.profile)];
            // Flipping the last byte of the form breaks its check sum, so ProtocolDataParser
            // rejects it.
            d[kFormSize - 1] ^= 0x5A;   // the check sum no longer holds
        });
    case hidsim::FullReadFault::Late:
        break;
    }
    logCall("UsbServer_ReadAllFlashData()");
    // Taken now, told later.
    const Bytes form = serverMouse()->profiles[size_t(serverMouse()->profile)];
    queueEvent(60, 8, 0, 0, [form](Bytes &d) {
        d = form;
        return serverMouse() != nullptr;
    }, b.lateReadMs);
    return 1;
}

extern "C" int UsbServer_ReadDPILed(void)
{
    Locked l;
    // Delivered as enable, mode, brightness, speed; BufferToDPILed puts them back into image order
    // 63 to 66.
    return read("UsbServer_ReadDPILed", 8, 8, 0x4C, [](const Mouse &m, Bytes &d) {
        const Bytes img = currentImage(m);
        d = {img[66], img[63], img[64], img[65], 0, 0, 0, 0};
    });
}

extern "C" int UsbServer_ReadBatteryLevel(void)
{
    Locked l;
    return read("UsbServer_ReadBatteryLevel", 10, 4, 0, [](const Mouse &m, Bytes &d) {
        // Byte 0 is the charging flag and byte 1 the level, the order GetDeviceBatteryStatus reads
        // back.
        d = {u8(m.charging ? 1 : 0), u8(m.battery)};
    });
}

extern "C" int UsbServer_ReadVersion(void)
{
    Locked l;
    return read("UsbServer_ReadVersion", 10, 18, 0, [](const Mouse &m, Bytes &d) {
        d = {u8(m.version & 0xFF), u8((m.version >> 8) & 0xFF)};
    });
}

extern "C" int UsbServer_ReadConfig(void)
{
    Locked l;
    return read("UsbServer_ReadConfig", 8, 14, 0, [](const Mouse &m, Bytes &d) { d = {u8(m.profile)}; });
}

extern "C" int UsbServer_ReadCurrentDPI(void)
{
    Locked l;
    return read("UsbServer_ReadCurrentDPI", 8, 8, 4,
                [](const Mouse &m, Bytes &d) { d = {currentImage(m)[2]}; });
}

extern "C" int UsbServer_ReadReportRate(void)
{
    Locked l;
    return read("UsbServer_ReadReportRate", 8, 8, 0,
                [](const Mouse &m, Bytes &d) { d = {currentImage(m)[0]}; });
}

extern "C" int UsbServer_ReadLedBar(void)
{
    Locked l;
    return read("UsbServer_ReadLedBar", 8, 8, 0xA0, [](const Mouse &m, Bytes &d) {
        const Bytes img = currentImage(m);
        // Delivered with the enable byte first; BufferToLedBar puts the seven bytes back into
        // image order 67 to 73.
        d = {img[73], img[67], img[71], img[72], img[68], img[69], img[70], 0, 0};
    });
}

// ---- Configuration image ---------------------------------------------------------------

extern "C" int ProtocolDataParser(const unsigned char *deviceBytes, FlashDataMap *map)
{
    logCall("ProtocolDataParser()");
    if (!deviceBytes || !map)
        return 0;
    // Needs no bench state and takes no lock; the map is filled byte for byte by decodeForm().
    return decodeForm(deviceBytes, reinterpret_cast<u8 *>(map)) ? 1 : 0;
}

extern "C" int ProtocolDataUpdate(const FlashDataMap *map)
{
    logCall("ProtocolDataUpdate()");
    if (!map)
        return 0;
    const u8 *image = reinterpret_cast<const u8 *>(map);
    // The image is recorded before any check, so sentImages() also holds images the mouse then
    // refuses.
    logImage(image);
    Locked l;
    Mouse *m = serverMouse();
    if (!m || sendFails())
        return 0;
    Bytes form(kFormSize, 0);
    if (!encodeForm(image, form.data()))
        return 0;   // too much to hold: the mouse keeps what it had
    // Only the current profile is replaced; the other stored profiles keep their contents.
    m->profiles[size_t(m->profile)] = form;
    saveState();
    return 1;
}

extern "C" void BufferToDPILed(const unsigned char *data, unsigned char *dpiLedBlock)
{
    if (!data || !dpiLedBlock)
        return;
    // Reorders a ReadDPILed answer: data[0] is enable, so the block comes out as mode, brightness,
    // speed, enable.
    dpiLedBlock[0] = data[1];   // mode
    dpiLedBlock[1] = data[2];   // brightness
    dpiLedBlock[2] = data[3];   // speed
    dpiLedBlock[3] = data[0];   // enable
}

extern "C" void BufferToLedBar(const unsigned char *data, unsigned char *ledBarBlock)
{
    if (!data || !ledBarBlock)
        return;
    // Reorders a ReadLedBar answer into mode, R, G, B, speed, brightness, enable.
    ledBarBlock[0] = data[1];   // mode
    ledBarBlock[1] = data[4];   // R
    ledBarBlock[2] = data[5];   // G
    ledBarBlock[3] = data[6];   // B
    ledBarBlock[4] = data[2];   // speed
    ledBarBlock[5] = data[3];   // brightness
    ledBarBlock[6] = data[0];   // enable
}

extern "C" void GetDeviceBatteryStatus(const unsigned char *data, unsigned char *battery4)
{
    if (!data || !battery4)
        return;
    // Level first, then the charging flag from bit 0 of the first answer byte; the last two bytes
    // are always zero.
    battery4[0] = data[1];
    battery4[1] = data[0] & 1;
    battery4[2] = 0;
    battery4[3] = 0;
}

extern "C" void GetDeviceStatusChanged(const unsigned char *data, unsigned char *status7)
{
    if (!data || !status7)
        return;
    // Splits the low seven bits of the first byte into one flag per byte, e.g. 0x05 gives 1, 0, 1,
    // 0, 0, 0, 0.
    for (int i = 0; i < 7; ++i)
        status7[i] = (data[0] >> i) & 1;
}

// ---- Receiver ----------------------------------------------------------------------------

extern "C" int UsbFinderC_Get4KDongleRGBValue(const char *path, DongleRGB *rgb)
{
    logCall("UsbFinderC_Get4KDongleRGBValue(" + quoted(path) + ")");
    Locked l;
    Receiver *r = receiverByPath(path);
    if (!r || !rgb)
        return 0;
    std::memcpy(rgb, r->rgb.data(), 10);
    return 1;
}

extern "C" int UsbFinderC_Set4KDongleRGB(const char *path, const DongleRGB *rgb)
{
    const u8 *bytes = reinterpret_cast<const u8 *>(rgb);
    logCall("UsbFinderC_Set4KDongleRGB(" + quoted(path) + ", " + (rgb ? hexText(bytes, 10) : "null") + ")");
    Locked l;
    Receiver *r = receiverByPath(path);
    // Byte 0 must be in 1..3, checked before a send fault is spent.
    if (!r || !rgb || bytes[0] < 1 || bytes[0] > 3 || sendFails())
        return 0;
    const bool changed = std::memcmp(r->rgb.data(), bytes, 10) != 0;
    std::memcpy(r->rgb.data(), bytes, 10);
    // State is saved even when the colours did not change; only a change on the server's own
    // receiver sends event 21.
    saveState();
    if (changed && serverReceiver() == r)
        queueEvent(10, 21, 0, 0, [](Bytes &d) {
            Receiver *rr = serverReceiver();
            if (!rr)
                return false;
            d.assign(rr->rgb.begin(), rr->rgb.end());
            return true;
        });
    return 1;
}

extern "C" int UsbFinderC_GetLongRangeMode(const char *path, unsigned char *mode)
{
    logCall("UsbFinderC_GetLongRangeMode(" + quoted(path) + ")");
    Locked l;
    Receiver *r = receiverByPath(path);
    if (!r || !mode)
        return 0;
    *mode = r->longRange;
    return 1;
}

extern "C" int UsbFinderC_SetLongRangeMode(const char *path, unsigned char on)
{
    logCall("UsbFinderC_SetLongRangeMode(" + quoted(path) + ", " + num(on) + ")");
    Locked l;
    Receiver *r = receiverByPath(path);
    if (!r || sendFails())
        return 0;
    const u8 value = on ? 1 : 0;
    const bool changed = r->longRange != value;
    r->longRange = value;
    saveState();
    if (changed && serverReceiver() == r)
        queueEvent(10, 23, 0, 0, [](Bytes &d) {
            Receiver *rr = serverReceiver();
            if (!rr)
                return false;
            // Normal range is reported with the receiver's 10-byte state.
            if (rr->longRange)
                d = {1};
            else
                d.assign(rr->rgb.begin(), rr->rgb.end());
            return true;
        });
    return 1;
}

extern "C" int UsbFinderC_SetDongleIDToMouse(const char *path, const unsigned char *record5)
{
    logCall("UsbFinderC_SetDongleIDToMouse(" + quoted(path) + ", " + (record5 ? hexText(record5, 5) : "null")
            + ")");
    Locked l;
    Mouse *m = cableMouseByPath(path);
    if (!m || !record5 || sendFails())
        return 0;
    // The record's first three bytes are stored in reverse: bytes A1 B2 C3 become pairedId C3 B2
    // A1.
    m->pairedId = {{record5[2], record5[1], record5[0]}};
    // The receiver of that id reaches this mouse from now on; another mouse
    // that carries the id keeps it.
    for (Receiver &r : bench().receivers)
        if (r.rid == m->pairedId)
            pairMouse(r, *m);
    saveState();
    busChanged();
    return 1;
}

extern "C" bool UsbFinderC_GetSlaveVersion(const char *path, int *version)
{
    logCall("UsbFinderC_GetSlaveVersion(" + quoted(path) + ")");
    Locked l;
    // Reports the receiver's firmware version, which a firmware update changes, unlike its USB
    // version.
    Receiver *r = receiverByPath(reached(path));
    if (!r || !version)
        return false;
    *version = r->version;
    return true;
}

extern "C" unsigned char UsbFinderC_OpenDevice(const char *path)
{
    logCall("UsbFinderC_OpenDevice(" + quoted(path) + ")");
    Locked l;
    if (!receiverByPath(path) && !cableMouseByPath(path))
        return 0;
    // UsbFinderC_ReadWriteDeviceData only talks to this path; an open that fails leaves the
    // earlier path in place.
    bench().openPath = path;
    return 1;
}

extern "C" int UsbFinderC_ReadWriteDeviceData(const unsigned char *packet, unsigned char *reply, unsigned char length)
{
    logCall("UsbFinderC_ReadWriteDeviceData(" + (packet ? hexText(packet, length < 12 ? length : 12) : "null")
            + ", " + num(length) + ")");
    Locked l;
    if (!reply)
        return 0;
    // The reply is zeroed first, so every failure below leaves it all zero.
    std::memset(reply, 0, length);
    const std::string &open = bench().openPath;
    // Packets shorter than 8 bytes, a missing or unplugged open device, or a send fault all fail
    // before the checksum is looked at.
    if (!packet || length < 8 || open.empty() || (!receiverByPath(open.c_str()) && !cableMouseByPath(open.c_str()))
        || sendFails())
        return 0;
    // The last byte must equal 0x55 minus the sum of the others, mod 256: an 8-byte packet whose
    // first seven bytes add up to 0x20 must end with 0x35.
    u8 sum = 0;
    for (int i = 0; i < length - 1; ++i)
        sum = u8(sum + packet[i]);
    if (u8(0x55 - sum) != packet[length - 1])
        return 0;   // a corrupt packet is dropped without an answer
    // Only the date/time command 0A 00 10 is understood; it is kept for lastClockPacket() and its
    // first seven bytes echoed.
    const bool clock = packet[0] == 0x0A && packet[1] == 0x00 && packet[2] == 0x10;
    if (clock) {
        bench().lastClock.assign(packet, packet + length);
        std::memcpy(reply, packet, 7);       // acknowledged: the command and date echoed
    } else {
        std::memcpy(reply, packet, 2);
        // Any other command echoes its two command bytes with 0xFF in byte 2.
        reply[2] = 0xFF;                     // command not supported
    }
    Bench &b = bench();
    const bool damaged = b.corruptReplies > 0;
    if (damaged) {
        --b.corruptReplies;
        // With breakEcho, byte 3 is changed before the checksum is computed, so the damaged reply
        // still carries a valid checksum.
        if (b.corruptEcho)
            reply[3] = u8(reply[3] ^ 0x5A);
    }
    u8 rsum = 0;
    for (int i = 0; i < length - 1; ++i)
        rsum = u8(rsum + reply[i]);
    reply[length - 1] = u8(0x55 - rsum);
    // Without breakEcho, the checksum itself is inverted, so the reply fails its check while the
    // echo stays intact.
    if (damaged && !b.corruptEcho)
        reply[length - 1] = u8(reply[length - 1] ^ 0xFF);
    return 1;
}
