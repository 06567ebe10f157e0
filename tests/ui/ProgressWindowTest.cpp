#include <atomic>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QRegularExpression>
#include <QThread>

#include <memory>
#include <thread>

#include "PrintArgs.h"
#include "Waiting.h"
#include "prompt/ui/ElidedLabel.h"
#include "UiTestSupport.h"
#include "platform/Paths.h"
#include "restore/ui/BiProgressBar.h"
#include "prompt/DialogTables.h"
#include "restore/progress/FolderProgress.h"
#include "restore/ui/FrVlObnova.h"

using namespace restore;

namespace {

std::u16string helperProgram() { return printArgsProgram(); }

// Whether the helper has said "read" (its output goes into a new file beside ob.log first).
bool readSaid(const QTemporaryDir& dir) {
    for (const QFileInfo& file : QDir(dir.path()).entryInfoList(QDir::Files)) {
        if (!file.fileName().startsWith(QStringLiteral("ob.log"))) continue;
        QFile log(file.filePath());
        if (log.open(QIODevice::ReadOnly) && log.readAll().contains("read")) return true;
    }
    return false;
}

// A backup of `size` bytes in the folder; empty where it could not be written.
std::u16string backupOf(const QTemporaryDir& dir, int size) {
    QFile backup(dir.filePath(QStringLiteral("Firma.gbk")));
    if (!backup.open(QIODevice::WriteOnly) || backup.write(QByteArray(size, 'x')) != size) return {};
    return backup.fileName().toStdU16String();
}

// The file whose making lets a `--wait-for` helper end.
std::u16string releaseFile(const QTemporaryDir& dir) {
    return dir.filePath(QStringLiteral("release")).toStdU16String();
}
void release(const QTemporaryDir& dir) {
    QFile file(dir.filePath(QStringLiteral("release")));
    file.open(QIODevice::WriteOnly);
}

RestoreJobInput job(const QTemporaryDir& dir, std::vector<std::u16string> arguments) {
    RestoreJobInput input;
    input.source = u"/zálohy/Firma.gbk";
    input.target = u"localhost:/data/Firma/talux.gdb";
    input.command.program = helperProgram();
    for (auto& a : arguments)
        input.command.arguments.push_back(platform::Argument::plain(std::move(a)));
    input.logPath = dir.path().toStdU16String() + u"/ob.log";
    return input;
}

}  // namespace

class ProgressWindowTest : public QObject {
    Q_OBJECT
private slots:
    void barFillsByValueWithoutLimit_data() {
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("filled");
        QTest::newRow("negative") << -5 << 0;
        QTest::newRow("zero") << 0 << 0;
        QTest::newRow("half") << 55 << 54;
        QTest::newRow("full") << 110 << 108;
        QTest::newRow("beyond") << 5000 << 108;
    }
    void barFillsByValueWithoutLimit() {
        QFETCH(int, value);
        QFETCH(int, filled);
        BiProgressBar bar;
        bar.resize(110, 37);  // inner width 108
        bar.setDarkValue(value);
        QCOMPARE(bar.filledWidth(), filled);
    }

    void barRepaintsOnlyWhenItsLookChanges() {
        BiProgressBar bar;
        bar.resize(508, 37);
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        bar.setDarkValue(200);
        const int asked = bar.repaintRequests();
        for (int v = 200; v < 400; ++v) bar.setDarkValue(v);  // full all along
        QCOMPARE(bar.repaintRequests(), asked);
        const int painted = bar.repaintCount();
        bar.setDarkValue(10);
        QCOMPARE(bar.repaintRequests(), asked + 1);
        QTRY_VERIFY(bar.repaintCount() > painted);
    }

    void windowAsDesigned() {
        QTemporaryDir dir;
        TFrVlObnova window(job(dir, {u"--sleep-ms", u"0"}), nullptr);
        QCOMPARE(window.windowTitle(), QStringLiteral("Obnova dat"));
        QCOMPARE(window.size(), QSize(508, 103 + kStatusHeight));
        QCOMPARE(window.heading()->fullText(), QStringLiteral("Posílám data z adresáře"));
        QCOMPARE(window.footer()->fullText(),
                 QStringLiteral("Pracuji, čekejte, prosím, nepřerušujte"));
        QVERIFY(window.footer()->font().bold());
        QCOMPARE(window.footer()->palette().color(QPalette::WindowText), QColor(0x80, 0, 0));
        QCOMPARE(window.heading()->palette().color(QPalette::Window), QColor(219, 251, 227));
        QCOMPARE(window.bar()->scale(), 110);
        QCOMPARE(window.bar()->darkValue(), 60);  // until the first tick
        QCOMPARE(window.bar()->darkText(), QStringLiteral("Caption"));
        QCOMPARE(window.max, 5000);
        QCOMPARE(window.krok, 1);
        for (const QColor& c : {window.bar()->startColour(), window.bar()->endColour()}) {
            QVERIFY(c.red() <= 254 && c.green() <= 254 && c.blue() <= 254);
        }
        window.outcome();
    }

