// The key-entry dialogs: the combination, the single key, rapid fire and
// delay, driven as a user drives them (keys through the keyboard hook,
// clicks on their buttons).
#include "adddelaytime.h"
#include "addkey.h"
#include "firekey.h"
#include "groupkey.h"
#include "groupmaxthree.h"
#include "keyboardhook.h"
#include "languageloader.h"
#include "testsupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>
#include <QWindow>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// Turns a step's key name into the code the hook record carries. Names in the table map to their
// listed codes, and any other name falls back to the Unicode value of its first character, so "Q"
// gives 81 and "7" gives 55.
int vkOf(const QString &name)
{
    // "Shift" and "LShift" share one code, so the rows may name either. Every name here has more
    // than one character, so none of them could be reached through the first-character fallback.
    static const QMap<QString, int> named = {{"F1", 0x70},     {"Num+", 0x6B}, {"Shift", 0xA0}, {"Space", 0x20},
                                             {"Esc", 0x1B},    {"F12", 0x7B},  {"F13", 0x7C},   {"RAlt", 0xA5},
                                             {"LShift", 0xA0}, {"Left", 0x25}, {"Bslash", 0xDC}, {"Clear", 0x0C},
                                             {"LCtrl", 0xA2},  {"RCtrl", 0xA3}};
    return named.value(name, name.at(0).unicode());
}

// Feeds one key event straight into the low-level hook dispatch, as if the system had reported it.
// Only the key code is set, and `message` chooses press (kKeyMsgDown) or release (kKeyMsgUp).
void key(quintptr message, int vk)
{
    LowLevelKeyRecord r;
    r.vkCode = quint32(vk);
    dispatchLowLevelKey(kKeyHookAction, message, r);
}

// Brings a widget up and waits until it is the active window, since the clicks and typed keys that
// follow go to the window in front.
void showInFront(QWidget &w)
{
    w.show();
    w.activateWindow();
    // On failure, QVERIFY here leaves only this helper; the failure is still recorded, but the
    // calling test goes on.
    QVERIFY(QTest::qWaitForWindowActive(&w));
}

// Finds a dialog button by object name. The rows use "NewHong" for OK, "NewHong_2" for Cancel and
// "CloseButton" for the close button; a wrong name yields a null pointer.
QToolButton *button(QWidget &w, const char *name)
{
    return w.findChild<QToolButton *>(QLatin1String(name));
}

// Runs `d` modally and does `action` on it once it is in front; false when
// it was still open after two seconds (it is then closed).
bool execWith(QDialog &d, const std::function<void()> &action, int *result = nullptr)
{
    bool inTime = true;
    // A zero-delay shot fires only once exec() has started its event loop, so `action` runs while
    // the dialog is modal and in front.
    QTimer::singleShot(0, &d, [&] {
        QVERIFY(QTest::qWaitForWindowActive(&d));
        action();
    });
    // The guard timer ends a dialog still open after two seconds with result 0, so a dialog that
    // never closes fails the check instead of blocking the run.
    QTimer::singleShot(2000, &d, [&] {
        inTime = false;
        d.done(0);
    });
    // exec() returns the code passed to done(), accept() or reject(), and that code is handed back
    // through `result` when a pointer is given.
    const int r = d.exec();
    if (result)
        *result = r;
    return inTime;
}

} // namespace

// Each private slot is one test. A slot with a _data twin runs once per row of it, with init()
// before each run.
class TestKeyDialogs : public QObject
{
    Q_OBJECT

private slots:
    // Loads the language texts once for the whole run, so the dialogs have label and button texts
    // to show and textsFit can compare against the tables.
    void initTestCase()
    {
        LanguageLoader().LanguageTextLoader();
    }
    // Each test starts from default globals and no installed hooks, so a hook left by an earlier
    // dialog cannot take the keys of the next.
    void init()
    {
        resetAllGlobals();
        resetKeyHooks();
    }

