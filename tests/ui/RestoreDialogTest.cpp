/*
 * Drives the restore dialog with real key presses and clicks and checks what it then shows:
 * labels, enabled buttons, focus, geometry and the journal and verification lines. A Fixture joins
 * the form to a fresh temporary folder and to a queue of chooser answers; a click on a chooser
 * button takes the next answer, and the form turns it into its labels and the shared state that
 * the checks read. Focus and key checks need the window shown and active first. A modal window
 * blocks the call that opens it, so its handler has to be armed with whenModalShown before that
 * call, and has to close the window itself.
 */
#include <algorithm>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>

#include <deque>

#include "UiTestSupport.h"
#include "prompt/ui/MessageDialog.h"
#include "restore/ui/FrObnova.h"
#include "restore/ui/SourceDialogsQt.h"
#include "restore/records/Journal.h"
#include "restore/records/Verifications.h"
#include "restore/verdict/VerifyReport.h"
#include "platform/Files.h"

using namespace restore;

namespace {

// Answers the form's questions about paths from memory, so no chooser opens and a path such as
// /zal/firma.gbk need not be on the disk.
class ScriptedDialogs : public SourceDialogs {
public:
    // Taken from the front, one for each chooser opened. An entry of nullopt plays a cancelled
    // chooser.
    std::deque<std::optional<std::u16string>> answers;
    // Counts every chooser opened, including those that found the queue empty.
    int shown = 0;
    // Both choosers draw on the one queue, so the entries must stand in the order in which the
    // file and folder buttons are clicked.
    std::optional<std::u16string> chooseFile(const std::u16string&) override { return next(); }
    std::optional<std::u16string> chooseFolder(const std::u16string&) override { return next(); }
    // Every path is there but these.
    std::vector<std::u16string> missing;
    // Compares whole strings, so an entry in missing has to be spelled with native separators,
    // just as the form was given it. Whether a file or a folder is asked for makes no difference.
    bool sourceExists(const std::u16string& path, bool) const override {
        return std::find(missing.begin(), missing.end(), path) == missing.end();
    }

private:
    std::optional<std::u16string> next() {
        ++shown;
        // An empty queue reads as a cancel, so a chooser nobody scripted neither blocks nor
        // crashes the test.
        if (answers.empty()) return std::nullopt;
        // Copied out before the pop, which destroys the element at the front.
        auto a = answers.front();
        answers.pop_front();
        return a;
    }
};

// A path as the platform's choosers and command line hand it over: native separators.
QString native(const QString& path) { return QDir::toNativeSeparators(path); }
std::u16string nativeU16(const char16_t* path) {
    return native(QString::fromUtf16(path)).toStdU16String();
}

// Settings as a program folder in `root` would give them.
std::function<app::Installation(app::RestoreState&)> settingsIn(const QString& root) {
    // Ends with a separator, so a file name can be appended straight to it.
    const std::u16string dir = (native(root) + QDir::separator()).toStdU16String();
    // The folder is captured by value, since the function is called after settingsIn has returned
    // and its local is gone. All three paths get the same folder, which keeps what is written
    // there inside the test's temporary one.
    return [dir](app::RestoreState& s) {
        s.GlFyzCestaExe = dir;
        s.GlFyzCestaData = dir;
        s.GlLogCestaData = dir;
        s.uzivjmeno = u"SYSDBA";
        s.heslo = u"masterkey";
        return app::Installation{};
    };
}

// The form works on the very state and dialogs held here: tests queue answers and read the state
// after it is built. Members are destroyed in reverse order, so form has to stay last; moved up,
// it would outlive what it refers to.
struct Fixture {
    app::RestoreState state;
    ScriptedDialogs dialogs;
    // Removed with everything in it when the fixture goes, so no journal or verification record in
    // it passes from one test to the next.
    QTemporaryDir dir;
    std::unique_ptr<TFrObnova> form;

    // An empty parCesta means no backup on the command line. The form is built at once, so
    // whatever its constructor needs must be ready before a Fixture is made.
    explicit Fixture(const std::u16string& parCesta = {}) {
        form = std::make_unique<TFrObnova>(state, dialogs, parCesta, settingsIn(dir.path()));
    }
    // Activation is asynchronous, hence the wait: until the window is active the application has
    // no focus widget, and the focus checks would see null.
    void show() {
        form->show();
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
    }
};

}  // namespace

// Qt Test runs each private slot as a test of its own. A slot whose name ends in _data fills the
// table of rows for the slot it is named after, which then runs once a row.
class RestoreDialogTest : public QObject {
    Q_OBJECT
private slots:
    void createdWithoutSource() {
        Fixture f;
        f.show();
        // The title ends in a space because the chosen path is appended right behind it, as the
        // next test shows.
        QCOMPARE(f.form->windowTitle(), QStringLiteral("Obnova databáze "));
        QVERIFY(!f.form->btnOK()->isEnabled());
        QVERIFY(f.form->cbZaloha()->isChecked());
        QVERIFY(!f.form->workingLabel()->isVisible());
        QCOMPARE(f.form->sourceLabel()->text(), QString());
        QCOMPARE(f.form->targetLabel()->text(), QString());
        // With the focus here a Return pressed straight after opening cancels and restores
        // nothing.
        QCOMPARE(QApplication::focusWidget(), f.form->btnCancel());
        // 0 stands for nothing chosen; the tests below find 1 after a file and 2 after a folder.
        QCOMPARE(f.state.jeden, 0);
    }

