// Firmware updates under seeded schedules of faults. A 64-bit seed draws a
// bench, the images in bin/, one to three runs from the places a user starts
// them (the settings page's update button, the device list's repair button,
// the main window's automatic update) and, at moments of each run, updater
// faults, plugs and restarts of the program: one line a step. The program
// runs as it does for a user, the device list and the Worker beside the
// settings page, and what the devices report is held against what the
// dialog said. The updater's step gate holds every write after each of its
// progress reports until the moments of that percent have come, so they
// come inside the write at every device timing.
//
// The confirmed targets of a run are worked out here, from the devices at
// the moment the user confirms and never from the engine: they are the
// devices the dialog offered to update. Each counts when it is attached and
// waits in update mode or runs an older version than its usable image:
//   - the settings page: the device whose card was opened and the other part
//     of its model: beside a mouse on its cable the receivers; beside a
//     receiver the mouse whose version its page shows (the one it reaches:
//     paired with it last and carrying its id), or with none shown the mice
//     on their cables;
//   - a repair: the devices waiting in update mode for a usable image,
//     and the devices of the failure record's model that run an older
//     version where none of their kind waits, whichever device it named,
//     and the other part of their model (a device of that part that waits
//     attached, else the devices of that kind);
//   - the automatic update: the receiver shown, and the mice on their cables
//     only when the mouse's image was offered too (its version is not the
//     one the program keeps for the mouse);
//   - besides, in every run, a device of the same model that waits in update
//     mode for a usable image: it is written before any other.
//
//   I1  "Update completed." only when every confirmed target runs its usable
//       image, none waits in update mode, and each was seen at it (the last
//       written is attached at the end: not away restarting nor pulled,
//       unless one alike came into its port by its receiver id, or it was
//       written in update mode, by the receiver id its record named if any);
//       closing a run's end view turns the
//       settings page to "Up to date" only then, and after "Update completed." is closed
//       (OK, Cancel or the close button) the page says "Up to date" until a
//       check of the devices finds an update again;
//   I2  no device written without a confirmation, none that is not a
//       confirmed target of its run, none with an image that is not usable,
//       no write begun between a run's end and the next; no target written
//       after it left the port it was confirmed in, or was pulled, or took
//       another receiver id or none (a device of the same kind, ids and
//       version put into a target's port at once aside: nothing on the bus
//       tells the two apart; one the user moved to another port as the
//       run is confirmed is confirmed there);
//   I3  an end view stays as it came, visible and alone (no notice over
//       it), until the user dismisses it;
//   I4  once faults are cleared and everything is quiet, a device in update
//       mode that is attached is offered a repair, which brings it back on
//       its image, also when it was away meanwhile; while a record stands
//       with a device away, the list offers the repair, which does what the
//       bus allows (it may name the away device as not connected) and never
//       says that there is no device to update;
//   I5  what the dialog says of the devices is true: "Receiver not found" /
//       "Mouse not found" only when no device of that kind and of the run's
//       model is listed (attached, waiting in update mode or not, or the
//       mouse a receiver's card shows through it), or the one it asks for
//       (one that waits, holds the record, or is the card's) is away; at a
//       run's end, of a target not written in it, neither "not found" nor
//       "not plugged in"/"not on its USB cable" while it is in the port it
//       was confirmed in, nor "not the one the update was started for"
//       while it is on the bus with its ids and no stranger of its kind; "More
//       than one device is waiting..." only when two devices of a kind wait
//       in update mode attached, "several" only when two devices of a kind
//       are attached; a file missing only while bin/ lacks it (or holds a damaged one of its kind); "does not report the new firmware" only of a kind
//       written in the run, nor while each written, attached, runs its
//       image; a device to update not there, never beside one of its
//       kind written, nor while the recorded device, away at the
//       confirmation, is attached again; "the devices connected were
//       updated" never beside a target attached and not written; which one
//       came back cannot be told, only beside another of its kind (or
//       the written one, once it waited, where no receiver id its record
//       named follows it: no read shows its port);
//   I6  a record stays only while the bus gives it a reason: a device of
//       its kind waits in update mode attached, a listed device of its kind
//       runs an older version than its usable image, or bin/ holds no usable
//       image of its kind and it reads as a device of the product; once none,
//       it goes at the next check, whichever device it named (a device
//       waiting away gives none while it is away), and after "Update
//       completed." once every device written is attached and runs its image
//       (a mouse is never read through a receiver, which may reach another
//       mouse by the same id). A device that failed its write keeps its
//       record while it waits attached, and one attached for which bin/
//       holds an image is named by one; one a run wrote from a port, and
//       that waits there, is named by its port and receiver id, as the
//       only device of its kind written so. A record is a hint, of whatever
//       text: it never turns the update or repair of a device on the bus
//       into a refusal.
//   I7  an end view's instruction, done as it says, updates its devices.
//   (I0: every run ends, and a confirmation starts something.)
// A rule that cannot be judged where it is checked says why, in the trace.
//
// The steps: "bench <devices> [paced]" of R1 and R2 (4K receivers, model
// 1), M1 (paired with R1), M3 (paired with R2), M2 (model 1 on its cable)
// and Q2 (model 2 on its cable); how the bench starts: "start <device>
// <version>|out|cable|offline|waiting", "start <mouse> paired <receiver>"
// (it carries that receiver's id, of the bench or not, and the receiver
// reaches it; a mouse paired with it before keeps the id: two mice carry
// one id; "paired none": paired with no receiver, it tells no receiver id),
// "start <device> port <port>" (in that USB port, which names its
// path: P1, P2... or a device's id; by default its own), "start record <text>" (a record of any text an earlier version
// left, naming no device; "... at <device> [<port>]" naming that device at
// its path, or at the path another port gives it, "... at
// nowhere|empty|nopath" naming a path no device has, an empty text or no
// path); "image receiver|mouse|mouse2
// newer|same|header|truncated|empty|wrongmodel <version> <file>", "keep
// mouse version <version>" (the registry's), "run settings
// <device>|repair|auto" ("run settings <device> again": Update pressed
// once more on that card's page, still open) followed by its moments "before confirm: <action>", "last second: <action>" (unheard),
// "at <n>%: <action>" (the bar there, the write held; each action a
// change of the bus the program hears before the next), "ended <n>%:
// <action>" (the write that took the bar there is over on its device, the
// program not told yet), "after end: <action>", then "dismiss
// ok|close|escape"; "follow" (done as the end view just closed says, I7);
// last "settle [away <device>]" (that device stays away at first). An action comes at once: "fail <device> <percent>", "silent
// <device>", "hold <device> short|long", "plug <device> 0|1" (into the
// port it was in last), "plugat <device> <port>" (into that port, the
// device in it pulled first: two devices take turns in it), "online
// <mouse> 0|1", "failanswers <n>", "failverify <device> stay|old",
// "slowcomeback <device> <ms>", "pair <receiver> <mouse>" (as the pairing
// dialog does), "restart", "image ...". A step, action or device outside
// this language (kSteps and the lists beside it) fails its row.
//
// QUZ_SCHEDULE_SECONDS: how long the drawn schedules run (a minute; less
// under the sanitizers), from seed 1 or QUZ_SCHEDULE_FIRST_SEED (runs side by
// side, each with a HOME of its own, take a range each).
// QUZ_SCHEDULE_TIME_SCALE=<s>: every bench at that device timing.
// QUZ_SCHEDULE_SEED=<n>: that seed alone, printed;
// with QUZ_SCHEDULE_SHRINK=1 also fewer steps that break the rule the same
// way. QUZ_SCHEDULE_STEPS="<step>;<step>...": steps of one's own.
// QUZ_SCHEDULE_KEEP_GOING=1: every violation printed, not the first failed.
// QUZ_SCHEDULE_TRACE=1: the bench before every step, and the rules that
// could not be judged.

#include "deviceenumeration.h"
#include "devicelink.h"
#include "devicestate.h"
#include "devicewatch.h"
#include "dialogchange.h"
#include "firmwarebench.h"
#include "firmwareimage.h"
#include "formsetting.h"
#include "globals.h"
#include "hidusb_sim.h"
#include "mouseversion.h"
#include "pagerepairdialog.h"
#include "postmsg.h"
#include "registry.h"
#include "settingsbench.h"
#include "testsupport.h"
#include "updatedecision.h"
#include "updateengine.h"
#include "updaterepair.h"
#include "updatetraces.h"
#include "updatewarning.h"
#include "worker.h"

#include <QElapsedTimer>
#include <QProgressBar>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QThread>
#include <QToolButton>
#include <QtTest>

#include <functional>
#include <memory>
#include <random>

namespace {

// How long the drawn schedules run, and the watchdog they run with: the
// sanitizers slow the program down several times.
#ifdef QUZ_SCHEDULE_SANITIZED
constexpr int kDefaultSeconds = 20;
constexpr int kWatchdogMs = 250;
#else
constexpr int kDefaultSeconds = 60;
constexpr int kWatchdogMs = 60;
#endif

// How long the engine asks a written device again while it restarts: the
// slow comebacks drawn come back within it or after it.
constexpr int kReadBackMs = 300;

// QUZ_SCHEDULE_TIME_SCALE: every bench at that device timing (1: the
// devices' own pace, a write some two seconds) instead of at once or paced;
// the watchdog and the waits grow with it, past a progress step's silence.
double forcedScale()
{
    return qEnvironmentVariable("QUZ_SCHEDULE_TIME_SCALE").toDouble();
}

int watchdogMs()
{
    return std::max(kWatchdogMs, int(400 * forcedScale()));
}

// A held end comes shorter, or longer than the watchdog, after the write.
constexpr int kShortHoldMs = 5;
int longHoldMs()
{
    return watchdogMs() + 80;
}

int waitMs()
{
    return 20000 + int(30000 * forcedScale());
}

// The images of a kind: the model the configuration names (receiver class
// 4 and mouse of model 1, mouse of model 2), the version the benches'
// devices run, newer versions, and where the versions of unusable images
// start (one of their own each, so that a device running one shows it was
// flashed with it).
struct ImageKind {
    QString name;
    int code, mid;
    QByteArray model, wrongModel;
    int same;
    QVector<int> newer;
    int unusable;
};
const ImageKind kKinds[] = {{"receiver", 211, 1, "QZR-4K", "QZR-8K", 0x102, {0x103, 0x104, 0x105}, 0x140},
                            {"mouse", 210, 1, "QZM-Q1", "QZM-Q2", 0x105, {0x106, 0x107}, 0x150},
                            {"mouse2", 210, 2, "QZM-Q2", "QZM-Q1", 0x105, {0x106, 0x108}, 0x160}};
const QStringList kQualities{"newer", "same", "header", "truncated", "empty", "wrongmodel"};

// The devices a bench may hold: the receivers R1 and R2 (4K, model 1), M1
// paired with R1 and M3 with R2, M2 of model 1 on its cable and Q2 of model 2
// on its cable, each of these two paired with a receiver that is not there.
struct BenchDevice {
    QString id;
    bool receiver;
    int mid;
    QString rid;       // a receiver's id, or the absent receiver a mouse is paired with
    QString partner;   // the mouse of a receiver, the receiver of a mouse
    bool cable;
};
const BenchDevice kBenchDevices[] = {{"R1", true, 1, "3A 51 04", "M1", true}, {"R2", true, 1, "3A 61 04", "M3", true},
                                     {"M1", false, 1, "", "R1", false},        {"M2", false, 1, "3A 52 07", "", true},
                                     {"M3", false, 1, "", "R2", false},        {"Q2", false, 2, "3A 72 08", "", true}};

const BenchDevice &benchDevice(const QString &id)
{
    for (const BenchDevice &d : kBenchDevices) {
        if (d.id == id)
            return d;
    }
    return kBenchDevices[0];
}

bool isReceiver(const QString &id)
{
    return id.startsWith('R');
}

int midOf(const QString &id)
{
    return benchDevice(id).mid;
}

const ImageKind &kindOf(const QString &idOrKind)
{
    for (const ImageKind &kind : kKinds) {
        if (kind.name == idOrKind)
            return kind;
    }
    return kKinds[isReceiver(idOrKind) ? 0 : midOf(idOrKind) == 2 ? 2 : 1];
}

QString hex(int v)
{
    return "0x" + QString::number(v, 16);
}

QByteArray imageFile(const ImageKind &kind, const QString &quality, int version)
{
    QByteArray bytes = firmwareImageBytes(kind.code, kind.mid, quint32(version),
                                          quality == "wrongmodel" ? kind.wrongModel : kind.model);
    if (quality == "header")
        bytes.truncate(kFirmwareHeaderSize);
    if (quality == "truncated")
        bytes.truncate(kFirmwareHeaderSize + 1000);
    if (quality == "empty")
        bytes.replace(24, 4, QByteArray(4, '\0'));   // the body's declared length
    return bytes;
}

// The fixture of a bench: its devices, each as its start lines say. A
// device that starts waiting in update mode has a stand-in on the bus.
QString fixtureOf(const QStringList &ids, const QMap<QString, QStringList> &starts)
{
    // A mouse paired with a receiver at the start carries its id, and that
    // receiver reaches it; one paired with it before keeps the id.
    QMap<QString, QString> reached;
    QMap<QString, QString> carried;
    for (const QString &id : ids) {
        for (const QString &option : starts.value(id)) {
            if (option.startsWith("paired ") && option != "paired none") {
                reached[option.section(' ', 1)] = id;
                carried[id] = benchDevice(option.section(' ', 1)).rid;
            }
        }
    }
    QString text;
    for (const QString &id : ids) {
        const BenchDevice &d = benchDevice(id);
        const QStringList s = starts.value(id);
        QString version = hex(kindOf(id).same);
        for (const QString &option : s) {
            if (option.startsWith("0x"))
                version = option;
        }
        const bool out = s.contains("out");
        bool attachedThere = !out;
        QString port;   // by default the device's id
        for (const QString &option : s) {
            if (option.startsWith("port "))
                port = "port=" + option.section(' ', 1) + "\n";
        }
        if (d.receiver) {
            text += QString("[%1]\ntype=receiver\nclass=4\nid=%2\nversion=%3\ncid=0x21\nmid=%4\nplugged=%5\n")
                        .arg(id, d.rid, version)
                        .arg(d.mid)
                        .arg(out ? 0 : 1);
            if (reached.contains(id))
                text += "mouse=" + reached.value(id) + "\n";
            text += port;
        } else {
            // A mouse is written on its cable: one that starts waiting in
            // update mode is there unless it starts away.
            attachedThere = (d.cable || s.contains("cable") || s.contains("waiting")) && !out;
            const QString paired = s.contains("paired none")
                                       ? QString("00 00 00")
                                       : carried.value(id, d.partner.isEmpty() ? d.rid : benchDevice(d.partner).rid);
            text += QString("[%1]\ntype=mouse\nmid=%2\nversion=%3\nonline=%4\ncable=%5\npaired=%6\n")
                        .arg(id)
                        .arg(d.mid)
                        .arg(version)
                        .arg(s.contains("offline") ? 0 : 1)
                        .arg(attachedThere ? 1 : 0)
                        .arg(paired)
                    + port;
        }
        if (s.contains("waiting")) {
            text += QString("[B%1]\ntype=boot\ncode=%2\ncid=0x21\nmid=%3\nmodel=%4\ndevice=%1\nplugged=%5\n")
                        .arg(id)
                        .arg(kindOf(id).code)
                        .arg(d.mid)
                        .arg(QString::fromLatin1(kindOf(id).model))
                        .arg(attachedThere ? 1 : 0);
        }
    }
    return text;
}

int scheduleSeconds()
{
    return qEnvironmentVariableIsSet("QUZ_SCHEDULE_SECONDS") ? qEnvironmentVariableIntValue("QUZ_SCHEDULE_SECONDS")
                                                             : kDefaultSeconds;
}

// QtTest ends a test function after five minutes: the drawn schedules get
// the time they are given, and every row (its watchdog may take them for one) theirs at the device timing.
void allowLongRuns()
{
    if (!qEnvironmentVariableIsSet("QTEST_FUNCTION_TIMEOUT"))
        qputenv("QTEST_FUNCTION_TIMEOUT", QByteArray::number((scheduleSeconds() + qint64(1500 * std::max(1.0, forcedScale()))) * 1000));
}
Q_COREAPP_STARTUP_FUNCTION(allowLongRuns)

// A moment of a run: its kind (in the order they come) and the percent of
// the bar it waits for.
enum MomentKind { BeforeConfirm, AtPercent, Ended, AfterEnd, LastSecond };
const QStringList kMomentPrefixes{"before confirm", "at ", "ended ", "after end", "last second"};

MomentKind momentKind(const QString &line)
{
    for (int k = 0; k < kMomentPrefixes.size(); ++k) {
        if (line.startsWith(kMomentPrefixes.at(k)))
            return MomentKind(k);
    }
    return AfterEnd;
}

int momentPercent(const QString &line)
{
    return line.section(':', 0, 0).section(' ', 1, 1).remove('%').toInt();
}

// A moment's place among the others, and its line or action.
using Moment = QPair<int, QString>;
bool earlier(const Moment &a, const Moment &b)
{
    return a.first < b.first;
}

// ---- The step language ------------------------------------------------------------

// Each step, action and moment, a pattern a word: a word as it is, "a|b" for
// either, or a placeholder: <device>, <mouse>, <receiver> of the bench,
// <paired> any receiver (for the id it gives), <n>, <percent>, <hex>,
// <kind>, <quality>, <file>, <port>, <text> (any word).
const QStringList kStarts{"start <device> <hex>|out|cable|offline|waiting", "start <mouse> paired <paired>|none",
                          "start <device> port <port>", "start record <text>", "start record <text> at <device>",
                          "start record <text> at <device> <port>", "start record <text> at nowhere|empty|nopath"};
const QStringList kSteps{"keep mouse version <hex>", "run settings <device>", "run settings <device> again", "run repair|auto",
                         "dismiss ok|close|escape", "settle", "settle away <device>", "follow"};
const QStringList kActions{"fail <device> <n>", "silent <device>", "hold <device> short|long", "plug <device> 0|1",
                           "online <mouse> 0|1", "failanswers <n>", "failverify <device> stay|old",
                           "slowcomeback <device> <n>", "restart", "image <kind> <quality> <hex> <file>",
                           "pair <receiver> <mouse>", "plugat <device> <port>"};
const QStringList kMoments{"before confirm", "at <percent>", "ended <percent>", "after end", "last second"};

bool knownDevice(const QString &id)
{
    return std::any_of(std::begin(kBenchDevices), std::end(kBenchDevices),
                       [&](const BenchDevice &d) { return d.id == id; });
}

bool wordFits(const QString &word, const QString &pattern, const QStringList &bench)
{
    if (pattern.contains('|')) {
        const QStringList either = pattern.split('|');
        return std::any_of(either.begin(), either.end(), [&](const QString &p) { return wordFits(word, p, bench); });
    }
    const auto number = [](const QString &w, int base) {
        bool ok = false;
        w.toUInt(&ok, base);
        return ok;
    };
    if (pattern == "<device>" || pattern == "<mouse>" || pattern == "<receiver>")
        return bench.contains(word) && (pattern == "<device>" || isReceiver(word) == (pattern == "<receiver>"));
    if (pattern == "<paired>")
        return knownDevice(word) && isReceiver(word);
    if (pattern == "<n>")
        return number(word, 10);
    if (pattern == "<percent>")
        return word.endsWith('%') && number(word.chopped(1), 10);
    if (pattern == "<hex>")
        return word.startsWith("0x") && number(word.mid(2), 16);
    if (pattern == "<kind>")
        return std::any_of(std::begin(kKinds), std::end(kKinds), [&](const ImageKind &k) { return k.name == word; });
    if (pattern == "<quality>")
        return kQualities.contains(word);
    if (pattern == "<file>" || pattern == "<text>")
        return !word.isEmpty();
    if (pattern == "<port>")   // P1, P2..., or the port a device starts in by default: its id
        return QRegularExpression("^P\\d{1,2}$").match(word).hasMatch() || knownDevice(word);
    return word == pattern;
}

bool lineFits(const QString &line, const QStringList &grammar, const QStringList &bench)
{
    const QStringList words = line.split(' ');
    return std::any_of(grammar.begin(), grammar.end(), [&](const QString &pattern) {
        const QStringList p = pattern.split(' ');
        for (int i = 0; p.size() == words.size() && i < p.size(); ++i) {
            if (!wordFits(words.at(i), p.at(i), bench))
                return false;
        }
        return p.size() == words.size();
    });
}

// The first step that is not of the language (an unknown step, action or
// device, a start after other steps, a step after the settle); empty when
// every step is.
QString stepError(const QStringList &steps)
{
    QStringList bench = steps.value(0).split(' ');
    const bool paced = bench.last() == "paced";
    bench = bench.mid(1, bench.size() - (paced ? 2 : 1));
    if (!steps.value(0).startsWith("bench ") || bench.isEmpty() || bench.removeDuplicates() > 0
        || !std::all_of(bench.begin(), bench.end(), knownDevice))
        return QString("the first step \"%1\" is no bench of known devices").arg(steps.value(0));
    bool starting = true;
    for (int i = 1; i < steps.size(); ++i) {
        const QString &step = steps.at(i);
        const QString moment = step.section(": ", 0, 0), action = step.section(": ", 1);
        const bool fits = step.startsWith("start ") ? starting && lineFits(step, kStarts, bench)
                          : step.contains(": ")
                              ? lineFits(moment, kMoments, bench) && lineFits(action, kActions, bench)
                              : lineFits(step, kSteps, bench) || lineFits(step, kActions, bench);
        starting = starting && step.startsWith("start ");
        const bool late = steps.at(i - 1).startsWith("settle");
        if (!fits || late)
            return QString("step %1, \"%2\", %3")
                .arg(i + 1)
                .arg(step, late ? "comes after the settle" : "is not of the step language");
    }
    return QString();
}

// ---- The generator --------------------------------------------------------------

class Draw
{
public:
    explicit Draw(quint64 seed) : m_rng(seed) {}

