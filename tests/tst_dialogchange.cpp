// The device list page against the simulated bus: cards and their pages,
// the receiver rule and doubled devices, following plugs and hovers, the
// repair button, and what choosing a card does (theme, twin check, the
// firmware decision, opening the device), including a list rebuilt while a
// question of the selection is open.

#include "HIDUsb.h"
#include "configsettings.h"
#include "deviceenumeration.h"
#include "devicelistcards.h"
#include "devicestate.h"
#include "dialogchange.h"
#include "firmwarebench.h"
#include "globals.h"
#include "hidusb_sim.h"
#include "languageloader.h"
#include "macrosettings.h"
#include "match.h"
#include "pagebackground.h"
#include "pagerepairdialog.h"
#include "postmsg.h"
#include "registry.h"
#include "repair.h"
#include "testsupport.h"
#include "updaterepair.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

const char *const kRegistryKey = "HKEY_CURRENT_USER\\Software\\Quzmar\\Quzmar\\Mouse Drive Test";

QString receiverGroup(const QString &id, int cls, int mid, const QString &rid, const QString &mouse = QString())
{
    QString s = QString("[%1]\ntype=receiver\nclass=%2\nid=%3\nversion=0x0102\ncid=0x21\nmid=%4\nplugged=1\n")
                    .arg(id)
                    .arg(cls)
                    .arg(rid)
                    .arg(mid);
    if (!mouse.isEmpty())
        s += QString("mouse=%1\n").arg(mouse);
    return s;
}

QString mouseGroup(const char *id, int mid, bool online, bool cable)
{
    return QString("[%1]\ntype=mouse\nmid=%2\nversion=0x0105\nonline=%3\ncable=%4\n")
        .arg(id)
        .arg(mid)
        .arg(online ? 1 : 0)
        .arg(cable ? 1 : 0);
}

// A firmware image header with the fields the image search compares.
} // namespace

