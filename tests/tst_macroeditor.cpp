// The macro editor of the device page as a user meets it: the macro list and
// its files, choosing and saving a macro, editing its events, device copies
// arriving meanwhile, exchange files, the list's menu and the chooser.
//
// Most tests play a script of user steps against the page; the modal
// dialogs the steps open are answered from the script, and every dialog
// that showed is logged.

#include "buttoninterface.h"
#include "devicestate.h"
#include "dialoganswers.h"
#include "dialogmain.h"
#include "globals.h"
#include "hidusb_sim.h"
#include "keyboardhook.h"
#include "languageloader.h"
#include "macroeditorshared.h"
#include "macroexchange.h"
#include "macroexchangedialog.h"
#include "macrokeys.h"
#include "macrolist.h"
#include "postmsg.h"
#include "testsupport.h"

#include <HIDUsb.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <memory>

namespace {

// The folder the page reads its macro list from and writes macro files to. init removes all of
// userDataDir before each test, so every test starts with no macro files.
QString macroFolder()
{
    return userDataDir() + "/usersetting/MacroPage";
}

// File texts are written with "|" for each CR LF line end.
QByteArray fileText(const QString &lines)
{
    // An empty text stays empty, so an entry such as "m.ini=" writes a file of zero bytes.
    return QString(lines).replace("|", "\r\n").toUtf8();
}

// Each entry is "name=text". The name is everything before the first '=' and the text is
// everything after it, so the text may itself contain '='. A file that cannot be opened is skipped
// without any report.
void putFiles(const QStringList &files)
{
    // mkpath also creates the parent folders, which init has just removed.
    QDir().mkpath(macroFolder());
    for (const QString &f : files) {
        QFile file(macroFolder() + "/" + f.section('=', 0, 0));
        if (file.open(QIODevice::WriteOnly))
            file.write(fileText(f.section('=', 1)));
    }
}

// The folder as "name=text", line ends shown as "|".
QStringList folderFiles()
{
    QStringList out;
    // The names are sorted (QDir::Name), so the expected lists in the tables are in name order,
    // not in the order the files were created.
    for (const QString &name : QDir(macroFolder()).entryList(QDir::Files, QDir::Name)) {
        QFile f(macroFolder() + "/" + name);
        // The result of open is not checked. A file that cannot be read shows as "name=" because
        // readAll then returns nothing.
        f.open(QIODevice::ReadOnly);
        // This is the reverse of fileText. A file written with bare LF line ends keeps its "\n" in
        // the result instead of a "|".
        out << name + "=" + QString::fromUtf8(f.readAll()).replace("\r\n", "|");
    }
    return out;
}

// Gives the item texts in list order, which is what the user sees from top to bottom.
QStringList rowsOf(const QListWidget *list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

} // namespace

class TestMacroEditor : public QObject
{
    Q_OBJECT

private:
    // Held so that each openPage can destroy the old page before it builds a new one. At most one
    // page exists at a time.
    std::unique_ptr<Buttoninterface> page;
    // The answerer serves queued answers to modal dialogs and logs what they showed. answers and
    // shown below are references into it, and refusalsSayWhy also reads its said list.
    DialogAnswerer answerer;
    QStringList &answers = answerer.answers;   // "Class=answer", taken in order by the dialog of that class
    QStringList &shown = answerer.shown;       // every dialog and menu that showed
    // Filled by the PostMsg connections made in initTestCase, in the forms "update <name> <n>",
    // "rename <old> <new>" and "unbind <name>". init clears it.
    QStringList hub;       // what the editor told the rest of the program

    // A missing object name stops the whole run through qFatal, not just the current test. Every
    // step after it would be looking up widgets that do not exist.
    template <typename T> T *child(const QString &name) const
    {
        T *w = page->findChild<T *>(name);
        if (!w)
            qFatal("no child %s", qPrintable(name));
        return w;
    }
    QListWidget *macros() const { return child<QListWidget>("listWidgetHong"); }
    QListWidget *events() const { return child<QListWidget>("listWidgetKey"); }

    // The old page is destroyed before the files are written. The new page reads the folder while
    // it is built, so its list shows exactly the files given here.
    void openPage(const QStringList &files)
    {
        page.reset();
        putFiles(files);
        page.reset(new Buttoninterface);
        // Language 0 gives the English texts that the tables expect unless a "lang" step changes
        // it.
        page->SlotAllLanguage(0);
        page->show();
        // The page must be the active window so that the key clicks and focus changes in the steps
        // reach it.
        QApplication::setActiveWindow(page.get());
        QVERIFY(QTest::qWaitForWindowActive(page.get()));
    }

    QAbstractButton *rowButton(QListWidget *list, int row, const char *name) const
    {
        // Row buttons belong to the widget set on each list item. A row without such a widget
        // gives nullptr, and so does a name that has no button.
        QWidget *w = list->itemWidget(list->item(row));
        return w ? w->findChild<QAbstractButton *>(QString::fromLatin1(name)) : nullptr;
    }
    int macroRow(const QString &name) const
    {
        // Gives -1 when no row has that name. The "menu" step uses this to aim at empty space when
        // its name is "-".
        const QStringList rows = rowsOf(macros());
        return rows.indexOf(name);
    }