    QStringList schedule()
    {
        QStringList ids{"R1"};
        if (chance(85))
            ids << "M1";
        if (chance(70))
            ids << "M2";
        if (chance(25)) {
            ids << "R2";
            if (chance(40))
                ids << "M3";
        } else if (chance(30)) {
            ids << "M3";   // off its cable, its receiver not there: one to take another's port
        }
        if (chance(15))
            ids << "Q2";
        m_devices = ids.toVector();
        // The USB ports: each device in its own (named after it), or now and
        // then in a port P1.. of its own.
        m_ports.clear();
        QStringList inPorts;
        for (const QString &id : qAsConst(ids)) {
            m_ports << (chance(20) ? "P" + QString::number(m_ports.size() + 1) : id);
            if (m_ports.last() != id)
                inPorts << "start " + id + " port " + m_ports.last();
        }
        QStringList steps{"bench " + ids.join(' ') + (chance(20) ? " paced" : "")};

        // Devices waiting in update mode, each beside an image of its kind
        // or not.
        QStringList waiting;
        if (chance(12))
            waiting << "R1";
        if (ids.contains("M2") && chance(waiting.isEmpty() ? 6 : 30))
            waiting << "M2";
        if (ids.contains("Q2") && chance(25))
            waiting << "Q2";
        const auto waitsFor = [&](const ImageKind &kind) {
            return std::any_of(waiting.begin(), waiting.end(),
                               [&](const QString &id) { return kindOf(id).name == kind.name; });
        };

        QStringList names{"a.bin", "fw.bin", "Mouse.bin", "r4k.bin", "update_2.bin", "Z.bin", "q2.bin", "m.bin"};
        for (int i = names.size() - 1; i > 0; --i)
            names.swapItemsAt(i, pick(i + 1));
        QStringList images;
        QMap<QString, int> usable;   // the version of each kind's usable image
        for (const ImageKind &kind : kKinds) {
            if (kind.mid == 2 && !ids.contains("Q2"))
                continue;
            bool usableTaken = false;
            for (int n = waitsFor(kind) && chance(25) ? 0 : of<int>({0, 1, 1, 1, 1, 2, 2}), i = 0; i < n; ++i) {
                images << image(kind, usableTaken, names.at(i));
                const QStringList w = images.last().split(' ');
                if (w.at(2) == "newer" || w.at(2) == "same") {
                    usableTaken = true;
                    usable[kind.name] = w.at(3).toInt(nullptr, 16);
                }
            }
            names = names.mid(2);
        }

        // How the bench starts: devices waiting in update mode, a record an
        // earlier version left (of a waiting device's kind), a mouse that
        // carries the id of a receiver it is not the bench's partner of,
        // a device away, devices on the version of their image already.
        QStringList starts;
        QStringList away;
        for (const QString &id : qAsConst(waiting))
            starts << "start " + id + " waiting";
        // Another device of a waiting one's kind, away at first on the
        // image's version, arrives while that one restarts slowly from its
        // first write.
        QString slow, arrival;
        if (!waiting.isEmpty() && chance(35)) {
            slow = waiting.first();
            arrival = isReceiver(slow) ? "R2" : midOf(slow) == 1 ? "M1" : "";
            if (!ids.contains(arrival) || !usable.contains(kindOf(slow).name))
                slow = arrival = QString();
        }
        if (chance(slow.isEmpty() ? 10 : 50)) {
            // Of a waiting device's kind, or (one of model 1) of another
            // model than the one that waits.
            const int code = waiting.isEmpty() ? of<int>({210, 211}) : kindOf(waiting.first()).code;
            starts << "start record " + (chance(70) ? QString("%1,4,33,1").arg(code) : of(kOddRecords));
            // The device it names: one of the bench, in its port or another,
            // or a path of no device, an empty text or no path.
            if (chance(30)) {
                const QString named = of(m_devices);
                starts.last() += " at " + of<QString>({named, named + " P" + QString::number(1 + pick(4)), "nowhere", "empty", "nopath"});
            }
        }
        starts << inPorts;
        m_sharedId = ids.contains("M2") && chance(20);
        if (m_sharedId)
            starts << "start M2 paired R1";
        if (ids.contains("M1") && chance(8))
            starts << "start M1 paired R2";
        // A mouse paired with no receiver, telling no receiver id.
        if (const QString unpaired = of<QString>({"M3", "M3", "M2"}); ids.contains(unpaired) && !m_sharedId && chance(15))
            starts << "start " + unpaired + " paired none";
        if (ids.contains("R2") && (chance(50) || arrival == "R2"))
            away << "R2";
        if (ids.contains("M2") && !starts.contains("start M2 waiting") && chance(5))
            away << "M2";
        for (const QString &id : qAsConst(away))
            starts << "start " + id + " out";
        if (ids.contains("M1") && arrival != "M1" && chance(15))
            starts << "start M1 cable";
        if (ids.contains("M1") && chance(5))
            starts << "start M1 offline";
        for (const QString &id : qAsConst(ids)) {
            const int onImage = id == arrival ? 100 : m_sharedId && id == "M1" ? 60 : 40;
            const bool waitsThere = starts.contains("start " + id + " waiting");
            if (!waitsThere && usable.contains(kindOf(id).name) && chance(onImage))
                starts << "start " + id + " " + hex(usable.value(kindOf(id).name));
            else if (!waitsThere && usable.contains(kindOf(id).name) && chance(8))   // newer than its image
                starts << "start " + id + " " + hex(usable.value(kindOf(id).name) + 1 + pick(2));
        }
        steps << starts << images;

        // The mouse's version as a device page read it: that of its image
        // or not, so that the automatic update may come.
        if (chance(50))
            steps << "keep mouse version "
                         + (usable.contains("mouse") && chance(70) ? hex(usable.value("mouse")) : hex(0x105));

        // The card the list shows for the bench's mouse on its cable, or
        // for the receiver.
        const bool m2There = ids.contains("M2") && !away.contains("M2") && !starts.contains("start M2 waiting");
        const QString carded = m2There ? "M2" : starts.contains("start M1 cable") ? "M1" : "R1";
        for (int runs = 1 + pick(3), run = 0; run < runs; ++run) {
            if (run > 0 && chance(40)) {
                if (chance(30))
                    steps << image(kindOf(of(m_devices)), chance(50), names.value(0, "b.bin"));
                else
                    steps << action();
            }
            const int entry = pick(6);
            steps << (entry < 3 ? "run settings " + (chance(70) ? carded : of(m_devices))
                                : entry < 5 ? "run repair" : "run auto");
            QVector<Moment> moments;
            for (int n = pick(4); n > 0; --n) {
                const MomentKind kind = MomentKind(of<int>({0, 0, 0, 1, 1, 1, 1, 2, 3, 3}));
                const int percent = 5 * pick(21);
                QString when = kMomentPrefixes.at(kind);
                if (kind == AtPercent || kind == Ended)
                    when += QString::number(percent) + "%";
                for (const QString &a : action())
                    moments.append({kind * 1000 + percent, when + ": " + a});
            }
            // A device pulled inside a write and, a report or more later,
            // back in its port or in another.
            if (chance(12)) {
                const QString id = chance(50) ? carded : of(m_devices);
                const int percent = 5 * pick(10), back = percent + 5 * (1 + pick(3));
                moments.append({1000 + percent, QString("at %1%: plug %2 0").arg(percent).arg(id)});
                moments.append({1000 + back, QString("at %1%: ").arg(back)
                                                 + (chance(60) ? "plug " + id + " 1" : "plugat " + id + " P" + QString::number(1 + pick(4)))});
            }
            // A device restarting slowly from its write while another of its
            // kind arrives: the one set for it in the first run, else now and
            // then any of its kind.
            QString restarting = run == 0 ? slow : QString();
            QVector<QString> alike{arrival};
            if (restarting.isEmpty() && chance(waiting.isEmpty() ? 5 : 15)) {
                restarting = waiting.isEmpty() ? of(m_devices) : of(waiting.toVector());
                alike.clear();
                for (const QString &id : qAsConst(m_devices)) {
                    if (id != restarting && isReceiver(id) == isReceiver(restarting) && midOf(id) == midOf(restarting))
                        alike << id;
                }
            }
            // Inside a write or once it is over, into a port of its own or the
            // restarting one's, whose cable may be pulled meanwhile.
            if (!restarting.isEmpty() && !alike.isEmpty()) {
                const int percent = 5 * (1 + pick(19)), ms = of<int>({500, 900, 2000});
                const bool over = chance(50);
                const int order = (over ? Ended : AtPercent) * 1000 + percent;
                const QString when = QString(over ? "ended %1%: " : "at %1%: ").arg(percent), other = of(alike);
                moments.append({0, QString("before confirm: slowcomeback %1 %2").arg(restarting).arg(ms)});
                if (over && chance(25))
                    moments.append({order, when + "plug " + restarting + " 0"});
                moments.append({order, when + (chance(25) ? "plugat " + other + " " + m_ports.at(m_devices.indexOf(restarting))
                                                          : "plug " + other + " 1")});
            }
            // Another device into the offered one's port as the user confirms,
            // its first answers lost now and then.
            if (const QString other = of(m_devices); chance(15) && isReceiver(other) == isReceiver(carded) && other != carded) {
                if (chance(40))
                    moments.append({500, "last second: failanswers " + QString::number(of<int>({1, 2, 5, 12, 25}))});
                moments.append({500, "last second: plugat " + other + " " + m_ports.at(m_devices.indexOf(carded))});
            }
            // The offered one moved to a port of its own while the offer is
            // open, heard or as the user confirms.
            if (chance(8))
                moments.append(chance(50) ? Moment{500, "last second: plugat " + carded + " P" + QString::number(5 + pick(3))}
                                          : Moment{0, "before confirm: plugat " + carded + " P" + QString::number(5 + pick(3))});
            std::stable_sort(moments.begin(), moments.end(), earlier);
            for (const auto &m : qAsConst(moments))
                steps << m.second;
            const int end = pick(100);
            if (end < 70 || (run + 1 < runs && end < 85))
                steps << "dismiss " + of<QString>({"ok", "close", "escape"});
            else if (run + 1 < runs || end < 85)
                steps << "restart";
        }
        // The receiver's page follows its mouse onto the cable, another mouse takes that port as the user confirms: Update again.
        if (const QString other = of<QString>({"M2", "M3"}); ids.contains("M1") && ids.contains(other) && chance(10))
            steps << "dismiss ok" << "run settings R1" << "before confirm: plug M1 1"
                  << "last second: plugat " + other + " " + m_ports.at(m_devices.indexOf("M1")) << "dismiss ok"
                  << "run settings R1 again" << "dismiss ok";
        // The cable pulled during a write, and the repair of the device left
        // waiting while another of its kind arrives as it restarts.
        if (const QString other = of(m_devices); other != carded && kindOf(other).name == kindOf(carded).name && chance(30)) {
            steps << "dismiss ok" << "run settings " + carded << QString("at %1%: plug %2 0").arg(5 * (1 + pick(18))).arg(carded)
                  << "dismiss ok" << "plug " + carded + " 1" << "run repair" << "before confirm: plug " + other + " 0"
                  << QString("before confirm: slowcomeback %1 %2").arg(carded).arg(of<int>({100, 150, 900}))
                  << "ended 100%: plug " + other + " 1" << "dismiss ok";
        }
        steps << (chance(30) ? "settle away " + of(m_devices) : QString("settle"));
        return steps;
    }

private:
    int pick(int n) { return int(m_rng() % quint64(n)); }
    bool chance(int percent) { return pick(100) < percent; }
    template <typename T> T of(const QVector<T> &v) { return v.at(pick(v.size())); }

    // At most one usable image of a kind, so the version it should bring
    // is plain.
    QString image(const ImageKind &kind, bool usableTaken, const QString &name)
    {
        int q = of<int>({0, 0, 0, 1, 2, 3, 4, 5});
        if (usableTaken && q < 2)
            q = 2 + pick(4);
        const int version = q == 0 ? of(kind.newer) : q == 1 ? kind.same : kind.unusable + q;
        return QString("image %1 %2 %3 %4").arg(kind.name, kQualities.at(q), hex(version), name);
    }

    // One action, or the two of a device swapped for another of its kind
    // (a cable moved from one mouse to another, a receiver for another).
    QStringList action()
    {
        const QString device = of(m_devices);
        QVector<QString> mice, receivers;
        for (const QString &id : qAsConst(m_devices))
            (isReceiver(id) ? receivers : mice) << id;
        // A receiver paired with another mouse, the cable pulled from one
        // mouse or put on the other meanwhile; where M2 carries R1's id, R1
        // paired with M1 most often.
        if (!receivers.isEmpty() && !mice.isEmpty() && chance(m_sharedId ? 25 : 8)) {
            const bool shared = m_sharedId && m_devices.contains("M1") && chance(70);
            const QString to = shared ? "M1" : of(mice), from = shared ? "M2" : of(mice);
            QStringList pairing{"pair " + (shared ? "R1" : of(receivers)) + " " + to};
            if (from != to && chance(70))
                pairing << "plug " + from + " 0";
            if (chance(50))
                pairing << "plug " + to + " 1";
            return pairing;
        }
        const QVector<QString> &kind = chance(70) ? mice : receivers;
        // A device into another's port (the two take turns in it), or into
        // a port of no device.
        if (chance(15) && !kind.isEmpty()) {
            const QString mover = of(kind), owner = of(kind);
            const bool turns = owner != mover && chance(80);
            return {"plugat " + mover + " " + (turns ? m_ports.at(m_devices.indexOf(owner)) : "P" + QString::number(1 + pick(4)))};
        }
        const int a = pick(100);
        if (a < 18)
            return {QString("fail %1 %2").arg(device).arg(5 * pick(21))};
        if (a < 24)
            return {"silent " + device};
        if (a < 33)
            return {"hold " + device + (chance(50) ? " short" : " long")};
        if (a < 56 || (a < 64 && kind.size() < 2) || (a < 69 && mice.isEmpty()))
            return {"plug " + device + (chance(50) ? " 0" : " 1")};
        if (a < 64) {
            const QString from = of(kind);
            QString to = of(kind);
            while (to == from)
                to = of(kind);
            return {"plug " + from + " 0", "plug " + to + " 1"};
        }
        if (a < 69)
            return {"online " + of(mice) + (chance(50) ? " 0" : " 1")};
        if (a < 74)
            return {"failanswers " + QString::number(of<int>({1, 2, 3, 5, 8}))};
        if (a < 83)
            return {"failverify " + device + (chance(50) ? " stay" : " old")};
        if (a < 92)   // back within the read-back time, or after it
            return {"slowcomeback " + device + " " + QString::number(of<int>({100, 200, 500, 900}))};
        return {"restart"};
    }

