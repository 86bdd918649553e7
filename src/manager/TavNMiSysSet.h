#pragma once
// The manager's system settings page: the heading "功能设置", the check button "开机启动", whose
// mark always shows what the registry holds (see ManagerAutorun.h), and "退出前询问", which turns
// the question of "退出" on and off (sysconfig.xml's confirmexit).
#include <string>
#include <utility>

#include "ManagerAutorun.h"
#include "TavNoteCheckBt.h"

// The page's check buttons show what the registry or the file holds: the page sets their mark.
using TavNMiCheckBt = TavNoteCheckBt;

class TavNMiSysSet : public TavWnd {
public:
    static constexpr int kAutorunButtonId = 20019;
    static constexpr int kConfirmExitId = kConfirmExitButtonId;
    // The heading's top-left corner; the check button stands below it at the same left edge.
    static constexpr int kMarginLeft = 30;
    static constexpr int kHeadingTop = 30;
    static constexpr int kButtonTop = 72;
    static constexpr int kButtonHeight = 24;
    static constexpr int kButtonGap = 12; // between the check buttons, one under the other

    TavNMiSysSet();

    // Both take effect at creation: by default the Run keys of defaultAutorunRegistry() and the
    // running executable's path.
    void setRegistry(AutorunRegistry registry) { registry_ = std::move(registry); }
    void setExecutablePath(std::wstring path) { exePath_ = std::move(path); }
    // The settings file that holds confirmexit: by default sysconfig.xml beside the executable.
    void setSysconfigPath(std::wstring path) { sysconfig_ = std::move(path); }

    // A visible, page-sized child of the manager.
    bool createChild(HWND parent, int id, const RECT& rect);

    void onCreated() override;
    LRESULT onCommand(UINT message, WPARAM wParam, LPARAM lParam) override;
    TavMemDC renderSelf() override;

    bool autorunOn() const { return autorunOn_; }
    bool confirmExitOn() const { return confirmExit_.checked(); }
    TavWnd* checkButton() { return &check_; }
    TavNMiCheckBt& confirmExitButton() { return confirmExit_; }

private:
    void toggleAutorun();
    void toggleConfirmExit();

    AutorunRegistry registry_;
    std::wstring exePath_;
    std::wstring sysconfig_;
    bool autorunOn_ = false;
    TavNMiCheckBt check_;
    TavNMiCheckBt confirmExit_;
};
