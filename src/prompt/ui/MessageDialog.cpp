/*
 * Builds a modal message dialog by hand, without layouts, and returns the result of the button
 * that closed it. CreateMessageDialog turns font metrics into pixel units, measures captions and
 * text, fixes the window size from them, then places icon, text and buttons with the same numbers.
 * MessageDlgPosHelp adds help data and position to that form and runs it. Closing goes through
 * done(), from a button's click or from a key release while AnyKey is set. The help system and the
 * main form are process-wide and shared by the dialogs, so they are set beforehand.
 */
#include "prompt/ui/MessageDialog.h"

#include "prompt/ui/DialogKeys.h"
#include "prompt/ui/QtText.h"

#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

namespace prompt {
namespace {

// Borrowed, not deleted here: whoever sets it must keep it alive or set null before destroying it.
HelpSystem* gHelpSystem = nullptr;
// A QPointer turns null when the window is destroyed, so a later dialog does not measure against a
// dead form.
QPointer<QWidget> gMainForm;


// Windows separates lines with CR LF; Qt's text layout wants LF alone.
QString displayText(const std::u16string& s) {
    QString text = toQString(s);
    // The pairs go first: with lone CRs replaced first, each CR LF would become two line breaks
    // and show an empty line.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return wrappableText(text);
}

// Every line centred, the parts of a line that wrapped included: a notice is centred lines,
// and one that wraps must not change its alignment halfway.
constexpr int kTextFlags = Qt::TextWordWrap | Qt::TextExpandTabs | Qt::AlignHCenter;

// Draws the message with exactly the flags it was measured with, so nothing is clipped.
class MessageText : public QWidget {
public:
    MessageText(const QString& text, QWidget* parent) : QWidget(parent), text_(text) {}
    const QString& text() const { return text_; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(rect(), kTextFlags | Qt::AlignTop, text_);
    }

private:
    QString text_;
};

// mtConfirmation falls to the default. mtCustom would too, but its icon number is 0, so
// CreateMessageDialog makes no icon for it.
QStyle::StandardPixmap standardIcon(TZavelDlgType type) {
    switch (type) {
        case mtWarning:
            return QStyle::SP_MessageBoxWarning;
        case mtError:
            return QStyle::SP_MessageBoxCritical;
        case mtInformation:
            return QStyle::SP_MessageBoxInformation;
        default:
            return QStyle::SP_MessageBoxQuestion;
    }
}

QString withoutAccelerators(QString caption) {
    // A doubled ampersand stands for a real one and is parked as code 1 while the single markers
    // are removed. "N&e pro vše" becomes "Ne pro vše", "A && B" becomes "A & B".
    caption.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    caption.remove(QLatin1Char('&'));
    caption.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return caption;
}

QRect screenGeometry() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    // With no screen attached, a nominal size keeps the layout arithmetic usable.
    return screen ? screen->geometry() : QRect(0, 0, 1024, 768);
}

}  // namespace

// Lets long paths wrap after a separator. "C:\data\a.gdb" gets a word joiner after "C:" and a zero
// width space after each backslash. The result is for display only: the inserted characters would
// spoil the path if it were used as one.
QString wrappableText(const QString& text) {
    constexpr QChar kMayBreak(0x200B);   // zero width space
    constexpr QChar kNoBreak(0x2060);    // word joiner
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString& line : lines) {
        // The blanks that centred the line in a fixed-width world: Qt centres it now.
        line = line.trimmed();
        QString out;
        for (qsizetype i = 0; i < line.size(); ++i) {
            const QChar c = line[i];
            out += c;
            const bool last = i + 1 == line.size();
            // No break is added at the end of the line or before a blank, which is a place to wrap
            // already. Testing last first also keeps line[i + 1] in range.
            if (!last && (c == QLatin1Char('\\') || c == QLatin1Char('/')) &&
                line[i + 1] != QLatin1Char(' ')) {
                out += kMayBreak;
            } else if (!last && c == QLatin1Char(':') && i > 0 && line[i - 1].isLetter() &&
                       (i == 1 || !line[i - 2].isLetterOrNumber())) {
                // A drive ("C:") stays with the path it begins.
                out += kNoBreak;
            }
        }
        line = out;
    }
    return lines.join(QLatin1Char('\n'));
}

