#include "core/diffraction.h"
#include "core/picture_description.h"
#include "render/painters.h"

namespace diffraction {

void Diffraction::PAINT_MURV() {
    settle();
    render::PAINT_MURV(S, C.SliderY(), Pic2, PicBUF);
    if (S.HS >= 1) onPic2 = paintedPicture(S, ScreenPicture::Kind::Monochrome);
}

}  // namespace diffraction