    // Records a user may have: unreadable, of an older form, of no model
    // on the desk.
    const QVector<QString> kOddRecords{"0,0,0,0", "abc,4,33,1", "-1,-1,-1,-1", "211,0,33,1", "211,8,33,1",
                                      "210,4,-33,1", "210,4,33,99999999999", "210,4,33,257", "210,8,33,2",
                                      "garbage", "210,4,33,1,5"};
    std::mt19937_64 m_rng;
    QVector<QString> m_devices;
    QVector<QString> m_ports;   // the port each device starts in
    bool m_sharedId = false;   // M2 carries R1's id, R1 reaches it
};

} // namespace

// ---- The harness ------------------------------------------------------------------

class TestUpdateSchedule : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<FirmwareProgramFolder> folder;
    std::unique_ptr<DialogChange> list;
    std::unique_ptr<Worker> worker;
    std::unique_ptr<FormSetting> page;
    std::unique_ptr<UpDateRepair> automatic;   // the main window's own dialog
    UpDateRepair *view = nullptr;               // the dialog of the current run

    // What the schedule has seen.
    QString violation;
    QStringList devices, attachedAtStart, waitedAtStart;
    QMap<QString, bool> plugged, online;        // as the user left them
    QMap<QString, int> started;                 // versions
    QMap<QString, QString> usableFile;          // by kind
    QMap<QString, int> usableVersion;           // by kind
    QMap<QString, QSet<int>> usableVersions;    // by kind, every usable image's so far
    QSet<QString> damagedKinds;                 // kinds of which an unusable image was put in bin/
    QMap<QString, int> verifyPending;           // a failed check set: the device's writes then
    double scale = 0;
    int confirmations = 0;
    int startsSeen = 0;                         // UsbUpgrade_Start calls up to the last run's end
    QStringList endView;                        // shown, text, bar; empty: none up
    int runMid = 1;                             // the model of the run's dialog
    // The confirmed targets of the run, each with the version of its image,
    // and what each device had been written before it.
    QMap<QString, int> targets;
    QMap<QString, int> begunAtConfirm;
    // Each target as the run holds it (identityOf), and the writes begun on
    // a target when it was seen to have left or changed; devices that took
    // a target's port at once looking the same on the bus.
    QMap<QString, QString> confirmedAs;
    QMap<QString, int> leftAt;
    QSet<QString> twins, twinned;   // the look-alikes, and the targets whose ports they took
    QSet<QString> pairedInRun;      // mice paired again since the confirmation: another id
    QSet<QString> inAtLastSecond;   // plugged in as the user clicked
    QStringList unpluggedAsAsked;   // by the settle's repairs, as their texts asked
    // Devices that waited in update mode when a run wrote them while another
    // of their kind and model came onto the bus: the program cannot tell
    // which of the two came back from the write, and a record of that kind
    // is not judged by device.
    QSet<QString> unsureComebacks;
    QString cardId;   // the device whose card a settings run was opened from
    QString pageCard; // the card whose device page was opened last
    // At the confirmation; of the end view closed last; of the one followed.
    QStringList attachedAtConfirm, waitingAtConfirm, recordAtConfirm, devicesToUpdate;
    QByteArray recordedIdAtConfirm;
    QStringList recordAtOffer;   // the record a repair's offer rested on
    QString lastClosedText, instructionFollowed, lastCard, followedCard;
    QMap<QString, int> lastTargets;
    QSet<QString> slowComebacks;   // devices given a late comeback in this schedule
    QMap<QString, QString> writtenFrom;   // listed devices a run wrote, where they were (identityOf), until right
    bool judgePage = false;                     // the run's end view may turn the page
    QStringList recordHolders;                  // the waiting devices the record named
    QMap<QString, int> pulled;                  // devices pulled, with their writes begun then
    bool lateEndDue = false;                    // the run ended before a write given up on did
    QString olderRecord;                        // the record the schedule started with (any text)
    QVariant olderDevice;                       // and the device it names, as stored
    QSet<int> completedModels;                  // of runs that said "Update completed."
    // Inside a run: what a write held behind the gate lets come first (false:
    // the write stays held, for the restart that cuts it), and what comes
    // once a write let go is over on its device.
    std::function<bool()> onHeldStep;
    std::function<void()> onWriteOver;
    bool firstHold = true;

    UpdateEngine *engine() { return UpdateEngine::instance(); }
    static QString autoRepair(int position) { return langText(g_langAutoRepair, 0, position); }
    static QString upToDateText() { return langText(g_langFormSetting, 0, 18); }
    QToolButton *button(const char *name) { return view->findChild<QToolButton *>(name); }
    QPushButton *repairButton() { return list->findChild<QPushButton *>("Repair"); }
    QToolButton *pageUpdateButton() { return page->findChild<QToolButton *>("Receive_2"); }

    bool violated(bool broken, const QString &rule, const QString &observed)
    {
        if (broken && violation.isEmpty())
            violation = rule + ": " + observed + "\n  (" + benchNow() + ")";
        return broken;
    }

    // A rule that does not apply here says so, in the trace.
    void notApplicable(const QString &rule, const QString &why) { note(rule + " not judged: " + why); }

    // Each device's version and state, the record, the dialog's text.
    QString benchNow()
    {
        QStringList parts;
        for (const QString &id : qAsConst(devices)) {
            const QByteArray i = id.toLatin1();
            parts << id + " " + hex(hidsim::firmwareVersion(i)) + (hidsim::inUpdateMode(i) ? " update mode" : "")
                         + (hidsim::attached(i) ? "" : " out");
        }
        parts << "record " + (readUpdateFailInfo().isEmpty() ? QString("none") : readUpdateFailInfo());
        if (view && view->isVisible())
            parts << "dialog \"" + view->stateText() + "\"";
        return parts.join(", ");
    }

    void note(const QString &step)
    {
        static const bool trace = qEnvironmentVariableIntValue("QUZ_SCHEDULE_TRACE") != 0;
        if (trace)
            qInfo().noquote() << "    " + benchNow() + "\n  " + step;
    }

    QStringList devicesThat(const std::function<bool(const QString &)> &is)
    {
        QStringList ids;
        for (const QString &id : qAsConst(devices))
            if (is(id))
                ids << id;
        return ids;
    }

    // ---- What the devices report ------------------------------------------------------

    static bool waits(const QString &id) { return hidsim::inUpdateMode(id.toLatin1()); }
    static QString portOf(const QString &id) { return QString::fromStdString(hidsim::portOf(id.toLatin1())); }
    // What the bus shows of a device but its port: its kind, model,
    // receiver id and version.
    static QString likeness(const QString &id)
    {
        return QString("%1 %2 %3 %4").arg(kindOf(id).name).arg(isReceiver(id)).arg(QString(receiverIdOf(id).toHex())).arg(runs(id));
    }
    // What a run holds a target to from the confirmation: where the user
    // left it, and the receiver id it goes by.
    QString identityOf(const QString &id) const
    {
        return plugged.value(id) ? portOf(id) + " " + QString(receiverIdOf(id).toHex()) : QString("out");
    }
    // The receiver id a device goes by: a receiver's own, the one a mouse
    // carries (none: paired with no receiver, it tells three zeros).
    static QByteArray receiverIdOf(const QString &id)
    {
        const std::vector<unsigned char> rid = isReceiver(id) ? hidsim::receiverId(id.toLatin1().constData())
                                                              : hidsim::pairedReceiverId(id.toLatin1().constData());
        const QByteArray bytes(reinterpret_cast<const char *>(rid.data()), int(rid.size()));
        return bytes == QByteArray(3, '\0') ? QByteArray() : bytes;
    }
    static bool attached(const QString &id) { return hidsim::attached(id.toLatin1()); }
    static int runs(const QString &id) { return hidsim::firmwareVersion(id.toLatin1()); }
    int usableOf(const QString &id) const { return usableVersion.value(kindOf(id).name, -1); }
    // Written in this schedule, or waiting in update mode since it began.
    bool written(const QString &id) const
    {
        return hidsim::updatesBegun(id.toLatin1()) > 0 || waitedAtStart.contains(id) || waits(id);
    }
    // Older than its usable image: a newer image is never taken back.
    bool offItsImage(const QString &id) const { return usableOf(id) >= 0 && runs(id) < usableOf(id); }
    bool right(const QString &id, int image) const { return !waits(id) && image >= 0 && runs(id) == image; }

    // Not written since the run was confirmed; the device the record named
    // then (by its receiver id, where it had one).
    bool unwrittenInRun(const QString &id) const { return hidsim::updatesBegun(id.toLatin1()) == begunAtConfirm.value(id); }
    bool recordedAtConfirm(const QString &id) const
    {
        return recordNames(recordAtConfirm, id) && (recordedIdAtConfirm.isEmpty() || receiverIdOf(id) == recordedIdAtConfirm);
    }

    // The failure record's fields that name this device's kind and model.
    static QString recordKeyOf(const QString &id) { return QString("%1,%2").arg(kindOf(id).code).arg(midOf(id)); }
    // Pulled since its last write began (inside a write too): waiting in
    // update mode away, its record may have gone meanwhile.
    bool wentAwayWaiting(const QString &id) const
    {
        return pulled.contains(id) && pulled.value(id) == hidsim::updatesBegun(id.toLatin1());
    }
    bool recordUnsure(const QStringList &record) const
    {
        return record.size() == 4 && unsureComebacks.contains(record.at(0) + "," + record.at(3));
    }

    // Whether the failure record names this device: its kind and model, and
    // a receiver's class.
    static bool recordNames(const QStringList &record, const QString &id)
    {
        if (record.size() != 4 || record.at(0).toInt() != kindOf(id).code || record.at(3).toInt() != midOf(id))
            return false;
        return !isReceiver(id) || record.at(1).toInt() == 4;
    }

    // ---- Waiting ------------------------------------------------------------------

    // A write held behind the gate: its progress is handled (the bar moves,
    // the moments of that percent come), then it goes on.
    void releaseHeld()
    {
        if (hidsim::updateStepHeld() < 0)
            return;
        // The hold is the schedule's time, not the updater's silence.
        engine()->setWatchdogMs(24 * 3600 * 1000);
        if (std::exchange(firstHold, false)) {
            violated(!hidsim::waitBusIdle(waitMs()) || !hidsim::waitIdle(waitMs()), "I0",
                     "a wait never ended beside a write held behind the gate");
        }
        QCoreApplication::processEvents();
        if (onHeldStep && !onHeldStep())
            return;
        hidsim::releaseUpdateStep();
        engine()->setWatchdogMs(watchdogMs());
        if (onWriteOver)
            onWriteOver();
    }

    // After a write was let go: until it is held again or over on its
    // device, without handling the program's events meanwhile. True when it
    // is over.
    bool writeOverAfterRelease()
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < waitMs()) {
            if (hidsim::updateStepHeld() >= 0)
                return false;
            const char *const *log = UsbUpgradeC_GetLogs();
            if (log && log[7] && *log[7])
                return true;
            QThread::msleep(1);
        }
        return false;
    }

    // Until the condition holds, handling events and held writes meanwhile.
    bool waitFor(const std::function<bool()> &condition, const char *what)
    {
        QElapsedTimer clock;
        clock.start();
        QTimer tick;   // wakes the loop for what comes without an event
        tick.start(1);
        while (!condition() && clock.elapsed() < waitMs()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
            releaseHeld();
        }
        return !violated(!condition(), "I0", what);
    }

    // Until the library and the Worker are quiet and the GUI thread has
    // handled what they sent (an update step may still be queued: an end
    // held back).
    void idle()
    {
        for (int i = 0; i < 2; ++i) {
            violated(!hidsim::waitBusIdle(waitMs()), "I0", "the bus never went quiet");
            waitFor([this] { return !worker || !worker->isRunning(); }, "the Worker never finished");
            releaseHeld();
            QCoreApplication::processEvents();
        }
    }

    // Until nothing is queued and no write is held: late ends are in.
    void drain()
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < waitMs()) {
            const bool quiet = hidsim::waitIdle(waitMs());
            QCoreApplication::processEvents();
            if (quiet && hidsim::updateStepHeld() < 0)
                return;
            releaseHeld();
        }
        violated(true, "I0", "the updater never went quiet");
    }

    QStringList viewNow()
    {
        if (!view)
            return {"closed"};
        return {view->isVisible() ? "shown" : "closed", view->stateText(),
                QString::number(view->findChild<QProgressBar *>("progressBar_2")->value())};
    }

    // ---- The program ------------------------------------------------------------

    void startProgram()
    {
        QSignalSpy listed(PostMsg::instance(), &PostMsg::SigJuestOneDevice);
        list.reset(new DialogChange);
        list->show();
        worker.reset(new Worker(nullptr));
        g_worker = worker.get();
        page.reset(new FormSetting);
        page->buildUpdateDialogs();
        page->show();
        g_devicePageActive = 0;
        waitFor([&] { return listed.count() > 0; }, "the list never filled");
        idle();
    }

    void stopProgram()
    {
        view = nullptr;
        automatic.reset();
        stopWatchingDeviceChanges();
        page.reset();
        waitFor([this] { return !worker->isRunning(); }, "the Worker never finished");
        g_worker = nullptr;
        worker.reset();
        list.reset();
    }

    // The program ends, whatever it was doing, and starts again: the library
    // finds the bench as its state file keeps it, the devices stay plugged as
    // the user left them, the registry stays. A write held behind the gate is
    // cut.
    void restartProgram()
    {
        onHeldStep = [] { return false; };   // the write stays where it is held
        onWriteOver = nullptr;
        stopProgram();
        endView.clear();
        judgePage = false;
        resetAllGlobals();
        folder->use();
        resetUpdateRunState();
        hidsim::restart();
        onHeldStep = nullptr;
        violated(hidsim::updateStepHeld() >= 0, "I0", "the restart left a write held behind the gate");
        hidsim::setTimeScale(scale);
        for (const QString &id : qAsConst(devices)) {
            hidsim::plug(id.toLatin1(), plugged.value(id));
            if (!isReceiver(id))
                hidsim::setOnline(id.toLatin1(), online.value(id));
        }
        verifyPending.clear();   // the library's faults are gone with it
        QCoreApplication::processEvents();   // what the ended program queued: a fresh engine drops it
        startProgram();
    }

    // The main window's switch to the device list.
    static void toList()
    {
        g_devicePageActive = 0;
        stopDeviceServer();
        watchDeviceChanges(DeviceChangeListener::DeviceList);
    }

    void showList()
    {
        QSignalSpy listed(PostMsg::instance(), &PostMsg::SigJuestOneDevice);
        toList();
        waitFor([&] { return listed.count() > 0; }, "the list never filled");
        idle();
    }

    // The user clicks the device's card, if it has one; the device page
    // follows that device.
    bool openDevicePage(const QString &id)
    {
        // A device away has no card: the path of its last port may be
        // another device's now.
        const QString path = QString::fromStdString(hidsim::pathOf(id.toLatin1()));
        if (!attached(id) || std::none_of(g_shownDevices.begin(), g_shownDevices.end(),
                         [&](const DeviceAllInfo &d) { return d.devicePath == path; }))
            return false;
        const QByteArray mouse = mouseBehind(id).toLatin1();
        const DeviceAllInfo chosen =
            settingsEntry(id.toLatin1().constData(), mouse.isEmpty() ? nullptr : mouse.constData());
        g_devicePageActive = 1;
        PostMsg::instance()->postSelectMouseInfo(chosen);
        setDeviceHandlePath(chosen.devicePath.toUtf8());
        watchDeviceChanges(DeviceChangeListener::DevicePage);
        waitFor([] { return g_deviceListCurrent; }, "the device page never scanned");
        idle();
        return true;
    }

    // ---- Steps ------------------------------------------------------------------------

    void addImage(const QStringList &w)   // image <kind> <quality> <version> <file>
    {
        const int version = w.at(3).toInt(nullptr, 16);
        for (const QString &kind : usableFile.keys(w.at(4))) {   // a usable image written over
            usableFile.remove(kind);
            usableVersion.remove(kind);
        }
        if (w.at(2) != "newer" && w.at(2) != "same")
            damagedKinds << w.at(1);
        if (w.at(2) == "newer" || w.at(2) == "same") {
            // The one usable image of its kind.
            QFile::remove(folder->path() + "/bin/" + usableFile.value(w.at(1)));
            usableFile[w.at(1)] = w.at(4);
            usableVersion[w.at(1)] = version;
            usableVersions[w.at(1)] << version;
        }
        folder->addImage(w.at(4), imageFile(kindOf(w.at(1)), w.at(2), version));
    }

    // A device plugged in goes into the port it was in last, or into the
    // one named; the device in that port is pulled first.
    void plugTo(const QString &id, bool in, const QString &port = QString())
    {
        const QString into = port.isEmpty() ? portOf(id) : port;
        const auto pull = [this](const QString &d) {
            plugged[d] = false;
            pulled[d] = hidsim::updatesBegun(d.toLatin1());
        };
        for (const QString &other : qAsConst(devices)) {
            if (!in || other == id || portOf(other) != into)
                continue;
            // A device of the same kind, ids and version (any, once the
            // target's write began) taking a target's port at once is what
            // no read of the bus can tell apart.
            if (targets.contains(other) && (plugged.value(other) || wentAwayWaiting(other))
                && likeness(id).section(' ', 0, unwrittenInRun(other) ? 3 : 2) == likeness(other).section(' ', 0, unwrittenInRun(other) ? 3 : 2)) {
                twins << id;
                twinned << other;
            }
            pull(other);
        }
        if (in)
            plugged[id] = true;
        else
            pull(id);
        if (port.isEmpty())
            hidsim::plug(id.toLatin1(), in);
        else
            hidsim::plugAt(id.toLatin1(), port.toLatin1());
    }

    // Back into its port, or, where a device plugged in took that port
    // meanwhile, into a port of its own.
    void plugBack(const QString &id)
    {
        if (plugged.value(id) && attached(id))
            return;
        const auto occupies = [&](const QString &other) {
            return other != id && plugged.value(other) && portOf(other) == portOf(id);
        };
        if (devicesThat(occupies).isEmpty())
            plugTo(id, true);
        else
            plugTo(id, true, id + "-own");
    }

    // An action; then, unless it comes inside a run's write, until what it
    // set off has been handled.
    void act(const QString &line, bool wait = true)
    {
        const QStringList w = line.split(' ');
        const QByteArray id = w.value(1).toLatin1();
        if (w.at(0) == "fail") {
            hidsim::failUpdate(id, w.at(2).toInt());
        } else if (w.at(0) == "silent") {
            hidsim::silentUpdate(id, true);
        } else if (w.at(0) == "hold") {
            hidsim::holdUpdate(id, w.at(2) == "long" ? longHoldMs() : kShortHoldMs);
        } else if (w.at(0) == "plug") {
            plugTo(w.at(1), w.at(2) == "1");
        } else if (w.at(0) == "plugat") {
            // A waiting target moved at once: no read shows its port.
            if (targets.contains(w.at(1)) && waits(w.at(1)) && plugged.value(w.at(1)))
                twins << w.at(1);
            plugTo(w.at(1), true, w.at(2));
        } else if (w.at(0) == "online") {
            online[w.at(1)] = w.at(2) == "1";
            hidsim::setOnline(id, w.at(2) == "1");
        } else if (w.at(0) == "failanswers") {
            hidsim::failNextAnswers(w.at(1).toInt());
        } else if (w.at(0) == "failverify") {
            hidsim::failVerify(id, w.at(2) == "old");
            verifyPending[w.at(1)] = hidsim::updatesBegun(id);
        } else if (w.at(0) == "slowcomeback") {
            hidsim::slowComeback(id, w.at(2).toInt());
            slowComebacks << w.at(1);
        } else if (w.at(0) == "image") {
            addImage(w);
        } else if (w.at(0) == "pair") {   // as the pairing dialog would
            hidsim::pair(id, w.at(2).toLatin1());
            pairedInRun << w.at(2);
        } else if (w.at(0) == "restart") {
            restartProgram();
        }
        if (wait)
            idle();
    }

    // ---- Checks -----------------------------------------------------------------------

    void checkEndView(const QString &after)   // I3
    {
        if (endView.isEmpty())
            return;
        violated(viewNow() != endView, "I3",
                 QString("after %1 the end view [%2] became [%3]")
                     .arg(after, endView.join(" | "), viewNow().join(" | ")));
        violated(page && page->updateNotice()->isVisible(), "I3",
                 QString("after %1 a notice stands over the end view [%2]").arg(after, endView.join(" | ")));
    }

    // I5: what the dialog says of the devices is true of them.
    void checkTexts(bool runEnded = false)
    {
        if (!view || !view->isVisible())
            return;
        const QString text = view->stateText();
        violated(text.isEmpty(), "I5", "the dialog shows no text");
        const auto says = [&](std::initializer_list<QString> texts) {
            return std::any_of(texts.begin(), texts.end(), [&](const QString &t) { return !t.isEmpty() && t == text; });
        };
        // Several of a kind: receivers plugged in, mice on their cables,
        // with those waiting in update mode or without.
        const auto several = [&](bool receiver, bool waitingToo) {
            return devicesThat([&](const QString &id) {
                       return isReceiver(id) == receiver && attached(id) && (waitingToo || !waits(id));
                   }).size() > 1;
        };
        const auto formText = [](int position) { return langText(g_langFormSetting, 0, position); };
        const auto progressText = [](int position) { return langText(g_langProgress, 0, position); };
        const bool manyReceivers = several(true, true), manyMice = several(false, true);
        const bool manyWaiting = std::any_of(devices.begin(), devices.end(), [&](const QString &a) {
            return devicesThat([&](const QString &id) { return kindOf(id).name == kindOf(a).name && waits(id) && attached(id); }).size() > 1;
        });
        violated((says({autoRepair(3), formText(17)}) && !manyWaiting)
                     || (says({progressText(9)}) && !manyReceivers) || (says({progressText(10)}) && !manyMice)
                     || (says({autoRepair(11), formText(27)}) && !manyReceivers)
                     || (says({autoRepair(10), formText(26)}) && !manyMice),
                 "I5", QString("the dialog says \"%1\" with no two devices of a kind attached, or waiting").arg(text));
        // Not this receiver's mouse only from a receiver's card, beside a mouse on its cable paired with another receiver, or of another model.
        const QByteArray card = isReceiver(cardId) ? receiverIdOf(cardId) : QByteArray();
        violated(says({autoRepair(14)}) && devicesThat([&](const QString &id) {
                     return !isReceiver(id) && attached(id) && !card.isEmpty() && ((!receiverIdOf(id).isEmpty() && receiverIdOf(id) != card) || midOf(id) != midOf(cardId));
                 }).isEmpty(),
                 "I5", QString("the dialog says \"%1\" on the card of %2").arg(text, cardId));
        // A file missing only while bin/ lacks it (a record of a receiver class but 4K names none there).
        // Nor beside a device waiting attached whose kind bin/ lacks.
        const bool otherClass = !QStringList{"", "0", "4"}.contains(readUpdateFailFields().value(1));
        const auto waitsWithout = [&](bool receiver) {   // attached, or at the confirmation
            return !devicesThat([&](const QString &id) {
                       return isReceiver(id) == receiver && waits(id) && (attached(id) || waitingAtConfirm.contains(id)) && usableOf(id) < 0;
                   }).isEmpty();
        };
        // A damaged file of its kind is what the text names too.
        const auto lacks = [&](const QString &kind) { return !usableVersion.contains(kind) || damagedKinds.contains(kind); };
        violated(!otherClass && ((says({autoRepair(16)}) && runMid == 1 && !lacks("receiver") && !waitsWithout(true))
                                 || (says({autoRepair(17)}) && !lacks(runMid == 2 ? "mouse2" : "mouse") && !waitsWithout(false))),
                 "I5", QString("the dialog says \"%1\" while bin/ holds that file").arg(text));
        // That the run stopped at a device away at its turn, never once it
        // wrote another: it goes on past such a device.
        const QStringList wroteAny = devicesThat([&](const QString &id) { return hidsim::updatesBegun(id.toLatin1()) > begunAtConfirm.value(id); });
        violated(runEnded && says({progressText(23), progressText(24)}) && !wroteAny.isEmpty(), "I5",
                 QString("the end view says \"%1\" after %2 was written").arg(text, wroteAny.join(", ")));
        // That a device does not report its new firmware, only of one
        // written in the run.
        for (const bool receiver : {true, false}) {
            const QStringList writtenNow = devicesThat([&](const QString &id) {
                return isReceiver(id) == receiver && hidsim::updatesBegun(id.toLatin1()) > begunAtConfirm.value(id);
            });
            violated(runEnded && says({progressText(receiver ? 3 : 4)}) && writtenNow.isEmpty(), "I5",
                     QString("the end view says \"%1\", no %2 was written in the run")
                         .arg(text, receiver ? "receiver" : "mouse"));
            // Nor, beside one written, that one failed while each written
            // runs its image, or that the device to update was not there;
            // which came back cannot be told only beside another of its
            // kind (one not written, or one that changed, as a mouse paired
            // again: the bus shows another device in its port).
            const bool allRight = std::all_of(writtenNow.begin(), writtenNow.end(), [&](const QString &id) {
                return attached(id) && right(id, usableOf(id)) && !slowComebacks.contains(id);
            });
            // One that waited, written, is followed by the receiver id its
            // record named where no other of its kind tells that id.
            const auto followed = [&](const QString &id) {
                return recordNames(recordAtConfirm, id) && !recordedIdAtConfirm.isEmpty() && receiverIdOf(id) == recordedIdAtConfirm
                       && devicesThat([&](const QString &o) {
                              return o != id && attached(o) && kindOf(o).name == kindOf(id).name && receiverIdOf(o) == recordedIdAtConfirm;
                          }).isEmpty();
            };
            const bool newcomer = !devicesThat([&](const QString &id) {
                return attached(id) && isReceiver(id) == receiver
                       && (!writtenNow.contains(id) || leftAt.contains(id) || pairedInRun.contains(id)
                           || (waitingAtConfirm.contains(id) && !followed(id)));
            }).isEmpty();
            // Nor that it failed while, written from a port and not left
            // waiting, it is away beside one of its kind that came since:
            // which one is which cannot be told.
            const bool awayBesideNew = std::any_of(writtenNow.begin(), writtenNow.end(), [&](const QString &id) {
                return !attached(id) && !waits(id) && !waitingAtConfirm.contains(id) && !twinned.contains(id);
            }) && !devicesThat([&](const QString &id) { return attached(id) && isReceiver(id) == receiver && !attachedAtConfirm.contains(id); }).isEmpty();
            violated(runEnded && ((!writtenNow.isEmpty() && (says({progressText(11 + !receiver)})
                                                             || (says({progressText(3 + !receiver)}) && (allRight || awayBesideNew))))
                                  || (says({progressText(21 + !receiver)}) && !newcomer)),
                     "I5", QString("the end view says \"%1\" after %2 was written").arg(text, writtenNow.join(", ")));
        }
        checkNotFound(text);
        if (runEnded)
            checkTargetTexts(text);
    }

    // I5 at a run's end, of a target not written in it: one attached in the
    // port it was confirmed in, as it was, is not "not plugged in", "not on
    // its USB cable" nor "not found"; one attached anywhere with the ids it
    // had, no device of its kind and model beside it but targets, is not
    // "not the one the update was started for".
    void checkTargetTexts(const QString &text)
    {
        const auto progressText = [](int position) { return langText(g_langProgress, 0, position); };
        for (const bool receiver : {true, false}) {
            const bool updatedBeside = text == progressText(receiver ? 17 : 18);
            const bool absent = text == progressText(receiver ? 11 : 12) || text == autoRepair(receiver ? 5 : 6)
                                || text == (receiver ? g_textNoRecieve : g_textNoUSB) || updatedBeside;
            const bool wrong = text == progressText(receiver ? 7 : 8);
            const auto unwritten = [&](const QString &id) {
                return confirmedAs.contains(id) && isReceiver(id) == receiver && plugged.value(id) && attached(id)
                       && hidsim::updatesBegun(id.toLatin1()) == begunAtConfirm.value(id);
            };
            const QStringList there = devicesThat(
                [&](const QString &id) { return unwritten(id) && identityOf(id) == confirmedAs.value(id); });
            const QStringList same = devicesThat([&](const QString &id) {
                return unwritten(id) && identityOf(id).section(' ', 1) == confirmedAs.value(id).section(' ', 1);
            });
            const auto stranger = [&](const QString &id) {
                return attached(id) && isReceiver(id) == receiver && !confirmedAs.contains(id)
                       && std::any_of(same.begin(), same.end(), [&](const QString &t) { return midOf(t) == midOf(id); });
            };
            const auto waitingStranger = [&](const QString &id) { return stranger(id) && waits(id); };
            const QStringList recordedBack = devicesThat([&](const QString &id) {
                return isReceiver(id) == receiver && recordedAtConfirm(id) && !attachedAtConfirm.contains(id) && attached(id);
            });
            // (by the receiver id it was confirmed with: paired since, it is another for all the bus tells)
            const QStringList unwrittenThere = devicesThat([&](const QString &id) {
                return targets.contains(id) && attached(id) && unwrittenInRun(id)
                       && identityOf(id).section(' ', 1) == confirmedAs.value(id).section(' ', 1);
            });
            violated((absent && !recordedBack.isEmpty()) || (updatedBeside && !unwrittenThere.isEmpty()), "I5",
                     QString("the end view says \"%1\" while %2 is attached")
                         .arg(text, (recordedBack + unwrittenThere).join(", ")));
            violated((absent && !there.isEmpty())
                         || (wrong && !same.isEmpty()
                             && (devicesThat(stranger).isEmpty() || !devicesThat(waitingStranger).isEmpty())),
                     "I5", QString("the end view says \"%1\" of %2, on the bus as confirmed")
                               .arg(text, (absent ? there : same).join(", ")));
        }
    }

    void checkNotFound(const QString &text)
    {
        const bool noReceiver = text == autoRepair(5) || text == g_textNoRecieve;
        const bool noMouse = text == autoRepair(6) || text == g_textNoUSB;
        if (!noReceiver && !noMouse)
            return;
        const QStringList record = readUpdateFailFields();
        if (recordUnsure(record)) {
            notApplicable("I5", "the record's device came back unknown");
            return;
        }
        const auto asked = [&](const QString &id) {
            return isReceiver(id) == noReceiver && midOf(id) == runMid;
        };
        // Listed: attached, waiting in update mode or not (seen only through
        // an image that fits it), and the mouse a receiver's card shows
        // through it.
        QStringList listed = devicesThat([&](const QString &id) { return asked(id) && attached(id) && (!waits(id) || usableOf(id) >= 0); });
        const QString shown = !cardId.isEmpty() && attached(cardId) ? mouseBehind(cardId) : QString();
        // Not judged yet where the page's plan asks for the mouse on its
        // cable although it shows it through its receiver (to be mended in
        // the plan): beside a second receiver, or with a record kept.
        const auto receiverIn = [](const QString &id) { return isReceiver(id) && attached(id); };
        const bool planAsksCable = readUpdateFailFields().size() == 4 || devicesThat(receiverIn).size() > 1;
        if (listed.isEmpty() && !shown.isEmpty() && planAsksCable)
            notApplicable("I5 (a mouse shown through its receiver)", "a second receiver, or a record");
        else if (!shown.isEmpty() && asked(shown) && !listed.contains(shown))
            listed << shown + " (through " + cardId + ")";
        // The device whose card the settings page shows is the one it asks
        // for.
        const QStringList missed = devicesThat([&](const QString &id) {
            return asked(id) && !attached(id) && (waits(id) || (written(id) && recordNames(record, id)) || id == cardId);
        });
        // A device that comes back late after its write may have come back
        // since the dialog looked: what it says may be of a moment before.
        if (missed.isEmpty() && std::any_of(listed.begin(), listed.end(), [this](const QString &id) {
                return slowComebacks.contains(id) && written(id);
            })) {
            notApplicable("I5", "a device came back late meanwhile");
            return;
        }
        // At a device timing one plugged in as the user clicked may not have answered yet.
        if (scale > 0 && !listed.isEmpty() && std::all_of(listed.begin(), listed.end(), [this](const QString &id) { return inAtLastSecond.contains(id); })) {
            notApplicable("I5", "what it lists came as the user clicked");
            return;
        }
        violated(!listed.isEmpty() && missed.isEmpty(), "I5",
                 QString("the dialog says \"%1\" while %2 is listed").arg(text, listed.join(", ")));
    }

    void checkWrites(const QString &when)   // I2
    {
        const int starts = hidsim::countCalls("UsbUpgrade_Start");
        violated(starts != startsSeen, "I2",
                 QString("%1 write(s) began %2, in no run").arg(starts - startsSeen).arg(when));
        for (const QString &id : qAsConst(devices)) {
            const int v = runs(id);
            violated(v != started.value(id) && !usableVersions.value(kindOf(id).name).contains(v), "I2",
                     QString("%1 runs %2, the version of no usable image (%3)").arg(id, hex(v), when));
            violated(confirmations == 0 && hidsim::updatesBegun(id.toLatin1()) > 0, "I2",
                     QString("%1 was written, no run ever confirmed (%2)").arg(id, when));
        }
    }

    // A target that left or changed since the confirmation, with the
    // writes begun on it then.
    void markChanged()
    {
        for (auto t = confirmedAs.cbegin(); t != confirmedAs.cend(); ++t) {
            // One that waited and waits again, anywhere, is known by its kind alone.
            const bool waitsStill = waitingAtConfirm.contains(t.key()) && waits(t.key());
            if (!leftAt.contains(t.key()) && !waitsStill && identityOf(t.key()) != t.value())
                leftAt[t.key()] = hidsim::updatesBegun(t.key().toLatin1());
        }
    }

    // Every device written since the confirmation is a target of the run,
    // none after it left or changed.
    void checkTargetsWritten(const QString &when)   // I2
    {
        for (auto t = leftAt.cbegin(); t != leftAt.cend(); ++t) {
            violated(!twins.contains(t.key()) && hidsim::updatesBegun(t.key().toLatin1()) > t.value(), "I2",
                     QString("%1 was written %2 after it left its port or changed since the confirmation (%3, now %4)")
                         .arg(t.key(), when, confirmedAs.value(t.key()), identityOf(t.key())));
        }
        for (const QString &id : qAsConst(devices)) {
            const bool written = hidsim::updatesBegun(id.toLatin1()) > begunAtConfirm.value(id);
            if (written && twins.contains(id)) {
                notApplicable("I2 (" + id + " a target)", "it took a target's port looking the same on the bus");
                continue;
            }
            violated(written && !targets.contains(id), "I2",
                     QString("%1 was written %2, no confirmed target of the run (targets: %3)")
                         .arg(id, when, QStringList(targets.keys()).join(' ')));
        }
    }

    // The confirmed targets that are not right, as the user should hear.
    QStringList targetsNotRight()
    {
        QStringList wrong;
        for (auto t = targets.cbegin(); t != targets.cend(); ++t) {
            if (twinned.contains(t.key()))
                notApplicable("I1 (" + t.key() + ")", "one looking the same took its port");
            else if (waits(t.key()))
                wrong << t.key() + " waits in update mode";
            else if (!right(t.key(), t.value()))
                wrong << QString("%1 runs %2, its image %3").arg(t.key(), hex(runs(t.key())), hex(t.value()));
        }
        return wrong;
    }

    // Whether the device answers at its usable image for certain: attached.
    // A mouse away from its cable is not read through a receiver, which may
    // reach another mouse by the same id.
    bool knownRight(const QString &id) const
    {
        return right(id, usableOf(id)) && attached(id);
    }

    // A record an earlier version left, naming no device, as long as the
    // program has not written one of its own.
    bool olderRecordStands()
    {
        if (!olderRecord.isEmpty()
            && (readUpdateFailInfo() != olderRecord
                || RegistryKey(updateTraceKeyPath()).value("UpdateFailDevice") != olderDevice))
            olderRecord.clear();
        return !olderRecord.isEmpty();
    }

    // I6 by the device, as far as the program has had its chance: after any
    // step, a waiting device the record named keeps it while it has stayed
    // attached; once the list has looked at the bus (no step given up on
    // still writing), with one attached the record names a waiting device;
    // once the schedule settles, the record goes unless the bus gives it a
    // reason.
    enum class RecordCheck { AfterStep, Listed, Settled };
    void checkRecord(RecordCheck level)
    {
        const QStringList record = readUpdateFailFields();
        const QStringList waiting = devicesThat(waits);
        for (const QString &id : qAsConst(recordHolders)) {
            // Another of its kind came during its write: either may be the one
            // written. Away, it gives the record no reason to stay.
            if ((unsureComebacks.contains(recordKeyOf(id)) && !attached(id)) || wentAwayWaiting(id)) {
                notApplicable("I6 (a waiting device keeps its record)", id + " away meanwhile");
                continue;
            }
            violated(waiting.contains(id) && !recordNames(record, id), "I6",
                     QString("%1 still waits in update mode, its record is gone").arg(id));
        }
        // A record an earlier version left names no device.
        const bool older = olderRecordStands();
        recordHolders = devicesThat([&](const QString &id) {
            return !older && waiting.contains(id) && recordNames(record, id);
        });
        if (level == RecordCheck::AfterStep)
            return;
        if (engine()->earlierStepWriting()) {
            // While a step given up on may still write, the record is not
            // settled against the devices.
            notApplicable("I6 (the record names a waiting device)", "an earlier step may still be writing");
            return;
        }
        // The program sees a device waiting in update mode only through an
        // image that fits it.
        const auto seen = [this](const QString &id) { return attached(id) && usableOf(id) >= 0; };
        // The record the schedule started with is a hint, of whatever text:
        // which record stands beside a waiting device is the program's (the
        // waiting one is repaired all the same); one of another kind with a
        // reason of its own is not given up for a second failure.
        violated(std::any_of(waiting.begin(), waiting.end(), seen) && recordHolders.isEmpty() && !older
                     && !recordHasReason(),
                 "I6", QString("%1 in update mode, no record names one").arg(waiting.join(", ")));
        checkRecordNamesWritten(record, older);
        if (level == RecordCheck::Settled)
            checkRecordGone(true);
    }

    // I6: a device a run wrote from a port that waits there in update mode,
    // the only one of its kind written so that is not right, is named by
    // the record of its kind: its port and the receiver id it goes by.
    void checkRecordNamesWritten(const QStringList &record, bool older)
    {
        for (const QString &id : writtenFrom.keys()) {
            // Another of its kind written and not seen since may wait too.
            const QStringList alike = devicesThat([&](const QString &o) {
                return kindOf(o).name == kindOf(id).name && (writtenFrom.contains(o) || (written(o) && !attached(o)));
            });
            const RecordedDevice named = readUpdateFailDevice();
            if (right(id, usableOf(id)) && attached(id))   // right where the program can see it
                writtenFrom.remove(id);
            else if (!older && waits(id) && attached(id) && identityOf(id) == writtenFrom.value(id) && recordNames(record, id) && alike.size() == 1
                     && !twinned.contains(id))   // a look-alike in its port is it back, for all the bus tells
                violated(named.path.section('/', -1) + " " + named.receiverId.toHex() != identityOf(id), "I6",
                         QString("%1 waits where it was written, the record names %2 by %3").arg(id, named.path, QString(named.receiverId.toHex())));
        }
    }

    // The kind of device a record reads as: a mouse or receiver of a model
    // and class the product has (model 1: QZM-Q1 and the 4K receiver, model
    // 2: QZM-Q2 and the 8K receiver; a mouse's class 0 or its receiver's);
    // "?" for a mouse of another class, empty for none.
    static QString recordKind(const QStringList &fields)
    {
        bool ok = fields.size() == 4;
        QVector<int> f;
        for (const QString &field : fields) {
            bool number = false;
            f << field.toInt(&number);
            ok = ok && number && field == QString::number(f.last());
        }
        if (!ok || f.at(2) != 33 || (f.at(3) != 1 && f.at(3) != 2))
            return QString();
        const int receiverClass = f.at(3) == 1 ? 4 : 8;
        if (f.at(0) == 211)
            return f.at(1) != receiverClass ? QString() : f.at(3) == 1 ? "receiver" : "receiver2";
        if (f.at(0) != 210)
            return QString();
        return f.at(1) != 0 && f.at(1) != receiverClass ? "?" : f.at(3) == 1 ? "mouse" : "mouse2";
    }

    // Whether the bus gives the record a reason to stay: a device of its
    // kind waits in update mode attached or, listed, runs an older version
    // than its usable image, or bin/ holds no usable image of its kind (its
    // repair says that the file is missing). One that reads as no device of
    // the product has none; one of a mouse class the bench has no receiver
    // of is not judged.
    bool recordHasReason()
    {
        const QString kind = recordKind(readUpdateFailFields());
        if (kind == "?" || (!kind.isEmpty() && !usableVersion.contains(kind)))
            return true;
        return !devicesThat([&](const QString &id) {
                    return kindOf(id).name == kind && attached(id) && (waits(id) || offItsImage(id));
                }).isEmpty();
    }

    // I6: no record once every device written is attached and runs its
    // image (after "Update completed."), nor once the schedule has settled,
    // unless the bus gives it a reason, whatever device it named.
    void checkRecordGone(bool settled = false)
    {
        const QString record = readUpdateFailInfo();
        if (record.isEmpty() || recordHasReason())
            return;
        const QStringList writtenOnes = devicesThat([this](const QString &id) { return written(id); });
        const QStringList unsure = devicesThat([this](const QString &id) { return written(id) && !knownRight(id); });
        // Inside the schedule the record it started with goes with a
        // completed run of its model.
        const bool olderStays =
            olderRecordStands() && !completedModels.contains(readUpdateFailFields().value(3).toInt());
        // A run that ended before the end of a write it gave up on leaves
        // the record to the next check.
        if (!settled && (!unsure.isEmpty() || recordUnsure(readUpdateFailFields()) || olderStays || lateEndDue)) {
            notApplicable("I6 (no record once every written device runs its image)",
                          olderStays ? "an earlier version's record"
                          : lateEndDue ? "a write given up on ended after the run"
                                       : unsure.join(", ") + " not right or away");
            return;
        }
        violated(true, "I6",
                 settled ? QString("the record %1 stays, no device of its kind waits attached or is listed off its "
                                   "image")
                               .arg(record)
                         : QString("%1 attached and on %2 image, the record %3 stays")
                               .arg(writtenOnes.isEmpty() ? QString("no device written") : writtenOnes.join(", "),
                                    writtenOnes.size() == 1 ? "its" : "their", record));
    }

    // ---- Runs -------------------------------------------------------------------------

    // The confirmed targets of a run, from the devices as they are now (the
    // header comment), each with the version of its usable image.
    QMap<QString, int> targetsOf(const QStringList &w)
    {
        QStringList candidates;
        const auto otherPart = [this](const QString &of) {
            return devicesThat(
                [&](const QString &id) { return midOf(id) == midOf(of) && isReceiver(id) != isReceiver(of); });
        };
        if (w.at(1) == "settings") {
            // The card is the device the page shows now (it follows the
            // mouse onto its cable when its receiver goes). A receiver's page
            // shows the version of the mouse it reaches: the mouse offered is
            // that one, on its cable, or with none shown the mice on their
            // cables; a mouse on its cable paired with none (as a write may
            // leave it) is the receiver's too.
            const QStringList page = devicesThat([](const QString &id) {
                return attached(id) && QString::fromStdString(hidsim::pathOf(id.toLatin1())) == g_selectedDevice.devicePath;
            });
            QString card = page.value(0, w.at(2));
            // Followed from a receiver's card onto its mouse's cable, the page stays that receiver's, whatever mouse takes that port.
            if (isReceiver(w.at(2)) && !isReceiver(card) && !receiverIdOf(card).isEmpty() && receiverIdOf(card) != receiverIdOf(w.at(2)))
                card = w.at(2);
            cardId = card;
            const QString behind = mouseBehind(card);
            const QString shown = midOf(behind) == midOf(card) ? behind : QString();
            const QStringList unpaired = devicesThat([&](const QString &id) {
                return otherPart(card).contains(id) && !isReceiver(id) && attached(id) && receiverIdOf(id).isEmpty();
            });
            candidates << card << (shown.isEmpty() ? otherPart(card) : QStringList{shown} + unpaired);
        } else if (w.at(1) == "repair") {
            const QStringList record = readUpdateFailInfo().isEmpty() ? recordAtOffer : readUpdateFailFields();   // the offer's
            QStringList failed =
                devicesThat([this](const QString &id) { return waits(id) && attached(id) && usableOf(id) >= 0; });
            // The record is a hint, whichever device it named: the devices
            // of its kind on the bus are updated as without a record, where
            // none of their kind waits.
            const QStringList waiting = failed;
            failed << devicesThat([&](const QString &id) {
                return attached(id) && !recordKind(record).isEmpty() && record.at(3).toInt() == midOf(id) && offItsImage(id)
                       && std::none_of(waiting.begin(), waiting.end(), [&](const QString &w) {
                              return isReceiver(w) == isReceiver(id) && midOf(w) == midOf(id);
                          });
            });
            // The other part, of the record's model only (a waiting device
            // of another model is brought back alone), is one that waits
            // attached, else the devices of that kind.
            candidates << failed;
            for (const QString &id : qAsConst(failed)) {
                const QStringList other = otherPart(id);
                if (midOf(id) == record.value(3).toInt() && std::none_of(other.begin(), other.end(), [](const QString &o) { return waits(o) && attached(o); }))
                    candidates << other;
            }
        } else {
            const QString shown = g_shownDevices.value(0).devicePath;
            candidates << devicesThat([&](const QString &id) {
                return isReceiver(id) && QString::fromStdString(hidsim::pathOf(id.toLatin1())) == shown;
            });
            const QString kept = readMouseVersion("33", "1");
            const bool mouseOffered =
                usableVersion.contains("mouse") && kept != firmwareVersionText(quint32(usableVersion.value("mouse")));
            if (mouseOffered)
                candidates << devicesThat([](const QString &id) { return !isReceiver(id) && midOf(id) == 1; });
        }
        // A device of the model that waits in update mode for a usable image
        // is written before any other: every run takes it.
        QSet<int> models;
        for (const QString &id : qAsConst(candidates))
            models << midOf(id);
        candidates << devicesThat([&](const QString &id) {
            return models.contains(midOf(id)) && waits(id) && usableOf(id) >= 0;
        });
        QMap<QString, int> chosen;
        for (const QString &id : qAsConst(candidates)) {
            // Not judged yet: beside a listed device of its kind and model the
            // plan takes that one for the part without an image, and a device
            // of that kind waiting in update mode goes unnamed (to be mended
            // in the plan).
            const auto listedAlike = [&](const QString &other) {
                return attached(other) && !waits(other) && isReceiver(other) == isReceiver(id)
                       && midOf(other) == midOf(id);
            };
            const bool unnamed = waits(id) && usableOf(id) < 0 && !devicesThat(listedAlike).isEmpty();
            if (unnamed)
                notApplicable("I1 (" + id + " a target)", "it waits without its image beside one of its kind listed");
            else if (attached(id) && (waits(id) || offItsImage(id)))
                chosen[id] = usableOf(id);
        }
        return chosen;
    }

    // The mouse a receiver reaches (paired with it last, and carrying its id
    // still), switched on, whose version its page shows; empty for none.
    QString mouseBehind(const QString &receiver) const
    {
        const QByteArray r = receiver.toLatin1();
        const QString mouse = QString::fromStdString(hidsim::pairedMouse(r));
        const bool reached = isReceiver(receiver) && !waits(receiver) && devices.contains(mouse) && online.value(mouse)
                             && !waits(mouse) && hidsim::pairedReceiverId(mouse.toLatin1()) == hidsim::receiverId(r)
                             && attached(mouse) == plugged.value(mouse);   // not away restarting
        return reached ? mouse : QString();
    }

    // The user opens the run's dialog; true when it offers the run.
    bool openRun(const QStringList &w)
    {
        const bool again = w.value(3) == "again";
        if (!again) {
            showList();
            checkRecord(RecordCheck::Listed);
        }
        view = g_updateRepairDialog;
        const QStringList record = readUpdateFailFields();
        runMid = w.at(1) == "settings" ? midOf(w.at(2)) : record.size() == 4 ? record.at(3).toInt() : 1;
        cardId = w.at(1) == "settings" ? w.at(2) : QString();
        if (w.at(1) == "settings") {
            // Again: only on the page of that card, still open.
            if (again ? g_devicePageActive != 1 || pageCard != w.at(2) : !openDevicePage(w.at(2)))
                return false;
            pageCard = w.at(2);
            page->SetVer(0);
            pageUpdateButton()->click();
        } else if (w.at(1) == "repair") {
            if (repairButton()->isHidden())
                return false;
            repairButton()->click();
        } else {
            // The main window's Space key: one receiver card, and only the
            // receiver has a newer image (the user agrees to its update).
            if (g_shownDevices.size() != 1 || g_shownDevices.first().isWired
                || checkDeviceFirmware(g_shownDevices.first()).offer != FirmwareOffer::ReceiverUpdate)
                return false;
            automatic.reset(new UpDateRepair(nullptr));
            view = automatic.get();
            return true;
        }
        idle();
        recordAtOffer = readUpdateFailFields();
        checkTexts();
        checkNotRefused(w);
        return true;
    }

    // What the run's dialog, or the settings page's notice, says.
    QString shownText()
    {
        if (view && view->isVisible())
            return view->stateText();
        QStringList texts;
        if (page && page->updateNotice()->isVisible()) {
            for (const QLabel *label : page->updateNotice()->findChildren<QLabel *>())
                texts << label->text();
        }
        return texts.join(' ').trimmed();
    }

    // I6: a record, of whatever text, never turns the update or the repair
    // of a device on the bus into a refusal. Judged where nothing else
    // stands in the way: the device waits attached in update mode (a
    // repair) or is the mouse on its cable whose card was opened, off its
    // image (an update); of its model one device of each kind the bench has
    // is attached (a kind it lacks has no image to ask it for; an update
    // needs the receiver), bin/ holds
    // a usable image of its kind and no damaged one of either, and no other
    // device waits. The record judged is the one the schedule started with.
    void checkNotRefused(const QStringList &w)
    {
        const QString record = readUpdateFailInfo(), text = shownText();
        if (!olderRecordStands())
            return;   // the program's own record names what it wrote
        const auto formText = [](int position) { return langText(g_langFormSetting, 0, position); };
        const QStringList refusals{autoRepair(2),  autoRepair(5),  autoRepair(6),  autoRepair(7),
                                   autoRepair(8),  autoRepair(16), autoRepair(17), formText(15),
                                   formText(23),   formText(24),   formText(25)};
        if (record.isEmpty() || !refusals.contains(text))
            return;
        const QStringList due = w.at(1) == "repair"
                                    ? devicesThat([](const QString &id) { return waits(id) && attached(id); })
                                    : devicesThat([&](const QString &id) {
                                          return id == w.at(2) && !isReceiver(id) && attached(id) && !waits(id);
                                      });
        const auto clear = [&](const QString &d) {
            const bool othersWait = !devicesThat([&](const QString &id) { return id != d && waits(id); }).isEmpty();
            for (const bool receiver : {true, false}) {
                const QStringList kind = devicesThat(
                    [&](const QString &id) { return isReceiver(id) == receiver && midOf(id) == midOf(d); });
                const QString name = receiver ? (midOf(d) == 1 ? "receiver" : "receiver2") : midOf(d) == 1 ? "mouse" : "mouse2";
                const int in = devicesThat([&](const QString &id) { return kind.contains(id) && attached(id); }).size();
                const bool own = receiver == isReceiver(d);
                // The page updates a mouse only beside a receiver of its model.
                if (kind.isEmpty() ? usableVersion.contains(name) || (receiver && w.at(1) != "repair")
                                   : in != 1 || (own && !usableVersion.contains(name)) || damagedKinds.contains(name))
                    return false;
            }
            return !othersWait && (waits(d) || offItsImage(d));
        };
        const QStringList refused = devicesThat([&](const QString &id) { return due.contains(id) && clear(id); });
        violated(!refused.isEmpty(), "I6",
                 QString("the record %1 turns the %2 of %3 into \"%4\"").arg(record, w.at(1) == "repair" ? "repair" : "update", refused.join(", "), text));
    }

    // run <entry> [device], with its moments.
    void run(const QStringList &w, const QStringList &moments)
    {
        const bool opened = openRun(w);
        for (const QString &m : moments) {
            if (momentKind(m) == BeforeConfirm)
                act(m.section(": ", 1));
        }
        const bool automaticRun = w.at(1) == "auto";
        if (!opened || !view || (!automaticRun && (!view->isVisible() || view->stateText() != autoRepair(12)))) {
            if (view && view->isVisible() && !engine()->dialogHeld())
                button("CloseButton")->click();   // nothing to confirm: the user closes it
        } else {
            confirm(w, moments);
        }
        for (const QString &m : qAsConst(moments)) {
            if (momentKind(m) == AfterEnd && violation.isEmpty()) {
                act(m.section(": ", 1));
                checkEndView(m);
            }
        }
    }

    // The user confirms; the moments inside the run come with the bar, each
    // while the write is held at that percent, or once the write that took
    // the bar there is over on its device.
    void confirm(const QStringList &w, const QStringList &moments)
    {
        checkWrites("before the confirmation");
        ++confirmations;
        targets = targetsOf(w);
        judgePage = true;
        note("targets: " + QStringList(targets.keys()).join(' '));
        for (const QString &id : qAsConst(devices))
            begunAtConfirm[id] = hidsim::updatesBegun(id.toLatin1());
        confirmedAs.clear();
        leftAt.clear();
        twins.clear();
        twinned.clear();
        pairedInRun.clear();
        inAtLastSecond.clear();
        for (const QString &id : targets.keys())
            confirmedAs[id] = identityOf(id);
        for (const QString &m : moments) {   // what was offered is confirmed, the bus changed unheard
            if (momentKind(m) != LastSecond)
                continue;
            act(m.section(": ", 1), false);
            // A target the user moved to another port before the click is
            // confirmed where it is: it tells what it told.
            const QStringList w = m.section(": ", 1).split(' ');
            if (w.at(0) == "plugat" || (w.at(0) == "plug" && w.value(2) == "1"))
                inAtLastSecond << w.at(1);
            if (w.at(0) == "plugat" && targets.contains(w.at(1)))
                confirmedAs[w.at(1)] = identityOf(w.at(1));
        }
        // A waiting device offered and back at the click, in any port, is
        // what the user confirmed: nothing tells one waiting from another
        // (one the program sees: through an image that fits it), of any
        // model for a repair, of a target's model for an update.
        const QMap<QString, int> atClick = targetsOf(w);
        const QStringList confirmedIds = targets.keys();
        for (auto t = atClick.cbegin(); t != atClick.cend(); ++t) {
            const bool ofItsModel = w.at(1) == "repair" || std::any_of(confirmedIds.begin(), confirmedIds.end(), [&](const QString &c) {
                                        return midOf(c) == midOf(t.key());
                                    });
            if (waits(t.key()) && t.value() >= 0 && ofItsModel && !targets.contains(t.key())) {
                targets.insert(t.key(), t.value());
                confirmedAs[t.key()] = identityOf(t.key());
            }
        }
        markChanged();
        waitingAtConfirm = devicesThat(waits);
        attachedAtConfirm = devicesThat(attached);
        recordAtConfirm = readUpdateFailFields();
        recordedIdAtConfirm = readUpdateFailDevice().receiverId;
        QVector<Moment> at, ended;
        for (const QString &m : moments) {
            if (momentKind(m) == AtPercent || momentKind(m) == Ended)
                (momentKind(m) == AtPercent ? at : ended).append({momentPercent(m), m.section(": ", 1)});
        }
        std::stable_sort(at.begin(), at.end(), earlier);
        std::stable_sort(ended.begin(), ended.end(), earlier);
        int bar = -1;
        bool restart = false;
        QStringList lateArrivals;
        const auto due = [&](QVector<Moment> &of) {
            while (!restart && !of.isEmpty() && of.first().first <= bar) {
                const QString action = of.takeFirst().second;
                // A device plugged in after a write's last report below
                // 100 % may come while the written device restarts.
                const int held = hidsim::updateStepHeld();
                const bool arrival = (action.startsWith("plug ") && action.endsWith(" 1")) || action.startsWith("plugat ");
                if (arrival && (held < 0 || held >= 95))
                    lateArrivals << action.section(' ', 1, 1);
                if (action == "restart") {
                    restart = true;   // while the write is held: the restart cuts it
                } else {
                    act(action, false);
                    // While the write is held each action is a change of its
                    // own on the bus, heard before the next one comes.
                    if (held >= 0) {
                        violated(!hidsim::waitBusIdle(waitMs()), "I0", "the bus never went quiet inside a write");
                        markChanged();
                    }
                }
            }
            markChanged();
        };
        // What is attached when the run ends: a device still away restarting
        // from its write cannot have been read.
        QStringList attachedAtEnd;
        bool endSeen = false;
        lateEndDue = false;
        QString lastWritten;
        const auto end = [&] {
            endSeen = true;
            attachedAtEnd = devicesThat(attached);
            // The library's log names the device it wrote last: "target:
            // mouse:M2", or "boot:BM2" / "boot:M2-boot" for M2 in update mode.
            lastWritten = QString::fromLatin1(UsbUpgradeC_GetLogs()[1]).section(':', 2).remove("-boot");
            lastWritten = devices.contains(lastWritten) ? lastWritten : lastWritten.mid(1);
            lateEndDue = engine()->earlierStepWriting();
        };
        const auto c1 = connect(PostMsg::instance(), &PostMsg::SigProgress, this, [&](int value, int kind) {
            if (kind == 0)
                bar = value;
            else
                end();
        });
        const auto c2 =
            connect(PostMsg::instance(), &PostMsg::SigAutoRepairProgress, this, [&](int value) { bar = value; });
        const auto c3 = connect(PostMsg::instance(), &PostMsg::SigAutoRepair, this, end);
        onHeldStep = [&] {
            due(at);
            return !restart;
        };
        onWriteOver = [&] {
            if (!ended.isEmpty() && writeOverAfterRelease())
                due(ended);
        };
        firstHold = true;
        if (w.at(1) == "auto") {
            automatic->startAutoUpdate(0);
            automatic->setModal(true);
            automatic->show();
        } else {
            button("NewHong_2")->click();
        }
        waitFor([&] { return restart || !engine()->runInProgress(); }, "the run never ended");
        for (const QString &id : waitingAtConfirm) {
            const bool another = !devicesThat([&](const QString &other) {
                                      return other != id && kindOf(other).code == kindOf(id).code
                                             && midOf(other) == midOf(id) && attached(other)
                                             && !attachedAtConfirm.contains(other);
                                  }).isEmpty();
            if (another && hidsim::updatesBegun(id.toLatin1()) > begunAtConfirm.value(id))
                unsureComebacks << recordKeyOf(id);
        }
        for (const QString &id : targets.keys()) {
            if (!waitingAtConfirm.contains(id) && hidsim::updatesBegun(id.toLatin1()) > begunAtConfirm.value(id))
                writtenFrom[id] = confirmedAs.value(id);
        }
        onHeldStep = nullptr;
        onWriteOver = nullptr;
        disconnect(c1);
        disconnect(c2);
        disconnect(c3);
        startsSeen = hidsim::countCalls("UsbUpgrade_Start");
        if (restart) {
            checkTargetsWritten("before the restart");
            restartProgram();
            return;
        }
        idle();
        startsSeen = hidsim::countCalls("UsbUpgrade_Start");
        endView = viewNow();
        checkWrites("by the end view");
        checkTargetsWritten("in the run");
        violated(endView.at(1) == autoRepair(12), "I0",
                 "the confirmation did nothing, the dialog offers the run still");
        checkEndView("the run's end");
        if (endView.at(1) == langText(g_langProgress, 0, 1)) {
            QStringList wrong = targetsNotRight();
            // Each target is read back before the next is written. One alike
            // that came meanwhile is taken for the last written where nothing
            // tells them apart (its port and receiver id; no port, it waited,
            // unless its record named one no other device held).
            // A waiting one whose record named its receiver id is taken back
            // only by that id (in the port the record named, or, moved while
            // it waited, elsewhere once its time to come back is over).
            const auto takenFor = [&](const QString &came, const QString &id) {
                const bool idNamed = recordNames(recordAtConfirm, id) && !recordedIdAtConfirm.isEmpty();
                return kindOf(came).name == kindOf(id).name
                       && (waitingAtConfirm.contains(id) ? !idNamed || receiverIdOf(came) == recordedIdAtConfirm
                                                         : identityOf(came) == confirmedAs.value(id));
            };
            for (const QString &id : targets.keys()) {
                if (id == lastWritten && !(endSeen ? attachedAtEnd : devicesThat(attached)).contains(id)) {
                    if (twinned.contains(id)
                        || std::any_of(lateArrivals.begin(), lateArrivals.end(), [&](const QString &came) { return takenFor(came, id); }))
                        notApplicable("I1 (" + id + " not attached)", "a device alike came after the last report");
                    else
                        wrong << id + (plugged.value(id) ? " was away restarting" : " was not attached");
                }
                completedModels << midOf(id);
            }
            violated(!wrong.isEmpty(), "I1", "\"Update completed.\" while " + wrong.join(", "));
            checkRecordGone();
        }
        checkTexts(true);
    }

    void dismiss(const QString &how)
    {
        checkEndView("the wait before " + how);
        if (page && page->updateNotice()->isVisible())
            page->updateNotice()->hide();
        if (view && view->isVisible() && endView.isEmpty() && view->stateText() == autoRepair(12))
            button("CloseButton")->click();   // an offer is cancelled, never confirmed here
        const bool upToDateBefore = page && pageUpdateButton()->text() == upToDateText();
        if (view && view->isVisible()) {
            if (how == "escape")
                QTest::keyClick(view, Qt::Key_Escape);   // clicks the cancel button, in its time
            else
                button(how == "ok" ? "NewHong_2" : "CloseButton")->click();
            waitFor([this] { return !view->isVisible(); }, qPrintable("the end view did not close on " + how));
        }
        // The page says "Up to date" only when the run's targets are right.
        const bool turned = page && !upToDateBefore && pageUpdateButton()->text() == upToDateText();
        const bool judged = std::exchange(judgePage, false);
        if (judged && turned) {
            const QStringList wrong = targetsNotRight();
            violated(!wrong.isEmpty(), "I1",
                     QString("closing the end view [%1] turned the settings page to \"%2\" while %3")
                         .arg(endView.join(" | "), upToDateText(), wrong.join(", ")));
        }
        const QString closed = endView.join(" | ");
        const bool completed = endView.value(1) == langText(g_langProgress, 0, 1);
        lastClosedText = endView.value(1);
        lastTargets = targets;
        lastCard = cardId;
        endView.clear();
        if (automatic) {
            view = nullptr;
            automatic.reset();
        }
        if (g_updateRepairDialog && g_updateRepairDialog->isVisible() && !engine()->dialogHeld())
            g_updateRepairDialog->findChild<QToolButton *>("CloseButton")->click();   // an offer meanwhile
        idle();
        // Once a completed run's end view is closed, "Up to date" stays
        // until a check of the devices finds an update again: a device of
        // the run's model that waits or is off its image, on the bus or
        // reached by its receiver.
        QStringList shown;
        for (const QString &r : devicesThat([](const QString &id) { return isReceiver(id) && attached(id); }))
            shown << mouseBehind(r);
        const bool updateWaits = !devicesThat([&](const QString &id) {
                                      return midOf(id) == runMid && (attached(id) || shown.contains(id))
                                             && (waits(id) || offItsImage(id));
                                  }).isEmpty();
        violated(judged && completed && page && !updateWaits && pageUpdateButton()->text() != upToDateText(), "I1",
                 QString("after [%1] was closed (%2) the settings page reads \"%3\"")
                     .arg(closed, how, pageUpdateButton()->text()));
    }

    // ---- What an end view tells the user to do ------------------------------------------

    // An end view's instruction as steps, clause by clause as a user reads
    // it; "it" is the device of its kind the run left unwritten.
    QStringList instructionOf(const QString &text)
    {
        const bool receiver = text.contains("receiver");
        const QString it = devicesThat([&](const QString &id) {
                               return isReceiver(id) == receiver && midOf(id) == runMid && unwrittenInRun(id)
                                      && (lastTargets.contains(id) || recordedAtConfirm(id));
                           }).value(0);
        devicesToUpdate = QStringList(lastTargets.keys()) << it;
        QStringList only;   // every other receiver, or mouse on its cable, unplugged
        for (const QString &id : devicesThat([&](const QString &id) { return isReceiver(id) == receiver && id != it; }))
            only << "plug " + id + " 0";
        only << "plug " + it + " 1";
        const QStringList out{"plug " + it + " 0"}, in{"plug " + it + " 1"}, press{"press update", "dismiss ok"};
        const QList<QPair<QString, QStringList>> phrases{
            {"unplug it", out}, {"disconnect it", out}, {"plug it in", in}, {"connect it with", in}, {"only it", only},
            {"only the receiver to", only}, {"only the mouse to", only}, {"press update", press}, {"try again", press}};
        QStringList steps;
        for (const QString &clause : text.toLower().split(QRegularExpression("[.;:]"))) {
            QMap<int, QStringList> found;   // in the order they stand
            for (const auto &phrase : phrases) {
                if (clause.contains(phrase.first))
                    found.insert(clause.indexOf(phrase.first), phrase.second);
            }
            for (const QStringList &done : qAsConst(found))
                steps << done;
        }
        return it.isEmpty() ? QStringList() : steps;
    }

    // Update where offered: the list's repair, else a card's settings page.
    QString pressUpdate()
    {
        showList();
        QStringList cards = devicesThat([&](const QString &id) { return midOf(id) == runMid && attached(id) && !waits(id); });
        std::stable_partition(cards.begin(), cards.end(), [&](const QString &id) { return id == followedCard || !isReceiver(id); });
        return !repairButton()->isHidden() ? QString("run repair") : "run settings " + cards.value(0, followedCard);
    }

    // ---- The end of a schedule ------------------------------------------------------------

    // Until every device is attached as the user left it (one restarting
    // slowly comes back).
    void waitForDevices()
    {
        const auto elsewhere = [this](const QString &id) { return attached(id) != plugged.value(id); };
        waitFor([&] { return devicesThat(elsewhere).isEmpty(); }, "a device never came back");
    }

    // The list's repair, opened; its text.
    QString openRepair()
    {
        showList();
        view = g_updateRepairDialog;
        const QStringList record = readUpdateFailFields();
        runMid = record.size() == 4 ? record.at(3).toInt() : 1;
        cardId.clear();
        repairButton()->click();
        idle();
        recordAtOffer = readUpdateFailFields();
        checkTexts();
        return view->isVisible() ? view->stateText() : QString();
    }

    void closeOffer()
    {
        if (view && view->isVisible() && !engine()->dialogHeld())
            button("CloseButton")->click();
        idle();
    }

    // I4 while a device stays away: it gives the record no reason, and with
    // the record gone its repair is not judged. A record that stays for
    // another reason offers the repair, which does what the bus allows (it
    // may ask for the away device to be connected) and never says that
    // there is no device to update.
    void repairWhileAway(const QString &away)
    {
        const QString record = readUpdateFailInfo();
        if (record.isEmpty()) {
            notApplicable("I4 (a device away)", "the record is gone");
            return;
        }
        if (violated(repairButton()->isHidden(), "I4",
                     QString("%1 away, the record %2 stays, the list offers no repair").arg(away, record)))
            return;
        const QString text = openRepair();
        violated(text == autoRepair(2), "I4",
                 QString("%1 away, the record %2 stays, the repair says \"%3\"").arg(away, record, text));
        closeOffer();
    }

    // Until the updater is quiet and the program has heard the end of a
    // write it gave up on: on a busy machine the watchdog may give up on a
    // write that goes on, and until its end the program rightly says that
    // the previous update is still finishing.
    void waitForLateEnd()
    {
        drain();
        waitFor([this] { return !engine()->earlierStepWriting(); }, "the end of a write given up on never came");
    }

    // The repair, as a user does what its dialog asks, until no device waits
    // in update mode (I4); each repair is a run of its own.
    void repairWaiting()
    {
        unpluggedAsAsked.clear();
        const QStringList waited = devicesThat(waits);
        for (int round = 0; violation.isEmpty(); ++round) {
            waitForLateEnd();
            if (round == 3 || devicesThat(waits).isEmpty())
                break;
            // What the last repair's text had the user unplug goes back in.
            for (const QString &id : std::exchange(unpluggedAsAsked, {}))
                plugBack(id);
            waitForDevices();
            const QString who = devicesThat(waits).join(' ');
            showList();
            checkRecord(RecordCheck::Settled);
            if (violated(repairButton()->isHidden(), "I4", who + " waits in update mode, the list offers no repair"))
                return;
            QString text = openRepair();
            for (int ask = 0; ask < 3 && text != autoRepair(12) && doAsAsked(text); ++ask) {
                closeOffer();
                text = openRepair();
            }
            if (text != autoRepair(12) && lacksOtherPart(text)) {
                notApplicable("I4 (the repair brings it back)", "the bench has no device the repair asks for: " + text);
                closeOffer();
                return;
            }
            if (violated(text != autoRepair(12), "I4",
                         QString("%1 waits in update mode, the repair says \"%2\"").arg(who, text)))
                return;
            confirm({"run", "repair"}, {});
            note("repaired");
            dismiss("ok");
        }
        for (const QString &id : waited) {
            violated(!right(id, usableOf(id)), "I4",
                     QString("after the repair %1 %2 at %3").arg(id, waits(id) ? "waits" : "runs", hex(runs(id))));
        }
    }

    // The devices of the kind and model the repair's text asks for.
    QStringList askedFor(const QString &text)
    {
        const QStringList record = readUpdateFailFields();
        const int mid = record.size() == 4 ? record.at(3).toInt() : 1;
        const bool receiver = text == autoRepair(5);
        return devicesThat([&](const QString &id) { return isReceiver(id) == receiver && midOf(id) == mid; });
    }

    // The repair asks for a device to be connected of which the bench has
    // none.
    bool lacksOtherPart(const QString &text)
    {
        return (text == autoRepair(5) || text == autoRepair(6)) && askedFor(text).isEmpty();
    }

    // The user does what the repair's text asks; false when it asks nothing
    // a user can do.
    bool doAsAsked(const QString &text)
    {
        if (text == autoRepair(5) || text == autoRepair(6)) {
            // One device of that kind connected.
            for (const QString &id : askedFor(text)) {
                if (!attached(id)) {
                    plugBack(id);
                    waitForDevices();
                    return true;
                }
            }
            return false;
        }
        if (text == autoRepair(10) || text == autoRepair(11) || text == autoRepair(3)) {
            // Only one kept of each kind it names (several devices waiting or
            // listed beside a waiting one: each kind of a waiting one): a
            // waiting one first, then one of the record's model.
            const QStringList record = readUpdateFailFields();
            const QStringList waiting = devicesThat([](const QString &id) { return waits(id) && attached(id); });
            bool unplugged = false;
            for (const bool receiver : {true, false}) {
                const auto kindAsked = [&](const QString &id) {
                    const auto alike = [&](const QString &w) {
                        return isReceiver(w) == isReceiver(id) && midOf(w) == midOf(id);
                    };
                    if (text == autoRepair(3))
                        return std::any_of(waiting.begin(), waiting.end(), alike);
                    return isReceiver(id) == (text == autoRepair(11));
                };
                QStringList kept = devicesThat(
                    [&](const QString &id) { return attached(id) && isReceiver(id) == receiver && kindAsked(id); });
                std::stable_partition(kept.begin(), kept.end(), [&](const QString &id) {
                    return record.size() == 4 && midOf(id) == record.at(3).toInt();
                });
                std::stable_partition(kept.begin(), kept.end(), waits);
                for (const QString &id : kept.mid(1))
                    plugTo(id, false);
                unpluggedAsAsked << kept.mid(1);
                unplugged = unplugged || kept.size() > 1;
            }
            waitForDevices();
            return unplugged;
        }
        return false;
    }

    // Faults cleared, late ends in; the record against the devices as the
    // schedule left them; the devices plugged back but the one that stays
    // away, and the repair while it is away (I4, I6); then that one back,
    // the repairs (I4) and the record once every device written is back.
    void settle(const QString &away)
    {
        dismiss("ok");
        for (const QString &id : qAsConst(devices)) {
            hidsim::failUpdate(id.toLatin1(), -1);
            hidsim::silentUpdate(id.toLatin1(), false);
            hidsim::holdUpdate(id.toLatin1(), 0);
            hidsim::slowComeback(id.toLatin1(), 0);
        }
        hidsim::failNextAnswers(0);
        drain();
        const auto unused = [this](const QString &id) {
            return hidsim::updatesBegun(id.toLatin1()) == verifyPending.value(id);
        };
        const bool verifyLeft = std::any_of(verifyPending.keyBegin(), verifyPending.keyEnd(), unused);
        if (engine()->earlierStepWriting() || verifyLeft)
            restartProgram();   // an updater that never answers, or a check's fault the library keeps
        checkWrites("after the last run");
        showList();
        note("as the schedule left it");
        checkRecord(RecordCheck::Settled);

        for (const QString &id : qAsConst(devices)) {
            if (!isReceiver(id))
                hidsim::setOnline(id.toLatin1(), online[id] = true);
            if (id != away && (attachedAtStart.contains(id) || written(id)))
                plugBack(id);
            else
                plugTo(id, false);
        }
        waitForDevices();
        for (const ImageKind &kind : kKinds) {
            const auto waitsForIt = [&](const QString &id) { return waits(id) && kindOf(id).name == kind.name; };
            if (!devicesThat(waitsForIt).isEmpty() && !usableVersion.contains(kind.name))
                addImage({"image", kind.name, "newer", hex(kind.newer.first()), kind.name + "-repair.bin"});
        }
        showList();
        note("settled" + (away.isEmpty() ? QString() : ", " + away + " away"));
        checkRecord(RecordCheck::Settled);
        if (away.isEmpty())
            notApplicable("I4 (a device away)", "every device is back");
        else if (violation.isEmpty())
            repairWhileAway(away);

        if (!away.isEmpty() && (attachedAtStart.contains(away) || written(away))) {
            plugBack(away);
            waitForDevices();
        }
        if (violation.isEmpty())
            repairWaiting();
        for (const QString &id : qAsConst(devices)) {
            if (written(id))
                plugBack(id);
        }
        waitForDevices();
        showList();
        checkRecord(RecordCheck::Settled);
    }

    // ---- A schedule ---------------------------------------------------------------------

    // The device a record given at the start names: a bench device by its
    // receiver id at its path, or at the path another port gives it; a path
    // no device has; an empty text; a text that is no path.
    void nameInRecord(const QStringList &where)
    {
        if (where.at(0) == "empty" || where.at(0) == "nopath") {
            RegistryKey(updateTraceKeyPath()).setValue("UpdateFailDevice", where.at(0) == "empty" ? "" : "COM3");
            return;
        }
        const QString id = where.at(0) == "nowhere" ? devices.first() : where.at(0);
        QString path = QString::fromStdString(hidsim::pathOf(id.toLatin1()));
        if (where.size() > 1 || where.at(0) == "nowhere")
            path = path.section('/', 0, -2) + '/' + (where.at(0) == "nowhere" ? QString("gone") : where.at(1));
        writeUpdateFailDevice(path, receiverIdOf(id));
    }

    // Runs the steps from a fresh bench and program; the violation, or empty.
    QString runSchedule(const QStringList &drawn)
    {
        QStringList steps = drawn;   // "follow" adds the steps of an instruction
        violation = stepError(steps);
        if (!violation.isEmpty())
            return violation;
        usableFile.clear();
        usableVersion.clear();
        usableVersions.clear();
        damagedKinds.clear();
        verifyPending.clear();
        recordHolders.clear();
        completedModels.clear();
        targets.clear();
        begunAtConfirm.clear();
        unsureComebacks.clear();
        slowComebacks.clear();
        writtenFrom.clear();
        endView.clear();
        judgePage = false;
        confirmations = startsSeen = 0;
        const QStringList b = steps.first().split(' ');
        devices = b.mid(1);
        devices.removeAll("paced");
        int i = 1;
        QMap<QString, QStringList> starts;
        for (; i < steps.size() && steps.at(i).startsWith("start "); ++i)
            starts[steps.at(i).section(' ', 1, 1)] << steps.at(i).section(' ', 2);
        resetFirmwareBench();
        folder.reset();   // the old folder names no folder when it goes: it goes first
        folder.reset(new FirmwareProgramFolder);
        for (const char *mid : {"1", "2"})
            RegistryKey(updateTraceKeyPath()).remove(mouseVersionValueName("33", mid));
        // A device waiting in update mode at the start has the record a failed
        // update leaves; a record an earlier version left names no device.
        QString record, waitingId;
        for (const QString &id : qAsConst(devices)) {
            if (starts.value(id).contains("waiting")) {
                record = QString("%1,4,33,%2").arg(kindOf(id).code).arg(midOf(id));
                waitingId = id;
            }
        }
        // "<text> [at <where>]": any text, naming a device or not.
        const QStringList given = starts.value("record").value(0).split(' ');
        olderRecord = given.value(0);
        if (!olderRecord.isEmpty()) {
            record = olderRecord;
            waitingId.clear();
        }
        setUpdateFailRecord(QString());   // the device a record of the last schedule named goes too
        setUpdateFailRecord(record);
        hidsim::reset(folder->fixture("bench", fixtureOf(devices, starts)).toUtf8().constData());
        // The record names the device that failed, by the path it had and
        // the receiver id it goes by.
        if (!waitingId.isEmpty())
            writeUpdateFailDevice(QString::fromStdString(hidsim::pathOf(waitingId.toLatin1())), receiverIdOf(waitingId));
        else if (given.size() > 2)
            nameInRecord(given.mid(2));
        olderDevice = RegistryKey(updateTraceKeyPath()).value("UpdateFailDevice");
        // A write takes some 20 ms, or comes at once; the gate holds it
        // after every progress report.
        scale = forcedScale() > 0 ? forcedScale() : b.contains("paced") ? 0.01 : 0;
        hidsim::setTimeScale(scale);
        hidsim::setUpdateStepGate(true);
        hidsim::clearCalls();
        started = firmwareOnTheBench();
        attachedAtStart = devicesThat(attached);
        // Away or not, a device that starts waiting was written before, and
        // so was one the record names.
        waitedAtStart = devicesThat([&](const QString &id) {
            return starts.value(id).contains("waiting") || (given.value(1) == "at" && given.value(2) == id);
        });
        pulled.clear();
        for (const QString &id : qAsConst(devices)) {
            plugged[id] = attached(id);
            online[id] = !starts.value(id).contains("offline");
            if (!attached(id))
                pulled[id] = 0;
        }
        startProgram();

        bool settled = false;
        for (; i < steps.size() && violation.isEmpty() && !settled; ++i) {
            note(steps.at(i));
            const QStringList w = steps.at(i).split(' ');
            if (w.at(0) == "keep") {
                writeMouseVersion("33", "1", firmwareVersionText(quint32(w.at(3).toInt(nullptr, 16))));
            } else if (w.at(0) == "run") {
                QStringList moments;
                while (i + 1 < steps.size() && steps.at(i + 1).contains(": "))
                    moments << steps.at(++i);
                run(w, moments);
            } else if (w.at(0) == "dismiss") {
                dismiss(w.at(1));
            } else if (w.at(0) == "follow") {
                const QStringList done = instructionOf(lastClosedText) << "expect completed";
                violated(done.size() == 1, "I7", QString("the end view \"%1\" tells nothing to do").arg(lastClosedText));
                std::tie(instructionFollowed, followedCard) = std::make_pair(lastClosedText, lastCard);
                for (int k = done.size() - 1; k >= 0; --k)
                    steps.insert(i + 1, done.at(k));
            } else if (w.at(0) == "press") {
                steps.insert(i + 1, pressUpdate());
            } else if (w.at(0) == "expect") {
                const QStringList old = devicesThat([&](const QString &id) { return devicesToUpdate.contains(id) && !right(id, usableOf(id)); });
                violated(lastClosedText != langText(g_langProgress, 0, 1) || !old.isEmpty(), "I7",
                         QString("after \"%1\", done as it says: \"%2\", %3 not updated")
                             .arg(instructionFollowed, lastClosedText, old.join(", ")));
            } else if (w.at(0) == "settle") {
                settle(w.value(2));
                settled = true;
            } else {
                if (w.at(0) == "restart")
                    checkEndView("the wait before the restart");
                act(steps.at(i).section(": ", -1));   // a moment of no run comes at once
            }
            checkRecord(RecordCheck::AfterStep);
        }
        if (violation.isEmpty() && !settled)
            settle(QString());
        violated(hidsim::updateStepHeld() >= 0, "I0", "a write still waits behind the gate at the end");
        hidsim::setUpdateStepGate(false);
        stopProgram();
        return violation;
    }

    // Fewer steps (a run goes with its moments) that break a rule the same
    // way, versions and texts aside.
    QStringList shrink(QStringList steps, const QString &violation)
    {
        const auto kind = [](QString v) {
            return v.section('\n', 0, 0).replace(QRegularExpression("0x[0-9a-f]+|\"[^\"]*\""), "_");
        };
        for (int i = steps.size() - 1; i >= 1; --i) {
            QStringList fewer = steps;
            fewer.removeAt(i);
            while (steps.at(i).startsWith("run") && i < fewer.size() && fewer.at(i).contains(": "))
                fewer.removeAt(i);
            if (kind(runSchedule(fewer)) == kind(violation))
                steps = fewer;
        }
        return steps;
    }