TMessageForm::TMessageForm(QWidget* owner) : QDialog(owner) {
    // CreateMessageDialog takes its measures from this form's font, so the font has to be set
    // before anything is measured.
    setFont(QApplication::font("QMessageBox"));
}

void TMessageForm::FormKeyUp() {
    // The release counts only if its press also came to this form. Otherwise letting go of the key
    // that opened the dialog would close it at once.
    if (AnyKey && keyPressedHere_) done(mrCancel);
}

void TMessageForm::HelpButtonClick() {
    if (gHelpSystem) gHelpSystem->showHelp(helpContext_, helpFile_);
}

void TMessageForm::keyPressEvent(QKeyEvent* event) {
    keyPressedHere_ = true;
    // Enter and Esc are handled here first, so QDialog's own treatment of them applies only when
    // they were not taken.
    if (!pressButtonForKey(event, focusWidget(), defaultButton_, cancelButton_)) {
        QDialog::keyPressEvent(event);
    }
}

bool TMessageForm::eventFilter(QObject* watched, QEvent* event) {
    // The focused button receives keys before the form and may consume them (Space, for one), so
    // presses are noted here as well as in keyPressEvent. The event is only observed and still
    // reaches the button.
    if (event->type() == QEvent::KeyPress) keyPressedHere_ = true;
    if (event->type() == QEvent::KeyRelease && qobject_cast<QPushButton*>(watched)) FormKeyUp();
    return QDialog::eventFilter(watched, event);
}

void TMessageForm::showEvent(QShowEvent* event) {
    // Replaces the position given earlier. A missing or hidden main form leaves the dialog where
    // it was put.
    if (centreOverMainForm_ && gMainForm && gMainForm->isVisible()) {
        move(centredFramePosition(*this, *gMainForm));
    }
    QDialog::showEvent(event);
}

void TMessageForm::reject() {
    // Closing by Esc or the window system is the cancel button's business, if there is one.
    if (cancelButton_) cancelButton_->click();
}

void setHelpSystem(HelpSystem* help) { gHelpSystem = help; }
void setMainForm(QWidget* form) { gMainForm = form; }

QPoint centredFramePosition(const QWidget& window, const QWidget& over) {
    const QRect outer = over.frameGeometry();
    QSize frame = window.frameGeometry().size();
    // Equal sizes mean the window has no frame yet, as before it is first shown, so the other
    // window's frame thickness is borrowed. With that one 816x639 outside and 800x600 inside, a
    // 300x150 window counts as 316x189 and lands 250 right of and 225 below its corner.
    if (frame == window.size()) {
        frame += outer.size() - over.geometry().size();
    }
    // Centres compared as sums, so that odd sizes do not shift the window by a pixel.
    return QPoint(outer.x() + (outer.width() - frame.width()) / 2,
                  outer.y() + (outer.height() - frame.height()) / 2);
}

// The base for dialog units: the average width of the 52 letters makes 4 horizontal units, the
// font height 8 vertical ones.
QPoint GetAveCharSize(const QFontMetrics& metrics) {
    const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    return QPoint(metrics.horizontalAdvance(letters) / 52, metrics.height());
}

