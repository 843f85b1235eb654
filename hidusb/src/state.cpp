// The simulated bench and where its devices come from: the one bench with
// its delivery threads and time scale, the fixture (or the default bus) that
// describes the devices, the state file that keeps their flash across runs,
// and how a change of the bench goes out to the program as events and
// device-change notices.

#include "state.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QSettings>

#include <cstring>

namespace hidsim {
namespace detail {

// Multiplier that scaled() applies to simulated delays. ensureInit sets it from
// HIDUSB_SIM_TIME_SCALE, and 0 turns every scaled delay into 0. It is atomic, so scaled() reads it
// without taking the bench lock.
std::atomic<double> g_timeScale{1.0};

namespace {

// Accepts either a plain string or a string list, which QSettings yields for comma-separated
// values. Colons and commas count as spaces, and at most three parts are read as hex bytes.
// "3A:51:01" gives {0x3A, 0x51, 0x01}. A missing part stays 0 from kNoReceiver, an unparsable part
// reads as 0, and extra parts are ignored.
ReceiverId parseId(const QVariant &value)
{
    QString text = value.type() == QVariant::StringList ? value.toStringList().join(' ') : value.toString();
    text.replace(':', ' ').replace(',', ' ');
    const QStringList parts = text.split(' ', Qt::SkipEmptyParts);
    ReceiverId id = kNoReceiver;
    for (int i = 0; i < 3 && i < parts.size(); ++i)
        id[size_t(i)] = u8(parts[i].toUInt(nullptr, 16));
    return id;
}

// Base 0 lets the fixture write numbers in C style, so "0x21" and "33" both give 33. A missing key
// or a text that does not parse returns the fallback.
int number(const QSettings &s, const char *key, int fallback)
{
    const QVariant v = s.value(QLatin1String(key));
    if (!v.isValid())
        return fallback;
    bool ok = false;
    const int n = v.toString().trimmed().toInt(&ok, 0);
    return ok ? n : fallback;
}

// The fixture's port of a device: its key port, by default the device's id.
std::string portKey(const QSettings &s, const std::string &id)
{
    // A port that validPort rejects, including an absent key, leaves the device in a port named
    // after its own id.
    const std::string port = s.value("port").toString().trimmed().toStdString();
    return validPort(port) ? port : id;
}

// Builds one class-4 receiver R1 paired with mouse M1, and a corded, charging mouse M2. Pairing is
// set field by field here, not through pairMouse.
void defaultBus(Bench &b)
{
    Receiver r;
    r.id = "R1";
    r.port = r.id;
    r.cls = 4;
    r.rid = {{0x3A, 0x51, 0x01}};
    r.version = 0x0102;
    r.usbVersion = r.version;
    b.receivers.push_back(r);

    Mouse m1;
    m1.id = "M1";
    m1.port = m1.id;
    m1.pairedId = r.rid;
    m1.battery = 80;
    // Goes through back() because r was copied into the vector; setting r.mouse would not reach
    // the stored copy.
    b.receivers.back().mouse = m1.id;
    b.mice.push_back(m1);

    Mouse m2;
    m2.id = "M2";
    m2.port = m2.id;
    m2.cable = true;
    m2.charging = true;
    m2.battery = 100;
    m2.pairedId = {{0x3A, 0x52, 0x07}};   // its own receiver, not on this bus
    b.mice.push_back(m2);
}

// Returns false only for a file that is missing or that QSettings cannot read. Each INI group is
// one device, keyed by the group name, and groups of any other type are skipped. Pairings and boot
// ports are only collected during the scan and applied afterwards, so a group may name a device
// declared later in the file.
bool loadFixture(Bench &b, const std::string &file)
{
    if (!QFile::exists(QString::fromStdString(file)))
        return false;
    QSettings s(QString::fromStdString(file), QSettings::IniFormat);
    if (s.status() != QSettings::NoError)
        return false;
    std::vector<std::pair<std::string, std::string>> pairings;   // receiver id, mouse id
    std::vector<std::pair<std::string, std::string>> bootPorts;  // device id, port
    for (const QString &group : s.childGroups()) {
        s.beginGroup(group);
        const QString type = s.value("type").toString().trimmed().toLower();
        const std::string id = group.toStdString();
        if (type == "receiver") {
            Receiver r;
            r.id = id;
            r.port = portKey(s, id);
            r.cls = number(s, "class", 4);
            // Any class other than 1, 2, 4 or 8 falls back to 4.
            if (r.cls != 1 && r.cls != 2 && r.cls != 4 && r.cls != 8)
                r.cls = 4;
            r.rid = parseId(s.value("id", "3A 51 01"));
            r.version = number(s, "version", r.version);
            // Without its own key, the USB version follows the firmware version just read.
            r.usbVersion = number(s, "usbversion", r.version);
            r.cid = u8(number(s, "cid", 0x21));
            r.mid = u8(number(s, "mid", 1));
            r.plugged = number(s, "plugged", 1) != 0;
            r.rgb[0] = u8(number(s, "led", 1));
            r.longRange = u8(number(s, "longrange", 0) ? 1 : 0);
            const QString mouse = s.value("mouse").toString().trimmed();
            if (!mouse.isEmpty())
                pairings.emplace_back(id, mouse.toStdString());
            b.receivers.push_back(r);
        } else if (type == "mouse") {
            Mouse m;
            m.id = id;
            m.port = portKey(s, id);
            m.cid = u8(number(s, "cid", 0x21));
            m.mid = u8(number(s, "mid", 1));
            m.version = number(s, "version", m.version);
            m.battery = number(s, "battery", m.battery);
            m.charging = number(s, "charging", 0) != 0;
            m.online = number(s, "online", 1) != 0;
            m.cable = number(s, "cable", 0) != 0;
            // A mouse without this key keeps the pairing id that Mouse starts with.
            if (s.contains("paired"))
                m.pairedId = parseId(s.value("paired"));
            b.mice.push_back(m);
        } else if (type == "boot") {
            BootDevice d;
            d.id = id;
            d.code = number(s, "code", 210);
            d.cid = u8(number(s, "cid", 0x21));
            d.mid = u8(number(s, "mid", 1));
            d.model = s.value("model").toString().toStdString();
            d.device = s.value("device").toString().trimmed().toStdString();
            d.plugged = number(s, "plugged", 1) != 0;
            d.port = portKey(s, id);
            // One that stands for a device is in that device's port: its
            // own port key moves that device there.
            if (s.contains("port") && !d.device.empty())
                bootPorts.emplace_back(d.device, d.port);
            b.boots.push_back(d);
        }
        s.endGroup();
    }
    // The receiver lookup does not stop at the first match, so the last receiver with that id
    // wins. A pairing that names an unknown receiver is dropped.
    for (const auto &p : pairings) {
        Receiver *r = nullptr;
        for (Receiver &x : b.receivers)
            if (x.id == p.first)
                r = &x;
        for (Mouse &m : b.mice)
            if (m.id == p.second && r)
                pairMouse(*r, m);
    }
    // A boot device's port key moves the device it stands for into that port, overriding the
    // device's own port.
    for (const auto &p : bootPorts) {
        for (Mouse &m : b.mice)
            if (m.id == p.first)
                m.port = p.second;
        for (Receiver &r : b.receivers)
            if (r.id == p.first)
                r.port = p.second;
    }
    // A device in update mode that names a device stands in for it.
    for (const BootDevice &d : b.boots) {
        if (!d.plugged || d.device.empty())
            continue;
        for (Mouse &m : b.mice)
            if (m.id == d.device)
                m.bootMode = true;
        for (Receiver &r : b.receivers)
            if (r.id == d.device)
                r.bootMode = true;
    }
    return true;
}

// The port a device was in last, as the state file keeps it.
void loadPort(const QJsonObject &o, std::string &port, int &placed)
{
    const std::string kept = o.value("port").toString().toStdString();
    if (validPort(kept))
        port = kept;
    placed = o.value("placed").toInt(placed);
}

// A missing or unopenable state file leaves the fixture's values. JSON that does not parse gives
// an empty root object, so nothing changes either.
void loadState(Bench &b)
{
    QFile f(QString::fromStdString(stateFile(b)));
    if (!f.open(QIODevice::ReadOnly))
        return;
    const QJsonObject root = QJsonDocument::fromJson(f.readAll()).object();
    const QJsonObject mice = root.value("mice").toObject();
    for (Mouse &m : b.mice) {
        const QJsonObject o = mice.value(QString::fromStdString(m.id)).toObject();
        if (o.isEmpty() || o.value("mid").toInt(-1) != m.mid)
            continue;   // another model under the same name: start from the factory
        m.version = o.value("version").toInt(m.version);
        const QJsonArray profiles = o.value("profiles").toArray();
        // A profile is replaced only if it decodes from base64 to exactly kFormSize bytes and
        // decodeForm accepts it. The probe buffer exists only for that check; otherwise the
        // factory form from buildBench stays.
        for (int i = 0; i < kProfiles && i < profiles.size(); ++i) {
            const QByteArray form = QByteArray::fromBase64(profiles[i].toString().toLatin1());
            u8 probe[kImageSize];
            if (form.size() == kFormSize && decodeForm(reinterpret_cast<const u8 *>(form.constData()), probe))
                m.profiles[size_t(i)].assign(form.begin(), form.end());
        }
        // Clamps a kept profile index into 0..kProfiles-1, so a stored 9 with four profiles
        // becomes 3.
        m.profile = qBound(0, o.value("profile").toInt(0), kProfiles - 1);
        loadPort(o, m.port, m.placed);
        if (o.contains("paired"))
            m.pairedId = parseId(o.value("paired").toString());
        if (o.contains("updateMode"))
            m.bootMode = o.value("updateMode").toBool();
    }
    const QJsonObject receivers = root.value("receivers").toObject();
    for (Receiver &r : b.receivers) {
        const QJsonObject o = receivers.value(QString::fromStdString(r.id)).toObject();
        if (o.isEmpty())
            continue;
        r.version = o.value("version").toInt(r.version);
        r.usbVersion = o.value("usbVersion").toInt(r.usbVersion);
        r.longRange = u8(o.value("longRange").toInt(r.longRange));
        loadPort(o, r.port, r.placed);
        const QByteArray rgb = QByteArray::fromHex(o.value("rgb").toString().toLatin1());
        // Only a hex string of exactly 10 bytes replaces the LED colours.
        if (rgb.size() == 10)
            std::memcpy(r.rgb.data(), rgb.constData(), 10);
        if (o.contains("updateMode"))
            r.bootMode = o.value("updateMode").toBool();
        if (o.contains("mouse"))
            r.mouse = o.value("mouse").toString().toStdString();
    }
    // Devices in update mode: those a failed update left, and the fixture's
    // as their updates left them.
    const QJsonObject boots = root.value("boots").toObject();
    // Boot devices are keyed by id. A kept one that the fixture does not know is added here, as
    // long as it stands for a mouse or receiver of this bench.
    for (auto it = boots.begin(); it != boots.end(); ++it) {
        const QJsonObject o = it.value().toObject();
        const std::string id = it.key().toStdString();
        const std::string device = o.value("device").toString().toStdString();
        BootDevice *d = bootById(id);
        // One that stands for no device of this bench belongs to another.
        if (!d && !mouseById(device) && !receiverById(device))
            continue;
        if (!d) {
            b.boots.push_back(BootDevice());
            d = &b.boots.back();
            d->id = id;
        }
        d->code = o.value("code").toInt(d->code);
        d->cid = u8(o.value("cid").toInt(d->cid));
        d->mid = u8(o.value("mid").toInt(d->mid));
        d->model = o.value("model").toString(QString::fromStdString(d->model)).toStdString();
        d->device = o.value("device").toString(QString::fromStdString(d->device)).toStdString();
        d->plugged = o.value("plugged").toBool(d->plugged);
        // The id is set as the port before loadPort, so an invalid kept port leaves the device in
        // a port named after itself.
        if (d->port.empty())
            d->port = id;
        loadPort(o, d->port, d->placed);
    }
    // A device that stands for a mouse or receiver shows while that one is
    // in update mode and attached (the fixture tells what is attached).
    for (BootDevice &d : b.boots) {
        if (const Mouse *m = mouseById(d.device))
            d.plugged = m->bootMode && m->cable;
        else if (const Receiver *r = receiverById(d.device))
            d.plugged = r->bootMode && r->plugged;
    }
}

} // namespace

std::string defaultStateDir()
{
    // An unset or empty XDG_DATA_HOME falls back to the home directory path.
    QString base = QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME"));
    if (base.isEmpty())
        base = QDir::homePath() + "/.local/share";
    return (base + "/QuzmarSim").toStdString();
}

std::string stateFile(const Bench &b)
{
    return b.stateDir + "/hidusb-state.json";
}

// Clears the device lists first, so rebuilding an existing bench does not duplicate its devices.
void buildBench(Bench &b, bool withState)
{
    b.mice.clear();
    b.receivers.clear();
    b.boots.clear();
    // With no fixture name, or a fixture that cannot be read, the lists are cleared again and the
    // default bus is used.
    if (b.fixtureFile.empty() || !loadFixture(b, b.fixtureFile)) {
        b.mice.clear();
        b.receivers.clear();
        b.boots.clear();
        defaultBus(b);
    }
    for (Mouse &m : b.mice) {
        // Every mouse starts with kProfiles factory forms and profile 0. This runs before
        // loadState, so each kept profile that fails validation falls back to the factory form.
        m.profiles.assign(kProfiles, factoryForm(m.mid));
        m.profile = 0;
    }
    // An explicitly set state directory is kept across rebuilds.
    if (!b.stateDirSet)
        b.stateDir = defaultStateDir();
    if (withState)
        loadState(b);
    // The fixture tells what is attached, the state file which port each
    // device was put in last: one device per port.
    settlePorts();
    choosePairedMice(b);
}

Bench &bench()
{
    // Function-local static initialisation is thread-safe, so concurrent first calls still create
    // only one bench.
    static Bench *b = new Bench;   // never destroyed: library threads may outlive exit handlers
    return *b;
}

Dispatcher &events()
{
    static Dispatcher *d = new Dispatcher("events");
    return *d;
}

Dispatcher &changes()
{
    static Dispatcher *d = new Dispatcher("changes");
    return *d;
}

Dispatcher &upgrades()
{
    static Dispatcher *d = new Dispatcher("upgrade");
    return *d;
}

int scaled(int ms)
{
    const double s = g_timeScale.load();
    // Rounds half up. For example, 15 ms at scale 0.5 gives 7.5 + 0.5, which truncates to 8.
    return s <= 0 ? 0 : int(ms * s + 0.5);
}

void ensureInit()
{
    Bench &b = bench();
    // The flag is checked and set under the caller's lock, so the environment is read and the
    // bench built only once per process.
    if (b.initialized)
        return;
    b.initialized = true;
    const QByteArray scale = qgetenv("HIDUSB_SIM_TIME_SCALE");
    if (!scale.isEmpty()) {
        bool ok = false;
        const double s = scale.toDouble(&ok);
        // A scale that does not parse, or is negative, is ignored and 1.0 stays.
        if (ok && s >= 0)
            g_timeScale = s;
    }
    b.fixtureFile = qgetenv("HIDUSB_SIM_FIXTURE").toStdString();
    buildBench(b, true);
    // The command-file watch starts only after the bench exists, since its commands act on the
    // bench.
    startControlWatch(qgetenv("HIDUSB_SIM_CONTROL").toStdString());
}

Bytes currentImage(const Mouse &m)
{
    Bytes img(kImageSize, 0);
    // If the active profile's form does not decode, the caller gets the factory image for the
    // mouse's model instead.
    if (!decodeForm(m.profiles[size_t(m.profile)].data(), img.data()))
        img = factoryImage(m.mid);
    return img;
}

void storeImage(Mouse &m, const u8 *image, int profile)
{
    Bytes form(kFormSize, 0);
    // If encoding fails, the profile keeps its previous form.
    if (encodeForm(image, form.data()))
        m.profiles[size_t(profile)] = form;
}

// Writes the same keys that loadState reads back, including the mouse's mid, which loadState uses
// to reject state kept for another model under the same id.
void saveState()
{
    Bench &b = bench();
    QJsonObject mice;
    for (const Mouse &m : b.mice) {
        QJsonObject o;
        o["mid"] = m.mid;
        o["version"] = m.version;
        o["profile"] = m.profile;
        o["paired"] = QString::fromStdString(hexText(m.pairedId.data(), 3));
        QJsonArray profiles;
        for (const Bytes &form : m.profiles)
            profiles.append(QString::fromLatin1(
                QByteArray(reinterpret_cast<const char *>(form.data()), int(form.size())).toBase64()));
        o["profiles"] = profiles;
        o["updateMode"] = m.bootMode;
        o["port"] = QString::fromStdString(m.port);
        o["placed"] = m.placed;
        mice[QString::fromStdString(m.id)] = o;
    }
    QJsonObject receivers;
    for (const Receiver &r : b.receivers) {
        QJsonObject o;
        o["version"] = r.version;
        o["usbVersion"] = r.usbVersion;
        o["longRange"] = r.longRange;
        o["rgb"] = QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(r.rgb.data()), 10).toHex());
        o["updateMode"] = r.bootMode;
        o["mouse"] = QString::fromStdString(r.mouse);
        o["port"] = QString::fromStdString(r.port);
        o["placed"] = r.placed;
        receivers[QString::fromStdString(r.id)] = o;
    }
    QJsonObject boots;
    for (const BootDevice &d : b.boots) {
        QJsonObject o;
        o["code"] = d.code;
        o["cid"] = d.cid;
        o["mid"] = d.mid;
        o["model"] = QString::fromStdString(d.model);
        o["device"] = QString::fromStdString(d.device);
        o["plugged"] = d.plugged;
        o["port"] = QString::fromStdString(d.port);
        o["placed"] = d.placed;
        boots[QString::fromStdString(d.id)] = o;
    }
    QJsonObject root;
    root["format"] = 1;
    root["mice"] = mice;
    root["receivers"] = receivers;
    root["boots"] = boots;
    // Creates the state directory first, because QSaveFile does not create missing directories.
    QDir().mkpath(QString::fromStdString(b.stateDir));
    // Written whole or not at all, like a flash page.
    QSaveFile f(QString::fromStdString(stateFile(b)));
    // If the file cannot be opened, nothing is saved and no error is reported.
    if (f.open(QIODevice::WriteOnly)) {
        f.write(QJsonDocument(root).toJson(QJsonDocument::Compact));
        f.commit();
    }
}

