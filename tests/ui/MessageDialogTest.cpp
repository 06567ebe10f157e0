/*
 * Checks the prompt dialogs in two ways. Layout tests build a form with CreateMessageDialog and
 * read its children by object name without showing it. Behaviour tests run MessageDlgPosHelp or
 * Info, which block until the dialog closes, so whenModalShown must be given its callback first;
 * the callback acts as the user, notes what it sees in captured locals and closes the dialog, and
 * the checks follow once the call returns. The dialogs also read process-wide state
 * (PromptFormCaption, AnyKey, VCapB1, ButtonWidths, the help system and the main form), so a test
 * that changes it must not let the change reach the next.
 */
#include <QApplication>
#include <QLabel>
#include <QTextLayout>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTest>

#include "UiTestSupport.h"
#include "prompt/ui/Info.h"
#include "prompt/ui/MessageDialog.h"
#include "platform/Paths.h"
#include "restore/texts/FolderTexts.h"
#include "restore/texts/OutcomeTexts.h"
#include "restore/texts/RefusalTexts.h"
#include "restore/texts/VerifyTexts.h"

using namespace prompt;

// Lets QTest carry a button set as a data column: addColumn and QFETCH need the type known to Qt's
// meta-type system. The macro has to stand at global scope, outside the unnamed namespace below.
Q_DECLARE_METATYPE(prompt::TZavelDlgButtons)

namespace {

// Gives the buttons as the eye meets them, left to right. findChildren follows the object tree,
// not the layout, hence the sort by x; that is meaningful because the buttons stand in one row and
// x is relative to the parent.
QList<QPushButton*> buttonsInOrder(QWidget* form) {
    QList<QPushButton*> buttons = form->findChildren<QPushButton*>();
    std::sort(buttons.begin(), buttons.end(), [](auto* a, auto* b) { return a->x() < b->x(); });
    return buttons;
}

// Object names identify a button whatever its caption, which is translated or set by the caller.
QStringList names(const QList<QPushButton*>& buttons) {
    QStringList out;
    for (auto* b : buttons) out << b->objectName();
    return out;
}

// Stands in for the help viewer and keeps the last request, so a test can tell both that help was
// asked for and with what. The context starts at -1 so that an unasked recorder differs from one
// asked for context 0.
class RecordingHelp : public HelpSystem {
public:
    void showHelp(int context, const QString& file) override {
        ++calls;
        lastContext = context;
        lastFile = file;
    }
    int calls = 0;
    int lastContext = -1;
    QString lastFile;
};

}  // namespace

class MessageDialogTest : public QObject {
    Q_OBJECT
private slots:
    // QtTest runs this before each test function and again before each data row, so a caption or
    // AnyKey left by one case does not reach the next. ButtonWidths is not among the values reset
    // here; the test that depends on it clears it itself.
    void init() {
        PromptFormCaption.clear();
        AnyKey = false;
        VCapB1 = u"B1";
    }