    // Centred on the main form frame on frame, as the notices are.
    void windowIsCentredOnTheMainForm() {
        QWidget main;
        main.resize(564, 265);
        main.move(100, 80);
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        QTemporaryDir dir;
        // The worker runs until the window has been measured.
        TFrVlObnova window(job(dir, {u"--wait-for", releaseFile(dir)}), &main);
        QPoint offset(-1000, -1000);
        whenModalShown([&](QWidget* w) {
            const bool exposed = QTest::qWaitForWindowExposed(w);
            const QRect outer = main.frameGeometry();
            const QRect frame = w->frameGeometry();
            offset = QPoint(frame.x() * 2 + frame.width() - outer.x() * 2 - outer.width(),
                            frame.y() * 2 + frame.height() - outer.y() * 2 - outer.height());
            release(dir);
            QVERIFY(exposed);
        });
        execWithin(window, "the centred window");
        // Twice the distance of the centres: 1 where the sizes differ by an odd number.
        QVERIFY2(std::abs(offset.x()) <= 1 && std::abs(offset.y()) <= 1,
                 qPrintable(QStringLiteral("%1,%2").arg(offset.x()).arg(offset.y())));
    }

    void coloursDifferFromWindowToWindow() {
        QSet<std::uint32_t> seen;
        for (int i = 0; i < 10; ++i) seen.insert(randomColourValue());
        QVERIFY(seen.size() > 1);
        for (std::uint32_t v : seen) {
            QVERIFY((v & 0xFF) <= 254 && ((v >> 8) & 0xFF) <= 254 && ((v >> 16) & 0xFF) <= 254);
            QCOMPARE(v >> 24, 0u);
        }
    }

    void workerShowsSourceAndTargetAndClosesWhenDone() {
        QTemporaryDir dir;
        TFrVlObnova window(job(dir, {u"-user", u"SYSDBA", u"-password", u"tajne", u"--exit", u"0"}),
                           nullptr);
        QString heading;
        QString barText;
        QObject::connect(&window, &QDialog::finished, [&] {
            heading = window.heading()->fullText();
            barText = window.bar()->darkText();
        });
        execWithin(window);
        const RestoreJobOutcome outcome = window.outcome();
        QVERIFY(outcome.run.started);
        QCOMPARE(heading, QStringLiteral("Obnovuji data z /zálohy/Firma.gbk"));
        QCOMPARE(barText, QStringLiteral("Obnovuji data do localhost:/data/Firma/talux.gdb"));
    }

    // A real path longer than the window: both of its ends stay readable, the whole is a tooltip.
    void longPathsLoseTheirMiddle() {
        QTemporaryDir dir;
        RestoreJobInput input = job(dir, {u"--exit", u"0"});
        const QString folder = QStringLiteral("C:\\users\\operator\\AppData\\Local\\Programs\\"
                                              "obnova\\data\\Účetnictví a mzdy 2026\\");
        input.source = (folder + QStringLiteral("zálohy\\Firma.gbk")).toStdU16String();
        input.target = (folder + QStringLiteral("Firma\\talux.gdb")).toStdU16String();
        TFrVlObnova window(input, nullptr);
        QString heading;
        QString headingTip;
        QObject::connect(&window, &QDialog::finished, [&] {
            heading = window.heading()->text();
            headingTip = window.heading()->toolTip();
        });
        execWithin(window);
        QVERIFY2(heading.startsWith(QStringLiteral("Obnovuji data z C:")), qPrintable(heading));
        QVERIFY2(heading.endsWith(QStringLiteral(".gbk")), qPrintable(heading));
        QVERIFY(heading.contains(QChar(0x2026)));
        QCOMPARE(headingTip, QStringLiteral("Obnovuji data z ") + folder +
                                 QStringLiteral("zálohy\\Firma.gbk"));
        QCOMPARE(window.bar()->toolTip(), QStringLiteral("Obnovuji data do ") + folder +
                                             QStringLiteral("Firma\\talux.gdb"));
    }

