// The eight-level DPI page and its two dialogs against the simulated mouse:
// the slider scale, what a slider, the wheel, a typed value, a toggle, the
// level count and a colour send, and what must not be sent.

#include "adddpivalue.h"
#include "colorselect.h"
#include "configsettings.h"
#include "devicestate.h"
#include "dialoganswers.h"
#include "globals.h"
#include "languageloader.h"
#include "postmsg.h"
#include "sensorcodes.h"
#include "sensordpib.h"
#include "testsupport.h"

#include <HIDUsb.h>
#include <hidusb_sim.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QSlider>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QToolButton>
#include <QWindow>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// A test row's action on the page; run once against a page that is already shown and has its gates
// set.
typedef std::function<void(SensorDPIB *)> PageAction;
typedef std::function<void(QDialog *)> DialogAction;

// Passed through parseDpiRanges in init. The rows below expect it to span 50 to 26000, with steps
// of 50 up to 10000, steps of 100 from 10100, and no DPI between 10000 and 10100: a slider at
// 10050 lands on 10100, and the wheel goes from 10000 straight to 10100.
const QStringList kProductRanges = {"50", "10000", "50", "10100", "26000", "100", "0"};

// A missing child ends the whole run with qFatal rather than returning null, so a renamed widget
// shows up as a hard stop instead of a crash further down.
template <class T>
T *child(QWidget *w, const QString &name)
{
    T *c = w->findChild<T *>(name);
    if (!c)
        qFatal("no child %s", qPrintable(name));
    return c;
}

// Levels count from 0, so level 0 is "spinBoxA" and level 7 is "spinBoxH".
QSpinBox *spin(QWidget *page, int level)
{
    return child<QSpinBox>(page, "spinBox" + QString(QChar('A' + level)));
}

// Same lettering as spin: level 2 is "horizontalSlider" + "C".
QSlider *slider(QWidget *page, int level)
{
    return child<QSlider>(page, "horizontalSlider" + QString(QChar('A' + level)));
}

// storedImage writes the simulated mouse M1's image straight into the bytes of the map, so each
// call reads what the device holds now, not what the page believes.
FlashDataMap deviceImage()
{
    FlashDataMap m;
    if (!hidsim::storedImage("M1", reinterpret_cast<unsigned char *>(&m)))
        qFatal("no image");
    return m;
}

// The DPI the device stores for a level, decoded from the first and third code bytes of its entry.
// On the bench, level 0 reads 400 before any action, as writes() checks.
int deviceDpi(int level)
{
    const DpiLevel &l = deviceImage().dpiLevels[level];
    return decodeDpiLevel(l.code[0], l.code[2]);
}

// Runs `act` on the modal dialog the next exec() opens; counts the dialogs
// it met.
int g_modalsSeen = 0;
// QPointer turns null once the page is destroyed; tests with no shown page then accept any dialog
// as being in front.
QPointer<QWidget> g_shownPage;   // a dialog of it opens as its transient
// singleShot(0) queues the action until the dialog's exec() starts its own event loop, so it must
// be armed before the call that opens the dialog. The transient-parent check runs before act, but
// the QVERIFY2 comes after it: a failed check would return from the lambda early, and the dialog
// would never be closed, leaving exec() to hang.
void onModal(DialogAction act)
{
    QTimer::singleShot(0, [act] {
        if (auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
            const bool inFront = !g_shownPage || d->windowHandle()->transientParent() == g_shownPage->windowHandle();
            ++g_modalsSeen;
            act(d);
            QVERIFY2(inFront, "a dialog of the page opened as no transient of it");
        }
    });
}

// Clicks a named tool button inside the dialog; qFatal if there is no such button.
void clickIn(QDialog *d, const char *name)
{
    child<QToolButton>(d, QString::fromLatin1(name))->click();
}

// angleDelta y carries the delta, where 120 is one standard notch; 60 is half a notch and 360 is
// three. sendEvent is synchronous, so the box has its new value as soon as this returns.
void wheel(QWidget *target, int delta)
{
    QWheelEvent e(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                  Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(target, &e);
}

// Delivered synchronously: for the left button the page opens its modal entry dialog inside this
// call, which is why onModal is armed first.
void doubleClick(QWidget *target, Qt::MouseButton button)
{
    QMouseEvent e(QEvent::MouseButtonDblClick, QPointF(5, 5), button, button, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &e);
}

// Types a value into the DPI entry box and confirms it with Return.
DialogAction typeValue(int value)
{
    // selectAll makes the typed digits replace the preset instead of joining it, and Return
    // accepts the dialog.
    return [value](QDialog *d) {
        QSpinBox *box = child<QSpinBox>(d, "spinBox");
        box->selectAll();
        QTest::keyClicks(box, QString::number(value));
        QTest::keyClick(box, Qt::Key_Return);
    };
}

// The event callback UsbServerC_Start gets in init; every incoming event is dropped.
void ignoreEvents(const unsigned char *, int, const unsigned char *, unsigned int) {}

// The condition writes() sets up before a row's action: Offline and OfflineRefreshing take M1 off
// the bus, OfflineRefreshing and Refreshing raise g_buttonPageRefreshing, Applying raises
// g_configApplying, and WritesOff clears g_uiWriteEnabled.
enum Gate { Open, Offline, OfflineRefreshing, Applying, WritesOff, Refreshing };

} // namespace

// Needed so that std::function values can be QTest column types and pass through QFETCH.
Q_DECLARE_METATYPE(PageAction)
Q_DECLARE_METATYPE(DialogAction)