    void createdWithCommandLineSource() {
        Fixture f(nativeU16(u"/zal/firma.gbk"));
        f.show();
        QCOMPARE(f.form->windowTitle(),
                 QStringLiteral("Obnova databáze ") + native(QStringLiteral("/zal/firma.gbk")));
        // fullText() and not text(): a strip too narrow for its path shows it shortened, and the
        // length of the temporary folder's path differs between machines.
        QCOMPARE(f.form->sourceLabel()->fullText(), native(QStringLiteral("/zal/firma.gbk")));
        // The target folder takes the backup's name without its extension: /zal/firma.gbk gives
        // data/firma/ under the program folder.
        QCOMPARE(f.form->targetLabel()->fullText(),
                 native(f.dir.path() + QStringLiteral("/data/firma/")));
        QVERIFY(f.form->btnOK()->isEnabled());
        QCOMPARE(f.state.jeden, 1);
    }

    // A backup named on the command line that is not there: Potvrdit and Ověřit zálohu stay
    // off, and the dialog says why before anything is confirmed.
    void commandLineSourceThatIsNotThere() {
        // Built by hand, as a Fixture makes its form at once and leaves no moment to fill missing
        // beforehand.
        app::RestoreState state;
        ScriptedDialogs dialogs;
        dialogs.missing = {nativeU16(u"/zal/firma.gbk")};
        QTemporaryDir dir;
        TFrObnova form(state, dialogs, nativeU16(u"/zal/firma.gbk"), settingsIn(dir.path()));
        form.show();
        form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        QVERIFY(!form.btnOK()->isEnabled());
        auto* note = form.findChild<QLabel*>(QStringLiteral("LbOvereni"));
        // findChild gives null when no label has that name, so this has to come before the text is
        // read.
        QVERIFY(note);
        QCOMPARE(note->text(), QStringLiteral("Archivační soubor neexistuje"));
        // Only with this variable set is a picture of the dialog saved into the folder it names;
        // the outcome of the test does not depend on it.
        if (qEnvironmentVariableIsSet("OBNOVA_UI_SHOTS")) {
            form.grab().save(qEnvironmentVariable("OBNOVA_UI_SHOTS") +
                             QStringLiteral("/neexistuje.png"));
        }
    }

    void layoutAsDesignedAndOnResize() {
        Fixture f;
        f.show();
        // Layout is settled only once the form has been shown, and the same holds for the resize
        // below, which reaches a visible window at once.
        QCOMPARE(f.form->size(), QSize(564, 265));
        auto* panel1 = f.form->findChild<QWidget*>(QStringLiteral("Panel1"));
        // The bar lies along the bottom edge: 237 + 28 = 265, the height of the dialog.
        QCOMPARE(panel1->geometry(), QRect(0, 237, 564, 28));
        QCOMPARE(f.form->btnCancel()->geometry(), QRect(0, 0, 75, 28));
        // "Ověřit zálohu" between Storno and Potvrdit.
        QCOMPARE(f.form->btnVerify()->geometry(), QRect(75, 0, kVerifyButtonWidth, 28));
        // Potvrdit takes what the other two leave. Of 564 Storno has 75, so 489 remain, less the
        // width of the verify button; the three always add up to the full width.
        QCOMPARE(f.form->btnOK()->geometry(),
                 QRect(75 + kVerifyButtonWidth, 0, 489 - kVerifyButtonWidth, 28));
        QCOMPARE(f.form->findChild<QWidget*>(QStringLiteral("PanC"))->geometry(),
                 QRect(0, 100, 564, 137));
        QCOMPARE(f.form->cbZaloha()->geometry(), QRect(103, 89, 337, 17));
        QCOMPARE(f.form->workingLabel()->pos(), QPoint(48, 81));
        // The bar keeps its height of 28 and moves to 400 - 28 = 372. PanA and the top of PanC
        // stay where they were, so all the added height goes to PanC: 372 - 100 = 272.
        f.form->resize(800, 400);
        QCOMPARE(panel1->geometry(), QRect(0, 372, 800, 28));
        QCOMPARE(f.form->btnCancel()->width(), 75);
        QCOMPARE(f.form->findChild<QWidget*>(QStringLiteral("PanA"))->geometry(),
                 QRect(0, 0, 800, 50));
        QCOMPARE(f.form->findChild<QWidget*>(QStringLiteral("PanC"))->geometry(),
                 QRect(0, 100, 800, 272));
        QCOMPARE(f.form->btnFile()->width(), 800);
    }

