#pragma once
// The platform's open, save, folder, font and colour dialogs behind a seam: tests install
// answers instead of opening modal windows.
#include <windows.h>

#include <array>
#include <functional>
#include <string>

struct TavFileChoice {
    std::wstring path;  // full path; empty when cancelled
    std::wstring title; // file name without the folder
};

// The pictures a note or a dialog takes as its background.
inline constexpr wchar_t kImageFileFilter[] = L"png gif jpg bmp 格式文件\0*.PNG;*.gif;*.jpg;*.bmp\0";

// The title of the program's picture choosers.
inline constexpr wchar_t kImageDialogTitle[] = L"选择一个图像文件";

// filter is the platform's list of pairs, each string NUL-terminated, the list ending in two NULs.
// The dialogs have no read-only box; they open in the folder last chosen from (in this run), else
// in the user's Pictures folder for an open dialog.
TavFileChoice openFileDialog(HWND owner, const wchar_t* filter, const wchar_t* title = nullptr);
// A save dialog offers `proposedName` (a file name without a folder) in its name box.
TavFileChoice saveFileDialog(HWND owner, const wchar_t* filter, const wchar_t* title = nullptr,
                             const wchar_t* proposedName = nullptr);
// The title of the dialog being asked for right now ("" outside a request); tests read it.
const std::wstring& currentDialogTitle();
// The folder a dialog opens in: the last one chosen from, else the Pictures folder for `pictures`.
std::wstring dialogStartFolder(bool pictures);
// Empty when cancelled.
std::wstring browseForFolder(HWND owner, const wchar_t* title = nullptr);

// What the font dialog shows and gives back. The size is in whole points, as the dialog shows it
// (its logical height is in pixels of the screen and its returned size in tenths of a point: both
// are converted here, nowhere else).
struct TavFontDialogValues {
    std::wstring face;
    int points = 10;
    int style = 0;      // GDI+ style bits: 1 bold, 2 italic, 4 underline, 8 strike-out
    COLORREF color = 0; // the effects' colour, 0x00BBGGRR
};

// The font dialog on `values`, true with the chosen ones on OK. A face that is not installed
// opens as `fallbackFace` (or, missing too, the first installed face); vertical faces (named
// "@...") are never offered.
bool fontDialog(HWND owner, TavFontDialogValues& values, const std::wstring& fallbackFace);
// The colour dialog on `color` (0x00BBGGRR) with the custom colours, which it may change even when
// cancelled; true with the chosen colour on OK.
bool colorDialog(HWND owner, COLORREF& color, std::array<COLORREF, 16>& custom);
// Whether the screen offers a horizontal font of exactly this face (case ignored).
bool isFontFaceInstalled(const std::wstring& face);
// The face the font dialog opens on for `face`: itself when installed, else `fallback` when that
// is, else the first installed horizontal face.
std::wstring fontDialogFace(const std::wstring& face, const std::wstring& fallback);
// Whole points for a font dialog's size in tenths of a point (10.5 points opens as 11).
int pointsFromTenths(int tenths);

// Answers given instead of the platform dialogs while set; an empty function means "use the
// platform". Tests set them and reset them with a default-constructed seam. The font and colour
// answers see the values the dialog would open on (the face already resolved).
struct TavDialogSeam {
    std::function<TavFileChoice(HWND owner, const wchar_t* filter)> open;
    std::function<TavFileChoice(HWND owner, const wchar_t* filter)> save;
    std::function<std::wstring(HWND owner)> browse;
    std::function<bool(HWND owner, TavFontDialogValues& values)> font;
    std::function<bool(HWND owner, COLORREF& color, std::array<COLORREF, 16>& custom)> color;
};
void setDialogSeam(TavDialogSeam seam);
