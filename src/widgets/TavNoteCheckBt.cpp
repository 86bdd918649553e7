#include "TavNoteCheckBt.h"

#include "DrawToolkit.h"
#include "ImageFiles.h"
#include "Settings.h"

namespace {

constexpr uint32_t kBoxFrame = 0xFF8A8A8A;
constexpr float kTextSize = 13.0f;

void blendOver(HDC target, const TavMemDC& layer, int x, int y) {
    if (!layer) return;
    BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    AlphaBlend(target, x, y, layer.width(), layer.height(), layer.dc(), 0, 0, layer.width(), layer.height(),
               blend);
}

} // namespace

TavNoteCheckBt::TavNoteCheckBt() { setObjectName(L"TavNoteCheckBt"); }

bool TavNoteCheckBt::createChild(HWND parent, int controlId, const std::wstring& text, const RECT& r) {
    return create(controlId, text.c_str(), 0, WS_CHILD | WS_VISIBLE, r.left, r.top, r.right - r.left,
                  r.bottom - r.top, parent);
}

int TavNoteCheckBt::widthFor(HWND window, const std::wstring& text) {
    return kBoxSide + kTextGap + measureText(window, defaultFont(kTextSize), text).cx + 4;
}

void TavNoteCheckBt::setChecked(bool checked) {
    if (checked_ == checked) return;
    checked_ = checked;
    if (handle()) repaint();
}

void TavNoteCheckBt::onClick(WPARAM keys, int x, int y) {
    if (togglesItself_) setChecked(!checked_);
    TavWndBt::onClick(keys, x, y);
}

TavMemDC TavNoteCheckBt::renderSelf() {
    RECT rc{};
    GetClientRect(handle(), &rc);
    // Transparent around the box and the text: the check box stands on any background.
    TavMemDC dc = createMemoryDC(handle(), rc.right, rc.bottom);
    if (!dc) return dc;
    const int top = (rc.bottom - kBoxSide) / 2;
    const uint32_t frame = isHot() || isPressed() ? settings().borderMenuColor | 0xFF000000u : kBoxFrame;
    fillAndFrame(dc.dc(), 0, top, kBoxSide, kBoxSide, 0xFFFFFFFF, 255);
    fillAndFrame(dc.dc(), 0, top, kBoxSide, kBoxSide, frame, 0);
    if (checked_) drawImageFile(L"check.png", dc.dc(), 0, top, kBoxSide, kBoxSide, handle());
    const int textLeft = kBoxSide + kTextGap;
    if (rc.right > textLeft) {
        const std::wstring text = caption();
        TavGpStringFormat format =
            makeStringFormat(text, Gdiplus::StringAlignmentNear, Gdiplus::StringAlignmentCenter);
        TavMemDC label = drawText(handle(), text, defaultFont(kTextSize), defaultTextBrush(), format.get(), 0,
                                  0, rc.right - textLeft, rc.bottom);
        blendOver(dc.dc(), label, textLeft, 0);
    }
    return dc;
}
