// The device page against the simulated mouse: what it shows after every
// kind of device data (never writing anything back, online or offline),
// the button labels it reads from the image, its own controls reaching the
// device (and showing the old state when the device does not take them),
// and buttons bound to a deleted macro falling back to their defaults.

#include "HIDUsb.h"
#include "buttoninterface.h"
#include "containreset.h"
#include "deviceevent.h"
#include "dialoganswers.h"
#include "configsettings.h"
#include "devicestate.h"
#include "hidusb_sim.h"
#include "languageloader.h"
#include "postmsg.h"
#include "testsupport.h"
#include "worker.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include <cstring>
#include <functional>
#include <memory>

using PageStep = std::function<void(Buttoninterface &)>;
// Lets a PageStep sit in a QTest data column: addColumn<PageStep> and QFETCH of it in
// showsWhatTheDeviceHolds need the type known to the meta-type system.
Q_DECLARE_METATYPE(PageStep)

namespace {

// The simulator's factory image for model 1, the model the "4K mouse" row of
// factoryImagesLabelEveryButton also uses; it is returned by value, so every caller edits its own
// copy.
FlashDataMap factoryImage()
{
    FlashDataMap image;
    hidsim::factoryImage(1, reinterpret_cast<unsigned char *>(&image));
    return image;
}

// The image the simulated mouse "M1" holds at the moment of the call; tests read it after a click
// to see what really reached the device, not what the page shows.
FlashDataMap storedImage()
{
    FlashDataMap image;
    hidsim::storedImage("M1", reinterpret_cast<unsigned char *>(&image));
    return image;
}

// Looks a child up by object name and stops the whole run with qFatal when none exists, so every
// caller can use the pointer it gets without a null check.
template <typename T> T *find(QObject &root, const char *name)
{
    T *w = root.findChild<T *>(QString::fromLatin1(name));
    if (!w)
        qFatal("no child %s", name);
    return w;
}

// Reads the checked state of a named button; it goes through find, so a wrong name ends the run
// instead of reading false.
bool checked(QObject &root, const char *name)
{
    return find<QAbstractButton>(root, name)->isChecked();
}

// Text of a named button, for instance "15000" on a DPI level button.
QString text(QObject &root, const char *name)
{
    return find<QAbstractButton>(root, name)->text();
}

// A refresh of both kinds with an image edited from the factory one.
PageStep refresh(std::function<void(FlashDataMap &)> edit)
{
    // Each call starts again from the factory image, so edits made by an earlier refresh do not
    // pile up. edit is captured by value, so the step returned can outlive the caller's lambda.
    // Both update slots run, in this order, as one refresh.
    return [edit](Buttoninterface &page) {
        FlashDataMap image = factoryImage();
        edit(image);
        page.SlotUpDataButtonUIB(image);
        page.SlotUpDataButtonUIButton(image);
    };
}

// Answers every modal notice: records its class and text, accepts a reset
// question when asked to, then closes it.
struct NoticeAnswer {
    // One entry per notice, written as "ClassName:first label text"; tests pick their notices with
    // filter on the class name, for example "LessThree" or "UpDataParam".
    QStringList seen;
    // Only used when the notice is a ContainReset question; other notices are just closed.
    bool acceptReset = true;
    // Runs while the notice is still open, before close; resetAsksFirst uses it to sample
    // g_configApplying and to make later sends fail.
    std::function<void()> whileOpen;
    // Polls every 10 ms, and it keeps polling inside the nested event loop of a modal dialog, so
    // the notice is closed while the click that opened it is still running.
    QTimer timer;
    NoticeAnswer()
    {
        // The slot captures this, so a NoticeAnswer must stay where it was built; the timer is a
        // member and stops with the struct, and the connection goes with it.
        QObject::connect(&timer, &QTimer::timeout, [this] {
            QWidget *w = QApplication::activeModalWidget();
            if (!w)
                return;
            const QList<QLabel *> labels = w->findChildren<QLabel *>();
            // The text part stays empty when the notice has no label.
            seen << QString(w->metaObject()->className()) + ":" + (labels.isEmpty() ? QString() : labels.first()->text());
            if (auto *question = qobject_cast<ContainReset *>(w))
                question->accepted = acceptReset;
            if (whileOpen)
                whileOpen();
            w->close();
        });
        timer.start(10);
    }
};

// Padding the page puts before a button label; expected labels below are written as this prefix
// plus the name.
const QString kShort = QStringLiteral("     ");
// The longer padding, used in front of key combinations and "Macro-" labels.
const QString kLong = QStringLiteral("        ");

} // namespace

class TestButtonRefresh : public QObject
{
    Q_OBJECT

private:
    // Rebuilt for each test by init and for each row of showsWhatTheDeviceHolds, because the page
    // reads the settings when it is built.
    std::unique_ptr<Buttoninterface> page;
    // Keeps the temporary program folder alive while the program-folder override points at it;
    // cleanup clears the override before dropping it.
    std::unique_ptr<QTemporaryDir> program;