class TestSensorDpiB : public QObject
{
    Q_OBJECT

private:
    // Holds the simulator's state files for the whole run. The directory is passed again in init,
    // after resetDeviceBench.
    QTemporaryDir stateDir;
    // g_deviceHandle points into these bytes, so they are kept as a member that outlives every
    // test function.
    QByteArray receiverPath;
    // Counts SigMouseOffLineo emissions. init zeroes it, and writes() expects exactly one, only
    // under Offline.
    int notices = 0;

    // The page as an owner sets it up: the product's values, eight
    // level-count entries with all eight in use, sliders over the range.
    std::unique_ptr<SensorDPIB> makePage()
    {
        // Writes stay off while the page loads its values and fills its list, so setting up sends
        // nothing to the mouse; the saved flag is put back at the end.
        const u8 writes = g_uiWriteEnabled;
        g_uiWriteEnabled = 0;
        std::unique_ptr<SensorDPIB> page(new SensorDPIB(nullptr));
        // The sliders cover the first range's low end to the last range's high end; with
        // kProductRanges that is 50 to 26000.
        const DpiRangeTable ranges = currentDpiRanges();
        page->setMinimum(ranges.ranges.first().low);
        page->setMaximum(ranges.ranges.last().high);
        page->loadDpiSettings();
        page->clearChooseEvent();
        // kDpiLevelCount entries captioned "1" upward; index 7 then selects "8", so every level
        // row is in use.
        for (int i = 0; i < kDpiLevelCount; ++i)
            page->insertChooseEventItem(i, QString::number(i + 1));
        child<QComboBox>(page.get(), "ChooseEvent")->setCurrentIndex(7);
        g_uiWriteEnabled = writes;
        return page;
    }

private slots:
    // Runs once: language texts must load, or the text comparisons in layout would compare against
    // nothing. The offline signal is connected here once and counted per test through notices.
    void initTestCase()
    {
        QVERIFY(stateDir.isValid());
        registerDeviceMetaTypes();
        hidsim::setStateDir(stateDir.path().toLocal8Bit().constData());
        LanguageLoader().LanguageTextLoader();
        QVERIFY(!g_langSensor.isEmpty());
        connect(PostMsg::instance(), &PostMsg::SigMouseOffLineo, this, [this] { ++notices; });
    }

    // Order matters. The simulator is reset before pathOf, and g_deviceHandle then points into
    // receiverPath. M1's stored image is copied into g_flashDataMap so the page starts from what
    // the device holds. The product ranges are set again each time because wheelSteps replaces
    // them.
    void init()
    {
        resetDeviceBench();
        hidsim::setStateDir(stateDir.path().toLocal8Bit().constData());
        hidsim::reset();
        receiverPath = QByteArray::fromStdString(hidsim::pathOf("R1"));
        g_deviceHandle = receiverPath.constData();
        g_selectedDevice = benchReceiverEntry();
        UsbServerC_Start(g_deviceHandle, g_deviceHandle, ignoreEvents);
        QVERIFY(hidsim::storedImage("M1", reinterpret_cast<unsigned char *>(&g_flashDataMap)));
        g_sensorName = "3395";
        setDpiRanges(parseDpiRanges(kProductRanges));
        g_uiWriteEnabled = 1;
        g_deviceMid = 1;
        g_modalsSeen = 0;
        hidsim::clearSentImages();
        notices = 0;
    }

    // Data-driven tests declared here and defined below, grouped by topic.
    void sliderScale_data();
    void sliderScale();
    void writes_data();
    void writes();
    void wheelSteps_data();
    void wheelSteps();
    void loading_data();
    void loading();
    void dialogs_data();
    void dialogs();
    void selectionBorder();
    void layout_data();
    void layout();
};

// ---- The slider scale -----------------------------------------------------------

void TestSensorDpiB::sliderScale_data()
{
    // Parsed ranges in; each point is checked exactly against the two mapping functions.
    QTest::addColumn<QStringList>("ranges");
    QTest::addColumn<QList<QPoint>>("dpiToPosition");   // x: DPI, y: position
    QTest::addColumn<QList<QPoint>>("positionToDpi");   // x: position, y: DPI
    // DPI 400 sits at position 6537 and position 6536 gives 399, so the inverse is exact at each
    // mapped position. Positions beyond the travel, such as 40000, stop at 26000, and position 0
    // stops at the lowest DPI, 50.
    QTest::newRow("50..26000") << kProductRanges
                               << QList<QPoint>{{400, 6537}, {1600, 13024}, {26000, 25998}, {50, 50}}
                               << QList<QPoint>{{6536, 399}, {6537, 400}, {13023, 1599}, {13024, 1600},
                                                {25998, 26000}, {40000, 26000}, {0, 50}};
    // Products of this range pass 2^31: they must not wrap to a small DPI.
    QTest::newRow("50..100000") << QStringList{"50", "100000", "100", "0"}
                                << QList<QPoint>{{100000, 99998}, {1600, 50024}, {400, 25037}}
                                << QList<QPoint>{{99998, 100000}, {90000, 80313}};
    // When the lowest DPI is 400 or more, position equals DPI, clamped to the range: 100 gives 400
    // and 9000 gives 3200.
    QTest::newRow("lowest DPI not below 400: one to one")
        << QStringList{"400", "3200", "100", "0"} << QList<QPoint>{{800, 800}, {100, 400}, {5000, 3200}}
        << QList<QPoint>{{1234, 1234}, {50, 400}, {9000, 3200}};
    // When the highest DPI is 1600 or less, position also equals DPI, clamped: 2000 gives 1600 and
    // position 20 gives 100.
    QTest::newRow("highest DPI not above 1600: one to one")
        << QStringList{"100", "1600", "50", "0"} << QList<QPoint>{{800, 800}, {2000, 1600}}
        << QList<QPoint>{{700, 700}, {20, 100}};
    // An empty table maps values to themselves both ways.
    QTest::newRow("no range") << QStringList() << QList<QPoint>{{800, 800}} << QList<QPoint>{{1234, 1234}};
}

