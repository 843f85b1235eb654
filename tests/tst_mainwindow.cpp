// The top-level window: the language moved over from the registry, the
// device-link switches between list and device page, tray trips and the
// way back, closing and leaving from the tray in order, the offline notice,
// the keys and dragging, and what the firmware and pairing checks offer from
// every place that runs them.

#include "HIDUsb.h"
#include "buttoninterface.h"
#include "deviceenumeration.h"
#include "devicestate.h"
#include "dialog.h"
#include "dialoganswers.h"
#include "dialogmain.h"
#include "dialogchange.h"
#include "firmwarebench.h"
#include "formsetting.h"
#include "globals.h"
#include "hidusb_sim.h"
#include "imagecache.h"
#include "liveimage.h"
#include "macroeditorshared.h"
#include "macrosettings.h"
#include "match.h"
#include "mouseoffline.h"
#include "postmsg.h"
#include "registry.h"
#include "pagerepairdialog.h"
#include "settingsbench.h"
#include "testsupport.h"
#include "ui_Dialog.h"
#include "updateengine.h"
#include "updaterepair.h"
#include "worker.h"

#include <QApplication>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QToolButton>
#include <QTimer>
#include <QWindow>
#include <QtTest>

#include <cstring>
#include <memory>

namespace {

// Drives the top-level DialogMain against the simulated HID layer and checks what it does by
// reading back the simulator's recorded call log, PostMsg signals and shared globals. Each case
// first gets a clean bench and stored settings from init, then builds a fresh window with build(),
// acts on it, and compares. build() waits for the simulator and clears the log, so counts and
// positions only see calls made after start-up unless a case records more. cleanup stops the USB
// watch and server before destroying the window, then flushes deferred deletes so no widget
// outlives its case.
const QString kProgramKey = "HKEY_CURRENT_USER\\Software\\Quzmar\\Quzmar\\Quzmar";
// Holds the MouseVer331 value, the mouse version remembered for its model; init removes it and
// checkOffers sets it to v1.05 for rows marked known.
const QString kMouseVersionKey = "HKEY_CURRENT_USER\\Software\\Quzmar\\Quzmar\\Mouse Drive Test";

// Collects, in recorded order, every simulator call whose text starts with prefix; rfind(prefix,
// 0) == 0 only tests position 0, so "UsbServer_SetPCDriverStatus" matches both
// "UsbServer_SetPCDriverStatus(0)" and "(1)".
std::vector<std::string> callsNamed(const char *prefix)
{
    std::vector<std::string> out;
    for (const std::string &c : hidsim::calls()) {
        if (c.rfind(prefix, 0) == 0)
            out.push_back(c);
    }
    return out;
}

// Counts calls equal to call in full, arguments included, so "StartUsbChanged(callback, 600)" does
// not count a watch started with any other interval.
int countCall(const char *call)
{
    int n = 0;
    for (const std::string &c : hidsim::calls()) {
        if (c == call)
            ++n;
    }
    return n;
}

// Position of the first call starting with prefix, -1 when absent.
int callIndex(const char *prefix, int from = 0)
{
    // Taken once into a local vector so the walk below indexes one fixed log.
    const std::vector<std::string> all = hidsim::calls();
    // A from at or past the end gives -1 at once; passing an earlier call's position finds a call
    // that came after it, such as a watch started after UsbServer_Exit.
    for (int i = from; i < int(all.size()); ++i) {
        if (all[size_t(i)].rfind(prefix, 0) == 0)
            return i;
    }
    return -1;
}

// Closes the next modal window a moment after it comes up and reports its
// class name.
void closeNextModal(QString *seen, int delayMs = 100)
{
    // The lambda runs from the event loop, so the caller must block next, in a modal exec or an
    // event wait; if no modal widget is up when it fires, seen is left as it was and nothing
    // closes.
    QTimer::singleShot(delayMs, [seen] {
        if (QWidget *w = QApplication::activeModalWidget()) {
            *seen = QString::fromLatin1(w->metaObject()->className());
            // Dialogs are rejected so their exec returns; any other modal widget is just closed.
            if (QDialog *d = qobject_cast<QDialog *>(w))
                d->reject();
            else
                w->close();
        }
    });
}

} // namespace

// Each private slot is one Qt Test case and init and cleanup run around every one, so the window
// and folder below never carry from one case into the next.
class TestMainWindow : public QObject
{
    Q_OBJECT

private:
    // Rebuilt by build() and destroyed in cleanup only after the device server has been told to
    // exit.
    std::unique_ptr<DialogMain> window;
    // Handed to startSettingsBench in checkOffers; kept alive for the whole case and dropped last
    // in cleanup.
    std::unique_ptr<FirmwareProgramFolder> folder;

