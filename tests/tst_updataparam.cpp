// The parameter upload notice's timeout work: applying an imported
// configuration, falling back to the cache of an offline device, and the
// offline notice when nothing arrives.

#include "HIDUsb.h"
#include "deviceevent.h"
#include "devicestate.h"
#include "dialoganswers.h"
#include "globals.h"
#include "hidusb_sim.h"
#include "imagecache.h"
#include "languageloader.h"
#include "liveimage.h"
#include "postmsg.h"
#include "testsupport.h"
#include "updataparam.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <cstring>

namespace {

// File name under deviceCacheDir() that init() deletes before every test, so a cache saved by one
// test never reaches the next; the cache tests look for it or delete it by this name.
const QString kCacheName = QStringLiteral("Device_CID21_MID01.bin");

// Fills every byte of the image, padding included, with seed + (i * 7) % 251, cut to a u8. For
// seed 21, byte 40 gets 21 + 280 % 251 = 50. Different seeds give images that differ byte by byte.
// dpiLevelCount is then overwritten with 4, so that field holds a fixed count rather than a
// pattern byte.
FlashDataMap patternImage(int seed)
{
    FlashDataMap m;
    u8 *p = reinterpret_cast<u8 *>(&m);
    for (int i = 0; i < int(sizeof m); ++i)
        p[i] = u8(seed + (i * 7) % 251);
    m.dpiLevelCount = 4;
    return m;
}

// Compares whole images with memcmp, padding included. This matches only because patternImage and
// the stored images fill every byte.
bool sameImage(const FlashDataMap &a, const FlashDataMap &b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

} // namespace

// Drives UpDataParam::onTimeupDestroy against the simulated HID layer (hidsim). Each test checks
// what reaches PostMsg's signals, the global live image and the simulated mouse.
class TestUpDataParam : public QObject
{
    Q_OBJECT

private:
    // Holds the import files written by the tests (good.bin, bad.bin) for as long as the test
    // object lives.
    QTemporaryDir files;

private slots:
    // Registering the device meta types lets QSignalSpy record FlashDataMap arguments, which
    // value<FlashDataMap>() reads back later. Loading the language texts gives langText real
    // strings to compare.
    void initTestCase()
    {
        registerDeviceMetaTypes();
        LanguageLoader().LanguageTextLoader();
    }
    // Every test starts from reset globals and a reset simulator, with no cache file, the bench
    // receiver selected, and the live image taken as read from the mouse.
    void init()
    {
        resetAllGlobals();
        g_upDataParamTextIndex = 0;
        hidsim::reset();
        hidsim::setTimeScale(0);
        QDir().mkpath(deviceCacheDir());
        QFile::remove(deviceCacheDir() + kCacheName);
        g_selectedDevice = benchReceiverEntry();
        takeLiveImageAsRead();
    }

    // The label takes its text from g_upDataParamTextIndex when the notice is built. The first
    // notice keeps text 0 after the index changes, while a notice built afterwards shows text 1.
    void textFollowsTheTextIndex()
    {
        UpDataParam reading;
        QLabel *label = reading.findChild<QLabel *>("label");
        QCOMPARE(label->text(), langText(g_langUpDataParam, 0, 0));
        g_upDataParamTextIndex = 1;
        UpDataParam importing;
        QCOMPARE(importing.findChild<QLabel *>("label")->text(), langText(g_langUpDataParam, 0, 1));
        QVERIFY(label->text() != importing.findChild<QLabel *>("label")->text());
    }

    // The timer is stopped by hand, so it cannot fire onTimeupDestroy after the notice is
    // destroyed.
    void closeTimerIsSingleShotOf2500()
    {
        UpDataParam notice;
        notice.startCloseTimer();
        QVERIFY(notice.closeTimer()->isActive());
        QVERIFY(notice.closeTimer()->isSingleShot());
        QCOMPARE(notice.closeTimer()->interval(), 2500);
        notice.closeTimer()->stop();
    }

    // With data loaded and the device offline, the timeout writes no cache file.
    void offlineDeviceKeepsNoCache()
    {
        UpDataParam notice;
        g_deviceDataLoaded = 1;
        g_deviceOnline = 0;
        g_deviceCachePath = g_deviceCacheName = kCacheName;
        g_buttonUiUpToDate = 1;
        notice.onTimeupDestroy();
        QVERIFY(!QFile::exists(deviceCacheDir() + kCacheName));
    }

