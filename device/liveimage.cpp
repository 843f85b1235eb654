#include "liveimage.h"

#include "HIDUsb.h"
#include "devicelink.h"
#include "devicestate.h"
#include "globals.h"
#include "guithread.h"
#include "imagecache.h"
#include "postmsg.h"

#include <QCoreApplication>
#include <QTimer>

#include <atomic>
#include <cstddef>
#include <cstring>
#include <deque>
#include <mutex>

namespace {

// Changes count up; the live image is confirmed while the count it was
// read at is the count now. The count starts past 0: nothing is read yet.
std::atomic<quint32> s_changes{1};
std::atomic<quint32> s_readAskedAt{0};   // the count when the last full read was asked for
std::atomic<quint32> s_readAt{0};        // the count the live image was read at
std::atomic<int> s_reportedProfile{-1};  // since the last full read; -1 none
// Full reads are numbered from 1 as they are asked. A part the mouse
// reports keeps the number the next read will have (0: none reported since
// the last change): the answers to the reads numbered below it are older
// than the report.
std::atomic<quint32> s_askNumber{0};
std::atomic<quint32> s_partReportedBefore[ReportedPartCount];

struct Ask {
    quint32 changes;   // the change count when it was asked
    quint32 number;
};

// The full reads asked and not yet answered, oldest first. The mouse
// answers its reads in order, so an answer is the oldest one's; one that
// never came leaves its ask here, and the answers after it are judged as
// older than they are: at worst a read too many, never a read taken as
// newer than it is.
std::mutex s_asksMutex;
std::deque<Ask> s_asks;
constexpr size_t kAsksKept = 8;

Ask answeredAsk()
{
    std::lock_guard<std::mutex> lock(s_asksMutex);
    if (s_asks.empty())
        return {s_readAskedAt.load(), s_askNumber.load()};
    const Ask ask = s_asks.front();
    s_asks.pop_front();
    return ask;
}

void forgetReports()
{
    for (std::atomic<quint32> &beforeRead : s_partReportedBefore)
        beforeRead = 0;
}

// The round of full reads until one comes whole. GUI thread.
enum class Failure { Damaged, NoAnswer };

struct ReadRound {
    bool active = false;
    bool watched = false;   // the upload notice waits for it and tells its end
    int failures = 0;
    bool toldDamaged = false;
    bool toldNoAnswer = false;
};

ReadRound s_round;
std::atomic<ReadOutcome> s_outcome{ReadOutcome::None};

void onAnswerLate();

// The GUI thread's timers of the live image, made on first use.
QTimer *singleShotTimer(void (*fire)())
{
    auto *timer = new QTimer;
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, fire);
    return timer;
}

QTimer *answerTimer()
{
    static QTimer *timer = singleShotTimer(&onAnswerLate);
    return timer;
}

// Told after the call that found it has returned: the notice is modal.
void tell(int reason)
{
    postToGuiThread([reason] {
        if (g_devicePageActive == 1)
            PostMsg::instance()->postMouseOffLineo(reason);
    });
}

void endRound(ReadOutcome outcome)
{
    s_round.active = false;
    s_outcome = outcome;
    if (QCoreApplication::instance())
        answerTimer()->stop();
}

// A read asked: the round starts, or goes on; its answer is awaited anew.
void roundAsked(bool announced)
{
    if (!s_round.active)
        s_round = ReadRound{true, false, 0, false, false};
    if (announced)
        s_round.watched = true;
    s_outcome = ReadOutcome::Reading;
    answerTimer()->start(kFullReadAnswerMs);
}

void roundFailed(Failure failure)
{
    if (!s_round.active)
        return;
    if (++s_round.failures >= kFullReadTries) {
        endRound(ReadOutcome::GaveUp);
        if (!s_round.watched)
            tell(kOfflineReadGaveUp);
        return;
    }
    bool &told = failure == Failure::Damaged ? s_round.toldDamaged : s_round.toldNoAnswer;
    if (!s_round.watched && !told) {
        told = true;
        tell(failure == Failure::Damaged ? kOfflineReadFailed : kOfflineReadNoAnswer);
    }
    requestFullRead(false);
}