std::unique_ptr<TMessageForm> CreateMessageDialog(const std::u16string& Msg, TZavelDlgType DlgType,
                                                  TZavelDlgButtons Buttons,
                                                  const CustomCaptions* custom) {
    // The form owns the widgets created below through Qt's parent link, so the plain new calls
    // need no delete.
    auto form = std::make_unique<TMessageForm>();
    form->setLayoutDirection(QApplication::layoutDirection());
    // Dialog border, no system menu, no close box: the buttons and keys close it.
    form->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::MSWindowsFixedSizeDialogHint);

    const QFontMetrics metrics(form->font());
    const QPoint units = GetAveCharSize(metrics);
    const int x = units.x();
    const int y = units.y();
    // With a letter 7 wide and a font 15 high, the margins are 14 and 15, the spacings 18 and 19,
    // and a button starts at 88 (50 * 7 / 4 = 87.5, rounded up) by 26.
    const int horzMargin = MulDiv(mcHorzMargin, x, 4);
    const int vertMargin = MulDiv(mcVertMargin, y, 8);
    const int horzSpacing = MulDiv(mcHorzSpacing, x, 4);
    const int vertSpacing = MulDiv(mcVertSpacing, y, 8);
    int buttonWidth = MulDiv(mcButtonWidth, x, 4);
    // All buttons share one width: the standard one or that of the widest caption in this dialog,
    // whichever is larger.
    for (int b = 0; b < kButtonCount; ++b) {
        const auto button = static_cast<TZavelDlgBtn>(b);
        if (!Buttons.contains(button)) continue;
        const auto measured = [&] {
            return metrics.horizontalAdvance(
                       withoutAccelerators(toQString(buttonCaption(button, custom)))) +
                   8;
        };
        // These captions belong to this dialog alone, so their widths stay out of ButtonWidths,
        // which later dialogs read.
        if (custom && button >= mbB1) {
            buttonWidth = Max(buttonWidth, measured());
            continue;
        }
        // 0 can mark "not measured yet" because a measured width is at least 8.
        if (ButtonWidths[b] == 0) ButtonWidths[b] = measured();
        if (ButtonWidths[b] > buttonWidth) buttonWidth = ButtonWidths[b];
    }
    const int buttonHeight = MulDiv(mcButtonHeight, y, 8);
    const int buttonSpacing = MulDiv(mcButtonSpacing, x, 4);

    const QRect screen = screenGeometry();
    const QString text = displayText(Msg);
    // Text wraps at half the screen's width. The height of 0 is no limit, as the returned
    // rectangle grows to what the text needs.
    const QRect textRect =
        text.isEmpty() ? QRect()
                       : metrics.boundingRect(QRect(0, 0, screen.width() / 2, 0), kTextFlags, text);
    const int textWidth = textRect.width();
    const int textHeight = text.isEmpty() ? 0 : textRect.height();

    const int iconID = IconIDs[static_cast<size_t>(DlgType)];
    int iconTextWidth = textWidth;
    int iconTextHeight = textHeight;
    if (iconID != 0) {
        iconTextWidth += horzSpacing + 32;
        if (iconTextHeight < 32) iconTextHeight = 32;
    }
    const int buttonCount = Buttons.count();
    // One gap fewer than buttons; without the test for zero, an empty set would give a negative
    // width.
    const int buttonGroupWidth =
        buttonCount == 0 ? 0 : buttonWidth * buttonCount + buttonSpacing * (buttonCount - 1);
    // Continuing the numbers above, a 200x30 text with an icon and only OK takes 200 + 18 + 32 =
    // 250 by 32, so the client area is 250 + 28 = 278 wide and 32 + 26 + 19 + 30 = 107 high.
    const int clientWidth = Max(iconTextWidth, buttonGroupWidth) + 2 * horzMargin;
    const int clientHeight = iconTextHeight + buttonHeight + vertSpacing + 2 * vertMargin;
    form->setFixedSize(clientWidth, clientHeight);
    // The centre of the primary screen is the starting position; MessageDlgPosHelp reads it back
    // for a coordinate its caller leaves out.
    form->move(screen.x() + screen.width() / 2 - clientWidth / 2,
               screen.y() + screen.height() / 2 - clientHeight / 2);

    // Captions has no entry for mtCustom, so the type is tested before the table is indexed. A
    // PromptFormCaption that is set overrides either choice.
    QString caption = DlgType == mtCustom
                          ? QApplication::applicationName()
                          : toQString(std::u16string(Captions[static_cast<size_t>(DlgType)]));
    if (!PromptFormCaption.empty()) caption = toQString(PromptFormCaption);
    form->setWindowTitle(caption);

    if (iconID != 0) {
        auto* image = new QLabel(form.get());
        image->setObjectName(QStringLiteral("Image"));
        image->setPixmap(
            form->style()->standardIcon(standardIcon(DlgType), nullptr, form.get()).pixmap(32, 32));
        image->setGeometry(horzMargin, vertMargin, 32, 32);
    }

    auto* message = new MessageText(text, form.get());
    message->setObjectName(QStringLiteral("Message"));
    // Read out by screen readers, which do not see the painted text.
    message->setAccessibleName(toQString(Msg));
    // What the icon and its gap add to the text width, plus the margin: 250 - 200 + 14 = 64.
    int left = iconTextWidth - textWidth + horzMargin;
    if (form->layoutDirection() == Qt::RightToLeft) left = clientWidth - left - textWidth;
    message->setGeometry(left, vertMargin, textWidth, textHeight);

    // The last choice need not be in the set; the loop below assigns a role only to a button it
    // creates. Abort, Retry and Ignore thus get Retry as default and no cancel button, while a
    // lone OK is both.
    const TZavelDlgBtn defaultButton = Buttons.contains(mbOK)    ? mbOK
                                       : Buttons.contains(mbYes) ? mbYes
                                                                 : mbRetry;
    const TZavelDlgBtn cancelButton = Buttons.contains(mbCancel) ? mbCancel
                                      : Buttons.contains(mbNo)   ? mbNo
                                                                 : mbOK;
    int buttonX = (clientWidth - buttonGroupWidth) / 2;
    TMessageForm* dialog = form.get();
    // Buttons stand from left to right in enum order, whatever order the caller listed them in.
    for (int b = 0; b < kButtonCount; ++b) {
        const auto value = static_cast<TZavelDlgBtn>(b);
        if (!Buttons.contains(value)) continue;
        auto* button = new QPushButton(toQString(buttonCaption(value, custom)), dialog);
        button->setObjectName(toQString(std::u16string(ButtonNames[b])));
        // In a dialog Qt makes push buttons auto-default, and the default mark would then move
        // with the focus.
        button->setAutoDefault(false);
        const int result = ModalResults[b];
        button->setProperty("modalResult", result);
        if (value == defaultButton) {
            button->setDefault(true);
            dialog->setDefaultButton(button);
        }
        if (value == cancelButton) dialog->setCancelButton(button);
        button->setGeometry(buttonX, iconTextHeight + vertMargin + vertSpacing, buttonWidth,
                            buttonHeight);
        buttonX += buttonWidth + buttonSpacing;
        // Help leaves the dialog open, which is why its table result is mrNone.
        if (value == mbHelp) {
            QObject::connect(button, &QPushButton::clicked, dialog, &TMessageForm::HelpButtonClick);
        } else if (result != mrNone) {
            // The form is also the connection's context object, so the captured pointer is not
            // used after the form is gone.
            QObject::connect(button, &QPushButton::clicked, dialog,
                             [dialog, result] { dialog->done(result); });
        }
        if (AnyKey) button->installEventFilter(dialog);
    }
    if (dialog->defaultButton()) dialog->defaultButton()->setFocus();
    return form;
}

std::int32_t MessageDlgPosHelp(const std::u16string& Msg, TZavelDlgType DlgType,
                               TZavelDlgButtons Buttons, std::int32_t HelpCtx, std::int32_t X,
                               std::int32_t Y, const std::u16string& HelpFileName) {
    // Freed on every way out, an error while showing included.
    const std::unique_ptr<TMessageForm> dialog = CreateMessageDialog(Msg, DlgType, Buttons);
    // Help data must be in place before exec(), since the Help button reads it while the dialog
    // runs.
    dialog->setHelpContext(HelpCtx);
    dialog->setHelpFile(toQString(HelpFileName));
    QPoint position = dialog->pos();
    // A negative coordinate means "not given": X = 100 with Y = -1 moves the dialog to 100 across
    // and keeps it centred vertically on the screen. Only when both are negative may showEvent
    // centre it over the main form.
    if (X >= 0) position.setX(X);
    if (Y >= 0) position.setY(Y);
    dialog->move(position);
    dialog->setCentreOverMainForm(X < 0 && Y < 0);
    return dialog->exec();
}

}  // namespace prompt