    void exitStatusReachesThePipeline() {
        QTemporaryDir dir;
        TFrVlObnova window(job(dir, {u"--exit", u"2"}), nullptr);
        execWithin(window);
        QCOMPARE(window.outcome().run.exitCode, 2);
    }

    // The worker asks for the close just before its thread ends; the window may close and the
    // pipeline ask for the outcome in between. That is no stop: the restore's end is waited for.
    void closeAskedByTheWorkerIsNoStop() {
        QTemporaryDir dir;
        platform::StopToken stop;
        // The tool runs until outcome() waits for it: the guard meets it running.
        RestoreJobInput input = job(dir, {u"--wait-for", releaseFile(dir)});
        input.stop = &stop;
        TFrVlObnova window(input, nullptr);
        window.show();
        window.requestClose();  // as the worker's last request, arrived early
        window.hide();
        bool waited = false;
        std::thread releaser([&] {
            waited = waitFor([&] { return window.waitingForWorker(); }, 30);
            release(dir);
        });
        const RestoreJobOutcome outcome = window.outcome();
        releaser.join();
        QVERIFY2(waited, "outcome() never waited for the worker");
        QVERIFY(!stop.requested());
        QVERIFY(outcome.run.started);
        QCOMPARE(outcome.run.exitCode, 0);
    }

    // The window closes at once (exec returns) and the outcome names the program.
    void missingProgramClosesAtOnceAndIsNamed() {
        QTemporaryDir dir;
        RestoreJobInput input = job(dir, {});
        input.command.program = u"/neni/gbak";
        TFrVlObnova window(input, nullptr);
        execWithin(window, "the window of a program that does not exist");
        const RestoreJobOutcome outcome = window.outcome();
        QVERIFY(!outcome.run.started);
        QCOMPARE(outcome.error.size(), 2u);
        QVERIFY(QString::fromStdU16String(outcome.error[1]).contains(QStringLiteral("/neni/gbak")));
    }

    void workerThatCannotStartClosesTheWindowWithAnError() {
#ifdef _WIN32
        QSKIP("Windows rounds any stack size up to one it can give");
#endif
        QTemporaryDir dir;
        // A stack of one byte is refused by the system: the thread never starts.
        TFrVlObnova window(job(dir, {u"--sleep-ms", u"0"}), nullptr, 1);
        execWithin(window);  // would never return if the window waited for a worker
        const RestoreJobOutcome outcome = window.outcome();
        QVERIFY(!outcome.run.started);
        QVERIFY(!outcome.error.empty());
    }

    // Esc and the close box ask whether to stop; Pokračovat (Esc) goes on with gbak running.
    void closeAsksAndPokracovatGoesOn() {
        QTemporaryDir dir;
        // gbak runs until the questions have been answered.
        platform::StopToken stop;
        RestoreJobInput input = job(dir, {u"--wait-for", releaseFile(dir)});
        input.stop = &stop;
        TFrVlObnova window(input, nullptr);
        QStringList asked;
        bool stillRunning = false;
        whenModalShown([&](QWidget* progress) {
            for (const bool byEsc : {true, false}) {
                whenModalShown(
                    [&](QWidget* question) {
                        auto* message = question->findChild<QWidget*>(QStringLiteral("Message"));
                        QVERIFY(message);
                        asked << message->accessibleName();
                        auto* abort = question->findChild<QPushButton*>(QStringLiteral("Abort"));
                        auto* goOn = question->findChild<QPushButton*>(QStringLiteral("B1"));
                        QVERIFY(abort && goOn);
                        QCOMPARE(abort->text(), QStringLiteral("&Přerušit"));
                        QCOMPARE(goOn->text(), QStringLiteral("P&okračovat"));
                        QVERIFY(abort->isDefault());
                        // The question's own captions: every other dialog keeps its B1.
                        QCOMPARE(prompt::VCapB1, std::u16string(u"B1"));
                        QTest::keyClick(question, Qt::Key_Escape);
                    },
                    progress);
                if (byEsc) {
                    QTest::keyClick(progress, Qt::Key_Escape);
                } else {
                    progress->close();
                    QTRY_VERIFY_WITH_TIMEOUT(!asked.isEmpty() && asked.size() == 2, 10000);
                }
            }
            stillRunning = progress->isVisible();
            release(dir);
        });
        execWithin(window, "the window whose close was asked about");
        QCOMPARE(asked.size(), 2);
        for (const QString& text : asked) {
            QVERIFY2(text.contains(QStringLiteral("Přerušit obnovu? Databáze zůstane beze změny.")),
                     qPrintable(text));
        }
        QVERIFY(stillRunning);
        const RestoreJobOutcome outcome = window.outcome();
        QVERIFY(!stop.requested());
        QCOMPARE(outcome.run.exitCode, 0);
        QCOMPARE(QFile(dir.filePath(QStringLiteral("ob.log"))).exists(), true);
    }