    void beigePanelsAndFonts() {
        // Not shown on purpose of the checks: colours, fonts and window flags are already set when
        // the constructor returns.
        Fixture f;
        for (const char* name : {"PanA", "PanB", "PanC"}) {
            auto* panel = f.form->findChild<QWidget*>(QLatin1String(name));
            // Both are needed for a beige panel: without autoFillBackground the Window colour of
            // its palette would not be painted.
            QVERIFY(panel->autoFillBackground());
            QCOMPARE(panel->palette().color(QPalette::Window), QColor(0xF2, 0xE8, 0xD0));
        }
        // pixelSize() gives -1 for a font set in points, so these checks also hold the fonts to
        // pixels.
        QCOMPARE(f.form->workingLabel()->font().pixelSize(), 53);
        QVERIFY(f.form->workingLabel()->font().bold());
        QVERIFY(f.form->targetLabel()->font().bold());
        QCOMPARE(f.form->targetLabel()->font().pixelSize(), 15);
        QCOMPARE(f.form->sourceLabel()->font().pixelSize(), 13);
        QVERIFY(!f.form->sourceLabel()->font().bold());
        // The hint is kept as a property and the tooltip stays empty, so nothing pops up over the
        // button.
        QCOMPARE(f.form->btnOK()->property("hint").toString(),
                 QStringLiteral("Potvrdit změny v záznamu"));
        QCOMPARE(f.form->btnOK()->toolTip(), QString());
        const Qt::WindowFlags flags = f.form->windowFlags();
        QVERIFY(!(flags & Qt::WindowCloseButtonHint));
        QVERIFY(!(flags & Qt::WindowSystemMenuHint));
        // This hint is two bits, minimize and maximize; a zero result means that neither is set.
        QVERIFY(!(flags & Qt::WindowMinMaxButtonsHint));
    }

    void tabOrder() {
        Fixture f(nativeU16(u"/zal/firma.gbk"));
        f.show();
        QList<QWidget*> order;
        QWidget* w = f.form->btnCancel();
        // The focus chain is a ring, so the count ends the walk and not a last widget.
        for (int i = 0; i < 6; ++i) {
            order << w;
            // The chain also holds labels and panels. The inner loop passes over those where Tab
            // does not stop.
            w = w->nextInFocusChain();
            while (!(w->focusPolicy() & Qt::TabFocus)) w = w->nextInFocusChain();
        }
        // Tab reaches Potvrdit before Ověřit zálohu, although the latter is drawn to the left of
        // it.
        QCOMPARE(order, (QList<QWidget*>{f.form->btnCancel(), f.form->btnOK(), f.form->btnVerify(),
                                         f.form->btnFile(), f.form->btnFolder(),
                                         f.form->cbZaloha()}));
    }

    // "Ověřit zálohu" may be pressed exactly when Potvrdit may; under the chosen backup the
    // dialog says when it was last verified, as long as it is the same file, unchanged.
    void verifyButtonAndTheLastVerification() {
        Fixture f;
        f.show();
        QVERIFY(!f.form->btnVerify()->isEnabled());
        const QString backup = f.dir.filePath(QStringLiteral("firma.gbk"));
        {
            // The block closes the file, which writes it out. The stamp below must be that of the
            // finished file, or the form would later find a different one and show no
            // verification.
            QFile file(backup);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("záloha");
        }
        const std::u16string path = native(backup).toStdU16String();
        // The record holds this stamp next to the path. It has to be written before the backup is
        // chosen, because the label is filled on that choice.
        const auto stamp = platform::fileStamp(path);
        QVERIFY(stamp.has_value());
        // 12 December 2026, noon UTC: the same day in every time zone that has Czech operators.
        rememberVerification(
            (native(f.dir.path()) + QDir::separator() + QStringLiteral("ob.overeni")).toStdU16String(),
            {path, *stamp, true, 1797076800, 3 * 60 * 1000, 1 << 20, std::nullopt});
        f.dialogs.answers.push_back(path);
        f.form->btnFile()->click();
        QVERIFY(f.form->btnVerify()->isEnabled());
        // The stored duration is 3 * 60 * 1000 = 180000 milliseconds, shown as 3 minutes. The
        // number and its unit are joined by a no-break space, which an ordinary space would not
        // match.
        QCOMPARE(f.form->verificationLabel()->text(),
                 QStringLiteral("Záloha ověřena 12. 12. 2026, zkušební obnova trvala 3\u00A0min"));
        // A verification belongs to one file, so choosing a folder must clear the line while the
        // button stays enabled.
        f.dialogs.answers.push_back(native(f.dir.path()).toStdU16String());
        f.form->btnFolder()->click();
        QVERIFY(f.form->btnVerify()->isEnabled());
        QCOMPARE(f.form->verificationLabel()->text(), QString());
    }

