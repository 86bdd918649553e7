// The manager driven like a person at the desk (xdotool clicks and keys only) in TavNote.exe,
// started in a fresh installation over a prepared data folder: opening it and looking through its
// groups writes nothing into any note (a note without `datetime` shows the time its name was made
// at), and an export of more than twenty notes through the export menu and the platform's save
// dialog, which offers the file's name, shows its progress, says where the file went, and writes
// each note's blocks on their own lines with a blank line between two notes.
#include "ManagerDriver.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "AppPaths.h"
#include "CRtfReader.h"
#include "NoteContents.h"
#include "NoteExport.h"
#include "NoteStore.h"

using namespace mgrdrive;

namespace {

// A note prepared without `datetime`, as other copies of the program leave them.
struct UndatedNote {
    std::wstring unique;
    std::wstring place;             // "" system group, a group's name, or "Recycle"
    std::vector<std::wstring> rich; // one rich text block per line
    std::wstring plain;             // a plain text block after them, or none
    bool hidden = true;
    RECT rect{0, 0, 0, 0}; // none for a note that never opens
};

bool prepareUndated(const std::wstring& app, const std::vector<UndatedNote>& notes) {
    setAppDirectoryOverride(app);
    bool ok = true;
    int id = 40;
    for (const UndatedNote& n : notes) {
        const std::wstring base = n.place.empty()         ? std::wstring()
                                  : n.place == L"Recycle" ? recycleDirectory()
                                                          : noteItems2Directory() + n.place + L"\\";
        if (!base.empty()) CreateDirectoryW(base.c_str(), nullptr);
        TavNoteStore store(n.unique, base, ++id);
        ok = ok && store.createNoteFile() && store.SetGroup(n.place == L"Recycle" ? L"" : n.place) &&
             store.SaveGeometry(IsRectEmpty(&n.rect) ? RECT{0, 0, 200, 160} : n.rect).has_value() &&
             (!n.hidden || store.SaveHidden(true));
        int child = id * 10;
        for (const std::wstring& line : n.rich)
            ok = ok && notecontents::writeRichBlock(store, ++child, RECT{0, 0, 150, 40},
                                                    notecontents::rtfBody({line}, 0x202020));
        if (!n.plain.empty())
            ok = ok &&
                 notecontents::writePlainBlock(store, ++child, RECT{0, 50, 150, 90}, n.plain, 0xFF0000FFu);
    }
    setAppDirectoryOverride(L"");
    return ok;
}

// Every file below the note folders, by path, with its bytes.
void readTree(const std::wstring& folder, std::map<std::wstring, std::string>& files) {
    WIN32_FIND_DATAW fd;
    HANDLE find = FindFirstFileW((folder + L"*").c_str(), &fd);
    if (find == INVALID_HANDLE_VALUE) return;
    do {
        const std::wstring name = fd.cFileName;
        if (name == L"." || name == L"..") continue;
        if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            readTree(folder + name + L"\\", files);
        else
            files[folder + name] = readBytes(folder + name);
    } while (FindNextFileW(find, &fd));
    FindClose(find);
}

class ManagerFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        REQUIRE_TOOL(L"/usr/bin/xdotool");
        REQUIRE_TOOL(L"/usr/bin/import");
        unixtools::xdotool(L"mousemove 640 790");
    }
    std::wstring data() const { return folder_.path() + L"NoteData\\"; }
    std::map<std::wstring, std::string> noteFiles() const {
        std::map<std::wstring, std::string> files;
        for (const wchar_t* part : {L"NoteItems\\", L"NoteItems2\\", L"Recycle\\"})
            readTree(data() + part, files);
        return files;
    }
    bool start() {
        app_ = std::make_unique<TavNoteProcess>(installInto(folder_.path()), folder_.path());
        return app_->started() && waitFor([&] { return app_->mainWindow() != nullptr; }, 20000);
    }
    // The manager opened from the tray menu, its notes page filled.
    HWND openManager() {
        if (!desk::openTrayMenu(*app_) || !desk::choose(*app_, L"管理")) return nullptr;
        HWND manager = nullptr;
        waitFor([&] { return (manager = managerWindow(*app_)) != nullptr; }, 15000);
        if (manager) waitFor([&] { return desk::visibleItem(*app_, L"新建分组") != nullptr; }, 10000);
        return manager;
    }
    RECT item(const std::wstring& name) const {
        HWND w = desk::visibleItem(*app_, name);
        return w ? rectOf(w) : RECT{};
    }
    bool chooseGroupRow(int row) {
        const RECT groups = item(L"分组显示列表");
        return !IsRectEmpty(&groups) &&
               desk::click(POINT{groups.left + 90, groups.top + row * kGroupRowHeight + kGroupRowHeight / 2});
    }
    // The manager's own close button.
    bool closeManager(HWND manager) {
        const RECT r = rectOf(manager);
        return desk::click(POINT{r.right - kBorder - 28, r.top + kBorder + 36}) &&
               waitFor([&] { return !IsWindow(manager) || !IsWindowVisible(manager); }, 15000);
    }
    void quit() {
        if (desk::openTrayMenu(*app_) && desk::choose(*app_, L"退出")) {
            EXPECT_EQ(app_->waitForExit(30000), 0u);
        } else {
            ADD_FAILURE() << "could not quit from the tray menu";
        }
    }

    TempFolder folder_{L"tavmanager2"};
    std::unique_ptr<TavNoteProcess> app_;
};

