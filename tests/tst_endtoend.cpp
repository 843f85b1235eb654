// The program end to end against the simulated devices, in-process: the
// top-level window starts, lists the devices, opens the one the user clicks,
// the full read reaches the device page, the user goes back and closes the
// program; Qt reports no warning on the way. And the mouse's profiles never
// hold what neither the user put there nor the mouse held.

#include "HIDUsb.h"
#include "buttoninterface.h"
#include "deviceenumeration.h"
#include "devicelistcards.h"
#include "devicestate.h"
#include "dialog.h"
#include "dialogchange.h"
#include "dialoganswers.h"
#include "dialogmain.h"
#include "globals.h"
#include "hidusb_sim.h"
#include "imagecache.h"
#include "liveimage.h"
#include "sensordpi.h"
#include "testsupport.h"
#include "ui_Dialog.h"

#include <QApplication>
#include <QComboBox>
#include <QRandomGenerator>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTemporaryFile>
#include <QToolButton>
#include <QtTest>

#include <cstring>
#include <memory>

namespace {

QStringList g_warnings;
QtMessageHandler g_previousHandler = nullptr;

void collectWarnings(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtWarningMsg || type == QtCriticalMsg || type == QtFatalMsg)
        g_warnings << message;
    if (g_previousHandler)
        g_previousHandler(type, context, message);
}

// Clicks the card of the receiver with its mouse switched on; null when it
// does not come.
QToolButton *receiverCard()
{
    const QString receiverPath = QString::fromStdString(hidsim::pathOf("R1"));
    QToolButton *button = nullptr;
    const auto found = [&] {
        for (int i = 0; i < g_shownDevices.size(); ++i) {
            if (!g_shownDevices.at(i).online || g_shownDevices.at(i).devicePath != receiverPath)
                continue;
            for (QToolButton *b : qAsConst(g_deviceButtons)) {
                if (b && b->objectName() == QString("btn%1").arg(i))
                    button = b;
            }
        }
        return button && !QApplication::activeModalWidget();
    };
    return QTest::qWaitFor(found, 10000) ? button : nullptr;
}

// A profile schedule's step: the user chooses a profile ("switch2") or steps
// the debounce time up ("change"), the mouse's own DPI and profile buttons,
// its next full read damaged (three in a row: "damaged3"), late or missing,
// its next send broken once ("sendfail"), the mouse off and on, and "read":
// waiting until a full read was asked for since the step before began
// (askedBefore: the reads asked when it began), where one is due.
void runProfileStep(const QString &step, Buttoninterface *page, int &askedBefore)
{
    const int asked = hidsim::countCalls("UsbServer_ReadAllFlashData");
    auto *box = page->findChild<QComboBox *>("ProjectChoose");
    const auto userMay = [box] { return !QApplication::activeModalWidget() && box->isEnabled(); };
    const QStringList faults{"damaged", "missing", "late"};
    if (step.startsWith("switch") && QTest::qWaitFor(userMay, 30000))
        chooseEntry(box, step.right(1).toInt() - 1);
    else if (step == "change" && QTest::qWaitFor(userMay, 30000))
        QTest::mouseClick(page->findChild<QWidget *>("AddLevelCC"), Qt::LeftButton);
    else if (step == "dpi")
        hidsim::pressDpiButton("M1");
    else if (step == "profile")
        hidsim::pressProfileButton("M1");
    else if (faults.contains(step))
        hidsim::failNextFullReads(1, hidsim::FullReadFault(faults.indexOf(step)), 1500);
    else if (step == "damaged3")
        hidsim::failNextFullReads(3, hidsim::FullReadFault::Damaged);
    else if (step == "sendfail")
        hidsim::failNextSends(1);
    else if (step == "read")
        QVERIFY(QTest::qWaitFor([&] {
            return hidsim::countCalls("UsbServer_ReadAllFlashData") > askedBefore
                || (liveImageConfirmed() && !fullReadOnItsWay());   // none was due
        }, 30000));
    else if (step == "off" || step == "on")
        hidsim::setOnline("M1", step == "on");
    askedBefore = asked;
    hidsim::waitIdle();
}

