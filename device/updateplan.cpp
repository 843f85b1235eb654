#include "updateplan.h"

#include "devicesearch.h"
#include "firmwareimage.h"
#include "linktable.h"

#include <algorithm>

int UpdatePlan::indexOf(int deviceCode) const
{
    for (int i = 0; i < targets.size(); ++i) {
        if (targets.at(i).deviceCode == deviceCode)
            return i;
    }
    return -1;
}

PlanSources readPlanSources()
{
    return {readFirmwareShelf(), readProductModels()};
}

namespace {

UpdatePlan refused(UpdateReason reason, int receiverClass = 0)
{
    UpdatePlan plan;
    plan.reason = reason;
    plan.receiverClass = receiverClass;
    return plan;
}

UpdateReason missingImageReason(int deviceCode)
{
    return deviceCode == kReceiverDeviceCode ? UpdateReason::NoReceiverImage : UpdateReason::NoMouseImage;
}

QString modelOf(const PlanSources &sources, int deviceCode, int mid, int receiverClass)
{
    return deviceCode == kMouseDeviceCode ? sources.product.mouseModel(mid)
                                          : sources.product.receiverModel(mid, receiverClass);
}

UpdateTarget ofKind(const PlanSources &sources, int deviceCode, int receiverClass, int cid, int mid)
{
    return kindWithImage(deviceCode, receiverClass, cid, mid, sources.images, sources.product);
}

// A listed receiver or mouse on its cable as a target, with the image "bin"
// holds for it against the version it reports (none: no image).
UpdateTarget listedDeviceTarget(const PlanSources &sources, const DeviceAllInfo &device, int deviceCode,
                                int receiverClass, FirmwareSearchMode mode)
{
    UpdateTarget target;
    target.deviceCode = deviceCode;
    target.receiverClass = receiverClass;
    target.cid = device.cid;
    target.mid = device.mid;
    target.path = device.devicePath;
    target.receiverId = pairingIdOf(device);
    target.version = device.usbVersion;
    // A device whose version is not known is not written: every image
    // would look new to it.
    if (!device.usbVersion.isEmpty())
        target.image = shelfImageFor(sources.images, mode, u8(deviceCode), device.usbVersion,
                                     modelOf(sources, deviceCode, device.mid, receiverClass), u8(device.cid),
                                     u8(device.mid));
    return target;
}

int receiverClassOf(const DeviceAllInfo &device)
{
    return device.isWired ? 0 : receiverClassOfLink(device.linkType);
}

// The other part of the product a repair pairs the recorded device with: the
// mouse on its cable for a receiver's record, the receiver for a mouse's;
// null when none of the model is listed.
const DeviceAllInfo *otherPartListed(const QList<DeviceAllInfo> &devices, const UpdateTarget &recorded)
{
    for (const DeviceAllInfo &device : devices) {
        if (device.mid == recorded.mid && (device.isWired != 0) == recorded.isReceiver())
            return &device;
    }
    return nullptr;
}

// Whether a device of a kind "bin" holds no image for waits in update
// mode: no image to count with, it is counted by its kind's header alone.
bool waitsWithoutImage(const UpdateTarget &kind, const BusView &bus, const PlanSources &sources)
{
    return kind.image.isEmpty() && kindWaitsInUpdateMode(kind, bus, sources);
}

// How many devices wait in update mode for the image, as a reason when
// they cannot be written: none or one can, several cannot be told apart, an
// unanswered count tells nothing.
UpdateReason waitingReason(int count)
{
    return count < 0 ? UpdateReason::NoAnswer : count > 1 ? UpdateReason::SameDevice : UpdateReason::None;
}

// The devices of the product waiting in update mode for an image of "bin",
// of one model (`mid`) or of every model (-1): they are repaired before any
// listed device is written, whatever the record names; the record's kind,
// then its model, come first. A listed receiver of the class (`rivals`)
// would take a waiting receiver's image too: nothing can be told apart. A
// kind without an image cannot be written: one of it that waits, counted by
// its kind's header alone, is the plan's missing image.
UpdateReason addWaitingTargets(UpdatePlan &plan, const BusView &bus, const RecordView &record,
                               const PlanSources &sources, int mid, const QList<DeviceAllInfo> *rivals)
{
    const UpdateTarget &recorded = record.device;
    QList<UpdateTarget> kinds = productKinds(sources.images, sources.product, mid);
    const auto rank = [&recorded](const UpdateTarget &kind) {
        return sameTargetKind(kind, recorded) ? 0 : kind.mid == recorded.mid ? 1 : 2;
    };
    std::stable_sort(kinds.begin(), kinds.end(),
                     [&rank](const UpdateTarget &a, const UpdateTarget &b) { return rank(a) < rank(b); });
    QList<QByteArray> asked;
    for (UpdateTarget &kind : kinds) {
        if (!plan.missingImage && waitsWithoutImage(kind, bus, sources))
            plan.missingImage = kind.deviceCode;
        if (kind.image.isEmpty() || asked.contains(kind.image))
            continue;
        asked << kind.image;
        const int count = bus.waitingFor(kind.image);
        if (waitingReason(count) != UpdateReason::None)
            return waitingReason(count);
        if (count == 0)
            continue;
        // A listed receiver of the class beside one that waits: two
        // receivers are plugged in, one of which waits.
        if (kind.isReceiver() && rivals
            && std::any_of(rivals->begin(), rivals->end(),
                           [&kind](const DeviceAllInfo &d) { return kind.sameKind(d); }))
            return UpdateReason::MultiDongle;
        // Where it waits, no path says which device it is; one of the
        // record's kind is taken for the recorded one, and comes back from
        // its write where the record saw it written.
        kind.waiting = true;
        kind.fromRecord = sameTargetKind(kind, recorded);
        // A port another device holds now is not where it waits.
        const auto holds = [&recorded](const DeviceAllInfo &d) { return d.devicePath == recorded.path; };
        if (kind.fromRecord && std::none_of(bus.devices.begin(), bus.devices.end(), holds)
            && std::none_of(bus.unanswered.begin(), bus.unanswered.end(), holds)) {
            kind.recordedPath = recorded.path;
            kind.receiverId = recorded.receiverId;
        }
        if (!kind.isReceiver())
            kind.receiverClass = kind.fromRecord ? recorded.receiverClass : plan.receiverClass;
        plan.targets << kind;
    }
    return UpdateReason::None;
}

// The devices of the card: the chosen one and those of the other kind
// beside it, never another of its own kind.
BusView cardDevices(const BusView &bus, const DeviceAllInfo &selected)
{
    BusView page = bus;
    page.devices.clear();
    for (const DeviceAllInfo &device : bus.devices) {
        if (device.devicePath == selected.devicePath || device.isWired != selected.isWired)
            page.devices << device;
    }
    return page;
}

} // namespace