    // The notice waits while a read is on its way, until the page shows
    // the mouse's settings; when the reads end without them, it tells why,
    // and the wait kept the event loop running.
    void waitEndsWithTheReads_data()
    {
        QTest::addColumn<QString>("reads");
        QTest::addColumn<int>("told");   // -1: nothing
        QTest::addColumn<int>("atLeastMs");
        // The page is marked up to date 600 ms in, which ends the wait without any notice.
        QTest::newRow("the page refreshed meanwhile") << "refreshed" << -1 << 0;
        // A coarse timer may end its wait 5 % early.
        QTest::newRow("no answer from a mouse that does not answer") << "silent" << 0 << kFullReadAnswerMs * 9 / 10;
        // Every full read fails, so the notice reports kOfflineReadGaveUp, however long the tries
        // took.
        QTest::newRow("every read damaged") << "damaged" << kOfflineReadGaveUp << 0;
    }
    void waitEndsWithTheReads()
    {
        QFETCH(QString, reads);
        QFETCH(int, told);
        QFETCH(int, atLeastMs);
        g_devicePageActive = 1;
        g_deviceDataLoaded = 1;
        // Only this row starts the server, so the damaged answers reach the read path.
        // kFullReadTries failures make each try fail, and the count is checked at the end.
        if (reads == "damaged") {
            const QByteArray path = g_selectedDevice.devicePath.toLatin1();
            QCOMPARE(UsbServerC_Start(path.constData(), path.constData(), onDeviceEvent), 1);
            hidsim::failNextFullReads(kFullReadTries, hidsim::FullReadFault::Damaged);
        }
        UpDataParam notice;
        QSignalSpy offline(PostMsg::instance(), &PostMsg::SigMouseOffLineo);
        // Counting 100 ms ticks shows that the event loop kept running during the wait. The check
        // asks for only half the ticks the time allows: an atLeastMs of 1800 needs 9 ticks, out of
        // about 18.
        int ticks = 0;
        QTimer ticker;
        connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
        ticker.start(100);
        QElapsedTimer clock;
        clock.start();
        // Clearing the calls here means the later count holds only the reads made for this
        // request.
        hidsim::clearCalls();
        requestFullRead(true);
        if (reads == "refreshed")
            QTimer::singleShot(600, [] { g_buttonUiUpToDate = 1; });
        notice.onTimeupDestroy();
        QVERIFY(clock.elapsed() >= atLeastMs);
        // The wait must end before all tries could have used up their full answer time.
        QVERIFY(clock.elapsed() < kFullReadTries * kFullReadAnswerMs);
        QVERIFY(ticks >= atLeastMs / 200);
        QCOMPARE(offline.count(), told < 0 ? 0 : 1);
        if (told >= 0)
            QCOMPARE(offline.at(0).at(0).toInt(), told);
        if (reads == "damaged")
            QCOMPARE(hidsim::countCalls("UsbServer_ReadAllFlashData"), kFullReadTries);
        // Stopping the server and waiting for the simulator to go idle keeps threads from this row
        // out of the next test.
        UsbServer_Exit();
        hidsim::waitIdle();
    }

    void noDataShowsTheCacheAndTheOfflineNotice()
    {
        // A cache is saved and no data is loaded. The timeout then sends the cached image to all
        // four UI signals and still reports the mouse offline with reason 0.
        const FlashDataMap cached = patternImage(21);
        saveDeviceCache(g_selectedDevice, cached);
        g_deviceDataLoaded = 0;
        UpDataParam notice;
        QSignalSpy buttons(PostMsg::instance(), &PostMsg::SigUpDataButtonUIC);
        QSignalSpy light(PostMsg::instance(), &PostMsg::SigUpDataLightUIA);
        QSignalSpy sensor(PostMsg::instance(), &PostMsg::SigUpDataSensorUIB);
        QSignalSpy formB(PostMsg::instance(), &PostMsg::SigFormB);
        QSignalSpy offline(PostMsg::instance(), &PostMsg::SigMouseOffLineo);
        notice.onTimeupDestroy();
        QCOMPARE(buttons.count(), 1);
        QCOMPARE(light.count(), 1);
        QCOMPARE(sensor.count(), 1);
        QCOMPARE(formB.count(), 1);
        QVERIFY(sameImage(buttons.at(0).at(0).value<FlashDataMap>(), cached));
        QCOMPARE(offline.count(), 1);
        QCOMPARE(offline.at(0).at(0).toInt(), 0);

        // Without a cache, nothing is shown, but the offline notice still comes.
        QFile::remove(deviceCacheDir() + kCacheName);
        buttons.clear();
        offline.clear();
        notice.onTimeupDestroy();
        QCOMPARE(buttons.count(), 0);
        QCOMPARE(offline.count(), 1);
    }