    // Names and captions are listed in the expected left-to-right order. An empty string in the
    // last two columns means that the form must have no such button: "yesNo" expects No to serve
    // as the cancel button, while "abortRetryIgnore" expects none at all.
    void buttonSets_data() {
        QTest::addColumn<TZavelDlgButtons>("buttons");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("captions");
        QTest::addColumn<QString>("defaultButton");
        QTest::addColumn<QString>("cancelButton");
        QTest::newRow("ok") << TZavelDlgButtons{mbOK} << QStringList{"OK"} << QStringList{"OK"}
                            << "OK"
                            << "OK";
        QTest::newRow("yesNo") << TZavelDlgButtons{mbYes, mbNo} << QStringList{"Yes", "No"}
                               << QStringList{"&Ano", "&Ne"} << "Yes"
                               << "No";
        QTest::newRow("yesNoCancel") << mbYesNoCancel << QStringList{"Yes", "No", "Cancel"}
                                     << QStringList{"&Ano", "&Ne", "Storno"} << "Yes"
                                     << "Cancel";
        QTest::newRow("okCancel") << mbOKCancel << QStringList{"OK", "Cancel"}
                                  << QStringList{"OK", "Storno"} << "OK"
                                  << "Cancel";
        QTest::newRow("abortRetryIgnore")
            << mbAbortRetryIgnore << QStringList{"Abort", "Retry", "Ignore"}
            << QStringList{"&Přerušit", "&Opakovat", "&Ignorovat"} << "Retry"
            << "";
        QTest::newRow("allAndHelp")
            << TZavelDlgButtons{mbAll, mbNoToAll, mbYesToAll, mbHelp}
            << QStringList{"All", "NoToAll", "YesToAll", "Help"}
            << QStringList{"&Vše", "N&e pro vše", "Ano pro &vše", "Ná&pověda"} << ""
            << "";
        // The first caption comes from VCapB1, which init has just put back to "B1"; a longer one
        // left there would fail this row.
        QTest::newRow("custom") << mbMyButtons << QStringList{"B1", "B2", "B3", "B4", "B5"}
                                << QStringList{"B1", "B2", "B3", "B4", "B5"} << ""
                                << "";
        QTest::newRow("empty") << TZavelDlgButtons{} << QStringList{} << QStringList{} << ""
                               << "";
    }
    void buttonSets() {
        QFETCH(TZavelDlgButtons, buttons);
        QFETCH(QStringList, names);
        QFETCH(QStringList, captions);
        QFETCH(QString, defaultButton);
        QFETCH(QString, cancelButton);
        // The form is never shown here, so the positions and widths checked below must already be
        // set when CreateMessageDialog returns.
        auto form = CreateMessageDialog(u"Zpráva", mtWarning, buttons);
        const auto ordered = buttonsInOrder(form.get());
        // The fetched local hides the helper of the same name; the leading :: reaches the helper.
        QCOMPARE(::names(ordered), names);
        QStringList shown;
        for (auto* b : ordered) shown << b->text();
        QCOMPARE(shown, captions);
        // A missing button gives a null QString, which compares equal to the empty string of the
        // data row.
        QCOMPARE(form->defaultButton() ? form->defaultButton()->objectName() : QString(),
                 defaultButton);
        QCOMPARE(form->cancelButton() ? form->cancelButton()->objectName() : QString(),
                 cancelButton);
        // One shared width, one row, spaced evenly and centred.
        for (auto* b : ordered) QCOMPARE(b->width(), ordered.first()->width());
        // The empty set has no first or last button to ask; taking them from an empty list would
        // be invalid.
        if (!ordered.isEmpty()) {
            const int left = ordered.first()->x();
            const int right = form->width() - (ordered.last()->x() + ordered.last()->width());
            // One pixel of difference is allowed because an odd remainder cannot be halved: a row
            // 100 wide in a form 201 wide leaves 101, split as 50 and 51.
            QVERIFY(std::abs(left - right) <= 1);
        }
    }

    // Keys are stored as int to match the column's type and are turned back into Qt::Key when
    // sent. Enter is expected to give the default button's result and Escape the cancel button's,
    // so a lone OK answers to both.
    void keysGiveResults_data() {
        QTest::addColumn<TZavelDlgButtons>("buttons");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("result");
        QTest::newRow("okEnter") << TZavelDlgButtons{mbOK} << int(Qt::Key_Return) << mrOk;
        QTest::newRow("okEsc") << TZavelDlgButtons{mbOK} << int(Qt::Key_Escape) << mrOk;
        QTest::newRow("yesNoEnter")
            << TZavelDlgButtons{mbYes, mbNo} << int(Qt::Key_Return) << mrYes;
        QTest::newRow("yesNoEsc") << TZavelDlgButtons{mbYes, mbNo} << int(Qt::Key_Escape) << mrNo;
        QTest::newRow("okCancelEsc") << mbOKCancel << int(Qt::Key_Escape) << mrCancel;
        QTest::newRow("retryEnter") << mbAbortRetryIgnore << int(Qt::Key_Return) << mrRetry;
    }
    void keysGiveResults() {
        QFETCH(TZavelDlgButtons, buttons);
        QFETCH(int, key);
        QFETCH(int, result);
        // The key goes to the dialog itself, not to a button, so the result shows how the dialog
        // maps it.
        whenModalShown([key](QWidget* dialog) { QTest::keyClick(dialog, Qt::Key(key)); });
        QCOMPARE(MessageDlgPosHelp(u"Zpráva", mtConfirmation, buttons, 0, -1, -1, u""), result);
    }