    // A program folder whose Config.ini is the shipped one with these
    // "key=value" lines in place of the same keys of [Drive1].
    void useDrive1(const QStringList &lines)
    {
        // The shipped Config.ini of the built program is the base; only the given keys are
        // changed.
        QFile shipped(builtProgramDir() + "/usersetting/Config.ini");
        QVERIFY(shipped.open(QIODevice::ReadOnly));
        // Splits on '\n' only, so the section header must match "[Drive1]" as a whole line.
        QStringList ini = QString::fromUtf8(shipped.readAll()).split('\n');
        const int group = ini.indexOf("[Drive1]");
        for (const QString &line : lines) {
            // The key with its '=' included, so "KeyParam4=" does not match a "KeyParam40" line.
            const QString key = line.section('=', 0, 0) + "=";
            int at = group + 1;
            // The search starts after the header and stops at the next section, so only keys
            // inside [Drive1] are replaced. For "KeyNumber=100", an existing "KeyNumber=…" line of
            // Drive1 is overwritten; a key Drive1 lacks is inserted right under the header.
            while (at < ini.size() && !ini.at(at).startsWith('[') && !ini.at(at).startsWith(key))
                ++at;
            if (at < ini.size() && ini.at(at).startsWith(key))
                ini[at] = line;
            else
                ini.insert(group + 1, line);
        }
        // Replacing the pointer deletes the folder of an earlier call; the override is only moved
        // to the new folder further down.
        program.reset(new QTemporaryDir);
        QDir().mkpath(program->path() + "/usersetting");
        const QString shippedDir = builtProgramDir();
        // Besides the config, the new folder gets driver_sensor.h as a copy and Picture as a link;
        // with these and the config file, the page finds the files it reads there.
        QFile::copy(shippedDir + "/driver_sensor.h", program->path() + "/driver_sensor.h");
        QFile::link(shippedDir + "/Picture", program->path() + "/Picture");
        QFile config(program->path() + "/usersetting/Config.ini");
        QVERIFY(config.open(QIODevice::WriteOnly));
        config.write(ini.join('\n').toUtf8());
        config.close();
        // The override comes first, then the settings reset, so ConfigSettings reads the new
        // Config.ini and not a cached one.
        setProgramDirOverride(program->path());
        ConfigSettings::resetForTests();
    }

    // The default bench's 4K receiver with its mouse, as the device page
    // talks to it.
    void select()
    {
        // Global selection, handle path and online flag are all set before the server starts, so
        // the first device events already find the receiver selected.
        g_selectedDevice = benchReceiverEntry();
        setDeviceHandlePath(g_selectedDevice.devicePath.toUtf8());
        g_deviceOnline = 1;
        // The same handle is passed for both handle arguments; device events go to onDeviceEvent.
        UsbServerC_Start(g_deviceHandle, g_deviceHandle, onDeviceEvent);
    }

    void newPage()
    {
        // A new page replaces the old one; it is stopped right after construction so g_checkTimer
        // stays idle during the test.
        page.reset(new Buttoninterface);
        g_checkTimer->stop();
        // Loads language 0, whose texts the checks below expect in English, for example
        // "Performance on".
        page->SlotAllLanguage(0);
        // Turned on only after the page is built and labelled.
        g_uiWriteEnabled = 1;
    }

private slots:
    // Meta types and language texts are set up once for the whole run; every page built later uses
    // the loaded texts.
    void initTestCase()
    {
        registerDeviceMetaTypes();
        LanguageLoader loader;
        loader.LanguageTextLoader();
    }
    void init()
    {
        // Wiping the user data folder removes cache and macro files an earlier test wrote, which
        // would otherwise change labels and file lists.
        resetDeviceBench();
        QDir(userDataDir()).removeRecursively();
        newPage();
        select();
    }
    void cleanup()
    {
        // Teardown order matters: stop listening for USB changes, stop the server, and wait for
        // the simulator before the page goes away, so no late event reaches a deleted page.
        StopUsbChanged();
        UsbServer_Exit();
        hidsim::waitIdle();
        page.reset();
        // Runs pending deleteLater calls now, while the test's state still exists.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The override is cleared and the settings reset before the temporary folder is deleted,
        // so nothing points at a removed folder.
        setProgramDirOverride(QString());
        ConfigSettings::resetForTests();
        program.reset();
    }

    // ---- What the page shows ---------------------------------------------------

