#include "TavNoteListBoxAP.h"

#include <algorithm>

#include "PromptDraw.h"
#include "ScrollMath.h"
#include "Settings.h"

namespace {

constexpr uint32_t kCurrentRowColor = 0xFFE4E4E4;

} // namespace

void TavNoteListBoxAPBar::onLeftButtonDown(WPARAM keys, int x, int y) {
    TavWndScrollBar::onLeftButtonDown(keys, x, y);
    if (isDragging() || !scrollContentExceedsTrack(minimum_, maximum_, track_)) return;
    const int along = isVertical() ? y : x;
    const int thumbStart = isVertical() ? thumb_.top : thumb_.left;
    const int page = along < thumbStart ? -track_ : track_;
    const int moved = clampScrollPosition(position_ + page, minimum_, maximum_, track_);
    if (moved == position_) return;
    position_ = moved;
    updateThumb();
    reportPosition();
}

TavNoteListBoxAP::TavNoteListBoxAP() { setObjectName(L"TavNoteListBoxAP"); }

void TavNoteListBoxAP::setEntries(std::vector<std::wstring> entries) {
    entries_ = std::move(entries);
    offset_ = 0;
    current_ = -1;
    typed_.clear();
    bar_.setRange(0, int(entries_.size()) * kRowHeight);
    bar_.setPosition(0);
}

void TavNoteListBoxAP::setNotify(HWND window, int ownerId) {
    notify_ = window;
    ownerId_ = ownerId;
}

void TavNoteListBoxAP::onCreated() {
    TavWnd::onCreated();
    if (bar_.handle()) return;
    RECT rc{};
    GetClientRect(handle(), &rc);
    bar_.create(0, L"", 0, WS_CHILD | WS_VISIBLE, rc.right - kBarWidth, 0, kBarWidth, rc.bottom, handle());
    // Keys pressed while the bar has the focus are the list's.
    bar_.forwardMessage(WM_KEYDOWN, handle());
    bar_.forwardMessage(WM_CHAR, handle());
}

void TavNoteListBoxAP::onSized(WPARAM flag, int width, int height) {
    TavWnd::onSized(flag, width, height);
    layoutBar();
}

void TavNoteListBoxAP::layoutBar() {
    if (!bar_.handle()) return;
    RECT rc{};
    GetClientRect(handle(), &rc);
    MoveWindow(bar_.handle(), rc.right - kBarWidth, 0, kBarWidth, rc.bottom, FALSE);
    bar_.setRange(0, int(entries_.size()) * kRowHeight);
    bar_.setPosition(offset_);
}

void TavNoteListBoxAP::open() {
    offset_ = 0;
    current_ = -1;
    typed_.clear();
    layoutBar();
    show(SW_SHOW);
    takeFocus();
    if (redrawAll()) present();
}

int TavNoteListBoxAP::visibleHeight() const {
    RECT rc{};
    if (handle()) GetClientRect(handle(), &rc);
    return int(rc.bottom);
}

int TavNoteListBoxAP::maxOffset() const {
    return std::max(0, int(entries_.size()) * kRowHeight - visibleHeight());
}

void TavNoteListBoxAP::setOffset(int offset) {
    offset = std::clamp(offset, 0, maxOffset());
    if (offset == offset_) return;
    offset_ = offset;
    bar_.setPosition(offset_);
    if (redrawAll()) present();
}

void TavNoteListBoxAP::scrollTo(size_t index) { setOffset(int(index) * kRowHeight); }

void TavNoteListBoxAP::setCurrent(int index) {
    if (entries_.empty()) return;
    index = std::clamp(index, 0, int(entries_.size()) - 1);
    const bool moved = index != current_;
    current_ = index;
    // The highlighted row is scrolled fully into view.
    const int top = index * kRowHeight;
    if (top < offset_)
        setOffset(top);
    else if (top + kRowHeight > offset_ + visibleHeight())
        setOffset(top + kRowHeight - visibleHeight());
    else if (moved && redrawAll())
        present();
}

void TavNoteListBoxAP::choose(int index) {
    if (index < 0 || size_t(index) >= entries_.size()) return;
    show(SW_HIDE);
    if (notify_) PostMessageW(notify_, kPromptMsgValueChosen, WPARAM(index), LPARAM(ownerId_));
}

void TavNoteListBoxAP::onClick(WPARAM, int, int y) {
    if (y < 0) return;
    choose((y + offset_) / kRowHeight);
}

void TavNoteListBoxAP::onMouseMove(WPARAM keys, int x, int y) {
    TavWnd::onMouseMove(keys, x, y);
    const int index = (y + offset_) / kRowHeight;
    if (y >= 0 && index != current_ && size_t(index) < entries_.size()) {
        current_ = index;
        if (redrawAll()) present();
    }
}