    // Only over the mouse's current profile read since its last change, and
    // shown only where the mouse took it (a transfer broken once is sent
    // again).
    void importAppliesAndSendsOnce_data()
    {
        QTest::addColumn<bool>("taken");
        QTest::addColumn<int>("sendsFailing");
        QTest::newRow("the mouse's profile read") << true << 0;
        QTest::newRow("the send broken once") << true << 1;
        QTest::newRow("another profile chosen since: nothing sent, told") << false << 0;
        QTest::newRow("the mouse takes nothing: told, nothing shown") << false << 2;
    }
    void importAppliesAndSendsOnce()
    {
        QFETCH(bool, taken);
        QFETCH(int, sendsFailing);
        // One the mouse can hold: its own with other settings and buttons.
        FlashDataMap imported;
        // The file starts from the image the simulated mouse already holds. Only the first 124
        // bytes are replaced, so the rest stays the mouse's own.
        QVERIFY(hidsim::storedImage("M1", reinterpret_cast<unsigned char *>(&imported)));
        const FlashDataMap settings = patternImage(33);
        std::memcpy(&imported, &settings, 124);
        const QString path = files.path() + "/good.bin";
        ExportConfigFile(path, imported);
        const QByteArray server = g_selectedDevice.devicePath.toLatin1();
        QCOMPARE(UsbServerC_Start(server.constData(), server.constData(), nullptr), 1);
        // The live image is given a different seed, so the check after the timeout can tell
        // whether the import replaced it.
        g_flashDataMap = patternImage(1);
        const FlashDataMap live = g_flashDataMap;
        hidsim::clearSentImages();
        hidsim::failNextSends(sendsFailing);
        // Only the "another profile" row marks the live image as changed. The last row keeps it
        // read, but both sends fail.
        if (!taken && sendsFailing == 0)
            liveImageChanged();
        QSignalSpy offline(PostMsg::instance(), &PostMsg::SigMouseOffLineo);

        g_upDataParamTextIndex = 1;
        UpDataParam notice;
        notice.importMode = true;
        notice.importPath = path;
        QSignalSpy buttons(PostMsg::instance(), &PostMsg::SigUpDataButtonUIC);
        QSignalSpy light(PostMsg::instance(), &PostMsg::SigUpDataLightUIA);
        QSignalSpy sensor(PostMsg::instance(), &PostMsg::SigUpDataSensorUIB);
        QSignalSpy formB(PostMsg::instance(), &PostMsg::SigFormB);
        notice.onTimeupDestroy();

        // The import itself counts as a success in every row. Whether it was taken shows only in
        // the signals and in the simulated mouse.
        QCOMPARE(g_importResult, 0);
        QVERIFY(!notice.importMode);
        // Two failed sends give kOfflineSendFailed, and a changed profile gives
        // kOfflineImageNotRead. In "the send broken once", one send fails and one is retried, so
        // two images are sent. The last row also records two attempts. When another profile was
        // chosen, nothing is sent at all.
        const int told = sendsFailing == 2 ? kOfflineSendFailed : kOfflineImageNotRead;
        QCOMPARE(static_cast<QList<QVariantList>>(offline), taken ? QList<QVariantList>() : QList<QVariantList>{{told}});
        QVERIFY(sameImage(g_flashDataMap, taken ? imported : live));
        QCOMPARE(int(hidsim::sentImages().size()), taken ? sendsFailing + 1 : sendsFailing);
        QCOMPARE(buttons.count(), taken ? 1 : 0);
        FlashDataMap held;
        QVERIFY(hidsim::storedImage("M1", reinterpret_cast<unsigned char *>(&held)));
        QCOMPARE(sameImage(held, imported), taken);
        UsbServer_Exit();
        // When the image was not taken, no light, sensor or form signals are checked.
        if (!taken)
            return;
        QCOMPARE(light.count(), 1);
        QCOMPARE(sensor.count(), 1);
        QCOMPARE(formB.count(), 1);
        QVERIFY(sameImage(light.at(0).at(0).value<FlashDataMap>(), imported));
    }

    void failedImportSendsNothing_data()
    {
        QTest::addColumn<bool>("otherSensor");
        QTest::addColumn<int>("result");
        QTest::newRow("not an export file") << false << 1;
        QTest::newRow("another sensor") << true << 2;
    }
    void failedImportSendsNothing()
    {
        QFETCH(bool, otherSensor);
        QFETCH(int, result);
        const QString path = files.path() + "/bad.bin";
        if (otherSensor) {
            // Exporting while driveIndex is 1 marks the file for the second model. Restoring 0
            // before the import makes the import report result 2. A file that is not an export
            // gives result 1.
            g_selectedDevice.driveIndex = 1;   // exported for the second model
            ExportConfigFile(path, patternImage(44));
            g_selectedDevice.driveIndex = 0;
        } else {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("not a configuration");
        }
        const FlashDataMap live = patternImage(2);
        g_flashDataMap = live;
        hidsim::clearSentImages();

        UpDataParam notice;
        notice.importMode = true;
        notice.importPath = path;
        QSignalSpy buttons(PostMsg::instance(), &PostMsg::SigUpDataButtonUIC);
        // The notice is shown before the answerer is made and the timeout runs, so the failure
        // dialog has a visible window to sit in front of.
        notice.show();
        DialogAnswerer answerer;
        notice.onTimeupDestroy();

        QCOMPARE(answerer.shown, QStringList{"InportFail"});
        QCOMPARE(answerer.misplaced, QStringList());   // in front of the notice
        QCOMPARE(g_importResult, result);
        QVERIFY(sameImage(g_flashDataMap, live));
        QCOMPARE(int(hidsim::sentImages().size()), 0);
        QCOMPARE(buttons.count(), 0);
        QVERIFY(!notice.importMode);
    }

