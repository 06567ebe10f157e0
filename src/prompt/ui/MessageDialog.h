#pragma once

#include <QDialog>
#include <QPoint>
#include <QString>

#include <cstdint>
#include <memory>
#include <string>

#include "prompt/DialogTables.h"

class QFontMetrics;
class QPushButton;

namespace prompt {

// A message dialog built at run time: icon, word-wrapped text and a row of buttons.
class TMessageForm : public QDialog {
    Q_OBJECT
public:
    // CreateNew: an empty form with the system's message font.
    explicit TMessageForm(QWidget* owner = nullptr);

    int helpContext() const { return helpContext_; }
    void setHelpContext(int context) { helpContext_ = context; }
    const QString& helpFile() const { return helpFile_; }
    void setHelpFile(const QString& file) { helpFile_ = file; }

    // The buttons that Enter and Esc press when no other button has the focus (may be null).
    QPushButton* defaultButton() const { return defaultButton_; }
    QPushButton* cancelButton() const { return cancelButton_; }
    void setDefaultButton(QPushButton* button) { defaultButton_ = button; }
    void setCancelButton(QPushButton* button) { cancelButton_ = button; }

    // Centre over the application's main form when shown.
    void setCentreOverMainForm(bool centre) { centreOverMainForm_ = centre; }

    void FormKeyUp();
    void HelpButtonClick();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void reject() override;

private:
    int helpContext_ = 0;
    QString helpFile_;
    QPushButton* defaultButton_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
    bool centreOverMainForm_ = false;
    // A key was pressed while this form was shown: only its release closes an any-key form, not
    // the release of a key pressed for the window before it.
    bool keyPressedHere_ = false;
};

// What the help button asks for; does nothing until the application installs a help system.
class HelpSystem {
public:
    virtual ~HelpSystem() = default;
    virtual void showHelp(int context, const QString& helpFile) = 0;
};
void setHelpSystem(HelpSystem* help);

// The application's main form, over which dialogs with X = Y = -1 are centred.
void setMainForm(QWidget* form);

// Where a window goes so that its frame is centred on the frame of `over`. Before its first show
// a window's frame is not known yet; it is taken to be like the frame of `over`.
QPoint centredFramePosition(const QWidget& window, const QWidget& over);

// Dialog-unit base of a font: the average width of the 52 letters A-Z a-z, and the line height.
QPoint GetAveCharSize(const QFontMetrics& metrics);

// The text as the dialog lays it out: each line without the blanks that centred it (the dialog
// centres every line, wrapped parts too), a path free to wrap after each of its separators and
// never between a drive's colon and the rest.
QString wrappableText(const QString& text);

// `custom`, when given, captions B1..B5 of this dialog alone: the process-wide captions and the
// widths measured for them stay as they are.
std::unique_ptr<TMessageForm> CreateMessageDialog(const std::u16string& Msg, TZavelDlgType DlgType,
                                                  TZavelDlgButtons Buttons,
                                                  const CustomCaptions* custom = nullptr);

std::int32_t MessageDlgPosHelp(const std::u16string& Msg, TZavelDlgType DlgType,
                               TZavelDlgButtons Buttons, std::int32_t HelpCtx, std::int32_t X,
                               std::int32_t Y, const std::u16string& HelpFileName);

}  // namespace prompt