// Point checks first; then, for a non-empty table, two sweeps over the slider's full travel.
void TestSensorDpiB::sliderScale()
{
    QFETCH(QStringList, ranges);
    QFETCH(QList<QPoint>, dpiToPosition);
    QFETCH(QList<QPoint>, positionToDpi);
    const DpiRangeTable table = parseDpiRanges(ranges);
    for (const QPoint &p : dpiToPosition)
        QCOMPARE(dpiSliderPosition(p.x(), table), p.y());
    for (const QPoint &p : positionToDpi)
        QCOMPARE(dpiAtSliderPosition(p.x(), table), p.y());
    if (table.ranges.isEmpty())
        return;
    // Along the whole travel the DPI never goes down, and every DPI comes
    // back from its own position.
    const int low = table.ranges.first().low, high = table.ranges.last().high;
    // Positions run from the lowest to the highest DPI, the same bounds makePage gives the
    // sliders; for kProductRanges that is 25951 positions.
    int last = INT_MIN;
    for (int p = low; p <= high; ++p) {
        const int d = dpiAtSliderPosition(p, table);
        QVERIFY2(d >= last, qPrintable(QString("position %1").arg(p)));
        last = d;
    }
    // DPI is sampled every 10, which is 2596 values for kProductRanges: each must lie between the
    // DPI at its own position and the DPI at the next.
    for (int d = low; d <= high; d += 10) {
        const int p = dpiSliderPosition(d, table);
        QVERIFY2(dpiAtSliderPosition(p, table) <= d && d <= dpiAtSliderPosition(p + 1, table),
                 qPrintable(QString("DPI %1").arg(d)));
    }
}

// ---- What reaches the mouse ---------------------------------------------------------

