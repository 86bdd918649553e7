// The export run from the manager: the destination asked for, the progress window of a long export
// showing the steps and closing itself after the last, the file written by the worker; PNG files
// of the same names replaced only after the question.
#include "win_support.h"

#include "FileSystem.h"
#include "ImageFiles.h"
#include "NoteFormat.h"
#include "NoteStore.h"
#include "TavNoteExportMsg.h"
#include "ScreenCapture.h"

namespace {

class ExportWindowTest : public ManagerWindowTest {
protected:
    // A stored note of the system group with one rich text block holding `text`.
    void note(const std::wstring& unique, const std::string& text) {
        TavNoteStore store(unique, L"", 0);
        ASSERT_TRUE(store.SaveUnique());
        const int id = 710000 + int(unique.back());
        ASSERT_TRUE(store.AddChildRecord(id, kRichTextChildClass));
        writeBytes(store.childFilePath(id), "<TavRichEditNI>\r\n<ID>" + std::to_string(id) +
                                                "</ID>\r\n<rtftext>" + std::to_string(id) +
                                                "_rtf</rtftext>\r\n</TavRichEditNI>\r\n");
        writeBytes(store.childBodyPath(id), "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs24 " + text + "}");
    }
    TempFolder out{L"tavnote_export_window"};
};

// More than twenty notes are written under the progress window, which closes itself once the file
// is written; a few are written at once. Notes come in ascending order of name, a blank line apart.
TEST_F(ExportWindowTest, ManyNotesRunUnderTheProgressWindowWhichClosesItselfOnceTheFileIsWritten) {
    std::string expected;
    std::vector<std::wstring> names;
    for (int i = 0; i < int(kExportNotesWithProgress) + 1; ++i) {
        wchar_t name[8];
        swprintf(name, 8, L"m%02d", i);
        note(name, "note " + std::to_string(i));
        names.insert(names.begin(), name); // asked for last to first
        expected += (expected.empty() ? "" : "\r\n\r\n") + std::string("note ") + std::to_string(i);
    }
    static bool seen = false;
    seen = false;
    SetTimer(nullptr, 0, 50, [](HWND, UINT, UINT_PTR id, DWORD) {
        HWND progress = FindWindowW(nullptr, L"正在导出...");
        if (!progress || !IsWindowVisible(progress)) return;
        seen = true;
        KillTimer(nullptr, id);
    });
    ExportKind asked{};
    const bool done = runNoteExport(nullptr, ExportKind::Text, noteItemsDirectory(), names,
                                    {[&](ExportKind kind) {
                                         asked = kind;
                                         return out.file(L"notes");
                                     },
                                     nullptr});
    // The modal run ended by itself: the window closed after the last step.
    EXPECT_TRUE(done);
    EXPECT_TRUE(seen) << "no progress window";
    EXPECT_EQ(asked, ExportKind::Text);
    EXPECT_EQ(readBytes(out.file(L"notes")), expected);

    note(L"a3", "gamma");
    note(L"a1", "alpha");
    note(L"a2", "beta");
    TavExportOutcome outcome;
    EXPECT_TRUE(runNoteExport(nullptr, ExportKind::Text, noteItemsDirectory(), {L"a3", L"a1", L"a2"},
                              {[&](ExportKind) { return out.file(L"few.txt"); }, nullptr}, &outcome));
    EXPECT_EQ(readBytes(out.file(L"few.txt")), "alpha\r\n\r\nbeta\r\n\r\ngamma");
    EXPECT_EQ(outcome.destination, out.file(L"few.txt"));
}

TEST_F(ExportWindowTest, PicturesOfTheSameNamesAreReplacedOnlyAfterTheQuestion) {
    note(L"p1", "x");
    writeBytes(out.file(L"p1.png"), "mine");
    int asked = 0;
    const bool done = runNoteExport(nullptr, ExportKind::Png, noteItemsDirectory(), {L"p1"},
                                    {[&](ExportKind) { return out.path(); },
                                     [&] {
                                         ++asked;
                                         return false;
                                     }});
    EXPECT_FALSE(done);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(readBytes(out.file(L"p1.png")), "mine");
    // Cancelled at the destination: nothing, and nothing to tell.
    TavExportOutcome outcome;
    EXPECT_FALSE(runNoteExport(nullptr, ExportKind::Rtf, noteItemsDirectory(), {L"p1"},
                               {[](ExportKind) { return std::wstring(); }, nullptr}, &outcome));
    EXPECT_TRUE(outcome.destination.empty());
}

// The progress window part way, saved as "export_progress.png" for a person to look at (a real
// export of a few notes closes it before anyone could see it). The worker is not started here.
TEST_F(ExportWindowTest, ScreenshotOfTheProgressWindowPartWay) {
    class Held : public TavNoteExportMsg {
    public:
        using TavNoteExportMsg::TavNoteExportMsg;
        void onCreated() override { TavNoteMessageBox::onCreated(); }
    } progress(ExportKind::Text, {}, out.file(L"unused.txt"));
    ASSERT_TRUE(progress.createModeless(nullptr));
    SendMessageW(progress.handle(), kExportMsgProgress, 2, 5);
    pumpMessages();
    EXPECT_EQ(progress.message(), L"正在导出，已完成 2/3...");
    EXPECT_TRUE(saveWindowPng(progress, L"export_progress.png"));
    DestroyWindow(progress.handle());
    EXPECT_FALSE(fileExists(out.file(L"unused.txt")));
}

} // namespace