    // A verification never turns into a restore: its notice answered with Return, the focus is
    // back on Storno, not on Potvrdit; a Return that reaches the window at once after the notice
    // (the tail of the one that closed it, or one held down) presses nothing; only a deliberate
    // press of Potvrdit later starts a restore, which ends with its notice.
    // A verification started with the program ("Ověřit zálohu" in Explorer): the dialog's first
    // activation comes while it runs, and must not arm Potvrdit or Ověřit zálohu behind its
    // report.
    void activationDuringAVerificationArmsNothing() {
        // The form is not shown here. Its activation is called by hand from within the modal
        // handler, which puts it exactly into the time when the verification has not yet returned.
        Fixture f;
        const QString backup = f.dir.filePath(QStringLiteral("firma.gbk"));
        {
            QFile file(backup);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("Tohle není záloha, jen dopis.");
        }
        f.dialogs.answers.push_back(native(backup).toStdU16String());
        f.form->btnFile()->click();
        // Both start as true, so the test also fails if the handler never runs.
        bool okArmed = true;
        bool verifyArmed = true;
        // One call serves one modal window. The handler may use the locals by reference, since the
        // verification does not return before the window is answered.
        whenModalShown([&](QWidget* w) {
            f.form->FormActivate();
            okArmed = f.form->btnOK()->isEnabled();
            verifyArmed = f.form->btnVerify()->isEnabled();
            // Closes the report; without it the call below would never come back.
            QTest::keyClick(w, Qt::Key_Return);
        });
        f.form->BtnOveritClick();
        QVERIFY(!okArmed);
        QVERIFY(!verifyArmed);
        // Once it has ended, the choice is shown as it is.
        QVERIFY(f.form->btnOK()->isEnabled());
    }

    void verificationGivesTheFocusBackAndStartsNothing() {
        Fixture f;
        f.show();
        const QString backup = f.dir.filePath(QStringLiteral("firma.gbk"));
        {
            QFile file(backup);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("Tohle není záloha, jen dopis.");
        }
        f.dialogs.answers.push_back(native(backup).toStdU16String());
        f.form->btnFile()->click();
        // Sets the focus the verification has to give back. The key below is sent straight to the
        // verify button and does not move it.
        f.form->btnCancel()->setFocus();
        QStringList notices;
        whenModalShown([&](QWidget* w) {
            notices << w->windowTitle();
            QTest::keyClick(w, Qt::Key_Return);
        });
        QTest::keyClick(f.form->btnVerify(), Qt::Key_Space);
        QCOMPARE(notices, QStringList{QStringLiteral("Ověření zálohy")});
        // The form's own focusWidget() is asked, as it remembers the child even while the window
        // is not active again yet.
        QCOMPARE(f.form->focusWidget(), f.form->btnCancel());
        // At once after: on Storno, on Potvrdit itself, held down: nothing is pressed.
        QStringList clicked;
        // Connected only now, so the press of the verify button is not in the list and any entry
        // comes from the keys that follow.
        for (QPushButton* button : f.form->findChildren<QPushButton*>()) {
            QObject::connect(button, &QPushButton::clicked,
                             [&clicked, button] { clicked << button->objectName(); });
        }
        // No waiting between the notice and these presses: they have to fall into the short time
        // in which the form lets Return go by.
        QTest::keyClick(f.form->btnCancel(), Qt::Key_Return);
        f.form->btnOK()->setFocus();
        QTest::keyClick(f.form->btnOK(), Qt::Key_Return);
        // The last argument marks the press as an automatic repeat, which keyClick cannot produce.
        // The event lives on the stack, so it is sent and not posted; a posted one would be
        // deleted by Qt.
        QKeyEvent held(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QString(), true);
        QApplication::sendEvent(f.form->btnOK(), &held);
        QVERIFY(clicked.isEmpty());
        QVERIFY(f.form->isVisible());
        QVERIFY(!f.form->workingLabel()->isVisibleTo(f.form.get()));
        // A deliberate press, later: the restore runs and tells its end.
        QTest::qWait(500);
        whenModalShown([&](QWidget* w) {
            notices << w->windowTitle();
            QTest::keyClick(w, Qt::Key_Return);
        });
        QTest::keyClick(f.form->btnOK(), Qt::Key_Return);
        // Exactly one entry: this press counted and the three before it did not.
        QCOMPARE(clicked, QStringList{QStringLiteral("BtnOK")});
        // One notice from the verification and one from the restore.
        QCOMPARE(notices.size(), 2);
    }