void onAnswerLate()
{
    if (!s_round.active)
        return;
    // A mouse switched off or out of range is not a read that failed: the
    // offline notice tells it, and its coming back has it read.
    if (!deviceAnswers(g_deviceHandle)) {
        endRound(ReadOutcome::DeviceSilent);
        if (!s_round.watched)
            tell(0);
        return;
    }
    roundFailed(Failure::NoAnswer);
}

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
    static QTimer *timer = singleShotTimer(&flushDeviceCache);
    return timer;
}

void copyPart(FlashDataMap &to, const FlashDataMap &from, size_t offset, size_t size)
{
    std::memcpy(reinterpret_cast<char *>(&to) + offset, reinterpret_cast<const char *>(&from) + offset, size);
}

} // namespace

void liveImageChanged()
{
    ++s_changes;
    // What the mouse reported belongs to the configuration it ran then.
    forgetReports();
}

void profileReported(int profile)
{
    const int before = s_reportedProfile.exchange(profile);
    if (before >= 0 && before != profile)
        liveImageChanged();
}

void partReported(ReportedPart part)
{
    s_partReportedBefore[part] = s_askNumber.load() + 1;
}

void requestFullRead(bool announced)
{
    const quint32 now = s_changes.load();
    {
        std::lock_guard<std::mutex> lock(s_asksMutex);
        s_asks.push_back({now, ++s_askNumber});
        if (s_asks.size() > kAsksKept)
            s_asks.pop_front();
    }
    s_readAskedAt = now;
    // The notice waits for the page to refresh from this read: a refresh
    // from before it (one the notice of that read did not wait out) is not
    // the one.
    if (announced)
        g_buttonUiUpToDate = 0;
    // Queued ahead of the answer, which reaches the GUI thread after it.
    queueOnGuiThread([announced] { roundAsked(announced); });
    UsbServer_ReadAllFlashData();
}

void askFullReadIfNone()
{
    if (!s_round.active)
        requestFullRead(false);
}

void eventServerStarted()
{
    std::lock_guard<std::mutex> lock(s_asksMutex);
    s_asks.clear();
}

FullRead takeFullRead(FlashDataMap &image, const DeviceAllInfo &device)
{
    s_reportedProfile = -1;
    const quint32 now = s_changes.load();
    const Ask ask = answeredAsk();
    if (ask.changes != now) {
        requestFullRead(false);
        return FullRead::AskedBeforeAChange;
    }
    const auto newer = [&ask](ReportedPart part) {
        const quint32 beforeRead = s_partReportedBefore[part].load();
        return beforeRead > ask.number;
    };
    if (newer(ReportedDpiLevel))
        image.dpiLevel = g_flashDataMap.dpiLevel;
    if (newer(ReportedRate))
        image.reportRate = g_flashDataMap.reportRate;
    if (newer(ReportedDpiLed))
        copyPart(image, g_flashDataMap, offsetof(FlashDataMap, dpiLedMode), 4);
    if (newer(ReportedLedBar))
        copyPart(image, g_flashDataMap, offsetof(FlashDataMap, lightMode), 7);
    g_flashDataMap = image;
    s_readAt = now;
    endRound(ReadOutcome::Read);
    keepDeviceCache(device, image);
    return FullRead::Confirmed;
}

void fullReadDamaged()
{
    answeredAsk();
    queueOnGuiThread([] { roundFailed(Failure::Damaged); });
}

ReadOutcome fullReadOutcome()
{
    return s_outcome.load();
}

bool fullReadOnItsWay()
{
    return s_outcome.load() == ReadOutcome::Reading;
}

void abandonFullRead()
{
    if (s_round.active)
        endRound(ReadOutcome::Abandoned);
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
    s_reportedProfile = -1;
    s_askNumber = 0;
    forgetReports();
    eventServerStarted();
    s_round = ReadRound{};
    s_outcome = ReadOutcome::None;
    waitingCache().waiting = false;
    if (QCoreApplication::instance()) {
        cacheTimer()->stop();
        answerTimer()->stop();
    }
}

void takeLiveImageAsRead()
{
    s_readAskedAt = s_readAt = s_changes.load();
}
