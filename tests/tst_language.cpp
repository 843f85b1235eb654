// The language files and the page text tables filled from them.
#include "globals.h"
#include "languageloader.h"
#include "testsupport.h"
#include "devicesearch.h"
#include "updaterepair.h"
#include "updateview.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMap>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>

namespace {

// Path of a test fixture in the source tree, fixed at build time through QUZ_SOURCE_DIR, so the
// tests find it from any working folder.
QString fixture(const QString &name)
{
    return QStringLiteral(QUZ_SOURCE_DIR) + "/tests/data/language/" + name;
}

// The Language folder next to the built test program, where the shipped language files are
// expected.
QString shippedDir()
{
    return builtProgramDir() + "/Language";
}

// Texts each page must hold per language, as the windows read them.
const QMap<QString, int> &expectedCounts()
{
    // One count per page, 32 pages in all. shippedFilesListEveryPageWithItsKeysInOrder checks this
    // map against languagePages() and both shipped files, and shippedFilesLoadTwoCompleteLanguages
    // checks it against every loaded entry.
    static const QMap<QString, int> counts = {
        {"DialogChange", 16}, {"Light", 37},       {"Macro", 32},         {"Sensor", 39},
        {"Buttoninterface", 52}, {"Progress", 29},  {"UpDataParam", 2},    {"QuestionB", 1},
        {"Question", 4},      {"MouseOffLine", 9}, {"Match", 6},          {"AutoRepair", 20},
        {"SameMacro", 1},     {"RePair", 1},       {"MakeMacro", 1},      {"ButtonOnly", 2},
        {"Limit", 1},         {"MaxThree", 1},     {"groupKey", 1},       {"FireKey", 3},
        {"DeleteConfirm", 1}, {"EXEIsRun", 4},     {"ContainReset", 1},   {"AddKey", 1},
        {"AddDelayTime", 1},  {"DialogMain", 2},   {"FormSetting", 62},   {"InportFail", 3},
        {"NewVer", 2},        {"LessThree", 1},    {"ScreenInfo", 33},    {"English", 4},
    };
    return counts;
}

// For every page of a language file, the key names in file order.
QMap<QString, QStringList> keysInFile(const QString &path, QString *rootName)
{
    // Walks the file by element depth: depth 1 is the root, whose name goes to rootName, depth 2
    // is a page and depth 3 a key. Anything nested deeper is ignored.
    QMap<QString, QStringList> pages;
    QFile file(path);
    // A file that will not open gives an empty map and leaves rootName as the caller set it.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return pages;
    QXmlStreamReader xml(&file);
    int depth = 0;
    QString page;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            ++depth;
            if (depth == 1)
                *rootName = xml.name().toString();
            else if (depth == 2) {
                page = xml.name().toString();
                // A page listed twice would show up as a doubled key list.
                pages[page];
            } else if (depth == 3)
                pages[page] << xml.name().toString();
        } else if (xml.isEndElement()) {
            --depth;
        }
    }
    // On a parse error the root name is cleared so the caller's root check fails, while pages read
    // before the error stay in the map.
    if (xml.hasError())
        rootName->clear();
    return pages;
}

} // namespace

// Each test lays out its own program folder in a fresh temporary directory, or reads the shipped
// files, then loads through LanguageLoader into the global page tables.
class TestLanguage : public QObject
{
    Q_OBJECT
private:
    // Replaced in init(), which deletes the previous directory and its files, so no test sees
    // another's layout.
    QScopedPointer<QTemporaryDir> m_dir;

    // Lays out a program folder whose Language folder holds the given
    // fixtures under the given file names.
    void layOut(const QList<QPair<QString, QString>> &files)
    {
        // QFile::copy does not overwrite, so each target name may appear only once per test.
        QVERIFY(QDir(m_dir->path()).mkpath("Language"));
        for (const auto &f : files)
            QVERIFY2(QFile::copy(f.first, m_dir->path() + "/Language/" + f.second),
                     qPrintable(f.first));
        // The program folder is pointed at the temporary directory only after the files are in
        // place, so any load from then on reads these files.
        setProgramDirOverride(m_dir->path());
    }

    static void load()
    {
        // A fresh loader each time; the tables it fills are globals, which init() and cleanup()
        // clear.
        LanguageLoader loader;
        loader.LanguageTextLoader();
    }

private slots:
    void init()
    {
        resetAllGlobals();
        clearLanguageTables();
        m_dir.reset(new QTemporaryDir);
        QVERIFY(m_dir->isValid());
    }
    void cleanup()
    {
        clearLanguageTables();
        setProgramDirOverride(QString());
    }

