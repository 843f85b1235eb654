#include "updatereadback.h"

#include "HIDUsb.h"
#include "configsettings.h"
#include "diagnostics.h"
#include "devicelink.h"
#include "deviceenumeration.h"
#include "devicesearch.h"
#include "firmwareimage.h"
#include "linktable.h"
#include "updatedecision.h"
#include "updatetraces.h"

#include <algorithm>

quint32 UpdateTarget::imageVersion() const
{
    return parseFirmwareHeader(image).version;
}

bool UpdateTarget::isReceiver() const
{
    return deviceCode == kReceiverDeviceCode;
}

bool UpdateTarget::sameKind(const DeviceAllInfo &device) const
{
    if (device.cid != cid || device.mid != mid)
        return false;
    if (isReceiver())
        return !device.isWired && receiverClassOfLink(device.linkType) == receiverClass;
    return device.isWired != 0;
}

bool sameTargetKind(const UpdateTarget &a, const UpdateTarget &b)
{
    return a.deviceCode == b.deviceCode && a.cid == b.cid && a.mid == b.mid
           && (!a.isReceiver() || a.receiverClass == b.receiverClass);
}

bool UpdateTarget::imageFits(const DeviceAllInfo &device) const
{
    return device.cid == cid && device.mid == mid && (device.isWired != 0) != isReceiver();
}

QByteArray pairingIdOf(const DeviceAllInfo &device)
{
    if (device.subDevices.size() < 3)
        return QByteArray();
    QByteArray id;
    for (int i = 0; i < 3; ++i)
        id.append(char(device.subDevices.at(i)));
    // A mouse paired with no receiver tells three zeros.
    return id == QByteArray(3, '\0') ? QByteArray() : id;
}

namespace {

int waitingDevices(const QByteArray &image)
{
    // A count the library does not write is not known: -1.
    return image.isEmpty() ? 0 : countBootDevices(image, -1);
}

} // namespace

BusView readBus()
{
    BusView bus;
    const FamilyPids pids = readFamilyPids();
    const QString vid = ConfigSettings::instance()->readString("Option", "VID");
    enumerateDevices(DeviceFind::DefaultInterface, vid, pids.searchOrder(),
                     [&bus, &pids](DeviceAllInfo &record, const QByteArray &path) {
                         const DeviceMatch match = identifyDevice(record, path.constData());
                         if (match == DeviceMatch::NoAnswer) {
                             record.isWired = pids.usb.contains(record.pidText) ? 1 : 0;
                             bus.unanswered.append(record);
                         } else if (match == DeviceMatch::Recognised) {
                             u8 answer[10] = {};
                             readDeviceAddress(path.constData(), answer);
                             // An answer without even the device's ids was
                             // lost: the receiver id it goes by is not told.
                             if (std::all_of(answer, answer + 10, [](u8 b) { return b == 0; })) {
                                 bus.unanswered.append(record);
                                 return;
                             }
                             record.subDevices = {answer[7], answer[8], answer[9]};
                             bus.devices.append(record);
                         }
                     });
    bus.waitingFor = waitingDevices;
    return bus;
}

BusView busOf(const QList<DeviceAllInfo> &devices)
{
    BusView bus;
    bus.devices = devices;
    bus.waitingFor = waitingDevices;
    return bus;
}

const DeviceAllInfo *listedAt(const UpdateTarget &target, const QList<DeviceAllInfo> &devices)
{
    if (target.path.isEmpty())
        return nullptr;
    for (const DeviceAllInfo &device : devices) {
        if (device.devicePath == target.path && target.sameKind(device))
            return &device;
    }
    return nullptr;
}

bool tellsAnother(const QByteArray &receiverId, const QString &version, const DeviceAllInfo &now)
{
    return pairingIdOf(now) != receiverId || (!version.isEmpty() && !now.usbVersion.isEmpty() && version != now.usbVersion);
}

bool tellsItself(const UpdateTarget &target, const DeviceAllInfo &now)
{
    return target.sameKind(now) && pairingIdOf(now) == target.receiverId && !now.usbVersion.isEmpty()
           && now.usbVersion == target.version;
}

bool silentInPort(const UpdateTarget &offered, const BusView &bus)
{
    if (offered.path.isEmpty())
        return false;
    const DeviceAllInfo *there = listedAt(offered, bus.devices);
    return (there && there->usbVersion.isEmpty())
           || std::any_of(bus.unanswered.begin(), bus.unanswered.end(),
                          [&offered](const DeviceAllInfo &device) { return device.devicePath == offered.path; });
}

