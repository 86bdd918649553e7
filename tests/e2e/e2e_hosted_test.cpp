// A note on the desk and in the manager as a person meets it (xdotool pointer and keys only): a note
// opened from the manager for editing ends by its menu's "退出修改", by Esc and by a click on the
// manager, and its file keeps its id, group, times and placement; a note that is open already is
// brought forward; the resize corner belongs to the note even under a block that fills it; new notes
// keep clear of the welcome note, whose block keeps its place after a restart.
#include "DefectsDriver.h"
#include "NoteContents.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "AppPaths.h"
#include "NoteStore.h"
#include "TavNoteItem.h"
#include "XmlDocument.h"

using desk::centreOf;
using desk::rectOf;

namespace {

constexpr int kManagerWidth = 1024, kManagerHeight = 732;
// The note list's tiles: 150 x 170 with 12 pixel gaps under a section header of 30.
constexpr int kTileWidth = 150, kTileGap = 12, kPictureHeight = 136, kHeaderHeight = 30;

// Every element of the note file's root, by name (the last of a name wins), read as any reader would.
std::map<std::wstring, std::wstring> elementsOf(const std::wstring& noteFile) {
    std::map<std::wstring, std::wstring> found;
    XmlDocument doc;
    if (!doc.loadFile(noteFile) || !doc.findElement(L"TavNoteItem") || !doc.intoElement()) return found;
    // Each call finds the next element at this level (ChildItems counts with its text content).
    while (doc.findElement()) found[doc.currentName()] = doc.getData();
    return found;
}

// The rectangle a child file stores (its root element is the child's class).
std::optional<RECT> childRect(const std::wstring& file) {
    XmlDocument doc;
    if (!doc.loadFile(file) || !doc.findElement(L"TavRichEditNI") || !doc.intoElement()) return std::nullopt;
    std::map<std::wstring, int> values;
    while (doc.findElement()) values[doc.currentName()] = _wtoi(doc.getData().c_str());
    for (const wchar_t* side : {L"left", L"top", L"right", L"bottom"})
        if (!values.count(side)) return std::nullopt;
    return RECT{values[L"left"], values[L"top"], values[L"right"], values[L"bottom"]};
}

std::wstring describe(const std::map<std::wstring, std::wstring>& elements) {
    std::wstring all;
    for (const auto& [name, value] : elements) all += name + L"=" + value + L"; ";
    return all;
}

bool doubleClick(POINT p) {
    return unixtools::xdotool(L"mousemove " + desk::at(p) + L" sleep 0.3 click --repeat 2 --delay 90 1");
}

bool key(const wchar_t* name) {
    const bool ok = unixtools::xdotool(std::wstring(L"key ") + name);
    Sleep(400); // xdotool may still be sending when it returns
    return ok;
}

class HostedNoteTest : public ::testing::Test {
protected:
    void SetUp() override {
        REQUIRE_TOOL(L"/usr/bin/xdotool");
        REQUIRE_TOOL(L"/usr/bin/import");
        unixtools::xdotool(L"mousemove 640 790");
    }
    std::wstring noteFile(const std::wstring& unique) const {
        return folder_.path() + L"NoteData\\NoteItems\\" + unique + L"\\" + unique + L".xml";
    }
    std::wstring childFile(const std::wstring& unique, int child) const {
        return folder_.path() + L"NoteData\\NoteItems\\" + unique + L"\\" + std::to_wstring(child) + L".xml";
    }
    // A note of the system group written as an older copy of the program left it: no `group`
    // element, the given id, created at a fixed time; one rich text block of `lines` at `block`.
    bool prepare(const std::wstring& unique, int id, const RECT& place, bool hidden,
                 const std::vector<std::wstring>& lines, const RECT& block) {
        setAppDirectoryOverride(folder_.path());
        TavNoteStore store(unique, L"", id);
        XmlDocument doc;
        doc.setDocument(nullptr);
        bool ok = !store.createFolder().empty() && doc.addElement(L"TavNoteItem") && doc.intoElement() &&
                  doc.addElement(L"ID", id) && doc.addElement(L"unique", unique) &&
                  doc.saveFile(store.GetFilePath());
        ok = ok && store.SaveGeometry(place).has_value() && (!hidden || store.SaveHidden(true)) &&
             store.SaveCreateTime(SYSTEMTIME{2026, 12, 2, 1, 8, 0, 0, 0}) &&
             notecontents::writeRichBlock(store, id * 10, block, notecontents::rtfBody(lines, 0x202020));
        setAppDirectoryOverride(L"");
        if (!ok) std::printf("could not prepare the note %ls\n", unique.c_str());
        return ok;
    }
    bool start() {
        app_ = std::make_unique<TavNoteProcess>(installInto(folder_.path(), firstStart_), folder_.path());
        return app_->started() && waitFor([&] { return app_->mainWindow() != nullptr; }, 20000);
    }
    HWND openManager() {
        if (!desk::openTrayMenu(*app_) || !desk::choose(*app_, L"管理")) return nullptr;
        HWND manager = nullptr;
        waitFor(
            [&] {
                for (HWND w : app_->visibleWindows()) {
                    const RECT r = rectOf(w);
                    if (r.right - r.left == kManagerWidth && r.bottom - r.top == kManagerHeight) manager = w;
                }
                return manager != nullptr;
            },
            15000);
        if (manager) waitFor([&] { return desk::visibleItem(*app_, L"新建分组") != nullptr; }, 10000);
        return manager;
    }
    // The centre of the picture of the n-th tile in the first row of the list.
    POINT tile(int n) const {
        HWND list = desk::visibleItem(*app_, L"TavNMiNList");
        const RECT r = list ? rectOf(list) : RECT{};
        return POINT{r.left + kTileGap + n * (kTileWidth + kTileGap) + kTileWidth / 2,
                     r.top + kHeaderHeight + kTileGap / 2 + kPictureHeight / 2};
    }
    // The visible window of the process of exactly that size, other than `besides`.
    HWND windowOfSize(SIZE size, HWND besides = nullptr) const {
        for (HWND w : app_->visibleWindows()) {
            const RECT r = rectOf(w);
            if (w != besides && r.right - r.left == size.cx && r.bottom - r.top == size.cy) return w;
        }
        return nullptr;
    }
    bool shot(const wchar_t* name) {
        desk::Screen screen;
        return screen.capture(desk::besideTest(name));
    }