    // A re-read after a status change: the page refreshed, so no offline
    // notice; the settle pause holds the thread for 2 s.
    void reloadWithRefresh()
    {
        UpDataParam notice;
        notice.reloadMode = true;
        g_buttonUiUpToDate = 1;
        QSignalSpy offline(PostMsg::instance(), &PostMsg::SigMouseOffLineo);
        QElapsedTimer clock;
        clock.start();
        notice.onTimeupDestroy();
        // The 1900 ms bound leaves room for a timer that ends its 2 s pause slightly early.
        QVERIFY(clock.elapsed() >= 1900);
        QCOMPARE(offline.count(), 0);
        QCOMPARE(int(g_buttonUiUpToDate), 1);
    }

    // The settle pause of a re-read keeps the event loop running: the
    // window paints and the device's signals arrive meanwhile.
    void reloadPauseKeepsEventsFlowing()
    {
        UpDataParam notice;
        notice.reloadMode = true;
        g_buttonUiUpToDate = 1;
        bool ranDuringPause = false;
        // The call is posted before the timeout runs. It can only have run if the pause processed
        // events.
        QTimer::singleShot(0, &notice, [&] { ranDuringPause = true; });
        notice.onTimeupDestroy();
        QVERIFY(ranDuringPause);
    }

    // A re-read that never refreshed the page: the wait notice is gone
    // before the offline notice (reason "device offline") comes up.
    void reloadWithoutRefresh()
    {
        UpDataParam notice;
        notice.reloadMode = true;
        g_buttonUiUpToDate = 0;
        notice.show();
        bool noticeShownAtOffline = true;
        QSignalSpy offline(PostMsg::instance(), &PostMsg::SigMouseOffLineo);
        // The visibility is recorded when the signal is sent. The connection is dropped
        // afterwards, so the lambda cannot outlive the locals it captures.
        QMetaObject::Connection c = connect(PostMsg::instance(), &PostMsg::SigMouseOffLineo, &notice,
                                            [&] { noticeShownAtOffline = notice.isVisible(); });
        notice.onTimeupDestroy();
        disconnect(c);
        QCOMPARE(offline.count(), 1);
        QCOMPARE(offline.at(0).at(0).toInt(), 0);
        QVERIFY(!noticeShownAtOffline);
        QVERIFY(!notice.isVisible());
    }

    // The timer firing again while the first round still waits starts no
    // second round; an announcement while the round's offline notice is up
    // (its own event loop) starts one, and the notice does not stay.
    void noSecondRoundWhileWaiting()
    {
        UpDataParam notice;
        QSignalSpy setver(PostMsg::instance(), &PostMsg::SigSetver);
        g_deviceDataLoaded = 1;
        // A read is requested, and the timer fires the timeout again at 200 ms while the first
        // round is still waiting. The page refreshes at 700 ms. Only one SigSetver comes from all
        // of it.
        requestFullRead(true);
        QTimer::singleShot(200, &notice, &UpDataParam::onTimeupDestroy);
        QTimer::singleShot(700, [] { g_buttonUiUpToDate = 1; });
        notice.onTimeupDestroy();
        QCOMPARE(setver.count(), 1);

        // With the page not up to date and the read abandoned, the round ends in the offline
        // notice. The handler acts only while the count is 2. It restarts the close timer and
        // waits up to 5 s for the third round that the 2500 ms timer starts.
        g_buttonUiUpToDate = 0;
        abandonFullRead();
        const QMetaObject::Connection told = connect(PostMsg::instance(), &PostMsg::SigMouseOffLineo, this, [&] {
            if (setver.count() != 2)
                return;
            notice.startCloseTimer();
            QTRY_COMPARE_WITH_TIMEOUT(setver.count(), 3, 5000);
        });
        notice.onTimeupDestroy();
        disconnect(told);
        QCOMPARE(setver.count(), 3);
    }
};

// QTEST_MAIN builds the application and runs each private slot in turn, calling init() before each
// one and feeding every _data row.
QTEST_MAIN(TestUpDataParam)
#include "tst_updataparam.moc"
