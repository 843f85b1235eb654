#include "devicewatch.h"

#include "HIDUsb.h"
#include "updateengine.h"
#include "worker.h"

#include <atomic>

namespace {

// The library's settle time: a burst of changes is reported once.
constexpr int kSettleMs = 600;

std::atomic<int (*)()> s_listCallback{nullptr};

// Handed to the library for the device list: the page may not exist (yet).
// A firmware update hears of every change whichever listener watches.
int deviceListChanged()
{
    UpdateEngine::busNotice();
    int (*callback)() = s_listCallback.load();
    return callback ? callback() : 0;
}

int devicePageChanged()
{
    UpdateEngine::busNotice();
    return Worker::onUsbChanged();
}

} // namespace

void watchDeviceChanges(DeviceChangeListener listener)
{
    StartUsbChanged(listener == DeviceChangeListener::DeviceList ? &deviceListChanged : &devicePageChanged,
                    kSettleMs);
}

void stopWatchingDeviceChanges()
{
    StopUsbChanged();
}

void setDeviceListCallback(int (*callback)())
{
    s_listCallback = callback;
}
