// The control calls of hidusb_sim.h, with which tests and demos set up and
// steer the bench, and the records of every library call they read back.

#include "state.h"
#include "hidusb_sim.h"

#include <QCoreApplication>
#include <QFile>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>

namespace hidsim {
namespace detail {

namespace {

// Call and image logs have their own mutex, so they can be read or written without the bench lock.
std::mutex g_logMutex;
std::vector<std::string> g_calls;
std::vector<Bytes> g_sentImages;
constexpr size_t kMaxCalls = 20000;

// Clears every injected fault and all queued delivery work, but leaves devices and call logs
// alone; the caller holds the bench lock.
void dropRuntime(Bench &b)
{
    // Generations keep counting, so nothing queued before stays valid.
    const int generation = b.server.generation + 1;
    b.server = Server();
    b.server.generation = generation;
    b.changeCallback = nullptr;
    ++b.changeSeq;
    b.failSends = 0;
    b.failAnswers = 0;
    b.failAddressAnswers = 0;
    b.corruptReplies = 0;
    b.corruptEcho = false;
    b.faultyReads = 0;
    b.failPairing = false;
    b.failUpdateAt = -1;
    b.updateFaults.clear();
    b.upgrade = Upgrade();
    b.heldEndOf.clear();
    b.heldEnd = nullptr;
    noteHold();
    b.upgradeLog.assign(8, std::string());
    b.openPath.clear();
    b.lastClock.clear();
    events().clear();
    changes().clear();
    upgrades().clear();
}

} // namespace

// Once 20000 entries are reached, the oldest 10000 are dropped, so calls() shows only a recent
// window.
void logCall(const std::string &text)
{
    std::lock_guard<std::mutex> lock(g_logMutex);
    if (g_calls.size() >= kMaxCalls)
        g_calls.erase(g_calls.begin(), g_calls.begin() + kMaxCalls / 2);
    g_calls.push_back(text);
}

// Keeps at most 1000 images, dropping the oldest 500 at once; each entry copies kImageSize bytes.
void logImage(const u8 *image)
{
    std::lock_guard<std::mutex> lock(g_logMutex);
    if (g_sentImages.size() >= 1000)
        g_sentImages.erase(g_sentImages.begin(), g_sentImages.begin() + 500);
    g_sentImages.emplace_back(image, image + kImageSize);
}

// Formats bytes as "01 AB FF"; buf fits a space, two digits and the terminator; n of zero gives an
// empty string.
std::string hexText(const u8 *p, int n)
{
    std::string s;
    char buf[4];
    for (int i = 0; i < n; ++i) {
        std::snprintf(buf, sizeof buf, i ? " %02X" : "%02X", p[i]);
        s += buf;
    }
    return s;
}

// Tells a null pointer (null) apart from an empty string ("").
std::string quoted(const char *s)
{
    return s ? "\"" + std::string(s) + "\"" : std::string("null");
}

} // namespace detail

// ---- Control calls -------------------------------------------------------------

using namespace detail;

namespace {
// The lock member is built before the constructor body, so ensureInit runs locked; the mutex is
// not recursive, so detail helpers called under it must never build a Locked.
struct Locked {
    std::lock_guard<std::mutex> lock{bench().mutex};
    Locked() { ensureInit(); }
};
} // namespace

// Removes the state file before building, so the bench starts from the fixture alone; returns
// false only when a named fixture file does not exist.
bool reset(const char *fixtureFile)
{
    Locked l;
    Bench &b = bench();
    dropRuntime(b);
    b.fixtureFile = fixtureFile && *fixtureFile ? fixtureFile : qgetenv("HIDUSB_SIM_FIXTURE").toStdString();
    if (!b.stateDirSet)
        b.stateDir = defaultStateDir();
    QFile::remove(QString::fromStdString(stateFile(b)));
    b.updatesBegun.clear();
    b.stepGate = false;
    buildBench(b, false);
    {
        std::lock_guard<std::mutex> lock(g_logMutex);
        g_calls.clear();
        g_sentImages.clear();
    }
    return b.fixtureFile.empty() || QFile::exists(QString::fromStdString(b.fixtureFile));
}

// Unlike reset, it keeps the state file, the call logs and updatesBegun.
void restart()
{
    Locked l;
    Bench &b = bench();
    // The library ends: a device it was writing is left partly written.
    cutWrite();
    dropRuntime(b);
    buildBench(b, true);
}

// A null or empty dir marks the directory unset, so reset recomputes the default.
void setStateDir(const char *dir)
{
    Locked l;
    Bench &b = bench();
    b.stateDirSet = dir && *dir;
    b.stateDir = b.stateDirSet ? std::string(dir) : defaultStateDir();
}

std::string stateFilePath()
{
    Locked l;
    return stateFile(bench());
}

// Negative scales clamp to 0; no bench lock is taken.
void setTimeScale(double scale)
{
    g_timeScale = scale < 0 ? 0 : scale;
}

double timeScale()
{
    return g_timeScale.load();
}

namespace {
// Qt events are pumped only on the application's thread, so queued callbacks get delivered;
// returns false when timeoutMs passes without two idle checks in a row.
bool waitUntilIdle(int timeoutMs, bool updates, std::chrono::microseconds poll)
{
    const std::int64_t end = nowMs() + timeoutMs;
    QCoreApplication *app = QCoreApplication::instance();
    const bool pumpEvents = app && QThread::currentThread() == app->thread();
    int quiet = 0;
    while (nowMs() < end) {
        // Callbacks may queue further work: idle must hold twice in a row.
        if (events().idle() && changes().idle() && (!updates || upgrades().idle())) {
            if (++quiet >= 2)
                return true;
        } else {
            quiet = 0;
        }
        if (pumpEvents)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        std::this_thread::sleep_for(poll);
    }
    return false;
}
} // namespace

// Also waits for the update dispatcher, polling every millisecond; waitBusIdle ignores updates and
// polls every 100 microseconds.
bool waitIdle(int timeoutMs)
{
    return waitUntilIdle(timeoutMs, true, std::chrono::milliseconds(1));
}

bool waitBusIdle(int timeoutMs)
{
    return waitUntilIdle(timeoutMs, false, std::chrono::microseconds(100));
}

// Receivers are searched before mice, then boot devices; an unknown or null id gives an empty
// path.
std::string pathOf(const char *id)
{
    Locked l;
    const std::string key = id ? id : "";
    if (Receiver *r = receiverById(key))
        return receiverPath(*r);
    if (Mouse *m = mouseById(key))
        return cablePath(*m);
    if (BootDevice *d = bootById(key))
        return bootPath(*d);
    return std::string();
}

std::vector<std::string> deviceIds()
{
    Locked l;
    std::vector<std::string> ids;
    for (const Receiver &r : bench().receivers)
        ids.push_back(r.id);
    for (const Mouse &m : bench().mice)
        ids.push_back(m.id);
    for (const BootDevice &d : bench().boots)
        ids.push_back(d.id);
    return ids;
}

// Caller holds the bench lock; pulling a receiver also resets its pairState to idle; a pull taken
// over by pullEndsUpdate skips busChanged here; an unknown id changes nothing and returns false.
bool detail::setPlugged(const std::string &key, bool plugged)
{
    bool inUpdateMode = false;
    if (Receiver *r = receiverById(key)) {
        r->plugged = plugged;
        if (!plugged)
            r->pairState = 0;
        inUpdateMode = r->bootMode;
    } else if (Mouse *m = mouseById(key)) {
        m->cable = plugged;
        inUpdateMode = m->bootMode;
    } else if (BootDevice *d = bootById(key)) {
        d->plugged = plugged;
    } else {
        return false;
    }
    // A device waiting in update mode comes and goes as that.
    if (inUpdateMode) {
        if (BootDevice *d = standInFor(key))
            d->plugged = plugged;
    }
    if (plugged || !pullEndsUpdate(key))
        busChanged();
    return true;
}

// Example: mouse M in port "1" moved to "2", where receiver R sits: M is pulled from "1", R is
// pulled, then M gets placed one above the highest placement and is plugged into "2".
bool detail::plugInto(const std::string &id, const std::string &port)
{
    PortHolder h;
    if (!portHolder(id, h) || !validPort(port))
        return false;
    const std::string self = h.id;
    const std::string to = port;   // the bench changes below
    // A cable moved leaves the port it was in, and a port holds one device.
    if (*h.plugged && *h.port != to)
        setPlugged(self, false);
    int last = 0;
    std::vector<std::string> pulled;
    for (const PortHolder &o : portHolders()) {
        last = std::max(last, *o.placed);
        if (o.id != self && *o.plugged && *o.port == to)
            pulled.push_back(o.id);
    }
    // A pulled device that is written is left in update mode: a device in
    // update mode may join the bench, so the holders are looked up anew.
    for (const std::string &other : pulled)
        setPlugged(other, false);
    if (!portHolder(self, h))
        return false;
    *h.port = to;
    *h.placed = last + 1;
    saveState();
    // State is saved before the plug, so the saved port and placement match the new arrangement.
    return setPlugged(self, true);
}

// A direct id re-enters its last port through plugInto, so whatever took that port meanwhile is
// pulled; the port is copied because plugInto rewrites ports through the holder.
bool plug(const char *id, bool plugged)
{
    Locked l;
    const std::string key = id ? id : "";
    PortHolder h;
    // Plugged back in, a device goes into the port it was in last.
    if (plugged && portHolder(key, h) && h.id == key)
        return plugInto(key, std::string(*h.port));
    return setPlugged(key, plugged);
}

bool plugAt(const char *id, const char *port)
{
    Locked l;
    return plugInto(id ? id : "", port ? port : "");
}

// Gives the last port even while the device is pulled; empty for an unknown id.
std::string portOf(const char *id)
{
    Locked l;
    const std::string key = id ? id : "";
    PortHolder h;
    if (portHolder(key, h))
        return *h.port;
    return std::string();
}

// busChanged is called only when the state actually flips.
bool setOnline(const char *mouseId, bool online)
{
    Locked l;
    Mouse *m = mouseById(mouseId ? mouseId : "");
    if (!m)
        return false;
    if (m->online != online) {
        m->online = online;
        busChanged();
    }
    return true;
}

// Level is clamped, so 130 stores 100 and -5 stores 0; a status event is queued only when this
// mouse answers the active server.
bool setBattery(const char *mouseId, int level, bool charging)
{
    Locked l;
    Mouse *m = mouseById(mouseId ? mouseId : "");
    if (!m)
        return false;
    m->battery = level < 0 ? 0 : level > 100 ? 100 : level;
    m->charging = charging;
    if (serverMouse() == m)
        queueStatus(5, 1 << 6);
    return true;
}

// Byte 1 is read as the level count (1 to 8, else 1) and byte 2 advances modulo it: count 3 at
// level 2 goes to 0.
bool pressDpiButton(const char *mouseId)
{
    Locked l;
    Mouse *m = mouseById(mouseId ? mouseId : "");
    if (!m)
        return false;
    Bytes img = currentImage(*m);
    const int count = img[1] >= 1 && img[1] <= 8 ? img[1] : 1;
    img[2] = u8((img[2] + 1) % count);
    storeImage(*m, img.data(), m->profile);
    saveState();
    if (serverMouse() == m)
        queueStatus(5, 1 << 0);
    return true;
}

// Cycles 0 to 3, wrapping from 3 back to 0.
bool pressProfileButton(const char *mouseId)
{
    Locked l;
    Mouse *m = mouseById(mouseId ? mouseId : "");
    if (!m)
        return false;
    m->profile = (m->profile + 1) % kProfiles;
    saveState();
    if (serverMouse() == m)
        queueProfileChanged();
    return true;
}

// Mice are searched before receivers; -1 means the id is unknown.
int firmwareVersion(const char *id)
{
    Locked l;
    const std::string key = id ? id : "";
    if (Mouse *m = mouseById(key))
        return m->version;
    if (Receiver *r = receiverById(key))
        return r->version;
    return -1;
}

int usbVersion(const char *receiverId)
{
    Locked l;
    Receiver *r = detail::receiverById(receiverId ? receiverId : "");
    return r ? usbVersionOf(*r) : -1;
}

int currentProfile(const char *mouseId)
{
    Locked l;
    Mouse *m = mouseById(mouseId ? mouseId : "");
    return m ? m->profile : -1;
}

int longRangeMode(const char *receiverId)
{
    Locked l;
    Receiver *r = detail::receiverById(receiverId ? receiverId : "");
    return r ? r->longRange : -1;
}

// out10 must hold 10 bytes; nothing is written for an unknown receiver.
bool dongleRgb(const char *receiverId, unsigned char out10[10])
{
    Locked l;
    Receiver *r = detail::receiverById(receiverId ? receiverId : "");
    if (!r)
        return false;
    std::memcpy(out10, r->rgb.data(), 10);
    return true;
}

std::vector<unsigned char> pairedReceiverId(const char *mouseId)
{
    Locked l;
    Mouse *m = mouseById(mouseId ? mouseId : "");
    return m ? std::vector<unsigned char>(m->pairedId.begin(), m->pairedId.end()) : std::vector<unsigned char>();
}

std::vector<unsigned char> receiverId(const char *id)
{
    Locked l;
    Receiver *r = detail::receiverById(id ? id : "");
    return r ? std::vector<unsigned char>(r->rid.begin(), r->rid.end()) : std::vector<unsigned char>();
}

std::string pairedMouse(const char *receiverId)
{
    Locked l;
    Receiver *r = detail::receiverById(receiverId ? receiverId : "");
    return r ? r->mouse : std::string();
}

// Both ids must exist; saves the pairing before telling the bus, so listeners already see the
// saved state.
bool pair(const char *receiverId, const char *mouseId)
{
    Locked l;
    Receiver *r = detail::receiverById(receiverId ? receiverId : "");
    Mouse *m = mouseById(mouseId ? mouseId : "");
    if (!r || !m)
        return false;
    pairMouse(*r, *m);
    saveState();
    busChanged();
    return true;
}

std::vector<unsigned char> lastClockPacket()
{
    Locked l;
    return bench().lastClock;
}

// A negative profile means the current one; kProfiles or more is refused; also false when the
// stored form does not decode.
bool storedImage(const char *mouseId, unsigned char *out10428, int profile)
{
    Locked l;
    Mouse *m = mouseById(mouseId ? mouseId : "");
    if (!m || profile >= kProfiles)
        return false;
    return decodeForm(m->profiles[size_t(profile < 0 ? m->profile : profile)].data(), out10428);
}

// Encodes into a fresh form first, so an image that does not fit leaves the stored profile
// untouched.
bool setStoredImage(const char *mouseId, const unsigned char *image10428, int profile)
{
    Locked l;
    Mouse *m = mouseById(mouseId ? mouseId : "");
    if (!m || profile >= kProfiles)
        return false;
    Bytes form(kFormSize, 0);
    if (!encodeForm(image10428, form.data()))
        return false;
    m->profiles[size_t(profile < 0 ? m->profile : profile)] = form;
    saveState();
    return true;
}

// out10428 must hold the full image size.
void factoryImage(int mid, unsigned char *out10428)
{
    const Bytes img = detail::factoryImage(mid);
    std::memcpy(out10428, img.data(), img.size());
}

// Negative counts clamp to 0, as in the other failNext calls.
void failNextSends(int n)
{
    Locked l;
    bench().failSends = n < 0 ? 0 : n;
}

void failNextAnswers(int n)
{
    Locked l;
    bench().failAnswers = n < 0 ? 0 : n;
}

void failNextAddressAnswers(int n, const char *deviceId)
{
    Locked l;
    bench().failAddressAnswers = n < 0 ? 0 : n;
    bench().failAddressDevice = deviceId ? deviceId : "";
}

void corruptNextReplies(int n, bool breakEcho)
{
    Locked l;
    bench().corruptReplies = n < 0 ? 0 : n;
    bench().corruptEcho = breakEcho;
}

void failNextFullReads(int n, FullReadFault fault, int lateMs)
{
    Locked l;
    bench().faultyReads = n < 0 ? 0 : n;
    bench().readFault = int(fault);
    bench().lateReadMs = lateMs < 0 ? 0 : lateMs;
}

void failNextPairing()
{
    Locked l;
    bench().failPairing = true;
}

// Stored as given, without clamping; dropRuntime puts it back to -1.
void failUpdateAt(int percent)
{
    Locked l;
    bench().failUpdateAt = percent;
}

// Caller holds the lock; operator[] creates a default entry on first use, so faults set by
// separate calls for one id add up; an unknown id creates no entry.
bool detail::setUpdateFault(const char *id, const std::function<void(UpdateFault &)> &set)
{
    const std::string key = id ? id : "";
    if (!mouseById(key) && !receiverById(key) && !bootById(key))
        return false;
    set(bench().updateFaults[key]);
    return true;
}

bool failUpdate(const char *deviceId, int percent)
{
    Locked l;
    // Any negative percent is stored as -1.
    return setUpdateFault(deviceId, [percent](UpdateFault &f) { f.failAt = percent < 0 ? -1 : percent; });
}

bool silentUpdate(const char *deviceId, bool silent)
{
    Locked l;
    return setUpdateFault(deviceId, [silent](UpdateFault &f) { f.silent = silent; });
}

bool holdUpdate(const char *deviceId, int ms)
{
    Locked l;
    return setUpdateFault(deviceId, [ms](UpdateFault &f) { f.holdMs = ms < 0 ? 0 : ms; });
}

bool failVerify(const char *deviceId, bool restartsOld)
{
    Locked l;
    return setUpdateFault(deviceId, [restartsOld](UpdateFault &f) {
        f.verified = restartsOld ? WriteEnd::OldFirmware : WriteEnd::UpdateMode;
    });
}

bool slowComeback(const char *deviceId, int ms)
{
    Locked l;
    return setUpdateFault(deviceId, [ms](UpdateFault &f) { f.comebackMs = ms < 0 ? 0 : ms; });
}

// A mouse or receiver restarting after an update counts as detached even while plugged; boot
// devices count only by their plug.
bool attached(const char *id)
{
    Locked l;
    const std::string key = id ? id : "";
    if (Mouse *m = mouseById(key))
        return m->cable && !m->away;
    if (Receiver *r = receiverById(key))
        return r->plugged && !r->away;
    if (BootDevice *d = bootById(key))
        return d->plugged;
    return false;
}

// Turning the gate off also releases a step already held, so the update does not stay stuck.
void setUpdateStepGate(bool on)
{
    Locked l;
    bench().stepGate = on;
    if (!on)
        releaseHeldStep();
}

// Gives -1 while no update runs, whatever heldAt holds.
int updateStepHeld()
{
    Locked l;
    return bench().upgrade.running ? bench().upgrade.heldAt : -1;
}

void releaseUpdateStep()
{
    Locked l;
    releaseHeldStep();
}

bool inUpdateMode(const char *id)
{
    Locked l;
    const std::string key = id ? id : "";
    if (Mouse *m = mouseById(key))
        return m->bootMode;
    if (Receiver *r = receiverById(key))
        return r->bootMode;
    return false;
}

// Gives 0 for ids never updated or unknown.
int updatesBegun(const char *id)
{
    Locked l;
    const auto it = bench().updatesBegun.find(id ? id : "");
    return it == bench().updatesBegun.end() ? 0 : it->second;
}

std::vector<std::string> calls()
{
    std::lock_guard<std::mutex> lock(g_logMutex);
    return g_calls;
}

// Matches the prefix "name(", so counting "plug" does not count "plugAt(" calls.
int countCalls(const char *function)
{
    const std::string prefix = std::string(function ? function : "") + "(";
    std::lock_guard<std::mutex> lock(g_logMutex);
    int n = 0;
    for (const std::string &c : g_calls)
        if (c.compare(0, prefix.size(), prefix) == 0)
            ++n;
    return n;
}

void clearCalls()
{
    std::lock_guard<std::mutex> lock(g_logMutex);
    g_calls.clear();
}

// Returns a copy taken under the log mutex, so later logging does not change it.
std::vector<std::vector<unsigned char>> sentImages()
{
    std::lock_guard<std::mutex> lock(g_logMutex);
    return g_sentImages;
}

void clearSentImages()
{
    std::lock_guard<std::mutex> lock(g_logMutex);
    g_sentImages.clear();
}

} // namespace hidsim