    // Steps: a key name pressed and released, "@ms" the time it is pressed
    // at, "~" pressed and held.
    void combinationKeys_data()
    {
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QString>("line");
        QTest::newRow("three keys") << "Q W E" << "Q+W+E";
        QTest::newRow("a fourth starts over") << "Q W E R" << "R";
        QTest::newRow("pause over two seconds") << "A B@2100" << "B";
        QTest::newRow("within two seconds") << "A B@1900" << "A+B";
        QTest::newRow("held key once") << "A~ A~ A" << "A";
        QTest::newRow("a key already in") << "A B A" << "A+B";
        QTest::newRow("digit after F1") << "F1 1" << "F1+1";
        QTest::newRow("S after Space") << "Space S" << "Space+S";
        QTest::newRow("E after Esc") << "Esc E" << "Esc+E";
        QTest::newRow("Num+ is one key") << "Num+ A B" << "Num++A+B";
        QTest::newRow("Num+ then a fourth") << "Num+ A B C" << "C";
        QTest::newRow("modifier key names nothing") << "Shift A" << "A";
        QTest::newRow("nameless fourth empties") << "Q W E F13" << "";
        QTest::newRow("a modifier is a box, not a fourth key") << "Q W E Shift" << "Q+W+E";
    }
    void combinationKeys()
    {
        QFETCH(QString, steps);
        QFETCH(QString, line);
        GroupKey d;
        qint64 now = 0;
        // The dialog reads time from this clock, so "@ms" steps set the time exactly. In "A
        // B@1900", A is pressed at 0 and B at 1900, which is within two seconds and gives "A+B";
        // with B@2100 the line starts over at "B".
        d.setClock([&now] { return now; });
        showInFront(d);
        for (QString s : steps.split(' ')) {
            // Read before the '~' is removed. A held key gets a press and no release, so "A~ A~ A"
            // sends three presses of A and one release, and the line still shows A once.
            const bool held = s.endsWith('~');
            s.remove('~');
            if (s.contains('@')) {
                // The time after '@' holds for this step and every later one, because `now` is
                // never reset within a row.
                now = s.section('@', 1).toLongLong();
                s = s.section('@', 0, 0);
            }
            key(kKeyMsgDown, vkOf(s));
            if (!held)
                key(kKeyMsgUp, vkOf(s));
        }
        // The line is read straight from the dialog's "lineEdit" field. "Q W E F13" shows that a
        // fourth key with no name of its own empties the line instead of starting it over.
        QCOMPARE(d.findChild<QLineEdit *>("lineEdit")->text(), line);
    }