void TestSensorDpiB::writes_data()
{
    // A row runs one action under one gate, then checks the number of images sent, one level's
    // DPI, and chosen image bytes.
    QTest::addColumn<PageAction>("action");
    QTest::addColumn<int>("gate");
    QTest::addColumn<int>("sends");
    QTest::addColumn<int>("level");   // whose DPI on the device and in its box
    QTest::addColumn<int>("dpi");     // on the device
    QTest::addColumn<int>("shown");   // in the level's box
    QTest::addColumn<QByteArray>("image");   // offset, value pairs of the device's image
    // Offsets and values are stored as char; values above 127 wrap, and writes() reads them back
    // through u8, so 255 survives the round trip.
    auto bytes = [](std::initializer_list<int> pairs) {
        QByteArray b;
        for (int v : pairs)
            b.append(char(v));
        return b;
    };
    // setValue emits valueChanged as a settled slider would, not sliderMoved, so it stands for a
    // release at that DPI.
    auto release = [](int level, int dpi) {
        return PageAction([level, dpi](SensorDPIB *p) { slider(p, level)->setValue(p->dpiToSliderPosition(dpi)); });
    };
    const QByteArray none;

    // Level 0 goes from 400 to 1600 on both the device and in its box, with one image sent.
    QTest::newRow("slider A at 1600") << release(0, 1600) << int(Open) << 1 << 0 << 1600 << 1600 << none;
    // 10050 falls in the gap between the two ranges and settles on 10100; the page step of 100 is
    // the upper range's step.
    QTest::newRow("slider in the gap goes to the next range")
        << PageAction([](SensorDPIB *p) {
               slider(p, 2)->setValue(p->dpiToSliderPosition(10050));
               QCOMPARE(slider(p, 2)->pageStep(), 100);
           })
        << int(Open) << 1 << 2 << 10100 << 10100 << none;
    QTest::newRow("slider H on the same scale") << release(7, 1600) << int(Open) << 1 << 7 << 1600 << 1600 << none;
    // The slider first pages toward the click, then jumps to it: only the
    // value it settles on is sent.
    QTest::newRow("a click three quarters along the groove sends once") << PageAction([](SensorDPIB *p) {
        // Press and release at x=285 of the groove. sendPostedEvents flushes whatever the page
        // deferred, so the count of 1 covers the whole click.
        QTest::mouseClick(slider(p, 0), Qt::LeftButton, Qt::NoModifier, QPoint(285, 12));
        QCoreApplication::sendPostedEvents(p);
    }) << int(Open) << 1 << 0 << 13800 << 13800 << none;
    // sliderMoved alone updates the box to 1600 while the device keeps 400.
    QTest::newRow("dragging only previews") << PageAction([](SensorDPIB *p) {
        emit slider(p, 0)->sliderMoved(p->dpiToSliderPosition(1600));
    }) << int(Open) << 0 << 0 << 400 << 1600 << none;
    // Applying a configuration lets the box follow to 1600 but keeps the device at 400.
    QTest::newRow("applying a configuration shows, sends nothing")
        << release(0, 1600) << int(Applying) << 0 << 0 << 400 << 1600 << none;
    // Offline: one notice, and both the box and the device stay at 400.
    QTest::newRow("offline: notice, box and device unchanged")
        << release(0, 1600) << int(Offline) << 0 << 0 << 400 << 400 << none;
    // Offline while the button page refreshes: no notice, but the box still shows 1600.
    QTest::newRow("offline while the button page fills: silent")
        << release(0, 1600) << int(OfflineRefreshing) << 0 << 0 << 400 << 1600 << none;

    // 1234 lands on 1200, the multiple of 50 below it, on the device and in the box alike.
    QTest::newRow("typed 1234 on the grid") << PageAction([](SensorDPIB *p) {
        onModal(typeValue(1234));
        doubleClick(spin(p, 0), Qt::LeftButton);
    }) << int(Open) << 1 << 0 << 1200 << 1200 << none;
    // 30000 is above the sensor's highest, so level 3 becomes 26000.
    QTest::newRow("typed beyond the sensor stops at its highest") << PageAction([](SensorDPIB *p) {
        onModal(typeValue(30000));
        doubleClick(spin(p, 3), Qt::LeftButton);
    }) << int(Open) << 1 << 3 << 26000 << 26000 << none;
    // A close action is armed so a dialog that did open could not hang the test; processEvents
    // lets the queued check run, and a count of 0 shows none opened.
    QTest::newRow("right double-click opens nothing") << PageAction([](SensorDPIB *p) {
        onModal([](QDialog *d) { d->close(); });
        doubleClick(spin(p, 0), Qt::RightButton);
        QCoreApplication::processEvents();
        QCOMPARE(g_modalsSeen, 0);
    }) << int(Open) << 0 << 0 << 400 << 400 << none;

    // Entry index 2 means three levels: rows A to C show, D hides, and image byte 1 becomes 3.
    QTest::newRow("count: third entry sends 3") << PageAction([](SensorDPIB *p) {
        chooseEntry(child<QComboBox>(p, "ChooseEvent"), 2);
        QVERIFY(spin(p, 2)->isVisibleTo(p));
        QVERIFY(!spin(p, 3)->isVisibleTo(p));
    }) << int(Open) << 1 << -1 << 0 << 0 << bytes({1, 3});
    // With writes off, the rows still follow the count, but no image goes out.
    QTest::newRow("count while writes are off: rows only") << PageAction([](SensorDPIB *p) {
        chooseEntry(child<QComboBox>(p, "ChooseEvent"), 2);
        QVERIFY(!spin(p, 3)->isVisibleTo(p));
    }) << int(WritesOff) << 0 << -1 << 0 << 0 << none;
    // Clearing the list moves its index to -1, which must not send a count.
    QTest::newRow("emptied count list sends nothing")
        << PageAction([](SensorDPIB *p) { child<QComboBox>(p, "ChooseEvent")->clear(); }) << int(Open) << 0 << -1
        << 0 << 0 << none;

    // Levels count from 0 in the image: ticking C writes 2 at byte 2.
    QTest::newRow("toggle C makes level 2 current")
        << PageAction([](SensorDPIB *p) { child<QCheckBox>(p, "MC")->click(); }) << int(Open) << 1 << -1 << 0 << 0
        << bytes({2, 2});
    // Level H, index 7, is written at byte 2.
    QTest::newRow("current level H") << PageAction([](SensorDPIB *p) { p->setCurrentLevel(7); }) << int(Open) << 1
                                     << -1 << 0 << 0 << bytes({2, 7});
    // Offline, the request gives a notice and leaves MH unticked.
    QTest::newRow("current level offline: notice, not checked") << PageAction([](SensorDPIB *p) {
        p->setCurrentLevel(7);
        QVERIFY(!child<QCheckBox>(p, "MH")->isChecked());
    }) << int(Offline) << 0 << -1 << 0 << 0 << none;
    // A toggle during the button page's refresh sends nothing.
    QTest::newRow("toggle while the button page fills: no send")
        << PageAction([](SensorDPIB *p) { child<QCheckBox>(p, "MC")->click(); }) << int(Refreshing) << 0 << -1 << 0
        << 0 << none;

    // Every swatch of the chooser (the bench's models have twelve), each
    // on the colour button of one of the levels A to F in turn.
    const char *colours[12] = {"#fc0000", "#ffa300", "#ffff00", "#00ff00", "#0080ff", "#0000ff",
                               "#8800c8", "#f20aea", "#02ffb3", "#34f8f2", "#ffffff", "#000000"};
    // Indexed by level 0 to 5; button k of the loop sets level (k-1)%6.
    const char *levelButtons[6] = {"BlueButtonA",  "BrightRedButtonA", "RedButtonA",
                                   "YellowButtonA", "GreenButtonA",    "PurpleButtonA"};
    // k=1 clicks "toolButton", the others "toolButton_k". Swatches 1 to 6 land on levels 1 to 6,
    // and 7 to 12 go round again: for k=8, level index 1 gets #f20aea at bytes 24, 25 and 26 as
    // 242, 10 and 234.
    for (int k = 1; k <= 12; ++k) {
        const int level = (k - 1) % 6;
        const QString swatch = k == 1 ? QString("toolButton") : QString("toolButton_%1").arg(k);
        const QString colour = colours[k - 1], button = levelButtons[level];
        const QColor c(colour);
        const PageAction choose = [swatch, colour, button](SensorDPIB *p) {
            onModal([swatch](QDialog *d) {
                clickIn(d, qPrintable(swatch));
                clickIn(d, "OK");
            });
            child<QToolButton>(p, button)->click();
            QVERIFY(child<QToolButton>(p, button)->styleSheet().contains("background-color:" + colour + ";"));
        };
        // Each level's colour takes three bytes starting at offset 18 + 6 × level, in red, green,
        // blue order.
        QTest::addRow("chooser: %s on level %d", colours[k - 1], level + 1)
            << choose << int(Open) << 1 << -1 << 0 << 0
            << bytes({18 + 6 * level, c.red(), 19 + 6 * level, c.green(), 20 + 6 * level, c.blue()});
    }
    // Cancel after picking a swatch sends nothing.
    QTest::newRow("chooser cancelled") << PageAction([](SensorDPIB *p) {
        onModal([](QDialog *d) {
            clickIn(d, "toolButton_4");
            clickIn(d, "Cancel");
        });
        child<QToolButton>(p, "BlueButtonA")->click();
    }) << int(Open) << 0 << -1 << 0 << 0 << none;
    // OK with no swatch picked sends nothing.
    QTest::newRow("chooser OK without a swatch") << PageAction([](SensorDPIB *p) {
        onModal([](QDialog *d) { clickIn(d, "OK"); });
        child<QToolButton>(p, "BlueButtonA")->click();
    }) << int(Open) << 0 << -1 << 0 << 0 << none;
    // The click marks G as the level SetColor writes. 15+36+3 is 54, the same 18 + 6 × 6 layout as
    // levels A to F, so bytes 54 to 56 get 5, 10 and 255.
    QTest::newRow("colour dialog of G: 5, 10, 255") << PageAction([](SensorDPIB *p) {
        child<QToolButton>(p, "LightBlueButtonA")->click();
        p->SetColor(QColor(5, 10, 255));
        QVERIFY(child<QToolButton>(p, "LightBlueButtonA")->styleSheet().contains("#050aff"));
    }) << int(Open) << 1 << -1 << 0 << 0 << bytes({15 + 36 + 3, 5, 15 + 36 + 4, 10, 15 + 36 + 5, 255});
    // With no colour button clicked first, SetColor has no level to write and sends nothing.
    QTest::newRow("a colour before any colour button goes nowhere")
        << PageAction([](SensorDPIB *p) { p->SetColor(QColor(5, 10, 255)); }) << int(Open) << 0 << -1 << 0 << 0
        << none;
    // During a refresh the button shows #010203, but no image is sent.
    QTest::newRow("colour while the button page fills: shown, not sent") << PageAction([](SensorDPIB *p) {
        child<QToolButton>(p, "LightYellowButtonA")->click();
        p->SetColor(QColor(1, 2, 3));
        QVERIFY(child<QToolButton>(p, "LightYellowButtonA")->styleSheet().contains("#010203"));
    }) << int(Refreshing) << 0 << -1 << 0 << 0 << none;
}