UpdatePlan planSettingsUpdate(const BusView &bus, const DeviceAllInfo &selected, const QByteArray &cardReceiverId,
                              const RecordView &record, const PlanSources &sources)
{
    const QList<DeviceAllInfo> &listed = bus.devices;
    if (listed.isEmpty())
        return refused(UpdateReason::Error);
    if (listed.size() >= 3) {
        // Three or more: several mice on their cables, else several receivers.
        const auto wired = std::count_if(listed.begin(), listed.end(), [](const DeviceAllInfo &d) { return d.isWired != 0; });
        return refused(wired >= 2 ? UpdateReason::MultiMouse : UpdateReason::MultiDongle);
    }
    // From a receiver's card the mouse on the cable must be that receiver's
    // own: one paired with another receiver is someone else's, also in the
    // port of the receiver's mouse the page followed onto its cable.
    if (!cardReceiverId.isEmpty()) {
        for (const DeviceAllInfo &device : listed) {
            const QByteArray pairedWith = pairingIdOf(device);
            if (device.isWired && !pairedWith.isEmpty() && pairedWith != cardReceiverId)
                return refused(UpdateReason::ForeignMouse, receiverClassOfLink(selected.linkType));
        }
    }
    // A device of the card's model waiting in update mode is repaired
    // first, whatever the record names; then each device of the card whose
    // image is new.
    const BusView card = cardDevices(bus, selected);
    UpdatePlan plan;
    for (const DeviceAllInfo &device : card.devices)
        plan.receiverClass = device.isWired ? plan.receiverClass : receiverClassOf(device);
    const UpdateReason waiting = addWaitingTargets(plan, card, record, sources, selected.mid, &card.devices);
    if (waiting != UpdateReason::None)
        return refused(waiting, plan.receiverClass);
    if (!plan.targets.isEmpty()) {
        if (!plan.receiverClass)
            plan.receiverClass = plan.targets.first().receiverClass;
        for (const DeviceAllInfo &device : card.devices) {
            const int code = device.isWired ? kMouseDeviceCode : kReceiverDeviceCode;
            // A device of the card that tells no version cannot be
            // compared: nothing starts until it answers.
            if (device.mid == selected.mid && device.usbVersion.isEmpty())
                return refused(UpdateReason::Error, plan.receiverClass);
            const int receiverClass = device.isWired ? plan.receiverClass : receiverClassOf(device);
            const UpdateTarget target =
                listedDeviceTarget(sources, device, code, receiverClass, FirmwareSearchMode::ChooseForUpdate);
            if (device.mid == selected.mid && !target.image.isEmpty())
                plan.targets << target;
        }
        return plan;
    }
    // A device of the card's model waits for an image "bin" does not hold:
    // its firmware file is what is missing, not the device.
    if (plan.missingImage)
        return refused(missingImageReason(plan.missingImage), plan.receiverClass);
    // A record of the card's model whose kind has no image, with no device
    // of that kind listed: the recorded device waits where no count can
    // find it, and its firmware file is what is missing, not the device.
    const UpdateTarget &recorded = record.device;
    const bool recordedKindListed = std::any_of(listed.begin(), listed.end(),
                                                [&recorded](const DeviceAllInfo &d) { return recorded.sameKind(d); });
    if (recorded.deviceCode && recorded.mid == selected.mid && !recordedKindListed
        && ofKind(sources, recorded.deviceCode, recorded.receiverClass, recorded.cid, recorded.mid).image.isEmpty())
        return refused(missingImageReason(recorded.deviceCode), recorded.receiverClass);
    if (listed.size() == 1) {
        // A record of the card's model whose kind has no image keeps its
        // repair's missing file.
        if (recorded.deviceCode && recorded.mid == selected.mid
            && ofKind(sources, recorded.deviceCode, recorded.receiverClass, recorded.cid, recorded.mid).image.isEmpty())
            return refused(missingImageReason(recorded.deviceCode), recorded.receiverClass);
        if (listed.first().isWired)
            return refused(UpdateReason::NoReceiver);
        // A receiver whose page shows the mouse it reaches: that mouse is
        // there, only not on its cable.
        const bool reached = selected.devicePath == listed.first().devicePath && selected.online
                             && !selected.mouseVersion.isEmpty();
        return refused(reached ? UpdateReason::MouseOffCable : UpdateReason::NoCable);
    }

    // An update: the receiver and the mouse on its cable are listed.
    const DeviceAllInfo &first = listed.at(0);
    const DeviceAllInfo &second = listed.at(1);
    if (!first.isWired && !second.isWired)
        return refused(UpdateReason::NoCable);
    if (first.mid != second.mid) {
        // Beside a chosen receiver the mouse on the cable is what does not
        // fit: it is not this receiver's mouse.
        const bool mouseBesideReceiver = first.isWired != second.isWired && !selected.isWired;
        return refused(mouseBesideReceiver ? UpdateReason::ForeignMouse : UpdateReason::NoReceiver);
    }
    // The card's own device is one of the two.
    if (std::none_of(listed.begin(), listed.end(),
                     [&selected](const DeviceAllInfo &d) { return d.devicePath == selected.devicePath; }))
        return refused(selected.isWired ? UpdateReason::NoCable : UpdateReason::NoReceiver);
    // The receiver must report a paired mouse and have a class.
    const auto receiverIt = std::find_if(listed.begin(), listed.end(), [](const DeviceAllInfo &d) {
        return !d.isWired && !d.subDevices.isEmpty() && receiverClassOfLink(d.linkType) != 0;
    });
    if (receiverIt == listed.end())
        return refused(UpdateReason::NoReceiver);
    const DeviceAllInfo &receiver = *receiverIt;
    const DeviceAllInfo &mouse = &receiver == &first ? second : first;
    plan.receiverClass = receiverClassOfLink(receiver.linkType);
    // A device that tells no version cannot be compared: nothing starts
    // until it answers.
    if (receiver.usbVersion.isEmpty() || mouse.usbVersion.isEmpty())
        return refused(UpdateReason::Error, plan.receiverClass);
    const UpdateTarget receiverTarget = listedDeviceTarget(sources, receiver, kReceiverDeviceCode, plan.receiverClass,
                                                           FirmwareSearchMode::ChooseForUpdate);
    // A mouse's record names the class of the receiver it was updated beside.
    const UpdateTarget mouseTarget = listedDeviceTarget(sources, mouse, kMouseDeviceCode, plan.receiverClass,
                                                        FirmwareSearchMode::ChooseForUpdate);
    // A file that fits but is not a whole image is not offered; the user
    // learns that it cannot be used rather than that the devices are up to
    // date: beside the other part's update, at the run's end.
    const u8 cid = u8(receiver.cid), mid = u8(receiver.mid);
    const bool receiverFileBroken =
        receiverTarget.image.isEmpty()
        && brokenImageOnShelf(sources.images, kReceiverDeviceCode,
                              sources.product.receiverModel(receiver.mid, plan.receiverClass), cid, mid,
                              receiver.usbVersion);
    const bool mouseFileBroken = mouseTarget.image.isEmpty()
                                 && brokenImageOnShelf(sources.images, kMouseDeviceCode,
                                                       sources.product.mouseModel(receiver.mid), cid, mid,
                                                       mouse.usbVersion);
    for (const UpdateTarget &target : {receiverTarget, mouseTarget}) {
        if (!target.image.isEmpty())
            plan.targets << target;
        else if (target.isReceiver() ? receiverFileBroken : mouseFileBroken)
            plan.missingImage = target.deviceCode;
    }
    if (plan.targets.isEmpty())
        return refused(plan.missingImage ? UpdateReason::FileError : UpdateReason::VersionNew, plan.receiverClass);
    // The part with the damaged file is named, not written.
    if (plan.missingImage)
        plan.unreachable << (plan.missingImage == kReceiverDeviceCode ? receiverTarget : mouseTarget);
    return plan;
}