    TempFolder folder_{L"tavhosted"};
    std::unique_ptr<TavNoteProcess> app_;
    bool firstStart_ = false;
};

const std::wstring kHidden = L"20261201080000000_31", kOpen = L"20261201090000000_32";
constexpr RECT kHiddenPlace{100, 100, 320, 320}, kOpenPlace{700, 120, 880, 300};
constexpr int kHiddenId = 100903, kOpenId = 100904;

TEST_F(HostedNoteTest, EditingEndsByItsMenuByEscAndByAClickOnTheManagerAndTheFileKeepsWhatItHad) {
    ASSERT_TRUE(prepare(kHidden, kHiddenId, kHiddenPlace, true, {L"编辑中的便签"}, RECT{10, 10, 200, 60}));
    ASSERT_TRUE(prepare(kOpen, kOpenId, kOpenPlace, false, {L"桌面上的便签"}, RECT{10, 10, 160, 60}));
    ASSERT_TRUE(start());
    HWND openNote = desk::waitForWindowAt(*app_, kOpenPlace);
    ASSERT_NE(openNote, nullptr) << "the shown note did not open";
    HWND manager = openManager();
    ASSERT_NE(manager, nullptr) << "管理 from the tray menu opened no manager";
    const SIZE hostedSize{kHiddenPlace.right - kHiddenPlace.left, kHiddenPlace.bottom - kHiddenPlace.top};

    enum class Way { Menu, Esc, ManagerClick };
    struct Case {
        const char* what;
        Way way;
    } cases[] = {{"退出修改 from its menu", Way::Menu},
                 {"Esc", Way::Esc},
                 {"a click on the manager", Way::ManagerClick}};
    for (const Case& c : cases) {
        const std::map<std::wstring, std::wstring> before = elementsOf(noteFile(kHidden));
        ASSERT_FALSE(before.empty()) << c.what;
        Sleep(700); // never the second click of a double click before
        ASSERT_TRUE(doubleClick(tile(0))) << c.what;
        HWND hosted = nullptr;
        ASSERT_TRUE(waitFor([&] { return (hosted = windowOfSize(hostedSize, manager)) != nullptr; }, 15000))
            << c.what << ": a double click on the hidden note's tile opened no note for editing";
        const RECT at = rectOf(hosted);
        switch (c.way) {
        case Way::Menu: {
            ASSERT_TRUE(desk::click(POINT{at.left + 60, at.bottom - 40}, 3)) << c.what;
            ASSERT_NE(desk::waitForItem(*app_, L"退出修改"), nullptr)
                << c.what << ": no 退出修改 in its menu";
            shot(L"hosted_menu.png");
            for (const wchar_t* absent :
                 {L"添加", L"隐藏", L"删除", L"嵌入桌面", L"置顶显示", L"管理", L"退出"})
                EXPECT_EQ(desk::visibleItem(*app_, absent), nullptr) << "the editing menu offers " << absent;
            ASSERT_TRUE(desk::choose(*app_, L"退出修改")) << c.what;
            break;
        }
        case Way::Esc:
            ASSERT_TRUE(desk::click(POINT{at.left + 60, at.bottom - 40})) << c.what;
            // Keys pressed at once after a click were seen lost while Wine still moved the focus.
            Sleep(GetDoubleClickTime() + 400);
            ASSERT_TRUE(key(L"Escape")) << c.what;
            break;
        case Way::ManagerClick: {
            // The group list's empty part, below its rows.
            HWND groups = desk::visibleItem(*app_, L"分组显示列表");
            ASSERT_NE(groups, nullptr);
            const RECT g = rectOf(groups);
            ASSERT_TRUE(desk::click(POINT{(g.left + g.right) / 2, g.bottom - 20})) << c.what;
            break;
        }
        }
        const bool inFront = GetForegroundWindow() == hosted;
        EXPECT_TRUE(waitFor([&] { return !IsWindow(hosted) || !IsWindowVisible(hosted); }, 10000))
            << c.what << " did not end the editing (the note " << (inFront ? "was" : "was not")
            << " the foreground window)";
        // What finishing writes: the snapshot and its name; nothing else of the file changes.
        std::map<std::wstring, std::wstring> after = elementsOf(noteFile(kHidden));
        ASSERT_TRUE(after.count(L"pngview")) << c.what;
        EXPECT_TRUE(
            pathExists(folder_.path() + L"NoteData\\NoteItems\\" + kHidden + L"\\" + after[L"pngview"]))
            << c.what << ": the snapshot named is missing";
        std::map<std::wstring, std::wstring> kept = before;
        kept.erase(L"pngview");
        after.erase(L"pngview");
        EXPECT_EQ(after, kept) << c.what << "\nbefore: " << describe(before)
                               << "\nafter: " << describe(after);
        EXPECT_EQ(after[L"ID"], std::to_wstring(kHiddenId)) << c.what;
        EXPECT_EQ(after.count(L"group"), 0u) << c.what;
        EXPECT_EQ(after.count(L"bTopMost"), 0u) << c.what;
        if (c.way == Way::ManagerClick) shot(L"hosted_after_manager_click.png");
    }

    // The note that is open already: after the message the user finds it in front.
    Sleep(700);
    ASSERT_TRUE(doubleClick(tile(1)));
    HWND box = nullptr;
    ASSERT_TRUE(waitFor(
        [&] {
            for (HWND w : app_->visibleWindows())
                if (w != manager && desk::textOf(w) == L"TavNote" && rectOf(w).right - rectOf(w).left < 400)
                    box = w;
            return box != nullptr;
        },
        15000))
        << "no message for a note that is open";
    ASSERT_TRUE(desk::choose(*app_, L"确定"));
    EXPECT_TRUE(waitFor([&] { return GetForegroundWindow() == openNote; }, 10000))
        << "the open note was not brought forward";
    shot(L"hosted_open_note_forward.png");
}

// A note filled with a long block: a press in its bottom-right corner still resizes the note, and
// the block stays where it was.
TEST_F(HostedNoteTest, APressInTheCornerResizesTheNoteWhateverChildLiesThere) {
    const std::wstring unique = L"20261201100000000_33";
    constexpr RECT place{300, 150, 520, 370};
    std::vector<std::wstring> lines;
    for (int i = 1; i <= 400; ++i) lines.push_back(L"第 " + std::to_wstring(i) + L" 行 line of text");
    ASSERT_TRUE(prepare(unique, 100905, place, false, lines, RECT{0, 0, 220, 220}));
    ASSERT_TRUE(start());
    ASSERT_NE(desk::waitForWindowAt(*app_, place), nullptr);
    const std::wstring block = childFile(unique, 1009050);
    const std::optional<RECT> blockBefore = childRect(block);
    ASSERT_TRUE(blockBefore.has_value());
    ASSERT_TRUE(
        desk::drag(POINT{place.right - 3, place.bottom - 3}, POINT{place.right + 77, place.bottom + 57}));
    // The note's file follows once the note has laid out its long block at the new size.
    std::optional<RECT> stored;
    EXPECT_TRUE(waitFor(
        [&] {
            stored = defects::storedRect(noteFile(unique));
            return stored && stored->right >= place.right + 60 && stored->bottom >= place.bottom + 40;
        },
        15000))
        << "the corner did not resize the note: " << defects::describe(stored).c_str();
    const std::optional<RECT> blockAfter = childRect(block);
    ASSERT_TRUE(blockAfter.has_value());
    EXPECT_EQ(blockAfter->left, blockBefore->left) << "the press moved the block";
    EXPECT_EQ(blockAfter->top, blockBefore->top) << "the press moved the block";
    shot(L"hosted_corner_resized.png");
}

// The first start: new notes from the tray land clear of the welcome note and of each other; the
// welcome block opens at its place again after a restart.
TEST_F(HostedNoteTest, NewNotesKeepClearOfTheWelcomeNoteWhoseBlockKeepsItsPlace) {
    firstStart_ = true;
    ASSERT_TRUE(start());
    std::vector<HWND> notes;
    ASSERT_TRUE(waitFor([&] { return (notes = desk::noteWindows(*app_)).size() == 1; }, 20000))
        << "no welcome note";
    auto blockOffset = [](HWND note) {
        std::optional<POINT> offset;
        EnumChildWindows(
            note,
            [](HWND child, LPARAM lp) -> BOOL {
                auto* found = reinterpret_cast<std::optional<POINT>*>(lp);
                const RECT r = rectOf(child);
                // The block: the widest child (the bottom strip is 24 high and has no window yet).
                if (IsWindowVisible(child) && r.bottom - r.top > 24 && !*found) *found = POINT{r.left, r.top};
                return TRUE;
            },
            LPARAM(&offset));
        if (offset) offset = POINT{offset->x - rectOf(note).left, offset->y - rectOf(note).top};
        return offset;
    };
    // The block is added once the note shows.
    std::optional<POINT> blockAt;
    waitFor([&] { return (blockAt = blockOffset(notes[0])).has_value(); }, 10000);
    ASSERT_TRUE(blockAt.has_value()) << "the welcome note shows no block";
    // Its place and size once it has its block (it shows first at a new note's size).
    const RECT welcome = rectOf(notes[0]);

    std::vector<RECT> taken{welcome};
    for (int n = 0; n < 2; ++n) {
        HWND made = defects::addNoteFromTray(*app_);
        ASSERT_NE(made, nullptr) << "添加便签 made no note";
        const RECT r = rectOf(made);
        for (const RECT& other : taken)
            EXPECT_TRUE(std::abs(r.left - other.left) >= 30 || std::abs(r.top - other.top) >= 30)
                << "new note " << n << " at " << defects::describe(r).c_str() << " lies on "
                << defects::describe(other).c_str();
        taken.push_back(r);
    }
    shot(L"hosted_new_notes_apart.png");

    app_.reset(); // ended by id, as a crash or a logoff would
    firstStart_ = false;
    ASSERT_TRUE(start());
    HWND again = desk::waitForWindowAt(*app_, welcome);
    ASSERT_NE(again, nullptr) << "the welcome note did not open at its place";
    std::optional<POINT> blockAgain;
    waitFor([&] { return (blockAgain = blockOffset(again)).has_value(); }, 10000);
    ASSERT_TRUE(blockAgain.has_value());
    EXPECT_EQ(blockAgain->x, blockAt->x) << "the welcome block moved after the restart";
    EXPECT_EQ(blockAgain->y, blockAt->y) << "the welcome block moved after the restart";
}

} // namespace