    // Minimised, the progress takes the whole program (its main window) to the taskbar.
    void minimisingTakesTheMainWindowAlong() {
        QTemporaryDir dir;
        QDialog main;
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        TFrVlObnova window(job(dir, {u"--wait-for", releaseFile(dir)}), &main);
        bool mainMinimised = false;
        whenModalShown([&](QWidget* progress) {
            progress->showMinimized();
            mainMinimised = QTest::qWaitFor([&] { return main.isMinimized(); }, 5000);
            release(dir);
        });
        execWithin(window, "the window of a minimised restore");
        QVERIFY(mainMinimised);
    }

    // Přerušit (the default, Enter) ends gbak at once; the window closes and says it was stopped.
    void przerusitEndsGbakAndTheWindow() {
        QTemporaryDir dir;
        // Would run a minute: only the stop ends it sooner.
        platform::StopToken stop;
        RestoreJobInput input = job(dir, {u"--wait-for", releaseFile(dir)});
        input.stop = &stop;
        TFrVlObnova window(input, nullptr);
        whenModalShown([&](QWidget* progress) {
            whenModalShown([](QWidget* question) { QTest::keyClick(question, Qt::Key_Return); },
                           progress);
            QTest::keyClick(progress, Qt::Key_Escape);
        });
        QElapsedTimer took;
        took.start();
        execWithin(window, "the window of a stopped restore", 30);
        const RestoreJobOutcome outcome = window.outcome();
        QVERIFY(stop.requested());
        QVERIFY(outcome.run.started);
        QVERIFY2(outcome.run.exitCode != 0, qPrintable(QString::number(outcome.run.exitCode)));
        QVERIFY2(took.elapsed() < 30000, qPrintable(QString::number(took.elapsed())));
    }

    // A folder restored several at a time: one window tells how many are done, which run now
    // with their phases, the folder's part done and one time left; Přerušit stops them all.
    void folderWindowShowsTheFolderAndStopsIt() {
        std::atomic<std::int64_t> now{0};
        FolderProgress folder({{u"/zálohy/A.gbk", 1000}, {u"/zálohy/B.gbk", 1000},
                               {u"/zálohy/Cesta.gbk", 2000}},
                              [&now] { return now.load(); });
        platform::StopToken stop;
        std::atomic<bool> begun{false};
        const auto work = [&] {
            auto a = folder.begin(0, nullptr, std::nullopt);
            auto b = folder.begin(1, nullptr, std::nullopt);
            a->heard("gbak: restoring data for table FIRMA\n");
            a->setRead(500);
            b->heard("gbak: restoring data for table FIRMA\n");
            b->setRead(100);
            begun = true;
            QElapsedTimer waited;
            waited.start();
            while (!stop.requested() && waited.elapsed() < 60000) QThread::msleep(20);
            folder.end(0, true);
            folder.end(1, false);
            folder.end(2, false);
        };
        TFrVlObnova window(folder, u"Obnovuji zálohy ze složky /zálohy", work, stop, nullptr,
                           [&now] { return now.load(); });
        QString status;
        QString running;
        QString title;
        QString asked;
        whenModalShown([&](QWidget* progress) {
            QTRY_VERIFY_WITH_TIMEOUT(begun.load(), 10000);
            now = 4000;
            window.updateProgress();
            status = window.status()->fullText();
            running = window.bar()->darkText();
            title = window.windowTitle();
            // Where the operator asks for a picture of the window as it is drawn.
            if (qEnvironmentVariableIsSet("OBNOVA_UI_SHOTS")) {
                QTest::qWait(300);
                progress->grab().save(qEnvironmentVariable("OBNOVA_UI_SHOTS") +
                                      QStringLiteral("/slozka.png"));
            }
            whenModalShown(
                [&asked](QWidget* question) {
                    if (auto* text = question->findChild<QWidget*>(QStringLiteral("Message"))) {
                        asked = text->accessibleName();
                    }
                    QTest::keyClick(question, Qt::Key_Return);
                },
                progress);
            QTest::keyClick(progress, Qt::Key_Escape);
        });
        execWithin(window, "the folder's window after Přerušit", 30);
        // What a stop keeps, true at that moment: those restored stay restored.
        QCOMPARE(asked, QStringLiteral("Přerušit obnovu? Databáze, které se už obnovily, zůstanou "
                                       "obnovené, ostatní zůstanou beze změny."));
        window.outcome();
        QVERIFY(stop.requested());
        QVERIFY2(QRegularExpression(QStringLiteral(
                     "^Hotovo 0 z 3 · běží 2 · ([0-9]+)\u00A0% · uplynulo 0:04 · zbývá asi .+$"))
                     .match(status)
                     .hasMatch(),
                 qPrintable(status));
        QCOMPARE(running, QStringLiteral("Obnovuji A.gbk (data), B.gbk (data)"));
        QVERIFY2(title.startsWith(QStringLiteral("Obnova dat – ")), qPrintable(title));
        QCOMPARE(window.heading()->fullText(), QStringLiteral("Obnovuji zálohy ze složky /zálohy"));
    }