    // One user step; see the tables for the words.
    void step(const QString &s)
    {
        // Words are split on single spaces, so macro names in steps cannot contain spaces. A
        // missing word reads as an empty string through value(), which many steps use as a
        // cancelling answer.
        const QStringList w = s.split(' ');
        const QString &verb = w.at(0);
        const QString arg = w.value(1);
        if (verb == "click") {
            // Clicks the centre of the row through the viewport, so the list's own mouse handling
            // runs. setCurrentRow would skip that handling.
            const QRect r = macros()->visualItemRect(macros()->item(macroRow(arg)));
            QTest::mouseClick(macros()->viewport(), Qt::LeftButton, {}, r.center());
        } else if (verb == "new") {
            // The answer is queued before the click, because the dialog opens modally inside
            // click() and takes its answer from the queue. "new" with no name queues an empty
            // answer, which the "create: cancelled" row expects to create nothing.
            answers << "QuestionDialog=" + arg;
            child<QAbstractButton>("NewHong")->click();
        } else if (verb == "rename") {   // rename <row> <new name>
            answers << "QuestionDialog=" + w.value(2);
            rowButton(macros(), macroRow(arg), "toolButton_2")->click();
        } else if (verb == "delete") {   // delete <row> yes|no
            // "ok" confirms the delete. Any other third word queues an empty answer, which
            // declines it.
            answers << "DeleteConfirm=" + (w.value(2) == "yes" ? QString("ok") : QString());
            rowButton(macros(), macroRow(arg), "toolButton_3")->click();
        } else if (verb == "choose") {   // choose <entry> [virtual key, hex]
            // Without a key the addKey dialog gets an empty answer. The "the key dialog cancelled"
            // row expects the rows to stay unchanged in that case.
            answers << "addKey=" + w.value(2);
            chooseEntry(child<QComboBox>("ChooseEvent"), arg.toInt());
        } else if (verb == "left" || verb == "right" || verb == "mid") {
            // The table rows show these buttons inserting a press and a release of that mouse
            // button after the current row, or at the end when no row is current.
            const QString name = verb == "left" ? "LeftButton_2" : verb == "right" ? "RightButton_2" : "MidButton_2";
            child<QAbstractButton>(name)->click();
        } else if (verb == "down") {   // the down arrow in the macro list
            // Focus goes to the macro list first, so that the key press moves the list's current
            // row.
            macros()->setFocus();
            QTest::keyClick(macros(), Qt::Key_Down);
        } else if (verb == "elsewhere") {   // the keyboard focus away from the lists
            // Used to show that a row's own button still acts on its own row while the keyboard
            // focus is elsewhere.
            child<QWidget>("NumberEdit")->setFocus();
        } else if (verb == "current") {
            // Sets the current event row directly. The press and pair inserts then go after this
            // row.
            events()->setCurrentRow(arg.toInt());
        } else if (verb == "delay") {   // delay <row> <ms>: the row's delay button
            // The delay dialog gets the number of milliseconds as its answer.
            answers << "AddDelayTime=" + w.value(2);
            rowButton(events(), arg.toInt(), "toolButton_4")->click();
        } else if (verb == "key") {   // key <row> <virtual key>: the row's key button
            // The table rows expect the key given here to replace the key of the matching other
            // half of the stroke as well.
            answers << "addKey=" + w.value(2);
            rowButton(events(), arg.toInt(), "toolButton_2")->click();
        } else if (verb == "drop") {
            rowButton(events(), arg.toInt(), "toolButton_3")->click();
        } else if (verb == "loop") {
            // The loop modes 254, 255 and 253 each have their own box. Any other word clicks the
            // count box, and the count itself is set with the "count" step.
            const char *box = arg == "254" ? "ReUntilLoose" : arg == "255" ? "ReUntilClick"
                              : arg == "253" ? "ReUntilClick_2" : "ReNumber";
            child<QAbstractButton>(box)->click();
        } else if (verb == "count") {
            // Setting the spin box directly fires its change handling just as typing would. The
            // tables expect a count of 0 to be shown as 1.
            child<QSpinBox>("NumberEdit")->setValue(arg.toInt());
        } else if (verb == "save") {
            child<QAbstractButton>("Save")->click();
        } else if (verb == "lang") {   // the frame's language box
            switchLanguage(arg.toInt());
        } else if (verb == "device") {   // device <name> <file text>: a device copy was written
            // section(' ', 2) keeps the rest of the step, spaces included, as the file text. The
            // file is written before the page is told about it, because the page reads the file
            // when it is told.
            putFiles({arg + ".ini=" + s.section(QLatin1Char(' '), 2)});
            page->macroArrivedFromDevice(arg);
        } else if (verb == "recording") {
            // Sets the global recording flag directly, without a keyboard hook. This gives the
            // refusals that depend on the flag without starting a real recording.
            g_macroRecording = u8(arg.toInt());
        } else if (verb == "menu") {   // menu <row name or -> <entry, 1-based>
            // The menu answer is the 1-based position of the entry to choose. For a row the
            // entries are Export, Rename, Delete, New, Import; for empty space they are New,
            // Import.
            answers << "menu=" + w.value(2);
            const int row = macroRow(arg);
            // With no row, the point is 5 pixels in from the bottom-left corner of the viewport.
            // This only lands on empty space while the rows do not fill the list, and the
            // four-macros row shows that they can.
            const QPoint at = row < 0 ? QPoint(5, macros()->viewport()->height() - 5)
                                      : macros()->visualItemRect(macros()->item(row)).center();
            // The slot is called by name, so this step breaks if the page's slot is renamed.
            QMetaObject::invokeMethod(page.get(), "on_listWidgetHong_customContextMenuRequested",
                                      Q_ARG(QPoint, at));
        } else if (verb == "exchange") {   // exchange <file> <loop> <rows>: an exchange file of "A" presses
            // Builds the given number of rows, each the row that macroRowForName gives for "A".
            // The 75-row case checks that an import takes no more than 70 of them.
            MacroRows rows(w.value(3).toInt(), macroRowForName("A", false, MouseButtonNames()));
            // Exchange files live in the home folder. This keeps them outside the macro folder,
            // which a "wipe" step removes.
            QFile f(QDir::homePath() + "/" + arg);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(macroExchangeBytes("k", w.value(2), rows, QIcon(), QIcon()));
        } else if (verb == "file") {   // file <path>: the answer of the next file question
            // "-" gives an empty path. Any other word is a file name in the home folder.
            const QString path = arg == "-" ? QString() : QDir::homePath() + "/" + arg;
            // The same path is returned whatever the bool argument is, and for every question
            // until the function is replaced. init and cleanup reset it to nullptr.
            setExchangeFileQuestion([path](bool) { return path; });
        } else if (verb == "typed") {   // typed [name]: typed into the next file dialog, or it is cancelled
            // With no function set, the real file dialog opens and is answered from the queue. An
            // empty name cancels it, as the "question cancelled" row expects.
            setExchangeFileQuestion(nullptr);
            answers << "QFileDialog=" + arg;
        } else if (verb == "put") {   // put <name> <file text>: a file the list does not know
            // The page already exists, so its list does not gain a row for this file.
            putFiles({arg + ".ini=" + s.section(QLatin1Char(' '), 2)});
        } else if (verb == "rm") {   // rm <name>: its file gone behind the list's back
            QFile::remove(macroFolder() + "/" + arg + ".ini");
        } else if (verb == "answer") {   // answer <Class=answer>: for a dialog opened later
            answers << arg;
        } else if (verb == "wipe") {   // another computer: the macro folder emptied
            // Empties the macro folder and builds a new page, as a second computer would see it.
            // Files in the home folder survive, so an export can then be imported.
            QDir(macroFolder()).removeRecursively();
            openPage({});
        } else {
            // Fails the test with the unknown step shown in the message.
            QFAIL(qPrintable("unknown step " + s));
        }
    }

    void play(const QStringList &steps)
    {
        for (const QString &s : steps)
            step(s);
    }

