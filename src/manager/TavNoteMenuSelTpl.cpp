#include "TavNoteMenuSelTpl.h"

#include "AppPaths.h"
#include "ManagerDraw.h"
#include "Messages.h"

TavNoteMenuSelTpl::TavNoteMenuSelTpl(std::wstring statePath, TavManagerDialogs dialogs)
    : statePath_(std::move(statePath)), dialogs_(std::move(dialogs)) {
    setObjectName(L"TavNoteMenuSelTpl");
    setMenuId(kTemplateChooserId);
}

TavNoteMenuSelTpl::~TavNoteMenuSelTpl() {
    // The page goes before the menu's window, whose child it is.
    page_.reset();
    clearManagerTextCache();
}

void TavNoteMenuSelTpl::buildExtras() {
    TavNoteMenu::buildExtras();
    const int s = shadowWidth();
    SetWindowPos(handle(), nullptr, 0, 0, kContentWidth + 2 * s, kContentHeight + 2 * s,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    page_ = std::make_unique<TavNMiTpl>(statePath_, dialogs_, kScale, handle(), kNoteMsgTemplateChosen);
    if (!page_->createChild(handle(), 0, RECT{s, s, s + kContentWidth, s + kContentHeight})) page_.reset();
}

LRESULT TavNoteMenuSelTpl::windowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != kNoteMsgTemplateChosen && message != kNoteMsgApplyTemplate)
        return TavNoteMenu::windowProc(message, wParam, lParam);
    // The menus close first, so that the note takes its new look with nothing over it. They are
    // only hidden: the strings, held by the page, stay alive until the note has returned.
    HWND note = commandTarget();
    TavWndMenu* root = this;
    while (root->parentMenu()) root = root->parentMenu();
    root->closeChain();
    root->close();
    if (note && IsWindow(note)) SendMessageW(note, message, wParam, lParam);
    return 0;
}

std::unique_ptr<TavNoteMenu> makeNoteTemplateChooser() {
    return std::make_unique<TavNoteMenuSelTpl>(sysconfigPath());
}