    // How far a running tool has read its backup: what it has taken of the backup fed to it.
    void partReadIsWhatTheToolHasTaken() {
        QTemporaryDir dir;
        std::atomic<std::int64_t> now{0};
        RestoreJobInput input = job(dir, {u"--read-and-wait", u"45000", releaseFile(dir)});
        input.source = backupOf(dir, 100000);
        QVERIFY(!input.source.empty());
        input.inputFile = input.source;
        TFrVlObnova window(input, nullptr, 0, [&now] { return now.load(); });
        QString title;
        int bar = -1;
        whenModalShown([&](QWidget*) {
            // The helper says "read" into ob.log's new file once it has read its part.
            QTRY_VERIFY_WITH_TIMEOUT(readSaid(dir), 20000);
            now = 2600;
            window.updateProgress();
            title = window.windowTitle();
            bar = window.bar()->darkValue();
            release(dir);
        });
        execWithin(window, "the window of a tool that read part of its backup");
        // 45 % of the backup read is the data's share of the whole restore so far: the indexes
        // and the last steps take 0.61 of the data's time again. The part read is what the tool
        // has taken of the backup this process feeds it, the same on every system.
        QCOMPARE(title, QStringLiteral("Obnova dat – 27\u00A0%"));
        QCOMPARE(bar, 27 * 110 / 100);
    }

    // What gbak says and how far it has read: the status line, the caption and the bar.
    void phaseAndPercentAreShown() {
        QTemporaryDir dir;
        std::atomic<std::int64_t> now{0};
        RestoreJobInput input = job(dir, {u"--wait-for", releaseFile(dir)});
        input.source = backupOf(dir, 1000);
        QVERIFY(!input.source.empty());
        TFrVlObnova window(input, nullptr, 0, [&now] { return now.load(); });
        struct Seen {
            QString title, status;
            int bar;
        };
        std::vector<Seen> seen;
        whenModalShown([&](QWidget*) {
            RestoreProgress& progress = window.progress();
            const auto look = [&](std::int64_t ms) {
                now = ms;
                window.updateProgress();
                seen.push_back({window.windowTitle(), window.status()->fullText(),
                                window.bar()->darkValue()});
            };
            progress.heard("gbak:restoring data for table FIRMA\n");
            now = 10000;
            progress.setRead(50);
            now = 60000;
            progress.setRead(450);
            look(60000);
            now = 61000;
            progress.heard("gbak:    activating and creating deferred index IX_JM\n");
            look(61000);
            release(dir);
        });
        execWithin(window, "the window of a restore shown in phases");
        QCOMPARE(seen.size(), size_t(2));
        // The part done is the part read, 45 %, of the data's share of the whole restore; the
        // time left: 129 s of data at the pace of the reading, the indexes and the last steps
        // after them.
        QCOMPARE(seen[0].title, QStringLiteral("Obnova dat – 27\u00A0%"));
        QCOMPARE(seen[0].status,
                 QStringLiteral("Načítám data · 27\u00A0% · uplynulo 1:00 · zbývá asi 2\u00A0min"));
        QCOMPARE(seen[0].bar, 27 * 110 / 100);
        // The data took 61 s, done: the indexes are expected to take 0.6 of it, and the bar
        // says the phase.
        QCOMPARE(seen[1].title, QStringLiteral("Obnova dat – 62\u00A0%"));
        QCOMPARE(seen[1].status,
                 QStringLiteral("Vytvářím indexy (1) · 62\u00A0% · uplynulo 1:01 · zbývá asi 40\u00A0s"));
        QCOMPARE(seen[1].bar, 62 * 110 / 100);
        QVERIFY2(window.bar()->darkText().startsWith(QStringLiteral("Vytvářím indexy v databázi ")),
                 qPrintable(window.bar()->darkText()));
    }