    void combinationResult_data()
    {
        QTest::addColumn<QString>("boxes");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("result");   // "notice": the at-most-three notice
        // Boxes and typed keys are counted together. Three boxes and A, or two boxes and two keys,
        // make four parts and bring the notice, while RAlt with Num+ and A make three and pass.
        QTest::newRow("boxes in fixed order") << "Ctrl Shift" << "A" << "Shift+Ctrl+A";
        QTest::newRow("right-hand boxes") << "RShift RCtrl" << "" << "Right Ctrl+Right Shift";
        QTest::newRow("nothing") << "" << "" << "";
        QTest::newRow("keys only") << "" << "Q W E" << "Q+W+E";
        QTest::newRow("Num+ counts once") << "RAlt" << "Num+ A" << "Right Alt+Num++A";
        QTest::newRow("three boxes and a key") << "Shift Ctrl Alt" << "A" << "notice";
        QTest::newRow("two boxes, two keys") << "Win RAlt" << "A B" << "notice";
        QTest::newRow("modifiers typed tick their boxes") << "" << "LCtrl LShift A" << "Shift+Ctrl+A";
        QTest::newRow("right-hand modifiers typed") << "" << "RAlt RCtrl Z" << "Right Ctrl+Right Alt+Z";
        QTest::newRow("typed modifiers count") << "Alt" << "LCtrl LShift A" << "notice";
    }
    void combinationResult()
    {
        QFETCH(QString, boxes);
        QFETCH(QString, keys);
        QFETCH(QString, result);
        GroupKey d;
        showInFront(d);
        // Boxes are found by object name, so each name in the rows must match a check box in the
        // dialog.
        for (const QString &b : boxes.split(' ', Qt::SkipEmptyParts))
            d.findChild<QCheckBox *>(b)->setChecked(true);
        for (const QString &k : keys.split(' ', Qt::SkipEmptyParts)) {
            key(kKeyMsgDown, vkOf(k));
            key(kKeyMsgUp, vkOf(k));
        }
        bool noticeShown = false;
        // Polls every 5 ms from before the OK click, so it also runs while that click is still
        // being handled. Once the active modal widget is the notice, it checks that the notice's
        // window is parented to the dialog's window, then closes it with the notice's own
        // "NewHong" button.
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (QWidget *notice = qobject_cast<GroupMaxThree *>(QApplication::activeModalWidget())) {
                poll.stop();
                noticeShown = notice->windowHandle()->transientParent() == d.windowHandle();
                QTest::mouseClick(button(*notice, "NewHong"), Qt::LeftButton);
            }
        });
        poll.start(5);
        QTest::mouseClick(button(d, "NewHong"), Qt::LeftButton);
        // noticeShown is true only when the notice appeared on top of the combination dialog, so a
        // notice parented elsewhere also fails this check.
        QCOMPARE(noticeShown, result == "notice");
        if (noticeShown) {
            // The dialog stays open with an empty line and still hears keys.
            QVERIFY(d.isVisible());
            QVERIFY(!d.m_accepted);
            QVERIFY(QTest::qWaitForWindowActive(&d));
            key(kKeyMsgDown, 'Z');
            QCOMPARE(d.findChild<QLineEdit *>("lineEdit")->text(), QStringLiteral("Z"));
        } else {
            // On a plain OK the dialog closes accepted with its result text, and its hook handle
            // is released.
            QVERIFY(!d.isVisible());
            QCOMPARE(int(d.m_accepted), 1);
            QCOMPARE(d.m_resultText, result);
            QVERIFY(!g_groupKeyHookHandle);
        }
    }

    // A key typed in the window reaches the line once, through the hook;
    // Escape is a key to enter, not a way out, nor Space one to tick a box.
    void typedKeysEnterOnce()
    {
        GroupKey group;
        showInFront(group);
        auto *shift = group.findChild<QCheckBox *>("Shift");
        // Each click lands 8 pixels from the left edge, on the box's indicator. Two clicks leave
        // Shift unticked with focus on it, so a Space that ticked the focused box would show in
        // the check below.
        for (int click = 0; click < 2; ++click)   // ticked and unticked again
            QTest::mouseClick(shift, Qt::LeftButton, {}, QPoint(8, shift->height() / 2));
        // These go through the window rather than straight to the hook. Q, Escape and Space fill
        // three places, Tab is a fourth and starts the line over, and the last Space is then
        // added, giving "Tab+Space".
        for (const Qt::Key typed : {Qt::Key_Q, Qt::Key_Escape, Qt::Key_Space, Qt::Key_Tab, Qt::Key_Space})
            QTest::keyClick(group.windowHandle(), typed);
        QCOMPARE(group.findChild<QLineEdit *>("lineEdit")->text(), QStringLiteral("Tab+Space"));   // Tab the fourth key
        for (QCheckBox *box : group.findChildren<QCheckBox *>())
            QVERIFY2(!box->isChecked(), qPrintable(box->objectName()));
        QVERIFY(group.isVisible());
        group.close();

        // The single-key dialog keeps only the last key: W shows at once, and after Escape, Tab
        // and Space the name is Space with the dialog still open.
        addKey single;
        showInFront(single);
        QTest::keyClick(single.windowHandle(), Qt::Key_W);
        QCOMPARE(single.findChild<QLineEdit *>("lineEdit")->text(), QStringLiteral("W"));
        for (const Qt::Key typed : {Qt::Key_Escape, Qt::Key_Tab, Qt::Key_Space})
            QTest::keyClick(single.windowHandle(), typed);
        QVERIFY(single.isVisible());
        QCOMPARE(single.m_keyName, QStringLiteral("Space"));
    }

    // F10 and the keys pressed with Alt held are keys to enter like any
    // other, and Alt ticks its box.
    void systemKeys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("alt");
        QTest::addColumn<QString>("combination");   // the combination dialog's result
        QTest::addColumn<QString>("single");        // the single-key dialog's name while held
        QTest::newRow("F10") << int(Qt::Key_F10) << false << "F10" << "F10";
        QTest::newRow("Alt+A") << int(Qt::Key_A) << true << "Alt+A" << "A";
        QTest::newRow("Alt+F4") << int(Qt::Key_F4) << true << "Alt+F4" << "F4";
    }
    void systemKeys()
    {
        QFETCH(int, key);
        QFETCH(bool, alt);
        QFETCH(QString, combination);
        QFETCH(QString, single);
        // With Alt held, QTest sends the key with the Alt modifier. The combination dialog must
        // tick its Alt box from it, so "Alt+A" comes out as a box plus a key.
        const Qt::KeyboardModifiers held = alt ? Qt::AltModifier : Qt::NoModifier;
        GroupKey group;
        showInFront(group);
        QTest::keyClick(group.windowHandle(), Qt::Key(key), held);
        QTest::mouseClick(button(group, "NewHong"), Qt::LeftButton);
        QCOMPARE(group.m_resultText, combination);

        addKey one;
        showInFront(one);
        // The single-key name is read between press and release, so it shows the key itself
        // without Alt. After the release the dialog must still be open, including after Alt+F4.
        QTest::keyPress(one.windowHandle(), Qt::Key(key), held);
        QCOMPARE(one.m_keyName, single);
        QTest::keyRelease(one.windowHandle(), Qt::Key(key), held);
        QVERIFY(one.isVisible());
    }

    void singleKeyNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("shown");
        // These names are shown as they stand; the rows below cover names the dialog shows
        // differently or not at all.
        for (const char *same : {"A", "7", "LShift", "RAlt", "Esc", "F12", "Num+"})
            QTest::newRow(same) << same << same;
        QTest::newRow("arrow") << "Left" << "←";
        QTest::newRow("backslash") << "Bslash" << "\\";
        QTest::newRow("F13") << "F13" << "";
        QTest::newRow("keypad 5 without Num Lock") << "Clear" << "";
    }
    void singleKeyNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, shown);
        addKey d;
        showInFront(d);
        auto *line = d.findChild<QLineEdit *>("lineEdit");
        QTest::keyClicks(line, "x");   // typed into the field past the hook: removed at once
        QCOMPARE(line->text(), QString());
        // Q is pressed first and never released, so a key that shows nothing must also clear Q's
        // name rather than leave it. For F13 and Clear, both the line and m_keyName end empty.
        key(kKeyMsgDown, 'Q');
        key(kKeyMsgDown, vkOf(name));
        key(kKeyMsgUp, vkOf(name));
        QCOMPARE(d.findChild<QLineEdit *>("lineEdit")->text(), shown);
        QCOMPARE(d.m_keyName, shown);
    }

    // Every way out ends the hook; only OK accepts. A dialog that is gone
    // hears nothing, even through a callback copied while it lived.
    void singleKeyEndings_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("result");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("OK") << "NewHong" << int(QDialog::Accepted) << true;
        QTest::newRow("Cancel") << "NewHong_2" << int(QDialog::Rejected) << false;
        QTest::newRow("close button") << "CloseButton" << int(QDialog::Rejected) << false;
        QTest::newRow("window closed") << "" << int(QDialog::Rejected) << false;
    }
    void singleKeyEndings()
    {
        QFETCH(QString, how);
        QFETCH(int, result);
        QFETCH(bool, accepted);
        // Held on the heap so the object can still be read after exec() has returned and the
        // dialog has closed.
        std::unique_ptr<addKey> d(new addKey);
        int r = -1;
        // K is pressed before every way out, so the name kept afterwards shows that Cancel and
        // closing keep the last key name even though they do not accept.
        QVERIFY(execWith(*d, [&] {
            key(kKeyMsgDown, 'K');
            if (how.isEmpty())
                d->close();
            else
                QTest::mouseClick(button(*d, how.toLatin1().constData()), Qt::LeftButton);
        }, &r));
        QCOMPARE(r, result);
        QCOMPARE(d->m_accepted, accepted);
        QCOMPARE(d->m_keyName, QStringLiteral("K"));
        // The hook handle and its callback must both be cleared on every ending, OK included.
        QVERIFY(!g_addKeyHookHandle);
        QVERIFY(!g_addKeyHookCallback);

        // A copy of the group dialog's hook callback, taken while the dialog lives. The dialog is
        // built and destroyed without being shown, so only its constructor and destructor touch
        // the hook.
        KeyHookCallback stale;
        {
            GroupKey gone;   // never shown, never closed
            stale = g_groupKeyHookCallback;
        }
        QVERIFY(!g_groupKeyHookHandle);
        QVERIFY(!g_groupKeyHookCallback);
        // Calling the copy after the dialog is destroyed must return without reaching the freed
        // dialog.
        stale(0x41, true, false);   // reaches nothing
    }

    void rapidFire_data()
    {
        QTest::addColumn<int>("presetCount");
        QTest::addColumn<int>("presetInterval");
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("count");      // after the dialog
        QTest::addColumn<int>("interval");
        QTest::newRow("presets kept") << 2 << 40 << "NewHong" << 2 << 40;
        QTest::newRow("count 0 is a choice") << 0 << 255 << "NewHong" << 0 << 255;
        // These rows show the kept ranges: count runs from 0 to 3 and interval from 10 to 255. So
        // 5 and 300 become 3 and 255, and -1 and 5 become 0 and 10.
        QTest::newRow("clamped high") << 5 << 300 << "NewHong" << 3 << 255;
        QTest::newRow("clamped low") << -1 << 5 << "NewHong" << 0 << 10;
        // Cancel and close leave count and interval at 3 and 10, not at the presets set before
        // exec(), so presets take effect only when OK accepts.
        QTest::newRow("cancel keeps start values") << 1 << 99 << "NewHong_2" << 3 << 10;
        QTest::newRow("close keeps start values") << 1 << 99 << "CloseButton" << 3 << 10;
    }
    void rapidFire()
    {
        QFETCH(int, presetCount);
        QFETCH(int, presetInterval);
        QFETCH(QString, how);
        QFETCH(int, count);
        QFETCH(int, interval);
        FireKey d;
        // The fire-key dialog must open at exactly 406 by 170, checked before any preset is set.
        QCOMPARE(d.size(), QSize(406, 170));
        d.setCount(presetCount);
        d.setInterval(presetInterval);
        QVERIFY(execWith(d, [&] { QTest::mouseClick(button(d, how.toLatin1().constData()), Qt::LeftButton); }));
        QCOMPARE(d.accepted, how == "NewHong");
        QCOMPARE(d.count, count);
        QCOMPARE(d.interval, interval);
    }

    void delay_data()
    {
        QTest::addColumn<QString>("preset");   // null: no preset
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("accepted");
        QTest::addColumn<int>("value");
        QTest::newRow("start value") << QString() << "NewHong" << 1 << 10;
        QTest::newRow("row value") << "250" << "NewHong" << 1 << 250;
        QTest::newRow("zero") << "0" << "NewHong" << 1 << 0;
        QTest::newRow("above the range") << "70000" << "NewHong" << 1 << 65535;
        QTest::newRow("far above the range") << "99999999999" << "NewHong" << 1 << 65535;
        // "1O" ends in the letter O, not a zero; text that does not read as a number gives 0 on
        // OK.
        QTest::newRow("not a number") << "1O" << "NewHong" << 1 << 0;
        // Cancel and close leave m_accepted and m_value at 0, whatever was preset.
        QTest::newRow("cancel") << "250" << "NewHong_2" << 0 << 0;
        QTest::newRow("close") << "250" << "CloseButton" << 0 << 0;
    }
    void delay()
    {
        QFETCH(QString, preset);
        QFETCH(QString, how);
        QFETCH(int, accepted);
        QFETCH(int, value);
        AddDelayTime d;
        // A null preset leaves the field at its start value, which the first row expects to be 10.
        if (!preset.isNull())
            d.setValueText(preset);
        QVERIFY(execWith(d, [&] { QTest::mouseClick(button(d, how.toLatin1().constData()), Qt::LeftButton); }));
        QCOMPARE(int(d.m_accepted), accepted);
        QCOMPARE(d.m_value, value);
    }

    // The shipped texts in both languages, and none cut by its widget. With
    // QUZ_SHOT_DIR set, each dialog is also saved as a picture.
    void textsFit_data()
    {
        QTest::addColumn<int>("language");
        QTest::newRow("English") << 0;
        QTest::newRow("Chinese") << 1;
    }
    void textsFit()
    {
        QFETCH(int, language);
        // The language index is set before the dialogs are built, so each dialog takes its texts
        // in that language.
        g_language = language;
        // The dialogs open on the device page, after a device's colours came.
        g_themeLinEditColor = QStringList({"32", "36", "44"});
        // All four dialogs are built up front and live until the test ends. Index 2 is the
        // fire-key dialog and index 3 the delay dialog, and both are read again after the loop.
        std::vector<std::unique_ptr<QDialog>> dialogs;
        dialogs.emplace_back(new GroupKey);
        dialogs.emplace_back(new addKey);
        dialogs.emplace_back(new FireKey);
        dialogs.emplace_back(new AddDelayTime);
        const QString shots = qEnvironmentVariable("QUZ_SHOT_DIR");
        for (auto &d : dialogs) {
            d->show();
            QVERIFY(QTest::qWaitForWindowExposed(d.get()));
            QVERIFY(!d->findChild<QLabel *>("label")->text().isEmpty());
            // Every dialog's OK button carries text 2 of the Question page in the chosen language.
            QCOMPARE(button(*d, "NewHong")->text(), langText(g_langQuestion, language, 2));
            // Each child is measured against its own width. Unwrapped label texts and button texts
            // must fit, wrapped labels are skipped, and other widgets give empty text, which
            // always fits.
            for (QWidget *w : d->findChildren<QWidget *>()) {
                QString text;
                if (auto *l = qobject_cast<QLabel *>(w))
                    text = l->wordWrap() ? QString() : l->text();
                else if (auto *b = qobject_cast<QAbstractButton *>(w))
                    text = b->text();
                // A check box gives 20 pixels to its indicator, so its text gets that much less
                // room.
                const int room = qobject_cast<QCheckBox *>(w) ? w->width() - 20 : w->width();
                QVERIFY2(w->fontMetrics().horizontalAdvance(text) <= room,
                         qPrintable(d->objectName() + "/" + w->objectName() + ": " + text));
            }
            // Each picture is named after the dialog's object name and the language index, so
            // there is one file per dialog and language.
            if (!shots.isEmpty())
                d->grab().save(shots + "/" + d->objectName() + "-" + QString::number(language) + ".png");
        }
        // The fire-key dialog's label_2 must show text 1 of the FireKey page, and the delay
        // dialog's Cancel text 3 of the Question page.
        QCOMPARE(dialogs[2]->findChild<QLabel *>("label_2")->text(), langText(g_langFireKey, language, 1));
        QCOMPARE(button(*dialogs[3], "NewHong_2")->text(), langText(g_langQuestion, language, 3));
    }
};

// QTEST_MAIN builds the application object the widgets need and runs the private slots in
// declaration order.
QTEST_MAIN(TestKeyDialogs)
#include "tst_keydialogs.moc"
