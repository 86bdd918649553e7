#pragma once
// The value list of the add panel's drop-downs: a child list under the drop-down that opened it.
// Choosing an entry hides the list and posts 50013 (wParam = the entry's index) to the window to
// notify. Opening it gives it the keyboard focus, so that the wheel and the keys reach it; a bar at
// its right edge scrolls it by dragging or by a click in the track. The focus going elsewhere
// closes it.
#include "TavWndScrollBar.h"

#include <string>
#include <vector>

// The list's bar: a click in the track beside the thumb moves it one track length that way.
class TavNoteListBoxAPBar : public TavWndScrollBar {
public:
    TavNoteListBoxAPBar() : TavWndScrollBar(1) {}
    void onLeftButtonDown(WPARAM keys, int x, int y) override;
};

class TavNoteListBoxAP : public TavWnd {
public:
    static constexpr int kRowHeight = 20;
    static constexpr int kBarWidth = 10;

    TavNoteListBoxAP();

    void setEntries(std::vector<std::wstring> entries);
    const std::vector<std::wstring>& entries() const { return entries_; }
    void setNotify(HWND window, int ownerId);
    int ownerId() const { return ownerId_; }
    // The entry's row top inside the list as it is scrolled now.
    int rowTop(size_t index) const { return int(index) * kRowHeight - offset_; }
    int offset() const { return offset_; }
    void scrollTo(size_t index);
    // The highlighted entry (moved by the keys and the pointer), -1 when none.
    int current() const { return current_; }
    TavNoteListBoxAPBar& bar() { return bar_; }
    // Shows the list, gives it the focus and starts at its first row.
    void open();

    LRESULT windowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void onCreated() override;
    void onSized(WPARAM flag, int width, int height) override;
    void onClick(WPARAM keys, int x, int y) override;
    void onMouseMove(WPARAM keys, int x, int y) override;
    void onMouseWheel(WPARAM keys, int delta, int screenX, int screenY) override;
    bool loseFocus(TavWnd* newFocus) override;
    LRESULT onCommand(UINT message, WPARAM wParam, LPARAM lParam) override;
    TavMemDC renderSelf() override;

private:
    int maxOffset() const;
    int visibleHeight() const;
    void setOffset(int offset);
    void setCurrent(int index);
    void choose(int index);
    bool onKey(WPARAM key);
    void typeDigit(wchar_t digit);
    void closeIfFocusLeft();
    void layoutBar();

    std::vector<std::wstring> entries_;
    TavNoteListBoxAPBar bar_;
    std::wstring typed_;
    HWND notify_ = nullptr;
    int ownerId_ = 0;
    int offset_ = 0;
    int current_ = -1;
};