    // One of a folder restored one at a time: the caption, the status and the bar are the
    // folder's, not the backup's own ("zbývá pár sekund" while others are still to come).
    void oneOfAFolderShowsTheFoldersProgress() {
        QTemporaryDir dir;
        std::atomic<std::int64_t> now{0};
        RestoreJobInput input = job(dir, {u"--wait-for", releaseFile(dir)});
        input.source = backupOf(dir, 1000);
        QVERIFY(!input.source.empty());
        input.folderPlace = restore::FolderPlace{1, 3, 1000, 1000, 60000};
        TFrVlObnova window(input, nullptr, 0, [&now] { return now.load(); });
        QString title, status;
        whenModalShown([&](QWidget*) {
            RestoreProgress& progress = window.progress();
            progress.heard("gbak:restoring data for table FIRMA\n");
            now = 10000;
            progress.setRead(100);
            now = 40000;
            progress.setRead(1000);
            window.updateProgress();
            title = window.windowTitle();
            status = window.status()->fullText();
            release(dir);
        });
        execWithin(window, "the window of one backup of a folder");
        // Its own: all read, 62 %; the folder's: the first backup and 62 % of this one, of
        // three alike.
        QCOMPARE(title, QStringLiteral("Obnova dat – 54\u00A0%"));
        QVERIFY2(status.startsWith(QStringLiteral("Záloha 2 z 3 · Načítám data · 54\u00A0% · uplynulo 1:40")),
                 qPrintable(status));
    }