    // ---- Loading rules -------------------------------------------------

    // Read on a thread of their own, as at start, and waited for.
    void filesGiveEntriesInFileOrder()
    {
        // File names give the slot index first and then the language name. lang-a fills slot 0 and
        // lang-b slot 1, so entry 0 of each page table is lang-a's and entry 1 is lang-b's.
        layOut({{fixture("lang-a.xml"), "0-English.xml"},
                {fixture("lang-b.xml"), "1-China.xml"},
                {fixture("net.xml"), "Net.xml"}});
        // The read starts on its own thread before load() is called; the tables must come out the
        // same as from a plain load.
        startReadingLanguageFiles();
        load();
        QCOMPARE(g_langSameMacro.size(), 2);
        QCOMPARE(g_langSameMacro[0], QVector<QString>{"A same"});
        QCOMPARE(g_langSameMacro[1], QVector<QString>{"B same"});
        QCOMPARE(g_langDialogMain[1], (QVector<QString>{"B show", "B exit"}));
        // Pages no file lists stay empty.
        QVERIFY(g_langLight.isEmpty());
        QVERIFY(g_langButtoninterface.isEmpty());
        // "2-Filipino.xml" is missing, so the load ended before Net.xml.
        QVERIFY(g_langCompanyInfo.isEmpty());
    }

    void twentyLanguagesThenNetFillTheMakerPage()
    {
        QList<QPair<QString, QString>> files;
        // Fills every slot with alternating fixtures, named through languageFilePath so they match
        // what the loader looks for. Odd slots get lang-b, which is why entry 19 reads "B same".
        for (int i = 0; i < kLanguageFileCount; ++i)
            files.append({fixture(i % 2 ? "lang-b.xml" : "lang-a.xml"),
                          QFileInfo(LanguageLoader::languageFilePath(i)).fileName()});
        // Net.xml is read only once every language slot is filled; here it yields one maker entry
        // of four texts.
        files.append({fixture("net.xml"), "Net.xml"});
        layOut(files);
        load();
        QCOMPARE(g_langSameMacro.size(), 20);
        QCOMPARE(g_langSameMacro[19][0], QString("B same"));
        QCOMPARE(g_langMatch.size(), 20);
        QCOMPARE(g_langCompanyInfo.size(), 1);
        QCOMPARE(g_langCompanyInfo[0],
                 (QVector<QString>{"Maker", "Maker CN", "https://cn.maker.example",
                                   "https://www.maker.example"}));
    }

    void missingFileEndsTheLoad()
    {
        // Slot 1 is left empty, so the load stops there and the lang-b file sitting in slot 2 is
        // never read.
        layOut({{fixture("lang-a.xml"), "0-English.xml"},
                {fixture("lang-b.xml"), "2-Filipino.xml"}});
        load();
        QCOMPARE(g_langSameMacro.size(), 1);
        QCOMPARE(g_langSameMacro[0][0], QString("A same"));
    }

    void skippedElementsTakeNoPositionAndTextsKeepFileOrder()
    {
        layOut({{fixture("lang-a.xml"), "0-English.xml"},
                {fixture("lang-b.xml"), "1-China.xml"}});
        load();
        // "label_2" inside Match and the whole "Bogus" page are skipped.
        QCOMPARE(g_langMatch.size(), 2);
        QCOMPARE(g_langMatch[0], (QVector<QString>{"A title", "A steps", "A start", "A busy",
                                                   "A fail", "A done"}));
        QCOMPARE(g_langDialogMain[0], (QVector<QString>{"A show", "A exit"}));
        // Keys out of order are stored as they stand; an empty key keeps
        // its place.
        QCOMPARE(g_langQuestion.size(), 1);
        QCOMPARE(g_langQuestion[0],
                 (QVector<QString>{"B rename", "B name", QString(), "B cancel"}));
    }

    void repeatedTerminatorAndPageAppendFurtherEntries()
    {
        layOut({{fixture("repeated.xml"), "0-English.xml"}});
        load();
        // A second terminator starts a new entry that carries the texts gathered so far, so entry
        // 0 holds "first" and entry 1 holds "first" and "second".
        QCOMPARE(g_langSameMacro.size(), 2);
        QCOMPARE(g_langSameMacro[0], QVector<QString>{"first"});
        QCOMPARE(g_langSameMacro[1], (QVector<QString>{"first", "second"}));
        // A page listed twice also gives a second entry.
        QCOMPARE(g_langDialogMain.size(), 2);
        QCOMPARE(g_langDialogMain[1], (QVector<QString>{"show 2", "exit 2"}));
    }