    // The editor's rows: name, v for a press or ^ for a release, delay.
    QStringList eventRows() const
    {
        // The delay is shown as stored, for example "10ms". A row reads "A v 10ms" for a press and
        // "A ^ 25ms" for a release.
        QStringList out;
        for (const MacroRow &r : page->eventRows())
            out << r.name + (r.release ? " ^ " : " v ") + r.delay;
        return out;
    }
    QString loopShown() const
    {
        // " save" is added while the Save button is visible, which the tests treat as an edit
        // still waiting to be saved. For example, a count edited to 9 reads "9 save".
        return page->loopModeText() + (child<QWidget>("Save")->isVisible() ? " save" : "");
    }

private slots:
    void initTestCase()
    {
        // Loads the language tables once for the whole run. langText reads from them in several
        // tests.
        LanguageLoader().LanguageTextLoader();
        PostMsg *h = PostMsg::instance();
        // These connections stay for the whole run. Only hub is cleared between tests.
        connect(h, &PostMsg::SigUpDataMacro, this, [this](QString n, int i) { hub << QString("update %1 %2").arg(n).arg(i); });
        connect(h, &PostMsg::SigMacroRename, this, [this](QString a, QString b) { hub << "rename " + a + " " + b; });
        connect(h, &PostMsg::SigDeleteMacroButton, this, [this](QString n) { hub << "unbind " + n; });
    }
    void init()
    {
        // Puts the simulated device back to its starting state, clears the recording flag and
        // enables UI writes before any page is built.
        resetDeviceBench();
        g_macroRecording = 0;
        g_uiWriteEnabled = 1;
        QDir(userDataDir()).removeRecursively();
        // Answers left over from a failed test must not be served to dialogs in the next one.
        answers.clear();
        shown.clear();
        answerer.said.clear();
        hub.clear();
        setExchangeFileQuestion(nullptr);
    }
    void cleanup()
    {
        // The USB watching and the server are stopped, and the simulated HID is left idle, before
        // the page is destroyed.
        StopUsbChanged();
        UsbServer_Exit();
        hidsim::waitIdle();
        page.reset();
        setExchangeFileQuestion(nullptr);
        // Widgets queued with deleteLater are deleted now, before the next test builds its page.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Creating, renaming and deleting macros: the folder, the list, what
    // the rest of the program is told and which dialogs showed.
    void listOperationsKeepFilesAndRowsTogether_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("folder");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QStringList>("told");
        QTest::addColumn<QStringList>("dialogs");
        // File a holds loop mode 1 and one event; file b holds only loop mode 254 and no events.
        const QStringList ab = {"a.ini=1|0x04 1 0|10ms|", "b.ini=254|"};
        // The new macro gets an empty file, and its row is added at the end of the list.
        QTest::newRow("create: an empty file, shown") << ab << QStringList{"new m"}
            << QStringList{"a.ini=1|0x04 1 0|10ms|", "b.ini=254|", "m.ini="} << QStringList{"a", "b", "m"}
            << QStringList() << QStringList{"QuestionDialog"};
        // A name already in the list is refused with the SameMacro notice, and the folder is left
        // as it was.
        QTest::newRow("create: a listed name") << ab << QStringList{"new b"} << ab << QStringList{"a", "b"}
            << QStringList() << QStringList{"QuestionDialog", "SameMacro"};
        // The folder has c.ini but the list has no c row. Creating c is still refused, and the
        // existing file keeps its text "7|".
        QTest::newRow("create: a file the list lacks is kept") << ab << QStringList{"put c 7|", "new c"}
            << QStringList{"a.ini=1|0x04 1 0|10ms|", "b.ini=254|", "c.ini=7|"} << QStringList{"a", "b"}
            << QStringList() << QStringList{"QuestionDialog", "SameMacro"};
        QTest::newRow("create: cancelled") << ab << QStringList{"new"} << ab << QStringList{"a", "b"} << QStringList()
                                           << QStringList{"QuestionDialog"};
        // While recording, the ExeIsRun notice shows instead of the name question.
        QTest::newRow("create while recording") << ab << QStringList{"recording 1", "new m"} << ab
            << QStringList{"a", "b"} << QStringList() << QStringList{"ExeIsRun"};
        // Renaming keeps the row in its place, renames the file with its text unchanged, and tells
        // the rest of the program "rename a z".
        QTest::newRow("rename moves the file") << ab << QStringList{"rename a z"}
            << QStringList{"b.ini=254|", "z.ini=1|0x04 1 0|10ms|"} << QStringList{"z", "b"}
            << QStringList{"rename a z"} << QStringList{"QuestionDialog"};
        QTest::newRow("rename to its own name") << ab << QStringList{"rename a a"} << ab << QStringList{"a", "b"}
            << QStringList() << QStringList{"QuestionDialog", "SameMacro"};
        // When the file has already gone, the rename changes nothing and shows no notice.
        QTest::newRow("rename without a file") << ab << QStringList{"rm a", "rename a z"} << QStringList{"b.ini=254|"}
            << QStringList{"a", "b"} << QStringList() << QStringList{"QuestionDialog"};
        // The rest of the program is told to unbind the macro under the name "Macro-" followed by
        // the macro's name.
        QTest::newRow("delete confirmed") << ab << QStringList{"click a", "delete a yes"} << QStringList{"b.ini=254|"}
            << QStringList{"b"} << QStringList{"unbind Macro-a"} << QStringList{"DeleteConfirm"};
        QTest::newRow("delete declined") << ab << QStringList{"delete b no"} << ab << QStringList{"a", "b"}
            << QStringList() << QStringList{"DeleteConfirm"};
    }
    // Every row checks the folder, the list, what was told and which dialogs showed, in that
    // order.
    void listOperationsKeepFilesAndRowsTogether()
    {
        QFETCH(QStringList, files);
        QFETCH(QStringList, steps);
        openPage(files);
        play(steps);
        QTEST(folderFiles(), "folder");
        QTEST(rowsOf(macros()), "rows");
        QTEST(hub, "told");
        QTEST(shown, "dialogs");
    }