UpdatePlan planRepair(const BusView &bus, const RecordView &record, const PlanSources &sources)
{
    if (!record.present)
        return UpdatePlan();
    const UpdateTarget &recorded = record.device;
    if (recorded.deviceCode == 0)
        return refused(UpdateReason::Error);
    const QList<DeviceAllInfo> &found = bus.devices;
    // Several mice on their cables or several receivers of the recorded
    // model: the user keeps one. A device of another model is no obstacle.
    int wired = 0, wireless = 0;
    for (const DeviceAllInfo &device : found) {
        if (device.mid == recorded.mid)
            (device.isWired ? wired : wireless) += 1;
    }
    if (wired >= 2)
        return refused(UpdateReason::MultiMouse);
    if (wireless >= 2)
        return refused(UpdateReason::MultiDongle);
    UpdatePlan plan;
    plan.receiverClass = recorded.receiverClass;
    const UpdateReason waiting = addWaitingTargets(plan, bus, record, sources, -1, &found);
    if (waiting != UpdateReason::None)
        return refused(waiting, plan.receiverClass);
    const int otherCode = recorded.isReceiver() ? kMouseDeviceCode : kReceiverDeviceCode;
    // A kind "bin" holds no image for: its repair says the file is missing,
    // and it stands in no other device's way.
    if (ofKind(sources, recorded.deviceCode, recorded.receiverClass, recorded.cid, recorded.mid).image.isEmpty()) {
        plan.missingImage = recorded.deviceCode;
        return plan.targets.isEmpty() ? refused(missingImageReason(recorded.deviceCode), plan.receiverClass) : plan;
    }
    const bool somethingWaits = !plan.targets.isEmpty();
    // Then the devices of the recorded model on the bus, as without a
    // record: each whose image differs, unless one of its kind waits.
    for (const DeviceAllInfo &device : found) {
        const int code = device.isWired ? kMouseDeviceCode : kReceiverDeviceCode;
        // A waiting device of another model is not of its kind.
        const bool kindWaits = std::any_of(plan.targets.begin(), plan.targets.end(), [&](const UpdateTarget &t) {
            return t.deviceCode == code && t.mid == device.mid;
        });
        if (device.mid != recorded.mid || kindWaits)
            continue;
        if (device.usbVersion.isEmpty())
            return refused(UpdateReason::Error, plan.receiverClass);
        const UpdateTarget listed = listedDeviceTarget(sources, device, code,
                                                       device.isWired ? plan.receiverClass : receiverClassOf(device),
                                                       FirmwareSearchMode::RepairTwin);
        if (!listed.image.isEmpty())
            plan.targets << listed;
    }
    // The recorded device the bus does not show, nor one of its kind
    // waiting: it is asked for, and the run names it beside what it wrote.
    if (!std::any_of(plan.targets.begin(), plan.targets.end(),
                     [&recorded](const UpdateTarget &t) { return t.waiting && sameTargetKind(t, recorded); })
        && !recordedDeviceShown(record, found)) {
        if (plan.targets.isEmpty())
            return refused(recorded.isReceiver() ? UpdateReason::NoReceiver : UpdateReason::NoCable,
                           plan.receiverClass);
        UpdateTarget away = recorded;
        away.path.clear();
        away.image = ofKind(sources, recorded.deviceCode, recorded.receiverClass, recorded.cid, recorded.mid).image;
        plan.unreachable << away;
    }
    // The other part of the product must be listed too, unless its image
    // is missing or a device waits to be repaired (it may be that part).
    // A mouse's record that names no receiver class (none was listed beside
    // it) asks for no receiver, nor for its image.
    const DeviceAllInfo *other = otherPartListed(found, recorded);
    const bool otherKnown = recorded.isReceiver() || recorded.receiverClass != 0;
    if (!other && otherKnown && ofKind(sources, otherCode, recorded.receiverClass, recorded.cid, recorded.mid).image.isEmpty())
        plan.missingImage = otherCode;
    else if (!other && !somethingWaits)
        return refused(recorded.isReceiver() ? UpdateReason::NoCable : UpdateReason::NoReceiver, plan.receiverClass);
    if (plan.targets.isEmpty())
        return refused(plan.missingImage ? missingImageReason(plan.missingImage) : UpdateReason::NoDevice,
                       plan.receiverClass);
    return plan;
}

