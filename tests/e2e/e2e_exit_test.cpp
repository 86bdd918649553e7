// "退出" asks before it ends every note: TavNote.exe in a folder without settings, the question
// answered with the pointer. Cancel (from a note's menu) keeps everything running; "不再询问" and
// OK (from the tray menu) end the program and write confirmexit 0 into sysconfig.xml, so that the
// next start's "退出" quits at once.
#include "DefectsDriver.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <string>

using desk::centreOf;
using desk::rectOf;

namespace {

// The question's window: the visible top-level window of the process that holds "不再询问".
HWND questionBox(const TavNoteProcess& app) {
    HWND check = desk::visibleItem(app, L"不再询问");
    return check ? GetAncestor(check, GA_ROOT) : nullptr;
}

HWND waitForQuestion(const TavNoteProcess& app) {
    HWND box = nullptr;
    waitFor([&] { return (box = questionBox(app)) != nullptr || !app.running(); }, 15000);
    return box;
}

// The button (or check box) with that text inside the box.
POINT itemIn(HWND box, const std::wstring& text) {
    struct Search {
        const std::wstring* text;
        HWND found;
    } search{&text, nullptr};
    EnumChildWindows(
        box,
        [](HWND child, LPARAM lp) -> BOOL {
            auto* s = reinterpret_cast<Search*>(lp);
            if (desk::textOf(child) != *s->text) return TRUE;
            s->found = child;
            return FALSE;
        },
        LPARAM(&search));
    return search.found ? centreOf(rectOf(search.found)) : POINT{-1, -1};
}

// Chooses "退出" in the menu that is open.
bool chooseExit(const TavNoteProcess& app) { return desk::choose(app, L"退出"); }

TEST(Exit, AsksFirstAndNotAgainOnceTheUserSaidSo) {
    REQUIRE_TOOL(L"/usr/bin/xdotool");
    REQUIRE_TOOL(L"/usr/bin/import");
    TempFolder folder(L"tavexit");
    const std::wstring exe = installInto(folder.path(), false, true);
    const std::wstring sysconfig = folder.file(L"sysconfig.xml");
    ASSERT_FALSE(pathExists(sysconfig));
    const RECT place{160, 140, 340, 320};
    ASSERT_TRUE(defects::prepare(folder.path(), {{L"20261213080000001_01", place, 700401}}));

    {
        TavNoteProcess app(exe, folder.path());
        ASSERT_TRUE(app.started());
        HWND note = desk::waitForWindowAt(app, place, 20000);
        ASSERT_NE(note, nullptr);

        // From the note's menu: the question, and Cancel keeps the program and the note.
        ASSERT_TRUE(defects::openNoteMenu(app, centreOf(place)));
        ASSERT_TRUE(chooseExit(app));
        HWND box = waitForQuestion(app);
        ASSERT_NE(box, nullptr) << (app.running() ? "no question" : "the program ended without asking");
        EXPECT_EQ(desk::textOf(box), L"TavNote");
        // The box is drawn once its white face shows between the message and the buttons.
        const RECT r = rectOf(box);
        desk::Screen screen;
        EXPECT_TRUE(waitFor(
            [&] {
                return screen.capture(desk::besideTest(L"exit_question.png")) &&
                       screen.brightness(POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}) > 200;
            },
            10000));
        ASSERT_TRUE(desk::click(itemIn(box, L"取消")));
        EXPECT_TRUE(waitFor([&] { return questionBox(app) == nullptr; }, 10000));
        EXPECT_FALSE(waitFor([&] { return !app.running(); }, 1500)) << "Cancel ended the program";
        EXPECT_TRUE(IsWindowVisible(note));
        EXPECT_FALSE(pathExists(sysconfig)) << "a cancelled exit wrote the settings";

        // From the tray menu: "不再询问" ticked, then OK ends the program.
        ASSERT_TRUE(desk::openTrayMenu(app));
        ASSERT_TRUE(chooseExit(app));
        box = waitForQuestion(app);
        ASSERT_NE(box, nullptr);
        // A click sent while Wine still activates the new box was seen lost: it waits a moment.
        Sleep(GetDoubleClickTime() + 400);
        ASSERT_TRUE(desk::click(itemIn(box, L"不再询问")));
        Sleep(GetDoubleClickTime() + 400);
        ASSERT_TRUE(desk::click(itemIn(box, L"确定")));
        EXPECT_EQ(app.waitForExit(20000), 0u);
    }
    EXPECT_NE(readBytes(sysconfig).find("<confirmexit>0</confirmexit>"), std::string::npos)
        << readBytes(sysconfig);

    // The next start quits without asking.
    TavNoteProcess again(exe, folder.path());
    ASSERT_TRUE(again.started());
    ASSERT_NE(desk::waitForWindowAt(again, place, 20000), nullptr);
    ASSERT_TRUE(desk::openTrayMenu(again));
    ASSERT_TRUE(chooseExit(again));
    EXPECT_EQ(again.waitForExit(20000), 0u) << "the question came again";
}

} // namespace