    // Under the target its journal's last restore; beside it, where a kept database exists, the
    // undo, which asks first: Enter and Esc there mean Storno, and nothing moves.
    void undoButtonAndTheJournalLine() {
        Fixture f;
        f.show();
        QVERIFY(!f.form->btnUndo()->isVisible());
        // The target folder that the name firma.gbk leads to, so the journal entry below concerns
        // the database the form will look up.
        const QString folder = f.dir.filePath(QStringLiteral("data/firma"));
        QVERIFY(QDir().mkpath(folder));
        const std::u16string database = native(folder + QStringLiteral("/talux.gdb")).toStdU16String();
        const std::u16string keptCopy = native(folder + QStringLiteral("/zaltalux.gdb")).toStdU16String();
        // The undo is offered only where the kept database exists, so the files are really
        // written. Each is closed at the end of its round.
        for (const std::u16string& path : {database, keptCopy}) {
            QFile file(QString::fromStdU16String(path));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("databáze");
        }
        restore::JournalEntry entry;
        entry.kind = restore::JournalKind::Restore;
        // 2 January 2027, noon UTC.
        entry.at = 1798891200;
        entry.database = database;
        entry.backup = nativeU16(u"/zalohy/firma.gbk");
        entry.outcome = "restored";
        entry.previous = keptCopy;
        // Zero means the entry was written. It must be there before the backup is chosen, since
        // the line and the undo button are set on that choice.
        QCOMPARE(restore::appendJournal(entry, false), 0);
        // This backup is never created: ScriptedDialogs reports it as present, and only its name
        // is needed to find the target.
        const QString backup = f.dir.filePath(QStringLiteral("firma.gbk"));
        f.dialogs.answers.push_back(native(backup).toStdU16String());
        f.form->btnFile()->click();
        // The line is put together from the journal entry, with the file names alone:
        // /zalohy/firma.gbk is shown as firma.gbk and the kept copy as zaltalux.gdb.
        QCOMPARE(f.form->historyLabel()->fullText(),
                 QStringLiteral("Naposledy obnoveno 2.\u00a01.\u00a02027 ze zálohy firma.gbk; "
                                "předchozí databáze je v souboru zaltalux.gdb"));
        QVERIFY(f.form->btnUndo()->isVisible());
        for (const int key : {int(Qt::Key_Return), int(Qt::Key_Escape)}) {
            // Fresh in each round, so a question that fails to appear leaves it empty and is
            // caught by the comparison.
            QString asked;
            whenModalShown([&](QWidget* question) {
                asked = question->objectName();
                QTest::keyClick(question, Qt::Key(key));
            }, f.form.get());
            f.form->btnUndo()->click();
            QCOMPARE(asked, QStringLiteral("undoQuestion"));
            QVERIFY(f.form->isVisible());
            // The kept copy still standing under its own name shows that the key did not set off
            // the undo.
            QVERIFY(QFile::exists(QString::fromStdU16String(keptCopy)));
        }
        // A folder names no one target: no line, no undo.
        f.dialogs.answers.push_back(native(f.dir.path()).toStdU16String());
        f.form->btnFolder()->click();
        QVERIFY(!f.form->btnUndo()->isVisible());
        QCOMPARE(f.form->historyLabel()->fullText(), QString());
    }

    void keys_data() {
        QTest::addColumn<QString>("focus");
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("closes");
        QTest::addColumn<bool>("works");
        // The key is cast to int because a value must have exactly the type of its column. The two
        // flags tell whether the dialog closes and whether Potvrdit was pressed.
        QTest::newRow("enterOnCancel") << "BtnCancel" << int(Qt::Key_Return) << true << false;
        QTest::newRow("escOnCancel") << "BtnCancel" << int(Qt::Key_Escape) << true << false;
        QTest::newRow("escOnCheckBox") << "CbZaloha" << int(Qt::Key_Escape) << true << false;
        QTest::newRow("enterOnCheckBoxPressesOk")
            << "CbZaloha" << int(Qt::Key_Return) << true << true;
        // Key_Enter is the one on the numeric keypad, so both Enter keys are covered by the table.
        QTest::newRow("enterOnOkPressesOk") << "BtnOK" << int(Qt::Key_Enter) << true << true;
    }
    void keys() {
        QFETCH(QString, focus);
        QFETCH(int, key);
        QFETCH(bool, closes);
        QFETCH(bool, works);
        // A file the pipeline turns away without touching anything: it says why in a notice,
        // which is answered, and closes the dialog.
        Fixture f(nativeU16(u"/zal/firma.txt"));
        f.show();
        // The column holds the object name of the widget, which is how it is found in the form.
        auto* target = f.form->findChild<QWidget*>(focus);
        target->setFocus();
        bool told = false;
        // The notice comes only in rows where Potvrdit is pressed; told then proves that it really
        // appeared.
        if (works) {
            whenModalShown([&](QWidget* w) {
                told = true;
                QTest::keyClick(w, Qt::Key_Return);
            });
        }
        QTest::keyClick(target, Qt::Key(key));
        QCOMPARE(told, works);
        QCOMPARE(!f.form->isVisible(), closes);
        // Once the form is closed isVisible() is false for everything in it. isVisibleTo() asks
        // whether the label itself is switched on, and so still tells a confirmed run from a
        // cancelled one.
        QCOMPARE(f.form->workingLabel()->isVisibleTo(f.form.get()), works);
    }

