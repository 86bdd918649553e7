// TavNote.exe in a fresh installation folder, used the way a person uses it: the tray icon and
// its menu, dragging and resizing notes, the note menu's commands, restarting and quitting. Every
// scenario checks the note files the program wrote and what the X screen shows.
#include "DeskDriver.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cwctype>
#include <optional>
#include <string>
#include <vector>

#include "AppPaths.h"
#include "NoteStore.h"
#include "TavNoteMenu.h"
#include "XmlDocument.h"

using desk::centreOf;
using desk::rectOf;
using desk::writeSolidPng;

namespace {

std::vector<std::wstring> subFolders(const std::wstring& folder) {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW fd;
    HANDLE find = FindFirstFileW((folder + L"*").c_str(), &fd);
    if (find == INVALID_HANDLE_VALUE) return names;
    do {
        std::wstring name = fd.cFileName;
        if ((fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && name != L"." && name != L"..")
            names.push_back(name);
    } while (FindNextFileW(find, &fd));
    FindClose(find);
    return names;
}

// One element of a note file, read the way any reader would: nothing when it is missing.
std::optional<std::wstring> element(const std::wstring& noteFile, const wchar_t* name) {
    XmlDocument doc;
    if (!doc.loadFile(noteFile) || !doc.findElement(L"TavNoteItem") || !doc.intoElement() ||
        !doc.findElement(name))
        return std::nullopt;
    return doc.getData();
}

std::wstring text(const std::wstring& noteFile, const wchar_t* name) {
    return element(noteFile, name).value_or(L"(missing)");
}

// A 0/1 flag: absent means 0.
std::wstring flag(const std::wstring& noteFile, const wchar_t* name) {
    return element(noteFile, name).value_or(L"0");
}

// True when `upper` comes before `lower` in the window manager's order (top to bottom).
bool isAbove(HWND upper, HWND lower) {
    for (HWND w = GetWindow(upper, GW_HWNDNEXT); w; w = GetWindow(w, GW_HWNDNEXT))
        if (w == lower) return true;
    return false;
}

std::optional<RECT> storedRect(const std::wstring& noteFile) {
    auto l = element(noteFile, L"left"), t = element(noteFile, L"top");
    auto r = element(noteFile, L"right"), b = element(noteFile, L"bottom");
    if (!l || !t || !r || !b) return std::nullopt;
    return RECT{_wtoi(l->c_str()), _wtoi(t->c_str()), _wtoi(r->c_str()), _wtoi(b->c_str())};
}

bool fileHoldsRect(const std::wstring& noteFile, const RECT& place) {
    auto stored = storedRect(noteFile);
    return stored && desk::sameRect(*stored, place);
}

// "%04d年%02d月%02d日 %02d时%02d分%02d秒"
bool isTimeText(const std::wstring& value) {
    const std::wstring shape = L"dddd年dd月dd日 dd时dd分dd秒";
    if (value.size() != shape.size()) return false;
    for (size_t i = 0; i < shape.size(); ++i)
        if (shape[i] == L'd' ? !std::iswdigit(value[i]) : value[i] != shape[i]) return false;
    return true;
}

// 17 digits of local time, "_", then the note's id (at least two digits).
bool isUniqueNameOf(const std::wstring& unique, const std::wstring& id) {
    if (unique.size() < 20 || unique[17] != L'_') return false;
    for (size_t i = 0; i < 17; ++i)
        if (!std::iswdigit(unique[i])) return false;
    std::wstring tail = unique.substr(18);
    return tail == (id.size() < 2 ? L"0" + id : id);
}

RECT offset(RECT r, int dx, int dy) {
    OffsetRect(&r, dx, dy);
    return r;
}

// A picture of one color, saved as PNG with GDI+.
// A note folder prepared through the program's own store, in the fresh installation.
struct PreparedNote {
    const wchar_t* unique;
    RECT place;
    int alpha = -1;                      // -1: not written
    const wchar_t* background = nullptr; // a blue picture under this name
    bool hidden = false;
    bool topMost = false;
    bool toDesk = false;
    const wchar_t* group = L"";
};

void prepare(const std::wstring& app, const std::vector<PreparedNote>& notes) {
    setAppDirectoryOverride(app);
    int id = 123450;
    for (const PreparedNote& n : notes) {
        std::wstring group = n.group;
        TavNoteStore note(n.unique, group.empty() ? L"" : noteItems2Directory() + group + L"\\", ++id);
        note.setGroupInMemory(group);
        ASSERT_TRUE(note.createNoteFile());
        ASSERT_TRUE(note.SaveGeometry(n.place).has_value());
        if (n.alpha >= 0) {
            ASSERT_TRUE(note.SaveAlpha(n.alpha));
        }
        if (n.background) {
            ASSERT_TRUE(writeSolidPng(note.createFolder() + n.background, n.place.right - n.place.left,
                                      n.place.bottom - n.place.top, 0xFF0000FF));
            ASSERT_TRUE(note.SaveBkImage(n.background));
        }
        if (n.hidden) {
            ASSERT_TRUE(note.SaveHidden(true));
        }
        if (n.topMost) {
            ASSERT_TRUE(note.SaveTopMost(true));
        }
        if (n.toDesk) {
            ASSERT_TRUE(note.SaveToDesk(true));
        }
    }
    setAppDirectoryOverride(L"");
}

class DeskTest : public ::testing::Test {
protected:
    void SetUp() override {
        REQUIRE_TOOL(L"/usr/bin/xdotool");
        // Nothing of an earlier test may be left under the pointer.
        unixtools::xdotool(L"mousemove 640 780");
    }
    std::wstring noteFolder(const std::wstring& unique) const {
        return folder_.path() + L"NoteData\\NoteItems\\" + unique + L"\\";
    }
    std::wstring noteFile(const std::wstring& unique) const { return noteFolder(unique) + unique + L".xml"; }
    std::wstring start() { return installInto(folder_.path()); }
    // Quits through the main window as the tray menu's "退出" does, and waits for the end.
    static void quit(TavNoteProcess& app) {
        PostMessageW(app.mainWindow(), WM_CLOSE, 0, 0);
        EXPECT_EQ(app.waitForExit(60000), 0u);
    }
    TempFolder folder_;
};

TEST_F(DeskTest, FirstStartTrayMenuAddsANearWhiteNoteAtTheDefaultPlaceWithItsFile) {
    const std::wstring exe = start();
    TavNoteProcess app(exe, folder_.path());
    ASSERT_TRUE(app.started());
    ASSERT_TRUE(waitFor([&] { return app.mainWindow() != nullptr; }, 20000));
    // Wine shows its tray window while it holds an icon.
    EXPECT_TRUE(waitFor(
        [] {
            HWND tray = FindWindowW(nullptr, L"Wine System Tray");
            return tray && IsWindowVisible(tray);
        },
        10000))
        << "no tray icon";
    for (const wchar_t* sub : {L"NoteData\\NoteItems", L"NoteData\\NoteItems2", L"NoteData\\Recycle"})
        EXPECT_TRUE(pathExists(folder_.path() + sub)) << sub;

    ASSERT_TRUE(desk::click(desk::kTrayIcon, 3));
    HWND add = desk::waitForItem(app, L"添加便签");
    ASSERT_NE(add, nullptr) << "the tray menu did not open";
    for (const wchar_t* item : {L"管理", L"帮助", L"退出"})
        EXPECT_NE(desk::visibleItem(app, item), nullptr) << item;
    desk::Screen screen;
    ASSERT_TRUE(screen.capture(desk::besideTest(L"desk_tray_menu.png")));
    // A quick click, before the item has reported the hover: no group submenu may stay behind.
    ASSERT_TRUE(unixtools::xdotool(L"mousemove " + desk::at(centreOf(rectOf(add))) + L" click 1"));

    const int width = GetSystemMetrics(SM_CXSCREEN);
    const RECT place{width - 296, 180, width - 296 + 180, 360};
    HWND note = desk::waitForWindowAt(app, place);
    ASSERT_NE(note, nullptr) << "no 180 x 180 note at (screen width - 296, 180)";
    // The hover delay that would open the group submenu is watched out in full.
    EXPECT_FALSE(waitFor([&] { return desk::visibleItem(app, L"系统分组") != nullptr; }, 1500))
        << "the group submenu opened after the click";
    EXPECT_TRUE(waitFor([&] { return desk::visibleItem(app, L"添加便签") == nullptr; }, 2000))
        << "the tray menu stayed open";

    const std::vector<std::wstring> folders = subFolders(folder_.path() + L"NoteData\\NoteItems\\");
    ASSERT_EQ(folders.size(), 1u);
    const std::wstring unique = folders[0], file = noteFile(unique);
    ASSERT_TRUE(waitFor([&] { return element(file, L"updatetime").has_value(); }, 10000)) << "no updatetime";
    const std::wstring id = text(file, L"ID");
    EXPECT_GT(_wtoi(id.c_str()), 0) << id;
    EXPECT_EQ(text(file, L"unique"), unique);
    EXPECT_TRUE(isUniqueNameOf(unique, id)) << unique << L" for id " << id;
    EXPECT_EQ(element(file, L"group"), std::optional<std::wstring>(L""));
    EXPECT_TRUE(fileHoldsRect(file, place));
    EXPECT_TRUE(isTimeText(text(file, L"datetime"))) << text(file, L"datetime");
    EXPECT_TRUE(isTimeText(text(file, L"updatetime"))) << text(file, L"updatetime");

    ASSERT_TRUE(screen.capture(desk::besideTest(L"desk_first_note.png")));
    const uint32_t middle = screen.rgb(centreOf(place));
    for (int shift : {16, 8, 0}) EXPECT_GE((middle >> shift) & 0xFF, 240u) << std::hex << middle;
    EXPECT_LE(screen.brightness(POINT{place.left - 20, 270}), 30) << "the desktop beside the note";
    quit(app);
}

TEST_F(DeskTest, DraggingMovesTheNoteAndOnlyTheBottomRightCornerResizesIt) {
    const std::wstring unique = L"20261207043355123_01";
    prepare(folder_.path(), {{unique.c_str(), RECT{300, 200, 480, 380}}});
    const std::wstring exe = start(), file = noteFile(unique);
    TavNoteProcess app(exe, folder_.path());
    HWND note = desk::waitForWindowAt(app, RECT{300, 200, 480, 380}, 20000);
    ASSERT_NE(note, nullptr);

    // Dragged from inside, the note follows the pointer and its file follows the note.
    ASSERT_TRUE(desk::drag(POINT{390, 260}, POINT{490, 340}));
    RECT expected{400, 280, 580, 460};
    EXPECT_TRUE(waitFor([&] { return desk::sameRect(rectOf(note), expected); }, 10000))
        << "the note did not move";
    EXPECT_TRUE(waitFor([&] { return fileHoldsRect(file, expected); }, 10000))
        << "the file keeps the old place";

    // The bottom-right corner resizes.
    ASSERT_TRUE(desk::drag(POINT{expected.right - 3, expected.bottom - 3},
                           POINT{expected.right + 47, expected.bottom + 37}));
    expected = RECT{400, 280, 630, 500};
    EXPECT_TRUE(waitFor([&] { return desk::sameRect(rectOf(note), expected); }, 10000))
        << "the corner did not resize";
    EXPECT_TRUE(waitFor([&] { return fileHoldsRect(file, expected); }, 10000));

    // Every other edge and corner only moves it: the size stays.
    struct Grip {
        const char* what;
        double x, y; // share of the width and height from the top-left, or pixels from an edge
    } grips[] = {{"left edge", 1, 0.5},    {"top edge", 0.5, 1},      {"right edge", -2, 0.5},
                 {"bottom edge", 0.5, -2}, {"top-left corner", 1, 1}, {"bottom-left corner", 1, -2}};
    for (const Grip& g : grips) {
        const RECT before = rectOf(note);
        auto along = [](double v, LONG low, LONG high) {
            if (v >= 1) return LONG(low + v);
            if (v < 0) return LONG(high + v);
            return LONG(low + (high - low) * v);
        };
        POINT from{along(g.x, before.left, before.right), along(g.y, before.top, before.bottom)};
        ASSERT_TRUE(desk::drag(from, POINT{from.x - 30, from.y - 20})) << g.what;
        const RECT after = offset(before, -30, -20);
        EXPECT_TRUE(waitFor([&] { return desk::sameRect(rectOf(note), after); }, 10000)) << g.what;
        EXPECT_TRUE(waitFor([&] { return fileHoldsRect(file, after); }, 10000)) << g.what;
    }
    quit(app);
}

TEST_F(DeskTest, NoteMenuAddsOpacityPlacementHideAndDelete) {
    const std::wstring a = L"20261207043355123_01";
    const RECT placeA{500, 300, 680, 480};
    prepare(folder_.path(), {{a.c_str(), placeA}});
    const std::wstring exe = start(), fileA = noteFile(a);
    TavNoteProcess app(exe, folder_.path());
    HWND noteA = desk::waitForWindowAt(app, placeA, 20000);
    ASSERT_NE(noteA, nullptr);
    // Where only A is (the probe) and where the menu opens without covering the probe.
    const POINT onlyA{660, 306}, menuAt{674, 320}, overlap{600, 420};
    auto menuOfA = [&] { return desk::click(menuAt, 3) && desk::waitForItem(app, L"隐藏") != nullptr; };
    desk::Screen screen;

    // "添加": a note 30 pixels left of and below this one, with its own folder.
    ASSERT_TRUE(menuOfA());
    ASSERT_TRUE(screen.capture(desk::besideTest(L"desk_note_menu.png")));
    ASSERT_TRUE(desk::choose(app, L"添加"));
    const RECT placeB{470, 330, 650, 510};
    HWND noteB = desk::waitForWindowAt(app, placeB);
    ASSERT_NE(noteB, nullptr) << "no new note at (left - 30, top + 30)";
    std::wstring b;
    ASSERT_TRUE(waitFor(
        [&] {
            for (const std::wstring& name : subFolders(folder_.path() + L"NoteData\\NoteItems\\"))
                if (name != a) b = name;
            return !b.empty() && fileHoldsRect(noteFile(b), placeB);
        },
        10000));
    ASSERT_TRUE(screen.capture(desk::besideTest(L"desk_two_notes.png")));
    const int opaque = screen.brightness(onlyA);
    EXPECT_GE(opaque, 240);
    EXPECT_GE(screen.brightness(overlap), 240);

    // The opacity slider, on the right part of its row: a click in its middle makes the note about
    // half transparent.
    ASSERT_TRUE(menuOfA());
    HWND above = desk::visibleItem(app, L"添加文字");
    ASSERT_NE(above, nullptr);
    const POINT slider{rectOf(above).right - TavNoteMenu::kOpacitySliderWidth / 2,
                       centreOf(rectOf(above)).y + 24};
    ASSERT_TRUE(desk::click(slider));
    EXPECT_TRUE(waitFor(
        [&] {
            int alpha = _wtoi(text(fileA, L"alpha").c_str());
            return alpha > 90 && alpha < 170;
        },
        10000))
        << "alpha " << text(fileA, L"alpha");
    // A click on the note closes the menu.
    ASSERT_TRUE(desk::click(onlyA));
    ASSERT_TRUE(waitFor([&] { return desk::visibleItem(app, L"隐藏") == nullptr; }, 10000));
    ASSERT_TRUE(screen.capture(desk::besideTest(L"desk_half_transparent.png")));
    EXPECT_LE(screen.brightness(onlyA), opaque - 60) << "the screen still shows the note opaque";

    // "置顶显示" and "嵌入桌面" exclude each other, in the window order, in the file and on the
    // screen where the half transparent note A overlaps B. (Wine's X driver raises windows but
    // never lowers them in X, so an embedded note's place below B shows only in the window order.)
    struct Placement {
        const wchar_t* item;
        bool topMost, toDesk;
        bool aCoversB;
    } placements[] = {{L"置顶显示", true, false, true},
                      {L"嵌入桌面", false, true, false},
                      {L"置顶显示", true, false, true}};
    for (const Placement& p : placements) {
        ASSERT_TRUE(menuOfA());
        if (p.toDesk) {
            ASSERT_TRUE(screen.capture(desk::besideTest(L"desk_note_menu_topmost.png")));
        }
        ASSERT_TRUE(desk::choose(app, p.item));
        const std::wstring top = p.topMost ? L"1" : L"0", embed = p.toDesk ? L"1" : L"0";
        EXPECT_TRUE(waitFor(
            [&] { return flag(fileA, L"bTopMost") == top && flag(fileA, L"bToDesk") == embed; }, 10000))
            << p.item << ": bTopMost " << flag(fileA, L"bTopMost") << ", bToDesk " << flag(fileA, L"bToDesk");
        EXPECT_EQ(desk::isTopMost(noteA), p.topMost) << p.item;
        EXPECT_EQ(isAbove(noteA, noteB), p.aCoversB) << p.item;
        ASSERT_TRUE(waitFor([&] { return desk::visibleItem(app, L"隐藏") == nullptr; }, 10000));
        if (p.aCoversB) {
            // The screen is read again until the repaint after the menu's close shows A over B.
            EXPECT_TRUE(waitFor(
                [&] {
                    return screen.capture(desk::besideTest(L"desk_placement.png")) &&
                           screen.brightness(overlap) <= opaque - 60;
                },
                5000))
                << p.item << ": A does not cover B (brightness " << screen.brightness(overlap) << ")";
        } else {
            ASSERT_TRUE(screen.capture(desk::besideTest(L"desk_placement.png")));
        }
    }

    // "隐藏" on the new note: its window goes, its folder stays with `ishide` and a picture.
    ASSERT_TRUE(desk::click(POINT{480, 500}, 3));
    if (!desk::waitForItem(app, L"隐藏")) screen.capture(desk::besideTest(L"desk_no_menu_of_b.png"));
    ASSERT_TRUE(desk::choose(app, L"隐藏"));
    EXPECT_TRUE(waitFor([&] { return !IsWindow(noteB) || !IsWindowVisible(noteB); }, 15000));
    const std::wstring fileB = noteFile(b);
    EXPECT_TRUE(waitFor([&] { return text(fileB, L"ishide") == L"1"; }, 10000));
    const std::wstring picture = text(fileB, L"pngview");
    EXPECT_TRUE(picture.size() > 4 && picture.substr(picture.size() - 4) == L".png") << picture;
    EXPECT_TRUE(pathExists(noteFolder(b) + picture)) << picture;

    // "删除" asks first; OK moves the folder to the recycle folder.
    ASSERT_TRUE(menuOfA());
    ASSERT_TRUE(desk::choose(app, L"删除"));
    ASSERT_NE(desk::waitForItem(app, L"取消"), nullptr) << "no question before deleting";
    ASSERT_TRUE(screen.capture(desk::besideTest(L"desk_delete_question.png")));
    EXPECT_TRUE(IsWindowVisible(noteA)) << "deleted before the answer";
    ASSERT_TRUE(desk::choose(app, L"确定"));
    EXPECT_TRUE(waitFor([&] { return !IsWindow(noteA); }, 15000)) << "the note stays on the screen";
    EXPECT_TRUE(waitFor([&] { return !pathExists(noteFolder(a)); }, 10000));
    EXPECT_TRUE(pathExists(folder_.path() + L"NoteData\\Recycle\\" + a + L"\\" + a + L".xml"));
    EXPECT_TRUE(pathExists(fileB)) << "the hidden note's folder went too";
    quit(app);
}

TEST_F(DeskTest, RestartReopensEveryShownNoteAsItWasAndAppliesTheStartRules) {
    struct Expect {
        PreparedNote note;
        bool opens;
    };
    const RECT blueRect{100, 100, 300, 260}, plainRect{400, 100, 580, 280}, embeddedRect{450, 150, 630, 330};
    std::vector<PreparedNote> notes{
        {L"20261207043355101_01", blueRect, 128, L"bkimage_blue.png"},
        {L"20261207043355102_02", plainRect},
        {L"20261207043355103_03", RECT{700, 100, 880, 280}, -1, nullptr, true},
        {L"20261207043355105_05", embeddedRect, 255, L"bkimage_blue.png", false, true, true},
        {L"20261207043355106_06", RECT{100, 400, 280, 580}, -1, nullptr, false, false, false, L"工作"},
    };
    prepare(folder_.path(), notes);
    // Folders without a note file: an empty one goes; one that still holds a file (a text body,
    // a picture) is kept for the user, unopened.
    const std::wstring items = folder_.path() + L"NoteData\\NoteItems\\";
    const std::wstring empty = items + L"20261207043355104_04\\", kept = items + L"20261207043355107_07\\";
    ASSERT_TRUE(CreateDirectoryW(empty.c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryW((empty + L"sub").c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryW(kept.c_str(), nullptr));
    ASSERT_TRUE(writeBytes(kept + L"100001_rtf", "{\\rtf1 left over}"));

    const std::wstring exe = start();
    TavNoteProcess app(exe, folder_.path());
    HWND blue = desk::waitForWindowAt(app, blueRect, 20000);
    ASSERT_NE(blue, nullptr) << "the note with a background did not reopen at its place and size";
    HWND plain = desk::waitForWindowAt(app, plainRect);
    HWND embedded = desk::waitForWindowAt(app, embeddedRect);
    EXPECT_NE(plain, nullptr);
    ASSERT_NE(embedded, nullptr);
    EXPECT_NE(desk::waitForWindowAt(app, RECT{100, 400, 280, 580}), nullptr) << "the grouped note";
    EXPECT_FALSE(waitFor(
        [&] {
            return desk::windowAt(app, RECT{700, 100, 880, 280}) != nullptr;
        },
        500))
        << "the hidden note opened";
    EXPECT_EQ(desk::noteWindows(app).size(), 4u);
    EXPECT_FALSE(pathExists(empty)) << "an empty folder without its note file stays";
    EXPECT_TRUE(pathExists(kept + L"100001_rtf")) << "a file of a folder without its note file was deleted";

    desk::Screen screen;
    ASSERT_TRUE(screen.capture(desk::besideTest(L"desk_restart.png")));
    // Blue at half opacity shows as a dark blue (no compositor: premultiplied colors).
    const uint32_t half = screen.rgb(centreOf(blueRect));
    EXPECT_LE((half >> 16) & 0xFF, 30u) << std::hex << half;
    EXPECT_GE(half & 0xFF, 90u) << std::hex << half;
    EXPECT_LE(half & 0xFF, 170u) << std::hex << half;
    // Both flags set: embedded, so not top-most, and below the other notes in the window order
    // (Wine raises it once it is mapped; the note goes below again).
    EXPECT_FALSE(desk::isTopMost(embedded));
    const auto below = [&] { return isAbove(blue, embedded) && plain && isAbove(plain, embedded); };
    EXPECT_TRUE(waitFor(below, 3000)) << "the embedded note is not below the other notes";
    Sleep(500);
    EXPECT_TRUE(below()) << "the embedded note came up again";
    EXPECT_EQ(screen.rgb(POINT{600, 310}) & 0xFF, 255u) << "the embedded note itself is not shown";
    quit(app);
}

TEST_F(DeskTest, QuitFromTheTrayEndsAtOnceAndTheNextStartShowsTheNoteWhereItWasLeft) {
    const std::wstring exe = start();
    const int width = GetSystemMetrics(SM_CXSCREEN);
    const RECT made{width - 296, 180, width - 116, 360};
    const RECT moved = offset(made, -400, 250);
    std::wstring unique;
    {
        TavNoteProcess app(exe, folder_.path());
        ASSERT_TRUE(waitFor([&] { return app.mainWindow() != nullptr; }, 20000));
        ASSERT_TRUE(desk::click(desk::kTrayIcon, 3));
        ASSERT_TRUE(desk::choose(app, L"添加便签"));
        HWND note = desk::waitForWindowAt(app, made);
        ASSERT_NE(note, nullptr);
        const POINT grab = centreOf(made);
        ASSERT_TRUE(desk::drag(grab, POINT{grab.x - 400, grab.y + 250}));
        ASSERT_TRUE(waitFor([&] { return desk::sameRect(rectOf(note), moved); }, 10000));
        auto folders = subFolders(folder_.path() + L"NoteData\\NoteItems\\");
        ASSERT_EQ(folders.size(), 1u);
        unique = folders[0];
        ASSERT_TRUE(waitFor([&] { return fileHoldsRect(noteFile(unique), moved); }, 10000));

        ASSERT_TRUE(desk::click(desk::kTrayIcon, 3));
        HWND quitItem = desk::waitForItem(app, L"退出");
        ASSERT_NE(quitItem, nullptr);
        // The clock starts when xdotool clicks: the pointer has reached the item and xdotool then
        // waits 0.3 s before it presses. Starting a Unix program through Wine takes its own time,
        // which is not the program's.
        const POINT target = centreOf(rectOf(quitItem));
        HANDLE clicker = unixtools::startXdotool(L"mousemove " + desk::at(target) + L" sleep 0.3 click 1");
        ASSERT_NE(clicker, nullptr);
        ULONGLONG clicked = 0;
        for (int i = 0; i < 3000 && !clicked; ++i) {
            POINT p{};
            if (GetCursorPos(&p) && p.x == target.x && p.y == target.y)
                clicked = GetTickCount64() + 300;
            else
                Sleep(5);
        }
        EXPECT_NE(clicked, 0u) << "the pointer never reached the item";
        EXPECT_EQ(app.waitForExit(20000), 0u);
        const double seconds = (double(GetTickCount64()) - double(clicked)) / 1000.0;
        unixtools::finishUnix(clicker);
        std::printf("quit from the click on the menu item to the end of the process: %.2f s\n", seconds);
        RecordProperty("quit_seconds", std::to_string(seconds));
        // The test prefix runs windows unmanaged, so no hide waits for a window manager: a quit takes
        // a fraction of a second, and the bound leaves room for a loaded machine only.
        EXPECT_LT(seconds, 3.0) << "quitting from the tray menu is not immediate";
    }
    const std::wstring file = noteFile(unique);
    EXPECT_TRUE(fileHoldsRect(file, moved));
    EXPECT_TRUE(isTimeText(text(file, L"datetime")));
    EXPECT_EQ(text(file, L"ishide"), L"(missing)");

    TavNoteProcess again(exe, folder_.path());
    HWND reopened = desk::waitForWindowAt(again, moved, 20000);
    EXPECT_NE(reopened, nullptr) << "the note did not reopen where it was left";
    EXPECT_EQ(desk::noteWindows(again).size(), 1u);
    quit(again);
}

} // namespace