const DeviceAllInfo *offeredDeviceNow(const UpdateTarget &offered, const BusView &bus)
{
    if (offered.path.isEmpty())
        return nullptr;
    const DeviceAllInfo *there = listedAt(offered, bus.devices);
    if (there && tellsItself(offered, *there))
        return there;
    // A device in its port that tells nothing, or not its version, may
    // still be it: it is never looked for elsewhere then.
    if (silentInPort(offered, bus) || offered.receiverId.isEmpty())
        return nullptr;
    const DeviceAllInfo *moved = nullptr;
    for (const DeviceAllInfo &device : bus.devices) {
        if (device.devicePath == offered.path || !tellsItself(offered, device))
            continue;
        if (moved)
            return nullptr;
        moved = &device;
    }
    return moved;
}

bool sameOfferedDevice(const UpdateTarget &offered, const UpdateTarget &now)
{
    if (!sameTargetKind(offered, now) || offered.waiting != now.waiting)
        return false;
    return offered.waiting
           || (offered.receiverId == now.receiverId && offered.version == now.version
               && (offered.path == now.path || !offered.receiverId.isEmpty()));
}

bool runsImage(const UpdateTarget &target, const DeviceAllInfo &device)
{
    return !target.image.isEmpty() && device.usbVersion == firmwareVersionText(target.imageVersion());
}

// ---- What a run has seen of the bus ---------------------------------------------------

void BusWatch::start(const BusView &bus)
{
    m_seen.clear();
    m_cameDuring.clear();
    m_written.clear();
    m_left.clear();
    m_write = -1;
    m_writing = false;
    observe(bus);
    for (Sighting &sighting : m_seen)
        sighting.stayed = true;
}

void BusWatch::writeBegins(const QString &path)
{
    ++m_write;
    m_writing = true;
    m_cameDuring.clear();
    if (!path.isEmpty())
        m_written.insert(path);
}

void BusWatch::writeEnded()
{
    m_writing = false;
}

bool BusWatch::changed(const QString &path, const Sighting &seen, const Arrival &now) const
{
    if (!seen.shown.answered || !now.answered)
        return false;
    const DeviceAllInfo &was = seen.shown.device;
    const DeviceAllInfo &is = now.device;
    if (was.cid != is.cid || was.mid != is.mid || was.isWired != is.isWired || was.linkType != is.linkType)
        return true;
    // A version changes with a write of its path.
    return tellsAnother(pairingIdOf(was), m_written.contains(path) ? QString() : was.usbVersion, is);
}

void BusWatch::observe(const BusView &bus, bool writeMayBeOver)
{
    // A device that told no ids is on the bus all the same.
    QMap<QString, Arrival> present;
    for (const DeviceAllInfo &device : bus.devices)
        present.insert(device.devicePath, {device, true});
    for (const DeviceAllInfo &device : bus.unanswered)
        present.insert(device.devicePath, {device, false});
    for (auto it = m_seen.begin(); it != m_seen.end();) {
        const auto now = present.constFind(it.key());
        if (now != present.cend() && !changed(it.key(), it.value(), now.value())) {
            ++it;
            continue;
        }
        if (it->stayed)
            m_left.insert(it.key());
        it = m_seen.erase(it);
    }
    // What came while the write may be over may be the written device back,
    // or have come during the write: the next read that can tell takes it.
    if (m_writing && writeMayBeOver)
        return;
    for (auto it = present.cbegin(); it != present.cend(); ++it) {
        if (m_seen.contains(it.key()))
            continue;
        Sighting sighting;
        sighting.write = m_write;
        sighting.during = m_writing;
        sighting.shown = it.value();
        m_seen.insert(it.key(), sighting);
        if (m_writing)
            m_cameDuring << it.value();
    }
}

const DeviceAllInfo *BusWatch::known(const UpdateTarget &target, const BusView &bus) const
{
    const DeviceAllInfo *device = listedAt(target, bus.devices);
    return device && m_seen.value(device->devicePath).stayed ? device : nullptr;
}

bool BusWatch::leftAndBack(const UpdateTarget &target, const BusView &bus) const
{
    if (target.path.isEmpty() || !m_left.contains(target.path))
        return false;
    return std::any_of(bus.devices.begin(), bus.devices.end(),
                       [&target](const DeviceAllInfo &device) { return target.sameKind(device); });
}

