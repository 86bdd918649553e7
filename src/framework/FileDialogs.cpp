#include "FileDialogs.h"

#include <commdlg.h>
#include <shlobj.h>

#include <algorithm>
#include <cwchar>

namespace {

TavDialogSeam& seam() {
    static TavDialogSeam current;
    return current;
}

std::wstring& lastFolder() {
    static std::wstring folder;
    return folder;
}

std::wstring& askedTitle() {
    static std::wstring title;
    return title;
}

// Sets the title being asked for while the dialog (or the seam's answer) runs.
struct TitleScope {
    explicit TitleScope(const wchar_t* title) { askedTitle() = title ? title : L""; }
    ~TitleScope() { askedTitle().clear(); }
};

void rememberFolderOf(const TavFileChoice& choice) {
    const size_t slash = choice.path.find_last_of(L"\\/");
    if (slash != std::wstring::npos && slash > 0) lastFolder() = choice.path.substr(0, slash);
}

template <typename Show>
TavFileChoice runFileDialog(HWND owner, const wchar_t* filter, const wchar_t* dialogTitle, bool pictures,
                            DWORD flags, Show show, const wchar_t* proposedName = nullptr) {
    wchar_t path[MAX_PATH] = L"";
    if (proposedName) wcsncpy(path, proposedName, MAX_PATH - 1);
    wchar_t title[MAX_PATH] = L"";
    const std::wstring start = dialogStartFolder(pictures);
    OPENFILENAMEW ofn{};
    // The structure's own size: the 32-bit layout's 88 bytes would be refused by a 64-bit system.
    ofn.lStructSize = sizeof(ofn);
    ofn.hwndOwner = owner;
    ofn.lpstrFilter = filter;
    ofn.lpstrFile = path;
    ofn.nMaxFile = MAX_PATH;
    ofn.lpstrFileTitle = title;
    ofn.nMaxFileTitle = MAX_PATH;
    ofn.lpstrTitle = dialogTitle;
    ofn.lpstrInitialDir = start.empty() ? nullptr : start.c_str();
    // A read-only choice means nothing here: the program only ever copies the chosen file.
    ofn.Flags = flags | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
    if (!show(&ofn)) return {};
    return TavFileChoice{path, title};
}

} // namespace

void setDialogSeam(TavDialogSeam answers) { seam() = std::move(answers); }

const std::wstring& currentDialogTitle() { return askedTitle(); }

std::wstring dialogStartFolder(bool pictures) {
    if (!lastFolder().empty() && GetFileAttributesW(lastFolder().c_str()) != INVALID_FILE_ATTRIBUTES)
        return lastFolder();
    if (!pictures) return std::wstring();
    wchar_t folder[MAX_PATH] = L"";
    if (SUCCEEDED(SHGetFolderPathW(nullptr, CSIDL_MYPICTURES, nullptr, SHGFP_TYPE_CURRENT, folder)))
        return folder;
    return std::wstring();
}

TavFileChoice openFileDialog(HWND owner, const wchar_t* filter, const wchar_t* title) {
    TitleScope asking(title);
    TavFileChoice choice = seam().open
                               ? seam().open(owner, filter)
                               : runFileDialog(owner, filter, title, true,
                                               OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST, GetOpenFileNameW);
    rememberFolderOf(choice);
    return choice;
}

TavFileChoice saveFileDialog(HWND owner, const wchar_t* filter, const wchar_t* title,
                             const wchar_t* proposedName) {
    TitleScope asking(title);
    TavFileChoice choice = seam().save ? seam().save(owner, filter)
                                       : runFileDialog(owner, filter, title, false, OFN_OVERWRITEPROMPT,
                                                       GetSaveFileNameW, proposedName);
    rememberFolderOf(choice);
    return choice;
}

std::wstring browseForFolder(HWND owner, const wchar_t* title) {
    if (seam().browse) return seam().browse(owner);
    BROWSEINFOW info{};
    info.hwndOwner = owner;
    info.lpszTitle = title;
    info.ulFlags = BIF_RETURNONLYFSDIRS;
    PIDLIST_ABSOLUTE items = SHBrowseForFolderW(&info);
    if (!items) return {};
    wchar_t path[MAX_PATH] = L"";
    BOOL ok = SHGetPathFromIDListW(items, path);
    CoTaskMemFree(items); // the shell allocator
    return ok ? std::wstring(path) : std::wstring();
}

// --- font and colour ---

