// The manager's note list without a window: listing a folder never writes to a note, a note
// without `datetime` shows the time its name was made at (or its folder's), and the scroll bar's
// thumb and its drag cover the whole list.
#include <gtest/gtest.h>
#include <windows.h>

#include <map>

#include "AppPaths.h"
#include "FileSystem.h"
#include "ManagerNoteList.h"
#include "NoteFormat.h"
#include "NoteStore.h"
#include "TempFolder.h"

namespace {

TEST(ManagerListBar, TheThumbSpansTheTrackAndADragReachesBothEnds) {
    struct Thumb {
        int offset, content, view;
        ManagerListThumb thumb;
    } thumbs[] = {
        {0, 500, 500, {0, 0}},        // everything fits: no bar
        {0, 300, 500, {0, 0}},        // less than the view
        {0, 1000, 500, {0, 250}},     // half the list shown: half the track
        {500, 1000, 500, {250, 250}}, // at the end the thumb ends with the track
        {900, 1000, 500, {250, 250}}, // an offset past the end is taken as the end
        {0, 100000, 500, {0, kManagerMinThumb}},
        {99500, 100000, 500, {500 - kManagerMinThumb, kManagerMinThumb}},
    };
    for (const Thumb& t : thumbs) {
        const ManagerListThumb got = managerListThumb(t.offset, t.content, t.view);
        EXPECT_EQ(got.top, t.thumb.top) << t.offset << " of " << t.content;
        EXPECT_EQ(got.length, t.thumb.length) << t.offset << " of " << t.content;
    }
    struct Drag {
        int start, distance, content, view, offset;
    } drags[] = {
        {0, 125, 1000, 500, 250},     // the thumb moved half its travel: half the way
        {0, 250, 1000, 500, 500},     // all its travel: the end
        {0, 5000, 1000, 500, 500},    // beyond: held at the end
        {500, -9000, 1000, 500, 0},   // back beyond the start
        {0, 476, 100000, 500, 99500}, // a long list with the shortest thumb still reaches its end
        {0, 40, 400, 500, 0},         // nothing to scroll
    };
    for (const Drag& d : drags)
        EXPECT_EQ(managerListDragOffset(d.start, d.distance, d.content, d.view), d.offset)
            << d.start << " + " << d.distance;
}

class ManagerListFolder : public ::testing::Test {
protected:
    void SetUp() override { setAppDirectoryOverride(app_.path()); }
    void TearDown() override { setAppDirectoryOverride(L""); }
    // A note of the system group without `datetime`; its file's bytes.
    std::string undated(const std::wstring& unique) {
        TavNoteStore store(unique, L"", 0);
        EXPECT_TRUE(store.createNoteFile());
        EXPECT_TRUE(store.SaveGeometry(RECT{10, 10, 200, 180}).has_value());
        return readBytes(store.GetFilePath());
    }
    TempFolder app_{L"tavnote_notelist"};
};

// Opening the manager must not stamp the opening time into notes as their creation time.
TEST_F(ManagerListFolder, ListingWritesNothingAndShowsTheTimeTheNameWasMadeAt) {
    const std::wstring named = L"20240229235958123_07", month13 = L"20241301080000000_08", plain = L"note";
    const std::string namedBytes = undated(named), month13Bytes = undated(month13),
                      plainBytes = undated(plain);
    // The folders' own creation time, as the file system keeps it.
    WIN32_FILE_ATTRIBUTE_DATA data{};
    ASSERT_TRUE(GetFileAttributesExW((noteItemsDirectory() + plain).c_str(), GetFileExInfoStandard, &data));
    SYSTEMTIME utc{}, local{};
    ASSERT_TRUE(FileTimeToSystemTime(&data.ftCreationTime, &utc));
    ASSERT_TRUE(SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local));
    const std::wstring folderTime = formatNoteTime(local);

    const std::vector<ManagerNoteEntry> entries = readManagerNoteList(noteItemsDirectory());
    ASSERT_EQ(entries.size(), 3u);
    std::map<std::wstring, std::wstring> shown;
    for (const ManagerNoteEntry& e : entries) shown[e.unique] = e.created;
    EXPECT_EQ(shown[named], L"2024年02月29日 23时59分58秒");
    EXPECT_EQ(shown[month13], folderTime) << "digits that are no time are no time";
    EXPECT_EQ(shown[plain], folderTime);
    for (const auto& [unique, bytes] :
         {std::pair{named, namedBytes}, {month13, month13Bytes}, {plain, plainBytes}})
        EXPECT_EQ(readBytes(noteItemsDirectory() + unique + L"\\" + unique + L".xml"), bytes) << unique;
    EXPECT_EQ(noteShownTime(noteItemsDirectory() + L"gone", L"gone"), L"");
}

} // namespace