UpdatePlan planAutomaticUpdate(const BusView &bus, const RecordView &record, const QString &keptMouseVersion,
                               const PlanSources &sources)
{
    if (bus.devices.size() != 1)
        return refused(UpdateReason::NoDevice);
    const DeviceAllInfo &device = bus.devices.first();
    UpdatePlan plan;
    plan.receiverClass = receiverClassOf(device);
    if (device.usbVersion.isEmpty())
        return refused(UpdateReason::Error, plan.receiverClass);
    const UpdateTarget receiver =
        listedDeviceTarget(sources, device, kReceiverDeviceCode, plan.receiverClass, FirmwareSearchMode::RepairTwin);
    // The mouse paired with the shown receiver, to be written on its cable.
    UpdateTarget mouse;
    mouse.deviceCode = kMouseDeviceCode;
    mouse.receiverClass = plan.receiverClass;
    mouse.cid = device.cid;
    mouse.mid = device.mid;
    mouse.image = shelfImageFor(sources.images, FirmwareSearchMode::RepairTwin, kMouseDeviceCode, keptMouseVersion,
                                sources.product.mouseModel(device.mid), u8(device.cid), u8(device.mid));
    if (receiver.image.isEmpty() && mouse.image.isEmpty())
        return refused(UpdateReason::FileError, plan.receiverClass);
    // A device of the model that waits in update mode is written first: no
    // device is updated while another one waits.
    const UpdateReason waiting = addWaitingTargets(plan, bus, record, sources, device.mid, nullptr);
    if (waiting != UpdateReason::None)
        return refused(waiting, plan.receiverClass);
    // What it offers: the receiver, and the mouse only when both are new.
    if (!receiver.image.isEmpty() && !device.isWired) {
        plan.targets << receiver;
        if (!mouse.image.isEmpty())
            plan.targets << mouse;
    }
    if (plan.targets.isEmpty())
        return refused(UpdateReason::FileError, plan.receiverClass);
    return plan;
}

bool kindWaitsInUpdateMode(const UpdateTarget &kind, const BusView &bus, const PlanSources &sources)
{
    const QString model = modelOf(sources, kind.deviceCode, kind.mid, kind.receiverClass);
    return !model.isEmpty()
           && bus.waitingFor(firmwareKindHeader(u8(kind.deviceCode), u8(kind.cid), u8(kind.mid), model)) > 0;
}

int kindWaitingWithoutImage(const BusView &bus, const PlanSources &sources)
{
    for (const UpdateTarget &kind : productKinds(sources.images, sources.product)) {
        if (waitsWithoutImage(kind, bus, sources))
            return kind.deviceCode;
    }
    return 0;
}