// Builds a shown page, snapshots the device image, applies the gate, clears the sent list, runs
// the action, and compares counts, the level, the bytes and the notices.
void TestSensorDpiB::writes()
{
    QFETCH(PageAction, action);
    QFETCH(int, gate);
    QFETCH(int, sends);
    QFETCH(int, level);
    QFETCH(int, dpi);
    QFETCH(int, shown);
    QFETCH(QByteArray, image);
    std::unique_ptr<SensorDPIB> page = makePage();
    page->show();
    g_shownPage = page.get();
    // Snapshot taken before the gate and the action; used when no send is expected.
    const FlashDataMap before = deviceImage();
    QCOMPARE(deviceDpi(0), 400);
    // waitIdle lets the simulator finish taking M1 off the bus before the action runs.
    if (gate == Offline || gate == OfflineRefreshing) {
        QVERIFY(hidsim::setOnline("M1", false));
        QVERIFY(hidsim::waitIdle());
    }
    g_buttonPageRefreshing = (gate == OfflineRefreshing || gate == Refreshing) ? 1 : 0;
    g_configApplying = gate == Applying ? 1 : 0;
    g_uiWriteEnabled = gate == WritesOff ? 0 : 1;
    // Sends made while setting up do not count toward the row's total.
    hidsim::clearSentImages();

    action(page.get());

    // The number of images the simulator received during the action alone.
    QCOMPARE(int(hidsim::sentImages().size()), sends);
    QCOMPARE(notices, gate == Offline ? 1 : 0);
    // A level of -1 skips the DPI checks for rows that change no level.
    if (level >= 0) {
        QCOMPARE(deviceDpi(level), dpi);
        QCOMPARE(spin(page.get(), level)->value(), shown);
    }
    const FlashDataMap now = deviceImage();
    const auto *bytesNow = reinterpret_cast<const u8 *>(&now);
    // i+1 < size stops at the last full pair; an empty array checks no bytes.
    for (int i = 0; i + 1 < image.size(); i += 2)
        QCOMPARE(int(bytesNow[u8(image[i])]), int(u8(image[i + 1])));
    // With nothing sent, the whole device image must be byte for byte the same as before.
    if (sends == 0)
        QVERIFY(memcmp(&before, &now, sizeof now) == 0);
}

// ---- The wheel over a value box ----------------------------------------------------