    void wrongRootContributesNothingAndLaterLanguagesMoveDown()
    {
        // A file with the wrong root adds nothing but, unlike a missing file, does not stop the
        // load, so lang-b in slot 2 becomes entry 1.
        layOut({{fixture("lang-a.xml"), "0-English.xml"},
                {fixture("wrong-root.xml"), "1-China.xml"},
                {fixture("lang-b.xml"), "2-Filipino.xml"}});
        load();
        QCOMPARE(g_langSameMacro.size(), 2);
        QCOMPARE(g_langSameMacro[1][0], QString("B same"));
    }

    void brokenFileKeepsOnlyPagesCompletedBeforeTheError()
    {
        layOut({{fixture("nested-key.xml"), "0-English.xml"},
                {fixture("truncated.xml"), "1-China.xml"},
                {fixture("lang-b.xml"), "2-Filipino.xml"},
                {fixture("net.xml"), "3-French.xml"}});
        load();
        // Each of the first three files gives one SameMacro entry: the nested-key file still gives
        // its entry, the truncated one keeps what came before the cut, and lang-b loads in full
        // after them.
        QCOMPARE(g_langSameMacro.size(), 3);
        QCOMPARE(g_langSameMacro[0][0], QString("kept"));
        QCOMPARE(g_langSameMacro[1][0], QString("before the cut"));
        QCOMPARE(g_langSameMacro[2][0], QString("B same"));
        // The half-read terminator completes no entry, and the pages after
        // the error add nothing.
        QCOMPARE(g_langDialogMain.size(), 1);
        QCOMPARE(g_langDialogMain[0][0], QString("B show"));
        QCOMPARE(g_langMatch.size(), 1);
        QCOMPARE(g_langMatch[0][0], QString("B title"));
        // A "Profile" file in a language slot has the wrong root.
        QVERIFY(g_langCompanyInfo.isEmpty());
    }

    // ---- Shipped files -------------------------------------------------

    void shippedFilesListEveryPageWithItsKeysInOrder()
    {
        const QVector<LanguagePage> &pages = languagePages();
        // Exactly 32 pages. The -1 default makes any page missing from expectedCounts fail its
        // count check.
        QCOMPARE(pages.size(), 32);
        for (const LanguagePage &p : pages)
            QCOMPARE(p.keys.size(), expectedCounts().value(p.name, -1));
        // Each language file must have root "Total" and 31 pages, every page except English, with
        // the same keys in the same order as the loader's list. QStringList comparison checks
        // order as well as content.
        for (const QString name : {"0-English.xml", "1-China.xml"}) {
            QString root;
            const QMap<QString, QStringList> inFile = keysInFile(shippedDir() + "/" + name, &root);
            QCOMPARE(root, QString("Total"));
            QCOMPARE(inFile.size(), 31);
            for (const LanguagePage &p : pages) {
                if (p.name == "English")
                    continue;
                QVERIFY2(inFile.contains(p.name), qPrintable(name + ": " + p.name));
                QCOMPARE(inFile.value(p.name), p.keys);
            }
        }
        QString root;
        const QMap<QString, QStringList> net = keysInFile(shippedDir() + "/Net.xml", &root);
        // Net.xml carries only the English page under a "Profile" root, and its keys must match
        // the last page in languagePages(), so English must stay last.
        QCOMPARE(root, QString("Profile"));
        QCOMPARE(net.keys(), QStringList{"English"});
        QCOMPARE(net.value("English"), pages.last().keys);
    }

    void shippedFilesLoadTwoCompleteLanguages()
    {
        load();   // from the test's own program folder, <build>/bin
        // Only two languages ship, so the load ends before Net.xml.
        QVERIFY(g_langCompanyInfo.isEmpty());
        // With two shipped files, each page table must hold exactly two entries, each with the
        // expected number of texts and none blank after trimming. English is skipped because it
        // comes only from Net.xml.
        for (const LanguagePage &p : languagePages()) {
            if (p.name == "English")
                continue;
            const int languages = 2;
            QVERIFY2(p.table->size() == languages, qPrintable(p.name));
            for (int lang = 0; lang < languages; ++lang) {
                const QVector<QString> &entry = p.table->at(lang);
                QVERIFY2(entry.size() == expectedCounts().value(p.name), qPrintable(p.name));
                for (int k = 0; k < entry.size(); ++k)
                    QVERIFY2(!entry[k].trimmed().isEmpty(),
                             qPrintable(QString("%1 %2 text %3").arg(p.name).arg(lang).arg(k)));
            }
        }
        // Spot checks at known positions: text 3 of Question is Cancel in both languages, and text
        // 51 is the last of Buttoninterface's 52.
        QCOMPARE(g_langQuestion[0][3], QString("Cancel"));
        QCOMPARE(g_langQuestion[1][3], QString("取消"));
        QCOMPARE(g_langButtoninterface[0][51], QString("Home page"));
        QCOMPARE(loadedLanguageCount(), 2);
    }