    // Constructs the window, lets the simulated device side go idle and posted events run, then
    // clears the log, so start-up calls never count against a case.
    void build()
    {
        window.reset(new DialogMain(nullptr));
        hidsim::waitIdle();
        QCoreApplication::processEvents();
        hidsim::clearCalls();
    }

private slots:
    // Runs once before the first case; the device meta types stay registered for the whole run.
    void initTestCase()
    {
        registerDeviceMetaTypes();
    }
    // Every case starts with no language stored in either place, no remembered mouse version, an
    // empty update failure record, a reset update run and the device cache folder present.
    void init()
    {
        resetDeviceBench();
        QDir().mkpath(deviceCacheDir());
        MacroSettings::instance()->remove("Language", "Language");
        RegistryKey(kProgramKey).remove("LanguageIndex");
        RegistryKey(kMouseVersionKey).remove("MouseVer331");
        setUpdateFailRecord(QString());
        resetUpdateRunState();
    }
    void cleanup()
    {
        // The USB watch and server are stopped and the simulator drained before the window is
        // destroyed.
        StopUsbChanged();
        UsbServer_Exit();
        hidsim::waitIdle();
        window.reset();
        // Objects given to deleteLater are only removed when DeferredDelete events are sent;
        // sending them here removes them before the next case.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Drops the image cached for cid 0x21 and mid 01 so a cached image never carries into
        // another case.
        QFile::remove(deviceCacheDir() + "Device_CID21_MID01.bin");
        folder.reset();
    }

    // A LanguageIndex of 1 left in the registry becomes the stored setting "1", is applied to
    // g_language and is then deleted from the registry.
    void languageMovesOverFromTheRegistry()
    {
        RegistryKey(kProgramKey).setValue("LanguageIndex", 1);
        build();
        QCOMPARE(MacroSettings::instance()->readString("Language", "Language"), QString("1"));
        QCOMPARE(g_language, 1);
        QVERIFY(!RegistryKey(kProgramKey).contains("LanguageIndex"));
        // The frame's language box followed the start-up announcement.
        QCOMPARE(window->framePage()->form()->comboBox->currentIndex(), 1);
    }

    // With no registry value the stored setting is taken as it is and left unchanged.
    void noRegistryLanguageKeepsTheUserSetting()
    {
        MacroSettings::instance()->writeString("Language", "Language", "1");
        build();
        QCOMPARE(g_language, 1);
        QCOMPARE(MacroSettings::instance()->readString("Language", "Language"), QString("1"));
    }

    // 17 is not a language the window takes, so g_language comes out as 0, English.
    void unusableStoredLanguageFallsBackToEnglish()
    {
        MacroSettings::instance()->writeString("Language", "Language", "17");
        build();
        QCOMPARE(g_language, 0);
    }

    // Equal minimum and maximum sizes fix the frameless window at 1340 by 940, so it cannot be
    // resized.
    void windowShape()
    {
        build();
        QCOMPARE(window->size(), QSize(1340, 940));
        QCOMPARE(window->minimumSize(), window->maximumSize());
        QVERIFY(window->windowFlags() & Qt::FramelessWindowHint);
        QCOMPARE(window->windowTitle(), QString("Quzmar"));
        QCOMPARE(window->systemTrayIcon()->toolTip(), QString("Quzmar"));
        QVERIFY(!window->systemTrayIcon()->icon().isNull());
    }

    // Index 1 enables UI writes, announces stack index 1 once, leaves the frame's stacked widget
    // on page 0 and starts exactly one USB change watch with interval 600.
    void toTheDevicePage()
    {
        build();
        QSignalSpy stackIndex(PostMsg::instance(), &PostMsg::SigSelectStackInde);
        g_uiWriteEnabled = 0;
        window->SlotChangeMainDialog(1);
        QCOMPARE(int(g_uiWriteEnabled), 1);
        QCOMPARE(stackIndex.count(), 1);
        QCOMPARE(stackIndex.at(0).at(0).toInt(), 1);
        QCOMPARE(window->framePage()->form()->stackedWidgetDialog->currentIndex(), 0);
        QCOMPARE(countCall("StartUsbChanged(callback, 600)"), 1);
    }

    // From an open device page, index 0 must reset the macro editor, switch the second page,
    // select stack 0 and only then announce the main page change, by which time g_devicePageActive
    // already reads 0.
    void backToTheList()
    {
        build();
        g_devicePageActive = 1;
        window->SlotChangeMainDialog(1);
        QStringList order;
        PostMsg *hub = PostMsg::instance();
        QList<QMetaObject::Connection> links;
        links << connect(hub, &PostMsg::SigSetMacroPage, [&order] { order << "macro editor reset"; });
        links << connect(hub, &PostMsg::SigSecondPageChange, [&order] { order << "second"; });
        links << connect(hub, &PostMsg::SigSelectStackInde, [&order](int i) { order << QString("stack%1").arg(i); });
        links << connect(hub, &PostMsg::SigMainPageChange, [&order] {
            order << QString("main%1").arg(g_devicePageActive);
        });
        hidsim::clearCalls();
        window->SlotChangeMainDialog(0);
        // Disconnected before the checks so the lambdas holding order by reference cannot run
        // after the case ends.
        for (const auto &l : links)
            disconnect(l);
        QCOMPARE(order, QStringList({"macro editor reset", "second", "stack0", "main0"}));
        QCOMPARE(g_devicePageActive, 0);
        // The device server is exited first and the list's watch is started only after it.
        const int exitAt = callIndex("UsbServer_Exit()");
        QVERIFY(exitAt >= 0);
        QVERIFY(callIndex("StartUsbChanged(callback, 600)", exitAt) > exitAt);
        QCOMPARE(window->framePage()->form()->stackedWidgetDialog->currentIndex(), 1);
    }