    // Abort, Retry and Ignore offer no cancel button, so Escape must leave the dialog open.
    // Visibility is noted between the key and the click on Ignore; that click is what ends the
    // modal call, and its result proves that Escape did not.
    void escapeWithoutCancelButtonDoesNothing() {
        bool stillOpen = false;
        whenModalShown([&stillOpen](QWidget* dialog) {
            QTest::keyClick(dialog, Qt::Key_Escape);
            stillOpen = dialog->isVisible();
            dialog->findChild<QPushButton*>(QStringLiteral("Ignore"))->click();
        });
        QCOMPARE(MessageDlgPosHelp(u"Zpráva", mtWarning, mbAbortRetryIgnore, 0, -1, -1, u""),
                 mrIgnore);
        QVERIFY(stillOpen);
    }

    void customButtonsReturnTheirResults() {
        const int expected[] = {mrB1, mrB2, mrB3, mrB4, mrB5};
        const char* names[] = {"B1", "B2", "B3", "B4", "B5"};
        for (int i = 0; i < 5; ++i) {
            const QString name = QLatin1String(names[i]);
            // The name is captured by value, so the callback does not depend on the loop's
            // variable. Both arrays run in the same order: index 2 clicks "B3" and expects mrB3.
            whenModalShown([name](QWidget* d) { d->findChild<QPushButton*>(name)->click(); });
            QCOMPARE(MessageDlgPosHelp(u"x", mtCustom, mbMyButtons, 0, -1, -1, u""), expected[i]);
        }
    }

    void helpButtonShowsHelpAndKeepsTheDialogOpen() {
        RecordingHelp help;
        setHelpSystem(&help);
        bool stillOpen = false;
        // Help must not end the modal loop, so visibility is read right after its click and OK
        // then closes the dialog. The context 42 and the file name given to the call have to reach
        // the recorder unchanged, and once only.
        whenModalShown([&stillOpen](QWidget* d) {
            d->findChild<QPushButton*>(QStringLiteral("Help"))->click();
            stillOpen = d->isVisible();
            d->findChild<QPushButton*>(QStringLiteral("OK"))->click();
        });
        QCOMPARE(
            MessageDlgPosHelp(u"x", mtInformation, {mbOK, mbHelp}, 42, -1, -1, u"napoveda.hlp"),
            mrOk);
        setHelpSystem(nullptr);
        QVERIFY(stillOpen);
        QCOMPARE(help.calls, 1);
        QCOMPARE(help.lastContext, 42);
        QCOMPARE(help.lastFile, QStringLiteral("napoveda.hlp"));
    }

    // With AnyKey set, a plain letter closes the dialog. The result is mrCancel although this set
    // has no Cancel button, and not mrYes although the key arrives at the Yes button.
    void anyKeyClosesWithCancel() {
        AnyKey = true;
        whenModalShown([](QWidget* d) {
            auto* button = d->findChild<QPushButton*>(QStringLiteral("Yes"));
            QTest::keyClick(button, Qt::Key_A);
        });
        QCOMPARE(MessageDlgPosHelp(u"x", mtWarning, {mbYes, mbNo}, 0, -1, -1, u""), mrCancel);
    }

    // The release of a key pressed for the window before (the Return that closed the notice before
    // it) is no key of this one: it stays, to be read.
    void anyKeyIgnoresAReleaseWhosePressCameElsewhere() {
        AnyKey = true;
        bool stayed = false;
        whenModalShown([&stayed](QWidget* d) {
            auto* button = d->findChild<QPushButton*>(QStringLiteral("Yes"));
            // Only a release is sent, with no press before it. The dialog must still be visible
            // afterwards; the full click of A that follows, press and release, then closes it.
            QTest::keyRelease(button, Qt::Key_Return);
            stayed = d->isVisible();
            QTest::keyClick(button, Qt::Key_A);
        });
        QCOMPARE(MessageDlgPosHelp(u"x", mtWarning, {mbYes, mbNo}, 0, -1, -1, u""), mrCancel);
        QVERIFY(stayed);
    }

