#include "TavNoteHint.h"

#include <algorithm>

#include "DrawToolkit.h"
#include "Settings.h"

namespace {

constexpr uint32_t kFace = 0xFFFFFDF0;
// Below and right of the pointer, clear of the cursor's picture.
constexpr int kOffsetX = 12;
constexpr int kOffsetY = 20;

} // namespace

TavNoteHint::TavNoteHint() { setObjectName(L"TavNoteHint"); }

bool TavNoteHint::showText(HWND owner, const std::wstring& text, POINT screen) {
    if (text.empty()) {
        hide();
        return true;
    }
    if (handle() && owner_ != owner) DestroyWindow(handle());
    if (!handle()) {
        owner_ = owner;
        if (!create(0, L"",
                    WS_EX_LAYERED | WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE | WS_EX_TRANSPARENT,
                    WS_POPUP, 0, 0, 1, 1, owner))
            return false;
    }
    text_ = text;
    const SIZE size = measureTextFormat(handle(), text_);
    const int width = size.cx + 2 * kPadding, height = size.cy + 2 * kPadding;
    // Kept on the screen of the pointer.
    const int screenW = GetSystemMetrics(SM_CXSCREEN), screenH = GetSystemMetrics(SM_CYSCREEN);
    const int x = std::clamp(int(screen.x) + kOffsetX, 0, std::max(0, screenW - width));
    int y = int(screen.y) + kOffsetY;
    if (y + height > screenH) y = std::max(0, int(screen.y) - height - 4);
    SetWindowPos(handle(), HWND_TOPMOST, x, y, width, height, SWP_NOACTIVATE);
    shownMs_ = 0;
    SetTimer(handle(), kWatchTimer, kWatchMs, nullptr);
    if (!IsWindowVisible(handle())) show(SW_SHOWNA);
    if (redrawAll()) present();
    return true;
}

void TavNoteHint::hide() {
    if (!handle()) return;
    KillTimer(handle(), kWatchTimer);
    show(SW_HIDE);
}

void TavNoteHint::onTimer(UINT_PTR timerId) {
    TavWnd::onTimer(timerId);
    if (timerId != kWatchTimer) return;
    shownMs_ += kWatchMs;
    POINT pointer{};
    RECT over{};
    const bool onOwner =
        GetCursorPos(&pointer) && owner_ && GetWindowRect(owner_, &over) && PtInRect(&over, pointer);
    if (!onOwner || shownMs_ >= kShownMs) hide();
}

TavMemDC TavNoteHint::renderSelf() {
    RECT rc{};
    GetClientRect(handle(), &rc);
    TavMemDC dc = createMemoryDC(handle(), rc.right, rc.bottom, kFace);
    if (!dc) return dc;
    fillAndFrame(dc.dc(), 0, 0, rc.right, rc.bottom, settings().borderMenuColor | 0xFF000000u, 0);
    TavMemDC text = drawDefaultText(handle(), text_, Gdiplus::StringAlignmentCenter,
                                    Gdiplus::StringAlignmentCenter, RECT{0, 0, rc.right, rc.bottom});
    if (text) {
        BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
        AlphaBlend(dc.dc(), 0, 0, text.width(), text.height(), text.dc(), 0, 0, text.width(), text.height(),
                   blend);
    }
    return dc;
}