    // The way back pauses with events running: a device opened meanwhile
    // keeps the device page's watch, the list's comes no more.
    void deviceOpenedDuringTheWayBackKeepsItsWatch()
    {
        build();
        QSignalSpy stackIndex(PostMsg::instance(), &PostMsg::SigSelectStackInde);
        // The zero timer fires while SlotChangeMainDialog(0) is still running events, so the
        // device page opens mid-way: two stack announcements ending on 1 and a single watch,
        // started after the exit.
        QTimer::singleShot(0, window.get(), [this] { window->SlotChangeMainDialog(1); });
        window->SlotChangeMainDialog(0);
        QCOMPARE(stackIndex.count(), 2);
        QCOMPARE(stackIndex.last().at(0).toInt(), 1);
        QCOMPARE(countCall("StartUsbChanged(callback, 600)"), 1);
        QVERIFY(callIndex("StartUsbChanged(callback, 600)") > callIndex("UsbServer_Exit()"));
    }

    // An index such as 5 only sets g_uiWriteEnabled: no stack announcement and no simulator call
    // at all.
    void otherIndexesOnlyEnableWriting()
    {
        build();
        QSignalSpy stackIndex(PostMsg::instance(), &PostMsg::SigSelectStackInde);
        g_uiWriteEnabled = 0;
        window->SlotChangeMainDialog(5);
        QCOMPARE(int(g_uiWriteEnabled), 1);
        QCOMPARE(stackIndex.count(), 0);
        QVERIFY(hidsim::calls().empty());
    }

    // Size request 2 sends the window away without any driver status call, unlike request 0.
    void startMinimisedLeavesTheDriverStatus()
    {
        build();
        window->show();
        window->SlotChangeSize(2);
        QVERIFY(window->isInTray());
        QCOMPARE(int(callsNamed("UsbServer_SetPCDriverStatus").size()), 0);
        // No tray here: the window is minimised, never lost.
        if (!QSystemTrayIcon::isSystemTrayAvailable())
            QVERIFY(window->isMinimized());
        else
            QVERIFY(!window->isVisible());
    }

    // Request 0 sets the driver status to 0 once and builds the tray menu: restore, a separator,
    // exit, with texts from language 0 of the main dialog table.
    void minimiseTellsTheDeviceFirst()
    {
        build();
        window->show();
        window->SlotChangeSize(0);
        QVERIFY(window->isInTray());
        QCOMPARE(callsNamed("UsbServer_SetPCDriverStatus"), std::vector<std::string>{"UsbServer_SetPCDriverStatus(0)"});
        QVERIFY(window->systemTrayMenu());
        const QList<QAction *> actions = window->systemTrayMenu()->actions();
        QCOMPARE(actions.size(), 3);
        QCOMPARE(actions.at(0)->text(), langText(g_langDialogMain, 0, 0));
        QVERIFY(actions.at(1)->isSeparator());
        QCOMPARE(actions.at(2)->text(), langText(g_langDialogMain, 0, 1));
    }

    // SlotAllLanguage(1) while away leaves the menu built for the trip unchanged; only after
    // restoring and a second trip does the first action read language 1.
    void trayMenuTakesTheLanguageOnTheNextTrip()
    {
        build();
        window->SlotChangeSize(2);
        window->SlotAllLanguage(1);
        QCOMPARE(window->systemTrayMenu()->actions().at(0)->text(), langText(g_langDialogMain, 0, 0));
        window->slotActionMain();
        window->SlotChangeSize(2);
        QCOMPARE(window->systemTrayMenu()->actions().at(0)->text(), langText(g_langDialogMain, 1, 0));
    }

    // However often the window went to the tray, one activation runs the
    // handler once: the context menu opens once.
    void twoTripsGiveOneActivation()
    {
        build();
        window->SlotChangeSize(2);
        window->slotActionMain();
        window->SlotChangeSize(2);
        int menuShows = 0;
        QMenu *menu = window->systemTrayMenu();
        // Polls every 20 ms, counts each time the menu is found visible and closes it, so a second
        // opening from a doubled handler would be counted too.
        QTimer closer;
        connect(&closer, &QTimer::timeout, [menu, &menuShows] {
            if (menu->isVisible()) {
                ++menuShows;
                menu->close();
            }
        });
        closer.start(20);
        // The menu runs inside the activation: when the signal returns, every
        // menu it opened has been shown and closed.
        emit window->systemTrayIcon()->activated(QSystemTrayIcon::Context);
        QCOMPARE(menuShows, 1);
    }