bool BusWatch::strangerOfKind(const UpdateTarget &target, const BusView &bus, bool byReceiverId) const
{
    return std::any_of(bus.devices.begin(), bus.devices.end(), [&](const DeviceAllInfo &device) {
        const QByteArray id = pairingIdOf(device);
        return target.sameKind(device) && !m_seen.value(device.devicePath).stayed
               && (!byReceiverId || target.receiverId.isEmpty() || id.isEmpty() || id == target.receiverId);
    });
}

bool BusWatch::adoptComeBack(UpdateTarget &target, const BusView &bus, bool elsewhere)
{
    if (m_writing || m_write < 0)
        return false;
    // A device known by its port comes back in that port, by the receiver
    // id it went by: another device of its kind that comes while it
    // restarts, elsewhere or by another id, or that came during its write,
    // is never it, whatever it runs. So does a device that waited in update
    // mode where its record names the port it was written in: the record
    // saw where the write stopped.
    if (!target.path.isEmpty() || !target.recordedPath.isEmpty()) {
        UpdateTarget inPort = target;
        inPort.path = target.path.isEmpty() ? target.recordedPath : target.path;
        const DeviceAllInfo *back = listedAt(inPort, bus.devices);
        const Sighting sighting = back ? m_seen.value(back->devicePath) : Sighting();
        if (back && !sighting.stayed && sighting.write == m_write && !sighting.during
            && pairingIdOf(*back) == target.receiverId) {
            target.path = inPort.path;
            m_seen[back->devicePath].stayed = true;
            return true;
        }
        // No read shows where a device waits in update mode: one moved
        // while it waited comes back elsewhere. Once it had its time to come
        // back into the port its record names, it is followed to the one
        // device of its kind that came back from the write by its receiver
        // id.
        if (!elsewhere || !target.path.isEmpty() || target.receiverId.isEmpty())
            return false;
    }
    // Where it waited in update mode no port tells: a device of its kind
    // that came while it was written may be the one
    // that comes back, or stand where it will: neither can be told.
    // One that told no ids may be of its kind.
    for (const Arrival &came : qAsConst(m_cameDuring)) {
        if (came.answered ? target.sameKind(came.device) : (came.device.isWired != 0) != target.isReceiver())
            return false;
    }
    const DeviceAllInfo *back = nullptr;
    for (const DeviceAllInfo &device : bus.devices) {
        const Sighting sighting = m_seen.value(device.devicePath);
        if (!target.sameKind(device) || sighting.stayed || sighting.write != m_write || sighting.during
            || (!target.receiverId.isEmpty() && pairingIdOf(device) != target.receiverId))
            continue;
        if (back)
            return false;
        back = &device;
    }
    if (!back)
        return false;
    target.path = back->devicePath;
    target.receiverId = pairingIdOf(*back);
    m_seen[back->devicePath].stayed = true;
    return true;
}

TargetReport readBackTarget(const UpdateTarget &target, const BusView &bus, const DeviceAllInfo *known)
{
    if (known) {
        // A device that tells no version has not answered yet.
        if (known->usbVersion.isEmpty())
            return TargetReport::Missing;
        return runsImage(target, *known) ? TargetReport::Right : TargetReport::OtherVersion;
    }
    // Not known: whether something waits in update mode is what the count
    // says (an unanswered count may be it).
    return bus.waitingFor(target.image) != 0 ? TargetReport::InUpdateMode : TargetReport::Missing;
}

UpdaterChoice updaterChoice(const UpdateTarget &target, const BusView &bus, const DeviceAllInfo *known)
{
    const int waiting = bus.waitingFor(target.image);
    if (waiting < 0)
        return UpdaterChoice::NoAnswer;
    if (target.waiting)
        return waiting == 0 ? UpdaterChoice::Absent : waiting == 1 ? UpdaterChoice::Target : UpdaterChoice::Several;
    // A device waiting in update mode takes any image that fits it first.
    if (waiting > 0)
        return waiting == 1 ? UpdaterChoice::AnotherWaiting : UpdaterChoice::Several;
    const DeviceAllInfo *taker = nullptr;
    int takers = 0;
    for (const DeviceAllInfo &device : bus.devices) {
        if (target.imageFits(device)) {
            taker = &device;
            ++takers;
        }
    }
    // A device of the image's kind that told no ids may be one it fits.
    for (const DeviceAllInfo &device : bus.unanswered)
        takers += (device.isWired != 0) != target.isReceiver() ? 1 : 0;
    if (takers == 0)
        return UpdaterChoice::Absent;
    if (takers > 1)
        return UpdaterChoice::Several;
    if (!taker)
        return UpdaterChoice::NoAnswer;
    if (taker == known)
        return UpdaterChoice::Target;
    // At its own path but not known: it left the bus since, and what is
    // there now may be another.
    return taker->devicePath == target.path ? UpdaterChoice::Absent : UpdaterChoice::Another;
}