// What the mouse holds against what it held, after `step`: the mouse's own
// presses are kept (a DPI press moves its profile's level on, a profile
// press runs the next profile), and nothing is written but for the user's
// change, which steps the running profile's debounce time up.
void checkProfiles(FlashDataMap held[4], int &profile, size_t &sends, const QString &step)
{
    const int running = hidsim::currentProfile("M1");
    if (step == "dpi") {
        FlashDataMap &pressed = held[running];
        const int count = pressed.dpiLevelCount >= 1 && pressed.dpiLevelCount <= 8 ? pressed.dpiLevelCount : 1;
        pressed.dpiLevel = u8((pressed.dpiLevel + 1) % count);
    }
    if (!step.startsWith("switch"))
        QVERIFY2(running == (step == "profile" ? (profile + 1) % 4 : profile), qPrintable("the profile after " + step));
    profile = running;
    const size_t sent = hidsim::sentImages().size();
    QVERIFY2(sent - sends <= (step == "change" ? 2u : 0u), qPrintable("a write after " + step));
    sends = sent;
    for (int p = 0; p < 4; ++p) {
        FlashDataMap now, allowed = held[p];
        hidsim::storedImage("M1", reinterpret_cast<unsigned char *>(&now), p);
        if (p == running && step == "change" && now.debounceTime == qMin(held[p].debounceTime + 1, 20))
            allowed.debounceTime = now.debounceTime;
        QVERIFY2(std::memcmp(&now, &allowed, sizeof now) == 0, qPrintable(QString("profile %1 after %2").arg(p + 1).arg(step)));
        held[p] = now;
    }
}

} // namespace

class TestEndToEnd : public QObject
{
    Q_OBJECT

private:
    QTemporaryFile fixture;

private slots:
    void initTestCase()
    {
        registerDeviceMetaTypes();
        resetAllGlobals();
        // One 4K receiver with its mouse switched on, both running the
        // firmware the program ships (older firmware would have the update
        // dialog offer the update).
        QVERIFY(fixture.open());
        fixture.write("[R1]\ntype=receiver\nclass=4\nid=3A 51 01\nversion=0x0103\ncid=0x21\nmid=1\n"
                      "plugged=1\nled=1\nlongrange=0\nmouse=M1\n\n"
                      "[M1]\ntype=mouse\nmid=1\nversion=0x0106\nbattery=80\ncharging=0\nonline=1\ncable=0\n");
        fixture.close();
        QVERIFY(hidsim::reset(fixture.fileName().toLocal8Bit().constData()));
        // The simulated devices answer a little faster than real ones.
        hidsim::setTimeScale(0.2);
        QDir().mkpath(deviceCacheDir());
        g_previousHandler = qInstallMessageHandler(collectWarnings);
    }
    void cleanupTestCase()
    {
        qInstallMessageHandler(g_previousHandler);
    }