    // Going to the tray set the driver status to 0; coming back to an open
    // device page sets it to 1 again, by any of the three ways back.
    void restoringReopensTheDeviceLink_data()
    {
        // way 0 is a single click, 1 a double click and 2 the menu's first action.
        QTest::addColumn<int>("way");
        QTest::newRow("click") << 0;
        QTest::newRow("double click") << 1;
        QTest::newRow("menu") << 2;
    }
    void restoringReopensTheDeviceLink()
    {
        QFETCH(int, way);
        build();
        window->show();
        // The device page counts as open, so coming back has a device link to reopen.
        g_devicePageActive = 1;
        window->SlotChangeSize(0);
        // Drops the status 0 call from going away, leaving only the calls made by coming back.
        hidsim::clearCalls();
        if (way == 0)
            emit window->systemTrayIcon()->activated(QSystemTrayIcon::Trigger);
        else if (way == 1)
            emit window->systemTrayIcon()->activated(QSystemTrayIcon::DoubleClick);
        else
            window->systemTrayMenu()->actions().at(0)->trigger();
        QVERIFY(!window->isInTray());
        QVERIFY(window->isVisible());
        QVERIFY(!window->isMinimized());
        QVERIFY(!window->systemTrayIcon()->isVisible());
        QCOMPARE(callsNamed("UsbServer_SetPCDriverStatus"), std::vector<std::string>{"UsbServer_SetPCDriverStatus(1)"});
    }

    // With the list showing, coming back sends no driver status; the second click comes when the
    // window is already back and sends none either, even with the device page marked open.
    void restoringToTheListLeavesTheStatus()
    {
        build();
        window->SlotChangeSize(0);
        hidsim::clearCalls();
        emit window->systemTrayIcon()->activated(QSystemTrayIcon::Trigger);
        QVERIFY(callsNamed("UsbServer_SetPCDriverStatus").empty());
        // A click while the window is not away changes nothing either.
        g_devicePageActive = 1;
        emit window->systemTrayIcon()->activated(QSystemTrayIcon::Trigger);
        QVERIFY(callsNamed("UsbServer_SetPCDriverStatus").empty());
    }

    // Request 1 closes: status 0, then StopUsbChanged, then UsbServer_Exit, each found after the
    // one before, and the window ends hidden.
    void closingEndsTheDeviceLinkInOrder()
    {
        build();
        window->show();
        QSignalSpy finished(window.get(), &QDialog::finished);
        window->SlotChangeSize(1);
        const int status = callIndex("UsbServer_SetPCDriverStatus(0)");
        const int stop = callIndex("StopUsbChanged()");
        const int exit = callIndex("UsbServer_Exit()");
        QVERIFY(status >= 0);
        QVERIFY(stop > status);
        QVERIFY(exit > stop);
        QVERIFY(!window->isVisible());
    }

    // Leaving from the tray's menu ends the device link like closing does and
    // keeps the device image, instead of dropping everything at once.
    void trayExitShutsDownInOrder()
    {
        build();
        // Fills the image with (i * 5 + 3) truncated to u8, so byte 0 is 3, byte 1 is 8 and byte
        // 51 wraps from 258 to 2; a cache that came back zeroed or shifted would not compare
        // equal.
        FlashDataMap image;
        u8 *p = reinterpret_cast<u8 *>(&image);
        for (int i = 0; i < int(sizeof image); ++i)
            p[i] = u8(i * 5 + 3);
        keepDeviceCache(benchReceiverEntry(), image);
        // The device page counts as open so the way out has a device link to end.
        g_devicePageActive = 1;
        window->SlotChangeSize(0);
        hidsim::clearCalls();
        // Action 2 is the tray menu's exit entry.
        window->systemTrayMenu()->actions().at(2)->trigger();
        const int status = callIndex("UsbServer_SetPCDriverStatus(0)");
        const int stop = callIndex("StopUsbChanged()");
        const int exit = callIndex("UsbServer_Exit()");
        QVERIFY(status >= 0);
        QVERIFY(stop > status);
        QVERIFY(exit > stop);
        FlashDataMap cached;
        // The image kept at exit must load back byte for byte.
        QVERIFY(loadDeviceCache(benchReceiverEntry(), &cached));
        QVERIFY(std::memcmp(&cached, &image, sizeof image) == 0);
    }