void TestSensorDpiB::wheelSteps_data()
{
    // Without the product grid, a single range from 10 to 32000 in steps of 10 is used. The rows
    // show the wheel stepping by 10 below 10000, by 50 above it and by 100 at 30000, and keeping
    // the start band's step for a multi-notch turn (9990 plus three notches gives 10020).
    QTest::addColumn<bool>("productGrid");   // else a grid of 10 over the whole wheel range
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("delta");
    QTest::addColumn<int>("shown");
    // 9990 up lands on 10000, the top of the 10-step band.
    QTest::newRow("9990 up") << false << 9990 << 120 << 10000;
    QTest::newRow("10000 up") << false << 10000 << 120 << 10050;
    QTest::newRow("10050 down") << false << 10050 << -120 << 10000;
    QTest::newRow("10000 down") << false << 10000 << -120 << 9990;
    QTest::newRow("30000 up") << false << 30000 << 120 << 30100;
    QTest::newRow("30100 down") << false << 30100 << -120 << 30000;
    // At 32000 and at 10 the wheel stops at the range's ends.
    QTest::newRow("32000 up stays") << false << 32000 << 120 << 32000;
    QTest::newRow("10 down stays") << false << 10 << -120 << 10;
    // Half a notch leaves 1230 unchanged.
    QTest::newRow("less than a notch") << false << 1230 << 60 << 1230;
    QTest::newRow("three notches keep the band's step") << false << 9990 << 360 << 10020;
    QTest::newRow("off the grid steps with its band") << false << 10020 << 120 << 10070;
    // On the product grid, one notch moves by that range's step of 50, and 10000 up crosses the
    // gap to 10100.
    QTest::newRow("up on a grid of 50 goes one step") << true << 400 << 120 << 450;
    QTest::newRow("down on a grid of 50") << true << 400 << -120 << 350;
    QTest::newRow("three notches up over the gap") << true << 9950 << 360 << 10200;
    QTest::newRow("up into the gap") << true << 10000 << 120 << 10100;
    QTest::newRow("up at the sensor's highest") << true << 26000 << 120 << 26000;
}

// Each row puts a start value in level B's box, turns the wheel once over it, and checks the box,
// the slider and the device.
void TestSensorDpiB::wheelSteps()
{
    QFETCH(bool, productGrid);
    QFETCH(int, start);
    QFETCH(int, delta);
    QFETCH(int, shown);
    // Only this test replaces the product ranges; init puts them back before the next row.
    if (!productGrid)
        setDpiRanges(parseDpiRanges({"10", "32000", "10", "0"}));
    std::unique_ptr<SensorDPIB> page = makePage();
    // setLevelValue happens before the sent list is cleared, so only the wheel's image is counted.
    page->setLevelValue(1, QString::number(start));
    hidsim::clearSentImages();
    wheel(spin(page.get(), 1), delta);
    QCOMPARE(spin(page.get(), 1)->value(), shown);
    QCOMPARE(slider(page.get(), 1)->value(), page->dpiToSliderPosition(shown));
    // Every row expects exactly one image, even where the shown value did not change, as with half
    // a notch or a stop at an end.
    QCOMPARE(int(hidsim::sentImages().size()), 1);
    // For example, shown 10070 stores 10050, and shown 10 stores the floor of 50.
    QCOMPARE(deviceDpi(1), qMax(50, shown / 50 * 50));   // the sensor counts in 50s from 50
}

// ---- Loading from the product data --------------------------------------------------

void TestSensorDpiB::loading_data()
{
    // An empty colours string means the shipped configuration is read; otherwise a Config.ini
    // under a temporary program folder supplies DPIColorA and DPIGrade.
    QTest::addColumn<QString>("colours");
    QTest::addColumn<QString>("grades");
    QTest::addColumn<QStringList>("buttonColours");   // A, B, C, H as shown
    QTest::addColumn<QList<int>>("values");           // A .. H, empty: unchanged
    QTest::newRow("shipped product") << QString() << QString()
                                     << QStringList{"#ff0000", "#00ff00", "#0000ff", "#ffffff"}
                                     << QList<int>{400, 800, 1600, 3200, 6400, 12000, 20000, 26000};
    // Six numbers give two colours, red and cyan, for A and B; C and H keep the defaults that row
    // lists.
    QTest::newRow("two colours only")
        << "255, 0, 0, 0, 255, 255" << "100, 200, 300, 400, 500, 600, 700, 800"
        << QStringList{"#ff0000", "#00ffff", "#00ff00", "#00d4d4"}
        << QList<int>{100, 200, 300, 400, 500, 600, 700, 800};
    // 300, -5, 16 clamps to #ff0010. The unreadable eighth grade "x" loads as 50.
    QTest::newRow("a list ending inside a triple, numbers out of range")
        << "300, -5, 16, 1, 2" << "100, 200, 300, 400, 500, 600, 700, x"
        << QStringList{"#ff0010", "#0000ff", "#00ff00", "#00d4d4"}
        << QList<int>{100, 200, 300, 400, 500, 600, 700, 50};
    // Only seven grades: no value is loaded, and A and H keep what they held before.
    QTest::newRow("seven values load nothing") << "1, 2, 3" << "100, 200, 300, 400, 500, 600, 700"
                                               << QStringList{"rgb(255, 0, 0)", "rgb(255, 0, 0)"}
                                               << QList<int>();
}

