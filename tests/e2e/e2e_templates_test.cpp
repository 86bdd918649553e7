// Templates driven like a person at the desk (xdotool pointer only) in TavNote.exe, started in a
// fresh installation: the manager's template page lists the templates of each group with their
// pictures and a double click opens the editor; "保存为模板..." of a note without a picture saves
// its size, group and time without `bkimage`; the note menu's chooser submenu gives a note the look
// of a template clicked in it. Every step is checked in the files the program wrote and on the
// screen.
#include "DefectsDriver.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "AppPaths.h"
#include "XmlDocument.h"

using defects::subFolders;
using desk::centreOf;
using desk::rectOf;

namespace {

constexpr int kManagerWidth = 1024, kManagerHeight = 732;
// The list's tiles: 150 x 170 (the picture the top 136) with 12 pixel gaps, under a section
// header of 30 when the list is divided by date; a scroll bar of 10 at the list's right edge.
constexpr int kTileWidth = 150, kTileHeight = 170, kTileGap = 12, kPictureHeight = 136;
constexpr int kHeaderHeight = 30, kBarWidth = 10, kGroupRowHeight = 30;
constexpr uint32_t kRed = 0xFF0000, kBlue = 0x0000FF;

// The centre of the picture of the n-th tile of a list of one section.
POINT tileCentre(const RECT& list, size_t n, bool header) {
    const int columns =
        std::max(1, (int(list.right - list.left) - kBarWidth - kTileGap) / (kTileWidth + kTileGap));
    const int column = int(n % size_t(columns)), row = int(n / size_t(columns));
    const int left = list.left + kTileGap + column * (kTileWidth + kTileGap);
    const int top = list.top + (header ? kHeaderHeight : 0) + kTileGap / 2 + row * (kTileHeight + kTileGap);
    return POINT{left + kTileWidth / 2, top + kPictureHeight / 2};
}

bool closeTo(uint32_t rgb, uint32_t wanted) {
    for (int shift : {0, 8, 16}) {
        const int a = int((rgb >> shift) & 0xFF), b = int((wanted >> shift) & 0xFF);
        if (std::abs(a - b) > 40) return false;
    }
    return true;
}

bool doubleClick(POINT p) {
    return unixtools::xdotool(L"mousemove " + desk::at(p) + L" sleep 0.3 click --repeat 2 --delay 80 1");
}

// One element of `TplItem` of a template file; nothing when it is missing.
std::optional<std::wstring> templateElement(const std::wstring& file, const wchar_t* name) {
    XmlDocument doc;
    if (!doc.loadFile(file) || !doc.findElement(L"TplItem") || !doc.intoElement() || !doc.findElement(name))
        return std::nullopt;
    return doc.getData();
}

// A visible top-level window of the program with that title.
HWND windowTitled(const TavNoteProcess& app, const std::wstring& title) {
    for (HWND w : app.visibleWindows())
        if (desk::textOf(w) == title) return w;
    return nullptr;
}

HWND waitForWindowTitled(const TavNoteProcess& app, const std::wstring& title, DWORD ms = 15000) {
    HWND found = nullptr;
    waitFor([&] { return (found = windowTitled(app, title)) != nullptr; }, ms);
    return found;
}

// The visible child of `window` with that text.
HWND childWithText(HWND window, const std::wstring& wanted) {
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

class TemplatesTest : public ::testing::Test {
protected:
    void SetUp() override {
        REQUIRE_TOOL(L"/usr/bin/xdotool");
        REQUIRE_TOOL(L"/usr/bin/import");
        unixtools::xdotool(L"mousemove 640 790");
    }
    std::wstring data() const { return folder_.path() + L"NoteData\\"; }
    std::wstring noteFile(const std::wstring& unique) const {
        return data() + L"NoteItems\\" + unique + L"\\" + unique + L".xml";
    }
    // A template folder with its file and a picture of one colour, written before the start.
    bool writeTemplate(const std::wstring& groupFolder, const std::wstring& name, const std::wstring& group,
                       SIZE size, Gdiplus::ARGB color) {
        const std::wstring folder = data() + groupFolder + name + L"\\";
        // Each level made in turn (those there already stay).
        for (size_t at = folder_.path().size(); (at = folder.find(L'\\', at + 1)) != std::wstring::npos;)
            CreateDirectoryW(folder.substr(0, at).c_str(), nullptr);
        if (!isFolder(folder)) return false;
        const std::wstring picture = L"bkimage_" + name + L"_p.png";
        if (!desk::writeSolidPng(folder + picture, size.cx, size.cy, color)) return false;
        XmlDocument doc;
        doc.setDocument(nullptr);
        doc.addElement(L"TplItem");
        doc.intoElement();
        doc.addElement(L"TplName", name);
        doc.addElement(L"left", L"0");
        doc.addElement(L"top", L"0");
        doc.addElement(L"right", std::to_wstring(size.cx));
        doc.addElement(L"bottom", std::to_wstring(size.cy));
        doc.addElement(L"bkimage", picture);
        doc.addElement(L"group", group);
        doc.addElement(L"datetime", L"2026年12月01日 08时00分00秒");
        doc.outOfElement();
        return doc.saveFile(folder + name + L".xml");
    }
    bool start() {
        app_ = std::make_unique<TavNoteProcess>(installInto(folder_.path()), folder_.path());
        return app_->started() && waitFor([&] { return app_->mainWindow() != nullptr; }, 20000);
    }
    HWND managerWindow() const {
        for (HWND w : app_->visibleWindows()) {
            const RECT r = rectOf(w);
            if (r.right - r.left == kManagerWidth && r.bottom - r.top == kManagerHeight) return w;
        }
        return nullptr;
    }
    RECT item(const std::wstring& text) const {
        HWND w = desk::visibleItem(*app_, text);
        return w ? rectOf(w) : RECT{};
    }
    std::wstring shot(const wchar_t* name) const { return desk::besideTest(name); }

    TempFolder folder_{L"tavnote_e2e_templates"};
    std::unique_ptr<TavNoteProcess> app_;
};

// Two templates in two groups, written before the start: the page lists each under its group as
// a card showing its picture; a double click opens the editor at the template's size.
TEST_F(TemplatesTest, ThePageShowsEachGroupsTemplatesAndADoubleClickOpensTheEditor) {
    ASSERT_TRUE(writeTemplate(L"NoteTpls\\", L"20261201080000000_01", L"", SIZE{200, 150}, 0xFFFF0000));
    ASSERT_TRUE(
        writeTemplate(L"NoteTpls2\\花\\", L"20261201090000000_01", L"花", SIZE{180, 120}, 0xFF0000FF));
    ASSERT_TRUE(start());
    ASSERT_TRUE(desk::openTrayMenu(*app_));
    ASSERT_TRUE(desk::choose(*app_, L"管理"));
    HWND manager = nullptr;
    ASSERT_TRUE(waitFor([&] { return (manager = managerWindow()) != nullptr; }, 15000));
    ASSERT_TRUE(waitFor([&] { return desk::visibleItem(*app_, L"新建分组") != nullptr; }, 10000));
    HWND tab = childWithText(manager, L"模板管理");
    ASSERT_TRUE(tab);
    ASSERT_TRUE(desk::click(centreOf(rectOf(tab))));
    // The template page's own controls appear: its list and the button that adds templates.
    ASSERT_TRUE(waitFor([&] { return desk::visibleItem(*app_, L"添加模板") != nullptr; }, 10000))
        << "the template page shows no buttons";
    const RECT groups = item(L"分组显示列表");
    const RECT list = item(L"TavNMiNList");
    ASSERT_FALSE(IsRectEmpty(&groups));
    ASSERT_FALSE(IsRectEmpty(&list));

    struct Case {
        int row;
        uint32_t color;
        const wchar_t* shot;
    };
    desk::Screen screen;
    for (const Case& c :
         {Case{0, kRed, L"templates_page_system.png"}, Case{1, kBlue, L"templates_page_group.png"}}) {
        ASSERT_TRUE(
            desk::click(POINT{groups.left + 90, groups.top + c.row * kGroupRowHeight + kGroupRowHeight / 2}));
        const POINT card = tileCentre(list, 0, true);
        const bool shown = waitFor(
            [&] { return screen.capture(shot(c.shot)) && closeTo(screen.rgb(card), c.color); }, 10000);
        EXPECT_TRUE(shown) << "row " << c.row << ": the card shows 0x" << std::hex << screen.rgb(card);
        // Only one card in the group.
        EXPECT_FALSE(closeTo(screen.rgb(tileCentre(list, 1, true)), c.color)) << "row " << c.row;
    }

    // A double click on the group's card opens the editor at the template's size.
    Sleep(GetDoubleClickTime() + 200);
    ASSERT_TRUE(doubleClick(tileCentre(list, 0, true)));
    HWND editor = waitForWindowTitled(*app_, L"拖动边框调整大小...");
    ASSERT_TRUE(editor) << "no template editor";
    screen.capture(shot(L"templates_editor.png"));
    const RECT e = rectOf(editor);
    EXPECT_EQ(e.right - e.left, 180 + 2 * 3);
    EXPECT_GE(e.bottom - e.top, 120 + 2 * 3);
    // Seen in the editor: the template's picture.
    EXPECT_TRUE(closeTo(screen.rgb(POINT{(e.left + e.right) / 2, e.bottom - 3 - 100}), kBlue));
}

// "保存为模板..." → "工作" on a note without a picture: the box says "模板已添加！" in 240 x 120,
// and the template holds the note's rectangle, the group and a time, and no `bkimage`.
TEST_F(TemplatesTest, SavingANoteWithoutAPictureKeepsItsSizeGroupAndTime) {
    const RECT place{300, 200, 560, 400};
    ASSERT_TRUE(defects::prepare(folder_.path(), {{L"20261201100000000_01", place}}));
    ASSERT_TRUE(CreateDirectoryW((data() + L"NoteTpls2\\").c_str(), nullptr) ||
                GetLastError() == ERROR_ALREADY_EXISTS);
    ASSERT_TRUE(CreateDirectoryW((data() + L"NoteTpls2\\工作").c_str(), nullptr));
    ASSERT_TRUE(start());
    ASSERT_TRUE(desk::waitForWindowAt(*app_, place));
    ASSERT_TRUE(defects::openNoteMenu(*app_, POINT{place.left + 60, place.top + 60}));
    HWND save = desk::visibleItem(*app_, L"保存为模板...");
    ASSERT_TRUE(save);
    ASSERT_TRUE(unixtools::xdotool(L"mousemove " + desk::at(centreOf(rectOf(save)))));
    ASSERT_TRUE(desk::choose(*app_, L"工作"));

    HWND box = nullptr;
    ASSERT_TRUE(waitFor(
        [&] { return (box = windowTitled(*app_, L"TavNote")) != nullptr && childWithText(box, L"确定"); },
        15000));
    desk::Screen screen;
    screen.capture(shot(L"templates_added.png"));
    const RECT b = rectOf(box);
    EXPECT_EQ(b.right - b.left, 240 + 2 * 3) << "the box is 240 wide";
    EXPECT_EQ(b.bottom - b.top, 120 + 2 * 3) << "and 120 high, its caption included";
    ASSERT_TRUE(desk::click(centreOf(rectOf(childWithText(box, L"确定")))));
    EXPECT_TRUE(waitFor([&] { return !IsWindow(box) || !IsWindowVisible(box); }, 10000));

    const std::wstring groupFolder = data() + L"NoteTpls2\\工作\\";
    const std::vector<std::wstring> made = subFolders(groupFolder);
    ASSERT_EQ(made.size(), 1u);
    const std::wstring file = groupFolder + made[0] + L"\\" + made[0] + L".xml";
    struct Stored {
        const wchar_t* element;
        std::optional<std::wstring> value;
    };
    for (const Stored& s :
         {Stored{L"left", L"300"}, Stored{L"top", L"200"}, Stored{L"right", L"560"},
          Stored{L"bottom", L"400"}, Stored{L"group", L"工作"}, Stored{L"bkimage", std::nullopt}})
        EXPECT_EQ(templateElement(file, s.element), s.value)
            << testing::PrintToString(std::wstring(s.element));
    ASSERT_TRUE(templateElement(file, L"datetime").has_value());
    EXPECT_EQ(templateElement(file, L"datetime")->substr(0, 4), made[0].substr(0, 4));
}

// "选择模板..." hovered at once opens the chooser; a double click on a card gives the note the
// template's size and picture and closes the menus.
TEST_F(TemplatesTest, ATemplateChosenInTheSubmenuGivesTheNoteItsLook) {
    const RECT place{300, 200, 520, 380};
    const std::wstring unique = L"20261201110000000_01";
    ASSERT_TRUE(defects::prepare(folder_.path(), {{unique.c_str(), place, 0, L"own.png"}}));
    const std::wstring tpl = L"20261201080000000_01";
    ASSERT_TRUE(writeTemplate(L"NoteTpls\\", tpl, L"", SIZE{300, 200}, 0xFFFF0000));
    ASSERT_TRUE(start());
    ASSERT_TRUE(desk::waitForWindowAt(*app_, place));
    ASSERT_TRUE(defects::openNoteMenu(*app_, POINT{place.left + 60, place.top + 40}));
    // Straight onto the item, as a quick hand does: the chooser opens all the same.
    HWND choose = desk::visibleItem(*app_, L"选择模板...");
    ASSERT_TRUE(choose);
    ASSERT_TRUE(unixtools::xdotool(L"mousemove " + desk::at(centreOf(rectOf(choose)))));
    HWND chooser = waitForWindowTitled(*app_, L"选择模板子窗口");
    ASSERT_TRUE(chooser) << "no chooser submenu";
    HWND list = childWithText(chooser, L"TavNMiNList");
    ASSERT_TRUE(list);
    const POINT card = tileCentre(rectOf(list), 0, false);
    desk::Screen screen;
    EXPECT_TRUE(waitFor(
        [&] { return screen.capture(shot(L"templates_chooser.png")) && closeTo(screen.rgb(card), kRed); },
        10000))
        << "the card shows 0x" << std::hex << screen.rgb(card);
    // The pointer goes right into the submenu and onto the card.
    ASSERT_TRUE(unixtools::xdotool(L"mousemove " +
                                   desk::at(POINT{rectOf(chooser).left + 20, rectOf(choose).top + 10})));
    ASSERT_TRUE(doubleClick(card));

    const std::wstring file = noteFile(unique);
    EXPECT_TRUE(
        waitFor([&] { return defects::text(file, L"bkimage") == L"bkimage_" + tpl + L"_p.png"; }, 15000))
        << testing::PrintToString(defects::text(file, L"bkimage"));
    EXPECT_TRUE(waitFor([&] { return !IsWindowVisible(chooser); }, 10000)) << "the chooser stays open";
    EXPECT_EQ(desk::visibleItem(*app_, L"隐藏"), nullptr) << "the note menu stays open";
    const std::optional<RECT> stored = defects::storedRect(file);
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->left, place.left) << "the note stays where it was";
    EXPECT_EQ(stored->right - stored->left, 300);
    EXPECT_EQ(stored->bottom - stored->top, 200);
    EXPECT_TRUE(pathExists(data() + L"NoteItems\\" + unique + L"\\bkimage_" + tpl + L"_p.png"));
    screen.capture(shot(L"templates_applied.png"));
    EXPECT_TRUE(closeTo(screen.rgb(POINT{place.left + 150, place.top + 100}), kRed));
}

} // namespace
