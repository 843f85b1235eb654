/*
 * Decides which firmware updates the selected device may take, from the product configuration's
 * CID, MID and model keys and from the versions the devices report. selectedFirmware() picks the
 * receiver and mouse versions; firmwareUpdateAvailable() checks each one against the firmware
 * images. The results are kept in g_update210Available (mouse) and g_update211Available
 * (receiver), which the later calls set or clear. checkDeviceFirmware() runs before a device is
 * opened. It fills the image lists and turns what it finds into one FirmwareOffer.
 */
#include "updatedecision.h"

#include "HIDUsb.h"
#include "configsettings.h"
#include "deviceenumeration.h"
#include "devicestate.h"
#include "firmwareimage.h"
#include "globals.h"
#include "linktable.h"
#include "mouseversion.h"

#include <QFile>
#include <QFileInfo>

namespace {

QString configText(const QString &group, const QString &key)
{
    // Every configuration lookup in this file goes through this one singleton read, so each value
    // is the setting's current text.
    return ConfigSettings::instance()->readString(group, key);
}

} // namespace

QString receiverModelOf(const QString &group, int receiverClass)
{
    // A class with no key gives an empty model, and the settings are not read.
    const char *key = receiverModelKeyOfClass(receiverClass);
    return key ? configText(group, QLatin1String(key)) : QString();
}

QString mouseModelOf(const QString &group)
{
    return configText(group, QStringLiteral("MM"));
}

int productCid()
{
    // Parsed as decimal: "12" gives 12, and text that is not a number gives 0.
    return configText(QStringLiteral("Option"), QStringLiteral("CID")).toInt(nullptr, 10);
}

int modelMid(const QString &group)
{
    return configText(group, QStringLiteral("MID")).toInt(nullptr, 10);
}

QString ProductModels::mouseModel(int mid) const
{
    // The first model with this MID wins, so a later group with the same MID is never seen.
    for (const Model &model : models) {
        if (model.mid == mid)
            return model.mouse;
    }
    return QString();
}

QString ProductModels::receiverModel(int mid, int receiverClass) const
{
    // The search stops at the first model whose MID matches. An unknown class then gives an empty
    // name instead of looking at further models.
    const int index = receiverClassIndex(receiverClass);
    for (const Model &model : models) {
        if (model.mid == mid)
            return index < 0 ? QString() : model.receivers[index];
    }
    return QString();
}

static_assert(kReceiverClassCount == 4, "a model names one receiver model a class");

ProductModels readProductModels()
{
    ProductModels product;
    product.cid = productCid();
    const int total = configuredDeviceTotal();
    // Models follow the order of the configured drive groups, one per index from 0 to the total
    // minus one.
    for (int k = 0; k < total; ++k) {
        ProductModels::Model model;
        const QString group = driveGroup(k);
        model.mid = modelMid(group);
        model.mouse = mouseModelOf(group);
        // Each class slot gets the group's model for that class, or an empty name when the class
        // has no key.
        for (int i = 0; i < kReceiverClassCount; ++i)
            model.receivers[i] = receiverModelOf(group, receiverClassAt(i));
        product.models << model;
    }
    return product;
}

const DeviceAllInfo *receiverBesideMouse()
{
    const auto isReceiver = [](const DeviceAllInfo &entry) { return !entry.isWired; };
    // With exactly two entries (such as a wired mouse and a receiver), only a receiver that lists
    // sub-devices counts.
    if (g_deviceList.size() == 2) {
        for (const DeviceAllInfo &entry : qAsConst(g_deviceList)) {
            if (isReceiver(entry) && !entry.subDevices.isEmpty())
                return &entry;
        }
        return nullptr;
    }
    // Otherwise there must be exactly one receiver in the list: none, or a second one, gives null.
    const DeviceAllInfo *only = nullptr;
    for (const DeviceAllInfo &entry : qAsConst(g_deviceList)) {
        if (!isReceiver(entry))
            continue;
        if (only)
            return nullptr;
        only = &entry;
    }
    return only;
}

SelectedFirmware selectedFirmware()
{
    SelectedFirmware f;
    // A selected receiver reports its own version and class, and its mouse's version only while
    // that mouse is online.
    if (!g_selectedDevice.isWired) {
        f.receiverVersion = g_selectedDevice.usbVersion;
        if (g_selectedDevice.online)
            f.mouseVersion = g_selectedDevice.mouseVersion;
        f.receiverClass = receiverClassOfLink(g_selectedDevice.linkType);
        return f;
    }
    const DeviceAllInfo *receiver = receiverBesideMouse();
    // A wired mouse that is offline gives only its own usbVersion. Online, the receiver version
    // comes from the receiver beside it, or is empty when there is no such receiver.
    if (!g_selectedDevice.online) {
        f.receiverVersion = g_selectedDevice.usbVersion;
    } else {
        f.receiverVersion = receiver ? receiver->usbVersion : QString();
        f.mouseVersion = g_selectedDevice.mouseVersion;
    }
    // With no receiver beside the mouse, the class is 0.
    f.receiverClass = receiver ? receiverClassOfLink(receiver->linkType) : 0;
    return f;
}

QString selectedVersionOf(int deviceCode)
{
    const SelectedFirmware f = selectedFirmware();
    return deviceCode == kReceiverDeviceCode ? f.receiverVersion : f.mouseVersion;
}

int firmwareUpdateAvailable(int deviceCode, const QString &version, int receiverClass)
{
    const QString group = selectedDriveGroup();
    // Sets g_updateCid as a side effect, before the search.
    g_updateCid = productCid();
    const QString model = deviceCode == kMouseDeviceCode ? mouseModelOf(group) : receiverModelOf(group, receiverClass);
    // AnswerOnly with no list only asks whether a matching image exists. Only the low byte of the
    // CID and MID is passed, so a MID of 300 is searched as 44.
    return searchFirmwareImages(FirmwareSearchMode::AnswerOnly, u8(deviceCode), version, model,
                                u8(g_updateCid & 0xFF), u8(modelMid(group) & 0xFF), nullptr)
               ? 1
               : 0;
}