    // A device that does not answer is looked for again; words about one
    // that answers (a change not sent) leave that to the reads.
    void offlineNotice_data()
    {
        // reason 1 is the timeout row; lookedFor says whether the device is marked lost and
        // reread.
        QTest::addColumn<int>("reason");
        QTest::addColumn<bool>("lookedFor");
        QTest::newRow("timed out") << 1 << true;
        QTest::newRow("a change before the settings are read") << kOfflineImageNotRead << false;
    }
    void offlineNotice()
    {
        QFETCH(int, reason);
        QFETCH(bool, lookedFor);
        build();
        QString seen;
        closeNextModal(&seen);
        // Posting the notice shows it modally; closeNextModal rejects it 100 ms later and records
        // its class.
        PostMsg::instance()->postMouseOffLineo(reason);
        QCOMPARE(seen, QString("MouseOffLine"));
        QCOMPARE(g_offlineNoticeReason, reason);
        // Only a timed-out device is marked lost with a reread asked for; kOfflineImageNotRead
        // leaves both at 0.
        QCOMPARE(int(g_deviceLost), int(lookedFor));
        QCOMPARE(int(g_rereadRequested), int(lookedFor));
    }

    void offlineNoticeClosesWhenTheDeviceIsBack()
    {
        build();
        bool open = false;
        // Runs inside the notice's modal loop: records whether the notice is the active modal
        // widget, then posts the close a returning device would post.
        QTimer::singleShot(100, [&open] {
            open = qobject_cast<MouseOffLine *>(QApplication::activeModalWidget()) != nullptr;
            PostMsg::instance()->postCloseOffOnline();
        });
        // Blocks until the notice closes; the reason kept is the 0 passed in.
        window->SlotMouseOffLine(0);
        QVERIFY(open);
        QCOMPARE(g_offlineNoticeReason, 0);
    }

    // Return and keypad Enter each emit SigEnterKey once; Escape, which a QDialog takes as reject
    // by default, and F12 must neither emit it nor hide the window.
    void keys()
    {
        build();
        window->show();
        QSignalSpy enter(PostMsg::instance(), &PostMsg::SigEnterKey);
        QTest::keyClick(window.get(), Qt::Key_Return);
        QTest::keyClick(window.get(), Qt::Key_Enter, Qt::KeypadModifier);
        QCOMPARE(enter.count(), 2);
        QTest::keyClick(window.get(), Qt::Key_Escape);
        QTest::keyClick(window.get(), Qt::Key_F12);
        QVERIFY(window->isVisible());
        QCOMPARE(enter.count(), 2);
    }