// Section headers of the list (their light grey band) along a column of the screenshot.
int headerBands(const desk::Screen& screen, int x, int top, int bottom) {
    int bands = 0;
    bool inBand = false;
    for (int y = top; y < bottom; ++y) {
        const bool header = screen.rgb(POINT{x, y}) == 0xF3F3F3u;
        bands += header && !inBand;
        inBand = header;
    }
    return bands;
}

// Opening the manager once wrote the opening time into every note without `datetime`, so each
// card showed the manager's opening as the note's creation. Nothing is written now; a card shows
// the time the note's name was made at.
TEST_F(ManagerFilesTest, OpeningTheManagerAndLookingThroughItsGroupsWritesNothingIntoANote) {
    const RECT openPlace{40, 200, 220, 360};
    ASSERT_TRUE(
        prepareUndated(folder_.path(), {{L"20250304050607008_41", L"", {L"三月的便签"}, L"plain"},
                                        {L"20261102030405006_42", L"", {L"open one"}, L"", false, openPlace},
                                        {L"handmade", L"", {L"no time in the name"}},
                                        {L"20240115101112013_44", L"工作", {L"一月"}},
                                        {L"20230708091011012_45", L"Recycle", {L"deleted"}}}));
    ASSERT_TRUE(start());
    TavNoteProcess& app = *app_;
    ASSERT_NE(desk::waitForWindowAt(app, openPlace), nullptr) << "the note that is not hidden did not open";
    // What the program wrote while starting is its own; from here on nothing may change.
    Sleep(1500);
    const std::map<std::wstring, std::string> before = noteFiles();
    ASSERT_GE(before.size(), 5u * 3u + 1u) << "note files, child files, bodies and one plain block";

    HWND manager = openManager();
    ASSERT_NE(manager, nullptr) << "管理 from the tray menu opened no manager";
    // Three notes of the system group made on three days: three sections by creation date (one if
    // they all showed the day of opening).
    const RECT list = item(L"TavNMiNList");
    ASSERT_FALSE(IsRectEmpty(&list));
    desk::Screen screen;
    int bands = 0;
    waitFor(
        [&] {
            return screen.capture(desk::besideTest(L"manager_undated.png")) &&
                   (bands = headerBands(screen, list.right - kBarWidth - 12, list.top, list.bottom)) == 3;
        },
        8000);
    EXPECT_EQ(bands, 3) << "the cards do not show the days their names were made on";
    // The other groups, as a user looks through them.
    ASSERT_TRUE(chooseGroupRow(1));
    ASSERT_NE(desk::waitForItem(app, L"重命名", 10000), nullptr) << "工作 was not chosen";
    ASSERT_TRUE(screen.capture(desk::besideTest(L"manager_undated_group.png")));
    ASSERT_TRUE(chooseGroupRow(2));
    ASSERT_NE(desk::waitForItem(app, L"恢复便签", 10000), nullptr) << "the recycle bin was not chosen";
    ASSERT_TRUE(screen.capture(desk::besideTest(L"manager_undated_recycle.png")));
    ASSERT_TRUE(closeManager(manager)) << "the close button left the manager open";

    const std::map<std::wstring, std::string> after = noteFiles();
    EXPECT_EQ(after.size(), before.size());
    for (const auto& [path, bytes] : before) {
        auto found = after.find(path);
        if (found == after.end())
            ADD_FAILURE() << "gone: " << path;
        else
            EXPECT_EQ(found->second, bytes) << "changed: " << path;
    }
    quit();
}