    // The run's end views pick their text by the device and the outcome,
    // and so does the device list for a device whose file is missing; each
    // text must say both, in each language, and an end view's fit its label.
    void updateEndTextsSayTheirDeviceAndOutcome()
    {
        load();
        // Built after load() so its end texts come from the loaded tables. The contents rect of
        // ToolText_2 is the room each end text must fit.
        const UpDateRepair dialog;
        const QLabel *label = dialog.findChild<QLabel *>("ToolText_2");
        const QRect room = label->contentsRect();
        // The fragment each outcome's text must contain, English first and Chinese second, matched
        // without regard to case.
        const QMap<QString, QStringList> outcomes{
            {"Fail", {"does not report", "未报告"}},           {"Unchanged", {"did not accept", "未接受"}},
            {"Wrong", {"not the one", "不是开始"}},            {"Several", {"more than one", "多个"}},
            {"Absent", {"to update is not", "没有"}},          {"Silent", {"stopped answering", "没有响应"}},
            {"No", {"firmware file is missing", "固件文件"}},
            {"Disconnected", {"disconnected during the update. Nothing was written to it. Press Update again",
                              "在升级过程中被断开，未向其写入任何内容。请再次按“升级”"}},
            {"UpdatedAbsent", {"still to update is not", "仍需升级的"}},   {"Waiting", {"waits in update mode", "升级模式"}},
            {"Unsure", {"cannot tell", "无法分辨"}},
            {"Back", {"when its turn came", "轮到"}},   {"UpdatedBack", {"were updated", "已升级完成"}}, {"NotBack", {"was not back", "还没有"}}};
        // The outcome each end view's text is shown for.
        const QMap<QString, RunOutcome> shownFor{
            {"Fail", RunOutcome::Failed},     {"Unchanged", RunOutcome::Unchanged}, {"Wrong", RunOutcome::WrongDevice},
            {"Several", RunOutcome::Several}, {"Absent", RunOutcome::Absent},       {"Silent", RunOutcome::Silent},
            {"No", RunOutcome::NoImage},      {"Disconnected", RunOutcome::Disconnected},
            {"UpdatedAbsent", RunOutcome::UpdatedBesideAbsent}, {"Waiting", RunOutcome::OtherWaiting},
            {"Unsure", RunOutcome::Unsure},   {"Back", RunOutcome::AbsentBack}, {"UpdatedBack", RunOutcome::UpdatedBesideBack}, {"NotBack", RunOutcome::NotBack}};
        const QStringList devices[2] = {{"receiver", "mouse"}, {"接收器", "鼠标"}};
        int checked = 0;
        for (const LanguagePage &p : languagePages()) {
            if (p.name != "Progress" && p.name != "AutoRepair" && p.name != "DialogChange")
                continue;
            for (int k = 0; k < p.keys.size(); ++k) {
                // A key name is an outcome, then Receiver or Mouse, then an optional Image. A "No"
                // key counts only with Image and every other outcome only without it, so
                // NoMouseImage is checked while NoMouse and FailMouseImage are skipped.
                const QRegularExpressionMatch m =
                    QRegularExpression("^(Fail|Unchanged|Wrong|Several|Absent|Silent|No|Disconnected|UpdatedAbsent|Waiting|"
                                       "Unsure|Back|UpdatedBack|NotBack)(Receiver|Mouse)(Image)?$")
                        .match(p.keys.at(k));
                if (!m.hasMatch() || (m.captured(1) == "No") != !m.captured(3).isEmpty())
                    continue;
                ++checked;
                const int device = m.captured(2) == "Receiver" ? 0 : 1;
                for (int lang = 0; lang < 2; ++lang) {
                    const QString text = p.table->at(lang).at(k);
                    const QString what = QString("%1 %2: %3").arg(p.keys.at(k)).arg(lang).arg(text);
                    QVERIFY2(text.contains(outcomes.value(m.captured(1)).at(lang), Qt::CaseInsensitive), qPrintable(what));
                    QVERIFY2(text.contains(devices[lang].at(device), Qt::CaseInsensitive), qPrintable(what));
                    // A text must name its own device and not the other, so a receiver text that
                    // mentions the mouse fails.
                    QVERIFY2(!text.contains(devices[lang].at(1 - device), Qt::CaseInsensitive), qPrintable(what));
                    // endText must return this exact text only for the current language and the
                    // end-view pages. DialogChange texts belong to the device list and are checked
                    // for wording only.
                    if (p.name != "DialogChange" && lang == g_language)
                        QCOMPARE(dialog.endText(shownFor.value(m.captured(1)), device ? kMouseDeviceCode : kReceiverDeviceCode), text);
                    // Word wrap is added to the label's own alignment so the bounding rect matches
                    // what the label would draw. DialogChange texts are not shown in this label,
                    // so they skip the fit check.
                    const int flags = int(label->alignment()) | Qt::TextWordWrap;
                    QVERIFY2(p.name == "DialogChange" || room.contains(label->fontMetrics().boundingRect(room, flags, text)),
                             qPrintable("cut: " + what));
                }
            }
        }
        // The count fixes how many end texts the three pages hold across both devices, so a key
        // renamed out of the pattern is caught here.
        QCOMPARE(checked, 30);
    }

