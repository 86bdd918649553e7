#pragma once
// A hint drawn by the program: a small framed box with one line of text beside the pointer, over
// every window, that takes no clicks and no focus. It stays while the pointer is over its owner's
// window and goes away when the pointer leaves it or after a while (a timer of its own watches).
#include "TavWnd.h"

#include <string>

class TavNoteHint : public TavWnd {
public:
    static constexpr UINT_PTR kWatchTimer = 60005;
    static constexpr int kWatchMs = 200;
    static constexpr int kShownMs = 8000;
    static constexpr int kPadding = 6;

    TavNoteHint();

    // Shows the text near the screen point (the pointer), made on first use as a window owned by
    // `owner`, which the platform destroys with it. An empty text hides the hint. False when the
    // window could not be made.
    bool showText(HWND owner, const std::wstring& text, POINT screen);
    void hide();
    const std::wstring& text() const { return text_; }
    bool shown() const { return handle() && IsWindowVisible(handle()); }

    void onTimer(UINT_PTR timerId) override;
    TavMemDC renderSelf() override;

private:
    std::wstring text_;
    HWND owner_ = nullptr;
    int shownMs_ = 0;
};