QString groupOfMid(int mid)
{
    const int total = configuredDeviceTotal();
    for (int k = 0; k < total; ++k) {
        if (modelMid(driveGroup(k)) == mid)
            return driveGroup(k);
    }
    return QString();
}

UpdateTarget kindWithImage(int deviceCode, int receiverClass, int cid, int mid, const FirmwareShelf &shelf,
                           const ProductModels &product)
{
    UpdateTarget target;
    target.deviceCode = deviceCode;
    target.receiverClass = receiverClass;
    target.cid = cid;
    target.mid = mid;
    const QString model =
        deviceCode == kMouseDeviceCode ? product.mouseModel(mid) : product.receiverModel(mid, receiverClass);
    target.image =
        shelfImageFor(shelf, FirmwareSearchMode::RepairTwin, u8(deviceCode), QString(), model, u8(cid), u8(mid));
    return target;
}

UpdateTarget targetWithImage(int deviceCode, int receiverClass, int cid, int mid)
{
    return kindWithImage(deviceCode, receiverClass, cid, mid, readFirmwareShelf(), readProductModels());
}

QList<UpdateTarget> productKinds(const FirmwareShelf &shelf, const ProductModels &product, int mid)
{
    QList<UpdateTarget> kinds;
    for (const ProductModels::Model &model : product.models) {
        if (mid >= 0 && model.mid != mid)
            continue;
        for (int i = 0; i < kReceiverClassCount; ++i)
            kinds << kindWithImage(kReceiverDeviceCode, receiverClassAt(i), product.cid, model.mid, shelf, product);
        kinds << kindWithImage(kMouseDeviceCode, 0, product.cid, model.mid, shelf, product);
    }
    return kinds;
}

// ---- The failure record ---------------------------------------------------------------

RecordView readRecordView()
{
    RecordView view;
    view.present = !readUpdateFailInfo().isEmpty();
    const QStringList record = readUpdateFailFields();
    int fields[4] = {};
    for (int i = 0; i < record.size(); ++i) {
        bool number = false;
        fields[i] = record.at(i).toInt(&number, 10);
        // A field that is no number makes the whole record unreadable.
        if (!number)
            return view;
    }
    if (record.isEmpty() || (fields[0] != kMouseDeviceCode && fields[0] != kReceiverDeviceCode))
        return view;
    UpdateTarget &recorded = view.device;
    recorded.deviceCode = fields[0];
    recorded.receiverClass = fields[1];
    recorded.cid = fields[2];
    recorded.mid = fields[3];
    recorded.fromRecord = true;
    const RecordedDevice which = readUpdateFailDevice();
    recorded.path = which.path;
    recorded.receiverId = which.receiverId;
    return view;
}