// Loads the page from the shipped or written configuration and compares colours and values, with
// nothing sent.
void TestSensorDpiB::loading()
{
    QFETCH(QString, colours);
    QFETCH(QString, grades);
    QFETCH(QStringList, buttonColours);
    QFETCH(QList<int>, values);
    QTemporaryDir dir;
    // The Picture folder is linked into the temporary folder, and resetForTests makes the next
    // ConfigSettings read the new Config.ini.
    if (!colours.isEmpty()) {
        QVERIFY(QDir(dir.path()).mkpath("usersetting"));
        QFile ini(dir.path() + "/usersetting/Config.ini");
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write(("[Drive1]\nDPIColorA=" + colours + "\nDPIGrade=" + grades + "\n").toUtf8());
        ini.close();
        QVERIFY(QFile::link(programDir() + "/Picture", dir.path() + "/Picture"));
        setProgramDirOverride(dir.path());
        ConfigSettings::resetForTests();
    }
    SensorDPIB page(nullptr);
    // A maximum of 30000 leaves room for the shipped 26000, so no value is clamped by the box.
    page.setMaximum(30000);
    // Values of A and H before loading, for rows that expect no change.
    const QList<int> start = {spin(&page, 0)->value(), spin(&page, 7)->value()};
    page.loadDpiSettings();
    const char *const buttons[] = {"BlueButtonA", "BrightRedButtonA", "RedButtonA", "LightYellowButtonA"};
    for (int i = 0; i < buttonColours.size(); ++i)
        QVERIFY2(child<QToolButton>(&page, buttons[i])->styleSheet().contains(buttonColours.at(i)),
                 qPrintable(child<QToolButton>(&page, buttons[i])->styleSheet()));
    if (values.isEmpty()) {
        QCOMPARE(QList<int>({spin(&page, 0)->value(), spin(&page, 7)->value()}), start);
    } else {
        for (int level = 0; level < kDpiLevelCount; ++level) {
            QCOMPARE(spin(&page, level)->value(), values.at(level));
            QCOMPARE(slider(&page, level)->value(), page.dpiToSliderPosition(values.at(level)));
        }
    }
    // Loading only shows values; the device receives nothing.
    QVERIFY(hidsim::sentImages().empty());
}

// ---- The two dialogs ------------------------------------------------------------------