namespace {
// Uses up one of a number of injected failures; true when one was left.
bool takeFailure(int &left)
{
    // Starting from left = 2, successive calls give true, true, then false.
    if (left <= 0)
        return false;
    --left;
    return true;
}
} // namespace

bool sendFails()
{
    return takeFailure(bench().failSends);
}

bool answerFails()
{
    return takeFailure(bench().failAnswers);
}

bool addressAnswerFails(const std::string &deviceId)
{
    const std::string &only = bench().failAddressDevice;
    // The device filter is checked before the counter is touched, so a query to another device
    // does not use up a failure.
    return (only.empty() || only == deviceId) && takeFailure(bench().failAddressAnswers);
}

void queueEvent(int delayMs, u8 event, u8 flag, u8 sub, std::function<bool(Bytes &)> payload, int laterRealMs)
{
    Bench &b = bench();
    if (!b.server.active)
        return;
    // Captures the server generation, so an event queued for a server that has since stopped or
    // restarted is dropped at delivery.
    const int generation = b.server.generation;
    events().post(scaled(delayMs) + laterRealMs, [=]() {
        UsbServerEventCallback callback = nullptr;
        u8 header[8] = {0x08, event, 0, flag, sub, 0, 0, 0};
        Bytes data;
        {
            std::lock_guard<std::mutex> lock(bench().mutex);
            Bench &bb = bench();
            if (!bb.server.active || bb.server.generation != generation || !bb.server.callback)
                return;
            // The payload runs under the lock. When it declines, the event is dropped without
            // using a sequence number.
            if (!payload(data))
                return;
            // Only delivered events advance the sequence kept in header byte 2, which wraps
            // through u8 after 255.
            header[2] = u8(++bb.eventSeq);
            callback = bb.server.callback;
        }
        static const u8 none = 0;
        // Called outside the lock. An empty payload is passed as a pointer to a zero byte with
        // length 0, never as null.
        callback(header, int(sizeof header), data.empty() ? &none : data.data(), unsigned(data.size()));
    });
}

