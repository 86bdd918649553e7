#pragma once
// The export's progress window "正在导出...": it starts the export's worker once it exists, shows
// each step the worker reports (message 50025: wParam = steps done, lParam = step total) and
// closes itself with 1 after the last step, once it has been on the screen long enough to be read.
// Closed early by the user, it cancels the export.
#include "NoteExport.h"
#include "TavNoteMessageBox.h"

#include <thread>

inline constexpr UINT kExportMsgProgress = 50025;

class TavNoteExportMsg : public TavNoteMessageBox {
public:
    TavNoteExportMsg(ExportKind kind, std::vector<ExportNote> notes, std::wstring destination);
    ~TavNoteExportMsg() override;

    // The shortest time the window stays on the screen: a fast export would only flash it.
    static constexpr DWORD kShortestShowMs = 800;

    void onCreated() override;
    void onTimer(UINT_PTR timerId) override;
    // No answer buttons: the window closes itself when the export is done, and the close button
    // or Escape cancels it.
    void createControls() override;
    void accept() override {}
    LRESULT windowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // Runs the export with the window over `owner`; true when it completed and wrote its output.
    bool run(HWND owner);
    // The user closed the window before the export was done.
    bool cancelled() const { return cancel_ && !written_; }

private:
    void finishWorker();

    ExportKind kind_;
    std::vector<ExportNote> notes_;
    std::wstring destination_;
    std::atomic<bool> cancel_{false};
    std::atomic<bool> written_{false};
    ULONGLONG shownAt_ = 0;
    std::thread worker_;
};

// What the export asks the user; an empty function asks with the platform's dialog or the
// program's message box.
struct TavExportDialogs {
    std::function<std::wstring(ExportKind)> chooseDestination; // "" = cancelled
    std::function<bool()> replacePictures;                     // PNG files of those names exist
};
// How an export ended, beyond whether it wrote its output.
struct TavExportOutcome {
    std::wstring destination; // the file or folder chosen; "" when the dialog was cancelled
    bool declined = false;    // the user stopped it: closed the progress window, kept the pictures
};
// More notes than this are exported under the progress window; fewer take no time to wait for.
inline constexpr size_t kExportNotesWithProgress = 20;
// The export of the notes `uniques` of `groupFolder` over the manager: asks for the destination,
// gathers, writes (under the progress window for many notes). False when nothing was exported
// (cancelled, failed); `outcome` says which.
bool runNoteExport(HWND owner, ExportKind kind, const std::wstring& groupFolder,
                   const std::vector<std::wstring>& uniques, const TavExportDialogs& dialogs = {},
                   TavExportOutcome* outcome = nullptr);
// The same for notes of several folders: (group folder, unique name) pairs.
bool runNoteExport(HWND owner, ExportKind kind,
                   const std::vector<std::pair<std::wstring, std::wstring>>& notes,
                   const TavExportDialogs& dialogs = {}, TavExportOutcome* outcome = nullptr);