    void enterOnCheckBoxWithNothingChosenDoesNothing() {
        Fixture f;
        f.show();
        f.form->cbZaloha()->setFocus();
        // Return on the check box goes to Potvrdit, which is disabled without a source, so there
        // is nothing to press.
        QTest::keyClick(f.form->cbZaloha(), Qt::Key_Return);
        QVERIFY(f.form->isVisible());
    }

    void fileAndFolderButtons() {
        Fixture f;
        f.show();
        // One answer for each click below, in order: a file, a folder, then a cancel.
        f.dialogs.answers = {nativeU16(u"/zal/Base.gbk"), nativeU16(u"/zalohy"), std::nullopt};
        f.form->btnFile()->click();
        QCOMPARE(f.form->sourceLabel()->fullText(), native(QStringLiteral("/zal/Base.gbk")));
        QCOMPARE(f.form->targetLabel()->fullText(),
                 native(f.dir.path() + QStringLiteral("/data/Base/")));
        QVERIFY(f.form->btnOK()->isEnabled());
        f.form->btnFolder()->click();
        QCOMPARE(f.state.jeden, 2);
        QCOMPARE(f.form->sourceLabel()->text(), native(QStringLiteral("/zalohy")));
        // A cancel applies the last confirmed folder again.
        f.form->btnFolder()->click();
        QCOMPARE(f.form->sourceLabel()->text(), native(QStringLiteral("/zalohy")));
        // Proves that the third click really opened the chooser and that the unchanged label is
        // the result of the cancel.
        QCOMPARE(f.dialogs.shown, 3);
    }

    void workingStateShowsOnlyTheWordAndDisabledButtons() {
        Fixture f(nativeU16(u"/zal/firma.gbk"));
        f.show();
        // Called directly, so the look of the working state can be checked without a restore
        // running.
        f.form->enterWorkingState();
        QVERIFY(f.form->workingLabel()->isVisible());
        QVERIFY(!f.form->sourceLabel()->isVisible());
        QVERIFY(!f.form->btnFile()->isVisible());
        QVERIFY(!f.form->cbZaloha()->isVisible());
        QVERIFY(!f.form->findChild<QWidget*>(QStringLiteral("PanA"))->isVisible());
        QVERIFY(!f.form->btnOK()->isEnabled());
        QVERIFY(!f.form->btnCancel()->isEnabled());
        QVERIFY(!f.form->btnVerify()->isEnabled());
        // Drawn as disabled too: its icon greyed, as Storno's is.
        const QIcon verifyIcon = f.form->btnVerify()->icon();
        // An icon with no picture would give two equal empty images and fail here as well.
        QVERIFY(verifyIcon.pixmap(16, QIcon::Disabled).toImage() !=
                verifyIcon.pixmap(16, QIcon::Normal).toImage());
        QVERIFY(!f.form->btnUndo()->isVisible());
        // Neither Escape nor close() may end the dialog while it works; closeDialog() is the way
        // out, which is why tests that enter this state finish with it.
        QTest::keyClick(f.form.get(), Qt::Key_Escape);
        f.form->close();
        QVERIFY(f.form->isVisible());
        // The check box is only hidden and keeps its value.
        QVERIFY(f.form->cbZaloha()->isChecked());
        f.form->closeDialog();
        QVERIFY(!f.form->isVisible());
    }

    // Behind the notice of a run that has ended, the dialog no longer says it restores, and
    // nothing of the choice is armed again.
    void noticeAfterTheWorkStandsBeforeADialogThatSaysItEnded() {
        Fixture f(nativeU16(u"/zal/firma.gbk"));
        f.show();
        f.form->enterWorkingState();
        QCOMPARE(f.form->workingLabel()->text(), QStringLiteral("Obnovuji"));
        QString behind;
        // Starts as true, so it turns false only if the handler has run and found the button
        // disabled.
        bool verifyArmed = true;
        whenModalShown([&](QWidget* notice) {
            // Read while the notice is still up, since the point is what the user sees behind it.
            behind = f.form->workingLabel()->text();
            verifyArmed = f.form->btnVerify()->isEnabled();
            QTest::keyClick(notice, Qt::Key_Escape);
        });
        // Does not return until the handler has closed the notice.
        f.form->showNotice(u"V pořádku", {u"Obnova se podařila"});
        QCOMPARE(behind, QStringLiteral("Obnova skončila"));
        QVERIFY(!verifyArmed);
        QVERIFY(f.form->workingLabel()->isVisible());
        const QRect label = f.form->workingLabel()->geometry();
        // The new text is longer than "Obnovuji", so the label has to grow with it. right() is the
        // last column inside the label, hence less than the width means that it fits.
        QVERIFY2(label.right() < f.form->width(), "the word fits the dialog");
        f.form->closeDialog();
    }