void TavNoteListBoxAP::onMouseWheel(WPARAM, int delta, int, int) {
    setOffset(offset_ - delta / WHEEL_DELTA * 3 * kRowHeight);
}

bool TavNoteListBoxAP::onKey(WPARAM key) {
    const int page = std::max(1, visibleHeight() / kRowHeight - 1);
    switch (key) {
    case VK_DOWN:
        setCurrent(current_ + 1);
        return true;
    case VK_UP:
        setCurrent(current_ < 0 ? 0 : current_ - 1);
        return true;
    case VK_NEXT:
        setCurrent(current_ + page);
        return true;
    case VK_PRIOR:
        setCurrent(current_ - page);
        return true;
    case VK_HOME:
        setCurrent(0);
        return true;
    case VK_END:
        setCurrent(int(entries_.size()) - 1);
        return true;
    case VK_RETURN:
        choose(current_);
        return true;
    case VK_ESCAPE:
        show(SW_HIDE);
        return true;
    default:
        return false;
    }
}

// Digits typed one after the other go to the first entry that begins with them ("3", "7" → 37);
// a digit that continues no entry starts again from itself.
void TavNoteListBoxAP::typeDigit(wchar_t digit) {
    const auto find = [&](const std::wstring& prefix) {
        for (size_t i = 0; i < entries_.size(); ++i)
            if (entries_[i].compare(0, prefix.size(), prefix) == 0) return int(i);
        return -1;
    };
    int index = find(typed_ + digit);
    if (index >= 0) {
        typed_ += digit;
    } else {
        typed_.assign(1, digit);
        index = find(typed_);
    }
    if (index >= 0) setCurrent(index);
}

LRESULT TavNoteListBoxAP::windowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_GETDLGCODE:
        // Arrows, Enter and Escape belong to the open list, not to the dialog around it.
        return DLGC_WANTALLKEYS | DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_KEYDOWN:
        if (wParam < '0' || wParam > '9') typed_.clear();
        if (onKey(wParam)) return 0;
        break;
    case WM_CHAR:
        if (wParam >= L'0' && wParam <= L'9') typeDigit(wchar_t(wParam));
        return 0;
    default:
        break;
    }
    return TavWnd::windowProc(message, wParam, lParam);
}

LRESULT TavNoteListBoxAP::onCommand(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kTavMsgScrollChanged && int(wParam) == bar_.objectId()) {
        offset_ = std::clamp(int(lParam), 0, maxOffset());
        if (redrawAll()) present();
        return 0;
    }
    if (message == kTavMsgScrollLostFocus && int(wParam) == bar_.objectId()) {
        closeIfFocusLeft();
        return 0;
    }
    return TavWnd::onCommand(message, wParam, lParam);
}

bool TavNoteListBoxAP::loseFocus(TavWnd* newFocus) {
    if (!TavWnd::loseFocus(newFocus)) return false;
    closeIfFocusLeft();
    return true;
}

// A press elsewhere, or another window taking the keys, closes the list as a drop-down does.
void TavNoteListBoxAP::closeIfFocusLeft() {
    TavWnd* focused = focusedWindow();
    if (focused && (focused == this || focused->isDescendantOf(this))) return;
    if (isLogicallyVisible()) show(SW_HIDE);
}

TavMemDC TavNoteListBoxAP::renderSelf() {
    RECT rc{};
    GetClientRect(handle(), &rc);
    TavMemDC dc = createMemoryDC(handle(), rc.right, rc.bottom);
    if (!dc) return dc;
    const uint32_t accent = settings().borderMenuColor | 0xFF000000u;
    fillAndFrame(dc.dc(), 0, 0, rc.right, rc.bottom, 0xFFFFFFFF, 255);
    const int rowRight = rc.right - kBarWidth;
    const size_t first = size_t(offset_ / kRowHeight);
    for (size_t i = first; i < entries_.size() && rowTop(i) < rc.bottom; ++i) {
        const RECT row{4, rowTop(i), rowRight, rowTop(i) + kRowHeight};
        if (int(i) == current_) {
            const int top = std::max(0, int(row.top));
            fillAndFrame(dc.dc(), 1, top, rowRight - 1, std::min(int(rc.bottom), int(row.bottom)) - top,
                         kCurrentRowColor, 255);
        }
        drawPromptText(dc.dc(), handle(), entries_[i], row);
    }
    fillAndFrame(dc.dc(), 0, 0, rc.right, rc.bottom, accent, 0);
    return dc;
}
