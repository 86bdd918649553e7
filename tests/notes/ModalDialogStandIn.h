#pragma once
// The font and colour dialogs answered through the dialog seam in window tests, with what a real
// modal dialog does to the note around the answer.
#include <windows.h>

#include "FileDialogs.h"
#include "TestWait.h"

namespace notewin {

// Stands in for a modal dialog while a seam answers it: another window takes the activation, the
// note is disabled and messages are dispatched (the menu's closing arrives then), as while the
// platform's dialog runs.
inline void runLikeAModalDialog(HWND owner) {
    HWND root = GetAncestor(owner, GA_ROOT);
    HWND dialog = CreateWindowExW(WS_EX_TOOLWINDOW, L"STATIC", L"dialog", WS_POPUP | WS_VISIBLE, 0, 0, 40, 40,
                                  root, nullptr, nullptr, nullptr);
    EnableWindow(root, FALSE);
    SetActiveWindow(dialog);
    SetFocus(dialog);
    pump();
    waitFor([] { return false; }, 200);
    EnableWindow(root, TRUE);
    DestroyWindow(dialog);
    pump();
}

// The seam's answers stay for one scope only.
struct DialogSeamScope {
    explicit DialogSeamScope(TavDialogSeam seam) { setDialogSeam(std::move(seam)); }
    ~DialogSeamScope() { setDialogSeam(TavDialogSeam{}); }
    DialogSeamScope(const DialogSeamScope&) = delete;
    DialogSeamScope& operator=(const DialogSeamScope&) = delete;
};

} // namespace notewin
