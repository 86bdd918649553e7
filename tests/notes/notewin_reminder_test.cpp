// A reminder ringing on its note: 50017 centres the note, swings it, scrolls the sound's path
// through the bottom label, shows the reminder's picture and counts the firing down in the file;
// a click opens the stop menu and "停止" puts the note back where its file has it and records the
// minute; a closed note leaves the shared tables; a picture name leading outside is never shown.
// The pointer resting on a note shows when its reminder fires next in a hint window.
#include "notewin_support.h"

#include <algorithm>
#include <cwchar>

#include "AppPaths.h"
#include "NoteContents.h"
#include "PromptFile.h"
#include "ReminderSchedule.h"
#include "ReminderTables.h"
#include "ScreenCapture.h"
#include "TavNoteItemMath.h"
#include "XmlDocument.h"

using namespace notewin;

namespace {

class ReminderFiringTest : public NoteWindowTest {
protected:
    std::unique_ptr<TavNoteItem> open(const std::wstring& unique) {
        auto note = std::make_unique<TavNoteItem>(unique);
        EXPECT_TRUE(
            note->create(0, L"", TavNoteItem::kExStyle, TavNoteItem::kStyle, 0, 0, 180, 180, nullptr));
        pump();
        return note;
    }
    // A prompt file written by hand: styles, a count, a sound that is not there and a picture.
    void writePrompt(const std::wstring& unique, const std::string& gifName, const std::string& more = "") {
        const std::wstring path = promptFilePath(unique, L"");
        writeBytes(
            path,
            "<TavNotePrompt>\r\n<ID>20100</ID>\r\n<Minute>\r\n<item value=\"30\">30分</item>\r\n</Minute>\r\n"
            "<Style>\r\n<item value=\"4\">居中</item>\r\n<item value=\"2\">晃动</item>\r\n</Style>\r\n"
            "<PromptCount>1</PromptCount>\r\n<MusicFile>\r\n<item FilePath=\"C:\\nowhere\\bell.mp3\">"
            "bell.mp3</item>\r\n</MusicFile>\r\n<GifFile>\r\n<item>" +
                gifName + "</item>\r\n</GifFile>\r\n" + more + "</TavNotePrompt>\r\n");
    }
    std::wstring promptElement(const std::wstring& unique, const wchar_t* name) {
        XmlDocument doc;
        if (!doc.loadFile(promptFilePath(unique, L"")) || !doc.findElement(L"TavNotePrompt") ||
            !doc.intoElement() || !doc.findElement(name))
            return L"<none>";
        return doc.getData();
    }
    static RECT rectOf(HWND w) {
        RECT r{};
        GetWindowRect(w, &r);
        return r;
    }
};

TEST_F(ReminderFiringTest, FiresFromItsFileAndStopsBackToItsFile) {
    TavNoteStore stored = prepareNote(L"f1", 100301, RECT{40, 50, 220, 230});
    writeBytes(stored.fileInFolder(L"bell.gif"), readBytes(installationFolder() + L"sysres\\TavNote.png"));
    writePrompt(L"f1", "bell.gif");
    ASSERT_TRUE(
        notecontents::writePlainBlock(stored, 100399, RECT{10, 130, 170, 170}, L"plain", 0xFF2020C0u));
    auto note = open(L"f1");
    EXPECT_EQ(ReminderNoteWindows::find(note->objectId()).value_or(nullptr), note->handle());
    ReminderStopTable::set(note->handle(), L"2026-12-10 08:29");

    SendMessageW(note->handle(), kNoteMsgFireReminder, 0, 0);
    pump();
    EXPECT_TRUE(note->ringing());
    const RECT centred = rectOf(note->handle());
    const int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
    EXPECT_EQ(centred.left, (sw - 180) / 2);
    EXPECT_EQ(centred.top, (sh - 180) / 2);
    EXPECT_EQ(note->label().text(), L"C:\\nowhere\\bell.mp3");
    // The text runs in a strip along the note's bottom, above the note's children.
    const RECT label = rectOf(note->label().handle());
    EXPECT_EQ(label.top, centred.bottom - 24);
    EXPECT_EQ(label.right - label.left, 180);
    EXPECT_EQ(GetWindow(note->handle(), GW_CHILD), note->label().handle());
    EXPECT_FALSE(note->reminderSoundOpen()) << "a sound that is not there stays silent";
    EXPECT_EQ(note->reminderGif(), L"bell.gif");
    EXPECT_EQ(promptElement(L"f1", L"PromptCount"), L"0");
    EXPECT_EQ(ReminderStopTable::get(note->handle()), L"") << "firing forgets the last stop";
    // The label scrolls in from the right; the note swings.
    const int firstLeft = note->label().textLeft();
    EXPECT_TRUE(waitFor([&] { return note->label().textLeft() < firstLeft - 3; }, 2000));
    EXPECT_TRUE(waitFor([&] { return note->swingCounter() > 0; }, 3000));
    // The file still has the note where it was: centring is not saved.
    EXPECT_EQ(noteElement(stored, L"left"), L"40");

    // A click on the ringing note opens the stop menu; "停止" stops.
    SendMessageW(note->handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(90, 60));
    SendMessageW(note->handle(), WM_LBUTTONUP, 0, MAKELPARAM(90, 60));
    pump();
    HWND menu = FindWindowW(nullptr, L"停止提醒菜单");
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(IsWindowVisible(menu));
    ShowWindow(menu, SW_HIDE);
    SendMessageW(note->handle(), kTavMsgCommand, kCmdNoteStopReminder, 0);
    pump();
    EXPECT_FALSE(note->ringing());
    EXPECT_EQ(note->label().text(), L"");
    // The empty strip lets the mouse through to the note.
    EXPECT_EQ(
        SendMessageW(note->label().handle(), WM_NCHITTEST, 0, MAKELPARAM(label.left + 2, label.top + 2)),
        HTTRANSPARENT);
    EXPECT_EQ(note->reminderGif(), L"");
    const RECT back = rectOf(note->handle());
    EXPECT_EQ(back.left, 40);
    EXPECT_EQ(back.top, 50);
    SYSTEMTIME now;
    GetLocalTime(&now);
    EXPECT_EQ(ReminderStopTable::get(note->handle()), reminderMinuteString(now));
    const HWND window = note->handle();
    const int id = note->objectId();
    FiredReminderSet::insert(L"f1", L"2026-12-10 08:30");
    note.reset();
    EXPECT_FALSE(ReminderNoteWindows::find(id).has_value());
    EXPECT_EQ(ReminderStopTable::get(window), L"");
    EXPECT_FALSE(FiredReminderSet::contains(L"f1"));
}

// The text of a block on a swinging note is drawn once, tilted with the note: never also upright.
// Counted in the note's composed picture as the pixels of the block's blue text.
TEST_F(ReminderFiringTest, ASwingingNoteDrawsItsTextOnce) {
    TavNoteStore stored = prepareNote(L"s1", 100305, RECT{40, 50, 220, 230});
    writeBytes(
        promptFilePath(L"s1", L""),
        "<TavNotePrompt>\r\n<ID>20100</ID>\r\n<Minute>\r\n<item value=\"30\">30分</item>\r\n</Minute>\r\n"
        "<Style>\r\n<item value=\"2\">晃动</item>\r\n</Style>\r\n</TavNotePrompt>\r\n");
    ASSERT_TRUE(notecontents::writePlainBlock(stored, 100398, RECT{20, 40, 160, 120}, L"蓝色的字 WWW MMM",
                                              0xFF2020C0u));
    auto note = open(L"s1");
    const auto bluePixels = [&] {
        const TavMemDC& b = note->backBuffer();
        int n = 0;
        for (int y = 0; y < b.height(); ++y)
            for (int x = 0; x < b.width(); ++x) {
                const uint32_t p = b.at(x, y);
                const int bl = p & 0xFF, g = (p >> 8) & 0xFF, r = (p >> 16) & 0xFF;
                n += bl > r + 60 && bl > g + 60;
            }
        return n;
    };
    ASSERT_TRUE(note->redrawAll());
    const int still = bluePixels();
    ASSERT_GT(still, 30) << "no text on the note";

    SendMessageW(note->handle(), kNoteMsgFireReminder, 0, 0);
    pump();
    ASSERT_TRUE(note->ringing());
    // Through the tilted frames of one wobble, the most text seen at once.
    int most = 0;
    EXPECT_TRUE(waitFor(
        [&] {
            most = std::max(most, bluePixels());
            return note->swingCounter() >= 6;
        },
        5000));
    EXPECT_GT(most, still / 2) << "the text is gone while the note swings";
    EXPECT_LT(most, still * 3 / 2) << "the text is drawn twice: " << most << " blue pixels, " << still
                                   << " on the still note";
    SendMessageW(note->handle(), kTavMsgCommand, kCmdNoteStopReminder, 0);
    pump();
    EXPECT_EQ(bluePixels(), still) << "the stopped note does not look as before";
}

TEST_F(ReminderFiringTest, AMissedReminderSaysSoAndAPictureLeadingOutsideIsNotShown) {
    prepareNote(L"f2", 100302, RECT{40, 50, 220, 230});
    writeBytes(app_ + L"outside.gif", readBytes(installationFolder() + L"sysres\\TavNote.png"));
    writePrompt(L"f2", "..\\..\\..\\outside.gif");
    auto note = open(L"f2");
    SYSTEMTIME now;
    GetLocalTime(&now);
    const long long packed = now.wYear * 100000000LL + now.wMonth * 1000000LL + now.wDay * 10000LL + 830;
    SendMessageW(note->handle(), kNoteMsgFireReminder, 1, LPARAM(packed));
    pump();
    EXPECT_EQ(note->label().text(), missedReminderText(packed, now) + L"  C:\\nowhere\\bell.mp3");
    EXPECT_EQ(note->label().text().rfind(L"错过的提醒 08:30", 0), 0u);
    EXPECT_EQ(note->reminderGif(), L"");
    EXPECT_EQ(readBytes(app_ + L"outside.gif"), readBytes(installationFolder() + L"sysres\\TavNote.png"));
    // The right-click menu of a ringing note is the stop menu.
    SendMessageW(note->handle(), WM_CONTEXTMENU, WPARAM(note->handle()), MAKELPARAM(300, 300));
    pump();
    HWND menu = FindWindowW(nullptr, L"停止提醒菜单");
    ASSERT_NE(menu, nullptr);
    ShowWindow(menu, SW_HIDE);
    SendMessageW(note->handle(), kTavMsgCommand, kCmdNoteStopReminder, 0);
    pump();
    EXPECT_FALSE(note->ringing());
}

// What the note's hint shows, "" while it shows nothing.
std::wstring tipText(const TavNoteItem& note) {
    const TavNoteHint& hint = note.reminderHintWindow();
    return hint.shown() ? hint.text() : L"";
}

// Pixels of the hint's composed picture dark enough to be its text.
int inkOf(const TavNoteHint& hint) {
    const TavMemDC& b = hint.backBuffer();
    int n = 0;
    for (int y = 0; y < b.height(); ++y)
        for (int x = 0; x < b.width(); ++x) {
            const uint32_t p = b.at(x, y);
            n += (p >> 24) > 200 && ((p >> 16) & 0xFF) < 100 && ((p >> 8) & 0xFF) < 100 && (p & 0xFF) < 100;
        }
    return n;
}

// The hint of a reminder due in every minute, seen at `t`: the minute after it.
std::wstring everyMinuteHint(const SYSTEMTIME& t) {
    const SYSTEMTIME next = reminderMinuteTime(reminderMinuteIndex(t) + 1);
    wchar_t text[64];
    if (next.wDay == t.wDay)
        std::swprintf(text, 64, L"下次提醒：今天 %02d:%02d", next.wHour, next.wMinute);
    else if (next.wYear == t.wYear)
        std::swprintf(text, 64, L"下次提醒：%d月%d日 00:00", next.wMonth, next.wDay);
    else
        std::swprintf(text, 64, L"下次提醒：%d年1月1日 00:00", next.wYear);
    return text;
}

std::string everyMinute() {
    std::string minutes = "<Minute>\r\n";
    for (int m = 0; m < 60; ++m)
        minutes += "<item value=\"" + std::to_string(m) + "\">" + std::to_string(m) + "分</item>\r\n";
    return minutes + "</Minute>\r\n";
}

void hover(HWND note, int x, int y) {
    SendMessageW(note, WM_MOUSEHOVER, 0, MAKELPARAM(x, y));
    pump();
}

TEST_F(ReminderFiringTest, ThePointerRestingOnANoteShowsWhenItsReminderFiresNext) {
    prepareNote(L"h1", 100303, RECT{320, 300, 500, 480});
    const std::wstring path = promptFilePath(L"h1", L"");
    writeBytes(path, "<TavNotePrompt>\r\n<ID>20100</ID>\r\n" + everyMinute() + "</TavNotePrompt>\r\n");
    auto note = open(L"h1");
    ASSERT_EQ(note->reminderTip(), nullptr) << "no hint before the pointer rested on the note";

    SetCursorPos(410, 390);
    SYSTEMTIME before, after;
    GetLocalTime(&before);
    hover(note->handle(), 90, 90);
    GetLocalTime(&after);
    HWND tip = note->reminderTip();
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(GetWindow(tip, GW_OWNER), note->handle());
    // A window of the program's own that shows the text at once, drawn.
    EXPECT_NE(dynamic_cast<const TavNoteHint*>(TavWnd::findByHandle(tip)), nullptr);
    const std::wstring shown = tipText(*note);
    EXPECT_TRUE(shown == everyMinuteHint(before) || shown == everyMinuteHint(after)) << shown.size();
    EXPECT_TRUE(IsWindowVisible(tip));
    EXPECT_GT(inkOf(note->reminderHintWindow()), 20) << "the hint shows no text";
    // The note with its hint, for a person to look at.
    EXPECT_TRUE(saveScreenPng(L"reminder_hint.png"));
    RECT box{};
    GetWindowRect(tip, &box);
    EXPECT_GE(box.right - box.left, int(shown.size()) * 6) << "the hint is narrower than its text";

    // Each rest reads the file again: a reminder that can no longer fire shows nothing.
    struct Change {
        const char* name;
        std::string body;
        bool fires;
    } const changes[] = {
        {"only an hour label", "<Hour>\r\n<item value=\"8\">8时</item>\r\n</Hour>\r\n", false},
        {"every minute again", everyMinute(), true},
        {"no firing left", everyMinute() + "<PromptCount>0</PromptCount>\r\n", false},
        {"a damaged file", "<Minute>\r\n<item value=\"5\">5分", false},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.name);
        writeBytes(path, "<TavNotePrompt>\r\n" + c.body + "</TavNotePrompt>\r\n");
        GetLocalTime(&before);
        hover(note->handle(), 90, 90);
        GetLocalTime(&after);
        const std::wstring text = tipText(*note);
        if (!c.fires) {
            EXPECT_EQ(text, L"");
            EXPECT_EQ(note->reminderHint(), L"");
        } else {
            EXPECT_TRUE(text == everyMinuteHint(before) || text == everyMinuteHint(after)) << text.size();
        }
    }
    note.reset();
    pump();
    EXPECT_FALSE(IsWindow(tip)) << "the hint outlived its note";
}

TEST_F(ReminderFiringTest, ANoteWithoutReminderGetsNoTooltip) {
    prepareNote(L"h2", 100304, RECT{320, 300, 500, 480});
    auto note = open(L"h2");
    SetCursorPos(410, 390);
    hover(note->handle(), 90, 90);
    EXPECT_EQ(note->reminderTip(), nullptr);
    EXPECT_EQ(note->reminderHint(), L"");
    EXPECT_FALSE(pathExists(promptFilePath(L"h2", L""))) << "asking made a reminder file";
}

} // namespace