namespace {

struct FaceSearch {
    const std::wstring* wanted; // null: take the first horizontal face
    std::wstring found;
};

int CALLBACK collectFace(const LOGFONTW* font, const TEXTMETRICW*, DWORD, LPARAM data) {
    auto* search = reinterpret_cast<FaceSearch*>(data);
    const wchar_t* name = font->lfFaceName;
    if (name[0] == L'@' || name[0] == L'\0') return 1;
    if (search->wanted && _wcsicmp(name, search->wanted->c_str()) != 0) return 1;
    search->found = name;
    return 0;
}

std::wstring findFace(const std::wstring* wanted) {
    if (wanted && (wanted->empty() || wanted->size() >= LF_FACESIZE || (*wanted)[0] == L'@'))
        return std::wstring();
    FaceSearch search{wanted, {}};
    LOGFONTW lf{};
    lf.lfCharSet = DEFAULT_CHARSET;
    if (wanted) wcsncpy(lf.lfFaceName, wanted->c_str(), LF_FACESIZE - 1);
    HDC screen = GetDC(nullptr);
    if (!screen) return std::wstring();
    EnumFontFamiliesExW(screen, &lf, collectFace, reinterpret_cast<LPARAM>(&search), 0);
    ReleaseDC(nullptr, screen);
    return search.found;
}

int screenDpi() {
    HDC screen = GetDC(nullptr);
    const int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 0;
    if (screen) ReleaseDC(nullptr, screen);
    return dpi > 0 ? dpi : 96;
}

// A modal dialog's owner is a top-level window: a child block hands over its note.
HWND topLevelOf(HWND window) { return window ? GetAncestor(window, GA_ROOT) : nullptr; }

bool runFontDialog(HWND owner, TavFontDialogValues& values) {
    const int dpi = screenDpi();
    LOGFONTW lf{};
    // The logical height is in pixels of the screen; the dialog shows it in points.
    lf.lfHeight = -MulDiv(values.points, dpi, 72);
    lf.lfWeight = (values.style & 1) ? FW_BOLD : FW_NORMAL;
    lf.lfItalic = (values.style & 2) ? TRUE : FALSE;
    lf.lfUnderline = (values.style & 4) ? TRUE : FALSE;
    lf.lfStrikeOut = (values.style & 8) ? TRUE : FALSE;
    lf.lfCharSet = DEFAULT_CHARSET;
    wcsncpy(lf.lfFaceName, values.face.c_str(), LF_FACESIZE - 1);
    CHOOSEFONTW cf{};
    cf.lStructSize = sizeof(cf);
    cf.hwndOwner = topLevelOf(owner);
    cf.lpLogFont = &lf;
    cf.iPointSize = values.points * 10; // tenths of a point
    cf.rgbColors = values.color;
    cf.Flags = CF_SCREENFONTS | CF_EFFECTS | CF_INITTOLOGFONTSTRUCT | CF_NOVERTFONTS;
    if (!ChooseFontW(&cf)) return false;
    values.face = lf.lfFaceName;
    values.points = cf.iPointSize > 0 ? pointsFromTenths(cf.iPointSize)
                                      : std::max(1, MulDiv(std::abs(int(lf.lfHeight)), 72, dpi));
    values.style = (lf.lfWeight >= FW_SEMIBOLD ? 1 : 0) | (lf.lfItalic ? 2 : 0) | (lf.lfUnderline ? 4 : 0) |
                   (lf.lfStrikeOut ? 8 : 0);
    values.color = cf.rgbColors;
    return true;
}

} // namespace

int pointsFromTenths(int tenths) { return std::max(1, (tenths + 5) / 10); }

bool isFontFaceInstalled(const std::wstring& face) { return !findFace(&face).empty(); }

std::wstring fontDialogFace(const std::wstring& face, const std::wstring& fallback) {
    std::wstring found = findFace(&face);
    if (found.empty()) found = findFace(&fallback);
    if (found.empty()) found = findFace(nullptr);
    return found;
}

bool fontDialog(HWND owner, TavFontDialogValues& values, const std::wstring& fallbackFace) {
    values.face = fontDialogFace(values.face, fallbackFace);
    values.points = std::clamp(values.points, 1, 999);
    return seam().font ? seam().font(owner, values) : runFontDialog(owner, values);
}

bool colorDialog(HWND owner, COLORREF& color, std::array<COLORREF, 16>& custom) {
    if (seam().color) return seam().color(owner, color, custom);
    CHOOSECOLORW cc{};
    cc.lStructSize = sizeof(cc);
    cc.hwndOwner = topLevelOf(owner);
    cc.rgbResult = color & 0x00FFFFFF;
    cc.lpCustColors = custom.data();
    cc.Flags = CC_RGBINIT | CC_FULLOPEN;
    if (!ChooseColorW(&cc)) return false;
    color = cc.rgbResult & 0x00FFFFFF;
    return true;
}