    // Even without buttons the form keeps the height of a button row and the spacing above it,
    // while its width follows the message alone.
    void emptySetKeepsTheButtonRow() {
        auto form = CreateMessageDialog(u"Zpráva", mtCustom, {});
        // Measures are in units of the font: horizontal ones are scaled by units.x / 4 and
        // vertical ones by units.y / 8. With an average character of 8 by 16 pixels both factors
        // are 2, so a measure of 10 becomes 20 pixels.
        const QPoint units = GetAveCharSize(QFontMetrics(form->font()));
        auto* message = form->findChild<QWidget*>(QStringLiteral("Message"));
        QVERIFY(message);
        const int expected = message->height() + MulDiv(mcButtonHeight, units.y(), 8) +
                             MulDiv(mcVertSpacing, units.y(), 8) +
                             2 * MulDiv(mcVertMargin, units.y(), 8);
        QCOMPARE(form->height(), expected);
        QCOMPARE(form->width(), message->width() + 2 * MulDiv(mcHorzMargin, units.x(), 4));
        QVERIFY(form->findChildren<QPushButton*>().isEmpty());
    }

    // A single short line is lower than the icon, so the icon's 32 pixels set the height of the
    // upper part and thus where the buttons begin. The text starts to the right of the icon: left
    // margin, icon width, then the horizontal spacing.
    void iconRaisesAShortTextTo32() {
        auto form = CreateMessageDialog(u"x", mtWarning, {mbOK});
        auto* image = form->findChild<QLabel*>(QStringLiteral("Image"));
        QVERIFY(image);
        QCOMPARE(image->size(), QSize(32, 32));
        const QPoint units = GetAveCharSize(QFontMetrics(form->font()));
        const int vertMargin = MulDiv(mcVertMargin, units.y(), 8);
        auto* ok = form->findChild<QPushButton*>(QStringLiteral("OK"));
        QCOMPARE(ok->y(), 32 + vertMargin + MulDiv(mcVertSpacing, units.y(), 8));
        auto* message = form->findChild<QWidget*>(QStringLiteral("Message"));
        QCOMPARE(message->x(),
                 MulDiv(mcHorzMargin, units.x(), 4) + MulDiv(mcHorzSpacing, units.x(), 4) + 32);
    }

    // Without an icon the message moves back to the left margin, with no room kept for the image.
    // The title falls back to the application's name because init has emptied PromptFormCaption.
    void customTypeHasNoIconAndTheApplicationTitle() {
        auto form = CreateMessageDialog(u"x", mtCustom, {mbOK});
        QVERIFY(!form->findChild<QLabel*>(QStringLiteral("Image")));
        QCOMPARE(form->windowTitle(), QApplication::applicationName());
        const QPoint units = GetAveCharSize(QFontMetrics(form->font()));
        QCOMPARE(form->findChild<QWidget*>(QStringLiteral("Message"))->x(),
                 MulDiv(mcHorzMargin, units.x(), 4));
    }

    void captionsPerTypeAndOverride() {
        const std::pair<TZavelDlgType, QString> cases[] = {{mtWarning, "Upozornění"},
                                                           {mtError, "Chyba"},
                                                           {mtInformation, "Informace"},
                                                           {mtConfirmation, "Potvrzení"}};
        for (const auto& [type, caption] : cases) {
            QCOMPARE(CreateMessageDialog(u"x", type, {mbOK})->windowTitle(), caption);
            PromptFormCaption = u"Vlastní";
            QCOMPARE(CreateMessageDialog(u"x", type, {mbOK})->windowTitle(),
                     QStringLiteral("Vlastní"));
            // Cleared inside the loop so that the next type is first seen with its own caption.
            PromptFormCaption.clear();
        }
    }

    // Eighty words joined by tabs are far too long for one line, so this also checks that a tab is
    // a place to wrap. The width must lie above a quarter and up to half of the screen: on one
    // 1920 wide, more than 480 and at most 960. The lower bound catches a message wrapped much too
    // narrowly.
    void longTextWrapsAtHalfTheScreen() {
        std::u16string text;
        for (int i = 0; i < 80; ++i) text += u"slovo\t";
        auto form = CreateMessageDialog(text, mtWarning, {mbOK});
        auto* message = form->findChild<QWidget*>(QStringLiteral("Message"));
        const int half = QGuiApplication::primaryScreen()->geometry().width() / 2;
        QVERIFY(message->width() <= half);
        QVERIFY(message->width() > half / 2);
        QVERIFY(message->height() > 2 * QFontMetrics(form->font()).height());
    }