namespace {

// A mouse or a receiver of a model and class the product has: a mouse's
// class is that of the receiver it was updated beside, or none.
bool recordReadable(const UpdateTarget &recorded, const ProductModels &product)
{
    if (recorded.deviceCode == 0 || recorded.cid != product.cid
        || std::none_of(product.models.begin(), product.models.end(),
                        [&recorded](const ProductModels::Model &model) { return model.mid == recorded.mid; }))
        return false;
    const bool hasClass = !product.receiverModel(recorded.mid, recorded.receiverClass).isEmpty();
    return hasClass || (!recorded.isReceiver() && recorded.receiverClass == 0);
}

bool sameRecordedDevice(const RecordView &record, const UpdateTarget &target)
{
    if (!sameTargetKind(record.device, target))
        return false;
    if (target.fromRecord)
        return true;
    // Only a record that names its device by its path knows which device
    // of its kind it is.
    return !record.device.path.isEmpty() && record.device.path == target.path;
}

// Whether a device a write was recorded for is of the target's kind.
bool writtenOfKind(const WrittenDevice &written, const UpdateTarget &target)
{
    UpdateTarget kind;
    kind.deviceCode = written.record.value(0).toInt();
    kind.receiverClass = written.record.value(1).toInt();
    kind.cid = written.record.value(2).toInt();
    kind.mid = written.record.value(3).toInt();
    return sameTargetKind(kind, target);
}

// How many devices whose writes stopped are kept: the latest.
const int kWrittenDevicesKept = 8;

// Drops the devices a write was recorded for that are gone from the traces.
void dropWrittenDevices(const std::function<bool(const WrittenDevice &)> &gone)
{
    QList<WrittenDevice> devices = readUpdateWrittenDevices();
    const int before = devices.size();
    devices.erase(std::remove_if(devices.begin(), devices.end(), gone), devices.end());
    if (devices.size() != before)
        writeUpdateWrittenDevices(devices);
}

// The target's write is recorded: by the name the record gives it, kept
// beside the record until the device is back.
void keepWrittenDevice(const UpdateTarget &target, const QString &path, const QByteArray &receiverId)
{
    if (path.isEmpty() && receiverId.isEmpty())
        return;
    dropWrittenDevices([&](const WrittenDevice &w) { return w.device.path == path && w.device.receiverId == receiverId; });
    QList<WrittenDevice> devices = readUpdateWrittenDevices();
    WrittenDevice written;
    written.record = parseUpdateFailInfo(formatUpdateFailInfo(target.deviceCode, target.receiverClass, target.cid, target.mid));
    written.device.path = path;
    written.device.receiverId = receiverId;
    devices << written;
    writeUpdateWrittenDevices(devices.mid(std::max(0, int(devices.size()) - kWrittenDevicesKept)));
}

// The one device of the kind a write stopped on, named as that write left
// it: where it was written, by the receiver id it went by. Of two, which
// one waits nothing tells: none.
RecordedDevice stoppedWriteOf(const UpdateTarget &kind)
{
    QList<WrittenDevice> written = readUpdateWrittenDevices();
    written.erase(std::remove_if(written.begin(), written.end(),
                                 [&kind](const WrittenDevice &w) { return !writtenOfKind(w, kind); }),
                  written.end());
    return written.size() == 1 ? written.first().device : RecordedDevice();
}

// A target that is the recorded device and is not known by a path of its
// own yet keeps what the record says of it; a record that names none (an
// earlier version's) takes the name of the write that stopped on it.
RecordedDevice nameOf(const UpdateTarget &target)
{
    if (target.fromRecord && target.path.isEmpty()) {
        const RecordedDevice recorded = readUpdateFailDevice();
        return recorded.path.isEmpty() && recorded.receiverId.isEmpty() ? stoppedWriteOf(target) : recorded;
    }
    RecordedDevice named;
    named.path = target.path;
    named.receiverId = target.receiverId;
    return named;
}

void writeRecordOf(const UpdateTarget &target)
{
    const RecordedDevice named = nameOf(target);
    writeUpdateFailInfo(target.deviceCode, target.receiverClass, target.cid, target.mid);
    writeUpdateFailDevice(named.path, named.receiverId);
    keepWrittenDevice(target, named.path, named.receiverId);
}

// The class of a receiver listed with this model id, for the record of a
// mouse beside it; 0 when none is.
int listedReceiverClass(const QList<DeviceAllInfo> &devices, int mid)
{
    for (const DeviceAllInfo &device : devices) {
        if (!device.isWired && device.mid == mid && receiverClassOfLink(device.linkType) != 0)
            return receiverClassOfLink(device.linkType);
    }
    return 0;
}

// A device a write stopped on, listed in its port by its receiver id, is
// back: it waits nowhere.
bool listedBack(const BusView &bus, const QString &path, const QByteArray &receiverId)
{
    return std::any_of(bus.devices.begin(), bus.devices.end(), [&](const DeviceAllInfo &device) {
        return device.devicePath == path && pairingIdOf(device) == receiverId;
    });
}

// A record whose device is listed in its port by its receiver id, beside
// one of its kind that waits, names a device that waits nowhere: the write
// that stopped on the waiting one names it instead.
void renameRecordOfListedDevice(const RecordView &record, const BusView &bus, const FirmwareShelf &shelf,
                                const ProductModels &product)
{
    const UpdateTarget &recorded = record.device;
    const QByteArray image =
        kindWithImage(recorded.deviceCode, recorded.receiverClass, recorded.cid, recorded.mid, shelf, product).image;
    if (recorded.path.isEmpty() || !listedBack(bus, recorded.path, recorded.receiverId) || image.isEmpty() || bus.waitingFor(image) <= 0)
        return;
    const RecordedDevice named = stoppedWriteOf(recorded);
    writeUpdateFailDevice(named.path, named.receiverId);
}

// With no record: the first device of the product found waiting in update
// mode for an image of "bin", receivers before the mouse. Which device of
// its model it is, nothing tells.
bool recordWaitingDevice(const BusView &bus, const FirmwareShelf &shelf, const ProductModels &product)
{
    for (UpdateTarget &target : productKinds(shelf, product)) {
        if (target.image.isEmpty() || bus.waitingFor(target.image) <= 0)
            continue;
        if (!target.isReceiver())
            target.receiverClass = listedReceiverClass(bus.devices, target.mid);
        const RecordedDevice named = stoppedWriteOf(target);
        target.path = named.path;
        target.receiverId = named.receiverId;
        writeRecordOf(target);
        return true;
    }
    return false;
}

} // namespace