    // The real gbak restoring a backup of 1,500,000 rows after a history from a tiny backup of
    // the same database (a new firm's first): the caption's percentage is there within the
    // first seconds, grows with the part read and never goes back.
    void realRestoreAfterATinyHistoryShowsItsPart() {
#ifdef _WIN32
        QSKIP("The Windows program restores through the real gbak in the suite that drives it "
              "under Wine");
#endif
        const QString gbak = QStandardPaths::findExecutable(QStringLiteral("gbak"));
        const QString isql = QStandardPaths::findExecutable(QStringLiteral("isql-fb"));
        QVERIFY2(!gbak.isEmpty() && !isql.isEmpty(), "Firebird's gbak and isql-fb");
        QTemporaryDir dir;
        const QString db = dir.filePath(QStringLiteral("Firma.fdb"));
        const QString backup = dir.filePath(QStringLiteral("Firma.gbk"));
        QFile script(dir.filePath(QStringLiteral("create.sql")));
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write(QStringLiteral(
                         "create database '%1' page_size 8192;\n"
                         "create table firma (id integer not null primary key, nazev varchar(60));\n"
                         "create index firma_nazev on firma (nazev);\n"
                         "set term ^;\nexecute block as declare i int = 0; begin while (i < 1500000) "
                         "do begin insert into firma values (:i, 'firma ' || :i); i = i + 1; end "
                         "end^\nset term ;^\ncommit;\n")
                         .arg(db)
                         .toUtf8());
        script.close();
        QCOMPARE(QProcess::execute(isql, {QStringLiteral("-q"), QStringLiteral("-i"), script.fileName()}), 0);
        QCOMPARE(QProcess::execute(gbak, {QStringLiteral("-b"), db, backup}), 0);
        RestoreJobInput input;
        input.source = backup.toStdU16String();
        input.target = dir.filePath(QStringLiteral("talux.gdb")).toStdU16String();
        input.command.program = gbak.toStdU16String();
        for (const std::u16string& a : {std::u16string(u"-c"), std::u16string(u"-v")}) {
            input.command.arguments.push_back(platform::Argument::plain(a));
        }
        input.command.arguments.push_back(platform::Argument::path(input.source));
        input.command.arguments.push_back(platform::Argument::path(input.target));
        input.logPath = dir.filePath(QStringLiteral("ob.log")).toStdU16String();
        // What a tiny backup of the same database took: 5 kB, the data in 2 ms, its three
        // indexes in 17 ms, the last steps in 165 ms (as measured here).
        input.history = restore::PhaseTimes{5120, 2, 17, 165};
        TFrVlObnova window(input, nullptr);
        QElapsedTimer clock;
        clock.start();
        std::vector<std::pair<qint64, int>> seen;  // (ms, the caption's percentage)
        QTimer look;
        QObject::connect(&look, &QTimer::timeout, &window, [&] {
            const QRegularExpressionMatch m =
                QRegularExpression(QStringLiteral("– ([0-9]+)\u00A0%$")).match(window.windowTitle());
            if (m.hasMatch()) seen.emplace_back(clock.elapsed(), m.captured(1).toInt());
        });
        look.start(250);
        execWithin(window, "the real restore's window", 120);
        look.stop();
        QVERIFY2(seen.size() >= 4, "the caption's percentage seen a few times");
        QVERIFY2(seen.front().first <= 2500,
                 qPrintable(QStringLiteral("first percentage at %1 ms").arg(seen.front().first)));
        for (size_t i = 1; i < seen.size(); ++i) QVERIFY(seen[i].second >= seen[i - 1].second);
        // Within the first seconds it has grown, and by the end it is most of the way.
        const auto at2s = std::find_if(seen.begin(), seen.end(),
                                       [&](const auto& s) { return s.first >= seen.front().first + 1500; });
        QVERIFY(at2s != seen.end());
        QVERIFY2(at2s->second > seen.front().second,
                 qPrintable(QStringLiteral("%1 % then %2 %").arg(seen.front().second).arg(at2s->second)));
        QVERIFY2(seen.back().second >= 50, qPrintable(QString::number(seen.back().second)));
    }

    void requestsForAWindowThatIsGoneAreDropped() {
        QTemporaryDir first;
        // Never shown: its destruction waits for the worker, whose requests are still queued.
        delete new TFrVlObnova(job(first, {u"--exit", u"0"}), nullptr);
        // Delivered, they would act on the freed window: the sanitizers' build reports that as
        // a use after free, whatever takes the memory next.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        // And a window that does take the same memory: the first worker's close request must
        // not end it before its own worker is done.
        QTemporaryDir second;
        auto window = std::make_unique<TFrVlObnova>(job(second, {u"--sleep-ms", u"600"}), nullptr);
        QByteArray logWhenClosed;
        QObject::connect(window.get(), &QDialog::finished, [&] {
            QFile log(second.filePath(QStringLiteral("ob.log")));
            if (log.open(QIODevice::ReadOnly)) logWhenClosed = log.readAll();
        });
        execWithin(*window);
        QCOMPARE(logWhenClosed, QByteArray("done"));
    }

    // 10 ms ticks, 50 ticks a step, stepped by a clock of the test's own: exact positions, no
    // sleeping.
    void barAdvancesWithTime() {
        QTemporaryDir dir;
        std::atomic<std::int64_t> now{0};
        // The tool runs until every step has been looked at.
        TFrVlObnova window(job(dir, {u"--wait-for", releaseFile(dir)}), nullptr, 0,
                           [&now] { return now.load(); });
        std::vector<std::pair<int, int>> seen;  // (krok, position)
        whenModalShown([&](QWidget*) {
            for (const std::int64_t ms : {480, 490, 24980, 54990}) {
                now = ms;
                QTRY_VERIFY(window.krok == 1 + ms / 10);
                seen.emplace_back(window.krok, window.bar()->darkValue());
            }
            release(dir);
        });
        execWithin(window);
        const std::vector<std::pair<int, int>> expected = {
            {49, 0}, {50, 1}, {2499, 49}, {5500, 110}};
        QCOMPARE(seen, expected);
    }
};

QTEST_MAIN(ProgressWindowTest)
#include "ProgressWindowTest.moc"