class TestDialogChange : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    std::unique_ptr<DialogChange> page;
    std::unique_ptr<UpDateRepair> repairDialog;

    QString fixture(const QString &name, const QString &text)
    {
        const QString path = m_dir.path() + "/" + name + ".ini";
        QFile f(path);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(text.toUtf8());
        return path;
    }

    // A bench, then the page; the library's first callback builds the cards.
    void startWith(const QString &fixtureFile)
    {
        QVERIFY(hidsim::reset(fixtureFile.isEmpty() ? nullptr : fixtureFile.toUtf8().constData()));
        hidsim::setTimeScale(0);
        page.reset(new DialogChange);
        page->show();
        settle();
    }

    void settle()
    {
        QVERIFY(hidsim::waitIdle());
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    template <typename T> T *child(const char *name) { return page->findChild<T *>(QString::fromLatin1(name)); }
    QStackedWidget *stack() { return child<QStackedWidget>("stackedWidget"); }
    bool shown(const char *name) { return !child<QWidget>(name)->isHidden(); }
    // The picture a card paints.
    QString cardPicture(const char *name)
    {
        const PageBackground *picture = child<QToolButton>(name)->findChild<PageBackground *>();
        return picture ? QFileInfo(picture->file()).fileName() : QString();
    }

    QString pathOf(const char *id) { return QString::fromStdString(hidsim::pathOf(id)); }

    QList<QPointer<QTimer>> m_pollers;

    // Runs `onDialog` on the next modal dialog from inside its exec().
    void whenModal(std::function<void(QWidget *)> onDialog)
    {
        auto *poll = new QTimer(this);
        m_pollers.append(poll);
        poll->setInterval(10);
        connect(poll, &QTimer::timeout, this, [poll, onDialog]() {
            if (QWidget *w = QApplication::activeModalWidget()) {
                poll->stop();
                poll->deleteLater();
                onDialog(w);
            }
        });
        poll->start();
    }

    void clickCard(int n)
    {
        auto *button = page->findChild<QToolButton *>("btn" + QString::number(n));
        QVERIFY(button);
        button->click();
    }

    // Two 4K/8K receivers of model 1: the 4K one without a mouse (offline),
    // the 8K one with its mouse online. Card 0 is the offline 4K receiver.
    QString twinBench()
    {
        return fixture("twin", receiverGroup("R4", 4, 1, "3A 51 01") + receiverGroup("R8", 8, 1, "11 22 33", "Q8")
                                   + mouseGroup("Q8", 1, true, false));
    }

    // A program folder with the shipped configuration and firmware images of
    // these versions (0: none).
    void useProgramFolderWithImages(quint32 receiverImage, quint32 mouseImage)
    {
        const QString dir = m_dir.path() + "/program";
        QDir(dir).removeRecursively();
        QDir().mkpath(dir + "/usersetting");
        QDir().mkpath(dir + "/bin");
        QFile::copy(builtProgramDir() + "/usersetting/Config.ini", dir + "/usersetting/Config.ini");
        QFile::link(builtProgramDir() + "/Picture", dir + "/Picture");
        auto write = [&](const QString &name, const QByteArray &bytes) {
            QFile f(dir + "/bin/" + name);
            f.open(QIODevice::WriteOnly);
            f.write(bytes);
        };
        if (receiverImage)
            write("receiver.bin", firmwareImageBytes(211, 1, receiverImage, "QZR-4K"));
        if (mouseImage)
            write("mouse.bin", firmwareImageBytes(210, 1, mouseImage, "QZM-Q1"));
        setProgramDirOverride(dir);
        ConfigSettings::resetForTests();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        registerDeviceMetaTypes();
        LanguageLoader().LanguageTextLoader();
    }

    void init()
    {
        resetAllGlobals();
        g_shownDevices.clear();
        g_foundDevices.clear();
        g_pairWithStoredDevice = 0;
        g_pairDevice = DeviceAllInfo();
        RegistryKey key(kRegistryKey);
        key.remove("UpdateFailInfo");
        key.remove("MouseVer331");
    }

    void cleanup()
    {
        StopUsbChanged();
        UsbServer_Exit();
        hidsim::waitIdle();
        for (const QPointer<QTimer> &poll : qAsConst(m_pollers))
            delete poll.data();
        m_pollers.clear();
        page.reset();
        repairDialog.reset();
        g_updateRepairDialog = nullptr;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!g_dialogChange);
        QVERIFY(g_deviceButtons.isEmpty());
    }

    // ---- Cards -----------------------------------------------------------------

    // A mouse on its cable hides the card of the receiver it is paired
    // with (the same mouse twice); the found list keeps every device. The
    // prompt to connect a device goes with the first card. A card shows, on
    // itself, what a complete identification told. Above the cards, in each
    // language, the page tells what a device waiting in update mode needs
    // when its firmware file is missing, with a card or without one.
    void listShowsCardsAndTopText_data()
    {
        QTest::addColumn<QString>("bench");        // fixture text; empty: the default bus
        QTest::addColumn<QString>("images");       // "bin" holds these; empty: the shipped ones
        QTest::addColumn<int>("unanswered");       // queries unanswered when M2 is plugged back
        QTest::addColumn<QStringList>("cards");    // devices with a card, where, and the marks on it
        QTest::addColumn<QStringList>("found");
        QTest::addColumn<int>("top");              // the one text above the cards (its DialogChange position)
        QTest::addColumn<bool>("repair");          // the repair button shows
        const int start = 1;
        const auto row = [](const char *name, const QString &bench, const QString &images, int unanswered,
                            const QStringList &cards, const QStringList &found, int top, bool repair = false) {
            QTest::newRow(name) << bench << images << unanswered << cards << found << top << repair;
        };
        // Default bus: 4K receiver R1 with its mouse M1, and M2, paired with
        // a receiver not here, on its cable; all of model 1.
        const QStringList both{"M2 236,0 OnLineUsb", "R1 755,0 4KHz OnLineWifi"};
        row("another mouse on its cable: both cards", "", "", 0, both, {"M2", "R1"}, start);
        row("the cable mouse back, 40 queries unanswered", "", "", 40, both, {"M2", "R1"}, start);
        row("the cable mouse back, 50 queries unanswered", "", "", 50, both, {"M2", "R1"}, start);
        row("the receiver's own mouse on its cable: one card",
            receiverGroup("R1", 4, 1, "3A 51 01", "M1") + mouseGroup("M1", 1, true, true), "", 0,
            {"M1 496,0 OnLineUsb"}, {"M1", "R1"}, start);
        // The mouse waits on its cable; its receiver reaches no mouse.
        row("a mouse waits without its image beside its receiver",
            bootFixture("B2", 210, 1, "QZM-Q1", "M1") + receiverGroup("R1", 4, 1, "3A 51 01", "M1")
                + mouseGroup("M1", 1, true, true),
            "receiver", 0, {"R1 496,0 4KHz DisOnline"}, {"R1"}, 15);
        row("the receiver waits alone without its image",
            bootFixture("B1", 211, 1, "QZR-4K", "R1") + receiverGroup("R1", 4, 1, "3A 51 01"), "mouse", 0, {}, {}, 14);
        row("both wait, the mouse's image missing", bootFixture("B1", 211, 1, "QZR-4K", "R1") + bootFixture("B2", 210, 1, "QZM-Q1", "M1")
            + receiverGroup("R1", 4, 1, "3A 51 01", "M1") + mouseGroup("M1", 1, true, true), "receiver", 0, {}, {}, 15, true);
    }
    void listShowsCardsAndTopText()
    {
        QFETCH(QString, bench);
        QFETCH(QString, images);
        QFETCH(int, unanswered);
        QFETCH(QStringList, cards);
        QFETCH(QStringList, found);
        QFETCH(int, top);
        QFETCH(bool, repair);
        QSignalSpy oneDevice(PostMsg::instance(), &PostMsg::SigJuestOneDevice);
        if (!images.isEmpty())
            useProgramFolderWithImages(images == "receiver" ? 0x103 : 0, images == "mouse" ? 0x106 : 0);
        startWith(bench.isEmpty() ? QString() : fixture("bench", bench));
        if (unanswered) {
            hidsim::plug("M2", false);
            settle();
            hidsim::failNextAnswers(unanswered);
            hidsim::plug("M2", true);
            settle();
        }
        const auto idOf = [&](const DeviceAllInfo &entry) {
            for (const QString &id : found) {
                if (entry.devicePath == pathOf(qPrintable(id)))
                    return id;
            }
            return entry.devicePath;
        };
        // Each card: its device, place, name and the marks inside it.
        const auto drawn = [&]() {
            QStringList shownCards;
            for (int n = 0; n < g_deviceButtons.size(); ++n) {
                const QRect card = g_deviceButtons.at(n)->geometry();
                QStringList marks{child<QLabel>(qPrintable("Unkonw" + QString::number(n)))->text()};
                for (QLabel *mark : g_deviceButtons.at(n)->parentWidget()->findChildren<QLabel *>()) {
                    const QString picture = QRegularExpression("/(\\w+)\\.png").match(mark->styleSheet()).captured(1);
                    if (!mark->isHidden() && card.contains(mark->geometry()) && !picture.isEmpty())
                        marks << picture;
                }
                marks.sort();
                shownCards << QString("%1 %2,%3").arg(idOf(g_shownDevices.value(n))).arg(card.x()).arg(card.y())
                                  + marks.join(' ');
            }
            return shownCards;
        };
        QTRY_COMPARE(drawn(), cards);
        QStringList foundIds;
        for (const DeviceAllInfo &entry : qAsConst(g_foundDevices))
            foundIds << idOf(entry);
        QCOMPARE(foundIds, found);
        QCOMPARE(stack()->count(), cards.isEmpty() ? 0 : 1);
        if (!cards.isEmpty())
            QCOMPARE(child<QWidget>("btn0")->size(), QSize(216, 328));
        // The texts above the cards, in each language, each whole in its label.
        for (int language : {1, 0}) {
            page->SlotAllLanguage(language);
            QStringList texts;
            for (QLabel *label : {child<QLabel>("label_3"), child<QLabel>("label_4"), child<QLabel>("label_2")}) {
                const QRect needed = label->fontMetrics().boundingRect(label->rect(), Qt::TextWordWrap, label->text());
                if (!label->isHidden())
                    texts << label->text() + (label->rect().contains(needed) ? "" : " (cut)");
            }
            QCOMPARE(texts, QStringList{langText(g_langDialogChange, language, top)});
        }
        QCOMPARE(shown("Repair"), repair);
        QVERIFY(!shown("RightButton"));
        QVERIFY(!shown("LeftButton"));
        QVERIFY(!oneDevice.isEmpty());
        QCOMPARE(oneDevice.last().first().toBool(), cards.size() == 1);
    }

    void hoverWritesTheSameDeviceInFoundList()
    {
        // Found: cable mouse M1, its 4K receiver R4, 8K receiver R8 of model
        // 2. The receiver rule hides R4, so card 1 is R8 while entry 1 of
        // the found list is still R4.
        startWith(fixture("mixed", receiverGroup("R4", 4, 1, "3A 51 01", "M1") + mouseGroup("M1", 1, true, true)
                                       + receiverGroup("R8", 8, 2, "11 22 33", "Q2") + mouseGroup("Q2", 2, true, false)));
        QCOMPARE(g_foundDevices.size(), 3);
        QCOMPARE(g_shownDevices.size(), 2);
        QCOMPARE(g_shownDevices[1].devicePath, pathOf("R8"));
        QCOMPARE(g_foundDevices[1].devicePath, pathOf("R4"));

        hidsim::setOnline("Q2", false);
        DialogChange::updateDeviceIcon(1);
        QCOMPARE(g_foundDevices[1].devicePath, pathOf("R4"));
        QCOMPARE(int(g_foundDevices[1].linkType), 1);
        QCOMPARE(g_foundDevices[2].devicePath, pathOf("R8"));
        QCOMPARE(int(g_foundDevices[2].online), 0);
        QCOMPARE(int(g_shownDevices[1].online), 0);
        // Offline: marker shown, link mark hidden; the second card of a
        // two-card page has the lower name label.
        QVERIFY(shown("label1"));
        QVERIFY(!shown("UsbWifi1"));
        QCOMPARE(child<QWidget>("btn0")->pos(), QPoint(236, 0));
        QCOMPARE(child<QWidget>("btn1")->pos(), QPoint(755, 0));
        QCOMPARE(child<QWidget>("Unkonw1")->height(), 60);

        // An index past the end changes nothing.
        const QList<DeviceAllInfo> before = g_foundDevices;
        QVERIFY(DialogChange::updateDeviceIcon(7));
        QCOMPARE(g_foundDevices.size(), before.size());
    }

    void fourAndFiveDevicesMakePagesOfThree()
    {
        const QString four = receiverGroup("RA", 1, 1, "01 00 01") + receiverGroup("RB", 2, 1, "01 00 02")
                             + receiverGroup("RC", 4, 1, "01 00 03") + receiverGroup("RD", 8, 1, "01 00 04");
        startWith(fixture("four", four));
        QCOMPARE(g_shownDevices.size(), 4);
        QCOMPARE(stack()->count(), 2);
        QVERIFY(shown("RightButton"));
        QVERIFY(!shown("LeftButton"));
        QCOMPARE(child<QWidget>("btn0")->pos(), QPoint(146, 0));
        QCOMPARE(child<QWidget>("btn1")->pos(), QPoint(496, 0));
        QCOMPARE(child<QWidget>("btn2")->pos(), QPoint(846, 0));
        QCOMPARE(child<QWidget>("btn3")->pos(), QPoint(496, 0));
        QCOMPARE(child<QWidget>("btn3")->parentWidget(), stack()->widget(1));
        QCOMPARE(g_rateLabels.size(), 4);
        // Each rate badge lies on its own card, not on a neighbour's.
        for (int n = 0; n < 4; ++n) {
            QWidget *card = child<QWidget>(qPrintable("btn" + QString::number(n)));
            QLabel *badge = g_rateLabels.at(n);
            QCOMPARE(badge->parentWidget(), card->parentWidget());
            QVERIFY2(card->geometry().contains(badge->geometry()), qPrintable("badge " + QString::number(n)));
        }
        // Receivers without a mouse: offline.
        QVERIFY(shown("label3"));
        page.reset();

        startWith(fixture("five", four + receiverGroup("RE", 4, 2, "01 00 05")));
        QCOMPARE(g_shownDevices.size(), 5);
        QCOMPARE(stack()->count(), 2);
        QCOMPARE(child<QWidget>("btn3")->pos(), QPoint(236, 0));
        QCOMPARE(child<QWidget>("btn4")->pos(), QPoint(755, 0));
        QCOMPARE(child<QWidget>("Unkonw3")->height(), 70);
        QCOMPARE(child<QWidget>("Unkonw4")->height(), 60);
        for (int n = 3; n < 5; ++n) {
            QWidget *card = child<QWidget>(qPrintable("btn" + QString::number(n)));
            QVERIFY(card->geometry().contains(g_rateLabels.at(n)->geometry()));
        }
    }

    void arrowsLetTheUserWalkEveryPage()
    {
        QString seven;
        const char *ids[] = {"A1", "A2", "A3", "A4", "B1", "B2", "B4"};
        const int classes[] = {1, 2, 4, 8, 1, 2, 4};
        for (int i = 0; i < 7; ++i)
            seven += receiverGroup(ids[i], classes[i], i < 4 ? 1 : 2, QString("02 00 0%1").arg(i + 1));
        startWith(fixture("seven", seven));
        QCOMPARE(stack()->count(), 3);

        auto right = [&]() { QMetaObject::invokeMethod(page.get(), "on_RightButton_clicked"); };
        auto left = [&]() { QMetaObject::invokeMethod(page.get(), "on_LeftButton_clicked"); };
        child<QWidget>("label_2")->show();
        right();
        QCOMPARE(stack()->currentIndex(), 1);
        QVERIFY(shown("LeftButton"));
        QVERIFY(shown("RightButton"));
        QVERIFY(!shown("label_2"));
        QVERIFY(shown("label_3"));
        QVERIFY(!shown("label_4"));
        right();
        QCOMPARE(stack()->currentIndex(), 2);
        QVERIFY(shown("LeftButton"));
        QVERIFY(!shown("RightButton"));
        left();
        QCOMPARE(stack()->currentIndex(), 1);
        QVERIFY(shown("LeftButton"));
        QVERIFY(shown("RightButton"));
        left();
        QCOMPARE(stack()->currentIndex(), 0);
        QVERIFY(!shown("LeftButton"));
        QVERIFY(shown("RightButton"));
    }

    void twoReceiversOfOneModelShowTheNotice()
    {
        startWith(fixture("double", receiverGroup("RA", 4, 1, "01 00 01") + receiverGroup("RB", 4, 1, "01 00 02")));
        QCOMPARE(g_shownDevices.size(), 2);
        QVERIFY(g_duplicateDevices);
        QVERIFY(shown("QuestionB"));
        QVERIFY(g_deviceButtons.isEmpty());
        QCOMPARE(stack()->count(), 0);
        QVERIFY(!shown("RightButton"));

        // The extra one unplugged: the notice goes and the card comes.
        hidsim::plug("RB", false);
        settle();
        QVERIFY(!g_duplicateDevices);
        QVERIFY(!shown("QuestionB"));
        QCOMPARE(g_deviceButtons.size(), 1);

        // Two receivers of one model on different links are not doubled.
        page.reset();
        startWith(fixture("nodouble", receiverGroup("RA", 4, 1, "01 00 01") + receiverGroup("RB", 8, 1, "01 00 02")));
        QVERIFY(!g_duplicateDevices);
        QCOMPARE(g_deviceButtons.size(), 2);
    }

    void cardsFollowPlugsAndOnlineState()
    {
        startWith(QString());
        QCOMPARE(g_shownDevices.size(), 2);
        QPointer<QWidget> oldCard = child<QWidget>("btn0");

        // Without the cable mouse the receiver's card is the only one.
        hidsim::plug("M2", false);
        settle();
        QCOMPARE(g_shownDevices.size(), 1);
        QCOMPARE(g_shownDevices[0].devicePath, pathOf("R1"));
        QVERIFY(!oldCard);
        QVERIFY(shown("UsbWifi0"));

        // Its mouse switched off: the next hover shows the offline state.
        hidsim::setOnline("M1", false);
        settle();
        DialogChange::updateDeviceIcon(0);
        QVERIFY(shown("label0"));
        QVERIFY(!shown("UsbWifi0"));

        QSignalSpy oneDevice(PostMsg::instance(), &PostMsg::SigJuestOneDevice);
        hidsim::plug("R1", false);
        settle();
        QVERIFY(g_shownDevices.isEmpty());
        QCOMPARE(stack()->count(), 0);
        QVERIFY(shown("label_3"));
        QVERIFY(shown("label_4"));
        QVERIFY(!shown("RightButton"));
        QCOMPARE(oneDevice.last().first().toBool(), false);

        hidsim::plug("R1", true);
        settle();
        QCOMPARE(g_deviceButtons.size(), 1);
        QVERIFY(!shown("label_4"));
    }

    void manyConfiguredModelsStayInsideTheCountTable()
    {
        // DeviceTotal beyond the 15 models the count table once had: the
        // unrecognised index 20 is counted like any other.
        useProgramFolderWithImages(0, 0);
        const QString ini = ConfigSettings::instance()->filePath();
        QFile f(ini);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QByteArray text = f.readAll();
        f.close();
        text.replace("DeviceTotal=2", "DeviceTotal=20");
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
        f.close();
        ConfigSettings::resetForTests();
        startWith(fixture("unknownmice", mouseGroup("MX", 3, true, true) + receiverGroup("RX", 4, 3, "01 00 09")));
        QCOMPARE(g_deviceTotal, 20);
        QCOMPARE(g_shownDevices.size(), 2);
        QCOMPARE(g_shownDevices[0].driveIndex, 20);
        QVERIFY(!g_duplicateDevices);
        QCOMPARE(g_deviceButtons.size(), 2);
    }

    // A device that tells no ids is listed as not answering, never as a
    // device the program is too old for; once the devices answer again the
    // list finds them anew by itself, without a plug event.
    void silentDevicesAreShownAsNotAnswering()
    {
        startWith(fixture("mute", receiverGroup("RZ", 4, 0, "05 00 01").replace("cid=0x21", "cid=0")
                                      + mouseGroup("MC", 1, true, true)));
        QCOMPARE(g_shownDevices.size(), 2);
        DeviceAllInfo r;
        r.devicePath = pathOf("RZ");
        hidsim::clearCalls();
        QVERIFY(DialogChange::identifyDevice(r));
        QCOMPARE(hidsim::countCalls("UsbFinderC_GetDeviceInfo"), 10);
        QCOMPARE(r.driveIndex, 2);
        QCOMPARE(int(r.isWired), 0);
        const QString silent = QStringLiteral("The device does not answer.");
        QCOMPARE(child<QLabel>("Unkonw1")->text(), silent);
        QVERIFY(shown("label1"));
        // Asked again, the silent device alone: while it stays silent
        // nothing is searched anew.
        hidsim::clearCalls();
        QTRY_VERIFY(hidsim::countCalls("UsbFinderC_GetDeviceInfo") > 0);
        QCOMPARE(hidsim::countCalls("UsbFinderC_FindHidDevicesByDefaultDeviceId"), 0);

        page.reset();
        startWith(QString());
        QCOMPARE(g_shownDevices.size(), 2);
        hidsim::failNextAnswers(1000);
        DialogChange::onUsbChanged();
        settle();
        QCOMPARE(g_shownDevices.size(), 2);
        for (const char *name : {"Unkonw0", "Unkonw1"})
            QCOMPARE(child<QLabel>(name)->text(), silent);
        QVERIFY(g_rateLabels.isEmpty());
        page->SlotAllLanguage(1);
        QCOMPARE(child<QLabel>("Unkonw1")->text(), QStringLiteral("设备没有响应。"));
        page->SlotAllLanguage(0);

        hidsim::failNextAnswers(0);
        QTRY_VERIFY(child<QLabel>("Unkonw0") && child<QLabel>("Unkonw0")->text().isEmpty());
        // Both are of model 1, both online.
        QCOMPARE(g_shownDevices.size(), 2);
        QCOMPARE(QSet<QString>({g_shownDevices[0].devicePath, g_shownDevices[1].devicePath}),
                 QSet<QString>({pathOf("R1"), pathOf("M2")}));
        for (const char *name : {"btn0", "btn1"})
            QCOMPARE(cardPicture(name), QStringLiteral("OnLine0.png"));
        QVERIFY(child<QLabel>("Unkonw1")->text().isEmpty());
        QCOMPARE(g_rateLabels.size(), 1);   // the 4K receiver's; a cable has none

        // Silent at a hover: the card keeps its model's picture, offline,
        // and is named again once the device answers.
        hidsim::failNextAnswers(1000);
        DialogChange::updateDeviceIcon(1);
        QCOMPARE(child<QLabel>("Unkonw1")->text(), silent);
        QCOMPARE(cardPicture("btn1"), QStringLiteral("DisOnlin0.png"));
        QVERIFY(shown("label1"));
        hidsim::failNextAnswers(0);
        QTRY_VERIFY(child<QLabel>("Unkonw1") && child<QLabel>("Unkonw1")->text().isEmpty());
        QCOMPARE(cardPicture("btn1"), QStringLiteral("OnLine0.png"));
    }

    // ---- Page state -------------------------------------------------------------

    void repairButtonFollowsTheFailureRecord()
    {
        RegistryKey(kRegistryKey).setValue("UpdateFailInfo", "211,4,33,1");
        startWith(QString());
        QVERIFY(shown("Repair"));
        QCOMPARE(child<QLabel>("label_3")->text(), g_offlineTipsText);
        QCOMPARE(child<QLabel>("label_2")->text(), g_offlineTipsText);
        QVERIFY(!g_offlineTipsText.isEmpty());

        PostMsg::instance()->postUpDateButton(true);
        QVERIFY(!shown("Repair"));
        QCOMPARE(child<QLabel>("label_3")->text(), langText(g_langDialogChange, 0, 1));
        QVERIFY(RegistryKey(kRegistryKey).contains("UpdateFailInfo"));

        // Enter: first closes the firmware notice, then opens the repair.
        PostMsg::instance()->postUpDateButton(false);
        repairDialog.reset(new UpDateRepair);
        g_updateRepairDialog = repairDialog.get();
        child<QWidget>("FindVer")->show();
        PostMsg::instance()->postEnterKey();
        QVERIFY(!shown("FindVer"));
        QVERIFY(!repairDialog->isVisible());
        PostMsg::instance()->postEnterKey();
        QVERIFY(repairDialog->isVisible());
        QVERIFY(repairDialog->isModal());
        repairDialog->close();

        RegistryKey(kRegistryKey).remove("UpdateFailInfo");
        page.reset();
        startWith(QString());
        QVERIFY(!shown("Repair"));
        QCOMPARE(child<QLabel>("label_3")->text(), langText(g_langDialogChange, 0, 1));
    }

    void languageChangeRewritesMarkerTooltips()
    {
        QDir().mkpath(userDataDir());
        startWith(QString());
        QVERIFY(!g_offlineMarkers.isEmpty());
        page->SlotAllLanguage(1);
        const QString expected = langText(g_langDialogChange, 1, 5) + "\n" + langText(g_langDialogChange, 1, 6);
        QCOMPARE(g_offlineMarkers[0]->toolTip(), expected);
        QCOMPARE(child<QLabel>("label")->text(), langText(g_langQuestionB, 1, 0));

        QMetaObject::invokeMethod(page.get(), "on_NoApear_clicked", Q_ARG(bool, true));
        QCOMPARE(MacroSettings::instance()->readString("FindNew", "IsShow"), QString("1"));
        QMetaObject::invokeMethod(page.get(), "on_NoApear_clicked", Q_ARG(bool, false));
        QCOMPARE(MacroSettings::instance()->readString("FindNew", "IsShow"), QString("0"));
    }

    // ---- Selection ---------------------------------------------------------------

    void cardOpensItsDevice()
    {
        startWith(fixture("three", receiverGroup("RA", 1, 1, "01 00 01") + receiverGroup("RB", 2, 1, "01 00 02")
                                       + receiverGroup("RC", 8, 2, "01 00 03")));
        QCOMPARE(g_shownDevices.size(), 3);
        PostMsg *hub = PostMsg::instance();
        QSignalSpy select(hub, &PostMsg::SigSelectMouseInfo);
        QSignalSpy labelB(hub, &PostMsg::SigLabelTextB);
        QSignalSpy mainDialog(hub, &PostMsg::SigChangeMainDialog);
        QSignalSpy mouseIndex(hub, &PostMsg::SigMouseIndex);
        QSignalSpy style(hub, &PostMsg::SigSetStyle);
        QSignalSpy chosen(hub, &PostMsg::SigSetver);

        // The pause before the Worker starts runs events (the window paints);
        // a second click is not taken then, and a device change waits until
        // the click has been handled.
        bool paused = false;
        bool changeHeld = false;
        QTimer::singleShot(0, this, [&] {
            paused = mainDialog.count() == 1 && g_devicePageActive == 0;
            hidsim::clearCalls();
            DialogChange::onUsbChanged();
            changeHeld = hidsim::countCalls("UsbFinderC_FindHidDevicesByDefaultDeviceId") == 0;
            clickCard(0);
        });
        clickCard(2);
        QVERIFY(paused);
        QVERIFY(changeHeld);
        QTRY_VERIFY(hidsim::countCalls("UsbFinderC_FindHidDevicesByDefaultDeviceId") > 0);
        QCOMPARE(select.count(), 1);
        QCOMPARE(select.first().first().value<DeviceAllInfo>().devicePath, pathOf("RC"));
        QCOMPARE(labelB.count(), 1);
        QCOMPARE(labelB.first().first().toString(), QString("v1.02"));
        QCOMPARE(mainDialog.count(), 1);
        QCOMPARE(mainDialog.first().first().toInt(), 1);
        QCOMPARE(g_devicePageActive, 1);
        QCOMPARE(int(g_workerReadPending), 1);
        QCOMPARE(mouseIndex.first().first().toInt(), 2);
        QCOMPARE(style.count(), 1);
        // The settings page forgets the versions of the device chosen before.
        QCOMPARE(chosen.value(0), QVariantList{6});
        // The model's colour set is the theme now.
        QCOMPARE(g_deviceMid, 2);
        QCOMPARE(g_themeSliderColor, ConfigSettings::instance()->readStringList("ColorSet2", "SliderColor"));
        QCOMPARE(g_themeMenuBorder, ConfigSettings::instance()->readString("ColorSet2", "MenuBorder"));
    }

    void unrecognisedDevicesAreNeverOpened()
    {
        // A mouse of an unknown model on its cable only rethemes.
        startWith(fixture("unknownmouse", mouseGroup("MX", 3, true, true)));
        QCOMPARE(g_shownDevices.size(), 1);
        QCOMPARE(g_shownDevices[0].driveIndex, g_deviceTotal);
        // The unrecognised single device is named by the second text.
        QCOMPARE(child<QLabel>("Unkonw0")->text(), QStringLiteral("Unknown device. Please update the program."));
        QVERIFY(g_shownDevices[0].isWired);
        PostMsg *hub = PostMsg::instance();
        QSignalSpy style(hub, &PostMsg::SigSetStyle);
        QSignalSpy mainDialog(hub, &PostMsg::SigChangeMainDialog);
        QSignalSpy mouseIndex(hub, &PostMsg::SigMouseIndex);
        QString opened;
        whenModal([&](QWidget *w) {
            opened = w->metaObject()->className();
            w->close();
        });
        clickCard(0);
        QCOMPARE(style.count(), 1);
        QCOMPARE(mouseIndex.first().first().toInt(), 1);   // no MID: the previous value
        QCOMPARE(mainDialog.count(), 0);
        QVERIFY(opened.isEmpty());
        for (const QPointer<QTimer> &poll : qAsConst(m_pollers))
            delete poll.data();
        page.reset();

        // An unknown receiver runs the check: no recorded mouse version,
        // so pairing opens; the device is not opened either way.
        startWith(fixture("unknownreceiver", receiverGroup("RX", 4, 3, "01 00 09")));
        QString pairPath;
        whenModal([&](QWidget *w) {
            opened = w->metaObject()->className();
            if (auto *m = qobject_cast<Match *>(w))
                pairPath = m->devicePath();
            w->close();
        });
        clickCard(0);
        QCOMPARE(opened, QString("Match"));
        QCOMPARE(pairPath, pathOf("RX"));
        QCOMPARE(mainDialog.count(), 0);
    }

    void twinWithoutMouseVersionPairsTheDeviceUnderCheck()
    {
        startWith(twinBench());
        QCOMPARE(g_shownDevices.size(), 2);
        QCOMPARE(g_shownDevices[0].devicePath, pathOf("R4"));
        QSignalSpy mainDialog(PostMsg::instance(), &PostMsg::SigChangeMainDialog);
        QString opened, pairPath;
        whenModal([&](QWidget *w) {
            opened = w->metaObject()->className();
            if (auto *m = qobject_cast<Match *>(w))
                pairPath = m->devicePath();
            w->close();
        });
        clickCard(0);
        QCOMPARE(opened, QString("Match"));
        QCOMPARE(pairPath, pathOf("R4"));
        QCOMPARE(g_pairDevice.devicePath, pathOf("R4"));
        QCOMPARE(int(g_pairWithStoredDevice), 1);
        QCOMPARE(mainDialog.count(), 0);

        // The online one of the two opens at once.
        clickCard(1);
        QCOMPARE(mainDialog.count(), 1);
    }

    void listRebuiltDuringQuestionKeepsTheClickedCard()
    {
        RegistryKey(kRegistryKey).setValue("MouseVer331", "v1.05");
        useProgramFolderWithImages(0, 0);
        startWith(twinBench());
        QPointer<QToolButton> clicked = page->findChild<QToolButton *>("btn0");
        QVERIFY(clicked);
        QStringList opened;
        bool rebuiltWhileOpen = false;
        std::function<void(QWidget *)> answer = [&](QWidget *w) {
            opened << w->metaObject()->className();
            if (auto *question = qobject_cast<RePair *>(w)) {
                // The clicked receiver is pulled: the list is rebuilt while
                // the question is open and entry 0 is another device now.
                hidsim::plug("R4", false);
                hidsim::waitIdle();
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                rebuiltWhileOpen = clicked && clicked->isHidden() && g_shownDevices.size() == 1
                                   && g_shownDevices[0].devicePath == pathOf("R8");
                whenModal(answer);
                question->findChild<QToolButton *>("OK")->click();
                return;
            }
            w->close();
        };
        whenModal(answer);
        clicked->click();
        QVERIFY(rebuiltWhileOpen);
        QCOMPARE(opened, QStringList({"RePair", "Match"}));
        // The copy taken at the click is paired, not whatever entry 0 is now.
        QCOMPARE(g_pairDevice.devicePath, pathOf("R4"));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!clicked);
        QCOMPARE(g_deviceButtons.size(), 1);
    }
};

QTEST_MAIN(TestDialogChange)
#include "tst_dialogchange.moc"
