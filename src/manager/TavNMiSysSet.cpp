#include "TavNMiSysSet.h"

#include "AppPaths.h"
#include "DrawToolkit.h"
#include "ImageFiles.h"
#include "Settings.h"

namespace {

constexpr uint32_t kPageColor = 0xFFFFFFFF;
constexpr uint32_t kRuleColor = 0xFFE3E3E3;
constexpr float kHeadingSize = 15.0f;
constexpr int kRuleGap = 8; // between the heading's text and the rule under it

// Lays a text image (see drawText) over the target with its top-left at (x, y).
void blendText(const TavMemDC& target, const TavMemDC& text, int x, int y) {
    if (!target || !text) return;
    BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    GdiAlphaBlend(target.dc(), x, y, text.width(), text.height(), text.dc(), 0, 0, text.width(),
                  text.height(), blend);
}

} // namespace

TavNMiSysSet::TavNMiSysSet()
    : registry_(defaultAutorunRegistry()), exePath_(runningExecutablePath()), sysconfig_(sysconfigPath()) {
    setObjectName(L"TavNMiSysSet");
}

bool TavNMiSysSet::createChild(HWND parent, int id, const RECT& r) {
    return create(id, L"", 0, WS_CHILD | WS_VISIBLE, r.left, r.top, r.right - r.left, r.bottom - r.top,
                  parent);
}

void TavNMiSysSet::onCreated() {
    TavWnd::onCreated();
    if (check_.handle()) return;
    const auto place = [&](TavNMiCheckBt& button, int id, const std::wstring& text, int top) {
        // The page sets the mark from what was stored, not the click.
        button.setTogglesItself(false);
        button.createChild(handle(), id, text,
                           RECT{kMarginLeft, top, kMarginLeft + TavNMiCheckBt::widthFor(handle(), text),
                                top + kButtonHeight});
    };
    place(check_, kAutorunButtonId, L"开机启动", kButtonTop);
    place(confirmExit_, kConfirmExitId, L"退出前询问", kButtonTop + kButtonHeight + kButtonGap);
    autorunOn_ = autorunEnabled(registry_, exePath_);
    check_.setChecked(autorunOn_);
    TavSettings stored;
    readSysconfig(sysconfig_, stored);
    confirmExit_.setChecked(stored.confirmExit);
}

LRESULT TavNMiSysSet::onCommand(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kTavMsgButtonClicked && int(wParam) == kAutorunButtonId) {
        toggleAutorun();
        return 0;
    }
    if (message == kTavMsgButtonClicked && int(wParam) == kConfirmExitId) {
        toggleConfirmExit();
        return 0;
    }
    return TavWnd::onCommand(message, wParam, lParam);
}

void TavNMiSysSet::toggleAutorun() {
    autorunOn_ = setAutorun(registry_, exePath_, !autorunOn_);
    check_.setChecked(autorunOn_);
}

void TavNMiSysSet::toggleConfirmExit() {
    const bool on = !confirmExit_.checked();
    if (!writeConfirmExit(sysconfig_, on)) return;
    if (sysconfig_ == sysconfigPath()) settings().confirmExit = on;
    confirmExit_.setChecked(on);
}

TavMemDC TavNMiSysSet::renderSelf() {
    RECT rc{};
    GetClientRect(handle(), &rc);
    TavMemDC dc = createMemoryDC(handle(), rc.right, rc.bottom, kPageColor);
    if (!dc) return dc;
    const std::wstring heading = L"功能设置";
    const Gdiplus::Font* font = createFont(settings().defaultFontFace, kHeadingSize, Gdiplus::FontStyleBold);
    const SIZE size = measureText(handle(), font, heading);
    TavGpStringFormat format = makeStringFormat(heading);
    blendText(dc, drawText(handle(), heading, font, defaultTextBrush(), format.get(), 0, 0, size.cx, size.cy),
              kMarginLeft, kHeadingTop);
    // A hairline under the heading, across the page less the margins.
    const int ruleY = kHeadingTop + size.cy + kRuleGap;
    if (ruleY < rc.bottom)
        for (int x = kMarginLeft; x < rc.right - kMarginLeft; ++x) dc.at(x, ruleY) = premultiply(kRuleColor);
    return dc;
}
