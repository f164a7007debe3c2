#include "platform/graphics/raster_op.h"

namespace platform {

TRasterOp::TRasterOp(TCopyMode code) : table_(static_cast<std::uint8_t>(code >> 16)) {
  int set = 0;
  for (int k = 0; k < 8; ++k) set += (table_ >> k) & 1;
  invert_ = set > 4;
  for (int k = 0; k < 8; ++k) {
    if ((((table_ >> k) & 1) != 0) == invert_) continue;
    terms_[count_++] = {(k & 4) ? 0u : ~0u, (k & 2) ? 0u : ~0u, (k & 1) ? 0u : ~0u};
  }
}

}  // namespace platform
