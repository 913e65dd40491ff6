#include "core/diffraction.h"
#include "core/picture_description.h"
#include "render/painters.h"

namespace diffraction {

void Diffraction::PAINT_COLMURV() {
    settle();
    render::PAINT_COLMURV(S, C.SliderY(), Pic2, PicBUF);
    if (S.HS >= 1) onPic2 = paintedPicture(S, ScreenPicture::Kind::WhiteLight);
}

}  // namespace diffraction