    // Each row fills the page and checks what it shows; every row runs with
    // the device answering and not: filling the page never writes.
    void showsWhatTheDeviceHolds_data()
    {
        // Config lines for [Drive1]; an empty list keeps the shipped file.
        QTest::addColumn<QStringList>("drive");
        QTest::addColumn<PageStep>("step");
        auto add = [](const char *name, const QStringList &drive, PageStep step) {
            QTest::newRow(name) << drive << step;
        };
        // Combines a refresh with a check in one step; the comma operator runs the refresh first.
        auto shown = [](std::function<void(FlashDataMap &)> edit, PageStep check) {
            return PageStep([=](Buttoninterface &p) { refresh(edit)(p), check(p); });
        };
        // With isWired set, the same rate byte shows as 1000 Hz through a refresh but as 2000 Hz
        // through SlotUpDataReportRate.
        add("receiver shows 2000 Hz as 1000 Hz, a later report as 2000 Hz", {}, [](Buttoninterface &p) {
            g_selectedDevice.isWired = 1;
            refresh([](FlashDataMap &d) { d.reportRate = 0x10; })(p);
            QVERIFY(checked(p, "Button1000HZ"));
            p.SlotUpDataReportRate(0x10);
            QVERIFY(checked(p, "Button2000HZ"));
        });
        // With linkType 3, the 8000 Hz button must be checked and also not hidden.
        add("link with high rates shows 8000 Hz", {}, [](Buttoninterface &p) {
            g_selectedDevice.linkType = 3;
            refresh([](FlashDataMap &d) { d.reportRate = 0x40; })(p);
            QVERIFY(checked(p, "Button8000HZ") && !find<QWidget>(p, "Button8000HZ")->isHidden());
        });
        // Both the performance byte and the 20K byte set: the 20K toolButton shows, pushButton is
        // hidden, and the label tells the state in each language.
        add("performance option on with 20K", {}, shown([](FlashDataMap &d) { d.option0C = 1, d.option04 = 1; },
                                                         [](Buttoninterface &p) {
            QVERIFY(checked(p, "Reset_4") && checked(p, "toolButton"));
            QVERIFY(!find<QWidget>(p, "toolButton")->isHidden() && find<QWidget>(p, "pushButton")->isHidden());
            QCOMPARE(find<QLabel>(p, "label_10")->text(), QString("Performance on"));
            // A language change keeps telling the switch's state.
            p.SlotAllLanguage(1);
            QCOMPARE(find<QLabel>(p, "label_10")->text(), QString::fromUtf8("高性能模式：开"));
            p.SlotAllLanguage(0);
            QCOMPARE(find<QLabel>(p, "label_10")->text(), QString("Performance on"));
        }));
        // Level 1 is made current, so the large level button and the spin box show its value,
        // 15000.
        add("3395 level with bits 8 and 9 of the code", {}, shown([](FlashDataMap &d) {
            d.dpiLevel = 1, d.dpiLevels[1].code[0] = 0x2B, d.dpiLevels[1].code[2] = 0x40;
        }, [](Buttoninterface &p) {
            QCOMPARE(text(p, "BrightRedButton"), QString("15000"));
            QCOMPARE(find<QSpinBox>(p, "spinBoxA")->value(), 15000);
        }));
        // Drive1 gets a table sensor and a range; level 0 must show 1600, and level 2, whose code
        // is not in the table, shows 0 instead of a made-up value.
        add("table sensor: doubled twice, a code outside the table",
            {"Sensor=UVMxMgo=", "DPIRange=100, 12000, 100, 0x33"}, shown([](FlashDataMap &d) {
                d.dpiLevels[0].code[0] = 0x08, d.dpiLevels[0].code[2] = 0x33;
                d.dpiLevels[2].code[0] = 0xFF, d.dpiLevels[2].code[2] = 0;
            }, [](Buttoninterface &p) {
                QCOMPARE(text(p, "BlueButton"), QString("1600"));
                QCOMPARE(text(p, "RedButton"), QString("0"));
            }));
        // The config names more levels and buttons than the image has room for, and every key
        // record is set to 0xFF; the page must still fill and show the last level, 26000.
        add("product data naming more levels and buttons than the image holds", {"DPIMaxGrade=5000", "KeyNumber=100"},
            shown([](FlashDataMap &d) { std::memset(d.keyRecords, 0xFF, sizeof d.keyRecords); },
                  [](Buttoninterface &p) { QCOMPARE(text(p, "LightYellowButton"), QString("26000")); }));
        // As many levels as the shipped product data let the user choose,
        // each a level button the page shows.
        add("the shipped product data offer only levels the page shows", {}, [](Buttoninterface &p) {
            // DeviceTotal gives how many DriveN groups the shipped config has; every group is
            // checked.
            ConfigSettings *config = ConfigSettings::instance();
            const int models = config->readString("Option", "DeviceTotal").toInt();
            QVERIFY(models > 0);
            const auto *frame = find<QWidget>(p, "frameDpi");
            for (int k = 1; k <= models; ++k) {
                // Each model's DPIMaxGrade becomes the level count in the image, and exactly that
                // many level buttons must show.
                const int offered = config->readString(QString("Drive%1").arg(k), "DPIMaxGrade").toInt();
                refresh([offered](FlashDataMap &d) { d.dpiLevelCount = u8(offered), d.dpiLevel = 0; })(p);
                int shown = 0;
                for (const char *name : {"BlueButton", "BrightRedButton", "RedButton", "YellowButton", "GreenButton",
                                         "PurpleButton", "LightBlueButton", "LightYellowButton"}) {
                    const auto *level = find<QWidget>(p, name);
                    // Position of the button inside frameDpi; a button that is visible but laid
                    // outside the frame's rectangle does not count as shown.
                    const QRect place(level->mapTo(frame, QPoint(0, 0)), level->size());
                    if (level->isVisibleTo(frame) && frame->rect().intersects(place))
                        ++shown;
                }
                QCOMPARE(shown, offered);
            }
        });
        add("profiles: four with the third selected, then none reported", {}, [](Buttoninterface &p) {
            auto *box = find<QComboBox>(p, "ProjectChoose");
            // Count 4 with index 2: the box shows "    Profile 3", as indexes start at 0.
            p.SlotUpDataConfigUI(4, 2, true);
            QVERIFY(box->count() == 4 && box->isEnabled());
            QCOMPARE(box->currentText(), QString("    Profile 3"));
            // With no profiles reported, one entry stays and the box is disabled.
            p.SlotUpDataConfigUI(0, 0, false);
            QVERIFY(box->count() == 1 && !box->isEnabled());
        });
        add("battery red at 15, green at 16", {}, [](Buttoninterface &p) {
            // 15 gets the red style and 16 the green one. The two calls also differ in their
            // flags, which here hide or show "label" and drop the percent sign from the text.
            p.SlotBattery(false, 15, true);
            QVERIFY(find<QLabel>(p, "label")->isHidden() && p.batteryText() == "15%");
            QVERIFY(find<QWidget>(p, "progressBar")->styleSheet().contains("152, 43, 34"));
            p.SlotBattery(true, 16, false);
            QVERIFY(!find<QLabel>(p, "label")->isHidden() && p.batteryText() == "16");
            QVERIFY(find<QWidget>(p, "progressBar")->styleSheet().contains("0, 255, 153"));
        });
        add("a DPI level past the image changes nothing", {}, [](Buttoninterface &p) {
            // Level 3 checks YellowButton, the fourth in the level order listed further up.
            p.SlotUpDataDPI(3);
            g_uiWriteEnabled = 0;
            // Level 9 is past the image: the checked level stays, and the flag is expected back at
            // 1 afterwards.
            p.SlotUpDataDPI(9);
            QVERIFY(checked(p, "YellowButton") && g_uiWriteEnabled == 1);
        });
        add("no device data, in any language", {}, [](Buttoninterface &p) {
            // The page first has data, a battery value and performance mode on; the reset must
            // clear all of it, also across a language change.
            refresh([](FlashDataMap &d) { d.option0C = 1; })(p);
            p.SlotBattery(true, 80, true);
            p.SlotFormResetButton();
            p.SlotAllLanguage(1);
            QVERIFY(!checked(p, "Button1000HZ") && !checked(p, "Button1") && !checked(*find<QWidget>(p, "frameLOD"), "MM1"));
            QVERIFY(!checked(p, "Reset_3") && !find<QWidget>(p, "frameDpi")->isEnabled() && !find<QWidget>(p, "ButtonA")->isEnabled());
            QVERIFY(p.batteryText().isEmpty() && p.buttonWidget(0)->text().isEmpty() && find<QSpinBox>(p, "spinBoxA")->isHidden());
            // Nothing of the page before: no performance mode, on or off.
            QVERIFY(!checked(p, "Reset_4") && find<QLabel>(p, "label_10")->text().isEmpty());
            p.SlotAllLanguage(0);
            QVERIFY(find<QLabel>(p, "label_10")->text().isEmpty() && find<QWidget>(p, "progressBar")->isHidden());
            // The device opened next tells its battery: the bar with it.
            p.SlotBattery(false, 80, true);
            QVERIFY(!find<QWidget>(p, "progressBar")->isHidden() && p.batteryText() == "80%");
        });
        add("language change without a cache file labels from the live image", {}, [](Buttoninterface &p) {
            // With no cache file, the language change reads labels from g_flashDataMap; type 1
            // with code 2 labels the first button "Right click".
            g_flashDataMap = factoryImage();
            g_flashDataMap.buttonFunctions[0] = {1, 2, 0};
            p.SlotAllLanguage(0);
            QCOMPARE(p.buttonWidget(0)->text(), kShort + "   Right click");
        });
        add("the press field takes keys until a field loses the focus", {}, [](Buttoninterface &p) {
            // Focus on field 0 installs the key hook; losing the focus removes the handle but
            // keeps the callback, and field 2 installs none.
            p.SlotFocusIn(0);
            QVERIFY(g_keyHookHandle && g_keyHookCallback);
            p.SlotFocusOut();
            QVERIFY(!g_keyHookHandle && g_keyHookCallback);
            p.SlotFocusIn(2);
            QVERIFY(!g_keyHookHandle);
        });
    }
    void showsWhatTheDeviceHolds()
    {
        QFETCH(QStringList, drive);
        QFETCH(PageStep, step);
        // Drive1 is set before the page is built, since the page reads the config when it is
        // constructed.
        useDrive1(drive);
        newPage();
        select();
        // The spy spans both passes, so no step may report the mouse offline, whether it answers
        // or not.
        QSignalSpy offline(PostMsg::instance(), &PostMsg::SigMouseOffLineo);
        // The same step runs twice on one page, first online and then offline, so steps must give
        // the same result when run again.
        for (const bool online : {true, false}) {
            hidsim::setOnline("M1", online);
            QVERIFY(hidsim::waitIdle());
            // Calls are cleared just before the step, so the count after it holds only what the
            // step sent: nothing.
            hidsim::clearCalls();
            step(*page);
            QCOMPARE(hidsim::countCalls("ProtocolDataUpdate"), 0);
            QCOMPARE(offline.count(), 0);
        }
    }