    // The dialog is activated again whenever a notice or the progress window closes; that must
    // not re-arm a button of the working state.
    void workingStateSurvivesBeingActivatedAgain() {
        Fixture f(nativeU16(u"/zal/firma.gbk"));
        f.show();
        f.form->enterWorkingState();
        // A second window takes the activation away, so that the form receives it once more while
        // working. Each switch is waited for, or the checks would run before it has happened.
        QWidget other;
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        other.close();
        f.form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f.form.get()));
        QVERIFY(!f.form->btnOK()->isEnabled());
        QVERIFY(!f.form->btnCancel()->isEnabled());
        f.form->closeDialog();
    }

    // Qt's own chooser speaks Czech like the rest of the program.
    void chooserButtonsReadCzech() {
        QVERIFY(installCzechQtTexts(*qApp));
        SourceDialogsQt dialogs;
        QStringList texts;
        whenModalShown([&](QWidget* w) {
            // findChildren also returns hidden buttons, which are left out. The ampersand that
            // marks the shortcut letter is removed so that the plain words can be compared.
            for (auto* button : w->findChildren<QPushButton*>()) {
                if (button->isVisible()) texts << button->text().remove(QLatin1Char('&'));
            }
            QTest::keyClick(w, Qt::Key_Escape);
        });
        QVERIFY(!dialogs.chooseFile(u"").has_value());
        QVERIFY2(texts.contains(QStringLiteral("Otevřít")), qPrintable(texts.join(u'|')));
        QVERIFY2(texts.contains(QStringLiteral("Zrušit")), qPrintable(texts.join(u'|')));
        // Translators act on the whole application and would stay on for the tests that follow.
        // The list is a copy, so deleting its members during the loop is fine.
        for (QTranslator* t : qApp->findChildren<QTranslator*>()) {
            QCoreApplication::removeTranslator(t);
            delete t;
        }
    }

    // The file chooser offers backups first, every file second.
    void fileChooserOffersBackupsFirst() {
        SourceDialogsQt dialogs;
        QStringList filters;
        whenModalShown([&filters](QWidget* w) {
            // With any other kind of window the cast gives null, the list stays empty and the
            // comparison below fails.
            if (auto* chooser = qobject_cast<QFileDialog*>(w)) filters = chooser->nameFilters();
            QTest::keyClick(w, Qt::Key_Escape);
        });
        QVERIFY(!dialogs.chooseFile(u"").has_value());
        QCOMPARE(filters, (QStringList{QStringLiteral("Zálohy (*.gbk *.GBK)"),
                                       QStringLiteral("Všechny soubory (*)")}));
    }

    // Each chooser says in its caption what to choose.
    void choosersAreTitledInCzech() {
        SourceDialogsQt dialogs;
        QStringList titles;
        const auto answer = [&titles](QWidget* w) {
            titles << w->windowTitle();
            QTest::keyClick(w, Qt::Key_Escape);
        };
        // Armed anew for each chooser, as one call serves one window; Escape makes the chooser
        // return no value.
        whenModalShown(answer);
        QVERIFY(!dialogs.chooseFile(u"").has_value());
        whenModalShown(answer);
        QVERIFY(!dialogs.chooseFolder(u"").has_value());
        QCOMPARE(titles, (QStringList{QStringLiteral("Vyberte soubor zálohy"),
                                      QStringLiteral("Vyberte složku se zálohami")}));
    }

    // A path longer than its strip keeps both ends readable; the whole path is the tooltip, and a
    // wider window shows more of it.
    void longPathLosesItsMiddle() {
        const QString path = native(QStringLiteral(
            "/home/operator/zálohy účetnictví a mezd/2026/prosinec/dvanáctý týden/Firma.gbk"));
        Fixture f(path.toStdU16String());
        f.show();
        const QString shown = f.form->sourceLabel()->text();
        QVERIFY2(shown.startsWith(native(QStringLiteral("/home/"))), qPrintable(shown));
        QVERIFY2(shown.endsWith(QStringLiteral("Firma.gbk")), qPrintable(shown));
        // The ellipsis character marks the place where the middle was cut out.
        QVERIFY(shown.contains(QChar(0x2026)));
        QCOMPARE(f.form->sourceLabel()->toolTip(), path);
        // Only the width changes, from 564 to 900; the label must shorten the path anew on a
        // resize, starting from the whole one.
        f.form->resize(900, 265);
        QVERIFY(f.form->sourceLabel()->text().size() > shown.size());
    }

    // The button drawn as the default one is the one Enter presses, wherever the focus is.
    void enterPressesTheButtonDrawnAsDefault_data() {
        QTest::addColumn<QString>("focus");
        QTest::addColumn<QString>("pressed");
        QTest::newRow("Storno") << "BtnCancel" << "BtnCancel";
        QTest::newRow("Potvrdit") << "BtnOK" << "BtnOK";
        QTest::newRow("file button") << "BtnNalistujSoubor" << "BtnNalistujSoubor";
        QTest::newRow("folder button") << "BtnNalistujSlozku" << "BtnNalistujSlozku";
        // A check box is no push button, so the default passes to Potvrdit.
        QTest::newRow("check box") << "CbZaloha" << "BtnOK";
    }
    void enterPressesTheButtonDrawnAsDefault() {
        QFETCH(QString, focus);
        QFETCH(QString, pressed);
        // A source is given so that Potvrdit is enabled; its extension makes the run end in a
        // notice before any restore.
        Fixture f(nativeU16(u"/zal/firma.txt"));
        f.show();
        // From the first focus (Storno) to the one of this row.
        QVERIFY(f.form->btnCancel()->hasFocus());
        QVERIFY(f.form->btnCancel()->isDefault());
        QVERIFY(!f.form->btnOK()->isDefault());
        f.form->findChild<QWidget*>(focus)->setFocus();
        QStringList drawnAsDefault;
        for (QPushButton* button : f.form->findChildren<QPushButton*>()) {
            if (button->isDefault()) drawnAsDefault << button->objectName();
        }
        // Comparing with a list of one name also proves that no second button is drawn as default.
        QCOMPARE(drawnAsDefault, QStringList{pressed});
        QStringList clicked;
        for (QPushButton* button : f.form->findChildren<QPushButton*>()) {
            QObject::connect(button, &QPushButton::clicked,
                             [&clicked, button] { clicked << button->objectName(); });
        }
        // Confirmed, the .txt file is told to be no backup in a notice, which is answered.
        if (pressed == QStringLiteral("BtnOK")) {
            whenModalShown([](QWidget* w) { QTest::keyClick(w, Qt::Key_Return); });
        }
        // For the two chooser buttons the queue is empty, so the press counts as a cancelled
        // chooser and nothing waits for an answer.
        QTest::keyClick(f.form->findChild<QWidget*>(focus), Qt::Key_Return);
        QCOMPARE(clicked, QStringList{pressed});
    }

    // The whole road through the real window: a real backup restored by the real gbak, the
    // progress window shown, the success notice answered.
    void restoresARealBackupThroughTheWindow() {
#ifdef _WIN32
        QSKIP(
            "The Windows program restores through the real gbak in the suite that drives it "
            "under Wine");
#endif
        QTemporaryDir samples;
        const QString sql = samples.filePath(QStringLiteral("create.sql"));
        const QString db = samples.filePath(QStringLiteral("Firma.fdb"));
        const QString backup = samples.filePath(QStringLiteral("Firma.gbk"));
        QFile script(sql);
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write(QStringLiteral("create database '%1';\ncreate table firma (id integer);\n"
                                    "insert into firma values (1);\ncommit;\n")
                         .arg(db)
                         .toUtf8());
        // Closed so that the script is written out before isql-fb reads it.
        script.close();
        // execute() waits for the program and returns its exit code, or a negative number if it
        // could not be started, so a machine without the tool fails here.
        QCOMPARE(QProcess::execute(QStringLiteral("isql-fb"),
                                   {QStringLiteral("-q"), QStringLiteral("-i"), sql}),
                 0);
        QCOMPARE(QProcess::execute(QStringLiteral("gbak"), {QStringLiteral("-b"), db, backup}), 0);

        Fixture f(backup.toStdU16String());
        QVERIFY(QDir(f.dir.path()).mkdir(QStringLiteral("data")));  // where Vorn.set lives
        // Only the form's address is passed on, so it has to be taken back before the fixture is
        // destroyed.
        prompt::setMainForm(f.form.get());
        f.show();
        QString noticeCaption;
        QString noticeText;
        bool progressShown = false;
        // The progress window comes first, then the notice.
        std::function<void(QWidget*)> answer = [&](QWidget* w) {
            if (w->objectName() == QStringLiteral("FrVlObnova")) {
                progressShown = true;
                // The progress window gets no key, as it goes away by itself; the handler is only
                // armed again for the notice that follows.
                whenModalShown(answer, w);
                return;
            }
            noticeCaption = w->windowTitle();
            // Collected so that a failed restore reports its own explanation in the test's output.
            for (const QLabel* label : w->findChildren<QLabel*>()) noticeText += label->text();
            QTest::keyClick(w, Qt::Key_Return);
        };
        whenModalShown(answer);
        // Returns only after the notice is answered, so the checks below need no waiting.
        f.form->btnOK()->click();
        // Done ahead of the checks, since a failed one leaves the function at once and would skip
        // it.
        prompt::setMainForm(nullptr);
        QVERIFY(progressShown);
        QVERIFY2(noticeCaption == QStringLiteral("V pořádku"),
                 qPrintable(noticeCaption + QStringLiteral(": ") + noticeText));
        QVERIFY(!f.form->isVisible());
        QVERIFY(f.form->allRestored());
        // Firma.gbk leads to the folder data/Firma, while the database in it is named talux.gdb
        // whatever the backup is called.
        QVERIFY(QFile::exists(f.dir.filePath(QStringLiteral("data/Firma/talux.gdb"))));
    }
};

// Supplies main() with a QApplication. The .moc file is included below because a Q_OBJECT class
// defined in a .cpp file needs its generated code in the same unit.
QTEST_MAIN(RestoreDialogTest)
#include "RestoreDialogTest.moc"