    // Every offer of the firmware and pairing checks from every place that
    // runs them: the dialogs it opens, in order, what the update dialog says
    // (0: not shown) and whether the device page opens. The receivers run
    // v1.02 and the model's mouse was last heard at v1.05 (when "known");
    // bin/ holds images of the versions given (0: none).
    void checkOffers_data()
    {
        QTest::addColumn<QString>("place");
        QTest::addColumn<QString>("bench");
        QTest::addColumn<QString>("record");
        QTest::addColumn<bool>("known");
        QTest::addColumn<int>("receiverImage");
        QTest::addColumn<int>("mouseImage");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<int>("says");   // n: settings page text n, 100 + n: update dialog text n
        QTest::addColumn<bool>("opens");
        // Dialog class names as the answerer lists them; none means no dialog at all.
        const QStringList none;
        const QStringList pair{"Match"};
        const QStringList warn{"UpDateWarning"};
        const QStringList read{"UpDataParam"};
        const QStringList offline{"MouseOffLine"};   // the twin without its mouse
        // A card of two receivers of one model, offline beside the other.
        QTest::newRow("card: pair first") << "card" << "twin" << "" << false << 0x103 << 0x106 << "" << pair << 0 << false;
        QTest::newRow("card: receiver update") << "card" << "twin" << "" << true << 0x103 << 0 << "" << offline << 0 << true;
        QTest::newRow("card: mouse update") << "card" << "twin" << "" << true << 0 << 0x106 << "" << warn << 0 << false;
        QTest::newRow("card: both new, not paired again")
            << "card" << "twin" << "" << true << 0x103 << 0x106 << "" << QStringList{"RePair"} << 0 << false;
        QTest::newRow("card: nothing new, paired again")
            << "card" << "twin" << "" << true << 0 << 0 << "RePair=OK" << QStringList{"RePair", "Match"} << 0 << false;
        // Each device is compared with its own version.
        QTest::newRow("card: the receiver on its image's version, the mouse new")
            << "card" << "twin" << "" << true << 0x102 << 0x106 << "" << warn << 0 << false;
        QTest::newRow("card: the receiver's image of the mouse's version")
            << "card" << "twin" << "" << true << 0x105 << 0 << "" << offline << 0 << true;
        QTest::newRow("card: both on their images' versions")
            << "card" << "twin" << "" << true << 0x102 << 0x105 << "" << QStringList{"RePair"} << 0 << false;
        // Any other card opens its device without a check.
        QTest::newRow("card: nothing") << "card" << "one" << "" << false << 0x103 << 0x106 << "" << read << 0 << true;
        QTest::newRow("card: its mouse waits in update mode")
            << "card" << "mouse waits" << "" << false << 0 << 0x106 << "" << offline << 0 << true;
        QTest::newRow("card: its mouse waits, its file missing")
            << "card" << "mouse waits" << "" << false << 0 << 0 << "" << offline << 0 << true;
        QTest::newRow("card: its mouse off, another on its cable")
            << "card 1" << "off beside a cable" << "" << true << 0 << 0 << "RePair=OK" << offline << 0 << true;
        QTest::newRow("card: the online twin") << "card 1" << "twin" << "" << false << 0x103 << 0x106 << "" << read << 0
                                               << true;
        // A device that does not answer told nothing to act on.
        QTest::newRow("card: no answer") << "card" << "silent" << "" << false << 0x103 << 0x106 << "" << none << 0 << false;
        QTest::newRow("space: no answer") << "space" << "silent" << "" << false << 0x103 << 0x106 << "" << none << 0 << false;
        QTest::newRow("space: pair first") << "space" << "one" << "" << false << 0x103 << 0x106 << "" << pair << 0 << false;
        QTest::newRow("space: nothing new, pair again") << "space" << "one" << "" << true << 0 << 0 << "" << pair << 0 << false;
        QTest::newRow("space: both new, pair again") << "space" << "one" << "" << true << 0x103 << 0x106 << "" << pair << 0 << false;
        QTest::newRow("space: mouse update") << "space" << "one" << "" << true << 0 << 0x106 << "" << warn << 0 << false;
        // The mouse the receiver reaches runs the image already, whatever
        // version is kept for its model.
        QTest::newRow("space: the mouse on the image, an older one kept")
            << "space" << "one on 0x106" << "" << true << 0 << 0x106 << "" << pair << 0 << false;
        // Space acts on one device alone, a receiver, and not while a macro records.
        QTest::newRow("space: two devices") << "space" << "twin" << "" << false << 0 << 0 << "" << none << 0 << false;
        QTest::newRow("space: no device") << "space" << "none" << "" << false << 0 << 0 << "" << none << 0 << false;
        QTest::newRow("space: a mouse on its cable alone")
            << "space" << "mouse" << "" << false << 0 << 0 << "" << none << 0 << false;
        QTest::newRow("space: recording a macro") << "space, recording" << "one" << "" << false << 0 << 0 << "" << none
                                                  << 0 << false;
        QTest::newRow("space: receiver update declined")
            << "space" << "one" << "" << true << 0x103 << 0 << "" << QStringList{"ContainReset"} << 0 << false;
        QTest::newRow("space: receiver update")
            << "space" << "one" << "" << true << 0x103 << 0 << "ContainReset=OK" << QStringList{"ContainReset", "UpDateRepair"}
            << 0 << false;
        // The device list's repair button, and Return there: the repair it offers.
        QTest::newRow("repair button: repair") << "repair button" << "waiting" << "211,4,33,1" << false << 0x103 << 0
                                               << "" << none << 112 << false;
        QTest::newRow("enter: repair") << "enter" << "waiting" << "211,4,33,1" << false << 0x103 << 0 << "" << none << 112
                                       << false;
        QTest::newRow("enter: repair of a receiver waiting without a record")
            << "enter" << "waiting" << "" << false << 0x103 << 0 << "" << none << 112 << false;
        QTest::newRow("enter: nothing") << "enter" << "cable" << "" << false << 0x103 << 0 << "" << none << 0 << false;
        QTest::newRow("enter on the device page: nothing")
            << "enter, device page" << "waiting" << "211,4,33,1" << false << 0x103 << 0 << "" << none << 0 << false;
        QTest::newRow("button: update") << "button" << "cable" << "" << false << 0x103 << 0x106 << "" << none << 112 << false;
        QTest::newRow("button: the mouse to its cable") << "button" << "one" << "" << false << 0x103 << 0x106 << "" << none
                                                        << 115 << false;
        QTest::newRow("button: repair") << "button" << "waiting" << "211,4,33,1" << false << 0x103 << 0x105 << "" << none
                                        << 112 << false;
        QTest::newRow("button: up to date") << "button" << "cable" << "" << false << 0x102 << 0x105 << "" << none << 18
                                            << false;
        // Unasked, an update that cannot start is not offered at all.
        QTest::newRow("unasked: update") << "unasked" << "cable" << "" << false << 0x103 << 0x106 << "" << none << 112
                                         << false;
        QTest::newRow("unasked: the mouse off its cable")
            << "unasked" << "one" << "" << false << 0x103 << 0x106 << "" << none << 0 << false;
    }
    void checkOffers()
    {
        QFETCH(QString, place);
        QFETCH(QString, bench);
        QFETCH(QString, record);
        QFETCH(bool, known);
        QFETCH(int, receiverImage);
        QFETCH(int, mouseImage);
        QFETCH(QString, answer);
        QFETCH(QStringList, shown);
        QFETCH(int, says);
        QFETCH(bool, opens);

        // Benches name devices by simulator label; "one on 0x106" raises the mouse's reported
        // version in its fixture text, and "silent" sets the receiver's cid and mid to 0 so it
        // tells nothing.
        const QMap<QString, QString> benches{
            {"twin", receiverFixture("R4", 4, 1) + receiverFixture("R8", 8, 1, "Q8") + mouseFixture("Q8", 1, false)},
            {"one", receiverFixture("R1", 4, 1, "M1") + mouseFixture("M1", 1, false)},
            {"one on 0x106", receiverFixture("R1", 4, 1, "M1") + mouseFixture("M1", 1, false).replace("0x0105", "0x0106")},
            {"cable", updateBench()},
            {"waiting", receiverWaitingBench()},
            {"mouse waits", receiverFixture("R1", 4, 1, "M1") + bootFixture("B2", 210, 1, "QZM-Q1", "M1") + mouseFixture("M1", 1, true)},
            {"mouse", mouseFixture("M1", 1, true)},
            {"off beside a cable", receiverFixture("R1", 4, 1, "M1") + mouseFixture("M1", 1, false, false) + mouseFixture("M2", 1, true)},
            {"silent", receiverFixture("R1", 4, 1).replace("cid=0x21\nmid=1", "cid=0\nmid=0")},
            {"none", ""}};
        folder.reset(new FirmwareProgramFolder);
        // An image value of 0 puts no image of that kind in the folder.
        QVERIFY(startSettingsBench(*folder, benches.value(bench), receiverImage, mouseImage));
        setUpdateFailRecord(record);
        if (known)
            RegistryKey(kMouseVersionKey).setValue("MouseVer331", "v1.05");
        build();
        window->show();
        Dialog *frame = window->framePage();
        FormSetting *settings = frame->settingsPage();
        QSignalSpy opened(PostMsg::instance(), &PostMsg::SigChangeMainDialog);
        DialogAnswerer answerer;
        // The answerer is given the row's one answer, such as "RePair=OK"; its shown, said and
        // misplaced lists are read back below.
        answerer.answers = QStringList{answer};
        // Card places start the pairing flag at 0 and every other place at 1, so the check at the
        // end sees whether pairing flipped it.
        g_pairWithStoredDevice = place.startsWith("card") ? 0 : 1;
        // "card" clicks the first card btn0; "card 1" and its variants click the second, btn1.
        const auto card = [&] { return frame->deviceListPage()->findChild<QToolButton *>(place == "card" ? "btn0" : "btn1"); };
        if (place.startsWith("card")) {
            // On the twin bench the first shown device must be R4, so btn0 is R4's card.
            if (bench == "twin")
                QCOMPARE(g_shownDevices.value(0).devicePath, QString::fromStdString(hidsim::pathOf("R4")));
            QTest::mouseClick(card(), Qt::LeftButton);
        } else if (place == "repair button") {
            frame->deviceListPage()->findChild<QPushButton *>("Repair")->click();
        } else if (place.startsWith("space") || place.startsWith("enter")) {
            // Rows on the device page open it first, and recording is set only around the key
            // press.
            if (place.endsWith("device page"))
                window->SlotChangeMainDialog(1);
            g_macroRecording = place.endsWith("recording") ? 1 : 0;
            QTest::keyClick(window.get(), place.startsWith("space") ? Qt::Key_Space : Qt::Key_Return);
            g_macroRecording = 0;
        } else {
            // What the device page's scan lists, the device opened first.
            const QStringList listed = bench == "one"       ? QStringList{"R1"}
                                       : bench == "waiting" ? QStringList{"M1"}
                                                            : QStringList{"R1", "M1"};
            listDevices(listed, "M1");
            selectDevice(listed.first().toLatin1().constData(), "M1");
            settings->SetVer(5);
            if (place == "button")
                settings->findChild<QToolButton *>("Receive_2")->click();
            else
                PostMsg::instance()->postUpdateFrame(true);
        }
        // A device opened is read, or shows its cache with the offline notice.
        if (opens && QTest::qWaitFor([] { return g_worker->isFinished(); }))
            QCoreApplication::processEvents();
        const QStringList seen = answerer.shown;
        const UpDateRepair *update = g_updateRepairDialog;
        // says picks the text: 112 gives update dialog text 12, 18 settings page text 18, and 0
        // expects nothing on show.
        const QString text = says >= 100 ? langText(g_langAutoRepair, 0, says - 100) : langText(g_langFormSetting, 0, says);
        // The update dialog must be visible exactly when says is 100 or more, and then show that
        // text.
        QCOMPARE(update && update->isVisible() ? update->stateText() : QString(), says >= 100 ? text : QString());
        if (update && update->isVisible())   // open still: in front of the window
            QCOMPARE(update->windowHandle()->transientParent(), window->windowHandle());
        // Settings page texts go on the Receive_2 button.
        if (says && says < 100)
            QCOMPARE(settings->findChild<QToolButton *>("Receive_2")->text(), text);
        QCOMPARE(seen, shown);
        QCOMPARE(answerer.misplaced, QStringList());
        // The version the reached mouse told is the one kept from now on.
        if (bench == "one on 0x106")
            QCOMPARE(RegistryKey(kMouseVersionKey).value("MouseVer331").toString(), QString("v1.06"));
        QCOMPARE(opened.count(), opens ? 1 : 0);
        // The card's check pairs the device under it; Space pairs the one
        // device found and then gives the device server its event callback.
        QCOMPARE(int(g_pairWithStoredDevice), shown.contains("Match") == place.startsWith("card") ? 1 : 0);
        if (place == "card" && shown.contains("Match"))
            QCOMPARE(g_pairDevice.devicePath, QString::fromStdString(hidsim::pathOf("R4")));
        // Space rows start the device server once, and only when pairing alone showed; every start
        // passes the event callback.
        const std::vector<std::string> starts = callsNamed("UsbServerC_Start");
        if (place.startsWith("space"))
            QCOMPARE(int(starts.size()), shown == QStringList{"Match"} ? 1 : 0);
        for (const std::string &start : starts)
            QVERIFY(start.find(", callback)") != std::string::npos);
        // The offline notice says why, and comes at every opening of the card.
        if (shown == QStringList{"MouseOffLine"}) {
            // The mouse waits bench picks the reason by whether a mouse image is present; every
            // other bench expects reason 0.
            QCOMPARE(answerer.said.value(0), "MouseOffLine: " + langText(g_langMouseOffLine, 0, bench != "mouse waits" ? 0
                                                                    : mouseImage ? kOfflineMouseWaitsInUpdateMode
                                                                                 : kOfflineMouseWaitsWithoutImage));
            // After the frame's toolButton, a wait for the simulator and a second click on the
            // card, the same dialogs must show a second time.
            QTest::mouseClick(frame->form()->toolButton, Qt::LeftButton);
            QVERIFY(hidsim::waitIdle());
            QTest::mouseClick(card(), Qt::LeftButton);
            QTRY_COMPARE(answerer.shown, shown + shown);
        }
    }