    // ---- Button labels --------------------------------------------------------------

    void labelsFromTheImage_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("code");
        // Bytes copied to the start of record 3; an empty block copies nothing and leaves the
        // factory record.
        QTest::addColumn<QByteArray>("block");   // key record or macro block of the button
        QTest::addColumn<QString>("label");      // "" = left as it was
        QTest::addColumn<QString>("file");       // the macro file written, "" = none
        const QByteArray none;
        const QByteArray ctrlShiftA = QByteArray::fromHex("06000000"
                                                          "0000010000000000" "0000020000000000" "0001040000000000"
                                                          "0101040000000000" "0100020000000000" "0100010000000000");
        QTest::newRow("wheel click") << 1 << 4 << none << kShort + "   Middle click" << "";
        // Mouse function 3 has no label, so the text set before stays.
        QTest::newRow("no mouse function 3") << 1 << 3 << none << "" << "";
        QTest::newRow("media key by its low byte") << 5 << 0 << QByteArray::fromHex("020000000002830200")
                                                    << kShort + "   Media player" << "";
        QTest::newRow("unknown media key") << 5 << 0 << QByteArray::fromHex("020000000002840000") << "" << "";
        QTest::newRow("combination in the order entered") << 5 << 0 << ctrlShiftA << kLong + "Ctrl+Shift+A" << "";
        // With the first byte replaced by 0xFF, the label is still finite: six names, repeating
        // the combination backwards.
        QTest::newRow("count byte past the record")
            << 5 << 0 << QByteArray(ctrlShiftA).replace(0, 1, "\xFF") << kLong + "Ctrl+Shift+A+A+Shift+Ctrl" << "";
        // A macro writes its file into MacroPage, named after the macro, with the content "2\r\n".
        QTest::newRow("macro") << 6 << 0 << QByteArray("\x04Jump") << kLong + "Macro-Jump" << "Jump.ini";
        // A name with a path is shown in the label but writes no file, neither in MacroPage nor
        // one folder above it.
        QTest::newRow("macro name with a path")
            << 6 << 0 << QByteArray("\x04../x") << kLong + "Macro-../x" << "";
        QTest::newRow("fixed DPI of a sensor without table") << 10 << 3 << none << kShort + "   Fixed DPI-400" << "";
    }
    void labelsFromTheImage()
    {
        QFETCH(int, type);
        QFETCH(int, code);
        QFETCH(QByteArray, block);
        QFETCH(QString, label);
        QFETCH(QString, file);
        FlashDataMap image = factoryImage();
        // Type 6 rows go to the macro records, all others to the key records, both at index 3 to
        // match the button rendered.
        auto *bytes = type == 6 ? image.macroRecords[3].bytes : image.keyRecords[3].bytes;
        std::memcpy(bytes, block.constData(), size_t(block.size()));
        QPushButton *e = find<QPushButton>(*page, "ButtonE");   // device button 3
        // A known text first, so rows that expect "left as it was" can tell that nothing was
        // written.
        e->setText("before");
        const QString macroDir = userDataDir() + "/usersetting/MacroPage";
        QDir().mkpath(macroDir);
        // Passes 2 as the parameter argument for every row.
        page->RenderButtonLabels(3, type, code, 2, image);
        QCOMPARE(e->text(), label.isEmpty() ? QString("before") : label);
        QCOMPARE(QDir(macroDir).entryList(QDir::Files), file.isEmpty() ? QStringList() : QStringList{file});
        // The file a "../x" name would make if its path were followed must not exist.
        QVERIFY(!QFile::exists(userDataDir() + "/usersetting/x.ini"));
        if (!file.isEmpty()) {
            QFile written(macroDir + "/" + file);
            QVERIFY(written.open(QIODevice::ReadOnly));
            QCOMPARE(written.readAll(), QByteArray("2\r\n"));
        }
    }

    // A fresh mouse of each model shows a name on every button.
    void factoryImagesLabelEveryButton_data()
    {
        QTest::addColumn<int>("mid");
        QTest::addColumn<QStringList>("labels");   // ButtonA .. ButtonF
        const QStringList mouse = {"Left click", "Right click", "Middle click", "Forward", "Back"};
        QTest::newRow("4K mouse: DPI cycle on the sixth") << 1 << (mouse + QStringList{"DPI cycle"});
        QTest::newRow("8K mouse: play/pause on the sixth") << 2 << (mouse + QStringList{"Play/Pause"});
    }
    void factoryImagesLabelEveryButton()
    {
        QFETCH(int, mid);
        QFETCH(QStringList, labels);
        // Image of the model given by mid, filled in place of the helper's model 1.
        FlashDataMap image;
        hidsim::factoryImage(mid, reinterpret_cast<unsigned char *>(&image));
        const char *widgets[] = {"ButtonA", "ButtonB", "ButtonC", "ButtonD", "ButtonE", "ButtonF"};
        // Cleared first, so a button the render skips shows up as an empty label in the
        // comparison.
        for (const char *name : widgets)
            find<QPushButton>(*page, name)->setText(QString());
        for (int k = 0; k < 6; ++k) {
            const ButtonFunction &f = image.buttonFunctions[k];
            page->RenderButtonLabels(k, f.type, f.code, f.param, image);
        }
        QStringList shown;
        for (const char *name : widgets)
            shown << find<QPushButton>(*page, name)->text().trimmed();
        QCOMPARE(shown, labels);
    }

    // ---- The page's own controls ----------------------------------------------------

    void debounceSteps_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("step");
        QTest::addColumn<bool>("online");
        QTest::addColumn<int>("shown");
        QTest::addColumn<bool>("warned");
        // At the lower end, minus still sends 0 and warns; at the upper end, plus sends 20 again
        // with no warning.
        QTest::newRow("minus at 0 sends 0 again") << 0 << -1 << true << 0 << true;
        QTest::newRow("plus at 20 sends 20 again") << 20 << 1 << true << 20 << false;
        // The warning comes at 7 and below: 6→7, 8→7 and 1→0 warn, 7→8 does not.
        QTest::newRow("up to 7 warns") << 6 << 1 << true << 7 << true;
        QTest::newRow("down to 7 warns") << 8 << -1 << true << 7 << true;
        QTest::newRow("down to 0 warns") << 1 << -1 << true << 0 << true;
        QTest::newRow("up to 8 does not") << 7 << 1 << true << 8 << false;
        // Offline, nothing is sent and the spin box goes back to the 5 shown before.
        QTest::newRow("offline keeps the time shown") << 5 << 1 << false << 5 << false;
    }
    void debounceSteps()
    {
        QFETCH(int, start);
        QFETCH(int, step);
        QFETCH(bool, online);
        QFETCH(int, shown);
        QFETCH(bool, warned);
        // The debounce time reaches the page through a refresh, as device data would.
        refresh([start](FlashDataMap &d) { d.debounceTime = u8(start); })(*page);
        hidsim::setOnline("M1", online);
        hidsim::clearCalls();
        // Built before the click, so its timer closes the warning while click() is still blocked
        // in the dialog.
        NoticeAnswer answer;
        find<QPushButton>(*page, step > 0 ? "AddLevelCC" : "ReduceLevelCC")->click();
        QCOMPARE(find<QSpinBox>(*page, "spinBoxButton")->value(), shown);
        // Online, exactly one image write, and the stored image must hold the value shown.
        QCOMPARE(hidsim::countCalls("ProtocolDataUpdate"), online ? 1 : 0);
        if (online)
            QCOMPARE(int(storedImage().debounceTime), shown);
        QCOMPARE(answer.seen.filter("LessThree").size(), warned ? 1 : 0);
        // A step to 0 ms or 20 ms marks that end's button, hovered.
        if (shown != start) {
            QCOMPARE(hoverIsForbidden(find<QWidget>(*page, "ReduceLevelCC")), shown == 0);
            QCOMPARE(hoverIsForbidden(find<QWidget>(*page, "AddLevelCC")), shown == 20);
        }
    }

    void switchesReachTheDevice_data()
    {
        // Bytes 4 (20K), 7 (motion sync) and 12 (performance) before and after.
        QTest::addColumn<QByteArray>("control");
        // Three bytes as hex, in the order option04, motionSync, option0C.
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<bool>("online");
        QTest::addColumn<QByteArray>("after");   // "" = nothing sent
        QTest::addColumn<QString>("notice");
        const QString performanceNotice = "LessThree:Performance mode is on: the mouse reacts faster and uses more power.";
        const QString fast = "LessThree:20K mode is on: the sensor runs at 20,000 frames per second and the battery "
                             "runs down faster.";
        QTest::newRow("motion sync on") << QByteArray("Reset_3") << QByteArray("000000") << true << QByteArray("000100") << "";
        // Offline, a click sends nothing and the device keeps its bytes.
        QTest::newRow("motion sync offline") << QByteArray("Reset_3") << QByteArray("000000") << false << QByteArray() << "";
        QTest::newRow("performance on") << QByteArray("Reset_4") << QByteArray("000000") << true << QByteArray("000001")
                                        << performanceNotice;
        QTest::newRow("performance offline") << QByteArray("Reset_4") << QByteArray("000000") << false << QByteArray() << "";
        // Switching performance off also clears 20K: 010101 becomes 000100, and motion sync keeps
        // its value.
        QTest::newRow("performance off also ends 20K")
            << QByteArray("Reset_4") << QByteArray("010101") << true << QByteArray("000100") << "";
        // 20K can only be switched on while performance mode is on, so this row starts at 000001.
        QTest::newRow("20K on") << QByteArray("toolButton") << QByteArray("000001") << true << QByteArray("010001") << fast;
    }
    void switchesReachTheDevice()
    {
        QFETCH(QByteArray, control);
        QFETCH(QByteArray, before);
        QFETCH(bool, online);
        QFETCH(QByteArray, after);
        QFETCH(QString, notice);
        // before holds hex text, so it is decoded to three bytes before it goes into the image.
        const QByteArray start = QByteArray::fromHex(before);
        refresh([&](FlashDataMap &d) { d.option04 = u8(start[0]), d.motionSync = u8(start[1]), d.option0C = u8(start[2]); })(*page);
        // The shown image is written to the device first, so the device and the page agree before
        // the click.
        g_flashDataMap = page->shownImage();
        QVERIFY(ProtocolDataUpdate(&g_flashDataMap));   // the device holds the state shown
        hidsim::setOnline("M1", online);
        hidsim::clearCalls();
        QSignalSpy offline(PostMsg::instance(), &PostMsg::SigMouseOffLineo);
        NoticeAnswer answer;
        // The control is clicked as a QToolButton, the class the switches are looked up as.
        find<QToolButton>(*page, control.constData())->click();

        QCOMPARE(hidsim::countCalls("ProtocolDataUpdate"), after.isEmpty() ? 0 : 1);
        // Offline, the failed write is reported exactly once; online, never.
        QCOMPARE(offline.count(), online ? 0 : 1);
        QCOMPARE(answer.seen, notice.isEmpty() ? QStringList() : QStringList{notice});
        const FlashDataMap d = storedImage();
        const char held[] = {char(d.option04), char(d.motionSync), char(d.option0C)};
        // Compared as hex, so a row with nothing sent expects the stored bytes to equal before.
        QCOMPARE(QByteArray(held, 3).toHex(), after.isEmpty() ? before : after);
        // Every switch shows what the device holds; the 20K switch shows
        // only while performance mode is on.
        QCOMPARE(checked(*page, "toolButton"), held[0] == 1);
        QCOMPARE(checked(*page, "Reset_3"), held[1] == 1);
        QCOMPARE(checked(*page, "Reset_4"), held[2] == 1);
        // The 20K switch is hidden exactly when the performance byte is 0.
        QCOMPARE(find<QWidget>(*page, "toolButton")->isHidden(), held[2] == 0);
        QCOMPARE(find<QLabel>(*page, "label_10")->text(), held[2] ? "Performance on" : "Performance off");
    }

    void profileChoice_data()
    {
        QTest::addColumn<bool>("online");
        QTest::addColumn<int>("profile");
        // One row for each of the four profiles with the device online, plus one row offline.
        for (int profile = 0; profile < 4; ++profile)
            QTest::addRow("profile %d: the device switches and reports it", profile + 1) << true << profile;
        QTest::newRow("offline: back to the profile shown, nothing sent") << false << 3;
    }
    void profileChoice()
    {
        QFETCH(bool, online);
        QFETCH(int, profile);
        // The profile shown first always differs from the one chosen: profile 3 starts from 0,
        // profile 0 from 1.
        const int before = (profile + 1) % 4;
        // Four profiles, with the one before shown.
        page->SlotUpDataConfigUI(4, before, true);
        hidsim::setOnline("M1", online);
        QVERIFY(hidsim::waitIdle());
        hidsim::clearCalls();
        QSignalSpy offline(PostMsg::instance(), &PostMsg::SigMouseOffLineo);
        auto *box = find<QComboBox>(*page, "ProjectChoose");
        chooseEntry(box, profile);
        QVERIFY(hidsim::waitIdle());
        QCOMPARE(hidsim::countCalls("UsbServer_SetCurrentConfig"), online ? 1 : 0);
        // Offline, the simulator keeps profile 0 and the box goes back to the one shown before.
        QCOMPARE(hidsim::currentProfile("M1"), online ? profile : 0);
        QCOMPARE(box->currentIndex(), online ? profile : before);
        QCOMPARE(offline.count(), online ? 0 : 1);
        // The settings shown are the profile's before: not under another's
        // name. The box still takes a choice.
        QCOMPARE(page->buttonWidget(0)->text().isEmpty(), online);
        QCOMPARE(find<QWidget>(*page, "frameDpi")->isEnabled(), !online);
        QVERIFY(box->isEnabled());
        if (!online)
            return;
        // Showing another profile, the page shows the mouse's when it reports it.
        page->SlotUpDataConfigUI(4, before, true);
        UsbServer_ReadConfig();
        // QTRY_COMPARE waits, since the report arrives through the event loop.
        QTRY_COMPARE(box->currentIndex(), profile);
    }

    void resetAsksFirst_data()
    {
        QTest::addColumn<bool>("accept");
        QTest::addColumn<bool>("refused");
        QTest::newRow("cancelled: nothing sent") << false << false;
        QTest::newRow("accepted: the worker waits behind the notice") << true << false;
        QTest::newRow("accepted, the mouse refuses it: told, nothing to wait for") << true << true;
    }
    void resetAsksFirst()
    {
        QFETCH(bool, accept);
        QFETCH(bool, refused);
        hidsim::clearCalls();
        QSignalSpy told(PostMsg::instance(), &PostMsg::SigMouseOffLineo);
        NoticeAnswer answer;
        // Sets the answer the ContainReset question gets.
        answer.acceptReset = accept;
        QList<int> applying;
        // Called once for each notice: the question gives 0, and the notice shown while the
        // settings are applied gives 1.
        answer.whileOpen = [&] {
            applying << g_configApplying;
            if (refused)
                hidsim::failNextSends(3);   // the image, then the reset twice
        };
        // The click returns only after every notice it opened has been closed by the timer.
        QTest::mouseClick(find<QToolButton>(*page, "Reset"), Qt::LeftButton);
        // Accepted: the image once more, then the restore.
        const std::vector<std::string> calls = hidsim::calls();
        // The battery-optimize call marks where an accepted reset starts; after it must come the
        // image write and then the clear.
        const auto at = std::find(calls.begin(), calls.end(), "UsbServer_SetBatteryOptimizeEnable(0)");
        QCOMPARE(at != calls.end(), accept);
        if (accept)
            QVERIFY(at + 2 < calls.end() && at[1] == "ProtocolDataUpdate()" && at[2] == "UsbServer_SetClearSetting()");
        else
            QCOMPARE(hidsim::countCalls("ProtocolDataUpdate") + hidsim::countCalls("UsbServer_SetClearSetting"), 0);
        // Refused or cancelled, only the question was seen while applying was 0.
        QCOMPARE(applying, accept && !refused ? (QList<int>{0, 1}) : QList<int>{0});
        // Whatever happened, the flag is back at 0 when the click returns.
        QCOMPARE(int(g_configApplying), 0);
        QCOMPARE(answer.seen.filter("UpDataParam").size(), accept && !refused ? 1 : 0);
        // Refused, the clear is tried twice; accepted, it is sent once.
        QCOMPARE(hidsim::countCalls("UsbServer_SetClearSetting"), accept ? (refused ? 2 : 1) : 0);
        // The spy read as its list of emissions: one with kOfflineSendFailed when refused, none
        // otherwise.
        QCOMPARE(static_cast<QList<QVariantList>>(told), refused ? QList<QVariantList>{{kOfflineSendFailed}}
                                                                  : QList<QVariantList>());
    }

    void pairingGivesTheDeviceBackToThePage()
    {
        hidsim::clearCalls();
        NoticeAnswer answer;
        // Pairing opens the "Match" notice, which the answer closes.
        QTest::mouseClick(find<QToolButton>(*page, "Reset_2"), Qt::LeftButton);
        QCOMPARE(answer.seen.filter("Match").size(), 1);
        const std::vector<std::string> calls = hidsim::calls();
        // Searched from the end, so the last time listening was started counts.
        const auto listen = std::find(calls.rbegin(), calls.rend(), "StartUsbChanged(callback, 600)");
        QVERIFY(listen != calls.rend());
        // The last call restarts the server on receiver R1, giving its path for both handle
        // arguments.
        QCOMPARE(calls.back(), "UsbServerC_Start(\"" + hidsim::pathOf("R1") + "\", \"" + hidsim::pathOf("R1") + "\", callback)");
    }

    // ---- Buttons bound to a deleted macro -----------------------------------------

    void deletedMacroFallsBack_data()
    {
        QTest::addColumn<QStringList>("drive");
        // Replaces entry 19 of g_langMacro[0] before the page loads its texts.
        QTest::addColumn<QString>("editorPrefix");   // the macro editor's text, "" = the shipped one
        QTest::addColumn<QList<int>>("bound");       // widgets ButtonA..F showing the macro
        QTest::addColumn<QStringList>("labels");     // their labels after, "" = not looked at
        // Each entry is the triggered action's object name and g_menuButtonIndex at the moment it
        // fired.
        QTest::addColumn<QStringList>("ran");        // mouse defaults chosen, "slot@menu index"
        QTest::newRow("no key defaults: forward on D, then back on E")
            << QStringList() << "" << QList<int>{3, 4} << QStringList{"", ""}
            << QStringList{"slotForwardKey@3", "slotBackKey@4"};
        // In these rows KeyParamN goes with widget N-1; a complete default is written straight to
        // the button, and no action runs.
        QTest::newRow("two buttons to their key defaults")
            << QStringList{"KeyParam4=0x05, 0x00, 0xE9", "KeyParam6=0x05, 0x00, 0x00, Ctrl+C"} << ""
            << QList<int>{4, 5} << QStringList{kShort + "   Volume up", kShort + "Ctrl+C"} << QStringList();
        // A default of two items is not taken, so the label still shows the macro.
        QTest::newRow("a key default of two items changes nothing")
            << QStringList{"KeyParam2=0x05, 0x00"} << "" << QList<int>{1} << QStringList{kLong + "Macro-Jump"}
            << QStringList();
        QTest::newRow("the editor names the macro with another prefix")
            << QStringList() << "Deleted: " << QList<int>{1} << QStringList{""} << QStringList{"slotRightKey@1"};
    }
    void deletedMacroFallsBack()
    {
        QFETCH(QStringList, drive);
        QFETCH(QString, editorPrefix);
        QFETCH(QList<int>, bound);
        QFETCH(QStringList, labels);
        QFETCH(QStringList, ran);
        useDrive1(drive);
        // A reference into the language table, so the page built on reload reads the replaced
        // text.
        QString &shippedPrefix = g_langMacro[0][19];
        const QString keep = shippedPrefix;
        if (!editorPrefix.isEmpty())
            shippedPrefix = editorPrefix;
        page->SlotAllLanguage(0);
        // Restored right after the reload; the page keeps the prefix it loaded, and later tests
        // see the shipped one.
        shippedPrefix = keep;
        // The page's edits start from what the device holds.
        g_flashDataMap = storedImage();

        // A combination whose text is the macro's name is no binding.
        page->buttonWidget(2)->setText(kLong + "Jump");
        for (int i : bound)
            page->buttonWidget(i)->setText(kLong + "Macro-Jump");
        QStringList chosen;
        for (int f = 0; f < Buttoninterface::FunctionCount; ++f) {
            QAction *action = page->functionAction(Buttoninterface::Function(f));
            // g_menuButtonIndex is read inside the slot, so it records the index the page set just
            // before triggering the action.
            connect(action, &QAction::triggered, this,
                    [&chosen, action] { chosen << action->objectName() + "@" + QString::number(g_menuButtonIndex); });
        }
        // The deleted name carries the same prefix the page loaded.
        page->SlotDeleteMacroButton((editorPrefix.isEmpty() ? QString("Macro-") : editorPrefix) + "Jump");

        QCOMPARE(chosen, ran);
        QCOMPARE(page->buttonWidget(2)->text(), kLong + "Jump");
        const FlashDataMap d = storedImage();
        for (int i = 0; i < bound.size(); ++i) {
            if (labels.at(i).isEmpty())
                continue;
            QCOMPARE(page->buttonWidget(bound.at(i))->text(), labels.at(i));
            // Widget indexes and device button indexes differ; the page's own mapping gives the
            // one to read in the image.
            const int k = Buttoninterface::deviceButtonIndex(bound.at(i));
            const bool assigned = !labels.at(i).contains("Macro-");
            // A key default stores type 5; a button still labelled as the macro keeps the factory
            // type.
            QCOMPARE(int(d.buttonFunctions[k].type), assigned ? 5 : int(factoryImage().buttonFunctions[k].type));
        }
        // For the row with both key defaults, the first 12 bytes of key record 3 must match
        // exactly.
        if (bound == QList<int>{4, 5})
            QCOMPARE(QByteArray(reinterpret_cast<const char *>(d.keyRecords[3].bytes), 12),
                     QByteArray::fromHex("020000000002E9000A000000"));
    }
};

// Creates the application and runs each private slot with its data rows; the moc include below is
// needed because the Q_OBJECT class sits in this .cpp file.
QTEST_MAIN(TestButtonRefresh)
#include "tst_buttonrefresh.moc"