    void listChooseReadBackClose()
    {
        DialogMain *window = new DialogMain(nullptr);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        Dialog *frame = window->framePage();
        QStackedWidget *stack = frame->form()->stackedWidgetDialog;
        QCOMPARE(stack->currentWidget(), static_cast<QWidget *>(frame->deviceListPage()));

        // The list fills from the device-change callback.
        QToolButton *button = receiverCard();
        QVERIFY2(button, "the receiver with its online mouse is listed");

        // Choose it: the device page comes up and the full read fills it.
        // Nothing is written to the mouse: it holds what it told.
        Buttoninterface *page = frame->buttonPage();
        const int refreshesBefore = page->fullRefreshCount();
        hidsim::clearCalls();
        button->click();
        QTRY_COMPARE_WITH_TIMEOUT(g_devicePageActive, 1, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(page->fullRefreshCount() > refreshesBefore, 10000);
        QCOMPARE(stack->currentWidget(), static_cast<QWidget *>(page));
        QVERIFY(!frame->form()->toolButton_2->isHidden());

        unsigned char stored[sizeof(FlashDataMap)];
        QVERIFY(hidsim::storedImage("M1", stored));
        QVERIFY(std::memcmp(&page->shownImage(), stored, sizeof stored) == 0);
        QVERIFY(std::memcmp(&g_flashDataMap, stored, sizeof stored) == 0);
        QCOMPARE(hidsim::countCalls("ProtocolDataUpdate"), 0);

        // The upload notice closes by itself; the cache keeps what was read.
        QTRY_VERIFY_WITH_TIMEOUT(!QApplication::activeModalWidget(), 15000);
        FlashDataMap cached;
        QTRY_VERIFY(loadDeviceCache(g_selectedDevice, &cached) && std::memcmp(&cached, stored, sizeof stored) == 0);

        // Back to the list.
        frame->on_toolButton_clicked();
        QTRY_COMPARE_WITH_TIMEOUT(stack->currentWidget(), static_cast<QWidget *>(frame->deviceListPage()), 10000);
        QCOMPARE(g_devicePageActive, 0);
        QVERIFY(frame->form()->toolButton_2->isHidden());
        QTRY_VERIFY_WITH_TIMEOUT(!g_deviceButtons.isEmpty(), 10000);

        // Close: the device link ends in order and the window goes.
        hidsim::clearCalls();
        QTest::mouseClick(frame->form()->CloseButton, Qt::LeftButton);
        QVERIFY(!window->isVisible());
        const std::vector<std::string> calls = hidsim::calls();
        auto at = [&calls](const std::string &c) {
            for (size_t i = 0; i < calls.size(); ++i) {
                if (calls[i] == c)
                    return int(i);
            }
            return -1;
        };
        QVERIFY(at("UsbServer_SetPCDriverStatus(0)") >= 0);
        QVERIFY(at("StopUsbChanged()") > at("UsbServer_SetPCDriverStatus(0)"));
        QVERIFY(at("UsbServer_Exit()") > at("StopUsbChanged()"));

        hidsim::waitIdle();
        delete window;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY2(g_warnings.isEmpty(), qPrintable(g_warnings.join("\n")));
    }

    // Fixed schedules, then drawn ones (QUZ_SCHEDULE_FIRST_SEED moves their
    // seeds; QUZ_SCHEDULE_TIME_SCALE sets every row's device timing, else a
    // drawn row draws its own); `told`: a reason an offline notice gives.
    void profilesHoldOnlyTheirOwn_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<double>("scale");
        QTest::addColumn<int>("told");   // -1: none looked for
        const double forced = qEnvironmentVariable("QUZ_SCHEDULE_TIME_SCALE").toDouble();
        const auto add = [forced](const char *name, const QString &steps, int told) {
            QTest::newRow(name) << steps.split(' ') << (forced > 0 ? forced : 1.0) << told;
        };
        add("the mouse's DPI button before the new profile is read", "switch2 dpi", -1);
        add("the DPI button during a late read after a switch", "late switch3 dpi dpi", -1);
        add("the DPI button during a late read after a wake", "late off on dpi", -1);
        add("the mouse's profile button, then the DPI button during the read", "late profile dpi read", -1);
        add("a change before the read after a wake: not sent, told", "late off on change", kOfflineImageNotRead);
        add("the new profile's read damaged three times, then the DPI button", "damaged3 switch2 read dpi", -1);
        add("the new profile's read missing, then a change", "missing switch4 read change", -1);
        add("a read asked before a switch comes late", "late off on read switch2 dpi", -1);
        add("reconnected, its read damaged: told and read again", "off damaged on read", kOfflineReadFailed);
        add("reconnected, its read damaged three times: told once, read again", "off damaged3 on read",
            kOfflineReadFailed);
        add("reconnected, its read lost: told and asked again", "off missing on read", kOfflineReadNoAnswer);
        add("a send broken once is sent again", "sendfail change", -1);
        const QStringList words{"switch1", "switch2", "switch3", "switch4", "dpi", "profile", "change", "damaged",
                                "damaged3", "missing", "late", "sendfail", "off", "on", "read"};
        const quint64 first = qMax<quint64>(1, qEnvironmentVariable("QUZ_SCHEDULE_FIRST_SEED").toULongLong());
        for (quint64 seed = first; seed < first + 3; ++seed) {
            QRandomGenerator draw{quint32(seed)};
            QStringList steps;
            while (steps.size() < 6)
                steps << words.at(int(draw.bounded(words.size())));
            const double drawn[] = {0, 0.2, 1, 3};
            QTest::addRow("drawn %llu: %s", seed, qPrintable(steps.join(' ')))
                << (steps << "on") << (forced > 0 ? forced : drawn[draw.bounded(4)]) << -1;
        }
    }
    void profilesHoldOnlyTheirOwn()
    {
        QFETCH(QStringList, steps);
        QFETCH(double, scale);
        QFETCH(int, told);
        resetAllGlobals();
        QVERIFY(hidsim::reset(fixture.fileName().toLocal8Bit().constData()));
        hidsim::setTimeScale(scale);
        // Every profile differs from the others in each part of it.
        FlashDataMap held[4];
        for (int p = 0; p < 4; ++p) {
            hidsim::storedImage("M1", reinterpret_cast<unsigned char *>(&held[p]), 0);
            held[p].debounceTime = u8(4 + 3 * p), held[p].buttonFunctions[2].code = u8(2 << p);
            held[p].keyRecords[2].bytes[4] = u8(0xA0 + p), held[p].macroRecords[5].bytes[9] = u8(0xB0 + p);
            QVERIFY(hidsim::setStoredImage("M1", reinterpret_cast<const unsigned char *>(&held[p]), p));
        }
        DialogAnswerer notices;
        std::unique_ptr<DialogMain> window(new DialogMain(nullptr));
        window->show();
        QVERIFY(receiverCard());
        receiverCard()->click();
        Buttoninterface *page = window->framePage()->buttonPage();
        QTRY_VERIFY_WITH_TIMEOUT(liveImageConfirmed() && page->fullRefreshCount() > 0, 15000);

        int profile = hidsim::currentProfile("M1");
        size_t sends = hidsim::sentImages().size();
        int askedBefore = 0;   // the opening's read counts as the one before
        for (const QString &step : steps) {
            runProfileStep(step, page, askedBefore);
            checkProfiles(held, profile, sends, step);
            if (QTest::currentTestFailed())
                return;
        }
        // Settled: the page shows the profile the mouse runs, read again.
        QTRY_VERIFY_WITH_TIMEOUT(liveImageConfirmed() && !QApplication::activeModalWidget()
                                     && page->findChild<QComboBox *>("ProjectChoose")->currentIndex()
                                            == hidsim::currentProfile("M1"), 60000);
        hidsim::waitIdle();
        checkProfiles(held, profile, sends, "the end");
        // The last full read, with the DPI level and debounce time shown
        // since; the value box shows the DPI of the level marked.
        FlashDataMap shown = page->shownImage();
        auto *dpi = page->findChild<SensorDPI *>("frameDpi");
        shown.dpiLevel = u8(dpi->currentLevelIndex());
        shown.debounceTime = u8(page->findChild<QSpinBox *>("spinBoxButton")->value());
        const QByteArray shownBytes(reinterpret_cast<const char *>(&shown), int(sizeof shown));
        const QByteArray heldBytes(reinterpret_cast<const char *>(&held[profile]), int(sizeof shown));
        QCOMPARE(shownBytes.toHex().left(256), heldBytes.toHex().left(256));   // the settings, readably
        QVERIFY(shownBytes == heldBytes);
        const QStringList levels{"BlueButton",  "BrightRedButton", "RedButton",      "YellowButton",
                                 "GreenButton", "PurpleButton",    "LightBlueButton", "LightYellowButton"};
        auto *marked = dpi->findChild<QToolButton *>(levels.value(shown.dpiLevel));
        QVERIFY(marked && marked->isChecked());
        QCOMPARE(dpi->findChild<QSpinBox *>("spinBoxA")->value(), marked->text().toInt());
        // A change the mouse did not take is told (slower devices: it comes after the read, and is sent).
        if (told >= 0 && !(told == kOfflineImageNotRead && held[profile].debounceTime != u8(4 + 3 * profile)))
            QVERIFY2(notices.said.contains("MouseOffLine: " + langText(g_langMouseOffLine, 0, told)),
                     qPrintable(notices.said.join('\n')));
        window->framePage()->form()->CloseButton->click();
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

QTEST_MAIN(TestEndToEnd)
#include "tst_endtoend.moc"