bool recordStands(const RecordView &record, const BusView &bus, const FirmwareShelf &shelf,
                  const ProductModels &product)
{
    if (!record.present || !recordReadable(record.device, product))
        return false;
    UpdateTarget kind = record.device;
    kind.image = kindWithImage(kind.deviceCode, kind.receiverClass, kind.cid, kind.mid, shelf, product).image;
    // Without an image to compare with, the user's repair decides.
    if (kind.image.isEmpty())
        return true;
    // A count the library does not give may be a device that waits.
    if (bus.waitingFor(kind.image) != 0)
        return true;
    return std::any_of(bus.devices.begin(), bus.devices.end(), [&kind](const DeviceAllInfo &device) {
        return kind.sameKind(device) && firmwareNewFor(kind.imageVersion(), device.usbVersion);
    });
}

bool recordedDeviceShown(const RecordView &record, const QList<DeviceAllInfo> &devices)
{
    // A path names a port, not a device: only a receiver id other than
    // the recorded one tells that a device of its kind is another.
    const UpdateTarget &recorded = record.device;
    return std::any_of(devices.begin(), devices.end(), [&recorded](const DeviceAllInfo &device) {
        const QByteArray id = pairingIdOf(device);
        return recorded.sameKind(device)
               && (recorded.receiverId.isEmpty() || id.isEmpty() || id == recorded.receiverId);
    });
}

bool settleUpdateFailRecord()
{
    const QString stored = readUpdateFailInfo();
    const BusView bus = readBus();
    const FirmwareShelf shelf = readFirmwareShelf();
    const ProductModels product = readProductModels();
    dropWrittenDevices([&bus](const WrittenDevice &w) { return listedBack(bus, w.device.path, w.device.receiverId); });
    if (!stored.isEmpty()) {
        const RecordView record = readRecordView();
        if (recordStands(record, bus, shelf, product)) {
            renameRecordOfListedDevice(record, bus, shelf, product);
            return true;
        }
        if (!recordReadable(record.device, product))
            qCDebug(lcDiagnostics) << "update failure record" << stored << "names no device of the product: removed";
        removeUpdateFailInfo();
    }
    return recordWaitingDevice(bus, shelf, product);
}

bool recordUnfinishedTarget(const UpdateTarget &target)
{
    const RecordView record = readRecordView();
    if (record.device.deviceCode != 0 && !sameRecordedDevice(record, target)
        && recordStands(record, readBus(), readFirmwareShelf(), readProductModels())) {
        // Its name is kept all the same, for when that record has gone.
        const RecordedDevice named = nameOf(target);
        keepWrittenDevice(target, named.path, named.receiverId);
        return false;
    }
    writeRecordOf(target);
    return true;
}

bool forgetRecordOf(const UpdateTarget &target)
{
    // The device is back: no write of it stopped.
    dropWrittenDevices([&target](const WrittenDevice &w) {
        return writtenOfKind(w, target) && w.device.receiverId == target.receiverId
               && (target.fromRecord || w.device.path == target.path);
    });
    const RecordView record = readRecordView();
    if (record.device.deviceCode == 0 || !sameRecordedDevice(record, target))
        return false;
    removeUpdateFailInfo();
    return true;
}