    // Choosing a macro shows its rows and loop mode, as a new choice with
    // nothing to save, whatever was changed on the macro shown before.
    void choosingShowsTheMacro_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("loop");
        QTest::addColumn<QStringList>("rows");
        // These are the rows that the key lines "0x04 1 0" and "0x04 1 1", with their delays, are
        // expected to show.
        const QStringList ab = {"A v 10ms", "A ^ 25ms"};
        QTest::newRow("until released") << "254|0x04 1 0|10ms|0x04 1 1|25ms|" << "254" << ab;
        QTest::newRow("until any key") << "255|" << "255" << QStringList();
        QTest::newRow("until pressed again") << "253|0x01 4 0|7ms|" << "253" << QStringList{"Left click v 7ms"};
        QTest::newRow("count") << "250|0x04 1 0|10ms|0x04 1 1|25ms|" << "250" << ab;
        // Counts outside the range that the table accepts, here 0 and 251, are shown as 1.
        QTest::newRow("count 0 is 1") << "0|" << "1" << QStringList();
        QTest::newRow("count 251 is 1") << "251|" << "1" << QStringList();
        // An empty file changes no control, so the count 9 set on the macro "other" is still
        // shown.
        QTest::newRow("empty file keeps the controls") << "" << "9" << QStringList();
        // Lines may end in LF alone. A key line that has no delay line after it is expected to get
        // 10ms.
        QTest::newRow("LF lines, two key lines") << "7\n0x02 0 0\n0x2B 1 0\n5ms\n" << "7"
                                                 << QStringList{"LShift v 10ms", "Tab v 5ms"};
    }
    void choosingShowsTheMacro()
    {
        QFETCH(QString, file);
        openPage({"m.ini=" + file, "other.ini=5|0x04 1 0|10ms|"});
        // Leaves an unsaved edit on "other" (" save" is shown) and then chooses m without saving.
        play({"click other", "drop 0", "count 9"});
        QCOMPARE(loopShown(), QString("9 save"));
        play({"click m"});
        QTEST(page->loopModeText(), "loop");
        QTEST(eventRows(), "rows");
        QVERIFY(!child<QWidget>("Save")->isVisible());
        QCOMPARE(page->shownMacro(), QString("m"));
        // Saving straight after choosing must send nothing, neither m's values nor the edits left
        // on "other".
        play({"save"});
        QCOMPARE(hub, QStringList());   // nothing of the other macro is sent again
        play({"new n"});   // a new macro repeats once, whatever mode was shown before
        QCOMPARE(page->loopModeText(), QString("1"));
        QCOMPARE(eventRows(), QStringList());
    }