// Twenty-two notes exported as text and as RTF through the export menu and the platform's save
// dialog: the dialog offers "便签导出_<today>", the user puts a folder before it; the progress
// window shows, then a message names the file; every block is in the file on its own line, the
// plain ones too, and two notes are a blank line apart.
TEST_F(ManagerFilesTest, AnExportOfManyNotesThroughTheMenuAndTheSaveDialogKeepsEveryBlockApart) {
    std::vector<UndatedNote> notes;
    std::vector<std::wstring> texts; // each note's blocks, a line each
    for (int i = 0; i < 22; ++i) {
        wchar_t unique[32];
        swprintf(unique, 32, L"20261201%02d0000000_%d", i, 60 + i);
        UndatedNote n{unique, L"", {L"第" + std::to_wstring(i) + L"个便签"}};
        if (i % 3 == 0) n.rich.push_back(L"second block " + std::to_wstring(i));
        if (i % 4 == 0) n.plain = L"明天 " + std::to_wstring(i);
        std::wstring lines;
        for (const std::wstring& line : n.rich) lines += (lines.empty() ? L"" : L"\r\n") + line;
        if (!n.plain.empty()) lines += L"\r\n" + n.plain;
        texts.push_back(lines);
        notes.push_back(n);
    }
    ASSERT_TRUE(prepareUndated(folder_.path(), notes));
    std::wstring expected;
    for (const std::wstring& t : texts) expected += (expected.empty() ? L"" : L"\r\n\r\n") + t;
    ASSERT_TRUE(start());
    HWND manager = openManager();
    ASSERT_NE(manager, nullptr);
    TavNoteProcess& app = *app_;
    desk::Screen screen;

    auto exportAs = [&](const wchar_t* menuItem, const wchar_t* dialogTitle,
                        ExportKind kind) -> std::wstring {
        SYSTEMTIME today{};
        GetLocalTime(&today);
        if (!desk::choose(app, L"全选")) return L"";
        Sleep(700);
        if (!desk::choose(app, L"导出便签") || !desk::waitForItem(app, menuItem, 5000)) return L"";
        if (!desk::choose(app, menuItem) || !waitForTitle(dialogTitle)) return L"";
        Sleep(700); // the keyboard reaches the dialog once Wine has given it the focus
        // The offered name stays: the folder goes before it.
        // (The closing backslash as a key of its own: before the closing quote of xdotool's
        // argument it would escape the quote.)
        const std::wstring folder = folder_.path().substr(0, folder_.path().size() - 1);
        if (!keys(L"Home") || !typeText(folder) || !keys(L"backslash")) return L"";
        screen.capture(desk::besideTest(L"manager_export_many_dialog.png"));
        if (!keys(L"Return")) return L"";
        HWND progress = waitForTitle(L"正在导出...");
        EXPECT_NE(progress, nullptr) << "no progress window for 22 notes";
        if (progress) screen.capture(desk::besideTest(L"manager_export_many_progress.png"));
        HWND told = waitForMessageBox(app, manager);
        EXPECT_NE(told, nullptr) << "no message after the export";
        if (told) {
            screen.capture(desk::besideTest(L"manager_export_many_done.png"));
            EXPECT_TRUE(answerOk(told));
        }
        const std::wstring path = folder_.path() + exportFileName(kind, today);
        if (pathExists(path)) return path;
        GetLocalTime(&today); // the day may have turned meanwhile
        return folder_.path() + exportFileName(kind, today);
    };
    const std::wstring textPath = exportAs(L"文本.txt", L"保存文本...", ExportKind::Text);
    ASSERT_TRUE(pathExists(textPath)) << "no file " << textPath;
    const std::string bytes = readBytes(textPath);
    EXPECT_EQ(bytes, codePage(936, expected)) << "the file holds " << widen(bytes);

    const std::wstring rtfPath = exportAs(L"富文本.rtf", L"保存为富文本...", ExportKind::Rtf);
    ASSERT_TRUE(pathExists(rtfPath)) << "no file " << rtfPath;
    CRtfReader reader;
    ASSERT_EQ(reader.open(rtfPath), 0) << "the RTF file does not read back";
    std::wstring read;
    for (const RtfCharRun& run : reader.runs()) read += run.text;
    std::wstring paragraphs = expected;
    for (size_t at; (at = paragraphs.find(L"\r\n")) != std::wstring::npos;) paragraphs.erase(at + 1, 1);
    EXPECT_EQ(read, paragraphs);
    ASSERT_TRUE(closeManager(manager));
    quit();
}

} // namespace
