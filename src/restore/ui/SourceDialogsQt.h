#pragma once

#include "restore/SourceDialogs.h"

class QCoreApplication;
class QWidget;

namespace restore {

// Qt's own file-open and folder-browse dialogs.
class SourceDialogsQt : public SourceDialogs {
public:
    explicit SourceDialogsQt(QWidget* parent = nullptr) : parent_(parent) {}
    void setParent(QWidget* parent) { parent_ = parent; }
    std::optional<std::u16string> chooseFile(const std::u16string& current) override;
    std::optional<std::u16string> chooseFolder(const std::u16string& current) override;

private:
    QWidget* parent_;
};

// Qt's own texts (the choosers' buttons, labels, dates) in Czech, like the rest of the program:
// from translations/ beside the program where it carries them (Windows), else from Qt's own
// installation. Returns whether a translation was found.
bool installCzechQtTexts(QCoreApplication& application);

}  // namespace restore