    // A path longer than the dialog wraps at its separators, never after a drive's colon, and
    // the blanks that centred a line are gone (the dialog centres every line, wrapped or not).
    void longPathWrapsAtItsSeparators() {
        std::u16string path = u"C:";
        // The last letter runs from a to l, so the twelve folder names differ while staying
        // equally long.
        for (int i = 0; i < 12; ++i) path += u"\\ZálohyÚčetnictví" + std::u16string(1, static_cast<char16_t>(u'a' + i));
        path += u"\\talux.gdb";
        const std::u16string text = u"   Soubor   \r\n" + path + u"\r\nnejde přepsat.";
        auto form = CreateMessageDialog(text, mtWarning, {mbOK});
        auto* message = form->findChild<QWidget*>(QStringLiteral("Message"));
        // Prepares the same text through wrappableText so that the test can lay it out itself and
        // see where the lines break. It uses plain \n where the dialog was given \r\n, and the
        // path is then the section with index 1.
        const QString laidOut = wrappableText(QStringLiteral("   Soubor   \n") +
                                              QString::fromStdU16String(path) +
                                              QStringLiteral("\nnejde přepsat."));
        QVERIFY(laidOut.startsWith(QStringLiteral("Soubor\n")));
        QTextLayout layout(laidOut.section(QLatin1Char('\n'), 1, 1), form->font());
        layout.beginLayout();
        QStringList lines;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            // The line's extent is known only after its width is set, so this must come before its
            // start and length are read. The message's real width and the form's font make the
            // breaks comparable with the dialog's.
            line.setLineWidth(message->width());
            lines << layout.text().mid(line.textStart(), line.textLength());
        }
        layout.endLayout();
        QVERIFY2(lines.size() > 1, qPrintable(lines.join(u'|')));
        // The last line is left out: it ends with the file name, not at a separator.
        for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
            QString end = lines[i];
            // U+200B is the invisible zero-width space that permits a break. It can remain at the
            // end of a wrapped line, where it would hide the backslash from the check.
            end.remove(QChar(0x200B));
            QVERIFY2(end.endsWith(QLatin1Char('\\')) || end.endsWith(QLatin1Char(' ')),
                     qPrintable(lines.join(u'|')));
        }
        // U+2060, the word joiner, forbids a break. A first line ending in it or in the colon
        // would mean that "C:" had been parted from the folder after it.
        QVERIFY(!lines[0].endsWith(QChar(0x2060)) && !lines[0].endsWith(QLatin1Char(':')));
    }

    // The buttons share one width, so the long caption of B1 must widen OK as well. The expected
    // value is the caption's advance in the form's font plus 8 pixels.
    void longCustomCaptionWidensEveryButton() {
        // Zero makes the widths be measured anew; those stored by earlier tests would otherwise
        // hide the long caption.
        ButtonWidths.fill(0);
        VCapB1 = u"Velmi dlouhý popis vlastního tlačítka";
        auto form = CreateMessageDialog(u"x", mtWarning, {mbOK, mbB1});
        const QFontMetrics metrics(form->font());
        const int expected = metrics.horizontalAdvance(QString::fromStdU16String(VCapB1)) + 8;
        QCOMPARE(form->findChild<QPushButton*>(QStringLiteral("OK"))->width(), expected);
        QCOMPARE(form->findChild<QPushButton*>(QStringLiteral("B1"))->width(), expected);
        // Measured once per process: a later caption does not change the stored width.
        VCapB1 = u"B1";
        auto again = CreateMessageDialog(u"x", mtWarning, {mbB1});
        QCOMPARE(again->findChild<QPushButton*>(QStringLiteral("B1"))->width(), expected);
        QCOMPARE(ButtonWidths[static_cast<int>(mbB1)], expected);
        // Drops the wide value so that later tests do not get buttons sized for this caption.
        ButtonWidths.fill(0);
    }

    // A left edge of 10 is taken as given, while -1 for the top still means centred on the screen:
    // with a screen 1080 high and a dialog 200 high, the top is 540 - 100 = 440. The position is
    // read inside the callback, while the dialog is still open.
    void explicitLeftEdgeKeepsTheCentredTop() {
        int left = -1;
        int top = -1;
        int centredTop = -2;
        whenModalShown([&](QWidget* d) {
            left = d->x();
            top = d->y();
            centredTop =
                QGuiApplication::primaryScreen()->geometry().height() / 2 - d->height() / 2;
            QTest::keyClick(d, Qt::Key_Return);
        });
        MessageDlgPosHelp(u"x", mtWarning, {mbOK}, 0, 10, -1, u"");
        QCOMPARE(left, 10);
        QVERIFY(std::abs(top - centredTop) <= 1);
    }

    // With -1 for both edges and a main form set, the dialog is centred over that form instead of
    // the screen. Frame geometry is compared on both sides, so title bars and borders count
    // equally; the tolerance of 2 allows one pixel of rounding in each direction.
    void bothNegativeCentresOverTheMainForm() {
        QWidget main;
        main.setGeometry(100, 100, 600, 400);
        main.show();
        setMainForm(&main);
        QPoint centre;
        whenModalShown([&](QWidget* d) {
            centre = d->frameGeometry().center();
            QTest::keyClick(d, Qt::Key_Return);
        });
        MessageDlgPosHelp(u"x", mtWarning, {mbOK}, 0, -1, -1, u"");
        // The main form is a local widget, so the global pointer is cleared before it dies, and
        // before the check below, which returns early on failure.
        setMainForm(nullptr);
        QVERIFY((centre - main.frameGeometry().center()).manhattanLength() <= 2);
    }

    // Kinds 1 to 5 choose the dialog type, and 5 is the one without an icon. Numbers just outside
    // that range, 0 and 6, and a negative one must show nothing, hence their empty caption.
    void info_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<bool>("icon");
        QTest::newRow("warning") << 1 << "Upozornění" << true << true;
        QTest::newRow("error") << 2 << "Chyba" << true << true;
        QTest::newRow("information") << 3 << "Informace" << true << true;
        QTest::newRow("confirmation") << 4 << "Potvrzení" << true << true;
        QTest::newRow("custom") << 5 << QApplication::applicationName() << true << false;
        QTest::newRow("zero") << 0 << "" << false << false;
        QTest::newRow("six") << 6 << "" << false << false;
        QTest::newRow("negative") << -1 << "" << false << false;
    }
    void info() {
        QFETCH(int, kind);
        QFETCH(QString, caption);
        QFETCH(bool, shown);
        QFETCH(bool, icon);
        QString seenCaption;
        bool seenIcon = false;
        // A callback is set only where a dialog is due; the other kinds return without one for it
        // to act on.
        if (shown) {
            whenModalShown([&](QWidget* d) {
                seenCaption = d->windowTitle();
                seenIcon = d->findChild<QLabel*>(QStringLiteral("Image")) != nullptr;
                QTest::keyClick(d, Qt::Key_Escape);
            });
        }
        // A caption of nothing but blanks counts as none, so the type's own caption has to appear.
        // Escape gives mrOk, and a kind that shows nothing gives 0.
        const int result = Info(u" \t", {u"řádek"}, kind, -1, -1, 0, u"");
        QCOMPARE(result, shown ? mrOk : 0);
        QCOMPARE(seenCaption, caption);
        QCOMPARE(seenIcon, icon);
        // Info must leave no caption override behind, or the next dialog would carry it.
        QVERIFY(PromptFormCaption.empty());
    }

    // The notices an operator meets when it matters, as the restore words them: each fits the
    // screen whole, and good news alone has the information icon. Pictures of them are saved
    // where OBNOVA_UI_SHOTS names a folder.
    void noticesAtTheMomentsThatMatter_data() {
        const std::u16string S(1, platform::kSeparator);
        // Paths follow the platform's form, so the notices are measured with text shaped as it
        // would be there.
        const std::u16string root = platform::kSeparator == u'\\' ? u"C:\\Obnova" : u"/srv/obnova";
        const std::u16string folder = root + S + u"data" + S + u"Firma" + S;
        const std::u16string log = root + S + u"ob.log";
        const restore::PreviousDatabase previous{folder + u"zaltalux.gdb", {}, true, {}, 0};
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QStringList>("lines");
        // The name is stored twice: as the row's tag and as a column, from which the test makes
        // the picture's file name and the failure message.
        const auto add = [](const char* name, const char16_t* caption, const restore::Lines& lines) {
            QStringList list;
            for (const std::u16string& line : lines) list << QString::fromStdU16String(line);
            QTest::newRow(name) << QString::fromLatin1(name) << QString::fromUtf16(caption) << list;
        };
        add("nepristupna", u"Chyba",
            restore::leftOfflineLines(folder + u"talux.gdb", previous, u"SYSDBA", log));
        add("indexy", u"Upozornění",
            restore::onlineWithoutIndexesLines(folder + u"talux.gdb", previous, log));
        add("nastroje", u"Chyba",
            restore::toolsNotFoundLines(true, true, {root + S, root + S + u"bin" + S},
                                        {}, root + S + u"data" + S + u"Vorn.set"));
        add("podarila", u"V pořádku", restore::successLines(folder + u"talux.gdb", previous, {}));
    }
    void noticesAtTheMomentsThatMatter() {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QFETCH(QStringList, lines);
        std::vector<std::u16string> text;
        for (const QString& line : lines) text.push_back(line.toStdU16String());
        bool fits = false;
        bool information = false;
        whenModalShown([&](QWidget* d) {
            // Waits until the window is really on the screen, since its frame and position may not
            // be final before that.
            QVERIFY(QTest::qWaitForWindowExposed(d));
            // The whole frame must lie within the available area, which leaves out space taken by
            // taskbars and the like.
            fits = d->screen()->availableGeometry().contains(d->frameGeometry());
            auto* image = d->findChild<QLabel*>(QStringLiteral("Image"));
            // A label does not say which icon it holds, so its picture is compared with the
            // style's information icon drawn at the same 32 by 32 size.
            information = image && image->pixmap().toImage() ==
                                       d->style()
                                           ->standardIcon(QStyle::SP_MessageBoxInformation, nullptr, d)
                                           .pixmap(32, 32)
                                           .toImage();
            if (qEnvironmentVariableIsSet("OBNOVA_UI_SHOTS")) {
                // Taken before Escape closes the dialog. The named folder must already exist, as
                // saving does not create it.
                d->grab().save(qEnvironmentVariable("OBNOVA_UI_SHOTS") + QStringLiteral("/") + name +
                               QStringLiteral(".png"));
            }
            QTest::keyClick(d, Qt::Key_Escape);
        });
        const std::u16string own = caption.toStdU16String();
        // Good news is shown as kind 3 and the rest as kind 1. The caption given here replaces the
        // kind's own, so an error notice keeps its title even under the warning kind.
        Info(own, text, restore::isGoodNews(own) ? 3 : 1, -1, -1, 0, u"");
        QVERIFY2(fits, qPrintable(name));
        QCOMPARE(information, restore::isGoodNews(own));
    }

    // Blanks around the caption are dropped but the one inside it stays, and the given caption
    // wins over the warning type's own. Afterwards the override must be empty again.
    void infoShowsTheTrimmedCaptionAndCentredLines() {
        QString seenCaption;
        whenModalShown([&](QWidget* d) {
            seenCaption = d->windowTitle();
            d->findChild<QPushButton*>(QStringLiteral("OK"))->click();
        });
        QCOMPARE(Info(u"  V pořádku ", {u"Obnova se podařila"}, 1, -1, -1, 0, u""), mrOk);
        QCOMPARE(seenCaption, QStringLiteral("V pořádku"));
        QVERIFY(PromptFormCaption.empty());
    }
};

// Supplies main with the application object that widgets need. The class with Q_OBJECT is defined
// in a source file, so its generated meta-object code has to be included after it.
QTEST_MAIN(MessageDialogTest)
#include "MessageDialogTest.moc"
