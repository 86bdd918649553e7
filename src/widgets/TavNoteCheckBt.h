#pragma once
// A check box: a framed box, ticked with "check.png" when checked, and the window's name after it.
// A click toggles the mark and notifies the parent (10009 with the control id).
#include "TavWndBt.h"

#include <string>

class TavNoteCheckBt : public TavWndBt {
public:
    static constexpr int kBoxSide = 16;
    static constexpr int kTextGap = 8;

    TavNoteCheckBt();

    // A visible child; the control id is its object id, which the click notification carries.
    bool createChild(HWND parent, int controlId, const std::wstring& text, const RECT& rect);
    bool checked() const { return checked_; }
    // Repaints when the mark changes.
    void setChecked(bool checked);
    // Whether a click turns the mark over itself (the default) or leaves it to the parent.
    void setTogglesItself(bool on) { togglesItself_ = on; }
    // The width that shows the box and the whole text.
    static int widthFor(HWND window, const std::wstring& text);

    void onClick(WPARAM keys, int x, int y) override;
    TavMemDC renderSelf() override;

private:
    bool checked_ = false;
    bool togglesItself_ = true;
};
