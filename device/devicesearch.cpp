/*
 * Identifies the devices a search found and pairs mice on their cables with receivers. A search's
 * paths are copied, each becomes a record carrying its firmware version text, and the device is
 * asked for its ids, which are matched against the Drive groups of the product configuration read
 * through ConfigSettings. A group index equal to the device total marks a device that no group
 * describes. Pairing asks each receiver in the list for its online answer and sends an id record
 * built from it to every wired mouse.
 */
#include "devicesearch.h"

#include "HIDUsb.h"
#include "configsettings.h"
#include "devicestate.h"

namespace {
constexpr int kMaxInfoQueries = 10;
}

QString driveGroup(int driveIndex)
{
    // Group indexes are 0-based but group names 1-based: index 0 gives "Drive1".
    return QStringLiteral("Drive") + QString::number(driveIndex + 1);
}

QString selectedDriveGroup()
{
    return driveGroup(g_selectedDevice.driveIndex);
}

int configuredDeviceTotal()
{
    return ConfigSettings::instance()->readString("Option", "DeviceTotal").toInt(nullptr, 10);
}

QList<QByteArray> copyFoundPaths(char **found, int count, int limit)
{
    QList<QByteArray> paths;
    if (!found)
        return paths;
    // qBound turns a negative count into no iterations and caps it at limit; null entries are
    // skipped, so the list can be shorter than count.
    for (int i = 0; i < qBound(0, count, limit); ++i) {
        if (found[i])
            paths.append(QByteArray(found[i]));
    }
    return paths;
}

QString deviceVersionText(quint32 version)
{
    // The low byte is padded to two hex digits: 0x0105 gives "v1.05", not "v1.5".
    return "v" + QString::number(version >> 8) + "."
        + QString("%1").arg(version & 0xFF, 2, 16, QLatin1Char('0')).toUpper();
}

DeviceAllInfo foundDeviceRecord(const QByteArray &path, const QString &vid, const QString &pid)
{
    DeviceAllInfo record;
    record.devicePath = QString::fromLatin1(path);
    record.vidText = vid;
    record.pidText = pid;
    unsigned char attribute[12] = {};
    // A device that does not answer tells no version: none is known.
    if (UsbFinderC_GetUsbDeviceAttribute(path.constData(), attribute))
        record.usbVersion = deviceVersionText(quint32(attribute[8]) | (quint32(attribute[9]) << 8));
    return record;
}

QString receiverOwnVersion(const char *path)
{
    int raw = 0;
    return UsbFinderC_GetSlaveVersion(path, &raw) ? deviceVersionText(quint32(raw)) : QString();
}

bool askDeviceIds(const char *path, int queries, bool lastCounts, UsbDeviceInfo *info)
{
    for (int query = 1; query <= queries; ++query) {
        *info = UsbFinderC_GetDeviceInfo(path);
        // With lastCounts false the last answer is stored in info but never tested: for 10 queries
        // only answers 1 to 9 can succeed.
        if (query == queries && !lastCounts)
            return false;
        if (info->cid != 0 || info->mid != 0)
            return true;
    }
    return false;
}

DeviceMatch identifyDevice(DeviceAllInfo &record, const char *path)
{
    ConfigSettings *config = ConfigSettings::instance();
    const int total = configuredDeviceTotal();

    UsbDeviceInfo info = {0, 0, 0};
    const bool answered = askDeviceIds(path, kMaxInfoQueries, false, &info);
    record.answered = answered ? 1 : 0;
    if (!answered) {
        // Even without an answer, the link byte of the last reply decides isWired.
        record.isWired = isWiredLink(info.link);
        record.driveIndex = total;
        return DeviceMatch::NoAnswer;
    }

    const int productCid = config->readString("Option", "CID").toInt(nullptr, 10);
    // Groups are scanned in index order and the first match wins, so a later group with the same
    // MID is never chosen.
    for (int k = 0; k < total; ++k) {
        const int mid = config->readString(driveGroup(k), "MID").toInt(nullptr, 10);
        if (info.cid != productCid || info.mid != mid)
            continue;
        record.isWired = isWiredLink(info.link);
        record.cid = info.cid;
        record.mid = info.mid;
        record.linkType = info.link;
        record.driveIndex = k;
        // The USB descriptor of a receiver whose class tells its own version
        // (linktable.h) carries a version of its own: its firmware is the
        // version it tells when asked (none known when it does not answer).
        if (!record.isWired && receiverTellsOwnVersion(receiverClassOfLink(info.link)))
            record.usbVersion = receiverOwnVersion(path);
        return DeviceMatch::Recognised;
    }

    record.isWired = isWiredLink(info.link);
    record.driveIndex = total;
    // Falling out of the loop means no group matched; the CID alone separates an unknown model
    // from another product.
    return info.cid == productCid ? DeviceMatch::UnknownModel : DeviceMatch::OtherProduct;
}

bool isListed(DeviceMatch match)
{
    switch (match) {
    case DeviceMatch::NoAnswer:
    case DeviceMatch::Recognised:
        return true;
    case DeviceMatch::UnknownModel:
    case DeviceMatch::OtherProduct:
        break;
    }
    // The configuration is read again on every call.
    return configuredDeviceTotal() >= 1;
}

ReceiverIdRecord receiverIdRecord(const QByteArray &receiverId, int receiverClass)
{
    ReceiverIdRecord record;
    // An id shorter than three bytes leaves its remaining bytes 0; byte 3 always stays 0.
    for (int i = 0; i < 3 && i < receiverId.size(); ++i)
        record.bytes[i] = static_cast<unsigned char>(receiverId.at(i));
    record.bytes[4] = pairingCodeOfClass(receiverClass);
    return record;
}

QByteArray receiverIdOf(const unsigned char *onlineAnswer)
{
    // The bytes are taken in reverse order: byte 9 becomes the first byte of the id.
    return QByteArray(1, char(onlineAnswer[9])) + char(onlineAnswer[8]) + char(onlineAnswer[7]);
}

void sendReceiverIdToWiredMice(const QList<DeviceAllInfo> &devices, const ReceiverIdRecord &record)
{
    for (const DeviceAllInfo &mouse : devices) {
        if (mouse.isWired)
            UsbFinderC_SetDongleIDToMouse(mouse.devicePath.toUtf8().constData(), record.bytes);
    }
}

bool pairWiredMiceWithReceivers(const QList<DeviceAllInfo> &devices, int receiverClass, unsigned char *lastAnswer)
{
    bool asked = false;
    for (const DeviceAllInfo &receiver : devices) {
        if (receiver.isWired)
            continue;
        // Set before the online query, so a receiver that does not answer still counts as asked.
        asked = true;
        unsigned char answer[kUsbAddressBufferSize] = {};
        const QByteArray path = receiver.devicePath.toUtf8();
        *lastAnswer = UsbFinderC_GetDeviceOnLineWithUsbAddress(path.constData(), answer);
        if (*lastAnswer == 0)
            continue;
        // Every answering receiver sends to all wired mice, so with two answering receivers the
        // second one's record is the last sent.
        sendReceiverIdToWiredMice(devices, receiverIdRecord(receiverIdOf(answer), receiverClass));
    }
    return asked;
}
