/*
 * Reads and writes the traces a firmware update leaves: values under one registry key, plus the
 * update log file. The failure record is four comma-separated numbers. The failed device is a
 * "path|hex id|rest" string, built by formatRecordedDevice and split by parseRecordedDevice. The
 * written-devices list stores one such string per line, with the four fields as its rest.
 * writeUpdateFailInfo clears the device value, so writeUpdateFailDevice must follow it for the two
 * to pair; removeUpdateFailInfo clears both.
 */
#include "updatetraces.h"

#include "globals.h"
#include "registry.h"

#include <QFile>

namespace {
const char kFailInfo[] = "UpdateFailInfo";
const char kFailDevice[] = "UpdateFailDevice";
const char kWrittenDevices[] = "UpdateWrittenDevices";

// "path|receiver id in hex|rest": the path may hold any character but the
// last two bars.
RecordedDevice parseRecordedDevice(const QString &text, QString *rest = nullptr)
{
    RecordedDevice device;
    device.kept = true;
    // Fields are counted from the end, so bars inside a path survive: "a|b|0a1b|1,2,3,4" gives
    // path "a|b", id bytes 0x0A 0x1B and rest "1,2,3,4".
    device.path = text.section(QLatin1Char('|'), 0, -3);
    device.receiverId = QByteArray::fromHex(text.section(QLatin1Char('|'), -2, -2).toLatin1());
    if (rest)
        *rest = text.section(QLatin1Char('|'), -1);
    return device;
}

QString formatRecordedDevice(const QString &path, const QByteArray &receiverId, const QString &rest = QString())
{
    // With rest empty the string ends in a bar, so its last section parses back as empty.
    return path + QLatin1Char('|') + QString::fromLatin1(receiverId.toHex()) + QLatin1Char('|') + rest;
}
} // namespace

QString updateTraceKeyPath()
{
    return RegistryKey::deviceRecordsKeyPath();
}

QString readUpdateFailInfo()
{
    const QVariant value = RegistryKey(updateTraceKeyPath()).value(QLatin1String(kFailInfo));
    // A record typed into the store by hand without quotes reads back as a
    // list of its fields.
    if (value.type() == QVariant::StringList)
        return value.toStringList().join(QLatin1Char(','));
    return value.toString();
}

QStringList parseUpdateFailInfo(const QString &text)
{
    const QStringList fields = text.split(QLatin1Char(','));
    // An empty text splits into one empty field and so also yields the empty list, while "1,,5,7"
    // has four fields and counts.
    return fields.size() == 4 ? fields : QStringList();
}

QStringList readUpdateFailFields()
{
    return parseUpdateFailInfo(readUpdateFailInfo());
}

QString formatUpdateFailInfo(int deviceCode, int receiverClass, int cid, int mid)
{
    return QString::number(deviceCode) + "," + QString::number(receiverClass) + "," + QString::number(cid) + ","
           + QString::number(mid);
}

void writeUpdateFailInfo(int deviceCode, int receiverClass, int cid, int mid)
{
    // A new record names no device until it is told which.
    RegistryKey key(updateTraceKeyPath());
    // Removed before the new record is set, so a device named for an earlier record never sits
    // beside the new one.
    key.remove(QLatin1String(kFailDevice));
    key.setValue(QLatin1String(kFailInfo), formatUpdateFailInfo(deviceCode, receiverClass, cid, mid));
}

void removeUpdateFailInfo()
{
    RegistryKey key(updateTraceKeyPath());
    key.remove(QLatin1String(kFailInfo));
    key.remove(QLatin1String(kFailDevice));
}

RecordedDevice readUpdateFailDevice()
{
    const QVariant value = RegistryKey(updateTraceKeyPath()).value(QLatin1String(kFailDevice));
    // After the last bar earlier versions kept a mark.
    return value.isValid() ? parseRecordedDevice(value.toString()) : RecordedDevice();
}

void writeUpdateFailDevice(const QString &path, const QByteArray &receiverId)
{
    RegistryKey(updateTraceKeyPath()).setValue(QLatin1String(kFailDevice), formatRecordedDevice(path, receiverId));
}

QList<WrittenDevice> readUpdateWrittenDevices()
{
    QList<WrittenDevice> devices;
    // One line a device.
    const QString stored = RegistryKey(updateTraceKeyPath()).value(QLatin1String(kWrittenDevices)).toString();
    // SkipEmptyParts drops blank lines, so an absent or empty value gives an empty list.
    for (const QString &text : stored.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        WrittenDevice written;
        QString record;
        written.device = parseRecordedDevice(text, &record);
        written.record = parseUpdateFailInfo(record);
        // Lines whose rest is not exactly four fields are dropped, so writing back the list just
        // read loses them.
        if (!written.record.isEmpty())
            devices << written;
    }
    return devices;
}

void writeUpdateWrittenDevices(const QList<WrittenDevice> &devices)
{
    QStringList texts;
    for (const WrittenDevice &written : devices)
        texts << formatRecordedDevice(written.device.path, written.device.receiverId, written.record.join(QLatin1Char(',')));
    // The whole list replaces the stored value; an empty list stores an empty string, which reads
    // back as no devices.
    RegistryKey(updateTraceKeyPath()).setValue(QLatin1String(kWrittenDevices), texts.join(QLatin1Char('\n')));
}

QString updateLogPath()
{
    return userDataDir() + "/Exception/UpDateLog.txt";
}

bool writeUpdateLog(const char *const *lines)
{
    QFile file(updateLogPath());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        return false;
    // Always eight lines: a null array or null entry writes an empty line and the loop goes on, so
    // a non-null array must hold eight readable pointers.
    for (int i = 0; i < 8; ++i) {
        if (lines && lines[i])
            file.write(lines[i]);
        file.write("\n");
    }
    return true;
}
