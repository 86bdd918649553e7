#pragma once
// What the manager's end-to-end tests share: the manager's geometry as a user sees it, finding its
// windows and buttons by their texts, answering its message boxes, the tiles of its note list, and
// keys and text sent with xdotool.
#include "DefectsDriver.h"

#include <algorithm>
#include <string>

namespace mgrdrive {

using desk::centreOf;
using desk::rectOf;

inline constexpr int kManagerWidth = 1024, kManagerHeight = 732;
inline constexpr int kBorder = 3;
// The note list: tiles of 150 x 170 (the picture the top 136) with 12 pixel gaps under a section
// header of 30, and a scroll bar of 10 at its right edge.
inline constexpr int kTileWidth = 150, kTileHeight = 170, kTileGap = 12, kPictureHeight = 136;
inline constexpr int kHeaderHeight = 30, kBarWidth = 10;
inline constexpr int kGroupRowHeight = 30;

inline std::wstring widen(const std::string& utf8) {
    std::wstring wide(utf8.size() + 1, L'\0');
    wide.resize(size_t(
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), wide.data(), int(wide.size()))));
    return wide;
}

inline std::string codePage(UINT page, const std::wstring& wide) {
    const int n = WideCharToMultiByte(page, 0, wide.data(), int(wide.size()), nullptr, 0, nullptr, nullptr);
    std::string bytes(size_t(std::max(n, 0)), '\0');
    WideCharToMultiByte(page, 0, wide.data(), int(wide.size()), bytes.data(), n, nullptr, nullptr);
    return bytes;
}

inline HWND childWithText(HWND window, const std::wstring& wanted) {
    struct Search {
        const std::wstring* text;
        HWND found;
    } search{&wanted, nullptr};
    EnumChildWindows(
        window,
        [](HWND child, LPARAM lp) -> BOOL {
            auto* s = reinterpret_cast<Search*>(lp);
            if (IsWindowVisible(child) && desk::textOf(child) == *s->text) {
                s->found = child;
                return FALSE;
            }
            return TRUE;
        },
        LPARAM(&search));
    return search.found;
}

inline bool clickChild(HWND window, const std::wstring& textOfChild) {
    HWND child = window ? childWithText(window, textOfChild) : nullptr;
    return child && desk::click(centreOf(rectOf(child)));
}

inline HWND managerWindow(const TavNoteProcess& app) {
    for (HWND w : app.visibleWindows()) {
        const RECT r = rectOf(w);
        if (r.right - r.left == kManagerWidth && r.bottom - r.top == kManagerHeight) return w;
    }
    return nullptr;
}

// A visible window of the program titled `title`, other than `besides`, holding the button text.
inline HWND captionedWindow(const TavNoteProcess& app, const std::wstring& title, const std::wstring& button,
                            HWND besides = nullptr) {
    for (HWND w : app.visibleWindows())
        if (w != besides && desk::textOf(w) == title && childWithText(w, button)) return w;
    return nullptr;
}

inline HWND waitForCaptioned(const TavNoteProcess& app, const std::wstring& title, const std::wstring& button,
                             HWND besides = nullptr, DWORD ms = 15000) {
    HWND found = nullptr;
    waitFor([&] { return (found = captionedWindow(app, title, button, besides)) != nullptr; }, ms);
    return found;
}

// The program's message boxes carry the caption "TavNote", as the manager does.
inline HWND waitForMessageBox(const TavNoteProcess& app, HWND manager) {
    return waitForCaptioned(app, L"TavNote", L"确定", manager);
}

// Answers the box with its OK button and waits until it has gone.
inline bool answerOk(HWND box) {
    return clickChild(box, L"确定") &&
           waitFor([&] { return !IsWindow(box) || !IsWindowVisible(box); }, 15000);
}

struct Tile {
    POINT centre; // of the picture
    POINT frame;  // on the left edge of the picture box, where a selected tile has its frame
};

// The n-th tile of a list of one section (the header first, unless flat).
inline Tile tileOf(const RECT& list, size_t n, bool header = true) {
    const int columns =
        std::max(1, (int(list.right - list.left) - kBarWidth - kTileGap) / (kTileWidth + kTileGap));
    const int column = int(n % size_t(columns)), row = int(n / size_t(columns));
    const int left = list.left + kTileGap + column * (kTileWidth + kTileGap);
    const int top = list.top + (header ? kHeaderHeight : 0) + kTileGap / 2 + row * (kTileHeight + kTileGap);
    return Tile{POINT{left + kTileWidth / 2, top + kPictureHeight / 2},
                POINT{left, top + kPictureHeight / 2}};
}

inline bool isSelectedFrame(uint32_t rgb) {
    const uint32_t r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
    return r >= 200 && g >= 60 && g <= 110 && b <= 60; // 0xE1511E
}

// The visible top-level window with that title, of any process (the common dialogs are Wine's).
inline HWND waitForTitle(const wchar_t* title, DWORD ms = 15000) {
    HWND found = defects::waitForWindowTitled(title, ms);
    return found && IsWindowVisible(found) ? found : nullptr;
}

inline bool keys(const std::wstring& names) {
    const bool ok = unixtools::xdotool(L"key --delay 80 " + names);
    // xdotool may still be sending when its run returns: the next input must not overtake it.
    Sleep(DWORD(std::count(names.begin(), names.end(), L' ') + 1) * 80 + 400);
    return ok;
}

inline bool typeText(const std::wstring& latin) {
    const bool ok = unixtools::xdotool(L"type --delay 40 \"" + latin + L"\"");
    Sleep(DWORD(latin.size()) * 40 + 400);
    return ok;
}

} // namespace mgrdrive
