#include "liveimage.h"

#include "HIDUsb.h"
#include "devicestate.h"
#include "imagecache.h"

#include <QCoreApplication>
#include <QTimer>

#include <atomic>

namespace {

// Changes count up; the live image is confirmed while the count it was
// read at is the count now. The count starts past 0: nothing is read yet.
std::atomic<quint32> s_changes{1};
std::atomic<quint32> s_readAskedAt{0};   // the count when the last full read was asked for
std::atomic<quint32> s_readAt{0};        // the count the live image was read at
std::atomic<bool> s_readAnnounced{false};
std::atomic<bool> s_readDamaged{false};
std::atomic<int> s_reportedProfile{-1};  // since the last full read; -1 none

constexpr int kCacheDelayMs = 1000;

struct WaitingCache {
    bool waiting = false;
    DeviceAllInfo device;
    FlashDataMap image;
};

WaitingCache &waitingCache()
{
    static WaitingCache cache;
    return cache;
}

QTimer *cacheTimer()
{
    static QTimer *timer = [] {
        auto *t = new QTimer;
        t->setSingleShot(true);
        QObject::connect(t, &QTimer::timeout, &flushDeviceCache);
        return t;
    }();
    return timer;
}

} // namespace

void liveImageChanged()
{
    ++s_changes;
}

void profileReported(int profile)
{
    const int before = s_reportedProfile.exchange(profile);
    if (before >= 0 && before != profile)
        liveImageChanged();
}

void requestFullRead(bool announced)
{
    s_readAskedAt = s_changes.load();
    s_readAnnounced = announced;
    s_readDamaged = false;
    // The notice waits for the page to refresh from this read: a refresh
    // from before it (one the notice of that read did not wait out) is not
    // the one.
    if (announced)
        g_buttonUiUpToDate = 0;
    UsbServer_ReadAllFlashData();
}

FullRead takeFullRead(const FlashDataMap &image, const DeviceAllInfo &device)
{
    g_flashDataMap = image;
    s_readDamaged = false;
    s_reportedProfile = -1;
    const quint32 now = s_changes.load();
    if (s_readAskedAt.load() != now)
        return FullRead::AskedBeforeAChange;
    s_readAt = now;
    keepDeviceCache(device, image);
    return FullRead::Confirmed;
}

bool fullReadDamaged()
{
    s_readDamaged = true;
    return !s_readAnnounced;
}

bool lastFullReadDamaged()
{
    return s_readDamaged;
}

bool liveImageConfirmed()
{
    return s_readAt.load() == s_changes.load();
}

bool liveImageReadOwed()
{
    return s_readAskedAt.load() != s_changes.load();
}

bool sendLiveImage()
{
    if (!liveImageConfirmed() || !ProtocolDataUpdate(&g_flashDataMap))
        return false;
    keepDeviceCache(g_selectedDevice, g_flashDataMap);
    return true;
}

void keepDeviceCache(const DeviceAllInfo &device, const FlashDataMap &image)
{
    WaitingCache &cache = waitingCache();
    // Another model's cache file is written before this one waits.
    if (cache.waiting && deviceCacheFileName(cache.device) != deviceCacheFileName(device))
        flushDeviceCache();
    cache.waiting = true;
    cache.device = device;
    cache.image = image;
    if (!cacheTimer()->isActive())
        cacheTimer()->start(kCacheDelayMs);
}

void flushDeviceCache()
{
    WaitingCache &cache = waitingCache();
    cacheTimer()->stop();
    if (!cache.waiting)
        return;
    cache.waiting = false;
    saveDeviceCache(cache.device, cache.image);
}

void resetLiveImageState()
{
    s_changes = 1;
    s_readAskedAt = 0;
    s_readAt = 0;
    s_readAnnounced = false;
    s_readDamaged = false;
    s_reportedProfile = -1;
    waitingCache().waiting = false;
    if (QCoreApplication::instance())
        cacheTimer()->stop();
}

void takeLiveImageAsRead()
{
    s_readAskedAt = s_readAt = s_changes.load();
}