    void shippedNetFileFillsTheMakerPage()
    {
        QList<QPair<QString, QString>> files;
        // Every slot gets a copy of the shipped English file so the load reaches Net.xml, which
        // must then give one maker entry of four texts.
        for (int i = 0; i < kLanguageFileCount; ++i)
            files.append({shippedDir() + "/0-English.xml",
                          QFileInfo(LanguageLoader::languageFilePath(i)).fileName()});
        files.append({shippedDir() + "/Net.xml", "Net.xml"});
        layOut(files);
        load();
        QCOMPARE(g_langCompanyInfo.size(), 1);
        QCOMPARE(g_langCompanyInfo[0].size(), 4);
        QCOMPARE(g_langCompanyInfo[0][0], QString("Quzmar"));
        QCOMPARE(g_langCompanyInfo[0][3], QString("https://www.quzmar.example"));
    }

    // ---- Language index ----------------------------------------------

    void storedIndexBeyondTheLoadedLanguagesFallsBackToEnglish()
    {
        // With nothing loaded there are no languages to serve, and any stored index clamps to 0.
        QCOMPARE(loadedLanguageCount(), 0);
        g_language = 1;
        clampCurrentLanguage();
        QCOMPARE(g_language, 0);

        load();
        // After two languages load, an index past them falls to 0, not to the nearest valid index,
        // while index 1 stays.
        g_language = 7;
        clampCurrentLanguage();
        QCOMPARE(g_language, 0);
        g_language = 1;
        clampCurrentLanguage();
        QCOMPARE(g_language, 1);
        // Out-of-range indexes on either side clamp to 0.
        QCOMPARE(clampLanguageIndex(-1), 0);
        QCOMPARE(clampLanguageIndex(2), 0);
    }

    void languageMissingFromOnePageIsNotServed()
    {
        // A Chinese file that lacks one page: direct reads of that page for
        // language 1 would run past its table, so Chinese is not usable.
        QFile in(shippedDir() + "/1-China.xml");
        QVERIFY(in.open(QIODevice::ReadOnly));
        QString text = QString::fromUtf8(in.readAll());
        // The cut runs from the opening tag through the end of the closing one; from > 0 holds
        // because the root element comes first.
        const int from = text.indexOf("<LessThree>");
        const int to = text.indexOf("</LessThree>");
        QVERIFY(from > 0 && to > from);
        text.remove(from, to + int(strlen("</LessThree>")) - from);
        // The trimmed Chinese file is written first; layOut then adds only the English file to the
        // same folder and points the program at it.
        QVERIFY(QDir(m_dir->path()).mkpath("Language"));
        QFile out(m_dir->path() + "/Language/1-China.xml");
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(text.toUtf8());
        out.close();
        layOut({{shippedDir() + "/0-English.xml", "0-English.xml"}});
        load();
        // LessThree got only English's entry while the other pages got both. The loaded count
        // follows the shorter page here, so Chinese is not served and index 1 clamps to 0.
        QCOMPARE(g_langLessThree.size(), 1);
        QCOMPARE(g_langSameMacro.size(), 2);
        QCOMPARE(loadedLanguageCount(), 1);
        QCOMPARE(clampLanguageIndex(1), 0);
    }
};

// QTEST_MAIN builds the application object that UpDateRepair and the font metrics need, and runs
// the private slots in order.
QTEST_MAIN(TestLanguage)
#include "tst_language.moc"