// ---- Whether an update is available -------------------------------------------------------

u8 g_update211Available = 0;
// 210 is the mouse's flag and 211 the receiver's, each 1 while an update was found.
u8 g_update210Available = 0;

namespace {

bool binFolderExists()
{
    return QFileInfo::exists(programDir() + "/bin");
}

} // namespace

FirmwareHint decideAvailableUpdates()
{
    FirmwareHint hint;
    hint.versions = selectedFirmware();
    // Without the bin folder, the versions are still filled in, but both flags keep their old
    // values and checked stays false.
    if (!binFolderExists())
        return hint;
    const SelectedFirmware &f = hint.versions;
    g_update210Available = u8(firmwareUpdateAvailable(kMouseDeviceCode, f.mouseVersion, f.receiverClass));
    g_update211Available = u8(firmwareUpdateAvailable(kReceiverDeviceCode, f.receiverVersion, f.receiverClass));
    hint.checked = true;
    hint.waiting = g_update210Available || g_update211Available;
    return hint;
}

bool decideOpenedReceiverUpdate(const DeviceAllInfo &device)
{
    const int receiverClass = receiverClassOfLink(device.linkType);
    // Class 0 means the link names no receiver class, so the flag is left as it was.
    if (receiverClass == 0 || !binFolderExists())
        return false;
    g_update211Available = u8(firmwareUpdateAvailable(kReceiverDeviceCode, device.usbVersion, receiverClass));
    return g_update211Available != 0;
}

void noteMouseUpdateOffered(bool offered)
{
    g_update210Available = offered ? 1 : 0;
}

// Any code other than the receiver's clears the mouse flag.
void updateFlashed(int deviceCode)
{
    (deviceCode == kReceiverDeviceCode ? g_update211Available : g_update210Available) = 0;
}

void forgetAvailableUpdates()
{
    g_update210Available = 0;
    g_update211Available = 0;
}

// ---- The checks before a device is opened -------------------------------------------------

DeviceFirmwareCheck checkDeviceFirmware(const DeviceAllInfo &device)
{
    const QString group = driveGroup(device.driveIndex);
    const QString cidText = configText(QStringLiteral("Option"), QStringLiteral("CID"));
    const QString midText = configText(group, QStringLiteral("MID"));
    const u8 cid = u8(cidText.toInt(nullptr, 10));
    const u8 mid = u8(midText.toInt(nullptr, 10));

    DeviceFirmwareCheck check;
    // readMouseVersion gives the version kept for this CID and MID. When it is empty, the device
    // is left unchecked and offered PairFirst.
    check.mouseVersion = readMouseVersion(cidText, midText);
    // The kept version is the model's, heard last from any of its mice: the
    // mouse the device reaches now (itself on its cable, or a receiver's)
    // tells its own, which is kept instead.
    const int reached = UsbFinderC_GetVersion(device.devicePath.toUtf8().constData());
    // The reached version replaces the kept one only when a version was kept before and the device
    // answered with a nonzero one.
    if (!check.mouseVersion.isEmpty() && reached) {
        check.mouseVersion = deviceVersionText(quint32(reached));
        writeMouseVersion(cidText, midText, check.mouseVersion);
    }
    if (!check.mouseVersion.isEmpty()) {
        // ChooseForUpdate fills g_firmwareImageList with mouse images. RepairTwin fills
        // g_repairImageList with receiver images matching this model's class.
        check.mouseNewer = searchFirmwareImages(FirmwareSearchMode::ChooseForUpdate, kMouseDeviceCode,
                                                check.mouseVersion, mouseModelOf(group), cid, mid,
                                                &g_firmwareImageList);
        const QString receiverModel = receiverModelOf(group, receiverClassOfLink(device.linkType));
        check.receiverNewer = searchFirmwareImages(FirmwareSearchMode::RepairTwin, kReceiverDeviceCode,
                                                   device.usbVersion, receiverModel, cid, mid, &g_repairImageList);
    }
    check.offer = firmwareOfferOf(check);
    return check;
}

FirmwareOffer firmwareOfferOf(const DeviceFirmwareCheck &check)
{
    if (check.mouseVersion.isEmpty())
        return FirmwareOffer::PairFirst;
    // Both newer or neither newer gives PairAgain. When only the mouse side is newer, the offer is
    // MouseUpdate.
    if (check.receiverNewer == check.mouseNewer)
        return FirmwareOffer::PairAgain;
    return check.receiverNewer ? FirmwareOffer::ReceiverUpdate : FirmwareOffer::MouseUpdate;
}

bool imageForListedDevice(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // Only the header is read. A file shorter than kFirmwareHeaderSize or with a bad header is
    // rejected.
    const FirmwareHeader header = parseFirmwareHeader(file.read(kFirmwareHeaderSize));
    if (!header.valid)
        return false;
    for (const DeviceAllInfo &device : qAsConst(g_deviceList)) {
        // Plain substring tests: the header's USB id text must contain both the device's PID text
        // and its VID text.
        if (header.usbIdText.contains(device.pidText) && header.usbIdText.contains(device.vidText))
            return true;
    }
    return false;
}

int countBootDevices(const QByteArray &image, int preset)
{
    int count = preset;
    // The library starts from the preset count and may change it through the pointer; the final
    // value is returned.
    UsbUpgradeC_FindBootDevices(reinterpret_cast<const unsigned char *>(image.constData()), &count);
    return count;
}