    // Every notice and dialog opens over its window as its transient: those of the checks above, and of each other placing.
    void dialogsOpenOverTheWindow_data()
    {
        QTest::addColumn<QString>("dialog");
        // One row per dialog, named by the class the answerer records.
        for (const char *dialog : {"MouseOffLine", "Match", "UpDataParam", "SameMacro"})
            QTest::newRow(dialog) << QString(dialog);
    }
    void dialogsOpenOverTheWindow()
    {
        QFETCH(QString, dialog);
        build();
        window->show();
        window->move(150, 90);
        DialogAnswerer answerer;
        Dialog *frame = window->framePage();
        if (dialog == "MouseOffLine")   // the offline notice, the frame's pairing, the parameter notice, a page's notice
            window->SlotMouseOffLine(0);
        else if (dialog == "Match")
            frame->form()->toolButton_4->click();
        else if (dialog == "UpDataParam")
            frame->SlotUpDataParam(0);
        else
            showSameMacroNotice(frame->buttonPage());
        // QTRY waits for the dialog to come up through the event loop; shown must list exactly
        // that one dialog and misplaced none.
        QTRY_COMPARE(answerer.shown, QStringList{dialog});
        QCOMPARE(answerer.misplaced, QStringList());
    }

    void dragOnlyWithTheLeftButtonAlone()
    {
        build();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        window->move(100, 100);
        // The window system may apply the move later, so the start position is taken only once it
        // reads 100,100.
        QTRY_COMPARE(window->pos(), QPoint(100, 100));
        const QPoint start = window->pos();
        // Sends press, a move by 40,30 and release straight to the window at a point near its top;
        // held is the button state carried through the drag.
        auto drag = [this](Qt::MouseButton pressed, Qt::MouseButtons held) {
            const QPoint inside(300, 20);
            const QPoint global = window->mapToGlobal(inside);
            QMouseEvent press(QEvent::MouseButtonPress, inside, global, pressed, held, Qt::NoModifier);
            QCoreApplication::sendEvent(window.get(), &press);
            QMouseEvent move(QEvent::MouseMove, inside + QPoint(40, 30), global + QPoint(40, 30), Qt::NoButton, held,
                             Qt::NoModifier);
            QCoreApplication::sendEvent(window.get(), &move);
            QMouseEvent release(QEvent::MouseButtonRelease, inside + QPoint(40, 30), global + QPoint(40, 30), pressed,
                                Qt::NoButton, Qt::NoModifier);
            QCoreApplication::sendEvent(window.get(), &release);
        };
        // The right button alone, and the left with the right also held, must leave the window
        // where it was; the left alone moves it by the same 40,30.
        drag(Qt::RightButton, Qt::RightButton);
        QCOMPARE(window->pos(), start);
        drag(Qt::LeftButton, Qt::LeftButton | Qt::RightButton);
        QCOMPARE(window->pos(), start);
        drag(Qt::LeftButton, Qt::LeftButton);
        QCOMPARE(window->pos(), start + QPoint(40, 30));
    }

};

// Creates the QApplication the widgets need and runs every private slot as a case.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
