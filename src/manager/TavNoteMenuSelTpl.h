#pragma once
// The template chooser of the note menu ("选择模板子窗口"): the submenu of "选择模板..." holding
// the template page in its compact look. A double-clicked template is passed on to the menu's
// command target, the note (50022, wParam = name, lParam = group), which takes its look; the whole
// menu closes.
#include <memory>
#include <string>

#include "TavNMiTpl.h"
#include "TavNoteMenu.h"

inline constexpr int kTemplateChooserId = 30209;

class TavNoteMenuSelTpl : public TavNoteMenu {
public:
    static constexpr int kContentWidth = 540;
    static constexpr int kContentHeight = 360;
    static constexpr double kScale = 0.4;

    // statePath: the settings file whose template group chosen last the chooser opens at.
    explicit TavNoteMenuSelTpl(std::wstring statePath, TavManagerDialogs dialogs = {});
    ~TavNoteMenuSelTpl() override;

    LRESULT windowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // Null until the chooser's window is made.
    TavNMiTpl* page() { return page_.get(); }

protected:
    void buildExtras() override;
    const wchar_t* windowName() const override { return L"选择模板子窗口"; }

private:
    std::wstring statePath_;
    TavManagerDialogs dialogs_;
    std::unique_ptr<TavNMiTpl> page_;
};

// The chooser a note menu makes for "选择模板...", reading the program's settings file.
std::unique_ptr<TavNoteMenu> makeNoteTemplateChooser();