void TestSensorDpiB::dialogs_data()
{
    // The kind picks the dialog; the preset is a DPI for the entry or g_deviceMid for the chooser.
    QTest::addColumn<int>("kind");   // 0 the DPI entry, 1 the colour chooser
    QTest::addColumn<int>("preset");   // DPI preset, or the model id
    QTest::addColumn<DialogAction>("action");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("result");   // the value or colour handed back
    // Keypad Enter is sent with KeypadModifier so it arrives as that key rather than the main
    // Enter.
    auto keys = [](QList<int> seq) {
        return DialogAction([seq](QDialog *d) {
            for (int k : seq)
                QTest::keyClick(d, Qt::Key(k), k == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        });
    };
    auto clicks = [](QStringList names) {
        return DialogAction([names](QDialog *d) {
            for (const QString &n : names)
                child<QToolButton>(d, n)->click();
        });
    };
    QTest::newRow("OK keeps the preset") << 0 << 1600 << clicks({"NewHong"}) << true << "1600";
    // The entry keeps presets between 10 and 32000: 5 shows 10 and 40000 shows 32000.
    QTest::newRow("preset 5 shows 10") << 0 << 5 << keys({Qt::Key_Return}) << true << "10";
    QTest::newRow("preset 40000 shows 32000") << 0 << 40000 << keys({Qt::Key_Return}) << true << "32000";
    QTest::newRow("typed 1234 as typed") << 0 << 10 << typeValue(1234) << true << "1234";
    QTest::newRow("keypad Enter confirms") << 0 << 800 << keys({Qt::Key_Enter}) << true << "800";
    // Escape leaves the entry dialog open; only its close button cancels it.
    QTest::newRow("Escape stays, close button cancels")
        << 0 << 800 << DialogAction([](QDialog *d) {
               QTest::keyClick(d, Qt::Key_Escape);
               QVERIFY(d->isVisible());
               clickIn(d, "CloseButton");
           })
        << false << "";
    // Model 9 has twelve swatches, the eleventh being white; model 8 shows fourteen, with other
    // shades.
    QTest::newRow("model 9: twelve swatches, white") << 1 << 9 << clicks({"toolButton_11", "OK"}) << true << "#ffffff";
    QTest::newRow("model 8: fourteen swatches, other shades")
        << 1 << 8 << clicks({"toolButton_11", "OK"}) << true << "#f20aea";
    QTest::newRow("model 8: the thirteenth") << 1 << 8 << clicks({"toolButton_13", "OK"}) << true << "#008325";
    // Only model 8 itself changes the chooser; -8 gets the twelve-swatch set.
    QTest::newRow("negative model is not special") << 1 << -8 << clicks({"toolButton_2", "OK"}) << true << "#ffa300";
    // Each swatch click replaces the last, so the ninth is handed back.
    QTest::newRow("last swatch counts") << 1 << 1 << clicks({"toolButton_2", "toolButton_9", "OK"}) << true
                                        << "#02ffb3";
    // Cancel leaves the dialog unaccepted, but the swatch picked earlier stays in selectedColor.
    QTest::newRow("Cancel after a swatch") << 1 << 1 << clicks({"toolButton_2", "Cancel"}) << false << "#ffa300";
    QTest::newRow("Escape") << 1 << 1 << keys({Qt::Key_Escape}) << false << "";
}

// The action is armed before exec(), and exactly one modal dialog must have been met.
void TestSensorDpiB::dialogs()
{
    QFETCH(int, kind);
    QFETCH(int, preset);
    QFETCH(DialogAction, action);
    QFETCH(bool, accepted);
    QFETCH(QString, result);
    onModal(action);
    if (kind == 0) {
        AddDpiValue d(nullptr);
        d.setValue(preset);
        d.exec();
        QCOMPARE(d.accepted, accepted);
        if (accepted)
            QCOMPARE(QString::number(d.value), result);
    } else {
        // The chooser reads g_deviceMid when it is built, so the model is set before the dialog.
        g_deviceMid = preset;
        ColorSelect d(nullptr);
        const bool special = preset == 8;
        QCOMPARE(child<QToolButton>(&d, "toolButton_13")->isVisibleTo(&d), special);
        // Model 8 moves the thirteenth and seventh swatches to other positions; the rows pin both
        // layouts.
        QCOMPARE(child<QToolButton>(&d, "toolButton_13")->pos(), special ? QPoint(252, 120) : QPoint(190, 160));
        QCOMPARE(child<QToolButton>(&d, "toolButton_7")->pos(), special ? QPoint(300, 70) : QPoint(30, 120));
        d.exec();
        QCOMPARE(d.accepted, accepted);
        QCOMPARE(d.selectedColor, result);
    }
    QCOMPARE(g_modalsSeen, 1);
}

// ---- Looks ------------------------------------------------------------------------------

void TestSensorDpiB::selectionBorder()
{
    // Two border colour sets: one for the other levels, one for the current level.
    g_themeDPISpinBoxborder = QStringList{"1", "2", "3"};
    g_themeDPISpinBoxborderA = QStringList{"7", "8", "9"};
    std::unique_ptr<SensorDPIB> page = makePage();
    // Ticking A, then C, leaves C current: box A keeps rgb(1,2,3) and box C gets rgb(7,8,9).
    child<QCheckBox>(page.get(), "MA")->click();
    child<QCheckBox>(page.get(), "MC")->click();
    QVERIFY(spin(page.get(), 0)->styleSheet().contains("rgb(1,2,3)"));
    QVERIFY(spin(page.get(), 2)->styleSheet().contains("rgb(7,8,9)"));
    // A new colour set keeps the current level marked.
    g_themeDPISpinBoxborderA = QStringList{"4", "5", "6"};
    // After the style message, only the current level's box picks up the new set.
    PostMsg::instance()->postSetStyle(0);
    QVERIFY(spin(page.get(), 2)->styleSheet().contains("rgb(4,5,6)"));
    QVERIFY(!spin(page.get(), 0)->styleSheet().contains("rgb(4,5,6)"));
}

void TestSensorDpiB::layout_data()
{
    // The language index and the captions expected in it for the entry prompt, the chooser and the
    // level-count list.
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("prompt");
    QTest::addColumn<QStringList>("chooser");   // title, OK, Cancel
    QTest::addColumn<QString>("levelCount");     // caption of the level-count list
    QTest::newRow("English") << 0 << "Please enter a DPI value" << QStringList{"Choose a level colour", "OK", "Cancel"}
                             << "DPI levels";
    QTest::newRow("Chinese") << 1 << "请输入DPI数值" << QStringList{"选择档位颜色", "确定", "取消"} << "DPI级数";
}

// Every control lies inside its window and says what it is for; with
// QUZ_SHOT_DIR set the three windows are saved as pictures to look at.
void TestSensorDpiB::layout()
{
    QFETCH(int, language);
    QFETCH(QString, prompt);
    QFETCH(QStringList, chooser);
    QFETCH(QString, levelCount);
    // The language is set before the widgets are built, since they take their captions when
    // created.
    g_language = language;
    ConfigSettings *config = ConfigSettings::instance();
    // Each theme entry is filled from section ColorSet1, either as a list or as a single string.
    for (const ThemeEntry &e : themeEntries()) {
        if (e.list)
            *e.list = config->readStringList("ColorSet1", QString::fromLatin1(e.key));
        else
            *e.text = config->readString("ColorSet1", QString::fromLatin1(e.key));
    }
    std::unique_ptr<SensorDPIB> page = makePage();
    page->setSubtitleText(langText(g_langSensor, 0));
    child<QCheckBox>(page.get(), "MB")->setChecked(true);
    AddDpiValue entry(nullptr);
    entry.setValue(1600);
    ColorSelect colours(nullptr);
    QCOMPARE(child<QLabel>(&entry, "label")->text(), prompt);
    QCOMPARE(child<QLabel>(page.get(), "label")->text(), levelCount);
    QCOMPARE(QStringList({child<QLabel>(&colours, "label")->text(), child<QToolButton>(&colours, "OK")->text(),
                          child<QToolButton>(&colours, "Cancel")->text()}),
             chooser);
    // For the page and both dialogs: show the window, wait until it is exposed so geometry is
    // final, then check every visible child.
    for (QWidget *w : std::initializer_list<QWidget *>{page.get(), &entry, &colours}) {
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        for (QWidget *c : w->findChildren<QWidget *>()) {
            // Hidden widgets, windows and the combo boxes' own internals are skipped.
            if (!c->isVisibleTo(w) || !c->parentWidget() || c->parentWidget()->inherits("QComboBox"))
                continue;
            QVERIFY2(c->parentWidget()->rect().contains(c->geometry()), qPrintable(c->objectName()));
            // No caption is cut.
            auto *label = qobject_cast<QLabel *>(c);
            // Unwrapped labels and check boxes must be at least as wide as their size hint; a tool
            // button's text must fit strictly inside its width.
            if ((label && !label->wordWrap()) || qobject_cast<QCheckBox *>(c))
                QVERIFY2(c->sizeHint().width() <= c->width(), qPrintable(c->objectName()));
            if (auto *button = qobject_cast<QToolButton *>(c))
                QVERIFY2(button->fontMetrics().horizontalAdvance(button->text()) < button->width(),
                         qPrintable(c->objectName()));
        }
        // The file name is the window's objectName, a dash and the language index, such as
        // "-1.png".
        const QString shots = qEnvironmentVariable("QUZ_SHOT_DIR");
        if (!shots.isEmpty())
            w->grab().save(shots + "/" + w->objectName() + "-" + QString::number(language) + ".png");
    }
}

// Creates the application object the widgets need and runs every private slot in declaration
// order.
QTEST_MAIN(TestSensorDpiB)
#include "tst_sensordpib.moc"