    // Saving writes the shown macro's file at once and tells the buttons
    // bound to it what changed.
    void saveWritesTheShownMacro_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("folder");
        QTest::addColumn<QStringList>("told");
        const QString b = "b.ini=9|0x05 1 0|10ms|";
        // From these rows, a loop change is told as "update <name> 1" and a change to the rows as
        // "update <name> 0". A save that has both sends both, rows first.
        QTest::newRow("loop only") << QStringList{"loop 253", "save"}
            << QStringList{"a.ini=253|0x04 1 0|10ms|0x04 1 1|25ms|", b} << QStringList{"update a 1"};
        // The key button also changes the key-up that matches the key-down, so both lines in the
        // file get the new key.
        QTest::newRow("the key of a key down, with its key up") << QStringList{"key 0 0x4A", "save"}
            << QStringList{"a.ini=1|0x0D 1 0|10ms|0x0D 1 1|25ms|", b} << QStringList{"update a 0"};
        QTest::newRow("a row deleted only") << QStringList{"drop 1", "save"}
            << QStringList{"a.ini=1|0x04 1 0|10ms|", b} << QStringList{"update a 0"};
        QTest::newRow("rows and count") << QStringList{"count 12", "drop 0", "save"}
            << QStringList{"a.ini=12|0x04 1 1|25ms|", b} << QStringList{"update a 0", "update a 1"};
        // Setting a count of 0 leaves 1, which is no change, so nothing is written or told.
        QTest::newRow("count 0 stays 1, nothing to save") << QStringList{"count 0", "save"}
            << QStringList{"a.ini=1|0x04 1 0|10ms|0x04 1 1|25ms|", b} << QStringList();
        // "mid" inserts a mouse pair after row 0. Changing the language renames the rows on screen
        // but is not an edit, so the second save tells nothing.
        QTest::newRow("mouse rows survive a language change, which is no edit")
            << QStringList{"current 0", "mid", "save", "lang 1", "save"}
            << QStringList{"a.ini=1|0x04 1 0|10ms|0x04 4 0|10ms|0x04 4 1|10ms|0x04 1 1|25ms|", b}
            << QStringList{"update a 0"};
        // Renaming another macro between the edit and the save does not change which macro the
        // save writes.
        QTest::newRow("another row's rename button") << QStringList{"drop 0", "rename b c", "save"}
            << QStringList{"a.ini=1|0x04 1 1|25ms|", "c.ini=9|0x05 1 0|10ms|"}
            << QStringList{"rename b c", "update a 0"};
        QTest::newRow("the arrow key moved the list") << QStringList{"drop 0", "down", "save"}
            << QStringList{"a.ini=1|0x04 1 1|25ms|", b} << QStringList{"update a 0"};
        QTest::newRow("another macro's menu") << QStringList{"drop 0", "menu b 2", "save"}
            << QStringList{"a.ini=1|0x04 1 1|25ms|", b} << QStringList{"update a 0"};
        // The device copy arrives while the shown macro has unsaved edits. The edits are kept, and
        // saving overwrites the device's text.
        QTest::newRow("a device copy arrives meanwhile") << QStringList{"drop 0", "device a 4|0x06 1 0|1ms|", "save"}
            << QStringList{"a.ini=1|0x04 1 1|25ms|", b} << QStringList{"update a 0"};
        // While recording, the save writes nothing and tells nothing.
        QTest::newRow("refused while recording") << QStringList{"drop 0", "recording 1", "save"}
            << QStringList{"a.ini=1|0x04 1 0|10ms|0x04 1 1|25ms|", b} << QStringList();
    }
    void saveWritesTheShownMacro()
    {
        QFETCH(QStringList, steps);
        // Macro a holds one key stroke of two events. Macro b is only there to show that its file
        // is never touched.
        openPage({"a.ini=1|0x04 1 0|10ms|0x04 1 1|25ms|", "b.ini=9|0x05 1 0|10ms|"});
        play({"click a"});
        play(steps);
        QTEST(folderFiles(), "folder");
        QTEST(hub, "told");
    }

    // Editing the event rows: where rows go, what the row buttons change,
    // and that every change can be saved.
    void editingEvents_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<int>("current");
        QTest::addColumn<QString>("loop");
        const QStringList five = {"A v 10ms", "A ^ 25ms", "B v 10ms", "B ^ 10ms", "C v 3ms"};
        // On an empty macro, "choose 3" adds a left-click pair. No row becomes current.
        QTest::newRow("a pair on an empty macro") << QStringList{"click e", "choose 3"}
            << QStringList{"Left click v 10ms", "Left click ^ 10ms"} << -1 << "1 save";
        // A single press goes after the current row 2, and row 2 stays current.
        QTest::newRow("a press after row 2 of 5") << QStringList{"click f", "current 2", "choose 1 0x20"}
            << QStringList{"A v 10ms", "A ^ 25ms", "B v 10ms", "Space v 10ms", "B ^ 10ms", "C v 3ms"} << 2 << "1 save";
        // With no current row, a single release is added at the end.
        QTest::newRow("a release at the end") << QStringList{"click f", "choose 2 0xA0"}
            << five + QStringList{"LShift ^ 10ms"} << -1 << "1 save";
        QTest::newRow("the key dialog cancelled") << QStringList{"click f", "choose 1"} << five << -1 << "1";
        // Entry 7 of the chooser adds a pair of "Back" rows after the current row.
        QTest::newRow("the back button pair") << QStringList{"click f", "current 4", "choose 7"}
            << five + QStringList{"Back v 10ms", "Back ^ 10ms"} << 4 << "1 save";
        QTest::newRow("right button after the first row") << QStringList{"click f", "current 0", "right"}
            << QStringList{"A v 10ms", "Right click v 10ms", "Right click ^ 10ms", "A ^ 25ms", "B v 10ms",
                           "B ^ 10ms", "C v 3ms"} << 0 << "1 save";
        // With no macro shown, choosing an event adds nothing.
        QTest::newRow("no macro shown: nothing") << QStringList{"choose 3"} << QStringList() << -1 << "1";
        // The delay button acts on its own row 3, even though row 0 was current and the focus was
        // elsewhere. Row 3 then becomes current.
        QTest::newRow("delay of another row") << QStringList{"click f", "current 0", "elsewhere", "delay 3 250"}
            << QStringList{"A v 10ms", "A ^ 25ms", "B v 10ms", "B ^ 250ms", "C v 3ms"} << 3 << "1 save";
        // A key changed on one half of a key stroke changes the other half.
        QTest::newRow("key of a key down: its next key up too") << QStringList{"click h", "key 0 0x4A"}
            << QStringList{"J v 10ms", "B v 10ms", "J ^ 10ms", "B ^ 10ms", "A v 10ms", "A ^ 10ms"} << 0 << "1 save";
        // Changing the last key-up also changes the key-down nearest before it. Rows between them
        // keep their keys.
        QTest::newRow("key of a key up: its nearest key down too") << QStringList{"click h", "key 5 0x4A"}
            << QStringList{"A v 10ms", "B v 10ms", "A ^ 10ms", "B ^ 10ms", "J v 10ms", "J ^ 10ms"} << 5 << "1 save";
        // Row 4 is a key-down with no key-up after it, so only that row changes.
        QTest::newRow("key of a row without its other half") << QStringList{"click f", "key 4 0x4A"}
            << QStringList{"A v 10ms", "A ^ 25ms", "B v 10ms", "B ^ 10ms", "J v 3ms"} << 4 << "1 save";
        // Delete row 4 first, then row 0, so each row number still points at the intended row. Row
        // 0 is current afterwards.
        QTest::newRow("delete a row") << QStringList{"click f", "drop 4", "drop 0"}
            << QStringList{"A ^ 25ms", "B v 10ms", "B ^ 10ms"} << 0 << "1 save";
        QTest::newRow("delete refused while recording") << QStringList{"click f", "recording 1", "drop 4"}
            << five << 4 << "1";
        QTest::newRow("delay refused while recording") << QStringList{"click f", "recording 1", "delay 0 99"}
            << five << 0 << "1";
        // The mouse rows take the new language's names, while the key rows keep theirs. Nothing is
        // marked for saving.
        QTest::newRow("mouse rows named in the new language, not edited") << QStringList{"click g", "lang 1"}
            << QStringList{"A v 10ms", "右键 v 10ms", "右键 ^ 5ms"} << -1 << "1";
    }
    void editingEvents()
    {
        QFETCH(QStringList, steps);
        openPage({"e.ini=", "f.ini=1|0x04 1 0|10ms|0x04 1 1|25ms|0x05 1 0|10ms|0x05 1 1|10ms|0x06 1 0|3ms|",
                  "g.ini=1|0x04 1 0|10ms|0x02 4 0|10ms|0x02 4 1|5ms|",
                  "h.ini=1|" + QString("0x04 1 0|0x05 1 0|0x04 1 1|0x05 1 1|0x04 1 0|0x04 1 1|").replace("|", "|10ms|")});
        play(steps);
        QTEST(eventRows(), "rows");
        QTEST(events()->currentRow(), "current");
        QTEST(loopShown(), "loop");
        // While recording, the only dialog that showed is the ExeIsRun refusal.
        if (g_macroRecording)
            QCOMPARE(shown, QStringList{"ExeIsRun"});
    }

    // What the editor refuses it says why, in its notice's text for that
    // case, and nothing changes. A macro holds the 70 events of a device
    // block, however its rows come.
    void refusalsSayWhy_data()
    {
        QTest::addColumn<QStringList>("steps");
        // For example, "SameMacro 29" is the SameMacro class with entry 29 of the macro table.
        QTest::addColumn<QString>("notice");   // class, and position of its text in the macro page's table
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<int>("events");       // of the shown macro
        const QStringList abs = {"a", "b", "s"};
        // Any name containing "xml" is refused, whether it comes from a new macro, a rename or an
        // import.
        QTest::newRow("a new name holding xml") << QStringList{"new myxml"} << "SameMacro 29" << abs << 0;
        QTest::newRow("renamed to a name holding xml") << QStringList{"click a", "rename a axml"} << "SameMacro 29"
                                                       << abs << 2;
        // The export writes k.xml.ini in the home folder, and importing that file back is refused
        // because of its name.
        QTest::newRow("an import named with xml") << QStringList{"file k.xml.ini", "menu a 1", "menu - 2"}
                                                  << "SameMacro 29" << abs << 0;
        QTest::newRow("an import of loop mode 509") << QStringList{"exchange k.ini 509 1", "file k.ini", "menu - 2"}
                                                    << "InportFail 31" << abs << 0;
        // Importing 75 rows takes 70 of them, adds the macro k and still shows the limit notice.
        QTest::newRow("an import of 75 rows: 70 taken")
            << QStringList{"exchange k.ini 1 75", "file k.ini", "menu - 2"} << "KeyNumberLimit 30"
            << QStringList{"a", "b", "s", "k"} << 70;
        // s holds 69 events. The first "choose" makes 70, and the pair that follows no longer
        // fits.
        QTest::newRow("the 70th event, then a pair") << QStringList{"click s", "choose 1 0x41", "left"}
                                                     << "KeyNumberLimit 30" << abs << 70;
        QTest::newRow("the 70th event, then one more") << QStringList{"click s", "choose 1 0x41", "choose 2 0x41"}
                                                       << "KeyNumberLimit 30" << abs << 70;
    }
    void refusalsSayWhy()
    {
        QFETCH(QStringList, steps);
        QFETCH(QString, notice);
        // Each repeat of "0x04 1 0|10ms|" is one event, so s holds 69.
        openPage({"a.ini=1|0x04 1 0|10ms|0x04 1 1|25ms|", "b.ini=7|", "s.ini=1|" + QString("0x04 1 0|10ms|").repeated(69)});
        const QStringList before = folderFiles();
        play(steps);
        const QString cls = notice.section(' ', 0, 0);
        // The expected text is entry n of the English macro table. It must not be empty, or the
        // comparison below would prove nothing.
        const QString text = langText(g_langMacro, 0, notice.section(' ', 1).toInt());
        QVERIFY(!text.isEmpty());
        // Only the last notice is compared, as "Class: text".
        QCOMPARE(answerer.said.value(answerer.said.size() - 1), cls + ": " + text);
        QTEST(rowsOf(macros()), "rows");
        QTEST(page->eventRows().size(), "events");
        // The folder is compared only when the list is unchanged, because the 75-row import adds
        // k.ini.
        if (rowsOf(macros()) == QStringList{"a", "b", "s"})
            QCOMPARE(folderFiles(), before);
    }

    // Recording adds rows at the end and writes the delay of the last one.
    void recordedRowsAndDelays()
    {
        openPage({"r.ini=1|"});
        // With no macro shown, the recorded row is dropped.
        page->appendEventRow("A", true);   // no macro shown yet
        QCOMPARE(eventRows(), QStringList());
        play({"click r"});
        // With no rows yet, setting the delay changes nothing.
        page->setLastEventDelay(37.6);   // no rows yet
        page->appendEventRow("A", true);
        page->appendEventRow("A", false);
        page->setLastEventDelay(37.6);
        // The delay is rounded to whole milliseconds, so 37.6 is stored as "38ms". A new row
        // starts with 10ms.
        QCOMPARE(eventRows(), (QStringList{"A v 10ms", "A ^ 38ms"}));
        // The last row added becomes the current row.
        QCOMPARE(events()->currentRow(), 1);
    }

    // A device copy of a macro: a row when the list lacks it, and the editor
    // reloaded only when it shows that macro with nothing unsaved.
    void deviceCopiesKeepUnsavedEdits_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QStringList>("events");
        QTest::newRow("shown and unchanged: reloaded") << QStringList{"click a", "device a 2|0x05 1 0|4ms|"}
            << QStringList{"a", "b"} << QStringList{"B v 4ms"};
        QTest::newRow("shown with edits: kept") << QStringList{"click a", "drop 0", "device a 2|0x05 1 0|4ms|"}
            << QStringList{"a", "b"} << QStringList{"A ^ 25ms"};
        QTest::newRow("another macro: kept") << QStringList{"click a", "device b 2|0x05 1 0|4ms|"}
            << QStringList{"a", "b"} << QStringList{"A v 10ms", "A ^ 25ms"};
        // A macro the list lacks gets a row after the current row. With no current row, as in the
        // next case, it goes at the end.
        QTest::newRow("new: after the current row") << QStringList{"click a", "device n 2|"}
            << QStringList{"a", "n", "b"} << QStringList{"A v 10ms", "A ^ 25ms"};
        QTest::newRow("new without a current row: at the end") << QStringList{"device n 2|"}
            << QStringList{"a", "b", "n"} << QStringList();
        // During a recording the shown macro is not reloaded, even though it has no edits.
        QTest::newRow("during a recording: kept") << QStringList{"click a", "recording 1", "device a 2|"}
            << QStringList{"a", "b"} << QStringList{"A v 10ms", "A ^ 25ms"};
    }
    void deviceCopiesKeepUnsavedEdits()
    {
        QFETCH(QStringList, steps);
        openPage({"a.ini=1|0x04 1 0|10ms|0x04 1 1|25ms|", "b.ini=3|"});
        play(steps);
        QTEST(rowsOf(macros()), "rows");
        QTEST(eventRows(), "events");
    }

    // Exchange files: export, import elsewhere, and what is refused.
    void exchangeFilesCarryMacros_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("folder");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("loop");
        QTest::addColumn<QStringList>("dialogs");
        const QString a = "a.ini=253|0x04 1 0|10ms|0x01 4 1|25ms|";
        // The entries of a row's menu, in order. The empty-space menu has only the last two.
        const QString rowMenu = "menu:Export,Rename,Delete,New,Import";
        const QStringList menus = {rowMenu, "menu:New,Import"};
        const QStringList typedMenus = {rowMenu, "QFileDialog", "menu:New,Import", "QFileDialog"};
        // Exports a to x.ini through the row menu, empties the folder, then imports. The macro
        // comes back under the file's name with its loop mode.
        QTest::newRow("export, import on another computer") << QStringList{"file x.ini", "menu a 1", "wipe", "menu - 2"}
            << QStringList{"x.ini=253|0x04 1 0|10ms|0x01 4 1|25ms|"} << QStringList{"x"} << "253" << menus;
        // The export takes the editor's unsaved loop mode and rows, not the file on disk.
        QTest::newRow("the shown macro with its unsaved edits") << QStringList{"click a", "loop 255", "drop 1",
                                                                                "file y.ini", "menu a 1", "wipe", "menu - 2"}
            << QStringList{"y.ini=255|0x04 1 0|10ms|"} << QStringList{"y"} << "255" << menus;
        // The real file dialog is used for both the export and the import. The name typed for the
        // export gets ".ini" added.
        QTest::newRow("a name typed without a suffix is saved as .ini")
            << QStringList{"typed mymacro", "menu a 1", "wipe", "typed mymacro.ini", "menu - 2"}
            << QStringList{"mymacro.ini=253|0x04 1 0|10ms|0x01 4 1|25ms|"} << QStringList{"mymacro"} << "253"
            << typedMenus;
        // A name that has another suffix is kept as typed. The import brings the macro back as
        // "y.dat", which it stores as y.dat.ini.
        QTest::newRow("a name with another suffix stays as typed")
            << QStringList{"typed y.dat", "menu a 1", "wipe", "file y.dat", "menu - 2"}
            << QStringList{"y.dat.ini=253|0x04 1 0|10ms|0x01 4 1|25ms|"} << QStringList{"y.dat"} << "253"
            << QStringList(typedMenus.mid(0, 3));
        // A macro created with no events exports and imports as loop mode 1 with no rows.
        QTest::newRow("a new macro without events comes back empty")
            << QStringList{"answer QuestionDialog=n", "menu - 1", "typed e", "menu n 1", "wipe", "typed e.ini",
                           "menu - 2"}
            << QStringList{"e.ini=1|"} << QStringList{"e"} << "1"
            << QStringList{"menu:New,Import", "QuestionDialog"} + typedMenus;
        // Four macros fill the list: its empty space is gone, a row's menu
        // offers what it offered.
        QTest::newRow("four macros: new and import from a row's menu")
            << QStringList{"answer QuestionDialog=c", "menu a 4", "answer QuestionDialog=d", "menu c 4",
                           "exchange x.ini 3 1", "file x.ini", "menu d 5"}
            << QStringList{a, "b.ini=7|", "c.ini=", "d.ini=", "x.ini=3|0x04 1 0|10ms|"}
            << QStringList{"a", "b", "c", "d", "x"} << "3"
            << QStringList{rowMenu, "QuestionDialog", rowMenu, "QuestionDialog", rowMenu};
        // Importing under a name already in the list is refused with SameMacro, and the folder
        // stays the same.
        QTest::newRow("import under a listed name") << QStringList{"file a.ini", "menu b 1", "menu - 2"}
            << QStringList{a, "b.ini=7|"} << QStringList{"a", "b"} << "1" << menus + QStringList{"SameMacro"};
        // c.ini is a copy of a plain macro file, not an exchange file. Nothing is imported and no
        // notice shows.
        QTest::newRow("not an exchange file") << QStringList{"file c.ini", "menu - 2"}
            << QStringList{a, "b.ini=7|"} << QStringList{"a", "b"} << "1" << QStringList{"menu:New,Import"};
        QTest::newRow("question cancelled") << QStringList{"typed", "menu a 1", "typed", "menu - 2"}
            << QStringList{a, "b.ini=7|"} << QStringList{"a", "b"} << "1" << typedMenus;
        // While recording, the list shows no menu at all.
        QTest::newRow("no menu while recording") << QStringList{"recording 1", "menu - 2"}
            << QStringList{a, "b.ini=7|"} << QStringList{"a", "b"} << "1" << QStringList();
    }
    void exchangeFilesCarryMacros()
    {
        QFETCH(QStringList, steps);
        openPage({"a.ini=253|0x04 1 0|10ms|0x01 4 1|25ms|", "b.ini=7|"});
        // QFile::copy does not overwrite a file that already exists, so any c.ini left over from
        // an earlier run is removed first.
        QFile::remove(QDir::homePath() + "/c.ini");
        QFile::copy(macroFolder() + "/b.ini", QDir::homePath() + "/c.ini");
        play(steps);
        QTEST(folderFiles(), "folder");
        QTEST(rowsOf(macros()), "rows");
        QTEST(page->loopModeText(), "loop");
        QTEST(shown, "dialogs");
    }

    // The list's menus (a row's, then the empty space's) and the toolkit's
    // file dialogs speak the language chosen last, the dialogs under the
    // program's own titles and filter.
    void fileDialogsSpeakTheChosenLanguage_data()
    {
        QTest::addColumn<QStringList>("languages");
        QTest::addColumn<QStringList>("menus");
        QTest::addColumn<QStringList>("said");
        // Each entry is the file dialog's title, filter, name label, accept button and reject
        // button, joined by " | ".
        const QStringList english = {"QFileDialog: FileSave | File(*.ini) | File &name: | &Save | Cancel",
                                     "QFileDialog: SelectFile | File(*.ini) | File &name: | &Open | Cancel"};
        const QStringList englishMenus = {"menu:Export,Rename,Delete,New,Import", "menu:New,Import"};
        QTest::newRow("English") << QStringList() << englishMenus << english;
        QTest::newRow("Chinese") << QStringList{"lang 1"}
            << QStringList{"menu:导出,重命名,删除,新建,导入", "menu:新建,导入"}
            << QStringList{"QFileDialog: FileSave | File(*.ini) | 文件名称(&N)： | 保存(&S) | 取消",
                           "QFileDialog: SelectFile | File(*.ini) | 文件名称(&N)： | 打开(&O) | 取消"};
        // Switching back to English brings back every English text, both in the menus and in the
        // dialogs.
        QTest::newRow("Chinese, then English") << QStringList{"lang 1", "lang 0"} << englishMenus << english;
    }
    void fileDialogsSpeakTheChosenLanguage()
    {
        QFETCH(QStringList, languages);
        openPage({"a.ini=1|"});
        play(languages);
        // Both file dialogs are cancelled: first the export from row a, then the import from empty
        // space.
        play({"typed", "menu a 1", "typed", "menu - 2"});
        QTEST(shown.filter(QRegularExpression("^menu:")), "menus");
        QTEST(answerer.said, "said");
    }

    // The list's menu on empty space creates a macro; its Delete entry
    // acts on the row under the cursor and is refused while recording.
    void listMenuActsOnItsRow_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("current");
        // The new macro m is added at the end and becomes current, and shown, in place of a.
        QTest::newRow("new") << QStringList{"click a", "answer QuestionDialog=m", "menu - 1"}
                             << QStringList{"a", "b", "n", "m"} << "m";
        // Deleting another row through its menu leaves the shown macro a current.
        QTest::newRow("delete another row") << QStringList{"click a", "answer DeleteConfirm=ok", "menu b 3"}
                                            << QStringList{"a", "n"} << "a";
        QTest::newRow("rename the shown row") << QStringList{"click a", "answer QuestionDialog=z", "menu a 2"}
                                              << QStringList{"z", "b", "n"} << "z";
    }
    void listMenuActsOnItsRow()
    {
        QFETCH(QStringList, steps);
        openPage({"a.ini=1|", "b.ini=2|", "n.ini=3|"});
        play(steps);
        QTEST(rowsOf(macros()), "rows");
        QTEST(macros()->currentItem()->text(), "current");
        // The current row must also be selected, so it is highlighted. Row a, the first row, is
        // checked this way too.
        QVERIFY(macros()->currentItem()->isSelected());   // highlighted, the first row too
        QCOMPARE(page->shownMacro(), macros()->currentItem()->text());
    }

    // However a recording ends, what it set up is taken down: the flag, the
    // keyboard hook and the keys it kept from the window; the stop button
    // and the page left give every control back, the 70th key row (the
    // macro full) leaves them until the stop button. Leaving the page drops
    // the unsaved rows: the macro shows its file, with no edit pending.
    void endingARecordingTakesItsSetUpDown_data()
    {
        QTest::addColumn<QString>("end");
        QTest::addColumn<bool>("controlsBack");
        QTest::newRow("stop button") << "stop" << true;
        QTest::newRow("the device page left") << "leave" << true;
        QTest::newRow("the macro full") << "full" << false;
    }
    void endingARecordingTakesItsSetUpDown()
    {
        QFETCH(QString, end);
        QFETCH(bool, controlsBack);
        openPage({"a.ini=1|0x04 1 0|10ms|"});
        play({"click a"});
        QCOMPARE(eventRows(), QStringList{"A v 10ms"});
        // The last signal carries 1 when the controls are given back and 0 when they are not.
        QSignalSpy frame(PostMsg::instance(), &PostMsg::SigStartRecord);
        child<QAbstractButton>("StartRecord")->click();
        QVERIFY(g_macroRecording && g_keyHookHandle);
        QSpinBox *delay = child<QSpinBox>("lineEditDelay");
        // While recording, the delay box does not take key input, so its value stays 10.
        QTest::keyClick(delay, Qt::Key_Up);
        QCOMPARE(delay->value(), 10);   // kept from the window while recording
        // "full" makes 35 press-and-release pairs, 70 key events in all. The other endings make 2
        // pairs.
        for (int i = 0; i < (end == "full" ? 35 : 2); ++i) {   // A to Z, then 0 to 8
            g_keyHookCallback(i < 26 ? 0x41 + i : 0x30 + i - 26, true, false);
            g_keyHookCallback(i < 26 ? 0x41 + i : 0x30 + i - 26, false, false);
        }
        if (end == "stop")
            child<QAbstractButton>("StopRecord")->click();
        else if (end == "leave")
            page->SlotSetMacroPage();
        // The number of rows left differs by ending. Leaving the page brings back the file's
        // single row.
        QCOMPARE(events()->count(), end == "full" ? 70 : end == "stop" ? 4 : 1);
        // Leaving the page is the only ending that leaves no edit waiting to be saved.
        QCOMPARE(page->macroHasUnsavedEdits(), end != "leave");
        // Save shows only after the stop button. The other endings end with it hidden.
        QCOMPARE(child<QWidget>("Save")->isVisible(), end == "stop");
        QCOMPARE(shown, end == "full" ? QStringList{"KeyNumberLimit"} : QStringList());
        QCOMPARE(int(g_macroRecording), 0);
        QVERIFY(!g_keyHookHandle);
        // After the recording, the delay box takes key input again, so Up moves it from 10 to 11.
        QTest::keyClick(delay, Qt::Key_Up);
        QCOMPARE(delay->value(), 11);
        // The recording controls are visible again only when the ending gives the controls back.
        // The name in the failure message shows which one was not.
        for (const char *name : {"lineEditDelay", "LeftButton_2", "NumberEdit", "StartRecord"})
            QVERIFY2(child<QWidget>(name)->isVisible() == controlsBack, name);
        QCOMPARE(macros()->isEnabled(), controlsBack);
        QCOMPARE(frame.last().at(0).toInt(), controlsBack ? 1 : 0);
    }

    // The chooser's texts come from the language files and fit their
    // buttons. With QUZ_SHOT_DIR set it is also saved as a picture.
    void chooserTextsFit_data()
    {
        QTest::addColumn<int>("language");
        QTest::newRow("English") << 0;
        QTest::newRow("Chinese") << 1;
    }
    void chooserTextsFit()
    {
        QFETCH(int, language);
        // The chooser reads the global language directly, since no page is built here to set it.
        g_language = language;
        putFiles({"Clicker.ini=", "combo.ini="});
        MacroList dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        const struct {
            const char *name;
            QString text;
        } texts[] = {{"label", langText(g_langMacro, language, 0)},
                     {"OK", langText(g_langDialogChange, language, 4)},
                     {"Cancel", langText(g_langQuestion, language, 3)}};
        for (const auto &t : texts) {
            auto *w = dialog.findChild<QWidget *>(t.name);
            const QString text = w->property("text").toString();
            QVERIFY(!text.isEmpty());
            QCOMPARE(text, t.text);
            // The text must be at least 8 pixels narrower than its widget to count as fitting.
            QVERIFY2(w->fontMetrics().horizontalAdvance(text) < w->width() - 8, t.name);
        }
        const QString shots = qEnvironmentVariable("QUZ_SHOT_DIR");
        if (!shots.isEmpty())
            dialog.grab().save(shots + QString("/MacroList-%1.png").arg(language));
    }

    void chooserOffersStoredMacros_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<int>("pick");          // row made current; -1 none
        QTest::addColumn<QString>("button");    // what closes the dialog
        QTest::addColumn<QStringList>("listed");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("name");
        // Only files ending in .ini are listed, shown without that one suffix, and names
        // containing "xml" are left out. The expected listed order is A, a.ini, b, c.
        const QStringList mixed = {"b.ini=", "A.ini=", "c.ini=", "notes.txt=", "macro.xml=", "xmlmacro.ini=",
                                   "a.ini.ini="};
        const QStringList listed = {"A", "a.ini", "b", "c"};
        // With no macro folder the list is empty, and OK still accepts, with an empty name.
        QTest::newRow("no folder, OK") << QStringList() << -1 << "OK" << QStringList() << true << QString();
        QTest::newRow("macros only, by name") << mixed << -1 << "Cancel" << listed << false << QString();
        QTest::newRow("OK without a row") << mixed << -1 << "OK" << listed << true << QString();
        // Row 2 of the listed order is "b", and OK returns it as the name.
        QTest::newRow("OK on a row") << mixed << 2 << "OK" << listed << true << "b";
        QTest::newRow("Cancel on a row") << mixed << 2 << "Cancel" << listed << false << QString();
        // Closing the window counts as not accepted, and the name stays empty even though a row
        // was current.
        QTest::newRow("close on a row") << mixed << 0 << "CloseButton" << listed << false << QString();
    }
    void chooserOffersStoredMacros()
    {
        QFETCH(QStringList, files);
        QFETCH(int, pick);
        QFETCH(QString, button);
        QFETCH(bool, accepted);
        QFETCH(QString, name);
        // An empty table row writes nothing, so the folder is not even created.
        if (!files.isEmpty())
            putFiles(files);
        MacroList dialog;
        auto *list = dialog.findChild<QListWidget *>("listWidgetHong");
        QTEST(rowsOf(list), "listed");
        // The chooser's pushButton must stay hidden, whether or not the dialog is showing.
        QVERIFY(!dialog.findChild<QPushButton *>("pushButton")->isVisibleTo(&dialog));
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        if (pick >= 0)
            list->setCurrentRow(pick);
        // Clicking any of the three closing buttons must hide the dialog. The dialog's accepted
        // and macroName members then give the result.
        QTest::mouseClick(dialog.findChild<QAbstractButton *>(button), Qt::LeftButton);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.accepted, accepted);
        QCOMPARE(dialog.macroName, name);
    }
};

// Builds the QApplication that the widget tests need and runs every slot of the class.
QTEST_MAIN(TestMacroEditor)
#include "tst_macroeditor.moc"