void queueStatus(int delayMs, u8 statusBits)
{
    // Event 10 carrying the status bits. It is dropped if the server reaches no mouse at delivery
    // time.
    queueEvent(delayMs, 10, 0, 0, [statusBits](Bytes &d) {
        if (!serverMouse())
            return false;
        d = {statusBits};
        return true;
    });
}

void queueProfileChanged()
{
    // Event 14 carries the active profile index. The status event with bit 2 set goes out with a
    // later delay.
    queueEvent(10, 14, 0, 0, [](Bytes &d) {
        Mouse *m = serverMouse();
        if (!m)
            return false;
        d = {u8(m->profile)};
        return true;
    });
    queueStatus(15, 1 << 2);
}

void busChanged()
{
    Bench &b = bench();
    const bool reachable = serverMouse() != nullptr;
    // Event 9 is sent only when the mouse goes from unreachable to reachable while the server
    // runs. lastReachable is updated even while no server is active.
    if (b.server.active && reachable && !b.server.lastReachable) {
        // The mouse answers again: it announces itself.
        queueEvent(100, 9, 0, 0, [](Bytes &d) {
            if (!serverMouse())
                return false;
            d = {1};
            return true;
        });
    }
    b.server.lastReachable = reachable;

    if (!b.changeCallback)
        return;
    // Each change bumps changeSeq, and a task whose number is no longer current does nothing. For
    // example, three changes inside settleMs call the callback once, settleMs after the third
    // change.
    const int seq = ++b.changeSeq;
    changes().post(scaled(b.settleMs), [seq]() {
        UsbChangedCallback callback = nullptr;
        {
            std::lock_guard<std::mutex> lock(bench().mutex);
            if (bench().changeSeq != seq)
                return;   // a later change restarted the settle time
            callback = bench().changeCallback;
        }
        if (callback)
            callback();
    });
}

} // namespace detail
} // namespace hidsim