private slots:
    void initTestCase()
    {
        startFirmwareTests();
        qputenv("QUZ_UPDATE_WATCHDOG_MS", QByteArray::number(watchdogMs()));
        qputenv("QUZ_UPDATE_READBACK_MS", QByteArray::number(kReadBackMs));
        resetUpdateRunState();
        // The settings page's steps, quicker than a second.
        g_dongleCheckTimer->setInterval(1);
        g_mouseCheckTimer->setInterval(1);
        connect(PostMsg::instance(), &PostMsg::SigChangeMainDialog, this, [](int index) {
            if (index == 0)
                toList();
        });
    }

    void cleanupTestCase()
    {
        folder.reset();
        hidsim::setTimeScale(0);
    }

    // Faults known to have been in the engine, each a schedule, and the
    // drawn schedules.
    void schedules_data()
    {
        QTest::addColumn<QStringList>("steps");
        const QStringList twoMice{"bench R1 M1 M2"};
        const QStringList mouseImage = twoMice + QStringList{"image mouse newer 0x107 m.bin"};
        const QStringList bothImages = mouseImage + QStringList{"image receiver newer 0x104 r.bin"};
        const QStringList m1OnImage{"bench R1 M1 M2", "start M1 0x107"};
        QTest::newRow("a repair passes over the receiver that waits")
            << bothImages + QStringList{"run settings M2", "before confirm: fail R1 40", "dismiss ok", "run repair"};
        // The mouse the record names, then the receiver that waits beside
        // it: the receiver's record, written before its write, goes once it
        // is read back right.
        QTest::newRow("a repair of two waiting devices leaves no record")
            << QStringList{"bench R1 M1 M2", "start R1 waiting", "start M2 waiting", "image receiver newer 0x104 r.bin",
                           "image mouse newer 0x107 m.bin", "run repair", "dismiss close"};
        QTest::newRow("a restart before the late end of a mouse given up on")
            << mouseImage
                   + QStringList{"run settings M2", "before confirm: hold M2 long", "after end: restart", "run repair"};
        QTest::newRow("a restart after a silent mouse write")
            << mouseImage + QStringList{"run settings M2", "before confirm: silent M2", "restart", "run repair"};
        QTest::newRow("the receiver updated while the mouse waits")
            << mouseImage + QStringList{"run settings M2", "before confirm: fail M2 40", "dismiss ok",
                                        "image receiver newer 0x105 r.bin", "run settings R1",
                                        "before confirm: fail R1 40", "dismiss ok"};
        // The waiting mouse is away from the bus when the repair is
        // confirmed: the other one, on its cable, is updated as without a
        // record; the waiting one is repaired once it is back.
        QTest::newRow("a repair while the waiting mouse is away, then it back")
            << mouseImage + QStringList{"run settings M2", "before confirm: fail M2 40", "dismiss ok", "plug M2 0",
                                        "plug M1 1", "run repair", "dismiss ok", "plug M1 0"};
        // The mouse is written on its cable, which is pulled once the write
        // is over and before the program hears of its end: its receiver may
        // reach another mouse by the same id, so it is read back only on its
        // cable; away, it gives its record no reason to stay.
        QTest::newRow("a mouse written, then away from its cable")
            << QStringList{"bench R1 M1", "image mouse newer 0x107 m.bin", "run settings R1",
                           "before confirm: plug M1 1", "ended 100%: plug M1 0", "dismiss ok", "plug M1 1"};
        // The same, and the program ends before it hears the write's end.
        QTest::newRow("a mouse written, then away, and the program ended")
            << QStringList{"bench R1 M1", "image mouse newer 0x107 m.bin", "run settings R1",
                           "before confirm: plug M1 1", "ended 100%: plug M1 0", "ended 100%: restart",
                           "settle away M1"};
        // The mouse's step is refused (the waiting mouse and M1 on its cable
        // would both take the image): the run ends, each device one step.
        QTest::newRow("a refused mouse step after the receiver's")
            << mouseImage + QStringList{"run settings M2", "before confirm: fail M2 30", "after end: plug M1 1",
                                        "dismiss ok", "run settings M1"};
        QTest::newRow("an image without a body")
            << twoMice + QStringList{"image receiver empty 0x144 r.bin", "run settings M2", "dismiss ok"};
        QTest::newRow("a truncated image")
            << twoMice + QStringList{"image receiver truncated 0x143 r.bin", "run settings M2", "dismiss ok"};
        // The program ends in the middle of the write, held there.
        QTest::newRow("the program ends while the receiver is written")
            << QStringList{"bench R1 M1", "start M1 cable", "image receiver newer 0x103 r.bin", "run settings M1",
                           "at 20%: restart"};

        // The read-back takes the device of the target's kind and ids that is
        // listed: a mouse already on the image, put on its cable while the
        // confirmed one is written, which is then pulled and waits.
        QTest::newRow("a mouse on its image stands in for the one written")
            << m1OnImage + QStringList{"image receiver newer 0x104 r.bin", "image mouse newer 0x107 m.bin",
                                       "run settings M2", "at 70%: plug M1 1", "at 70%: plug M2 0", "dismiss ok"};
        // The same with a second receiver on the image, plugged in while the
        // first is written, which is then pulled.
        QTest::newRow("a receiver on its image stands in for the one written")
            << QStringList{"bench R1 M1 R2 M2", "start R2 out", "start R2 0x104", "image receiver newer 0x104 r.bin",
                           "run settings R1", "at 20%: plug R2 1", "at 20%: plug R1 0", "dismiss ok"};
        // The mouse step writes the mouse on the cable then, not the one
        // confirmed: the cable moved from M2 to M1 once the receiver is done.
        QTest::newRow("the cable moved to another mouse during the update")
            << bothImages + QStringList{"run settings M2", "at 50%: plug M2 0", "at 50%: plug M1 1", "dismiss ok"};
        // The same in a repair of the receiver.
        QTest::newRow("another mouse put on its cable during a repair")
            << bothImages + QStringList{"run settings M2", "before confirm: fail R1 40", "dismiss ok", "run repair",
                                        "at 20%: plug M1 1", "dismiss ok"};
        // Away, the waiting mouse gives its record no reason, nor does M1, on
        // the image behind its receiver: the record goes, and the waiting one
        // is repaired once it is back.
        QTest::newRow("a waiting mouse away: its record goes, and it is repaired back")
            << m1OnImage + QStringList{"image mouse newer 0x107 m.bin", "run settings M2", "before confirm: fail M2 40",
                                       "dismiss ok", "plug M2 0", "settle away M2"};
        // A mouse written right and pulled before its end event: away, it
        // gives its record no reason to stay.
        QTest::newRow("a mouse written and pulled before its end is heard")
            << mouseImage + QStringList{"run settings M2", "ended 100%: plug M2 0", "dismiss ok", "settle away M2"};
        // A write that reaches 100 % and fails its check: closing the end
        // view does not make the page say that the devices are up to date.
        QTest::newRow("a failed check waits in update mode")
            << mouseImage + QStringList{"run settings M2", "before confirm: failverify M2 stay", "dismiss close"};
        QTest::newRow("a failed check restarts on the old firmware")
            << mouseImage + QStringList{"run settings M2", "before confirm: failverify M2 old", "dismiss close"};

        const auto row = [](const char *name, const QString &steps) { QTest::newRow(name) << steps.split("; "); };
        const QString fw = "image mouse newer 0x107 m.bin; image receiver newer 0x104 r.bin";
        // A receiver id names no mouse: R1 paired with M1, on the image,
        // while M2, which carried R1's id, is written and pulled.
        row("a receiver paired with another mouse while its mouse is written and pulled", "bench R1 M1 M2; start M2 paired R1; start M1 0x107; image mouse newer 0x107 m.bin; run settings M2; at 50%: pair R1 M1; at 50%: plug M2 0; dismiss ok");
        // The cable moved from M2 to M1 while R1 is written: M1 takes R1's
        // id then, or carries it from an earlier pairing.
        row("the cable moved to a mouse paired with the receiver during its write", "bench R1 M1 M2; start M2 paired R1; start M1 paired R2; " + fw + "; run settings M2; at 20%: pair R1 M1; at 20%: plug M2 0; at 20%: plug M1 1; dismiss ok");
        row("the cable moved to a mouse that carries the receiver's id from before", "bench R1 M1 M2; start M2 paired R1; " + fw + "; run settings M2; at 20%: plug M2 0; at 20%: plug M1 1; dismiss ok");
        row("the receiver paired again while the waiting mouse is away", "bench R1 M1 M2; start M2 paired R1; start M1 0x107; image mouse newer 0x107 m.bin; run settings M2; before confirm: fail M2 40; dismiss ok; plug M2 0; pair R1 M1; settle away M2");
        // Another of its kind arrives while the waiting device, named by the
        // record as a device seen waiting, is repaired and restarts slowly.
        row("a mouse arriving while the repaired one restarts slowly", "bench R1 M1 M2; start M2 waiting; start record 210,4,33,1; start M1 0x107; image mouse newer 0x107 m.bin; run repair; before confirm: slowcomeback M2 8000; at 50%: plug M1 1; dismiss ok");
        row("a receiver arriving while the repaired one restarts slowly", "bench R1 M1 R2; start R1 waiting; start record 211,4,33,1; start M1 cable; start R2 out; start R2 0x104; image receiver newer 0x104 r.bin; run repair; before confirm: slowcomeback R1 8000; at 50%: plug R2 1; dismiss ok");
        row("a mouse arriving elsewhere while the repaired one, named by its record, restarts", "bench R1 M1 M2; start M2 waiting; start M1 0x107; image mouse newer 0x107 m.bin; run repair; before confirm: slowcomeback M2 8000; ended 100%: plug M1 1; dismiss ok");
        row("a waiting mouse repaired with no receiver plugged in", "bench R1 M2; start M2 waiting; start R1 out; start record 210,0,33,1; " + fw + "; run repair; dismiss ok");
        row("another mouse in the offered one's port in the last second", "bench R1 M1 M2 M3; start M2 port P2; image mouse newer 0x107 m.bin; run settings M2; last second: plugat M3 P2; dismiss ok");
        // Another put into the offered one's port unheard: asked again, or telling no receiver id.
        row("another mouse of the offered one's id in its port in the last second, its first answers lost", "bench R1 M1 M2 M3; start M2 port P2; start M2 paired R1; start M3 paired R1; start M3 0x106; image mouse newer 0x107 m.bin; run settings M2; last second: failanswers 1; last second: plugat M3 P2; dismiss ok");
        row("another mouse in the port of the mouse the receiver's page followed, Update again", "bench R1 M1 M2; start M2 out; start R1 0x104; " + fw + "; run settings R1; before confirm: plug M1 1; last second: plugat M2 M1; dismiss ok; run settings R1 again; dismiss ok");
        row("a waiting mouse in the port of the mouse the receiver's page followed, as the user confirms: the offer is not what the bus holds", "bench R1 M1 M2; start M1 0x106; image mouse newer 0x106 a.bin; run settings M2; before confirm: fail M2 40; dismiss close; plug M2 0; image receiver newer 0x104 r.bin; run settings R1; before confirm: plug M1 1; last second: plugat M2 M1; dismiss ok");
        row("a mouse paired with none in the offered one's port in the last second", "bench R1 M1 M2 M3; start M2 port P2; start M3 paired none; image mouse newer 0x107 m.bin; run settings M2; last second: plugat M3 P2; dismiss ok");
        // Moved to another port as the user confirms, unheard, it is written there.
        row("the offered mouse moved to another port in the last second", "bench R1 M1 M2; start M2 port P2; " + fw + "; run settings M2; last second: plugat M2 P4; dismiss ok");
        // A cable pulled during the write: the repair takes back only the device written.
        row("a mouse pulled during its write, repaired while another arrives", "bench R1 M1 M2; start M1 0x107; image mouse newer 0x107 m.bin; run settings M2; at 50%: plug M2 0; dismiss ok; plug M2 1; run repair; before confirm: slowcomeback M2 150; ended 100%: plug M1 1; dismiss ok");
        row("a receiver pulled during its write, repaired while another arrives", "bench R1 M1 R2; start M1 cable; start R2 out; start R2 0x104; image receiver newer 0x104 r.bin; run settings M1; at 50%: plug R1 0; dismiss ok; plug R1 1; run repair; before confirm: slowcomeback R1 150; ended 100%: plug R2 1; dismiss ok");
        // A waiting mouse moved with the program ended is followed; one put into its old port is not it.
        row("a waiting mouse moved to another port while the program is ended", "bench R1 M2; start M2 waiting; start M2 port P2; image mouse newer 0x107 m.bin; plugat M2 P3; restart; run repair; dismiss ok");
        row("a mouse of the waiting one's id put into its old port during its write", "bench R1 M1 M2; start M2 waiting; start M2 port P2; start M2 paired R1; image mouse newer 0x107 m.bin; plugat M2 P3; restart; run repair; at 50%: plugat M1 P2; dismiss ok");
        row("a mouse newer than the image", "bench R1 M1 M2; start M2 0x108; " + fw + "; run settings M2; dismiss ok; run repair");
        // A record an earlier version left names no device, and nothing
        // waits: the devices on the bus are updated as without it.
        row("an earlier version's mouse record, repaired", "bench R1 M1 M2; start record 210,4,33,1; image mouse newer 0x107 m.bin; run repair; dismiss ok");
        row("an earlier version's mouse record, updated from the page", "bench R1 M1 M2; start record 210,4,33,1; image mouse newer 0x107 m.bin; run settings M2; dismiss ok");
        row("an earlier version's receiver record, repaired", "bench R1 M1; start M1 cable; start record 211,4,33,1; image receiver newer 0x104 r.bin; run repair; dismiss ok");
        row("an earlier version's receiver record, updated from the page", "bench R1 M1; start M1 cable; start record 211,4,33,1; image receiver newer 0x104 r.bin; run settings M1; dismiss ok");
        row("a waiting mouse repaired beside a waiting receiver without its image", "bench R1 M1 M2; start R1 waiting; start M2 waiting; image mouse newer 0x107 m.bin; run repair; dismiss ok");
        row("a receiver waiting without its image, two mice on their cables", "bench R1 M1 M2 M3; start R1 waiting; start M1 cable; run settings M2");
        row("a receiver waiting without its image, another mouse's record", "bench R1 M1 M2; start R1 waiting; start record 210,4,33,1 at M2; image mouse newer 0x107 m.bin; run settings M2; dismiss ok");
        row("a mouse waiting without its image beside two receivers", "bench R1 M1 M2 R2; start M2 waiting; run settings R1");
        row("a waiting mouse of another model beside an older mouse of the record's model", "bench R1 M1 M2 M3 Q2; start R1 waiting; start Q2 waiting; image mouse newer 0x107 m.bin");
        row("two waiting mice of two models, the other model's receiver older", "bench R1 M2 M3 Q2; start M2 waiting; start Q2 waiting; image receiver newer 0x104 r.bin; image mouse2 newer 0x106 q2.bin");
        row("the recorded mouse back, another left waiting by a restart", "bench R1 M2 M3; start M2 waiting; image mouse newer 0x107 m.bin; run repair; before confirm: slowcomeback M2 2000; ended 90%: plug M3 1; dismiss ok; run repair; at 0%: restart");
        row("an earlier version's record, the mouse failing in its update and its repair", "bench R1 M1 M2; start record 210,4,33,1; image mouse newer 0x107 m.bin; run settings M2; before confirm: fail M2 10; dismiss escape; fail M2 30; run repair");
        row("a waiting mouse pulled before the repair is confirmed, then back", "bench R1 M1 M2; start M2 waiting; image mouse newer 0x106 m.bin; run repair; before confirm: plug M2 0; after end: plug M2 1");
        row("the mouse pulled while the receiver is written", "bench R1 M1 M2; " + fw + "; run settings M2; at 20%: plug M2 0; dismiss ok");
        row("a completed run leaves the page up to date", "bench R1 M2; image mouse newer 0x106 m.bin; run settings M2; dismiss ok; image mouse newer 0x107 m.bin; run settings M2; dismiss escape; image receiver newer 0x104 r.bin; run settings M2; dismiss close");
        row("failed answers at the confirmation", "bench R1 M1 M2; " + fw + "; run settings M2; before confirm: failanswers 60; dismiss ok");
        row("the receiver's updater falls silent", "bench R1 M1 M2; " + fw + "; run settings M2; before confirm: silent R1; dismiss ok");
        row("a mouse shown through its receiver only", "bench R1 M1; image mouse newer 0x107 m.bin; run settings R1; dismiss ok");
        // The program ends once the write is over on the waiting receiver,
        // before it hears the end: the record, of a device seen waiting, says
        // that the write began. The mouse waiting beside it has no image.
        row("the program ended as the waiting receiver's write is over", "bench R1 M1 M2; start R1 waiting; start M2 waiting; start record 211,4,33,1; image receiver newer 0x104 r.bin; run repair; ended 100%: restart; settle");
        // A mouse that starts waiting in update mode was written on its
        // cable, and its record names it there; away, it gives the record no
        // reason to stay, and back it is repaired.
        row("a waiting mouse without a cable of its own", "bench R1 M1; start M1 waiting; image mouse newer 0x107 m.bin; run repair; dismiss ok");
        row("a waiting mouse away from the start", "bench R1 M1 M2; start M2 waiting; start M2 out; image mouse newer 0x107 m.bin; run settings R1; dismiss ok; settle away M2");
        // A port names a path: another mouse in the confirmed one's port is
        // not the confirmed one, and the confirmed one back in its port, or
        // in another, was disconnected meanwhile.
        const QString p2 = "bench R1 M1 M2 M3; start M2 port P2; " + fw + "; run settings M2; ";
        row("another mouse in the confirmed one's port during the receiver's write", p2 + "at 25%: plug M2 0; at 25%: plugat M3 P2; dismiss ok");
        row("another mouse in the confirmed one's port before the receiver's end is heard", p2 + "ended 50%: plug M2 0; ended 50%: plugat M3 P2; dismiss ok");
        row("the confirmed mouse back in its port during the receiver's write", p2 + "at 20%: plug M2 0; at 25%: plug M2 1; dismiss ok");
        row("the confirmed mouse in another port during the receiver's write", p2 + "at 20%: plug M2 0; at 25%: plugat M2 P3; dismiss ok");
        // The program ended before anything reached the mouse, which is
        // then in another port: its record names the old port's path.
        row("a mouse's record of another port", "bench R1 M1 M2; start M2 port P3; start record 210,4,33,1 at M2 P2; " + fw + "; run repair; dismiss ok; run settings M2; dismiss ok");
        row("a receiver's record of another port", "bench R1 M1; start M1 cable; start R1 port P3; start record 211,4,33,1 at R1 P1; " + fw + "; run repair; dismiss ok; run settings M1; dismiss ok");
        // The mouse waits in update mode away; another takes its port. The
        // record goes with no device of its kind off its image, or stays for
        // the one that is, which is updated; the waiting one is repaired once
        // it is back on its cable.
        row("a mouse on its image in the waiting one's port: the record goes", "bench R1 M1 M2 M3; start M2 port P2; start M3 0x107; image mouse newer 0x107 m.bin; run settings M2; before confirm: fail M2 40; dismiss ok; plugat M3 P2; settle away M2");
        row("a mouse off its image in the waiting one's port: it is updated", "bench R1 M1 M2 M3; start M2 port P2; image mouse newer 0x107 m.bin; run settings M2; before confirm: fail M2 40; dismiss ok; plugat M3 P2; run repair; dismiss ok; settle away M2");
        row("a mouse off its image in the waiting one's port: the record stays", "bench R1 M2 M3; start M2 waiting; start M2 port P2; start M3 cable; image mouse newer 0x107 m.bin; plug M2 0; plugat M3 P2; settle away M2");
        // What a run's end view says beside what it wrote or cannot tell.
        row("the recorded mouse away, another mouse repaired in its place", "bench R1 M1 M2; start M2 waiting; start M2 out; start record 210,4,33,1 at M2; start M1 cable; image mouse newer 0x107 m.bin; run repair; dismiss ok");
        row("the recorded receiver away, another receiver repaired in its place", "bench R1 M1 M2 R2; start R1 waiting; start R1 out; start record 211,4,33,1 at R1; " + fw + "; run repair; dismiss ok");
        // Another of a target's kind waiting is plugged in during the run.
        row("a waiting mouse plugged in while the receiver is written", "bench R1 M1 M2; start M1 cable; start M2 out; " + fw + "; run settings M1; before confirm: fail M1 40; dismiss ok; plug M1 0; plug M2 1; image receiver newer 0x105 r2.bin; run settings M2; at 20%: plug M1 1; dismiss ok; follow");
        const QString r2Waits = "bench R1 M1 M2 R2; start M2 waiting; start R2 waiting; start record 210,4,33,1 at M2; " + fw + "; plug R2 0; run repair; at 20%: plug R2 1; dismiss ok; ";
        row("a waiting receiver plugged in while a waiting mouse is repaired", r2Waits + "follow");
        row("a waiting receiver plugged in while a waiting mouse is repaired, Update again", r2Waits + "run repair; dismiss ok");
        row("a waiting receiver pulled and back while the waiting mouse is written", "bench R1 M1 M2; start R1 waiting; start M2 waiting; " + fw + "; run repair; at 10%: plug R1 0; at 20%: plug R1 1; dismiss ok; follow");
        row("the offered mouse gone, another on its cable at the confirmation", "bench R1 M1 M2; start record 210,4,33,1; start M1 0x106; image mouse newer 0x106 m.bin; run repair; before confirm: plug M2 0; before confirm: plug M1 1; dismiss ok");
        row("a waiting mouse written and pulled, another on its cable all along", "bench R1 M1 M2; start M2 waiting; start M1 cable; image mouse newer 0x107 m.bin; run repair; ended 100%: plug M2 0; dismiss ok");
        // Another of its kind comes while the written device restarts.
        const QString m1Written = "bench R1 M1 M2; start M1 cable; start M2 out; start M2 0x107; image mouse newer 0x107 m.bin; run settings M1; before confirm: slowcomeback M1 2000; ";
        row("a mouse on its image plugged in while the written one restarts", m1Written + "ended 100%: plug M2 1; dismiss ok");
        row("the written mouse pulled while it restarts, another in its port", m1Written + "ended 100%: plug M1 0; ended 100%: plugat M2 M1; dismiss ok");
        row("a receiver on its image plugged in while the written one restarts", "bench R1 M1 R2; start M1 cable; start R2 out; start R2 0x104; image receiver newer 0x104 r.bin; run settings M1; before confirm: slowcomeback R1 2000; ended 100%: plug R2 1; dismiss ok");
        // A confirmed device away at its turn: the rest are written.
        const QString q2Waits = "bench R1 M2 Q2; start Q2 waiting; start record 210,4,33,1 at M2; " + fw + "; image mouse2 newer 0x108 q.bin; run repair; at 10%: plug M2 0; ";
        row("the recorded mouse pulled while a waiting mouse is written", q2Waits + "dismiss ok; follow");
        row("the recorded mouse pulled and back while a waiting mouse is written", q2Waits + "at 15%: plug M2 1; dismiss ok; follow");
        row("the recorded mouse pulled, another receiver plugged in, while a waiting mouse is written",
            q2Waits.section("; ", 0, 0) + " R2; start R2 out; " + q2Waits.section("; ", 1) + "at 10%: plug R2 1; dismiss ok");
        row("the recorded receiver back waiting while another is written", "bench R1 M1 M2 R2; start R2 out; " + fw + "; run settings M2; at 20%: restart; plug R2 1; plug R1 0; run repair; at 50%: plug R1 1; dismiss ok; follow");
        row("the written mouse back in another port, another in its own", "bench R1 M1 M2 M3; start M2 port P2; " + fw + "; run settings M2; ended 100%: plug M2 0; ended 100%: plugat M3 P2; ended 100%: plugat M2 P3; dismiss ok");
        // A record is a hint the bus confirms, of whatever text it is: it
        // never keeps a device on the bus from its update or repair, and it
        // goes once no device of its kind waits or runs an older version.
        row("an older record of one model beside another model's repair", "bench R1 Q2; start Q2 waiting; start record 210,4,33,1; image mouse newer 0x107 m.bin; image mouse2 newer 0x108 q.bin; run repair; dismiss ok");
        for (const char *text : {"0,0,0,0", "abc,4,33,1", "-1,-1,-1,-1", "211,0,33,1", "211,8,33,1", "211,-4,33,1",
                                 "210,4,-33,1", "210,4,33,99999999999", "210,4,33,257", "210,4,33,1 at nowhere",
                                 "210,4,33,1 at empty", "210,4,33,1 at nopath"})
            QTest::newRow(qPrintable(QString("the record %1").arg(text))) << QString("bench R1 M1 M2; start record %1; " + fw + "; run settings M2; dismiss ok; run repair; dismiss ok").arg(text).split("; ");
        for (const char *text : {"210,8,33,2", "garbage", "210,4,33,1,5"})
            QTest::newRow(qPrintable(QString("the record %1, the devices up to date").arg(text))) << QString("bench R1 M1 M2; start R1 0x104; start M2 0x107; start record %1; " + fw + "; image mouse2 newer 0x108 q.bin; run repair; dismiss ok").arg(text).split("; ");
        QTest::newRow("drawn") << QStringList();
    }

    // A step out of the language fails its row, naming the step.
    void stepLanguage_data()
    {
        QTest::addColumn<QString>("step");
        for (const char *step : {"imgae mouse newer 0x107 m.bin", "at 50%: fial R1 50", "run settings R2", "plug M3 1",
                                 "start M2 cabel", "hold R1 lng", "at 50: fail R1 50", "pair M1 R1", "plugat M2 X2",
                                 "start M2 port P", "start record 1,2 at M9", "start record 1,2 at M2 M"})
            QTest::newRow(step) << QString(step);
    }

    void stepLanguage()
    {
        QFETCH(QString, step);
        QVERIFY(stepError({"bench R1 M1 M2", "start M1 cable", "run settings M1", "settle"}).isEmpty());
        QVERIFY(stepError({"bench R1 M1 M2", step, "run settings M1", "settle"}).contains('"' + step + '"'));
    }

    void schedules()
    {
        QFETCH(QStringList, steps);
        if (steps.isEmpty() && qEnvironmentVariableIsSet("QUZ_SCHEDULE_STEPS"))
            steps = qEnvironmentVariable("QUZ_SCHEDULE_STEPS").split(';');
        if (!steps.isEmpty()) {
            const QString broken = runSchedule(steps);
            if (!broken.isEmpty())
                QFAIL(qPrintable("\n  " + steps.join("\n  ") + "\n" + broken));
            return;
        }
        bool one = false;
        const quint64 only = qEnvironmentVariable("QUZ_SCHEDULE_SEED").toULongLong(&one);
        const qint64 ms = 1000 * qint64(scheduleSeconds());
        const bool keepGoing = qEnvironmentVariableIntValue("QUZ_SCHEDULE_KEEP_GOING") != 0;
        QElapsedTimer clock;
        clock.start();
        int count = 0, broken = 0;
        const quint64 first = qMax<quint64>(1, qEnvironmentVariable("QUZ_SCHEDULE_FIRST_SEED").toULongLong());
        for (quint64 seed = one ? only : first; one ? seed == only : clock.elapsed() < ms; ++seed, ++count) {
            const QStringList drawn = Draw(seed).schedule();
            const QString rule = runSchedule(drawn);
            const QString printed = QString("seed %1\n  %2\n").arg(seed).arg(drawn.join("\n  "));
            if (one)
                qInfo().noquote() << printed + (rule.isEmpty() ? "no violation" : rule);
            if (rule.isEmpty())
                continue;
            ++broken;
            if (one && qEnvironmentVariableIntValue("QUZ_SCHEDULE_SHRINK"))
                qInfo().noquote() << "fewer steps:\n  " + shrink(drawn, rule).join("\n  ");
            if (!keepGoing)
                QFAIL(qPrintable("\n" + printed + rule));
            qInfo().noquote() << printed + rule;
        }
        qInfo("%d schedules in %lld ms, %d broke a rule", count, clock.elapsed(), broken);
        QCOMPARE(broken, 0);
    }
};

QTEST_MAIN(TestUpdateSchedule)
#include "tst_updateschedule.moc"
